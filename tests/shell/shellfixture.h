// The fixture of the shell tests: a small headless screen, the manual clock,
// a headless host whose script the test writes, and the player's global
// record made by start-up and released afterwards.
#pragma once

#include "host/headless.h"
#include "platform/mactypes.h"
#include "platform/windows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace shelltest {

class Shell : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The first steps of start-up only (no message box, no offscreen buffer).
    void prepare();
    // Start-up up to the wait for the first window; its result.
    int start();
    // Opens the stand-in world's one card window as a platform window; the window.
    WindowRef openwindow();
    std::unique_ptr<velhost::HeadlessHost> host;
};

// Writes a small project file (one window named "Demo" on one card); needs
// the global record made.
void writeproject(const std::filesystem::path& path);
// Releases every window a project file opened.
void closeprojects();

// A length-prefixed copy of text (at most 255 characters).
std::basic_string<unsigned char> pstring(const std::string& text);
// The text of a handle.
std::string text(Handle h);

} // namespace shelltest
