/*
 * Turns what the host reports (pointer moves, buttons, keys, wheel, focus, files, drops, quitting)
 * into the program's events. Mouse buttons and keys first update the polled state in velevents,
 * then go to the handlers of a window or the application; a button change or key press they don't
 * take is posted as a classic event record. Clicks, the last input's tick and files waiting to be
 * opened live in one shared state, which reset clears. Open requests carry no paths: these are
 * queued for takeopenfiles to collect.
 */
#include "platform/input.h"

#include "platform/appleevents.h"
#include "platform/clock.h"
#include "platform/drag.h"
#include "platform/eventhandlers.h"
#include "platform/events.h"
#include "platform/process.h"
#include "platform/screen.h"
#include "platform/selfevents.h"
#include "platform/sound.h"
#include "platform/windows.h"

#include <algorithm>
#include <cstdlib>

namespace {

struct InputState {
    // Set on a refused press and kept until the next release, so that the release is swallowed too
    // and no handler sees an up without its down.
    bool refused = false;  // the button went down where modality refuses clicks
    UInt32 lastdown = 0;
    // A place far from the usual screen coordinates, so the first press doesn't count as near an
    // earlier one.
    Point lastdownwhere{-32768, -32768};
    UInt32 clicks = 0;
    std::vector<std::string> openfiles;
    Point mouse{-32768, -32768};  // where the user's moves left the mouse
    bool input = false;           // the user gave some input
    UInt32 lastinput = 0;         // the tick of the last
};

InputState& state() {
    static InputState s;
    return s;
}

void noteinput() {
    InputState& s = state();
    s.input = true;
    s.lastinput = TickCount();
}

// The pointer to a place on the screen.
Point movemouse(Point where) {
    // The right and bottom edges lie outside the screen, hence the minus one: on a screen 800
    // wide, h = 900 becomes 799. Callers must go on with the returned point, not the one they
    // passed.
    Rect screen = velscreen::bounds();
    where.h = std::clamp<SInt16>(where.h, screen.left, SInt16(screen.right - 1));
    where.v = std::clamp<SInt16>(where.v, screen.top, SInt16(screen.bottom - 1));
    velevents::setmouse(where);
    velscreen::cursormoved(where);
    return where;
}

bool ismodifier(UInt8 code) { return code >= kKeyCommand && code <= kKeyRightControl; }

EventRecord record(UInt16 what, UInt32 message) {
    EventRecord e{};
    e.what = what;
    e.message = message;
    // Time, place and modifiers are those of the moment the record is built, not of the host's
    // report; mousebutton therefore replaces the modifiers with its own.
    e.when = TickCount();
    GetGlobalMouse(&e.where);
    e.modifiers = GetCurrentKeyModifiers();
    return e;
}

// The target of mouse events: the window under the mouse, else the application.
EventTargetRef mousetarget(Point where, WindowRef* window) {
    *window = 0;
    FindWindow(where, window);
    return *window ? GetWindowEventTarget(*window) : GetApplicationEventTarget();
}

} // namespace

