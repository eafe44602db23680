/*
 * Plays the other side of the X clipboard, as an owner that answers or misbehaves and as a reader
 * that asks. An owner takes the selection on the caller's thread, then hands its connection to a
 * thread of its own, which answers requests until the destructor stops it; new texts and the news
 * that a reader waits cross between the two under a mutex. A reader runs on its caller's thread:
 * ask comes first, then take for an answer in pieces, where deleting the property is the signal
 * for the next piece. The connections share one process-wide error handler, which drops BadWindow
 * for them.
 */
#include "tests/desktop/clipboardpeer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <algorithm>
#include <chrono>
#include <climits>
#include <mutex>
#include <poll.h>
#include <vector>

namespace testsupport {

namespace {

// An atom id far above any the server has handed out (ids have 29 bits).
constexpr Atom missingatom = 0x1FFFFFF0;

// Xlib has one error handler for the whole process, and the one it starts
// with ends the process. The programs here write to other programs' windows
// (a requestor's), which may be gone by the time the server reads the
// request, as the player's are once it has ended: their connections drop
// BadWindow, as a program of the clipboard must. Every other error, and the
// errors of other connections, go on to the handler that was there before.
std::mutex peerslock;
// Guarded by peerslock, because owners close their connections on their own threads while others
// are opened or checked.
std::vector<Display*> peers;
XErrorHandler previous = nullptr;

int onerror(Display* d, XErrorEvent* error) {
    {
        // The lock covers the lookup alone and is released before the earlier handler is called,
        // so that handler never runs with it held.
        std::lock_guard<std::mutex> lock(peerslock);
        if (error->error_code == BadWindow && std::find(peers.begin(), peers.end(), d) != peers.end()) return 0;
    }
    return previous ? previous(d, error) : 0;
}

// A connection of one of the programs here.
Display* openpeer(const std::string& display) {
    // Installing twice would hand back onerror itself as the earlier handler, and an error passed
    // on would then call itself without end.
    static std::once_flag installed;
    std::call_once(installed, [] { previous = XSetErrorHandler(onerror); });
    Display* d = XOpenDisplay(display.c_str());
    if (d) {
        std::lock_guard<std::mutex> lock(peerslock);
        peers.push_back(d);
    }
    return d;
}

void closepeer(Display* d) {
    // Closing waits for the server's last replies, so a late BadWindow can still arrive here. The
    // connection therefore stays in the list until it is closed.
    XCloseDisplay(d);
    std::lock_guard<std::mutex> lock(peerslock);
    peers.erase(std::remove(peers.begin(), peers.end(), d), peers.end());
}

// Takes the connection's events until one is wanted (true, in *out) or the
// seconds pass (false).
template <class Wanted> bool waitfor(Display* d, Wanted&& wanted, int seconds, XEvent* out) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        // Events already in Xlib's queue do not make the socket readable, so the queue is emptied
        // before each poll. Events that are not wanted are thrown away. The 50 ms limit lets the
        // deadline be checked again.
        while (XPending(d)) {
            XNextEvent(d, out);
            if (wanted(*out)) return true;
        }
        pollfd p{ConnectionNumber(d), POLLIN, 0};
        poll(&p, 1, 50);
    }
    return false;
}

} // namespace

ClipboardOwner::ClipboardOwner(const std::string& display, Kind kind, std::string text)
    : kind_(kind), text_(std::move(text)) {
    Display* d = openpeer(display);
    if (!d) return;
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
    XSetSelectionOwner(d, clipboard, w, CurrentTime);
    // Asking the server who owns the selection is a round trip, so owns() is settled when the
    // constructor returns.
    owns_ = XGetSelectionOwner(d, clipboard) == w;
    XSync(d, False);
    // Started last: from here on the connection is used by the thread alone, which also closes it.
    thread_ = std::thread([this, d, w] { run(d, w); });
}

