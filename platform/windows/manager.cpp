// Window records, order and activation, geometry, ports, updates, flushing,
// properties and FindWindow.
#include "platform/clock.h"
#include "platform/eventhandlers.h"
#include "platform/events.h"
#include "platform/menus.h"
#include "platform/quickdraw/regionhandle.h"
#include "platform/textutils.h"
#include "platform/controls.h"
#include "platform/windows/internal.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <new>
#include <sstream>
#include <unordered_map>

namespace wm {

namespace {

// The largest content a window may have (a buffer row must fit 14 bits of row bytes).
constexpr int maxside = 4000;
// Opaque white, the value a new buffer is filled with. rebuffer also takes the alpha byte for a
// window's own content colour from it.
constexpr UInt32 white = 0xFFFFFFFFu;

// A window that shows, as the flush last found it: its place, whether it is
// opaque, and what of its content no opaque window in front of it covers.
struct Showing {
    WindowRef ref = 0;
    Rect content{0, 0, 0, 0}, extent{0, 0, 0, 0};
    bool opaque = false;
    qd::Region visible;
    // Compares what decides the visible parts. showing walks the records in window order, so a
    // changed order shows up as a different ref at the same position.
    bool same(const Window& w) const {
        return ref == w.ref && content == w.content && extent == w.extent() && opaque == w.opaque();
    }
};

struct State {
    // Owns the windows. The other members hold references by id, which find turns into a pointer
    // or null, so a reference left over after disposal is recognised.
    slots::IdTable<WindowRef, std::unique_ptr<Window>> windows{0x00020001};
    // Leads from a content port's id back to its window, for the calls that are given a port. The
    // frame port is not entered here.
    std::unordered_map<UInt32, WindowRef> byport;
    std::vector<WindowRef> order;  // front to back
    int nextnumber = 1;
    WindowRef active = 0;
    // Activate events waiting to be fetched, oldest first: the window and whether it becomes
    // active. restack adds to it and activatesource takes from it.
    std::deque<std::pair<WindowRef, bool>> activates;
    bool floatershidden = false;
    bool front = true;
    WindowRef focus = 0;
    UInt32 lastflush = 0;
    bool hooked = false;
    std::vector<Showing> showing;  // front to back
};

State& state() {
    static State s;
    return s;
}

// The layer of a class: higher stands in front.
int rankof(WindowClass c) {
    switch (c) {
    case kHelpWindowClass: return 6;
    case kUtilityWindowClass: return 5;
    case kAlertWindowClass:
    case kMovableAlertWindowClass:
    case kModalWindowClass:
    case kMovableModalWindowClass: return 4;
    case kFloatingWindowClass: return 3;
    case kToolbarWindowClass: return 2;
    default: return 1;
    }
}

// Floating windows stay highlighted beside the active window and are passed over when the active
// one is chosen. HideFloatingWindows also hides exactly these classes.
bool floatingclass(WindowClass c) {
    return c == kFloatingWindowClass || c == kToolbarWindowClass || c == kUtilityWindowClass || c == kHelpWindowClass;
}

int rankof(const Window& w) {
    if (w.sheetparent)
        if (const Window* p = find(w.sheetparent)) return rankof(p->wclass);
    return rankof(w.wclass);
}

// Keeps the layers in order, the user's order within them, and every sheet
// directly in front of its parent.
void normalise() {
    State& s = state();
    // The sort must be stable: windows of equal rank keep the order that BringToFront or
    // SendBehind gave them.
    std::stable_sort(s.order.begin(), s.order.end(),
                     [](WindowRef a, WindowRef b) { return rankof(*find(a)) > rankof(*find(b)); });
    // Walks a copy because the loop moves entries of the real order. Two sheets of one parent keep
    // their order: from A, B, P, moving A gives B, A, P, and moving B then gives A, B, P.
    for (WindowRef ref : std::vector<WindowRef>(s.order)) {
        Window* w = find(ref);
        if (!w->sheetparent || !find(w->sheetparent)) continue;
        std::erase(s.order, ref);
        auto parent = std::find(s.order.begin(), s.order.end(), w->sheetparent);
        s.order.insert(parent, ref);
    }
}

// Offers the oldest waiting activation. With remove false the event is just looked at and stays
// queued. Events of windows that no longer exist are dropped first, so they cannot hold up those
// behind them.
Boolean activatesource(EventMask mask, EventRecord* e, bool remove) {
    State& s = state();
    if (!(mask & activMask)) return false;
    while (!s.activates.empty() && !find(s.activates.front().first)) s.activates.pop_front();
    if (s.activates.empty()) return false;
    auto [ref, on] = s.activates.front();
    if (e) {
        *e = EventRecord{};
        e->what = activateEvt;
        e->message = ref.id;
        e->when = TickCount();
        GetGlobalMouse(&e->where);
        e->modifiers = UInt16(GetCurrentKeyModifiers() | (on ? activeFlag : 0));
    }
    if (remove) s.activates.pop_front();
    return true;
}

// Update events are not queued but worked out from the update regions, the frontmost window first.
// Nothing is taken away here, so the same window is offered again until BeginUpdate or a Valid
// call empties its region.
Boolean updatesource(EventMask mask, EventRecord* e, bool) {
    if (!(mask & updateMask)) return false;
    for (WindowRef ref : state().order) {
        const Window* w = find(ref);
        if (!shown(*w) || w->collapsed || w->update.empty()) continue;
        if (e) {
            *e = EventRecord{};
            e->what = updateEvt;
            e->message = ref.id;
            e->when = TickCount();
            GetGlobalMouse(&e->where);
            e->modifiers = GetCurrentKeyModifiers();
        }
        return true;
    }
    return false;
}

// What changed in the content since the last flush shows on the screen. With
// a region (global, within the content), only the content within it is
// looked at: what lies outside stays as last flushed, to be found by a later
// flush.
void flushwindow(Window& w, const qd::Region* within = nullptr) {
    // The dirty region is shown whether or not the pixels differ, and it is used up even when the
    // window is hidden. It is kept in content coordinates, so it is moved to the global position
    // first and cut to the content in case the window has shrunk.
    if (!w.dirty.empty()) {
        if (shown(w) && !w.collapsed)
            velscreen::invalidate(qd::sect(qd::offset(w.dirty, w.content.left, w.content.top), qd::Region(w.content)));
        w.dirty = qd::Region();
    }
    int width = w.content.right - w.content.left, height = w.content.bottom - w.content.top;
    if (width <= 0 || height <= 0) return;
    std::size_t count = std::size_t(width) * std::size_t(height);
    // The content sits inside the larger buffer behind the frame. Rows in the buffer are therefore
    // bufwidth apart, while rows of shown are exactly the content's width apart.
    int offh = w.content.left - w.bufrect.left, offv = w.content.top - w.bufrect.top;
    const UInt32* base = w.pixels.data() + std::ptrdiff_t(offv) * w.bufwidth() + offh;
    // A copy of the wrong size cannot be compared. This is so for a window not flushed before and
    // after rebuffer has cleared the copy, and it makes the whole content count as changed.
    bool fresh = w.shown.size() != count;
    if (fresh) {
        try {
            w.shown.clear();
            w.shown.resize(count);  // left as it is: every row is copied in next
            for (int y = 0; y < height; ++y)
                std::memcpy(w.shown.data() + std::ptrdiff_t(y) * width, base + std::ptrdiff_t(y) * w.bufwidth(),
                            std::size_t(width) * 4);
        } catch (const std::bad_alloc&) {
            // No memory to keep what shows: all of it goes to the screen,
            // and the next flush tries again.
            Window::PixelVector().swap(w.shown);
            if (shown(w) && !w.collapsed) velscreen::invalidate(w.content);
            return;
        }
    }
    // Starts as an inside-out box that the first change turns into a real one, with bottom and
    // right inclusive. A bottom still at -1 means that nothing changed.
    int top = height, bottom = -1, left = width, right = -1;
    if (fresh) top = 0, bottom = height - 1, left = 0, right = width - 1;  // all of it is new
    // Compares the columns [a, b) of row y, keeping what changed.
    auto compare = [&](int y, int a, int b) {
        const UInt32* row = base + std::ptrdiff_t(y) * w.bufwidth();
        UInt32* was = w.shown.data() + std::ptrdiff_t(y) * width;
        // Identical runs leave at once. Past this line at least one pixel in the run differs,
        // which is what stops the two narrowing loops without a bounds check.
        if (std::memcmp(row + a, was + a, std::size_t(b - a) * 4) == 0) return;
        --b;
        while (row[a] == was[a]) ++a;
        while (row[b] == was[b]) --b;
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        left = std::min(left, a);
        right = std::max(right, b);
        // Copies the changed span at once, so the next flush does not report it again.
        std::memcpy(was + a, row + a, std::size_t(b - a + 1) * 4);
    };
    if (!fresh && !within) {
        for (int y = 0; y < height; ++y) compare(y, 0, width);
    } else if (!fresh) {
        // The region comes in bands of rows [t, b), with the x positions in pairs as the start and
        // end of a run. They are global, so the content's origin is taken off before comparing.
        within->forbands([&](int t, int b, std::span<const SInt16> xs) {
            for (int y = t; y < b; ++y)
                for (std::size_t i = 0; i + 1 < xs.size(); i += 2)
                    compare(y - w.content.top, xs[i] - w.content.left, xs[i + 1] - w.content.left);
        });
    }
    // The copy is brought up to date even for a window that does not show, but then nothing is
    // marked on the screen.
    if (bottom < 0 || !shown(w) || w.collapsed) return;
    // One rectangle around all the changes is marked. Two changed pixels in opposite corners
    // therefore mark the whole content.
    velscreen::invalidate(qd::makerect(w.content.top + top, w.content.left + left, w.content.top + bottom + 1,
                                       w.content.left + right + 1));
}

// What of each window that shows lies under no opaque window in front of
// it, worked out again only when the windows' order, places or opacity
// change: most flushes find them as they were.
const std::vector<Showing>& showing() {
    State& s = state();
    std::vector<Showing>& kept = s.showing;
    std::size_t n = 0;
    bool same = true;
    for (WindowRef ref : s.order) {
        const Window& w = *find(ref);
        if (!shown(w) || w.collapsed) continue;
        // Once one entry differs the rest need no comparing, but n goes on counting. The count is
        // checked afterwards because a window gone from the back leaves the remaining entries
        // equal.
        same = same && n < kept.size() && kept[n].same(w);
        ++n;
    }
    if (same && n == kept.size()) return kept;
    kept.clear();
    // Gathers the extents of the opaque windows met so far. The walk runs front to back, so at
    // each window this holds exactly what can cover it.
    qd::Region front;
    for (WindowRef ref : s.order) {
        const Window& w = *find(ref);
        if (!shown(w) || w.collapsed) continue;
        Showing e{w.ref, w.content, w.extent(), w.opaque(), qd::Region()};
        e.visible = front.empty() ? qd::Region(w.content) : qd::diff(qd::Region(w.content), front);
        // Translucent, shaped or animated windows are not added, because what lies behind them can
        // show through or beside them.
        if (e.opaque) front = qd::unite(front, qd::Region(e.extent));
        kept.push_back(std::move(e));
    }
    return kept;
}

// Once a tick is enough while the player is busy (a tracking loop asks on
// every pass); before a sleep the ports are flushed whatever the tick, or
// what was drawn since the tick's flush would wait for the sleep to end.
void flushall(bool beforesleep) {
    State& s = state();
    UInt32 now = TickCount();
    if (!beforesleep && now == s.lastflush) return;
    // The tick is noted for a flush before sleep too, so an ordinary flush later in the same tick
    // is skipped.
    s.lastflush = now;
    // Only what shows is looked at: a window that does not show, and the
    // part of one under opaque windows in front of it, keep their changes
    // for the first flush after they show again (what uncovers them repaints
    // them meanwhile), so that a flush costs what the screen holds, not
    // every window's pixels.
    for (const Showing& e : showing()) {
        // A window wholly under opaque ones costs no pixel comparison at all.
        if (e.visible.empty()) continue;
        Window& w = *find(e.ref);
        // When all of the content is visible the region is left out, and flushwindow can compare
        // whole rows.
        if (e.visible.isrect() && e.visible.bounds() == w.content) flushwindow(w);
        else flushwindow(w, &e.visible);
    }
}

// Connects the event sources and the flusher when the first window is made. The flag keeps later
// windows from registering them again.
void hook() {
    State& s = state();
    if (s.hooked) return;
    s.hooked = true;
    velevents::setsources(activatesource, updatesource);
    velscreen::addflusher(flushall);
}

// Makes the buffer for the window's geometry, keeping what the old one held
// of the content; points the ports at it. False, with everything as it was,
// when there is no memory for it.
bool rebuffer(Window& w, const Rect& content) {
    Rect wid = widths(w);
    Rect newbuf = qd::makerect(content.top - wid.top, content.left - wid.left, content.bottom + wid.bottom,
                               content.right + wid.right);
    int bw = newbuf.right - newbuf.left, bh = newbuf.bottom - newbuf.top;
    // The new pixels are built aside and moved in once they are complete. A failed allocation
    // returns before anything of the window has been touched.
    Window::PixelVector pixels;
    try {
        pixels.assign(std::size_t(bw) * std::size_t(bh), white);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (w.contentcolor != (white & 0xFFFFFF)) {
        // Content the window did not have before shows its content colour.
        const UInt32 fill = (white & ~UInt32(0xFFFFFF)) | w.contentcolor;
        for (int y = wid.top; y < bh - wid.bottom; ++y)
            std::fill_n(&pixels[std::size_t(y) * bw + wid.left], std::max(0, bw - wid.left - wid.right), fill);
    }
    int oldw = w.content.right - w.content.left, oldh = w.content.bottom - w.content.top;
    int neww = content.right - content.left, newh = content.bottom - content.top;
    if (!w.pixels.empty()) {
        int offh = w.content.left - w.bufrect.left, offv = w.content.top - w.bufrect.top;
        // The old content is kept from its top-left corner, as much as both sizes share. Going
        // from 100 by 50 to 80 by 60 copies 80 columns of 50 rows.
        int copyw = std::min(oldw, neww), copyh = std::min(oldh, newh);
        for (int y = 0; y < copyh; ++y)
            std::memcpy(&pixels[std::size_t(y + wid.top) * bw + wid.left],
                        &w.pixels[std::size_t(y + offv) * w.bufwidth() + offh], std::size_t(copyw) * 4);
    }
    w.pixels = std::move(pixels);
    w.bufrect = newbuf;
    // Clearing is needed beyond the change of size: a content of 100 by 50 and one of 50 by 100
    // both have 5000 pixels, so the count test in flushwindow would take the old copy for a match.
    w.shown.clear();
    // The addresses are taken after the move, when w.pixels owns the new buffer. The content port
    // starts at the first content pixel but keeps the row length of the whole buffer, so both
    // ports draw into the same memory.
    Ptr base = reinterpret_cast<Ptr>(w.pixels.data());
    Ptr contentbase = reinterpret_cast<Ptr>(&w.pixels[std::size_t(wid.top) * bw + wid.left]);
    // Ports are made once. Later the same ports are pointed at the new pixels, so a port that the
    // program got from GetWindowPort remains the window's port after a resize.
    if (!w.port) {
        Rect r{0, 0, SInt16(newh), SInt16(neww)};
        (void)NewGWorldFromPtr(&w.port, 32, &r, 0, 0, 0, contentbase, bw * 4);  // without memory the window has no port and draws nothing
        Rect fr{0, 0, SInt16(bh), SInt16(bw)};
        (void)NewGWorldFromPtr(&w.frameport, 32, &fr, 0, 0, 0, base, bw * 4);  // without memory the window has no frame port
    } else {
        (void)QDSetPortPixels(w.port, contentbase, bw * 4, SInt16(neww), SInt16(newh));  // a live port takes any pixels
        (void)QDSetPortPixels(w.frameport, base, bw * 4, SInt16(bw), SInt16(bh));
    }
    return true;
}

// Keeps the top-left corner and limits each side to 0 to 4000. A window asked to span from 100 to
// 5000 ends at 4100. At 4000 pixels a row takes 16000 bytes and even the widest frame, 17 more
// pixels, gives 16068, under the limit of 16384.
Rect clampcontent(const Rect& r) {
    int width = std::clamp(r.right - r.left, 0, maxside), height = std::clamp(r.bottom - r.top, 0, maxside);
    return qd::makerect(r.top, r.left, r.top + height, r.left + width);
}

// The common path of the creation calls. The window is built on its own first and enters the
// table, the port map and the order once its buffer and ports exist, so an early failure leaves no
// trace there. It comes out invisible.
OSStatus newwindow(const WindowDefSpec* def, WindowClass wclass, WindowAttributes attributes, const Rect* bounds,
                   WindowRef* out) {
    if (!bounds || !out) return paramErr;
    *out = 0;
    hook();
    State& s = state();
    std::unique_ptr<Window> w;
    try {
        w = std::make_unique<Window>();
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    // Taken before the checks below, so a failed creation leaves a gap in the numbers.
    w->number = s.nextnumber++;
    w->wclass = wclass;
    w->attributes = attributes;
    if (def && def->defType == kWindowDefProcPtr) {
        if (!def->u.defProc) return paramErr;
        w->frame = Frame::custom;
        w->defproc = def->u.defProc;
    } else {
        SInt16 procID = def && def->defType == kWindowDefProcID ? def->u.procID : SInt16(-1);
        // Kept so that reframe can choose the look again by the same rule. -1 lets the class
        // decide from then on too.
        w->procid = procID;
        w->frame = framefor(procID, wclass, attributes);
        // The low four bits are the variation passed to a definition, so id 1057 gives 1.
        w->varcode = procID >= 0 ? SInt16(procID & 15) : 0;
    }
    // Floaters begin highlighted because restack, which highlights the active window, passes them
    // over.
    w->hilited = floatingclass(wclass);
    // Modal and alert windows block the rest of the application.
    if (wclass == kModalWindowClass || wclass == kMovableModalWindowClass || wclass == kAlertWindowClass ||
        wclass == kMovableAlertWindowClass)
        w->modality = kWindowModalityAppModal;
    Rect content = clampcontent(*bounds);
    if (!rebuffer(*w, content)) return memFullErr;
    if (!w->port || !w->frameport) {
        // Either port may be missing while the other was made, so each is released on its own.
        if (w->port) DisposeGWorld(w->port);
        if (w->frameport) DisposeGWorld(w->frameport);
        return memFullErr;
    }
    w->content = content;
    QDSetPortScreenPosition(w->port, content.left, content.top);
    // The window object stays where it is when the pointer to it is moved into the table, so this
    // reference remains good after a successful add.
    Window& ref = *w;
    // Copied beforehand: if the table refuses the window, it can no longer be asked for its ports,
    // and they still have to be disposed.
    const GrafPtr port = w->port, frameport = w->frameport;
    const WindowRef id = s.windows.add(std::move(w));
    if (!id) {  // the table is full
        DisposeGWorld(port);
        DisposeGWorld(frameport);
        return memFullErr;
    }
    ref.ref = id;
    s.byport[ref.port.id] = ref.ref;
    s.order.insert(s.order.begin(), ref.ref);
    // Sorting is enough here. The window is not visible yet, so neither the screen's layers nor
    // the active window can change.
    normalise();
    // The shape comes first, since drawframe ends by marking the extent, which is read from the
    // shape.
    reshape(ref);
    drawframe(ref);
    *out = ref.ref;
    return noErr;
}

} // namespace

Window* find(WindowRef ref) {
    std::unique_ptr<Window>* w = state().windows.find(ref);
    return w ? w->get() : nullptr;
}

Window* fromport(GrafPtr port) {
    auto& byport = state().byport;
    auto it = byport.find(port.id);
    return it == byport.end() ? nullptr : find(it->second);
}

const std::vector<WindowRef>& order() { return state().order; }

// A collapsed window still counts as shown, because its title bar is on the screen. Code concerned
// with content checks collapsed separately.
bool shown(const Window& w) {
    const State& s = state();
    if (!w.visible || w.suspendhidden) return false;
    if (s.floatershidden && floatingclass(w.wclass)) return false;
    return true;
}

void restack() {
    State& s = state();
    normalise();
    std::vector<const velscreen::Layer*> layers;
    // The order is front to back, and the layers are handed over back to front.
    for (auto it = s.order.rbegin(); it != s.order.rend(); ++it) {
        Window* w = find(*it);
        if (shown(*w)) layers.push_back(w);
    }
    // Every change of a window marks itself on the screen: only a change of
    // the order is marked here.
    velscreen::reorderlayers(velscreen::Band::windows, std::move(layers));
    WindowRef active = FrontNonFloatingWindow();
    // An unchanged active window gets neither a new highlight nor further events.
    if (active == s.active) return;
    // The deactivation is queued before the activation, so the program sees the old window go
    // before the new one comes. find gives null when the old window has been disposed, and nothing
    // is sent for it.
    if (Window* old = find(s.active)) {
        HiliteWindow(old->ref, false);
        s.activates.emplace_back(old->ref, false);
    }
    s.active = active;
    if (active) {
        HiliteWindow(active, true);
        s.activates.emplace_back(active, true);
    }
}

// Works from the present shape and visibility. Code that moves or hides a window therefore calls
// it before the change to mark the old place, and again afterwards where there is a new one.
void invalidatescreen(const Window& w) {
    if (shown(w)) velscreen::invalidate(w.extent());
}

bool setcontent(Window& w, const Rect& requested, bool update) {
    Rect content = clampcontent(requested);
    // Compares after clamping, so a request beyond the limits that ends at the present size does
    // nothing.
    if (content == w.content) return true;
    invalidatescreen(w);
    int oldw = w.content.right - w.content.left, oldh = w.content.bottom - w.content.top;
    int neww = content.right - content.left, newh = content.bottom - content.top;
    bool resized = oldw != neww || oldh != newh;
    if (resized) {
        // Without memory for the new size the window keeps its old one.
        if (!rebuffer(w, content)) return false;
        if (update) {
            // What the new size adds to the old one, in content coordinates. Growing from 100 by
            // 50 to 120 by 50 adds a strip 20 wide at the right. A smaller size adds nothing.
            qd::Region fresh = qd::diff(qd::Region(Rect{0, 0, SInt16(newh), SInt16(neww)}),
                                        qd::Region(Rect{0, 0, SInt16(oldh), SInt16(oldw)}));
            w.update = qd::unite(w.update, fresh);
        }
        // After shrinking, the update region must not ask for content that is gone. This happens
        // whether or not update was requested.
        w.update = qd::sect(w.update, qd::Region(Rect{0, 0, SInt16(newh), SInt16(neww)}));
    } else {
        // A plain move keeps the pixels and both ports' memory, and just the buffer's global
        // rectangle shifts by the same amount as the content.
        w.bufrect = qd::makerect(w.bufrect.top + content.top - w.content.top, w.bufrect.left + content.left - w.content.left,
                                 w.bufrect.bottom + content.top - w.content.top,
                                 w.bufrect.right + content.left - w.content.left);
    }
    // The distance is taken before w.content is replaced, and the sheets below move by it.
    int dh = content.left - w.content.left, dv = content.top - w.content.top;
    w.content = content;
    QDSetPortScreenPosition(w.port, content.left, content.top);
    reshape(w);
    // A move carries the painted frame along in the buffer, but a new size has a fresh buffer with
    // no frame in it.
    if (resized) drawframe(w);
    invalidatescreen(w);
    // Sheets hang on their parent wherever it goes.
    state().windows.foreach([&](WindowRef, std::unique_ptr<Window>& other) {
        // Each sheet goes through this function itself, so sheets hanging on a sheet follow too.
        // Their size is unchanged, so no buffer is made for them.
        if (other->sheetparent == w.ref && other.get() != &w)
            setcontent(*other, qd::makerect(other->content.top + dv, other->content.left + dh, other->content.bottom + dv,
                                            other->content.right + dh),
                       false);
    });
    return true;
}

Rect boundschanging(Window& w, const Rect& original, const Rect& previous, const Rect& proposed, UInt32 attributes) {
    EventRef e = 0;
    // Without an event nobody can be asked, and the proposed bounds are used.
    if (CreateEvent(nullptr, kEventClassWindow, kEventWindowBoundsChanging, 0, 0, &e) != noErr) return proposed;
    SetEventParameter(e, kEventParamDirectObject, typeWindowRef, 4, &w.ref);
    SetEventParameter(e, kEventParamOriginalBounds, typeQDRectangle, sizeof(Rect), &original);
    SetEventParameter(e, kEventParamPreviousBounds, typeQDRectangle, sizeof(Rect), &previous);
    SetEventParameter(e, kEventParamCurrentBounds, typeQDRectangle, sizeof(Rect), &proposed);
    SetEventParameter(e, kEventParamAttributes, typeUInt32, 4, &attributes);
    (void)SendEventToEventTarget(e, GetWindowEventTarget(w.ref));  // unhandled, the bounds stay as proposed
    // A handler may have changed the bounds it was offered.
    Rect current = proposed;
    (void)GetEventParameter(e, kEventParamCurrentBounds, typeQDRectangle, nullptr, sizeof(Rect), nullptr, &current);  // set above
    ReleaseEvent(e);
    return current;
}

void boundschanged(Window& w, const Rect& original, const Rect& previous, UInt32 attributes) {
    // A copy, so the event reports the bounds as they were when the change was made.
    Rect current = w.content;
    (void)velhandlers::send(GetWindowEventTarget(w.ref), kEventClassWindow, kEventWindowBoundsChanged, [&](EventRef e) {  // a change nobody handles needs nothing more
        SetEventParameter(e, kEventParamDirectObject, typeWindowRef, 4, &w.ref);
        SetEventParameter(e, kEventParamOriginalBounds, typeQDRectangle, sizeof(Rect), &original);
        SetEventParameter(e, kEventParamPreviousBounds, typeQDRectangle, sizeof(Rect), &previous);
        SetEventParameter(e, kEventParamCurrentBounds, typeQDRectangle, sizeof(Rect), &current);
        SetEventParameter(e, kEventParamAttributes, typeUInt32, 4, &attributes);
    });
}

void Window::paint(const Rect& area, velscreen::Canvas& out) const {
    // Rounds to the nearest of 256 steps: an alpha of 0.5 gives 127.5 + 0.5 = 128. A window that
    // rounds to 0 paints nothing.
    UInt8 a = UInt8(std::clamp(alpha, 0.0f, 1.0f) * 255.0f + 0.5f);
    if (a == 0) return;
    if (animation && animation->scaled) {
        // Nearest pixels of the whole buffer, scaled into the box.
        const Rect& b = animation->box;
        int bw = b.right - b.left, bh = b.bottom - b.top;
        if (bw <= 0 || bh <= 0) return;
        // One row is scaled at a time and copied out, so the whole scaled image is never stored.
        std::vector<UInt32> row(std::size_t(area.right - area.left));
        for (int v = area.top; v < area.bottom; ++v) {
            // Maps a screen row back to a buffer row. With a box 50 high and a buffer of 200, row
            // 10 of the box shows row 40. Columns work the same way. The area must lie in the box
            // for the result to stay inside the buffer.
            int sy = int((long(v - b.top) * bufheight()) / bh);
            const UInt32* src = pixels.data() + std::ptrdiff_t(sy) * bufwidth();
            for (int h = area.left; h < area.right; ++h)
                row[std::size_t(h - area.left)] = src[(long(h - b.left) * bufwidth()) / bw];
            velscreen::copypixels(out, qd::makerect(v, area.left, v + 1, area.right), row.data(), 0, area.left, v,
                                  nullptr, a);
        }
        return;
    }
    if (animation) {
        // During a roll the cut replaces the window's shape, which already describes the end of
        // the transition. Both transition paths return before noteshown, so the record of what
        // shows is not touched by them.
        velscreen::copypixels(out, area, pixels.data(), bufwidth(), bufrect.left, bufrect.top, &animation->cut, a);
        return;
    }
    velscreen::copypixels(out, area, pixels.data(), bufwidth(), bufrect.left, bufrect.top,
                          rectangular ? nullptr : &shape, a);
    // Drawing not flushed yet shows here when something else brings the area
    // up to date (the cursor, a menu): the flush must then see it undone.
    noteshown(area);
    // A metal window's grow box is its content's own drawing.
    if (hilited && hasgrowbox(*this) && !(attributes & kWindowMetalAttribute)) {
        // Painted on the output after noteshown and not into the buffer. The flush compares buffer
        // contents, so this overlay does not look like a change made by the program.
        Rect box = growrect(*this);
        Rect part = qd::sectrect(box, area);
        if (!qd::emptyrect(part)) paintgrowbox(box, part, out);
    }
}

void Window::noteshown(const Rect& area) const {
    const int width = content.right - content.left, height = content.bottom - content.top;
    // A copy of another size is stale or missing. It is left alone, and the next flush makes a
    // whole new one.
    if (width <= 0 || height <= 0 || shown.size() != std::size_t(width) * std::size_t(height)) return;
    // Frame pixels are not recorded. drawframe marks the window for the screen itself, so the
    // flush has no need to find changes there.
    const Rect r = qd::sectrect(area, content);
    if (qd::emptyrect(r)) return;
    for (int v = r.top; v < r.bottom; ++v)
        std::memcpy(shown.data() + std::ptrdiff_t(v - content.top) * width + (r.left - content.left),
                    pixels.data() + std::ptrdiff_t(v - bufrect.top) * bufwidth() + (r.left - bufrect.left),
                    std::size_t(r.right - r.left) * 4);
}

// The alpha test uses the rounding of paint, so a window counts as opaque exactly when paint would
// use 255. An alpha of 0.999 gives 255.2 and is opaque, while 0.99 gives 252.95 and is not.
bool Window::opaque() const { return !animation && rectangular && alpha * 255.0f + 0.5f >= 255.0f; }

Rect Window::extent() const {
    // During a transition the place is that of the moving image, not of the window. Marking must
    // follow it, or the image's earlier positions would be left on the screen.
    if (animation) {
        if (animation->scaled) return animation->box;
        return animation->cut.empty() ? Rect{0, 0, 0, 0} : animation->cut.bounds();
    }
    return shape.empty() ? Rect{0, 0, 0, 0} : shape.bounds();
}

} // namespace wm

using namespace wm;

namespace {

Window* valid(WindowRef ref) { return find(ref); }

// The first byte is the length and the text follows without a terminator. A null pointer gives an
// empty string.
std::string pascal(ConstStr255Param s) { return s ? std::string(reinterpret_cast<const char*>(s + 1), s[0]) : ""; }

// Turns an old-style definition id into the attributes that the frame code works with, so windows
// made either way behave alike from then on.
WindowAttributes attributesforproc(SInt16 procID, Boolean goAway) {
    WindowAttributes a = goAway ? WindowAttributes(kWindowCloseBoxAttribute) : 0;
    int variant = procID & 15;
    // In this range the low bits are switches. Id 1031 is variation 7: resizable with both zoom
    // directions, and the collapse box comes in any case.
    if (procID >= 1024 && procID < 1040) {
        if (variant & 1) a |= kWindowResizableAttribute;
        if (variant & 2) a |= kWindowVerticalZoomAttribute;
        if (variant & 4) a |= kWindowHorizontalZoomAttribute;
        a |= kWindowCollapseBoxAttribute;
    } else if (procID >= 1056 && procID < 1088) {
        // Here bit 2 means resizable and bits 4 and 8 the zoom directions, shifted by one against
        // the document range. The side title bar depends on the id's upper half: 1074 is variation
        // 2 with a side bar.
        if (variant & 2) a |= kWindowResizableAttribute;
        if (variant & 4) a |= kWindowVerticalZoomAttribute;
        if (variant & 8) a |= kWindowHorizontalZoomAttribute;
        if (procID >= 1072) a |= kWindowSideTitlebarAttribute;
    } else if (procID == documentProc) {
        a |= kWindowResizableAttribute | kWindowCollapseBoxAttribute;
    } else if (procID == zoomDocProc) {
        a |= kWindowResizableAttribute | kWindowFullZoomAttribute | kWindowCollapseBoxAttribute;
    } else if (procID == zoomNoGrow) {
        a |= kWindowFullZoomAttribute | kWindowCollapseBoxAttribute;
    } else if (procID == noGrowDocProc) {
        a |= kWindowCollapseBoxAttribute;
    } else if (procID == kWindowMovableModalGrowProc) {
        a |= kWindowResizableAttribute;
    }
    return a;
}

// The class decides more than the layer: newwindow makes the modal and alert classes
// application-modal, so a dBoxProc window blocks those behind it while the plain and shadow ones
// do not.
WindowClass classforproc(SInt16 procID) {
    switch (procID) {
    case dBoxProc:
    case kWindowModalDialogProc: return kModalWindowClass;
    case movableDBoxProc:
    case kWindowMovableModalDialogProc:
    case kWindowMovableModalGrowProc: return kMovableModalWindowClass;
    case kWindowAlertProc: return kAlertWindowClass;
    case kWindowMovableAlertProc: return kMovableAlertWindowClass;
    case plainDBox:
    case altDBoxProc:
    case kWindowPlainDialogProc:
    case kWindowShadowDialogProc: return kPlainWindowClass;
    default: return procID >= 1056 && procID < 1088 ? kFloatingWindowClass : kDocumentWindowClass;
    }
}

} // namespace

// --- creation ----------------------------------------------------------------------------------

OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes, const Rect* contentBounds,
                         WindowRef* outWindow) {
    WindowDefSpec def{kWindowDefProcID, {}};
    // -1 is no definition id, so framefor goes by the class.
    def.u.procID = -1;
    return newwindow(&def, windowClass, attributes, contentBounds, outWindow);
}

OSStatus CreateCustomWindow(const WindowDefSpec* def, WindowClass windowClass, WindowAttributes attributes,
                            const Rect* contentBounds, WindowRef* outWindow) {
    // Any other kind of definition is refused here, because newwindow would quietly take it for a
    // window without a definition.
    if (!def || (def->defType != kWindowDefProcPtr && def->defType != kWindowDefProcID)) return paramErr;
    return newwindow(def, windowClass, attributes, contentBounds, outWindow);
}

WindowRef NewCWindow(void* storage, const Rect* boundsRect, ConstStr255Param title, Boolean visible, SInt16 procID,
                     WindowRef behind, Boolean goAwayFlag, SRefCon refCon) {
    // A window lives in the manager's own table and cannot be placed in the caller's memory, so
    // such a request fails.
    if (storage) return 0;
    WindowDefSpec def{kWindowDefProcID, {}};
    def.u.procID = procID;
    WindowRef ref = 0;
    if (newwindow(&def, classforproc(procID), attributesforproc(procID, goAwayFlag), boundsRect, &ref)) return 0;
    Window* w = find(ref);
    w->title = pascal(title);
    w->refcon = refCon;
    // newwindow has already put the window at the front of its layer, which is what this value
    // asks for. Zero goes to SendBehind and means the back.
    if (behind != kFirstWindowOfClass) SendBehind(ref, behind);
    // The frame drawn at creation had no title yet.
    drawframe(*w);
    if (visible) ShowWindow(ref);
    return ref;
}

WindowRef NewWindow(void* storage, const Rect* boundsRect, ConstStr255Param title, Boolean visible, SInt16 procID,
                    WindowRef behind, Boolean goAwayFlag, SRefCon refCon) {
    return NewCWindow(storage, boundsRect, title, visible, procID, behind, goAwayFlag, refCon);
}

void DisposeWindow(WindowRef window) {
    Window* w = valid(window);
    if (!w) return;
    State& s = state();
    // Marked while the window still counts as shown and has its shape. After it leaves the order
    // nothing would repaint the place it covered.
    invalidatescreen(*w);
    KillControls(window);
    velhandlers::droptarget(GetWindowEventTarget(window));
    // Sheets outlive their parent and from now on rank by their own class.
    s.windows.foreach([&](WindowRef, std::unique_ptr<Window>& other) {
        if (other->sheetparent == window) other->sheetparent = 0;
    });
    std::erase(s.order, window);
    std::erase_if(s.activates, [&](const auto& a) { return a.first == window; });
    // Cleared so that restack looks for a new active window and does not treat this one as the old
    // one to be deactivated.
    if (s.active == window) s.active = 0;
    if (s.focus == window) s.focus = 0;
    // The screen lets go of the window before it goes.
    restack();
    // The ports are released after restack, when the layer list no longer holds the window.
    // Removing it from the table destroys the object, so w must not be used past that.
    s.byport.erase(w->port.id);
    DisposeGWorld(w->port);
    DisposeGWorld(w->frameport);
    s.windows.remove(window);
}

Boolean IsValidWindowPtr(WindowRef window) { return valid(window) != nullptr; }

// --- class, attributes, kind, reference value ------------------------------------------------------

namespace {
// The look follows the class and attributes (a window made with a definition
// id keeps that definition); the content stays where it is.
void reframe(Window& w) {
    if (w.frame == Frame::custom) {
        drawframe(w);
        return;
    }
    invalidatescreen(w);
    const Frame before = w.frame;
    w.frame = framefor(w.procid, w.wclass, w.attributes);
    // rebuffer reads the new frame through widths, so the frame has to be set before it is known
    // whether there is memory. On failure the old frame goes back and still fits the old buffer.
    if (!rebuffer(w, w.content)) w.frame = before;  // no memory for the new frame's buffer
    reshape(w);
    drawframe(w);
    invalidatescreen(w);
}
} // namespace

OSStatus GetWindowClass(WindowRef window, WindowClass* outClass) {
    Window* w = valid(window);
    if (!w || !outClass) return errInvalidWindowPtr;
    *outClass = w->wclass;
    return noErr;
}

OSStatus HIWindowChangeClass(WindowRef window, WindowClass newClass) {
    Window* w = valid(window);
    if (!w) return errInvalidWindowPtr;
    if (w->wclass == newClass) return noErr;
    w->wclass = newClass;
    // A window joining a layer goes to the front of it.
    State& s = state();
    std::erase(s.order, window);
    s.order.insert(s.order.begin(), window);
    if (floatingclass(newClass)) w->hilited = true;
    reframe(*w);
    restack();
    return noErr;
}

OSStatus GetWindowAttributes(WindowRef window, WindowAttributes* outAttributes) {
    Window* w = valid(window);
    if (!w || !outAttributes) return errInvalidWindowPtr;
    *outAttributes = w->attributes;
    return noErr;
}

OSStatus ChangeWindowAttributes(WindowRef window, WindowAttributes setTheseAttributes,
                                WindowAttributes clearTheseAttributes) {
    Window* w = valid(window);
    if (!w) return errInvalidWindowPtr;
    WindowAttributes before = w->attributes;
    // Clearing comes last, so a bit named in both arguments ends up off.
    w->attributes = (w->attributes | setTheseAttributes) & ~clearTheseAttributes;
    if (w->attributes == before) return noErr;
    reframe(*w);
    return noErr;
}

void SetWindowKind(WindowRef window, SInt16 kind) {
    if (Window* w = valid(window)) w->kind = kind;
}

SInt16 GetWindowKind(WindowRef window) {
    Window* w = valid(window);
    return w ? w->kind : 0;
}

void SetWRefCon(WindowRef window, SRefCon data) {
    if (Window* w = valid(window)) w->refcon = data;
}

SRefCon GetWRefCon(WindowRef window) {
    Window* w = valid(window);
    return w ? w->refcon : 0;
}

OSStatus SetWindowModality(WindowRef window, WindowModality modality, WindowRef unavailableWindow) {
    Window* w = valid(window);
    if (!w) return errInvalidWindowPtr;
    w->modality = modality;
    // The blocked window matters for window modality alone. With other kinds any earlier one is
    // forgotten.
    w->modalparent = modality == kWindowModalityWindowModal ? unavailableWindow : 0;
    return noErr;
}

OSStatus GetWindowModality(WindowRef window, WindowModality* outModality, WindowRef* outUnavailableWindow) {
    Window* w = valid(window);
    if (!w) return errInvalidWindowPtr;
    if (outModality) *outModality = w->modality;
    if (outUnavailableWindow) *outUnavailableWindow = w->modalparent;
    return noErr;
}

OSStatus SetWindowAlpha(WindowRef window, float alpha) {
    Window* w = valid(window);
    if (!w) return errInvalidWindowPtr;
    // Clamped before comparing, so an out-of-range request that ends at the present value marks
    // nothing.
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    if (alpha != w->alpha) {
        w->alpha = alpha;
        invalidatescreen(*w);
    }
    return noErr;
}

OSStatus ReshapeCustomWindow(WindowRef window) {
    Window* w = valid(window);
    if (!w) return errInvalidWindowPtr;
    if (w->frame != Frame::custom) return noErr;
    // Marked both before and after, since the old shape may cover places that the new one leaves
    // free.
    invalidatescreen(*w);
    reshape(*w);
    invalidatescreen(*w);
    return noErr;
}

OSStatus SetWindowContentColor(WindowRef window, const RGBColor* color) {
    Window* w = valid(window);
    if (!w) return errInvalidWindowPtr;
    if (!color) return paramErr;
    // Keeps the high byte of each 16-bit channel. The colour takes effect when rebuffer next makes
    // a buffer; the content already there is not repainted.
    w->contentcolor = UInt32(color->red >> 8) << 16 | UInt32(color->green >> 8) << 8 | UInt32(color->blue >> 8);
    return noErr;
}

OSStatus GetWindowContentColor(WindowRef window, RGBColor* color) {
    Window* w = valid(window);
    if (!w) return errInvalidWindowPtr;
    if (!color) return paramErr;
    // Multiplying by 0x101 repeats the byte in both halves, so 0xAB becomes 0xABAB and 0xFF the
    // full 0xFFFF. The low byte given to SetWindowContentColor does not come back.
    const auto channel = [&](int shift) { return UInt16(((w->contentcolor >> shift) & 0xFF) * 0x101); };
    *color = RGBColor{channel(16), channel(8), channel(0)};
    return noErr;
}

void SetPalette(WindowRef window, PaletteHandle palette, Boolean) {
    if (Window* w = valid(window)) w->palette = palette;
}

PaletteHandle GetPalette(WindowRef window) {
    Window* w = valid(window);
    return w ? w->palette : PaletteHandle();
}

OSStatus GetWindowAlpha(WindowRef window, float* outAlpha) {
    Window* w = valid(window);
    if (!w || !outAlpha) return errInvalidWindowPtr;
    *outAlpha = w->alpha;
    return noErr;
}

// --- titles ----------------------------------------------------------------------------------------

void SetWTitle(WindowRef window, ConstStr255Param title) {
    Window* w = valid(window);
    if (!w) return;
    std::string t = pascal(title);
    // An unchanged title costs no drawing, which helps programs that set it over and over.
    if (t == w->title) return;
    w->title = std::move(t);
    drawframe(*w);
}

void GetWTitle(WindowRef window, Str255 title) {
    if (!title) return;
    Window* w = valid(window);
    // A title longer than 255 is cut, as the length must fit the first byte. An unknown window
    // gives an empty string, so the caller's buffer is set in either case.
    std::size_t n = w ? std::min<std::size_t>(w->title.size(), 255) : 0;
    title[0] = UInt8(n);
    if (n) std::memcpy(title + 1, w->title.data(), n);
}

// --- properties ------------------------------------------------------------------------------------------

OSStatus SetWindowProperty(WindowRef window, PropertyCreator creator, PropertyTag tag, ByteCount size,
                           const void* buffer) {
    Window* w = valid(window);
    if (!w) return errInvalidWindowPtr;
    // An empty property needs no buffer. It is stored all the same and is found later with size 0.
    if (size && !buffer) return paramErr;
    const UInt8* bytes = static_cast<const UInt8*>(buffer);
    w->properties[{creator, tag}] = std::vector<UInt8>(bytes, bytes + size);
    return noErr;
}

OSStatus GetWindowProperty(WindowRef window, PropertyCreator creator, PropertyTag tag, ByteCount bufferSize,
                           ByteCount* actualSize, void* buffer) {
    Window* w = valid(window);
    if (!w) return errInvalidWindowPtr;
    auto it = w->properties.find({creator, tag});
    if (it == w->properties.end()) return errWindowPropertyNotFound;
    // Reports the full stored size even when the buffer is smaller and gets just the beginning, so
    // a caller can tell that something was cut off.
    if (actualSize) *actualSize = it->second.size();
    if (buffer) std::memcpy(buffer, it->second.data(), std::min(bufferSize, it->second.size()));
    return noErr;
}

OSStatus GetWindowPropertySize(WindowRef window, PropertyCreator creator, PropertyTag tag, ByteCount* size) {
    return GetWindowProperty(window, creator, tag, 0, size, nullptr);
}

OSStatus RemoveWindowProperty(WindowRef window, PropertyCreator creator, PropertyTag tag) {
    Window* w = valid(window);
    if (!w) return errInvalidWindowPtr;
    return w->properties.erase({creator, tag}) ? OSStatus(noErr) : OSStatus(errWindowPropertyNotFound);
}

// --- order and activation -----------------------------------------------------------------------------

WindowRef GetWindowList() { return state().order.empty() ? 0 : state().order.front(); }

WindowRef GetNextWindow(WindowRef window) {
    const auto& o = state().order;
    // Zero is returned both for the last window and for one that is not in the list. Hidden
    // windows are included.
    auto it = std::find(o.begin(), o.end(), window);
    return it == o.end() || it + 1 == o.end() ? 0 : *(it + 1);
}

// Help windows (tags, tooltips, a recognizer's feedback) float over every
// window but are never the one in front: the player's windows keep the
// activation, their highlight and the user's clicks and keys under them.
WindowRef FrontWindow() {
    for (WindowRef ref : state().order) {
        const Window* w = find(ref);
        if (shown(*w) && w->wclass != kHelpWindowClass) return ref;
    }
    return 0;
}

// This is the window that restack makes active. Hidden windows and floaters are passed over, so
// zero means that no window is active.
WindowRef FrontNonFloatingWindow() {
    for (WindowRef ref : state().order) {
        const Window* w = find(ref);
        if (shown(*w) && !floatingclass(w->wclass)) return ref;
    }
    return 0;
}

WindowRef GetFrontWindowOfClass(WindowClass inWindowClass, Boolean mustBeVisible) {
    for (WindowRef ref : state().order) {
        const Window* w = find(ref);
        if ((inWindowClass == kAllWindowClasses || w->wclass == inWindowClass) && (!mustBeVisible || shown(*w)))
            return ref;
    }
    return 0;
}

WindowRef GetNextWindowOfClass(WindowRef inWindow, WindowClass inWindowClass, Boolean mustBeVisible) {
    const auto& o = state().order;
    auto it = std::find(o.begin(), o.end(), inWindow);
    if (it == o.end()) return 0;
    // The search starts behind inWindow, so passing the last result back walks the class from
    // front to back without repeating a window.
    for (++it; it != o.end(); ++it) {
        const Window* w = find(*it);
        if ((inWindowClass == kAllWindowClasses || w->wclass == inWindowClass) && (!mustBeVisible || shown(*w)))
            return *it;
    }
    return 0;
}

void BringToFront(WindowRef window) {
    if (!valid(window)) return;
    State& s = state();
    std::erase(s.order, window);
    // Puts the window ahead of everything for a moment. The sort in restack then drops it to the
    // front of its own layer.
    s.order.insert(s.order.begin(), window);
    restack();
}

void SelectWindow(WindowRef window) {
    Window* w = valid(window);
    if (!w) return;
    BringToFront(window);
    if (floatingclass(w->wclass)) return;
    State& s = state();
    // A window that was already active stays so; a new one got its events in restack.
    if (s.active == window && !w->hilited) HiliteWindow(window, true);
}

void SendBehind(WindowRef window, WindowRef behindWindow) {
    if (!valid(window) || window == behindWindow) return;
    State& s = state();
    std::erase(s.order, window);
    // The position is looked up after the erase, which would have made an earlier iterator
    // invalid. With no window to go behind, or one that is not in the list, the window goes to the
    // back, within the layers that restack restores.
    auto at = behindWindow ? std::find(s.order.begin(), s.order.end(), behindWindow) : s.order.end();
    if (at != s.order.end()) ++at;
    s.order.insert(at, window);
    restack();
}

void HiliteWindow(WindowRef window, Boolean fHilite) {
    Window* w = valid(window);
    // Nothing is redrawn when the state is already right, so restack and SelectWindow can call
    // this freely.
    if (!w || w->hilited == bool(fHilite)) return;
    w->hilited = fHilite;
    drawframe(*w);
}

Boolean IsWindowHilited(WindowRef window) {
    Window* w = valid(window);
    return w && w->hilited;
}

Boolean IsWindowActive(WindowRef window) { return window && state().active == window; }

void ShowWindow(WindowRef window) {
    Window* w = valid(window);
    if (!w || w->visible) return;
    w->visible = true;
    if (!w->evershown) {
        // Shown for the first time: all of the content wants drawing.
        w->evershown = true;
        // Set before restack, so that an update event is ready as soon as the window shows. Later
        // showings keep whatever update region has gathered, since the buffer still holds the
        // content.
        w->update = qd::Region(Rect{0, 0, SInt16(w->content.bottom - w->content.top),
                                    SInt16(w->content.right - w->content.left)});
    }
    reshape(*w);
    restack();
}

void HideWindow(WindowRef window) {
    Window* w = valid(window);
    if (!w || !w->visible) return;
    // invalidatescreen ignores a window that is not shown, so this has to come before visible is
    // cleared.
    invalidatescreen(*w);
    w->visible = false;
    restack();
}

void ShowHide(WindowRef window, Boolean showFlag) {
    if (showFlag)
        ShowWindow(window);
    else
        HideWindow(window);
}

Boolean IsWindowVisible(WindowRef window) {
    Window* w = valid(window);
    return w && shown(*w);
}

OSStatus HideFloatingWindows() {
    State& s = state();
    if (!s.floatershidden) {
        s.windows.foreach([](WindowRef, std::unique_ptr<Window>& w) {
            // The floaters are marked while they still count as shown, before the flag that hides
            // them is set.
            if (floatingclass(w->wclass)) invalidatescreen(*w);
        });
        s.floatershidden = true;
        restack();
    }
    return noErr;
}

OSStatus ShowFloatingWindows() {
    State& s = state();
    if (s.floatershidden) {
        s.floatershidden = false;
        restack();
    }
    return noErr;
}

Boolean AreFloatingWindowsVisible() { return !state().floatershidden; }

OSStatus SetUserFocusWindow(WindowRef window) {
    if (window && !valid(window)) return errInvalidWindowPtr;
    state().focus = window;
    return noErr;
}

WindowRef GetUserFocusWindow() {
    State& s = state();
    // Without a chosen window, or when it no longer exists, the focus follows the front window
    // that does not float.
    return s.focus && valid(s.focus) ? s.focus : FrontNonFloatingWindow();
}

OSStatus ShowSheetWindow(WindowRef sheet, WindowRef parent) {
    Window* w = valid(sheet);
    Window* p = valid(parent);
    if (!w || !p || sheet == parent) return errInvalidWindowPtr;
    w->sheetparent = parent;
    // A sheet blocks its parent while it is up.
    w->modality = kWindowModalityWindowModal;
    w->modalparent = parent;
    // Hung under the parent's title bar, centred.
    int width = w->content.right - w->content.left, height = w->content.bottom - w->content.top;
    // Half the difference in width on each side: a sheet 200 wide on a parent at 100 that is 400
    // wide starts at 200. A wider sheet sticks out equally on both sides.
    int left = p->content.left + ((p->content.right - p->content.left) - width) / 2;
    // The sheet's own border is allowed for, so that its outer top edge, not its content, meets
    // the top of the parent's content.
    Rect wid = widths(*w);
    setcontent(*w, qd::makerect(p->content.top + wid.top, left, p->content.top + wid.top + height, left + width),
               false);
    ShowWindow(sheet);
    // ShowWindow returns early for a sheet that was already visible. The order still has to be put
    // right then, as it has a new parent.
    restack();
    return noErr;
}

OSStatus HideSheetWindow(WindowRef sheet) {
    Window* w = valid(sheet);
    if (!w || !w->sheetparent) return errInvalidWindowPtr;
    // Hidden while it still has its parent. The second restack below then ranks it by its own
    // class.
    HideWindow(sheet);
    w->sheetparent = 0;
    w->modalparent = 0;
    restack();
    return noErr;
}

OSStatus GetSheetWindowParent(WindowRef sheet, WindowRef* parent) {
    Window* w = valid(sheet);
    if (!w || !parent) return errInvalidWindowPtr;
    *parent = w->sheetparent;
    return noErr;
}

// --- geometry --------------------------------------------------------------------------------------------

void MoveWindow(WindowRef window, SInt16 hGlobal, SInt16 vGlobal, Boolean front) {
    Window* w = valid(window);
    if (!w) return;
    Rect r = w->content;
    // A move keeps the size, so no new content appears and no update is asked for. The position is
    // that of the content, not of the frame.
    setcontent(*w, qd::makerect(vGlobal, hGlobal, vGlobal + (r.bottom - r.top), hGlobal + (r.right - r.left)), false);
    if (front) SelectWindow(window);
}

void SizeWindow(WindowRef window, SInt16 w, SInt16 h, Boolean fUpdate) {
    Window* win = valid(window);
    // Negative sizes are refused here, although setcontent would clamp them to zero.
    if (!win || w < 0 || h < 0) return;
    Rect r = win->content;
    setcontent(*win, qd::makerect(r.top, r.left, r.top + h, r.left + w), fUpdate);
}

OSStatus GetWindowBounds(WindowRef window, WindowRegionCode regionCode, Rect* globalBounds) {
    Window* w = valid(window);
    if (!w || !globalBounds) return errInvalidWindowPtr;
    switch (regionCode) {
    case kWindowContentRgn:
    case kWindowGlobalPortRgn: *globalBounds = w->content; return noErr;
    default: break;
    }
    if (regionCode == kWindowUpdateRgn) {
        Rect b = w->update.empty() ? Rect{0, 0, 0, 0} : w->update.bounds();
        // The update region is kept relative to the content, so it is moved to the global position
        // the caller expects.
        if (!w->update.empty()) OffsetRect(&b, w->content.left, w->content.top);
        *globalBounds = b;
        return noErr;
    }
    if (regionCode > kWindowOpaqueRgn && regionCode != kWindowGlobalPortRgn) return errWindowRegionCodeInvalid;
    qd::Region r = region(*w, regionCode);
    *globalBounds = r.empty() ? Rect{0, 0, 0, 0} : r.bounds();
    return noErr;
}

OSStatus SetWindowBounds(WindowRef window, WindowRegionCode regionCode, const Rect* globalBounds) {
    Window* w = valid(window);
    if (!w || !globalBounds) return errInvalidWindowPtr;
    Rect r = *globalBounds;
    if (regionCode == kWindowStructureRgn) {
        Rect wid = widths(*w);
        // Takes the frame off again: with the 4-pixel modal frame, a structure from 0 to 108 gives
        // a content from 4 to 104.
        r = qd::makerect(r.top + wid.top, r.left + wid.left, r.bottom - wid.bottom, r.right - wid.right);
    } else if (regionCode != kWindowContentRgn && regionCode != kWindowGlobalPortRgn) {
        return errWindowRegionCodeInvalid;
    }
    // A structure smaller than its own frame would turn the content inside out. It becomes empty
    // instead.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return setcontent(*w, r, true) ? OSStatus(noErr) : OSStatus(memFullErr);
}

OSStatus GetWindowRegion(WindowRef window, WindowRegionCode inRegionCode, RgnHandle ioWinRgn) {
    Window* w = valid(window);
    if (!w) return errInvalidWindowPtr;
    if (!ioWinRgn) return paramErr;
    if (inRegionCode == kWindowUpdateRgn) {
        qd::setregion(ioWinRgn, qd::offset(w->update, w->content.left, w->content.top));
        return noErr;
    }
    if (inRegionCode == kWindowGlobalPortRgn) {
        qd::setregion(ioWinRgn, qd::Region(w->content));
        return noErr;
    }
    // Codes above the proxy icon's and below the structure's have no meaning here and are
    // reported, not answered with an empty region.
    if (inRegionCode > kWindowOpaqueRgn || (inRegionCode > kWindowTitleProxyIconRgn && inRegionCode < kWindowStructureRgn))
        return errWindowRegionCodeInvalid;
    qd::setregion(ioWinRgn, region(*w, inRegionCode));
    return noErr;
}

OSStatus GetWindowStructureWidths(WindowRef window, Rect* outRect) {
    Window* w = valid(window);
    if (!w || !outRect) return errInvalidWindowPtr;
    *outRect = widths(*w);
    return noErr;
}

OSStatus GetWindowGreatestAreaDevice(WindowRef window, WindowRegionCode, GDHandle* outGreatestDevice,
                                     Rect* outGreatestDeviceRect) {
    if (!valid(window)) return errInvalidWindowPtr;
    if (outGreatestDevice) *outGreatestDevice = GetMainDevice();
    if (outGreatestDeviceRect) *outGreatestDeviceRect = velscreen::bounds();
    return noErr;
}

OSStatus GetAvailableWindowPositioningBounds(GDHandle device, Rect* availableRect) {
    if (!availableRect) return paramErr;
    if (device && device != GetMainDevice()) return paramErr;
    Rect r = velscreen::bounds();
    r.top = SInt16(r.top + GetMBarHeight());
    *availableRect = r;
    return noErr;
}

OSStatus ConstrainWindowToScreen(WindowRef window, WindowRegionCode region, WindowConstrainOptions options,
                                 const Rect* screenRect, Rect* outStructure) {
    Rect frame{}, room{};
    if (OSStatus err = GetWindowBounds(window, region, &frame)) return err;
    if (screenRect) room = *screenRect;
    else if (OSStatus err = GetAvailableWindowPositioningBounds(GetMainDevice(), &room)) return err;
    const bool regardless = options & kWindowConstrainMoveRegardlessOfFit;
    const bool fits = frame.right - frame.left <= room.right - room.left &&
                      frame.bottom - frame.top <= room.bottom - room.top;
    if (fits || regardless) {
        int dh = 0, dv = 0;
        // The right edge is pulled in first and the left corrected after it, so when the frame is
        // too wide the left side wins. In a room from 0 to 800, a frame from 100 to 1000 first
        // gets -200, which would put its left at -100, and ends with -100: it lies from 0 to 900.
        // The vertical direction favours the top in the same way.
        if (frame.right > room.right) dh = room.right - frame.right;
        if (frame.left + dh < room.left) dh = room.left - frame.left;
        if (frame.bottom > room.bottom) dv = room.bottom - frame.bottom;
        if (frame.top + dv < room.top) dv = room.top - frame.top;
        if (dh || dv) {
            // MoveWindow takes the content's position, while the distance was measured on the
            // requested region. The two move together, so the same distance applies.
            Rect content{};
            (void)GetWindowBounds(window, kWindowContentRgn, &content);  // the window was found above
            MoveWindow(window, SInt16(content.left + dh), SInt16(content.top + dv), false);
        }
    }
    if (outStructure) (void)GetWindowBounds(window, kWindowStructureRgn, outStructure);  // as above
    return noErr;
}

// --- ports, updates, flushing --------------------------------------------------------------------------------

CGrafPtr GetWindowPort(WindowRef window) {
    Window* w = valid(window);
    return w ? w->port : CGrafPtr();
}

WindowRef GetWindowFromPort(CGrafPtr port) {
    Window* w = fromport(port);
    return w ? w->ref : 0;
}

void SetPortWindowPort(WindowRef window) {
    if (Window* w = valid(window)) SetPort(w->port);
}

Rect* GetWindowPortBounds(WindowRef window, Rect* bounds) {
    Window* w = valid(window);
    if (w && bounds) GetPortBounds(w->port, bounds);
    return bounds;
}

namespace {

// Local coordinates of the window's port to content coordinates.
qd::Region tocontent(const Window& w, const qd::Region& local) {
    Rect port;
    GetPortBounds(w.port, &port);
    return qd::offset(local, -port.left, -port.top);
}

qd::Region wholecontent(const Window& w) {
    return qd::Region(Rect{0, 0, SInt16(w.content.bottom - w.content.top), SInt16(w.content.right - w.content.left)});
}

OSStatus invalidate(WindowRef window, const qd::Region& local, bool add) {
    Window* w = valid(window);
    if (!w) return errInvalidWindowPtr;
    // Cut to the content, so the update region cannot hold something that could not be drawn.
    qd::Region r = qd::sect(tocontent(*w, local), wholecontent(*w));
    w->update = add ? qd::unite(w->update, r) : qd::diff(w->update, r);
    return noErr;
}

} // namespace

OSStatus InvalWindowRect(WindowRef window, const Rect* bounds) {
    if (!bounds) return paramErr;
    return invalidate(window, qd::Region(*bounds), true);
}

OSStatus InvalWindowRgn(WindowRef window, RgnHandle region) {
    return invalidate(window, qd::getregion(region), true);
}

OSStatus ValidWindowRect(WindowRef window, const Rect* bounds) {
    if (!bounds) return paramErr;
    return invalidate(window, qd::Region(*bounds), false);
}

OSStatus ValidWindowRgn(WindowRef window, RgnHandle region) {
    return invalidate(window, qd::getregion(region), false);
}

void BeginUpdate(WindowRef window) {
    Window* w = valid(window);
    // A second BeginUpdate before EndUpdate is ignored. It would otherwise save the narrowed
    // visible region as the one to restore.
    if (!w || w->inupdate) return;
    Rect port;
    GetPortBounds(w->port, &port);
    RgnHandle vis = NewRgn();
    GetPortVisibleRegion(w->port, vis);
    w->savedvis = qd::getregion(vis);
    // Drawing is limited to what needs it by making the update region the port's visible region,
    // in the port's local coordinates.
    qd::setregion(vis, qd::offset(w->update, port.left, port.top));
    SetPortVisibleRegion(w->port, vis);
    DisposeRgn(vis);
    // Emptied at the beginning, not in EndUpdate: what is invalidated during the drawing stays for
    // the next update event.
    w->update = qd::Region();
    w->inupdate = true;
}

void EndUpdate(WindowRef window) {
    Window* w = valid(window);
    if (!w || !w->inupdate) return;
    // Puts back the visible region saved by BeginUpdate. A call without a matching BeginUpdate
    // does nothing.
    RgnHandle vis = qd::newregion(w->savedvis);
    SetPortVisibleRegion(w->port, vis);
    DisposeRgn(vis);
    w->inupdate = false;
}

void QDFlushPortBuffer(CGrafPtr port, RgnHandle region) {
    Window* w = fromport(port);
    if (!w) return;
    if (region) {
        Rect bounds;
        GetPortBounds(port, &bounds);
        qd::Region r = qd::sect(qd::offset(qd::getregion(region), w->content.left - bounds.left,
                                           w->content.top - bounds.top),
                                qd::Region(w->content));
        // The given region is marked even where the pixels have not changed. The flush after it
        // looks at the whole content, not just at this region.
        if (shown(*w) && !w->collapsed) velscreen::invalidate(r);
    }
    flushwindow(*w);
    velscreen::update();
}

Boolean QDIsPortBuffered(CGrafPtr port) { return fromport(port) != nullptr; }

Boolean QDIsPortBufferDirty(CGrafPtr port) {
    Window* w = fromport(port);
    if (!w) return false;
    // The order runs from cheap to costly: a declared dirty area, a missing or outdated copy, then
    // a row-by-row comparison that stops at the first difference. Nothing is copied, so asking
    // does not change what the next flush finds.
    if (!w->dirty.empty()) return true;
    int width = w->content.right - w->content.left, height = w->content.bottom - w->content.top;
    if (w->shown.size() != std::size_t(width) * std::size_t(height)) return true;
    int offh = w->content.left - w->bufrect.left, offv = w->content.top - w->bufrect.top;
    for (int y = 0; y < height; ++y) {
        const UInt32* row = &w->pixels[std::size_t(y + offv) * w->bufwidth() + offh];
        if (std::memcmp(row, &w->shown[std::size_t(y) * width], std::size_t(width) * 4) != 0) return true;
    }
    return false;
}

void QDAddRectToDirtyRegion(CGrafPtr port, const Rect* bounds) {
    Window* w = fromport(port);
    if (!w || !bounds) return;
    Rect portbounds;
    GetPortBounds(port, &portbounds);
    Rect r = *bounds;
    OffsetRect(&r, SInt16(-portbounds.left), SInt16(-portbounds.top));
    // Cut to the content after the move to content coordinates. A rectangle wholly outside adds
    // nothing.
    r = qd::sectrect(r, qd::makerect(0, 0, w->content.bottom - w->content.top, w->content.right - w->content.left));
    if (!qd::emptyrect(r)) w->dirty = qd::unite(w->dirty, qd::Region(r));
}

void QDAddRegionToDirtyRegion(CGrafPtr port, RgnHandle region) {
    qd::Region r = qd::getregion(region);
    // A region counts as its bounding rectangle, so somewhat more may be shown than was asked for.
    if (!r.empty()) QDAddRectToDirtyRegion(port, &r.bounds());
}

void DrawGrowIcon(WindowRef) {}

// --- finding ----------------------------------------------------------------------------------------

WindowPartCode FindWindow(Point thePoint, WindowRef* window) {
    if (window) *window = 0;
    Rect screen = velscreen::bounds();
    // The menu bar is tried before the windows, so a window lying under it does not get the click.
    if (IsMenuBarVisible() && thePoint.v >= 0 && thePoint.v < GetMBarHeight() && PtInRect(thePoint, &screen))
        return inMenuBar;
    for (WindowRef ref : state().order) {
        Window* w = find(ref);
        if (!shown(*w) || !w->shape.contains(thePoint.h, thePoint.v)) continue;
        if (window) *window = ref;
        switch (hittest(*w, thePoint)) {
        case wInContent: return inContent;
        case wInDrag: return inDrag;
        case wInGrow: return inGrow;
        case wInGoAway: return inGoAway;
        case wInZoomIn: return inZoomIn;
        case wInZoomOut: return inZoomOut;
        case wInCollapseBox: return inCollapseBox;
        case wInProxyIcon: return inProxyIcon;
        case wInToolbarButton: return inToolbarButton;
        case wNoHit: continue;  // a custom shape's hole: look behind
        default: return inStructure;
        }
    }
    return inDesk;
}

namespace velwindows {

// Writes one line for each window, front to back, such as: #3 document "Notes" 40,60,540,400
// visible hilited. The numbers are left, top, right, bottom of the content, unlike the order in a
// Rect. Collapsed and a partial alpha are added when they apply.
std::string dump() {
    static const std::map<WindowClass, const char*> names = {
        {kAlertWindowClass, "alert"},       {kMovableAlertWindowClass, "movable-alert"},
        {kModalWindowClass, "modal"},       {kMovableModalWindowClass, "movable-modal"},
        {kFloatingWindowClass, "floating"}, {kDocumentWindowClass, "document"},
        {kUtilityWindowClass, "utility"},   {kHelpWindowClass, "help"},
        {kSheetWindowClass, "sheet"},       {kToolbarWindowClass, "toolbar"},
        {kPlainWindowClass, "plain"},       {kSheetAlertWindowClass, "sheet-alert"}};
    std::ostringstream out;
    for (WindowRef ref : state().order) {
        const Window* w = find(ref);
        auto name = names.find(w->wclass);
        out << "#" << w->number << " " << (name == names.end() ? "class-" + std::to_string(w->wclass) : name->second)
            << " \"" << MacRomanToUtf8(w->title) << "\" " << w->content.left << ","
            << w->content.top << "," << w->content.right << "," << w->content.bottom
            << (shown(*w) ? " visible" : " hidden");
        if (w->hilited) out << " hilited";
        if (w->collapsed) out << " collapsed";
        if (w->alpha < 1.0f) out << " alpha " << int(w->alpha * 100 + 0.5f) << "%";
        out << "\n";
    }
    return out.str();
}

void reset() {
    while (!state().order.empty()) DisposeWindow(state().order.front());
    State& s = state();
    // Disposing the windows one by one may have queued activations for the ones still left, so the
    // queue is emptied after the loop.
    s.activates.clear();
    s.active = 0;
    s.focus = 0;
    s.floatershidden = false;
    s.front = true;
    s.nextnumber = 1;
}

// Tells whether modality keeps a click on this part from the window. A window that is unknown or
// not shown is not reported as blocked.
bool blocked(WindowRef window, WindowPartCode part) {
    Window* w = valid(window);
    if (!w || !shown(*w)) return false;
    const auto& o = state().order;
    // The front application-modal window blocks every window behind it.
    for (WindowRef ref : o) {
        const Window* m = find(ref);
        // The walk stops at the window itself before looking at its modality, so a modal window
        // does not block itself and one behind it has no effect.
        if (m == w) break;
        if (shown(*m) && (m->modality == kWindowModalityAppModal || m->modality == kWindowModalitySystemModal))
            return true;
    }
    // A window-modal window (a sheet) blocks its parent, which still drags.
    for (WindowRef ref : o) {
        const Window* m = find(ref);
        if (m != w && shown(*m) && m->modality == kWindowModalityWindowModal && m->modalparent == window)
            return part != inDrag;
    }
    return false;
}

int number(WindowRef window) {
    Window* w = valid(window);
    return w ? w->number : 0;
}

void setfront(bool front) {
    State& s = state();
    if (s.front == front) return;
    s.front = front;
    s.windows.foreach([&](WindowRef, std::unique_ptr<Window>& w) {
        if (!(w->attributes & kWindowHideOnSuspendAttribute)) return;
        // When going to the back, the window is marked before the flag hides it, as marking works
        // just for what shows. A program's own choice in visible is left alone, so the return
        // brings back exactly those windows that were visible.
        if (!front) invalidatescreen(*w);
        w->suspendhidden = !front;
    });
    restack();
}

std::vector<WindowRef> inwindowmenu() {
    std::vector<WindowRef> out;
    for (WindowRef ref : state().order) {
        const Window* w = find(ref);
        if (w->attributes & kWindowInWindowMenuAttribute) out.push_back(ref);
    }
    return out;
}

} // namespace velwindows
