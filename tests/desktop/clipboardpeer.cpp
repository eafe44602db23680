#include "tests/desktop/clipboardpeer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <chrono>
#include <poll.h>
#include <vector>

namespace testsupport {

namespace {

// An atom id far above any the server has handed out (ids have 29 bits).
constexpr Atom missingatom = 0x1FFFFFF0;

} // namespace

ClipboardOwner::ClipboardOwner(const std::string& display, Kind kind, std::string text)
    : kind_(kind), text_(std::move(text)) {
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return;
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
    XSetSelectionOwner(d, clipboard, w, CurrentTime);
    owns_ = XGetSelectionOwner(d, clipboard) == w;
    XSync(d, False);
    thread_ = std::thread([this, d, w] { run(d, w); });
}

ClipboardOwner::~ClipboardOwner() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

bool ClipboardOwner::waitedon(int seconds) {
    std::unique_lock<std::mutex> lock(m_);
    return changed_.wait_for(lock, std::chrono::seconds(seconds), [this] { return waitedon_; });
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
    int pieces = 0;
    auto due = std::chrono::steady_clock::time_point::max();
    while (!stop_) {
        if (std::chrono::steady_clock::now() >= due) {
            XChangeProperty(d, reader, readerproperty, readertarget, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>("x"), 1);
            XFlush(d);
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
        if (kind_ == Kind::endless) {
            XSelectInput(d, r.requestor, PropertyChangeMask);
            const long size = 1 << 20;
            XChangeProperty(d, r.requestor, r.property, incr, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&size), 1);
            reader = r.requestor;
            readerproperty = r.property;
            readertarget = r.target;
        } else if (r.target == targets) {
            const std::vector<long> list = {long(targets), long(utf8), long(missingatom)};
            XChangeProperty(d, r.requestor, r.property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(list.data()), int(list.size()));
        } else if (r.target == utf8) {
            XChangeProperty(d, r.requestor, r.property, utf8, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(text_.data()), int(text_.size()));
        } else {
            reply.xselection.property = None;
        }
        XSendEvent(d, r.requestor, False, NoEventMask, &reply);
        XFlush(d);
    }
    XDestroyWindow(d, w);
    XCloseDisplay(d);
}

void askfromvanishingwindow(const std::string& display) {
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return;
    XGrabServer(d);
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    XConvertSelection(d, XInternAtom(d, "CLIPBOARD", False), XInternAtom(d, "UTF8_STRING", False),
                      XInternAtom(d, "ASKED", False), w, CurrentTime);
    XDestroyWindow(d, w);
    XUngrabServer(d);
    XSync(d, False);
    XCloseDisplay(d);
}

} // namespace testsupport