ClipboardOwner::~ClipboardOwner() {
    // The thread sleeps at most 20 ms at a time, so it notices this soon, destroys its window and
    // closes the connection before the join returns.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

bool ClipboardOwner::waitedon(int seconds) {
    std::unique_lock<std::mutex> lock(m_);
    return changed_.wait_for(lock, std::chrono::seconds(seconds), [this] { return waitedon_; });
}

// The text is left for the thread to pick up, and the call blocks until it has. It needs the
// thread running, so owns() should be true first.
void ClipboardOwner::copy(const std::string& text) {
    std::unique_lock<std::mutex> lock(m_);
    copying_ = text;
    copied_ = false;
    changed_.wait(lock, [this] { return copied_; });
}

void ClipboardOwner::run(void* display, unsigned long window) {
    Display* d = static_cast<Display*>(display);
    const Window w = window;
    auto atom = [&](const char* n) { return XInternAtom(d, n, False); };
    const Atom targets = atom("TARGETS"), utf8 = atom("UTF8_STRING"), incr = atom("INCR");
    auto waited = [&] {
        {
            std::lock_guard<std::mutex> lock(m_);
            waitedon_ = true;
        }
        changed_.notify_all();
    };
    // The endless answer: the reader's window and property, the next piece's time.
    Window reader = None;
    Atom readerproperty = None, readertarget = None;
    // Counts deletions of the property. The first takes the INCR announcement and the second the
    // first real piece, so the reader counts as waiting from the second on.
    int pieces = 0;
    // The farthest time there is means that no piece is due.
    auto due = std::chrono::steady_clock::time_point::max();
    while (!stop_) {
        {
            // The thread changes text_ itself, so answers need no lock to read it. The XSync comes
            // before copied_ is set, so the server knows the new ownership when copy returns.
            std::lock_guard<std::mutex> lock(m_);
            if (!copied_) {
                text_ = copying_;
                XSetSelectionOwner(d, atom("CLIPBOARD"), w, CurrentTime);
                XSync(d, False);
                copied_ = true;
                changed_.notify_all();
            }
        }
        if (std::chrono::steady_clock::now() >= due) {
            XChangeProperty(d, reader, readerproperty, readertarget, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>("x"), 1);
            XFlush(d);
            // One piece for each deletion: nothing more is written until the reader has taken this
            // one.
            due = std::chrono::steady_clock::time_point::max();
        }
        if (!XPending(d)) {
            pollfd p{ConnectionNumber(d), POLLIN, 0};
            poll(&p, 1, 20);
            continue;
        }
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == PropertyNotify && e.xproperty.window == reader && e.xproperty.atom == readerproperty &&
            e.xproperty.state == PropertyDelete) {
            // The reader took the last piece: the next comes a moment later.
            if (++pieces == 2) waited();
            due = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
            continue;
        }
        if (e.type != SelectionRequest) continue;
        if (kind_ == Kind::silent) {
            waited();
            continue;
        }
        const XSelectionRequestEvent& r = e.xselectionrequest;
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = r.requestor;
        reply.xselection.selection = r.selection;
        reply.xselection.target = r.target;
        reply.xselection.time = r.time;
        reply.xselection.property = r.property;
        // Tested before the target, so even a request for TARGETS is answered in pieces. The
        // reader's window is watched before INCR is written, or its first deletion could be
        // missed.
        if (kind_ == Kind::endless) {
            XSelectInput(d, r.requestor, PropertyChangeMask);
            // Xlib takes 32-bit property data as an array of long, whatever the size of long. The
            // same holds for the target list below.
            const long size = 1 << 20;
            XChangeProperty(d, r.requestor, r.property, incr, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&size), 1);
            reader = r.requestor;
            readerproperty = r.property;
            readertarget = r.target;
        } else if (r.target == targets) {
            std::vector<long> list = {long(targets), long(utf8)};
            if (kind_ == Kind::missingatom) list.push_back(long(missingatom));
            XChangeProperty(d, r.requestor, r.property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(list.data()), int(list.size()));
        } else if (r.target == utf8) {
            if (kind_ == Kind::counting) ++asked_;
            XChangeProperty(d, r.requestor, r.property, utf8, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(text_.data()), int(text_.size()));
        } else {
            // A property of None tells the requestor that this target is refused.
            reply.xselection.property = None;
        }
        // Sent after the property is written, since the requestor reads it as soon as this event
        // arrives.
        XSendEvent(d, r.requestor, False, NoEventMask, &reply);
        XFlush(d);
    }
    XDestroyWindow(d, w);
    closepeer(d);
}

