// A small headless desktop for the fixtures that run the platform: a 640 by
// 480 screen with no windows, menus, event handlers, timers, queued events
// or input, the application in front, the manual clock at tick 1000, and a
// headless host whose script the test writes.
#pragma once

#include "host/headless.h"
#include "platform/clock.h"
#include "platform/eventhandlers.h"
#include "platform/events.h"
#include "platform/input.h"
#include "platform/menus.h"
#include "platform/process.h"
#include "platform/quickdraw.h"
#include "platform/screen.h"
#include "platform/timemanager.h"
#include "platform/windows.h"

#include <memory>

namespace testsupport {

// Empties the platform's windows, menus, handlers, timers, events and input,
// with the application in front.
inline void resetplatform() {
    velwindows::reset();
    velmenus::reset();
    velhandlers::reset();
    veltimers::reset();
    velevents::reset();
    velinput::reset();
    velprocess::setfront(true);
    velwindows::setfront(true);
}

// Sets the desktop up; the host stays installed until closedesktop.
inline std::unique_ptr<velhost::HeadlessHost> opendesktop() {
    velscreen::configure(640, 480);
    resetplatform();
    auto host = std::make_unique<velhost::HeadlessHost>();
    velhost::install(host.get());
    velclock::set(1000);
    return host;
}

// Empties the platform again, removes the host and gives the clock back.
inline void closedesktop(std::unique_ptr<velhost::HeadlessHost>& host) {
    resetplatform();
    velhost::install(nullptr);
    host.reset();
    velclock::setmode(velclock::Mode::real);
}

// A point of a window's content (local) in global coordinates.
inline Point contentpoint(WindowRef window, Point local) {
    Rect content;
    GetWindowBounds(window, kWindowContentRgn, &content);
    return Point{SInt16(local.v + content.top), SInt16(local.h + content.left)};
}

// Runs the host's script to its end as a window's event loop would: update
// events are begun and ended, and each mouse-down goes to clicked with its
// point local to the window and the event.
template <class Clicked>
void runclicks(velhost::HeadlessHost& host, WindowRef window, Clicked clicked) {
    while (!host.finished()) {
        EventRecord e;
        if (!WaitNextEvent(everyEvent, &e, 0, nullptr)) continue;
        if (e.what == updateEvt) {
            BeginUpdate(WindowRef(e.message));
            EndUpdate(WindowRef(e.message));
        }
        if (e.what != mouseDown) continue;
        Point local = e.where;
        SetPortWindowPort(window);
        GlobalToLocal(&local);
        clicked(local, e);
    }
}

} // namespace testsupport
