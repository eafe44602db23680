/*
 * Opens and closes the headless host around a test and gives the tests short ways to build Pascal
 * strings, rectangles, points and shown windows and to read a screen pixel.
 */
#include "tests/desktop/desktoptest.h"

#include "platform/screen.h"
#include "platform/windows.h"
#include "tests/support/headlessdesktop.h"

#include <cstring>

namespace desktoptest {

void Desktop::SetUp() { host = testsupport::opendesktop(); }

void Desktop::TearDown() { testsupport::closedesktop(host); }

PString::PString(const char* text) {
    // The length byte holds at most 255, so a longer text is cut there.
    std::size_t n = std::min<std::size_t>(std::strlen(text), 255);
    bytes[0] = UInt8(n);
    std::memcpy(bytes + 1, text, n);
}

Rect rect(int left, int top, int right, int bottom) {
    // Rect and Point put the vertical value first, hence the swap.
    return Rect{SInt16(top), SInt16(left), SInt16(bottom), SInt16(right)};
}

WindowRef window(WindowClass wclass, WindowAttributes attributes, const Rect& content, const char* title) {
    WindowRef w = 0;
    if (CreateNewWindow(wclass, attributes, &content, &w) != noErr) return 0;
    SetWTitle(w, PString(title));
    ShowWindow(w);
    return w;
}

Point pt(int h, int v) { return Point{SInt16(v), SInt16(h)}; }

UInt32 screenpixel(int h, int v) {
    velscreen::update();
    return velscreen::pixels()[std::size_t(v) * velscreen::width() + h] & 0xFFFFFF;
}

} // namespace desktoptest
