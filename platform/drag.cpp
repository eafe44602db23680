#include "platform/drag.h"

#include "platform/events.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/quickdraw.h"
#include "platform/quickdraw/regionhandle.h"
#include "platform/scrap.h"
#include "platform/screen.h"
#include "platform/textutils.h"
#include "platform/windows.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <span>
#include <unordered_map>
#include <vector>

namespace {

struct flavor {
    FlavorType type;
    FlavorFlags flags;
    bool promised;
    std::vector<UInt8> bytes;  // as carried (big-endian where a converter is registered)
};

struct item {
    DragItemRef ref;
    Rect bounds{};
    std::vector<flavor> flavors;
};

// The drag image as the screen shows it: 32-bit pixels drawn translucent
// over everything while the drag is tracked, following the pointer.
struct imagelayer final : velscreen::Layer {
    std::vector<UInt32> pixels;
    SInt32 width = 0, height = 0;
    Point at{0, 0};  // global top-left
    void paint(const Rect& area, velscreen::Canvas& out) const override {
        const Rect box = extent();
        Rect part;
        if (!SectRect(&area, &box, &part)) return;
        velscreen::copypixels(out, part, pixels.data(), width, at.h, at.v, nullptr, 0x99);
    }
    Rect extent() const override {
        return Rect{at.v, at.h, SInt16(at.v + height), SInt16(at.h + width)};
    }
};

// Where a drag has no image, its region (an outline, as the drag's sender
// gives it) in dots of black and white, following the pointer.
struct regionlayer final : velscreen::Layer {
    qd::Region shape;  // global, where it lies now
    void paint(const Rect& area, velscreen::Canvas& out) const override {
        qd::sect(shape, qd::Region(area)).forbands([&](int top, int bottom, std::span<const SInt16> xs) {
            for (int v = top; v < bottom; ++v)
                for (std::size_t i = 0; i + 1 < xs.size(); i += 2)
                    for (int h = xs[i]; h < xs[i + 1]; ++h) out.at(h, v) = ((h + v) & 1) ? 0xFF000000 : 0xFFFFFFFF;
        });
    }
    Rect extent() const override { return shape.bounds(); }
};

struct drag {
    std::vector<item> items;
    std::unordered_map<UInt32, std::size_t> itemat;  // an item's place in items, by its reference
    DragSendDataProcPtr send = nullptr;
    void* sendrefcon = nullptr;
    GrafPtr image;
    RgnHandle mask;
    Point imageoffset{0, 0};
    imagelayer shown;  // the image's pixels, when one was given
    Point origin{0, 0};
    Point mouse{0, 0};
    UInt16 downmodifiers = 0;
    UInt16 upmodifiers = 0;
    DragAttributes attributes = kDragInsideSenderApplication;
    WindowRef sender;
};

template <class Proc> struct handler {
    Proc proc;
    WindowRef window;
    void* refcon;
};

struct hostitem {
    std::vector<std::string> paths;
    std::string text;
    Point where;
};

struct dragstate {
    slots::IdTable<DragRef, std::unique_ptr<drag>> drags{0x6E001};
    std::deque<hostitem> hostdrops;
    bool runninghostdrop = false;
    std::vector<handler<DragTrackingHandlerProcPtr>> trackers;
    std::vector<handler<DragReceiveHandlerProcPtr>> receivers;
};

dragstate& state() {
    static dragstate s;
    return s;
}

drag* find(DragRef ref) {
    auto* d = state().drags.find(ref);
    return d ? d->get() : nullptr;
}

item* finditem(drag* d, DragItemRef ref) {
    const auto at = d->itemat.find(ref.id);
    return at == d->itemat.end() ? nullptr : &d->items[at->second];
}

flavor* findflavor(item* i, FlavorType type) {
    for (flavor& f : i->flavors)
        if (f.type == type) return &f;
    return nullptr;
}

void convert(FlavorType type, std::vector<UInt8>& bytes, bool native) {
    if (bytes.empty()) return;
    if (ScrapFlavorConverter c = GetScrapFlavorConverter(type))
        c(0, type, 0, bytes.data(), Size(bytes.size()), native);
}

// The flavor with its bytes, asking the send procedure for a promise.
OSErr fulfil(DragRef ref, DragItemRef itemref, FlavorType type, flavor** out) {
    drag* d = find(ref);
    if (!d) return badDragRefErr;
    item* i = finditem(d, itemref);
    if (!i) return badDragItemErr;
    flavor* f = findflavor(i, type);
    if (!f) return badDragFlavorErr;
    if (f->promised) {
        if (!d->send) return cantGetFlavorErr;
        if (OSErr err = d->send(type, d->sendrefcon, itemref, ref)) return err;
        // The send procedure may have added items or flavors: look again.
        d = find(ref);
        i = d ? finditem(d, itemref) : nullptr;
        f = i ? findflavor(i, type) : nullptr;
        if (!f) return badDragFlavorErr;
        if (f->promised) return cantGetFlavorErr;
    }
    *out = f;
    return noErr;
}

template <class List, class Proc> OSErr addhandler(List& list, Proc proc, WindowRef window, void* refcon) {
    if (!proc) return paramErr;
    for (const auto& h : list)
        if (h.proc == proc && h.window == window) return duplicateHandlerErr;
    list.push_back({proc, window, refcon});
    return noErr;
}

template <class List, class Proc> OSErr removehandler(List& list, Proc proc, WindowRef window) {
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->proc == proc && it->window == window) {
            list.erase(it);
            return noErr;
        }
    return handlerNotFoundErr;
}

