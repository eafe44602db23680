/*
 * Plays the receiving side of an XDND drag on a worker thread. The constructor starts run, which
 * opens its own connection, shows a window marked XdndAware and answers messages until a drop has
 * been read or stop_ is set. Progress is published through the atomics ready_ and dropped_, while
 * text_ and seen_ are shared under m_. The destructor raises stop_ and joins, so the members
 * outlive the thread that uses them.
 */
#include "tests/desktop/droptarget.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <climits>
#include <poll.h>

namespace testsupport {

// thread_ is declared last in the class, so the flags, the mutex and the strings exist before run
// can touch them. The name is captured by copy because the caller's string may be gone by the time
// the thread reads it.
DropTarget::DropTarget(const std::string& display) : thread_([this, display] { run(display); }) {}

DropTarget::~DropTarget() {
    stop_ = true;
    thread_.join();
}

std::string DropTarget::text() {
    std::lock_guard<std::mutex> lock(m_);
    return text_;
}

std::vector<std::string> DropTarget::seen() {
    std::lock_guard<std::mutex> lock(m_);
    return seen_;
}

void DropTarget::note(const std::string& what) {
    std::lock_guard<std::mutex> lock(m_);
    // Only neighbours are merged: position, position, drop is kept as position, drop, but a second
    // position after a leave is noted again.
    if (seen_.empty() || seen_.back() != what) seen_.push_back(what);
}

void DropTarget::run(const std::string& name) {
    Display* d = XOpenDisplay(name.c_str());
    // ready_ then stays false, which is the only sign that the display did not open.
    if (!d) return;
    Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 150, 150, 0, 0, 0xFFFFFF);
    auto atom = [&](const char* n) { return XInternAtom(d, n, False); };
    // Xlib takes 32-bit property data as longs, even where a long has 64 bits.
    long version = 5;
    XChangeProperty(d, w, atom("XdndAware"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&version), 1);
    XMapWindow(d, w);
    // Waits until the server has handled the property and the mapping, so that whoever sees ready_
    // can find the window.
    XSync(d, False);
    ready_ = true;
    Window source = 0;
    auto reply = [&](Atom type, long l1, long l2, long l3, long l4) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = source;
        e.xclient.message_type = type;
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(w);
        e.xclient.data.l[1] = l1;
        e.xclient.data.l[2] = l2;
        e.xclient.data.l[3] = l3;
        e.xclient.data.l[4] = l4;
        XSendEvent(d, source, False, NoEventMask, &e);
        XFlush(d);
    };
    while (!stop_ && !dropped_) {
        if (!XPending(d)) {
            pollfd p{ConnectionNumber(d), POLLIN, 0};
            // The short timeout bounds how long a raised stop_ goes unnoticed when no events come.
            poll(&p, 1, 20);
            continue;
        }
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == ClientMessage) {
            const Atom t = e.xclient.message_type;
            // Taken anew from each client message, so replies go to whoever spoke last.
            source = Window(e.xclient.data.l[0]);
            if (t == atom("XdndEnter")) {
                note("enter " + std::to_string(e.xclient.data.l[1] >> 24));
            } else if (t == atom("XdndPosition")) {
                note("position");
                reply(atom("XdndStatus"), 1, 0, 0, long(atom("XdndActionCopy")));
            } else if (t == atom("XdndLeave")) {
                note("leave");
            } else if (t == atom("XdndDrop")) {
                note("drop");
                // Only asks for the data; it comes later as a SelectionNotify, with the text in
                // the DROPPED property of this window.
                XConvertSelection(d, atom("XdndSelection"), atom("UTF8_STRING"), atom("DROPPED"), w,
                                  Time(e.xclient.data.l[2]));
                XFlush(d);
            }
        } else if (e.type == SelectionNotify && e.xselection.property != None) {
            Atom type;
            int format;
            unsigned long count, after;
            unsigned char* data = nullptr;
            // The length counts 32-bit units, so LONG_MAX / 4 asks for everything without
            // overflowing in bytes. True deletes the property once it is read.
            XGetWindowProperty(d, w, e.xselection.property, 0, LONG_MAX / 4, True, AnyPropertyType, &type,
                               &format, &count, &after, &data);
            {
                // The text is stored before dropped_ is set, so a thread that sees dropped() true
                // finds it in text().
                std::lock_guard<std::mutex> lock(m_);
                if (data) text_.assign(reinterpret_cast<char*>(data), count);
            }
            if (data) XFree(data);
            dropped_ = true;  // before the source hears it is done
            reply(atom("XdndFinished"), 1, long(atom("XdndActionCopy")), 0, 0);
        }
    }
    XDestroyWindow(d, w);
    XCloseDisplay(d);
}

} // namespace testsupport
