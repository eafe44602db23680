// The fixture of the desktop tests: a small headless screen, no windows or
// menus, the manual clock, and a headless host whose script the test writes.
#pragma once

#include "host/headless.h"
#include "platform/events.h"
#include "platform/windows.h"

#include <gtest/gtest.h>

#include <memory>

namespace desktoptest {

class Desktop : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs the host's script through WaitNextEvent, handing each event to
    // fn; windows are then brought up to date as if drawn.
    template <class Fn> void runscript(Fn&& fn) {
        while (!host->finished()) {
            EventRecord e;
            if (!WaitNextEvent(everyEvent, &e, 0, nullptr)) continue;
            fn(e);
            if (e.what == updateEvt) {
                BeginUpdate(WindowRef(e.message));
                EndUpdate(WindowRef(e.message));
            }
        }
    }
    std::unique_ptr<velhost::HeadlessHost> host;
};

// Pascal strings for the classic calls.
struct PString {
    explicit PString(const char* text);
    operator const unsigned char*() const { return bytes; }
    unsigned char bytes[256];
};

Rect rect(int left, int top, int right, int bottom);
// A window of a class and attributes over a content rectangle, shown.
WindowRef window(WindowClass wclass, WindowAttributes attributes, const Rect& content, const char* title = "");
Point pt(int h, int v);
// The colour (0xRRGGBB) of a screen pixel after the screen is brought up to date.
UInt32 screenpixel(int h, int v);

} // namespace desktoptest