// The handlers for a window: its own first, then the application's. A copy,
// so that handlers may install or remove others while they run.
template <class List> List handlersfor(const List& list, WindowRef window) {
    List out;
    for (const auto& h : list)
        if (h.window == window) out.push_back(h);
    for (const auto& h : list)
        if (!h.window) out.push_back(h);
    return out;
}

void track(DragTrackingMessage message, WindowRef window, DragRef ref) {
    for (const auto& h : handlersfor(state().trackers, window)) {
        if (!find(ref)) return;
        h.proc(message, window, h.refcon, ref);
    }
}

// Offers a drop to the receive handlers of the window until one takes it.
[[nodiscard]] OSErr receive(WindowRef window, DragRef ref) {
    for (const auto& h : handlersfor(state().receivers, window)) {
        if (!find(ref)) return badDragRefErr;
        if (h.proc(window, h.refcon, ref) == noErr) return noErr;
    }
    return dragNotAcceptedErr;
}

WindowRef windowat(Point global) {
    WindowRef w;
    const WindowPartCode part = FindWindow(global, &w);
    return part == inContent ? w : WindowRef();
}

// What a drag offers other programs: the text of its first item with text
// they may read, in UTF-8, as three text types, read when a program asks
// (the drag is alive until TrackDrag returns); none when no item has such text.
std::vector<velhost::ClipboardForm> outsideforms(DragRef ref) {
    drag* d = find(ref);
    if (!d) return {};
    for (item& i : d->items) {
        // A flavour only its sender may read stays inside the player.
        const flavor* text = findflavor(&i, FOUR_CHAR_CODE("TEXT"));
        if (!text || (text->flags & flavorSenderOnly)) continue;
        auto made = std::make_shared<std::string>();
        auto make = [ref, itemref = i.ref, made] {
            flavor* f = nullptr;
            if (made->empty() && fulfil(ref, itemref, FOUR_CHAR_CODE("TEXT"), &f) == noErr && f) {
                std::string roman(f->bytes.begin(), f->bytes.end());
                for (char& c : roman)
                    if (c == '\r') c = '\n';
                *made = MacRomanToUtf8(roman);
            }
            return *made;
        };
        return {{"text/plain;charset=utf-8", make}, {"UTF8_STRING", make}, {"text/plain", make}};
    }
    return {};
}

void setattributes(drag* d, WindowRef over) {
    const bool inside = over && over == d->sender;
    DragAttributes a = kDragInsideSenderApplication | (d->attributes & kDragHasLeftSenderWindow);
    if (inside) a |= kDragInsideSenderWindow;
    else a |= kDragHasLeftSenderWindow;
    d->attributes = a;
}

} // namespace

OSErr NewDrag(DragRef* ref) {
    if (!ref) return paramErr;
    *ref = state().drags.add(std::make_unique<drag>());
    return *ref ? OSErr(noErr) : OSErr(memFullErr);
}

OSErr DisposeDrag(DragRef ref) {
    std::unique_ptr<drag> d;
    if (!state().drags.remove(ref, &d)) return badDragRefErr;
    if (d->mask) DisposeRgn(d->mask);
    return noErr;
}

