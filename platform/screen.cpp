#include "platform/screen.h"
#include "platform/screeneffects.h"
#include "platform/screenstart.h"

#include "platform/host.h"
#include "platform/largeblocks.h"
#include "platform/memory.h"
#include "platform/quickdraw/blit.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr SInt16 defaultwidth = 1024;
constexpr SInt16 defaultheight = 768;
// More rectangles than this are presented as their bounding box.
constexpr std::size_t presentlimit = 32;

// The cursor drawn over everything.
struct CursorLayer final : velscreen::Layer {
    Cursor image = cursors::theme(kThemeArrowCursor);
    Point where{0, 0};
    int level = 0;  // shown at 0, hidden below
    bool obscured = false;
    bool shown() const { return level >= 0 && !obscured; }
    Rect extent() const override {
        if (!shown()) return Rect{0, 0, 0, 0};
        int left = where.h - image.hotSpot.h, top = where.v - image.hotSpot.v;
        return qd::makerect(top, left, top + 16, left + 16);
    }
    void paint(const Rect& area, velscreen::Canvas& out) const override {
        // Drawn on a copy of the block under the cursor, of which only the
        // area is put back: pixels outside it were drawn on already.
        Rect box = extent();
        UInt32 block[16 * 16];
        for (int v = area.top; v < area.bottom; ++v)
            for (int h = area.left; h < area.right; ++h) block[(v - box.top) * 16 + (h - box.left)] = out.at(h, v);
        cursors::composite(image, block, 16, 16, 64, image.hotSpot.h, image.hotSpot.v);
        for (int v = area.top; v < area.bottom; ++v)
            for (int h = area.left; h < area.right; ++h) out.at(h, v) = block[(v - box.top) * 16 + (h - box.left)];
    }
};

struct ScreenState {
    SInt16 width = 0;
    SInt16 height = 0;
    std::vector<UInt32, velmemory::largeallocator<UInt32>> pixels;
    GWorldPtr world;  // a port over the pixels, for the device's pixel map
    GDHandle device = 0;
    std::array<std::vector<const velscreen::Layer*>, std::size_t(velscreen::Band::count)> bands;
    qd::Region dirty;
    int holds = 0;
    std::vector<std::function<void(bool)>> flushers;
    bool updating = false;
    CursorLayer cursor;
    const velscreen::Layer* effect = nullptr;  // under the cursor's band
};

void teardown(ScreenState& s) {
    if (s.world) DisposeGWorld(s.world);
    if (s.device) DisposeHandle(s.device);
    s.world = GWorldPtr();
    s.device = 0;
}

ScreenState& rawstate() {
    // The handle table comes first, so that it is still there when the
    // screen gives its handles back at exit.
    (void)MemError();
    static struct Owner {
        ScreenState s;
        ~Owner() { teardown(s); }
    } owner;
    return owner.s;
}

// Makes the screen's pixels, world and device; false when there is no memory
// for the pixels (the screen is then left without any, width 0).
bool build(ScreenState& s, SInt16 width, SInt16 height) {
    teardown(s);
    s.width = s.height = 0;
    const SInt16 w = std::clamp<SInt16>(width, 64, 4094);
    const SInt16 h = std::clamp<SInt16>(height, 64, 4094);
    try {
        s.pixels.clear();
        s.pixels.resize(std::size_t(w) * std::size_t(h));  // left as they are: filled next
    } catch (const std::bad_alloc&) {
        s.pixels = {};
        return false;
    }
    qd::fillrun(s.pixels.data(), int(s.pixels.size()), velscreen::desktopcolor);
    s.width = w;
    s.height = h;
    Rect r{0, 0, s.height, s.width};
    (void)NewGWorldFromPtr(&s.world, 32, &r, 0, 0, 0, reinterpret_cast<Ptr>(s.pixels.data()), SInt32(s.width) * 4);  // the pixels exist: only memory for the port fails, and then the screen has no world
    // The screen's world and device go before the port and handle tables
    // that hold them are destroyed at exit.
    static const bool released = std::atexit([] { teardown(rawstate()); }) == 0;
    (void)released;
    s.device = GDHandle(NewHandleClear(sizeof(GDevice)));
    if (s.device) {
        GDevice* gd = derefas<GDevice>(s.device);
        gd->gdType = directType;
        gd->gdFlags = SInt16((1 << mainScreen) | (1 << screenDevice) | (1 << screenActive) | (1 << ramInit) |
                             (1 << allInit) | (1 << noDriver));
        gd->gdPMap = GetGWorldPixMap(s.world);
        gd->gdRect = r;
    }
    s.dirty = qd::Region(r);
    s.bands[std::size_t(velscreen::Band::cursor)] = {&s.cursor};
    return true;
}