void askfromvanishingwindow(const std::string& display) {
    Display* d = openpeer(display);
    if (!d) return;
    // While the server is grabbed, requests of other connections wait. The owner's answer can
    // therefore be handled only after the window is gone, and meets BadWindow.
    XGrabServer(d);
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    XConvertSelection(d, XInternAtom(d, "CLIPBOARD", False), XInternAtom(d, "UTF8_STRING", False),
                      XInternAtom(d, "ASKED", False), w, CurrentTime);
    XDestroyWindow(d, w);
    XUngrabServer(d);
    XSync(d, False);
    closepeer(d);
}

ClipboardReader::ClipboardReader(const std::string& display) {
    Display* d = openpeer(display);
    if (!d) return;
    display_ = d;
    window_ = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(d, window_, PropertyChangeMask);
    property_ = XInternAtom(d, "READ", False);
}

ClipboardReader::~ClipboardReader() {
    Display* d = static_cast<Display*>(display_);
    if (!d) return;
    if (window_) XDestroyWindow(d, window_);
    closepeer(d);
}

namespace {

// The property's type and bytes, left in place.
std::string readproperty(Display* d, Window w, Atom property, Atom* type) {
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    *type = None;
    // The length is counted in 4-byte units and covers the whole property. Nothing is deleted
    // here, since a deletion would ask the owner for the next piece.
    if (XGetWindowProperty(d, w, property, 0, LONG_MAX / 4, False, AnyPropertyType, type, &format, &count, &after,
                           &data) != Success)
        return {};
    std::string out;
    if (data) {
        // Items of format 32 arrive as longs, 8 bytes each where long has 8; formats 8 and 16 give
        // 1 and 2 bytes an item.
        out.assign(reinterpret_cast<const char*>(data), count * (format == 32 ? sizeof(long) : std::size_t(format / 8)));
        XFree(data);
    }
    return out;
}

} // namespace

bool ClipboardReader::ask(int seconds) {
    Display* d = static_cast<Display*>(display_);
    if (!d) return false;
    const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
    XConvertSelection(d, clipboard, XInternAtom(d, "UTF8_STRING", False), property_, window_, CurrentTime);
    XFlush(d);
    XEvent e;
    if (!waitfor(
            d, [&](const XEvent& x) { return x.type == SelectionNotify && x.xselection.requestor == window_; },
            seconds, &e) ||
        e.xselection.property == None)
        return false;
    Atom type = None;
    std::string value = readproperty(d, window_, property_, &type);
    // An announcement stays undeleted, so that the owner sends nothing before take is called. A
    // whole text is deleted at once and ends the reading.
    inpieces_ = type == XInternAtom(d, "INCR", False);
    if (!inpieces_) {
        text_ = std::move(value);
        ended_ = true;
        XDeleteProperty(d, window_, property_);
        XFlush(d);
    }
    return true;
}

bool ClipboardReader::take(int pieces, int seconds) {
    Display* d = static_cast<Display*>(display_);
    for (int i = 0; i < pieces && !ended_; ++i) {
        XDeleteProperty(d, window_, property_);
        XFlush(d);
        XEvent e;
        if (!waitfor(
                d,
                [&](const XEvent& x) {
                    // The reader's own deletion also raises a PropertyNotify, so the state must be
                    // that of a new value.
                    return x.type == PropertyNotify && x.xproperty.window == window_ &&
                           x.xproperty.atom == property_ && x.xproperty.state == PropertyNewValue;
                },
                seconds, &e))
            return false;
        Atom type = None;
        const std::string piece = readproperty(d, window_, property_, &type);
        text_ += piece;
        // An empty piece is the owner's mark for the end; it is deleted like the others to finish
        // the exchange.
        if (piece.empty()) {
            ended_ = true;
            XDeleteProperty(d, window_, property_);
            XFlush(d);
        }
    }
    return true;
}

void ClipboardReader::vanish() {
    Display* d = static_cast<Display*>(display_);
    XDestroyWindow(d, window_);
    XSync(d, False);
    // Keeps the destructor from destroying the window a second time.
    window_ = 0;
}

bool ClipboardReader::heardbyothers() {
    Display* d = static_cast<Display*>(display_);
    // The mask asked for below joins those of all programs, so the reader's own goes first. It
    // hears no property changes afterwards, so take cannot follow.
    XSelectInput(d, window_, NoEventMask);
    XWindowAttributes a{};
    XGetWindowAttributes(d, window_, &a);
    return a.all_event_masks != 0;
}

} // namespace testsupport
