// The text-services plug-ins a test suite loads as the player does: by file
// name from the private plug-in folder, kept loaded until the suite ends.
#pragma once

#include "platform/cfbundle.h"
#include "platform/cfstring.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace plugintest {

struct loadedplugins {
    std::vector<CFBundleRef> bundles;

    void load(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            CFBundleRef b = CFBundleCreateWithFile(privateframeworkfile(name));
            ASSERT_NE(b, nullptr) << name;
            ASSERT_TRUE(CFBundleLoadExecutable(b)) << name;
            bundles.push_back(b);
        }
    }
    void release() {
        for (CFBundleRef b : bundles) CFRelease(b);
        bundles.clear();
    }

    // The function of that name in whichever plug-in exports it.
    template <class F> F fn(const char* name) const {
        CFStringRef n = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
        void* found = nullptr;
        for (CFBundleRef b : bundles)
            if (!found) found = CFBundleGetFunctionPointerForName(b, n);
        CFRelease(n);
        EXPECT_NE(found, nullptr) << name;
        return reinterpret_cast<F>(found);
    }
};

// The files of flattened RTFD ("rtfd", 0, the count, then each file as
// {name length, name, data length, data}, 32-bit little-endian words), in
// their order; none when the bytes are not of that form.
inline std::vector<std::pair<std::string, std::string>> flatfiles(const std::string& rtfd) {
    std::vector<std::pair<std::string, std::string>> files;
    std::size_t at = 0;
    auto word = [&](std::uint32_t* out) {
        if (rtfd.size() - at < 4) return false;
        *out = 0;
        for (int i = 3; i >= 0; --i) *out = *out << 8 | std::uint8_t(rtfd[at + std::size_t(i)]);
        at += 4;
        return true;
    };
    auto text = [&](std::string* out) {
        std::uint32_t n = 0;
        if (!word(&n) || rtfd.size() - at < n) return false;
        *out = rtfd.substr(at, n);
        at += n;
        return true;
    };
    std::uint32_t version = 0, count = 0;
    if (rtfd.compare(0, 4, "rtfd") != 0) return files;
    at = 4;
    if (!word(&version) || version != 0 || !word(&count)) return files;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string name, data;
        if (!text(&name) || !text(&data)) return {};
        files.emplace_back(name, data);
    }
    return at == rtfd.size() ? files : decltype(files){};
}

} // namespace plugintest