// The size from VELMORA_SCREEN ("WIDTHxHEIGHT") or the default.
void defaultsize(SInt16& width, SInt16& height) {
    width = defaultwidth;
    height = defaultheight;
    if (const char* env = std::getenv("VELMORA_SCREEN")) {
        int w = 0, h = 0;
        if (std::sscanf(env, "%dx%d", &w, &h) == 2 && w >= 64 && h >= 64 && w <= 4094 && h <= 4094) {
            width = SInt16(w);
            height = SInt16(h);
        }
    }
}

// The screen, made at its default size on first use. The player makes it
// with velscreen::open() at start-up, where a failure ends it with a
// message; only a screen first used without that (a size set without
// memory for it) can fail here.
ScreenState& state() {
    ScreenState& s = rawstate();
    if (s.width == 0) {
        SInt16 w, h;
        defaultsize(w, h);
        if (!build(s, w, h)) throw std::bad_alloc();
    }
    return s;
}

// The layers back to front: the bands in order, the effect under the
// cursor's band.
std::vector<const velscreen::Layer*> alllayers(const ScreenState& s) {
    std::vector<const velscreen::Layer*> layers;
    for (std::size_t b = 0; b < s.bands.size(); ++b) {
        if (b == std::size_t(velscreen::Band::cursor) && s.effect) layers.push_back(s.effect);
        layers.insert(layers.end(), s.bands[b].begin(), s.bands[b].end());
    }
    return layers;
}

// Calls fn with each rectangle of the region, band by band.
template <class Fn> void eachrect(const qd::Region& region, Fn&& fn) {
    region.forbands([&](int top, int bottom, std::span<const SInt16> xs) {
        for (std::size_t i = 0; i + 1 < xs.size(); i += 2) fn(qd::makerect(top, xs[i], bottom, xs[i + 1]));
    });
}

// Paints the area from the layers (back to front); shows is room for what
// of the area each layer shows, one region a layer.
void compose(ScreenState& s, const Rect& area, std::span<const velscreen::Layer* const> layers,
             std::vector<qd::Region>& shows) {
    velscreen::Canvas canvas{s.pixels.data(), s.width};
    // What of the area each layer shows: from the front back, the area less
    // what the opaque layers in front of it cover, so that nothing hidden
    // is painted (a window opened over fifty others paints itself alone).
    shows.assign(layers.size(), qd::Region());
    qd::Region open(area);
    for (std::size_t i = layers.size(); i-- > 0 && !open.empty();) {
        const Rect part = qd::sectrect(area, layers[i]->extent());
        if (qd::emptyrect(part)) continue;
        shows[i] = qd::sect(open, qd::Region(part));
        if (layers[i]->opaque()) open = qd::diff(open, qd::Region(part));
    }
    eachrect(open, [&](const Rect& r) { velscreen::fillpixels(canvas, r, velscreen::desktopcolor); });
    for (std::size_t i = 0; i < layers.size(); ++i)
        eachrect(shows[i], [&](const Rect& r) { layers[i]->paint(r, canvas); });
}

// Composes the marked areas from what the layers hold there now and presents
// them through the host.
void showmarked(ScreenState& s) {
    if (s.dirty.empty()) return;
    std::vector<Rect> rects;
    s.dirty.forbands([&](int top, int bottom, std::span<const SInt16> xs) {
        for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
            Rect r = qd::makerect(top, xs[i], bottom, xs[i + 1]);
            // Rows that share their columns join the rectangle above them.
            if (!rects.empty() && rects.back().bottom == r.top && rects.back().left == r.left &&
                rects.back().right == r.right)
                rects.back().bottom = r.bottom;
            else
                rects.push_back(r);
        }
    });
    s.dirty = qd::Region();
    const std::vector<const velscreen::Layer*> layers = alllayers(s);
    std::vector<qd::Region> shows;
    for (const Rect& r : rects) compose(s, r, layers, shows);
    if (velhost::Host* host = velhost::current()) {
        if (rects.size() > presentlimit) {
            Rect all = rects.front();
            for (const Rect& r : rects) all = qd::unionrect(all, r);
            rects.assign(1, all);
        }
        host->present(rects);
    }
}

