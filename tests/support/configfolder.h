// A private configuration folder for the preference tests: while the object
// lives, XDG_CONFIG_HOME names a fresh empty folder and the preference cache
// starts empty; afterwards the variable is as it was and the cache empty again.
#pragma once

#include "platform/cfprefs.h"
#include "tests/support/testsupport.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace testsupport {

class ConfigFolder {
public:
    ConfigFolder() {
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) saved_ = old;
        setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1);
        prefs::resetfortesting();
    }
    ~ConfigFolder() {
        if (saved_)
            setenv("XDG_CONFIG_HOME", saved_->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        prefs::resetfortesting();
    }
    ConfigFolder(const ConfigFolder&) = delete;
    ConfigFolder& operator=(const ConfigFolder&) = delete;
    const std::filesystem::path& path() const { return dir_.path(); }

private:
    TempDir dir_;
    std::optional<std::string> saved_;
};

} // namespace testsupport
