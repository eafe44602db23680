// Stand-in: the window and control managers of the desktop layer replace this file.
#include "platform/windows_standin.h"

#include <unordered_set>

namespace {

// Holds only the windows switched off, so a window that HiliteWindow was never called for counts
// as highlighted.
std::unordered_set<WindowRef>& unhilited() {
    static std::unordered_set<WindowRef> windows;
    return windows;
}

} // namespace

Boolean IsWindowHilited(WindowRef window) { return window != 0 && !unhilited().contains(window); }

void HiliteWindow(WindowRef window, Boolean hilited) {
    if (hilited)
        unhilited().erase(window);
    else
        unhilited().insert(window);
}

WindowRef FrontNonFloatingWindow() { return 0; }

// Stores zero although it returns an error, so a caller that ignores the status still finds no
// control. The pointer must not be null.
OSErr GetRootControl(WindowRef, ControlRef* control) {
    *control = 0;
    return errNoRootControl;
}

Boolean IsControlActive(ControlRef) { return true; }

WindowRef GetWindowFromPort(GrafPtr) { return 0; }

void InvalWindowRect(WindowRef, const Rect*) {}