inline UInt32 blendpixel(UInt32 src, UInt32 dst, unsigned alpha) {
    unsigned inv = 255 - alpha;
    auto mix = [&](int shift) {
        unsigned a = (src >> shift) & 0xFF, b = (dst >> shift) & 0xFF;
        return ((a * alpha + b * inv + 127) / 255) << shift;
    };
    return 0xFF000000u | mix(16) | mix(8) | mix(0);
}

} // namespace

// --- devices ---------------------------------------------------------------------

GDHandle GetMainDevice() { return state().device; }
GDHandle GetDeviceList() { return state().device; }
GDHandle GetNextDevice(GDHandle) { return 0; }

Boolean TestDeviceAttribute(GDHandle device, SInt16 attribute) {
    if (GetHandleSize(device) < Size(sizeof(GDevice)) || attribute < 0 || attribute > 15) return false;
    return (derefas<GDevice>(device)->gdFlags >> attribute) & 1;
}

SInt16 HasDepth(GDHandle device, SInt16 depth, SInt16, SInt16) {
    return device && device == state().device && depth == 32 ? 1 : 0;
}

Boolean GetGray(GDHandle, const RGBColor* backGround, RGBColor* foreGround) {
    if (!backGround || !foreGround) return false;
    RGBColor mid{UInt16((backGround->red + foreGround->red) / 2), UInt16((backGround->green + foreGround->green) / 2),
                 UInt16((backGround->blue + foreGround->blue) / 2)};
    // The screen shows 8 bits a component: the middle must differ there.
    auto same = [](const RGBColor& a, const RGBColor& b) {
        return (a.red >> 8) == (b.red >> 8) && (a.green >> 8) == (b.green >> 8) && (a.blue >> 8) == (b.blue >> 8);
    };
    bool distinct = !same(mid, *backGround) && !same(mid, *foreGround);
    *foreGround = mid;
    return distinct;
}

BitMap* GetQDGlobalsScreenBits(BitMap* screenBits) {
    if (screenBits) *screenBits = BitMap{nullptr, 0, velscreen::bounds()};
    return screenBits;
}

OSStatus DisableScreenUpdates() {
    ++state().holds;
    return noErr;
}

OSStatus EnableScreenUpdates() {
    ScreenState& s = state();
    if (s.holds > 0 && --s.holds == 0) showmarked(s);
    return noErr;
}

// --- the cursor -------------------------------------------------------------------

namespace {
// Changes the cursor and marks where it was and is; a change that leaves it
// as it was (the same cursor set again at every pass of the event loop)
// marks nothing, so that nothing is composed or presented for it.
template <class Change> void changecursor(Change&& change) {
    CursorLayer& c = state().cursor;
    const Rect before = c.extent();
    const Cursor image = c.image;
    change(c);
    const Rect after = c.extent();
    if (std::memcmp(&before, &after, sizeof before) == 0 && std::memcmp(&image, &c.image, sizeof image) == 0) return;
    velscreen::invalidate(before);
    velscreen::invalidate(after);
}
} // namespace

void InitCursor() {
    changecursor([](CursorLayer& c) {
        c.image = cursors::theme(kThemeArrowCursor);
        c.level = 0;
        c.obscured = false;
    });
}

void SetCursor(const Cursor* crsr) {
    if (!crsr) return;
    changecursor([&](CursorLayer& c) { c.image = *crsr; });
}

void HideCursor() {
    changecursor([](CursorLayer& c) { --c.level; });
}

void ShowCursor() {
    changecursor([](CursorLayer& c) {
        if (c.level < 0) ++c.level;
    });
}

void ObscureCursor() {
    changecursor([](CursorLayer& c) { c.obscured = true; });
}

OSStatus SetThemeCursor(ThemeCursor inCursor) { return SetAnimatedThemeCursor(inCursor, 0); }

OSStatus SetAnimatedThemeCursor(ThemeCursor inCursor, UInt32 inAnimationStep) {
    if (inCursor >= kThemeCursorCount) return paramErr;
    SetCursor(&cursors::theme(inCursor, inAnimationStep));
    return noErr;
}

Cursor* GetQDGlobalsArrow(Cursor* arrow) {
    if (arrow) *arrow = cursors::theme(kThemeArrowCursor);
    return arrow;
}

