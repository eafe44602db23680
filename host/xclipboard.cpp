#include "host/xclipboard.h"

#include "platform/memory.h"
#include "platform/termination.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <map>
#include <optional>
#include <poll.h>

namespace velhost {

namespace {

// The calls of libX11 the clipboard makes, found once.
#define VELMORA_X_CALLS(X)                                                                                            \
    X(XOpenDisplay) X(XCloseDisplay) X(XCreateSimpleWindow) X(XDestroyWindow) X(XInternAtom) X(XGetAtomName)          \
    X(XFree) X(XSetSelectionOwner) X(XGetSelectionOwner) X(XConvertSelection) X(XChangeProperty)                      \
    X(XGetWindowProperty) X(XDeleteProperty) X(XSendEvent) X(XPending) X(XNextEvent) X(XFlush) X(XSelectInput)        \
    X(XExtendedMaxRequestSize) X(XMaxRequestSize) X(XConnectionNumber) X(XCheckTypedWindowEvent) X(XQueryPointer)    \
    X(XTranslateCoordinates) X(XSetErrorHandler)

// A table of a library's calls, found once when first asked for: null when
// the library cannot be opened or lacks one of them.
#define VELMORA_CALL_ENTRY(name) decltype(&::name) name = nullptr;
#define VELMORA_CALL_FIND(name)                                                                                       \
    found.name = reinterpret_cast<decltype(found.name)>(dlsym(library, #name));                                       \
    all = all && found.name;
#define VELMORA_CALL_TABLE(Table, get, soname, LIST)                                                                  \
    struct Table {                                                                                                     \
        LIST(VELMORA_CALL_ENTRY)                                                                                       \
    };                                                                                                                 \
    const Table* get() {                                                                                               \
        static const Table* calls = []() -> const Table* {                                                             \
            void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);                                                     \
            if (!library) return nullptr;                                                                              \
            static Table found;                                                                                        \
            bool all = true;                                                                                           \
            LIST(VELMORA_CALL_FIND)                                                                                    \
            return all ? &found : nullptr;                                                                             \
        }();                                                                                                           \
        return calls;                                                                                                  \
    }

VELMORA_CALL_TABLE(XCalls, xcalls, "libX11.so.6", VELMORA_X_CALLS)

// The calls of libXfixes, for the server's notices of every new owner of the
// clipboard; null when it cannot be opened. SDL's X driver has it open
// already.
#define VELMORA_XFIXES_CALLS(X) X(XFixesQueryExtension) X(XFixesQueryVersion) X(XFixesSelectSelectionInput)

VELMORA_CALL_TABLE(XFixesCalls, xfixescalls, "libXfixes.so.3", VELMORA_XFIXES_CALLS)

// How long a read of another program's clipboard may wait for answers, all
// of it; an incremental transfer has as long again after each piece.
constexpr auto answerlimit = std::chrono::seconds(2);
// How long an owner that let a read's time run out is taken for silent: its
// clipboard reads as empty at once, unless another program takes it.
constexpr auto silencespan = std::chrono::seconds(10);
// How long a program taking a text in pieces has to take each one before
// the rest is not sent.
constexpr auto piecelimit = std::chrono::seconds(5);
// The most bytes of one piece.
constexpr std::size_t piecebytes = std::size_t(1) << 20;

// Xlib has one error handler for the whole process, SDL's connection
// included, and the one it starts with ends the process. Errors of the
// clipboard's connection come from other programs (a requestor window gone
// before the answer, a target list naming atoms that do not exist): the call
// that failed has answered nothing, and the error is dropped. Errors of
// other connections go on to the handler that was there before.
std::atomic<Display*> ourdisplay{nullptr};
std::atomic<XErrorHandler> otherhandler{nullptr};
// The windows that the clipboard's calls found gone since the clipboard last
// looked (only its thread makes them).
std::vector<XID> gonewindows;

int onerror(Display* display, XErrorEvent* error) {
    if (display == ourdisplay.load()) {
        if (error->error_code == BadWindow) gonewindows.push_back(error->resourceid);
        return 0;
    }
    XErrorHandler next = otherhandler.load();
    return next ? next(display, error) : 0;
}

void catcherrors(const XCalls& x, Display* display) {
    static const bool installed = [&] {
        otherhandler = x.XSetErrorHandler(onerror);
        return true;
    }();
    (void)installed;
    ourdisplay = display;
}

std::string latin1toutf8(std::string_view s) {
    std::string out;
    for (unsigned char c : s) {
        if (c < 0x80) out.push_back(char(c));
        else {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// UTF-8 as Latin-1 for the STRING target; other characters become '?'.
std::string utf8tolatin1(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        if (n == 2 && i + 1 < s.size() && c <= 0xC3)
            out.push_back(char(((c & 0x1F) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3F)));
        else
            out.push_back(n == 1 ? char(c) : '?');
        i += n;
    }
    return out;
}

} // namespace

struct XClipboard::Impl {
    const XCalls& x;
    Display* display = nullptr;
    Window window = 0;
    Atom clipboard = 0, targets = 0, timestamp = 0, multiple = 0, utf8 = 0, text = 0, plainutf8 = 0, plain = 0,
         incr = 0, property = 0, stamp = 0;
    std::map<Atom, std::string> names;  // atom names asked once

    bool own = false;
    Time owntime = CurrentTime;
    std::string owntext;
    std::vector<ClipboardForm> forms;

    // The event type of the server's notices of new owners of the clipboard
    // (XFixes); -1 when the server sends none.
    int fixesevent = -1;
    // What another program's clipboard gave, kept while it cannot have
    // changed: its owner, the pass of the event loop it was read in, the
    // targets it lists, its text and the forms asked for by their atom.
    struct Kept {
        Window owner = None;
        std::uint64_t pass = 0;
        std::optional<std::vector<Atom>> targets;
        std::optional<std::string> text;
        std::map<Atom, std::string> forms;
    } kept;
    std::uint64_t changecount = 1;  // never 0, which the host's readers take for "cannot tell"
    std::uint64_t passes = 0;       // of the event loop

    // A text or form going to another program in pieces (an incremental
    // transfer): the requestor's window and property, the form's type, its
    // bytes, how many are sent, and until when the requestor may take the
    // piece it was given.
    struct Sending {
        Window to = None;
        Atom property = None, type = None;
        std::string data;
        std::size_t sent = 0;
        std::chrono::steady_clock::time_point until;
    };
    std::vector<Sending> sending;

    // A drag carried out of the player (XDND): the window it is over, what
    // that window answered, and the forms it offers.
    struct DragOut {
        bool active = false;
        Window target = 0;
        long version = 5;
        bool accepted = false;   // the target's last status
        bool status = false;     // a status came since the last position
        bool finished = false;   // the target is done with a drop
        bool taken = false;      // and took it
        Time time = CurrentTime;
        std::vector<ClipboardForm> forms;
    } drag;
    std::vector<ClipboardForm> dragforms;  // the last drag's forms, for late requests
    Atom xdndaware = 0, xdndselection = 0, xdndenter = 0, xdndposition = 0, xdndstatus = 0, xdndleave = 0,
         xdnddrop = 0, xdndfinished = 0, xdndcopy = 0;

    void message(Window to, Atom type, long l1, long l2, long l3, long l4) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.display = display;
        e.xclient.window = to;
        e.xclient.message_type = type;
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(window);
        e.xclient.data.l[1] = l1;
        e.xclient.data.l[2] = l2;
        e.xclient.data.l[3] = l3;
        e.xclient.data.l[4] = l4;
        x.XSendEvent(display, to, False, NoEventMask, &e);
    }

    // The window under the pointer that takes drags (its protocol version
    // in *version), and the pointer on the root window; 0 when none.
    Window awarewindow(long* version, int* rootx, int* rooty) {
        Window root = DefaultRootWindow(display), rootreturn = 0, child = 0;
        int wx = 0, wy = 0;
        unsigned int mask = 0;
        if (!x.XQueryPointer(display, root, &rootreturn, &child, rootx, rooty, &wx, &wy, &mask)) return 0;
        Window w = child;
        for (int depth = 0; w && depth < 32; ++depth) {
            Atom type = 0;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            if (x.XGetWindowProperty(display, w, xdndaware, 0, 1, False, XA_ATOM, &type, &format, &count, &after,
                                     &data) == Success &&
                data) {
                long v = count ? *reinterpret_cast<long*>(data) : 0;
                x.XFree(data);
                if (type == XA_ATOM && count) {
                    *version = std::min<long>(v, 5);
                    return w;
                }
            }
            Window next = 0;
            int cx = 0, cy = 0;
            if (!x.XTranslateCoordinates(display, root, w, *rootx, *rooty, &cx, &cy, &next)) return 0;
            w = next;
        }
        return 0;
    }

    void leave() {
        if (drag.target) message(drag.target, xdndleave, 0, 0, 0, 0);
        drag.target = 0;
        drag.accepted = drag.status = false;
    }

    // Waits for a notice of the target while answering its requests.
    template <class Fn> bool waitfor(Fn&& done, std::chrono::milliseconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!done() && pause(until)) serve();
        return done();
    }

    explicit Impl(const XCalls& calls) : x(calls) {}
    ~Impl() {
        if (window) x.XDestroyWindow(display, window);
        if (display) x.XCloseDisplay(display);
        Display* closed = display;
        ourdisplay.compare_exchange_strong(closed, nullptr);
    }

    Atom atom(const char* name) { return x.XInternAtom(display, name, False); }

    const std::string& nameof(Atom a) {
        auto it = names.find(a);
        if (it != names.end()) return it->second;
        std::string name;
        if (char* n = x.XGetAtomName(display, a)) {
            name = n;
            x.XFree(n);
        }
        return names.emplace(a, std::move(name)).first->second;
    }

    // The largest property a reply may set at once, in bytes.
    std::size_t maxbytes() {
        long units = x.XExtendedMaxRequestSize(display);
        if (units <= 0) units = x.XMaxRequestSize(display);
        return std::size_t(units) * 4 - 256;
    }

    // A server time stamp: a property appended to, and its notice.
    Time servertime() {
        x.XChangeProperty(display, window, stamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
        x.XFlush(display);
        Time time = CurrentTime;
        auto until = std::chrono::steady_clock::now() + answerlimit;
        (void)await(
            [&](const XEvent& e) {
                if (e.type != PropertyNotify || e.xproperty.window != window || e.xproperty.atom != stamp) return false;
                time = e.xproperty.time;
                return true;
            },
            until);
        return time;
    }

    // Waits a while for the connection's input: false, without waiting, once
    // the time is up or a terminating signal has come (the event loop ends
    // the player then, and nothing waited for here still matters).
    bool pause(std::chrono::steady_clock::time_point until) {
        if (veltermination::caught()) return false;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        if (x.XPending(display)) return true;
        // In slices, so that a signal caught on another thread is seen soon.
        pollfd p{x.XConnectionNumber(display), POLLIN, 0};
        (void)poll(&p, 1, int(std::min<long long>(left.count(), 50)));
        return true;
    }

    // Takes the connection's events in order until one is the one wanted
    // (true), handling the others as serve does, or until the time is up or
    // a terminating signal has come (false). Every event is taken, so that
    // the wait sleeps while nothing new comes.
    template <class Wanted> bool await(Wanted&& wanted, const std::chrono::steady_clock::time_point& until) {
        do {
            while (x.XPending(display) > 0) {
                XEvent e;
                x.XNextEvent(display, &e);
                if (wanted(e)) return true;
                handle(e);
            }
            x.XFlush(display);
        } while (pause(until));
        return false;
    }

    void answer(const XSelectionRequestEvent& r) {
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.display = r.display;
        reply.xselection.requestor = r.requestor;
        reply.xselection.selection = r.selection;
        reply.xselection.target = r.target;
        reply.xselection.time = r.time;
        Atom property = r.property ? r.property : r.target;  // older clients name no property
        reply.xselection.property = None;
        if (own && r.selection == clipboard && (r.time == CurrentTime || owntime == CurrentTime || r.time >= owntime)) {
            if (put(r.requestor, property, r.target)) reply.xselection.property = property;
        } else if (r.selection == xdndselection && !dragforms.empty()) {
            if (putform(r.requestor, property, r.target, dragforms)) reply.xselection.property = property;
        }
        x.XSendEvent(display, r.requestor, False, NoEventMask, &reply);
    }

    // Sets the requestor's property to the clipboard in a target's form;
    // false for a form the clipboard does not have.
    bool put(Window to, Atom property, Atom target) {
        if (target == targets) {
            std::vector<long> list = {long(targets), long(timestamp)};
            if (!owntext.empty())
                for (Atom a : {utf8, plainutf8, Atom(XA_STRING), text, plain}) list.push_back(long(a));
            for (const ClipboardForm& f : forms) list.push_back(long(atom(f.type.c_str())));
            x.XChangeProperty(display, to, property, XA_ATOM, 32, PropModeReplace,
                              reinterpret_cast<const unsigned char*>(list.data()), int(list.size()));
            return true;
        }
        if (target == timestamp) {
            long t = long(owntime);
            x.XChangeProperty(display, to, property, XA_INTEGER, 32, PropModeReplace,
                              reinterpret_cast<const unsigned char*>(&t), 1);
            return true;
        }
        const bool istext = target == utf8 || target == plainutf8 || target == text;
        if (istext || target == XA_STRING || target == plain) {
            if (owntext.empty()) return false;  // a picture alone has no text form
            if (istext) return send(to, property, target == text ? utf8 : target, owntext);
            return send(to, property, target, utf8tolatin1(owntext));
        }
        return putform(to, property, target, forms);
    }

    // Sets the requestor's property to one of the forms (TARGETS lists them).
    bool putform(Window to, Atom property, Atom target, const std::vector<ClipboardForm>& list) {
        if (target == targets) {
            std::vector<long> atoms = {long(targets)};
            for (const ClipboardForm& f : list) atoms.push_back(long(atom(f.type.c_str())));
            x.XChangeProperty(display, to, property, XA_ATOM, 32, PropModeReplace,
                              reinterpret_cast<const unsigned char*>(atoms.data()), int(atoms.size()));
            return true;
        }
        const std::string& name = nameof(target);
        for (const ClipboardForm& f : list)
            if (f.type == name) {
                std::string data = f.make ? f.make() : std::string();
                return !data.empty() && send(to, property, target, std::move(data));
            }
        return false;
    }

    // Sets the requestor's property to bytes of a type: at once when one
    // request carries them, else in pieces, the first when the requestor
    // deletes the property that announces them (whose value is a lower
    // bound of their size).
    bool send(Window to, Atom property, Atom type, std::string data) {
        if (data.size() <= maxbytes()) {
            x.XChangeProperty(display, to, property, type, 8, PropModeReplace,
                              reinterpret_cast<const unsigned char*>(data.data()), int(data.size()));
            return true;
        }
        // The requestor's deletions, and its window's end, are heard before
        // the announcement can be taken.
        x.XSelectInput(display, to, PropertyChangeMask | StructureNotifyMask);
        const long size = long(std::min<std::size_t>(data.size(), 0x7FFFFFFF));
        x.XChangeProperty(display, to, property, incr, 32, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(&size), 1);
        sending.push_back({to, property, type, std::move(data), 0, std::chrono::steady_clock::now() + piecelimit});
        return true;
    }

    // The requestor deleted a property: when a transfer waits on it, the
    // next piece goes there; the piece of no bytes ends the transfer.
    void sendnext(Window to, Atom property) {
        auto it = std::find_if(sending.begin(), sending.end(),
                               [&](const Sending& t) { return t.to == to && t.property == property; });
        if (it == sending.end()) return;
        const std::size_t n = std::min(std::min(piecebytes, maxbytes()), it->data.size() - it->sent);
        x.XChangeProperty(display, to, property, it->type, 8, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(it->data.data() + it->sent), int(n));
        it->sent += n;
        it->until = std::chrono::steady_clock::now() + piecelimit;
        if (n == 0) stopsending(it);
    }

    // Ends a transfer, and stops hearing its requestor's window when no
    // other transfer goes there.
    void stopsending(std::vector<Sending>::iterator it) {
        const Window to = it->to;
        sending.erase(it);
        if (std::none_of(sending.begin(), sending.end(), [&](const Sending& t) { return t.to == to; }))
            x.XSelectInput(display, to, NoEventMask);
    }

    // Drops the transfers to windows that are gone, or whose requestor let
    // a piece's time pass.
    void dropsending() {
        const auto now = std::chrono::steady_clock::now();
        for (std::size_t i = sending.size(); i-- > 0;) {
            const Sending& t = sending[i];
            if (t.until <= now || std::find(gonewindows.begin(), gonewindows.end(), t.to) != gonewindows.end())
                stopsending(sending.begin() + std::ptrdiff_t(i));
        }
        gonewindows.clear();
    }

    // What was kept of another program's clipboard is let go, and the
    // clipboard counted changed.
    void forget() {
        kept = Kept{};
        ++changecount;
    }

    // What was kept holds while the same window owns the clipboard and,
    // where the server sends no notices of new owners, for the pass of the
    // event loop it was read in. An owner found silent is asked again once
    // its time as silent is over (nothing of it was kept).
    void note(Window owner) {
        if (owner == silent && std::chrono::steady_clock::now() >= silentuntil) silent = None;
        if (owner == kept.owner && (fixesevent >= 0 || kept.pass == passes)) return;
        forget();
        kept.owner = owner;
        kept.pass = passes;
    }

    void handle(XEvent& e) {
        if (e.type == ClientMessage && drag.target && Window(e.xclient.data.l[0]) == drag.target) {
            if (e.xclient.message_type == xdndstatus) {
                drag.accepted = e.xclient.data.l[1] & 1;
                drag.status = true;
            } else if (e.xclient.message_type == xdndfinished) {
                drag.finished = true;
                drag.taken = drag.version < 5 || (e.xclient.data.l[1] & 1);
            }
        } else if (e.type == SelectionRequest) answer(e.xselectionrequest);
        else if (e.type == SelectionClear && e.xselectionclear.selection == clipboard) {
            own = false;
            forms.clear();
            owntext.clear();
            forget();
        } else if (e.type == PropertyNotify && e.xproperty.state == PropertyDelete) {
            sendnext(e.xproperty.window, e.xproperty.atom);
        } else if (e.type == DestroyNotify) {
            gonewindows.push_back(e.xdestroywindow.window);
        } else if (fixesevent >= 0 && e.type == fixesevent + XFixesSelectionNotify) {
            if (reinterpret_cast<const XFixesSelectionNotifyEvent&>(e).selection == clipboard) forget();
        }
    }

    void serve() {
        while (x.XPending(display) > 0) {
            XEvent e;
            x.XNextEvent(display, &e);
            handle(e);
        }
        if (!sending.empty() || !gonewindows.empty()) dropsending();
        x.XFlush(display);
    }

    // A read of another program's clipboard: its owner, the time it may
    // still wait for answers, and the clipboard's change count when it
    // began. Stopped, it asks nothing more; given up (its time ran out, or a
    // terminating signal came), what it read is not kept.
    struct Read {
        Window owner = None;
        std::chrono::steady_clock::time_point until;
        std::uint64_t changes = 0;
        bool stopped = false;
        bool givenup = false;
    };
    // The owner that last let a read's time run out, and until when it is
    // taken for silent.
    Window silent = None;
    std::chrono::steady_clock::time_point silentuntil;

    // A read of the clipboard of the program that owns it; stopped at once
    // when there is none (the clipboard is ours or nobody's) or when it is an
    // owner found silent a moment ago. The owner is asked of the server,
    // whose answer comes after every notice it sent before.
    Read begin() {
        Read r;
        r.until = std::chrono::steady_clock::now() + answerlimit;
        const Window owner = x.XGetSelectionOwner(display, clipboard);
        serve();
        if (!own) {
            r.owner = owner;
            note(owner);
        }
        r.changes = changecount;
        r.stopped = r.owner == None || r.owner == window || r.owner == silent;
        return r;
    }

    // Whether what a read gave may be kept: it was not given up, and the
    // clipboard did not change while it read.
    bool keeps(const Read& r) const { return !r.givenup && r.changes == changecount; }

    // Ends a read whose wait came to nothing: when its time ran out (rather
    // than a terminating signal coming), the owner is taken for silent.
    bool giveup(Read& r) {
        r.stopped = true;
        r.givenup = true;
        if (!veltermination::caught()) {
            silent = r.owner;
            silentuntil = std::chrono::steady_clock::now() + silencespan;
        }
        return false;
    }

    // Reads and deletes our property: its type (None when there is no such
    // property), format and bytes.
    bool readproperty(Atom* type, int* format, std::string* out) {
        unsigned char* data = nullptr;
        unsigned long count = 0, after = 0;
        out->clear();
        if (x.XGetWindowProperty(display, window, property, 0, LONG_MAX / 4, True, AnyPropertyType, type, format,
                                 &count, &after, &data) != Success)
            return false;
        std::size_t unit = *format == 32 ? sizeof(long) : std::size_t(*format / 8);
        if (data) {
            out->assign(reinterpret_cast<const char*>(data), count * unit);
            x.XFree(data);
        }
        return true;
    }

    // Asks the owner for a target; the bytes, with its type and format.
    bool convert(Atom target, Read& r, std::string* out, Atom* type, int* format) {
        out->clear();
        if (r.stopped) return false;
        x.XDeleteProperty(display, window, property);
        x.XConvertSelection(display, clipboard, target, property, window, CurrentTime);
        x.XFlush(display);
        bool refused = false;
        if (!await(
                [&](const XEvent& e) {
                    if (e.type != SelectionNotify || e.xselection.requestor != window ||
                        e.xselection.selection != clipboard || e.xselection.target != target)
                        return false;
                    refused = e.xselection.property == None;
                    return true;
                },
                r.until))
            return giveup(r);
        if (refused || !readproperty(type, format, out)) return false;
        if (*type != incr) return true;
        return incremental(r, out, type, format);
    }

    // An incremental transfer, begun: each new value of the property is the
    // next piece, one of no bytes the end. The owner has the read's time
    // again after each piece. A notice whose value is gone already (one left
    // from a transfer given up before) finds no property and is passed over.
    // The whole is held to a share of the memory the player can take, since
    // the text is copied several times on its way into the scrap; a larger
    // one is given up.
    bool incremental(Read& r, std::string* out, Atom* type, int* format) {
        const std::uint64_t most = AvailableMemory() / 4;
        long announced = 0;  // the owner's lower bound of the size
        if (*format == 32 && out->size() >= sizeof announced) std::memcpy(&announced, out->data(), sizeof announced);
        out->clear();
        if (announced > 0 && std::uint64_t(announced) > most) {
            r.stopped = true;
            return false;
        }
        std::string all, piece;
        for (;;) {
            r.until = std::chrono::steady_clock::now() + answerlimit;
            if (!await(
                    [&](const XEvent& e) {
                        return e.type == PropertyNotify && e.xproperty.window == window &&
                               e.xproperty.atom == property && e.xproperty.state == PropertyNewValue;
                    },
                    r.until))
                return giveup(r);
            Atom got = None;
            int gotformat = 0;
            if (!readproperty(&got, &gotformat, &piece)) return false;
            if (got == None) continue;
            *type = got;
            *format = gotformat;
            if (piece.empty()) {
                *out = std::move(all);
                return true;
            }
            if (all.size() + piece.size() > most) {
                r.stopped = true;
                return false;
            }
            all += piece;
        }
    }

    // The targets the owner lists; empty when it lists none.
    std::vector<Atom> targetlist(Read& r) {
        if (kept.targets) return *kept.targets;
        std::vector<Atom> out = asktargets(r);
        if (keeps(r)) kept.targets = out;
        return out;
    }

    std::vector<Atom> asktargets(Read& r) {
        std::string list;
        Atom type = 0;
        int format = 0;
        if (!convert(targets, r, &list, &type, &format) || format != 32) return {};
        std::vector<Atom> out(list.size() / sizeof(long));
        for (std::size_t i = 0; i < out.size(); ++i) {
            long a;
            std::memcpy(&a, list.data() + i * sizeof(long), sizeof a);
            out[i] = Atom(a);
        }
        return out;
    }

    // The owner's text as UTF-8: an owner that lists its targets gives text
    // only when one is a text form (some give their one form for any target
    // asked).
    std::string readtext(Read& r) {
        const std::vector<Atom> offered = targetlist(r);
        auto listed = [&](Atom a) {
            return offered.empty() || std::find(offered.begin(), offered.end(), a) != offered.end();
        };
        std::string out;
        Atom type = 0;
        int format = 0;
        for (Atom a : {utf8, plainutf8})
            if (listed(a) && convert(a, r, &out, &type, &format) && format == 8) return out;
        for (Atom a : {Atom(XA_STRING), plain})
            if (listed(a) && convert(a, r, &out, &type, &format) && format == 8) return latin1toutf8(out);
        return {};
    }
};

std::unique_ptr<XClipboard> XClipboard::open() {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return nullptr;
    const XCalls* calls = xcalls();
    if (!calls) return nullptr;
    auto impl = std::make_unique<Impl>(*calls);
    Impl& m = *impl;
    m.display = calls->XOpenDisplay(nullptr);
    if (!m.display) return nullptr;
    catcherrors(*calls, m.display);
    m.window = calls->XCreateSimpleWindow(m.display, DefaultRootWindow(m.display), -10, -10, 1, 1, 0, 0, 0);
    calls->XSelectInput(m.display, m.window, PropertyChangeMask);
    m.clipboard = m.atom("CLIPBOARD");
    m.targets = m.atom("TARGETS");
    m.timestamp = m.atom("TIMESTAMP");
    m.multiple = m.atom("MULTIPLE");
    m.utf8 = m.atom("UTF8_STRING");
    m.text = m.atom("TEXT");
    m.plainutf8 = m.atom("text/plain;charset=utf-8");
    m.plain = m.atom("text/plain");
    m.incr = m.atom("INCR");
    m.property = m.atom("VELMORA_CLIPBOARD");
    m.stamp = m.atom("VELMORA_TIME");
    m.xdndaware = m.atom("XdndAware");
    m.xdndselection = m.atom("XdndSelection");
    m.xdndenter = m.atom("XdndEnter");
    m.xdndposition = m.atom("XdndPosition");
    m.xdndstatus = m.atom("XdndStatus");
    m.xdndleave = m.atom("XdndLeave");
    m.xdnddrop = m.atom("XdndDrop");
    m.xdndfinished = m.atom("XdndFinished");
    m.xdndcopy = m.atom("XdndActionCopy");
    int event = 0, error = 0, major = 0, minor = 0;
    if (const XFixesCalls* fixes = xfixescalls();
        fixes && fixes->XFixesQueryExtension(m.display, &event, &error) &&
        fixes->XFixesQueryVersion(m.display, &major, &minor) && major >= 1) {
        fixes->XFixesSelectSelectionInput(m.display, m.window, m.clipboard,
                                          XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                              XFixesSelectionClientCloseNotifyMask);
        m.fixesevent = event;
    }
    return std::unique_ptr<XClipboard>(new XClipboard(std::move(impl)));
}

XClipboard::XClipboard(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
XClipboard::~XClipboard() = default;

void XClipboard::serve() {
    ++impl_->passes;
    impl_->serve();
}

bool XClipboard::busy() const { return impl_->own || !impl_->sending.empty(); }

std::uint64_t XClipboard::changes() {
    (void)impl_->begin();  // notes a new owner
    return impl_->changecount;
}

void XClipboard::set(std::string_view utf8, std::vector<ClipboardForm> forms) {
    Impl& m = *impl_;
    m.owntext = std::string(utf8);
    m.forms = std::move(forms);
    m.owntime = m.servertime();
    m.x.XSetSelectionOwner(m.display, m.clipboard, m.window, m.owntime);
    m.own = m.x.XGetSelectionOwner(m.display, m.clipboard) == m.window;
    // The server's notice of this owner has come with that answer.
    m.serve();
    m.forget();
}

std::string XClipboard::text() {
    Impl& m = *impl_;
    Impl::Read r = m.begin();
    if (m.own) return m.owntext;
    if (r.stopped) return {};
    if (m.kept.text) return *m.kept.text;
    std::string out = m.readtext(r);
    if (m.keeps(r)) m.kept.text = out;
    return out;
}

std::vector<std::string> XClipboard::types() {
    Impl& m = *impl_;
    Impl::Read r = m.begin();
    if (r.stopped) return {};
    std::vector<std::string> out;
    for (Atom a : m.targetlist(r)) {
        const std::string& name = m.nameof(a);
        // The selection's own targets and the text forms say nothing of its content.
        if (name.empty() || a == m.targets || a == m.timestamp || a == m.multiple) continue;
        out.push_back(name);
    }
    return out;
}

std::string XClipboard::data(std::string_view type) {
    Impl& m = *impl_;
    Impl::Read r = m.begin();
    if (r.stopped) return {};
    const Atom target = m.atom(std::string(type).c_str());
    if (auto it = m.kept.forms.find(target); it != m.kept.forms.end()) return it->second;
    std::string out;
    Atom got = 0;
    int format = 0;
    if (!m.convert(target, r, &out, &got, &format) || format != 8) out.clear();
    if (m.keeps(r)) m.kept.forms[target] = out;
    return out;
}

bool XClipboard::dragover(const std::vector<ClipboardForm>& forms, bool inside) {
    Impl& m = *impl_;
    Impl::DragOut& d = m.drag;
    if (!d.active) {
        d = Impl::DragOut{};
        d.active = true;
        d.forms = forms;
        m.dragforms = forms;
        d.time = m.servertime();
        m.x.XSetSelectionOwner(m.display, m.xdndselection, m.window, d.time);
    }
    m.serve();
    long version = 5;
    int rootx = 0, rooty = 0;
    Window target = inside ? 0 : m.awarewindow(&version, &rootx, &rooty);
    if (target == m.window) target = 0;
    if (target != d.target) {
        m.leave();
        d.target = target;
        d.version = version;
        if (target) {
            long types[3] = {0, 0, 0};
            for (std::size_t i = 0; i < d.forms.size() && i < 3; ++i) types[i] = long(m.atom(d.forms[i].type.c_str()));
            m.message(target, m.xdndenter, version << 24, types[0], types[1], types[2]);
        }
    }
    if (d.target) {
        d.status = false;
        m.message(d.target, m.xdndposition, 0, long(rootx) << 16 | (rooty & 0xFFFF), long(d.time), long(m.xdndcopy));
    }
    m.x.XFlush(m.display);
    return d.target != 0;
}

bool XClipboard::enddrag(bool drop) {
    Impl& m = *impl_;
    Impl::DragOut& d = m.drag;
    if (!d.active) return false;
    bool taken = false;
    if (drop && d.target) {
        m.waitfor([&] { return d.status; }, std::chrono::milliseconds(500));
        if (d.accepted) {
            m.message(d.target, m.xdnddrop, 0, long(d.time), 0, 0);
            m.x.XFlush(m.display);
            taken = m.waitfor([&] { return d.finished; }, std::chrono::seconds(5)) && d.taken;
            d.target = 0;
        }
    }
    m.leave();
    m.x.XFlush(m.display);
    d.active = false;
    return taken;
}

} // namespace velhost