namespace velinput {

void mousemoved(Point where) {
    InputState& s = state();
    where = movemouse(where);
    // A host that reports the pointer where it already is (after a warp) reports no move.
    if (where.h == s.mouse.h && where.v == s.mouse.v) return;
    s.mouse = where;
    noteinput();
}

// Remembers the place without noting input: when the host echoes the warp as a move, mousemoved
// finds the same point and the idle time keeps running.
void warp(Point where) { state().mouse = movemouse(where); }

void mousebutton(bool down, UInt16 button) {
    InputState& s = state();
    noteinput();
    Point where;
    GetGlobalMouse(&where);
    // Done before the modal check, so the polled button state follows the real button even for
    // refused clicks.
    velevents::setbutton(down);
    WindowRef window = 0;
    EventTargetRef target = mousetarget(where, &window);
    // A click that a modal window refuses goes nowhere, up and down alike.
    if (down) {
        WindowRef hit = 0;
        WindowPartCode part = FindWindow(where, &hit);
        s.refused = hit && velwindows::blocked(hit, part);
        if (s.refused) SysBeep(1);
    }
    if (s.refused) {
        if (!down) s.refused = false;
        return;
    }
    UInt32 modifiers = GetCurrentKeyModifiers();
    // A secondary press looks like a control-click, both to the handlers and in the posted record.
    // The release doesn't get the added modifier.
    if (down && button == kEventMouseButtonSecondary) modifiers |= controlKey;
    if (down) {
        UInt32 now = TickCount();
        // Nearness and time are measured from the previous press, not the first of the series.
        // Presses at h = 100, 103 and 106, each soon enough, count 1, 2, 3; one at 111 starts
        // again at 1, being 5 away. A release reports the count of its press.
        bool near = std::abs(where.h - s.lastdownwhere.h) <= 4 && std::abs(where.v - s.lastdownwhere.v) <= 4;
        s.clicks = near && now - s.lastdown <= GetDblTime() ? s.clicks + 1 : 1;
        s.lastdown = now;
        s.lastdownwhere = where;
    }
    OSStatus taken = velhandlers::send(target, kEventClassMouse, down ? kEventMouseDown : kEventMouseUp,
                                       [&](EventRef e) {
                                           SetEventParameter(e, kEventParamMouseLocation, typeQDPoint, sizeof where,
                                                             &where);
                                           SetEventParameter(e, kEventParamKeyModifiers, typeUInt32, 4, &modifiers);
                                           SetEventParameter(e, kEventParamMouseButton, typeMouseButton, 2, &button);
                                           SetEventParameter(e, kEventParamClickCount, typeUInt32, 4, &s.clicks);
                                           if (window)
                                               SetEventParameter(e, kEventParamWindowRef, typeWindowRef, 4, &window);
                                       });
    if (taken == noErr) return;
    EventRecord e = record(down ? mouseDown : mouseUp, 0);
    e.modifiers = UInt16(modifiers);
    velevents::postrecord(e);
    // The collapse box works by itself; the program still sees the click.
    if (down && button == kEventMouseButtonPrimary && FindWindow(where, &window) == inCollapseBox)
        velwindows::collapseclick(window, where);
}

void key(UInt8 code, UInt8 character, bool down, bool repeat) {
    noteinput();
    // Modifier keys only change the key state; neither handlers nor the event queue hear of them
    // directly. Later events carry them in their modifiers.
    if (ismodifier(code)) {
        velevents::setkey(code, down);
        return;
    }
    velevents::setkey(code, down);
    UInt32 kind = !down ? kEventRawKeyUp : repeat ? kEventRawKeyRepeat : kEventRawKeyDown;
    UInt32 modifiers = GetCurrentKeyModifiers();
    UInt32 keycode = code;
    char ch = char(character);
    WindowRef focus = GetUserFocusWindow();
    EventTargetRef target = focus ? GetWindowEventTarget(focus) : GetApplicationEventTarget();
    OSStatus taken = velhandlers::send(target, kEventClassKeyboard, kind, [&](EventRef e) {
        SetEventParameter(e, kEventParamKeyCode, typeUInt32, 4, &keycode);
        SetEventParameter(e, kEventParamKeyMacCharCodes, typeChar, 1, &ch);
        SetEventParameter(e, kEventParamKeyModifiers, typeUInt32, 4, &modifiers);
    });
    // A key release nobody handles is dropped, while a press or repeat falls back to a classic
    // record.
    if (taken == noErr || !down) return;
    // The message holds the key code in its second byte and the character in its lowest: code 0x24
    // with character 0x0D gives 0x240D.
    velevents::postrecord(record(repeat ? autoKey : keyDown, (UInt32(code) << 8) | character));
}

void wheel(UInt16 axis, SInt32 delta) {
    noteinput();
    Point where;
    GetGlobalMouse(&where);
    WindowRef window = 0;
    EventTargetRef target = mousetarget(where, &window);
    // Tested as if over the content, whichever part the mouse is on. Unlike a refused click, a
    // refused wheel makes no sound, but it still counts as input.
    if (window && velwindows::blocked(window, inContent)) return;
    UInt32 modifiers = GetCurrentKeyModifiers();
    (void)velhandlers::send(target, kEventClassMouse, kEventMouseWheelMoved, [&](EventRef e) {  // a wheel nobody handles is dropped
        SetEventParameter(e, kEventParamMouseLocation, typeQDPoint, sizeof where, &where);
        SetEventParameter(e, kEventParamMouseWheelAxis, typeMouseWheelAxis, 2, &axis);
        SetEventParameter(e, kEventParamMouseWheelDelta, typeSInt32, 4, &delta);
        SetEventParameter(e, kEventParamKeyModifiers, typeUInt32, 4, &modifiers);
        if (window) SetEventParameter(e, kEventParamWindowRef, typeWindowRef, 4, &window);
    });
}

void focus(bool front) {
    // Repeated reports of the same state stop here, so each change gives one activation event and
    // one record. The record is posted even if a handler took the event.
    if (front == velprocess::front()) return;
    velprocess::setfront(front);
    velwindows::setfront(front);
    (void)velhandlers::send(GetApplicationEventTarget(), kEventClassApplication,  // an event nobody handles is dropped
                      front ? kEventAppActivated : kEventAppDeactivated, [](EventRef) {});
    UInt32 message = (UInt32(suspendResumeMessage) << 24) | (front ? UInt32(resumeFlag) : 0);
    velevents::postrecord(record(osEvt, message));
}

void openfiles(std::vector<std::string> paths) {
    if (paths.empty()) return;
    // Paths join those not yet taken. Of two requests posted before the program collects, the
    // first takeopenfiles gets all the files and the second an empty list.
    for (auto& p : paths) state().openfiles.push_back(std::move(p));
    velevents::posthighlevel(velinput::kCoreEventClass, kAEOpenDocuments);
}

void launched(std::vector<std::string> paths) {
    if (paths.empty()) velevents::posthighlevel(velinput::kCoreEventClass, kAEOpenApplication);
    else openfiles(std::move(paths));
}

void drop(std::vector<std::string> paths, std::string text) {
    if (paths.empty() && text.empty()) return;
    noteinput();
    Point where;
    GetGlobalMouse(&where);
    veldrag::hostdrop(std::move(paths), std::move(text), where);
}

void quit() {
    // The player asks itself: the event comes from its own process, whose
    // name its scripts see as the sender.
    const ProcessSerialNumber self{0, kCurrentProcess};
    // Both start out empty because the disposals below run whichever step failed.
    AEAddressDesc target{};
    AppleEvent event{};
    OSErr err = AECreateDesc(typeProcessSerialNumber, &self, sizeof self, &target);
    if (!err) err = AECreateAppleEvent(velinput::kCoreEventClass, kAEQuitApplication, &target, 0, 0, &event);
    if (!err) err = velappleevents::sendself(event);
    (void)AEDisposeDesc(&event);
    (void)AEDisposeDesc(&target);
    // Short of room for the event, the bare request still quits.
    if (err) velevents::posthighlevel(velinput::kCoreEventClass, kAEQuitApplication);
}

UInt32 idleticks(UInt32 since) {
    const InputState& s = state();
    const UInt32 now = TickCount();
    // Unsigned subtraction keeps the differences right when the tick count wraps. With now 1000,
    // since 400 and the last input at 900, the result is min(600, 100) = 100; before any input,
    // only since counts.
    return s.input ? std::min(now - since, now - s.lastinput) : now - since;
}

std::vector<std::string> takeopenfiles() { return std::exchange(state().openfiles, {}); }

// Also drops files still waiting to be taken and forgets a refused press, so a release that
// follows is delivered.
void reset() { state() = InputState{}; }

} // namespace velinput