namespace velscreen {

void cursormoved(Point where) {
    changecursor([&](CursorLayer& c) {
        c.where = where;
        c.obscured = false;
    });
}

bool cursorshown() { return state().cursor.shown(); }

const Cursor& cursorimage() { return state().cursor.image; }

void configure(SInt16 width, SInt16 height) { (void)open(width, height); }

bool open(SInt16 width, SInt16 height) {
    ScreenState& s = rawstate();
    if (width <= 0 || height <= 0) {
        if (s.width != 0) return true;
        defaultsize(width, height);
    }
    for (auto& band : s.bands) band.clear();
    s.effect = nullptr;
    s.holds = 0;
    s.cursor = CursorLayer{};
    return build(s, width, height);
}

SInt16 width() { return state().width; }
SInt16 height() { return state().height; }
Rect bounds() { return Rect{0, 0, state().height, state().width}; }
const UInt32* pixels() { return state().pixels.data(); }

void setlayers(Band band, std::vector<const Layer*> layers) {
    ScreenState& s = state();
    auto& slot = s.bands[std::size_t(band)];
    for (const Layer* l : slot) invalidate(l->extent());
    slot = std::move(layers);
    for (const Layer* l : slot) invalidate(l->extent());
}

void reorderlayers(Band band, std::vector<const Layer*> layers) {
    ScreenState& s = state();
    auto& slot = s.bands[std::size_t(band)];
    // A pixel shows the same while the layers over it keep their order: only
    // where a layer from the first difference on lies may it change.
    const auto same = std::mismatch(slot.begin(), slot.end(), layers.begin(), layers.end());
    for (auto l = same.first; l != slot.end(); ++l) invalidate((*l)->extent());
    for (auto l = same.second; l != layers.end(); ++l) invalidate((*l)->extent());
    slot = std::move(layers);
}

void seteffect(const Layer* layer) {
    ScreenState& s = state();
    if (s.effect) invalidate(s.effect->extent());
    s.effect = layer;
    if (layer) invalidate(layer->extent());
}

void invalidate(const Rect& area) {
    ScreenState& s = state();
    Rect r = qd::sectrect(area, bounds());
    if (!qd::emptyrect(r)) s.dirty = qd::unite(s.dirty, qd::Region(r));
}

void invalidate(const qd::Region& area) {
    ScreenState& s = state();
    s.dirty = qd::unite(s.dirty, qd::sect(area, qd::Region(bounds())));
}

void addflusher(std::function<void(bool)> flusher) { state().flushers.push_back(std::move(flusher)); }

bool held() { return state().holds > 0; }

void update(bool beforesleep) {
    ScreenState& s = state();
    if (s.holds > 0 || s.updating) return;
    s.updating = true;
    for (auto& f : s.flushers) f(beforesleep);
    s.updating = false;
    showmarked(s);
}

void copypixels(Canvas& out, const Rect& area, const UInt32* src, SInt32 srcrowpixels, int left, int top,
                const qd::Region* shape, UInt8 alpha) {
    // A layer whose world could not be made (no memory for its pixels) shows nothing.
    if (!src) return;
    auto run = [&](int v, int h1, int h2) {
        const UInt32* from = src + std::ptrdiff_t(v - top) * srcrowpixels + (h1 - left);
        UInt32* to = &out.at(h1, v);
        if (alpha == 255) {
            std::memcpy(to, from, std::size_t(h2 - h1) * 4);
        } else {
            for (int i = 0; i < h2 - h1; ++i) to[i] = blendpixel(from[i], to[i], alpha);
        }
    };
    if (!shape) {
        for (int v = area.top; v < area.bottom; ++v) run(v, area.left, area.right);
        return;
    }
    qd::Region part = qd::sect(*shape, qd::Region(area));
    part.forbands([&](int t, int b, std::span<const SInt16> xs) {
        for (int v = t; v < b; ++v)
            for (std::size_t i = 0; i + 1 < xs.size(); i += 2) run(v, xs[i], xs[i + 1]);
    });
}

void fillpixels(Canvas& out, const Rect& area, UInt32 color, const qd::Region* shape) {
    auto run = [&](int v, int h1, int h2) { qd::fillrun(&out.at(h1, v), h2 - h1, color); };
    if (!shape) {
        for (int v = area.top; v < area.bottom; ++v) run(v, area.left, area.right);
        return;
    }
    qd::Region part = qd::sect(*shape, qd::Region(area));
    part.forbands([&](int t, int b, std::span<const SInt16> xs) {
        for (int v = t; v < b; ++v)
            for (std::size_t i = 0; i + 1 < xs.size(); i += 2) run(v, xs[i], xs[i + 1]);
    });
}

} // namespace velscreen
