/*
 * Plays the sending side of one XDND drag over a private X connection. dragonto picks a target
 * with dragtarget, claims the XdndSelection, and sends enter, position and drop as client
 * messages, with waitfor handling incoming events between the steps. The order matters: the
 * selection is owned before a message goes out, and the drop is sent only after a status that
 * accepts. Once the display is open, every outcome reaches the same teardown, and the returned
 * string tells how far the exchange got.
 */
#include "tests/desktop/dragsource.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <chrono>
#include <poll.h>

namespace testsupport {

namespace {

// The topmost mapped child of the root that takes drags, or None.
Window dragtarget(Display* d, Atom aware) {
    Window root = None, parent = None, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return None;
    Window found = None;
    // XQueryTree lists children from bottom to top, so walking down from the end meets the topmost
    // first. With a count of 3 it looks at 2, 1, 0; with 0 the body never runs.
    for (unsigned int i = count; i-- > 0 && found == None;) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
        Atom type = None;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* value = nullptr;
        // A missing property still answers Success, with no items, so it is n == 1 that tells a
        // window that takes drags. The value is freed below whether or not it matched.
        if (XGetWindowProperty(d, children[i], aware, 0, 1, False, XA_ATOM, &type, &format, &n, &after, &value) ==
                Success &&
            n == 1)
            found = children[i];
        if (value) XFree(value);
    }
    if (children) XFree(children);
    return found;
}

// Hands the connection's events to the procedure until it answers true
// (then true) or the seconds pass (false).
template <class Fn> bool waitfor(Display* d, int seconds, Fn&& done) {
    using namespace std::chrono;
    // Fixed once, so events that do not satisfy the procedure do not start the time again.
    const auto until = steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        // The queue is emptied before polling: Xlib may already have read an event off the socket,
        // and poll would then sleep with that event in hand.
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (done(e)) return true;
        }
        // Cut to whole milliseconds, so a rest of 0.6 ms counts as 0 and ends the wait.
        const auto left = duration_cast<milliseconds>(until - steady_clock::now()).count();
        if (left <= 0) return false;
        pollfd p{ConnectionNumber(d), POLLIN, 0};
        // The result is not needed: after data, a timeout or a signal the loop looks at the queue
        // and the clock again.
        poll(&p, 1, int(left));
    }
}

} // namespace

// Both waits get the full time, so with the default of 30 seconds a slow target can hold the
// caller for about 60.
std::string dragonto(const std::string& display, int x, int y, const std::string& type, const std::string& data,
                     int seconds) {
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return "no display";
    auto atom = [&](const char* n) { return XInternAtom(d, n, False); };
    const Atom selection = atom("XdndSelection"), offered = atom(type.c_str()), copy = atom("XdndActionCopy");
    const Window root = DefaultRootWindow(d);
    // Never mapped: it only owns the selection and gives the target an address to answer to.
    const Window source = XCreateSimpleWindow(d, root, 0, 0, 1, 1, 0, 0, 0);
    std::string outcome;
    const Window target = dragtarget(d, atom("XdndAware"));
    // This request reports no failure itself, so the owner is read back below before the drag
    // begins.
    XSetSelectionOwner(d, selection, source, CurrentTime);
    if (target == None) {
        outcome = "no window takes drags";
    } else if (XGetSelectionOwner(d, selection) != source) {
        outcome = "the drag's selection is another's";
    } else {
        // XDND puts the sender's window in the first long of each message; the other four depend
        // on the message.
        auto send = [&](const char* message, long l1, long l2, long l3, long l4) {
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = target;
            e.xclient.message_type = atom(message);
            e.xclient.format = 32;
            e.xclient.data.l[0] = long(source);
            e.xclient.data.l[1] = l1;
            e.xclient.data.l[2] = l2;
            e.xclient.data.l[3] = l3;
            e.xclient.data.l[4] = l4;
            XSendEvent(d, target, False, NoEventMask, &e);
            XFlush(d);
        };
        // The pointer goes over the window first, as the hand brings it.
        XWarpPointer(d, None, target, 0, 0, 0, 0, x, y);
        int rootx = 0, rooty = 0;
        Window child = None;
        // XdndPosition carries root coordinates, x in the upper 16 bits and y in the lower: (100,
        // 50) becomes 100 * 65536 + 50 = 6553650.
        XTranslateCoordinates(d, target, root, x, y, &rootx, &rooty, &child);
        // The top byte is the protocol version, 5. The lowest bit stays clear, which says the
        // types fit in the three slots that follow; only the first is used.
        send("XdndEnter", 5L << 24, long(offered), None, None);
        send("XdndPosition", 0, long(rootx) << 16 | rooty, CurrentTime, long(copy));
        const Atom status = atom("XdndStatus"), finished = atom("XdndFinished");
        bool accepted = false;
        if (!waitfor(d, seconds, [&](const XEvent& e) {
                if (e.type != ClientMessage || e.xclient.message_type != status) return false;
                // Bit 0 of the status is the target's yes or no.
                accepted = e.xclient.data.l[1] & 1;
                return true;
            })) {
            outcome = "no status";
        } else if (!accepted) {
            send("XdndLeave", 0, 0, 0, 0);
            outcome = "refused";
        } else {
            send("XdndDrop", 0, CurrentTime, 0, 0);
            bool asked = false;
            // The data is served from inside this wait: a request is answered and the procedure
            // returns false, so the wait goes on until XdndFinished.
            const bool done = waitfor(d, seconds, [&](const XEvent& e) {
                if (e.type == SelectionRequest && e.xselectionrequest.selection == selection) {
                    const XSelectionRequestEvent& r = e.xselectionrequest;
                    XEvent answer{};
                    answer.xselection.type = SelectionNotify;
                    answer.xselection.requestor = r.requestor;
                    answer.xselection.selection = r.selection;
                    answer.xselection.target = r.target;
                    answer.xselection.time = r.time;
                    // None tells the requestor it gets nothing. It is replaced only once the data
                    // has been written, so a request for another type is still answered, as a
                    // refusal.
                    answer.xselection.property = None;
                    if (r.target == offered && r.property != None) {
                        // Written before the notify is sent, since the requestor reads the
                        // property as soon as it hears of it.
                        XChangeProperty(d, r.requestor, r.property, offered, 8, PropModeReplace,
                                        reinterpret_cast<const unsigned char*>(data.data()), int(data.size()));
                        answer.xselection.property = r.property;
                        asked = true;
                    }
                    XSendEvent(d, r.requestor, False, NoEventMask, &answer);
                    XFlush(d);
                    return false;
                }
                return e.type == ClientMessage && e.xclient.message_type == finished;
            });
            // A target that finishes without requesting the offered type is told apart from one
            // that never finishes.
            outcome = !done ? "not finished" : !asked ? "not asked for the data" : "finished";
        }
    }
    XDestroyWindow(d, source);
    XCloseDisplay(d);
    return outcome;
}

} // namespace testsupport