OSErr AddDragItemFlavor(DragRef ref, DragItemRef itemref, FlavorType type, const void* data, Size size,
                        FlavorFlags flags) {
    drag* d = find(ref);
    if (!d) return badDragRefErr;
    if (size < 0) return paramErr;
    item* i = finditem(d, itemref);
    // The items are counted in 16 bits.
    if (!i && d->items.size() >= 0xFFFF) return memFullErr;
    if (i && findflavor(i, type)) return duplicateFlavorErr;
    flavor f{type, flags, data == nullptr, {}};
    try {
        if (!i) {
            if (d->items.size() == d->items.capacity()) d->items.reserve(std::max<std::size_t>(8, d->items.size() * 2));
            d->itemat.emplace(UInt32(itemref.id), d->items.size());
            d->items.push_back(item{itemref, Rect{}, {}});
            i = &d->items.back();
        }
        if (data && size) {
            const UInt8* p = static_cast<const UInt8*>(data);
            f.bytes.assign(p, p + size);
            convert(type, f.bytes, true);
        }
        i->flavors.push_back(std::move(f));
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    return noErr;
}

OSErr SetDragItemFlavorData(DragRef ref, DragItemRef itemref, FlavorType type, const void* data, Size size,
                            UInt32 offset) {
    drag* d = find(ref);
    if (!d) return badDragRefErr;
    item* i = finditem(d, itemref);
    if (!i) return badDragItemErr;
    flavor* f = findflavor(i, type);
    if (!f) return badDragFlavorErr;
    if (size < 0 || (size && !data)) return paramErr;
    // Bytes already there are converted back, so that the whole flavor is
    // converted as one.
    convert(type, f->bytes, false);
    try {
        if (f->bytes.size() < std::size_t(offset) + std::size_t(size))
            f->bytes.resize(std::size_t(offset) + std::size_t(size));
    } catch (const std::bad_alloc&) {
        convert(type, f->bytes, true);
        return memFullErr;
    }
    if (size) std::memcpy(f->bytes.data() + offset, data, std::size_t(size));
    convert(type, f->bytes, true);
    f->promised = false;
    return noErr;
}

OSErr SetDragSendProc(DragRef ref, DragSendDataProcPtr proc, void* refcon) {
    drag* d = find(ref);
    if (!d) return badDragRefErr;
    d->send = proc;
    d->sendrefcon = refcon;
    return noErr;
}

OSErr CountDragItems(DragRef ref, UInt16* count) {
    drag* d = find(ref);
    if (!d) return badDragRefErr;
    *count = UInt16(d->items.size());
    return noErr;
}

OSErr GetDragItemReferenceNumber(DragRef ref, UInt16 index, DragItemRef* itemref) {
    drag* d = find(ref);
    if (!d) return badDragRefErr;
    if (index < 1 || index > d->items.size()) return badDragItemErr;
    *itemref = d->items[index - 1].ref;
    return noErr;
}

OSErr CountDragItemFlavors(DragRef ref, DragItemRef itemref, UInt16* count) {
    drag* d = find(ref);
    if (!d) return badDragRefErr;
    item* i = finditem(d, itemref);
    if (!i) return badDragItemErr;
    *count = UInt16(i->flavors.size());
    return noErr;
}

OSErr GetFlavorType(DragRef ref, DragItemRef itemref, UInt16 index, FlavorType* type) {
    drag* d = find(ref);
    if (!d) return badDragRefErr;
    item* i = finditem(d, itemref);
    if (!i) return badDragItemErr;
    if (index < 1 || index > i->flavors.size()) return badDragFlavorErr;
    *type = i->flavors[index - 1].type;
    return noErr;
}

OSErr GetFlavorFlags(DragRef ref, DragItemRef itemref, FlavorType type, FlavorFlags* flags) {
    drag* d = find(ref);
    if (!d) return badDragRefErr;
    item* i = finditem(d, itemref);
    if (!i) return badDragItemErr;
    flavor* f = findflavor(i, type);
    if (!f) return badDragFlavorErr;
    *flags = f->flags;
    return noErr;
}

OSErr GetFlavorDataSize(DragRef ref, DragItemRef itemref, FlavorType type, Size* size) {
    flavor* f;
    if (OSErr err = fulfil(ref, itemref, type, &f)) return err;
    *size = Size(f->bytes.size());
    return noErr;
}

OSErr GetFlavorData(DragRef ref, DragItemRef itemref, FlavorType type, void* data, Size* size, UInt32 offset) {
    if (!size || *size < 0) return paramErr;
    flavor* f;
    if (OSErr err = fulfil(ref, itemref, type, &f)) return err;
    std::vector<UInt8> copy = f->bytes;
    convert(type, copy, false);
    const std::size_t from = std::min<std::size_t>(offset, copy.size());
    const std::size_t n = std::min<std::size_t>(std::size_t(*size), copy.size() - from);
    if (n) {
        if (!data) return paramErr;
        std::memcpy(data, copy.data() + from, n);
    }
    *size = Size(n);
    return noErr;
}

OSErr SetDragItemBounds(DragRef ref, DragItemRef itemref, const Rect* bounds) {
    drag* d = find(ref);
    if (!d) return badDragRefErr;
    item* i = finditem(d, itemref);
    if (!i) return badDragItemErr;
    i->bounds = *bounds;
    return noErr;
}

OSErr GetDragItemBounds(DragRef ref, DragItemRef itemref, Rect* bounds) {
    drag* d = find(ref);
    if (!d) return badDragRefErr;
    item* i = finditem(d, itemref);
    if (!i) return badDragItemErr;
    *bounds = i->bounds;
    return noErr;
}

OSErr SetDragImage(DragRef ref, GrafPtr image, RgnHandle mask, Point offset, DragImageFlags) {
    drag* d = find(ref);
    if (!d) return badDragRefErr;
    d->image = image;
    if (d->mask) DisposeRgn(d->mask);
    d->mask = RgnHandle();
    if (mask) {
        d->mask = NewRgn();
        CopyRgn(mask, d->mask);
    }
    d->imageoffset = offset;
    d->shown = imagelayer{};
    if (image && mask) {
        // The pixels as the screen takes them, placed where the mask lies.
        Rect bounds;
        GetPortBounds(image, &bounds);
        const SInt32 w = bounds.right - bounds.left, h = bounds.bottom - bounds.top;
        GWorldPtr deep;
        if (w > 0 && h > 0 && NewGWorld(&deep, 32, &bounds, CTabHandle(), GDHandle(), 0) == noErr) {
            CopyBits(GetPortBitMapForCopyBits(image), GetPortBitMapForCopyBits(deep), &bounds, &bounds, srcCopy,
                     RgnHandle());
            PixMapHandle pm = GetGWorldPixMap(deep);
            LockPixels(pm);
            const UInt8* base = reinterpret_cast<const UInt8*>(GetPixBaseAddr(pm));
            const SInt32 rowbytes = GetPixRowBytes(pm);
            d->shown.pixels.resize(std::size_t(w) * std::size_t(h));
            for (SInt32 v = 0; v < h; ++v)
                std::memcpy(d->shown.pixels.data() + std::size_t(v) * std::size_t(w), base + std::ptrdiff_t(v) * rowbytes,
                            std::size_t(w) * 4);
            UnlockPixels(pm);
            DisposeGWorld(deep);
            d->shown.width = w;
            d->shown.height = h;
            Rect place;
            GetRegionBounds(d->mask, &place);
            d->shown.at = Point{SInt16(place.top + offset.v), SInt16(place.left + offset.h)};
        }
    }
    return noErr;
}

OSErr GetDragAttributes(DragRef ref, DragAttributes* attributes) {
    drag* d = find(ref);
    if (!d) return badDragRefErr;
    *attributes = d->attributes;
    return noErr;
}

OSErr GetDragModifiers(DragRef ref, SInt16* modifiers, SInt16* down, SInt16* up) {
    drag* d = find(ref);
    if (!d) return badDragRefErr;
    if (modifiers) *modifiers = SInt16(GetCurrentKeyModifiers());
    if (down) *down = SInt16(d->downmodifiers);
    if (up) *up = SInt16(d->upmodifiers);
    return noErr;
}

OSErr GetDragMouse(DragRef ref, Point* mouse, Point* pinned) {
    drag* d = find(ref);
    if (!d) return badDragRefErr;
    if (mouse) *mouse = d->mouse;
    if (pinned) *pinned = d->mouse;
    return noErr;
}

OSErr GetDragOrigin(DragRef ref, Point* origin) {
    drag* d = find(ref);
    if (!d) return badDragRefErr;
    *origin = d->origin;
    return noErr;
}

OSErr InstallTrackingHandler(DragTrackingHandlerProcPtr proc, WindowRef window, void* refcon) {
    return addhandler(state().trackers, proc, window, refcon);
}

OSErr InstallReceiveHandler(DragReceiveHandlerProcPtr proc, WindowRef window, void* refcon) {
    return addhandler(state().receivers, proc, window, refcon);
}

OSErr RemoveTrackingHandler(DragTrackingHandlerProcPtr proc, WindowRef window) {
    return removehandler(state().trackers, proc, window);
}

OSErr RemoveReceiveHandler(DragReceiveHandlerProcPtr proc, WindowRef window) {
    return removehandler(state().receivers, proc, window);
}

OSErr TrackDrag(DragRef ref, const EventRecord* event, RgnHandle region) {
    drag* d = find(ref);
    if (!d || !event) return d ? OSErr(paramErr) : OSErr(badDragRefErr);
    d->origin = d->mouse = event->where;
    d->downmodifiers = event->modifiers;
    d->upmodifiers = 0;
    d->sender = windowat(event->where);
    d->attributes = kDragInsideSenderApplication;
    if (d->sender) d->attributes |= kDragInsideSenderWindow;
    std::vector<WindowRef> entered;  // windows whose handlers heard the enter-handler message
    WindowRef current;
    bool down = true;
    // The image follows the pointer from where it was given; without one,
    // the region does.
    imagelayer image = d->shown;
    const Point start = image.at;
    regionlayer outline;
    if (image.pixels.empty() && region) outline.shape = qd::getregion(region);
    const regionlayer still = outline;
    const velscreen::Layer* feedback = !image.pixels.empty() ? static_cast<const velscreen::Layer*>(&image)
                                       : !outline.shape.empty() ? &outline
                                                                : nullptr;
    const auto showimage = [&](bool show) {
        if (!feedback) return;
        velscreen::setlayers(velscreen::Band::overlay, show ? std::vector<const velscreen::Layer*>{feedback}
                                                            : std::vector<const velscreen::Layer*>{});
        velscreen::update();
    };
    // Outside the player the host may carry the drag to other programs.
    velhost::Host* host = velhost::current();
    std::vector<velhost::ClipboardForm> forms = host ? outsideforms(ref) : std::vector<velhost::ClipboardForm>();
    bool outside = false;
    for (;;) {
        Point mouse;
        GetGlobalMouse(&mouse);
        d = find(ref);
        if (!d) {
            showimage(false);
            if (!forms.empty()) (void)host->enddragoutside(false);
            return badDragRefErr;
        }
        d->mouse = mouse;
        const Point at{SInt16(start.v + mouse.v - d->origin.v), SInt16(start.h + mouse.h - d->origin.h)};
        if (at.v != image.at.v || at.h != image.at.h) {
            // What the image covered shows again once it has moved on.
            if (feedback) velscreen::invalidate(feedback->extent());
            image.at = at;
            outline.shape = qd::offset(still.shape, mouse.h - d->origin.h, mouse.v - d->origin.v);
        }
        if (!forms.empty()) outside = host->dragoutside(forms);
        showimage(down && !outside);
        const WindowRef over = outside ? WindowRef() : windowat(mouse);
        setattributes(d, over);
        if (over != current) {
            if (current) track(kDragTrackingLeaveWindow, current, ref);
            if (over) {
                if (std::find(entered.begin(), entered.end(), over) == entered.end()) {
                    entered.push_back(over);
                    track(kDragTrackingEnterHandler, over, ref);
                }
                track(kDragTrackingEnterWindow, over, ref);
            }
            current = over;
        }
        if (current) track(kDragTrackingInWindow, current, ref);
        if (!down) break;
        down = WaitMouseUp();
        if (!down) {
            showimage(false);
            d = find(ref);
            if (!d) return badDragRefErr;
            d->upmodifiers = UInt16(GetCurrentKeyModifiers());
        }
    }
    // A drop comes between the last in-window message and the leave
    // messages, so the receiver finds the target and hilite tracking left.
    const auto leave = [&] {
        if (current) track(kDragTrackingLeaveWindow, current, ref);
        for (WindowRef w : entered) track(kDragTrackingLeaveHandler, w, ref);
    };
    if (!forms.empty() && host->enddragoutside(outside)) {
        leave();
        return noErr;
    }
    const OSErr dropped = current ? receive(current, ref) : OSErr(userCanceledErr);
    leave();
    return dropped;
}

Boolean WaitMouseMoved(Point initial) {
    while (StillDown()) {
        Point now;
        GetGlobalMouse(&now);
        if (std::abs(now.h - initial.h) >= 3 || std::abs(now.v - initial.v) >= 3) return true;
    }
    return false;
}

namespace veldrag {

bool hfsflavor(const std::string& path, HFSFlavor* out) {
    FSRef ref;
    Boolean folder = false;
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, &folder)) return false;
    FSCatalogInfo info;
    FSSpec spec{};
    if (FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info, nullptr, &spec, nullptr)) return false;
    // A name that an FSSpec cannot hold whole would name another item.
    std::string name;
    const std::size_t slash = path.find_last_of('/');
    if (!Utf8ToMacRoman(path.substr(slash == std::string::npos ? 0 : slash + 1), name, '?') || name.size() > 63)
        return false;
    *out = HFSFlavor{};
    if (folder) {
        out->fileType = FOUR_CHAR_CODE("fold");
        out->fileCreator = FOUR_CHAR_CODE("MACS");
    } else {
        // Finder information is stored big-endian.
        const UInt8* f = info.finderInfo;
        out->fileType = UInt32(f[0]) << 24 | UInt32(f[1]) << 16 | UInt32(f[2]) << 8 | f[3];
        out->fileCreator = UInt32(f[4]) << 24 | UInt32(f[5]) << 16 | UInt32(f[6]) << 8 | f[7];
        // The file layer says '????' for a file that has no creator (one
        // whose type comes from its name alone); the flavor says 0.
        if (out->fileCreator == FOUR_CHAR_CODE("????")) out->fileCreator = 0;
        out->fdFlags = UInt16(f[8] << 8 | f[9]);
    }
    out->vRefNum = spec.vRefNum;
    out->parID = spec.parID;
    if (spec.name[0] > 63) return false;
    std::memcpy(out->name, spec.name, std::size_t(spec.name[0]) + 1);
    return true;
}

void hostdrop(std::vector<std::string> paths, std::string text, Point where) {
    state().hostdrops.push_back(hostitem{std::move(paths), std::move(text), where});
}

int runhostdrops() {
    dragstate& s = state();
    if (s.runninghostdrop) return 0;
    int ran = 0;
    while (!s.hostdrops.empty()) {
        const hostitem drop = std::move(s.hostdrops.front());
        s.hostdrops.pop_front();
        const WindowRef over = windowat(drop.where);
        if (!over) continue;
        DragRef ref;
        if (NewDrag(&ref)) continue;
        // Items 1, 2 ...: each file, then the text.
        UInt32 item = 1;
        for (const std::string& path : drop.paths) {
            HFSFlavor file;
            if (!hfsflavor(path, &file)) continue;
            (void)AddDragItemFlavor(ref, DragItemRef(item++), flavorTypeHFS, &file, Size(sizeof file), 0);
        }
        if (!drop.text.empty()) {
            std::string roman;
            (void)Utf8ToMacRoman(drop.text, roman, '?');
            std::string lines;
            for (std::size_t i = 0; i < roman.size(); ++i) {
                if (roman[i] == '\r' && i + 1 < roman.size() && roman[i + 1] == '\n') continue;
                lines.push_back(roman[i] == '\n' ? '\r' : roman[i]);
            }
            const std::u16string wide = Utf8ToUtf16(drop.text);
            (void)AddDragItemFlavor(ref, DragItemRef(item), FOUR_CHAR_CODE("TEXT"), lines.data(), Size(lines.size()), 0);
            (void)AddDragItemFlavor(ref, DragItemRef(item), FOUR_CHAR_CODE("utxt"), wide.data(), Size(wide.size() * 2), 0);
            ++item;
        }
        drag* d = find(ref);
        d->origin = d->mouse = drop.where;
        d->attributes = 0;  // from another program
        s.runninghostdrop = true;
        ++ran;
        if (item > 1) {
            track(kDragTrackingEnterHandler, over, ref);
            track(kDragTrackingEnterWindow, over, ref);
            track(kDragTrackingInWindow, over, ref);
            (void)receive(over, ref);  // a drop another program made: nobody waits for its answer
            track(kDragTrackingLeaveWindow, over, ref);
            track(kDragTrackingLeaveHandler, over, ref);
        }
        s.runninghostdrop = false;
        DisposeDrag(ref);
    }
    return ran;
}

void setmouse(DragRef ref, Point where) {
    if (drag* d = find(ref)) d->mouse = where;
}

GrafPtr image(DragRef ref) {
    drag* d = find(ref);
    return d ? d->image : GrafPtr();
}

std::size_t live() { return state().drags.size(); }

void reset() {
    dragstate& s = state();
    std::vector<DragRef> all;
    s.drags.foreach([&](DragRef ref, std::unique_ptr<drag>&) { all.push_back(ref); });
    for (DragRef ref : all) DisposeDrag(ref);
    s.trackers.clear();
    s.receivers.clear();
    s.hostdrops.clear();
}

} // namespace veldrag
