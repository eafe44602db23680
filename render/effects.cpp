#include "render/effects.h"

#include "card/cardwindow.h"
#include "foundation/convert.h"
#include "foundation/flush.h"
#include "foundation/misc.h"
#include "foundation/namekey.h"
#include "platform/clock.h"
#include "platform/largeblocks.h"
#include "platform/memory.h"
#include "platform/movies/effects.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "render/compose.h"
#include "render/controls.h"
#include "render/pens.h"
#include "render/renderservices.h"
#include "shell/utilities.h"
#include "state/mainglobals.h"
#include "storage/directory.h"
#include "storage/recfields.h"
#include "storage/vir.h"

#include <chrono>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

namespace {

constexpr OSType transitiontype = FOUR_CHAR_CODE("tran");
constexpr SInt32 resourceindex = 3;

struct effectstack {
    effectentry entries[maxeffects];
    UInt16 pushnum = 0;
    UInt16 popnum = 0;
};
effectstack queue;
std::function<void(const UInt32*, SInt32, SInt32)> framewatcher;

void emptyqueue() {
    for (int i = queue.popnum; i < queue.pushnum; ++i) DisposeHandle(queue.entries[i].name);
    queue.pushnum = queue.popnum = 0;
}

// A 32-bit image of a rectangle's size, with a port to draw into it.
struct worldimage {
    // Large blocks: while the player's memory reserve is spent they are
    // refused, so that an effect goes without its image rather than taking
    // the room the rest of the command needs.
    std::vector<UInt32, velmemory::largeallocator<UInt32>> pixels;
    GWorldPtr world = nullptr;
    SInt32 width = 0, height = 0;
    // False when the image cannot be made (no memory for it): the effect is
    // then not shown, and the card appears at once.
    bool make(const Rect& r) {
        width = r.right - r.left;
        height = r.bottom - r.top;
        if (width <= 0 || height <= 0) return false;
        try {
            pixels.assign(size_t(width) * size_t(height), 0xFFFFFFFF);
        } catch (const std::bad_alloc&) {
            return false;
        }
        const Rect bounds{0, 0, SInt16(height), SInt16(width)};
        return NewGWorldFromPtr(&world, 32, &bounds, CTabHandle{}, GDHandle{}, kNativeEndianPixMap,
                                Ptr(reinterpret_cast<UInt8*>(pixels.data())), width * 4) == noErr;
    }
    ~worldimage() {
        if (world) DisposeGWorld(world);
    }
    const BitMap* bits() const { return GetPortBitMapForCopyBits(world); }
    Rect bounds() const { return Rect{0, 0, SInt16(height), SInt16(width)}; }
    velfx::ImageRef ref() { return velfx::ImageRef{pixels.data(), width, height, width * 4}; }
};

// Copies R of the window's port (the current port) into an image and back.
void grab(GrafPtr port, const Rect& r, worldimage& to) {
    const Rect b = to.bounds();
    PortGuard guard(to.world);
    CopyBits(GetPortBitMapForCopyBits(port), to.bits(), &r, &b, srcCopy, RgnHandle{});
}
// Copies finished pixels into the window's port (the current port) as they
// are: a copy colours them with the port's foreground and background, and the
// window's port keeps its theme background, grey in most windows.
void copyout(const BitMap* from, GrafPtr port, const Rect& source, const Rect& r) {
    DrawStateGuard colours;
    restcolor();
    CopyBits(from, GetPortBitMapForCopyBits(port), &source, &r, srcCopy, RgnHandle{});
}
void show(GrafPtr port, const Rect& r, const worldimage& from) {
    copyout(from.bits(), port, from.bounds(), r);
    QDFlushPortBuffer(port, RgnHandle{});
    if (framewatcher) framewatcher(from.pixels.data(), from.width, from.height);
}

// The target image over R (card coordinates; interior is the card area):
// a pattern, or the card composed in the offscreen world.
void drawtarget(UInt16 target, GrafPtr port, const Rect& r, const Rect& interior, worldimage& image) {
    const Rect b = image.bounds();
    Pattern pat;
    if (target == targetblack || target == targetgray || target == targetwhite) {
        PortGuard guard(image.world);
        ForeColor(blackColor);
        BackColor(whiteColor);
        FillRect(&b, target == targetblack ? GetQDGlobalsBlack(&pat)
                     : target == targetgray ? GetQDGlobalsGray(&pat)
                                            : GetQDGlobalsWhite(&pat));
        return;
    }
    GWorldPtr off = nullptr;
    RgnHandle visible;
    {
        PortGuard guard(port);
        imagedit(&off, &visible);
        lowclipup();
    }
    if (visible) DisposeRgn(visible);
    if (off) {
        // The offscreen's first pixel is the card area's top-left corner.
        Rect from = r, offbounds;
        GetPortBounds(off, &offbounds);
        OffsetRect(&from, SInt16(offbounds.left - interior.left), SInt16(offbounds.top - interior.top));
        PortGuard guard(image.world);
        CopyBits(GetPortBitMapForCopyBits(off), image.bits(), &from, &b, srcCopy, RgnHandle{});
    } else {
        // No offscreen world: the card is composed in the window itself, which
        // shows nothing of it until the port is flushed.
        {
            PortGuard guard(port);
            lowclipup();
            drawcase(0);
        }
        grab(port, r, image);
    }
    if (target == targetinverse) {
        PortGuard guard(image.world);
        InvertRect(&b);
    }
}

// The card composed over R straight into the window's port (the current
// port, clipped to the card area): from the offscreen world when there is
// one, else drawn in the window itself.
void drawcard(GrafPtr port, const Rect& r) {
    lowclipup();
    if (!copycardimage(r)) drawcase(0);
    QDFlushPortBuffer(port, RgnHandle{});
}

// True when every queued entry is a plain cut to the card: no effect to run
// and nothing to show before the card.
bool cutstocard() {
    for (int i = queue.popnum; i < queue.pushnum; ++i) {
        const effectentry& e = queue.entries[i];
        if (e.target != targetcard || (e.name && GetHandleSize(e.name) > 0)) return false;
    }
    return true;
}

// Waits out what is left of a frame's interval.
void pace(UInt64 started) {
    const UInt64 interval = mainglobals.trandelay ? UInt64(mainglobals.trandelay) * 1000000000ull / 60 : 4166666ull;
    const UInt64 spent = velclock::uptimenanoseconds() - started;
    if (spent >= interval) return;
    if (velclock::mode() == velclock::Mode::manual) {
        // The fake clock moves in whole ticks: a delay in ticks is waited out, a shorter interval is not.
        if (mainglobals.trandelay) Delay(UInt32(mainglobals.trandelay), nullptr);
        return;
    }
    std::this_thread::sleep_for(std::chrono::nanoseconds(interval - spent));
}

// Runs one named effect from what the window shows (a) to the target (b);
// false when it cannot run (the caller shows the target).
bool runtransition(GrafPtr port, const Rect& r, Handle tran, UInt16 speed, worldimage& a, worldimage& b) {
    if (!HasQuickTimeVideoEffects()) return false;
    UInt32 type = 0, length = 0;
    UInt16 swap = 0;
    Handle params;
    if (unFlattenEffectInfo(tran, &type, &swap, &length, &params) != 0) return false;
    Size size = 0;
    const UInt8* bytes = params ? derefreadsize(params, &size) : nullptr;
    velfx::Transition t;
    const OSErr err = velfx::preparetransition(type, std::span<const UInt8>(bytes, size_t(size)), &t);
    DisposeHandle(params);
    if (err) return false;
    worldimage out;
    if (!out.make(r)) return false;
    const SInt32 frames = effectframes(speed);
    for (SInt32 frame = 1; frame <= frames; ++frame) {
        const UInt64 started = velclock::uptimenanoseconds();
        velfx::transitionframe(t, swap ? b.ref() : a.ref(), swap ? a.ref() : b.ref(), out.ref(), frame, frames);
        show(port, r, out);
        pace(started);
    }
    return true;
}

} // namespace

void pusheffect(Handle name, SInt16 speed, SInt16 target) {
    if (queue.pushnum >= maxeffects) {
        DisposeHandle(name);
        return;
    }
    queue.entries[queue.pushnum++] = effectentry{name, UInt16(speed), UInt16(target)};
}

int popeffect(effectentry* out) {
    if (queue.popnum >= queue.pushnum) return 0;
    *out = queue.entries[queue.popnum];
    queue.entries[queue.popnum++].name = {};
    return 1;
}

int queuedeffects() { return queue.pushnum - queue.popnum; }

void watcheffectframes(std::function<void(const UInt32*, SInt32, SInt32)> watcher) {
    framewatcher = std::move(watcher);
}

void cleareffect(SInt16 show) {
    emptyqueue();
    if (show && mainglobals.windcount && IsValidWindowPtr(mainglobals.curwind.window))
        UnsquashDefaults(&mainglobals.curwind, 0);
}

SInt32 effectframes(UInt16 speed) {
    const SInt32 step = mainglobals.transtep;  // a copy: the global record is packed
    return (SInt32(speed) + 1) * std::max<SInt32>(step, 1);
}

int lowgetrandata(starfile* project, ConstStr255Param name, SInt32 number, Handle* out) {
    return lowgetresdata(project, transitiontype, name, number, out);
}

int lowgetresdata(starfile* project, ResType type, ConstStr255Param name, SInt32 number, Handle* out) {
    *out = {};
    if (!project) return 0;
    RecordRef index;
    if (index.take(project, resourceindex) != noErr) return 0;
    UInt32 key = 0;
    if (name) getkey(name, &key);
    int found = 0;
    book entry;
    for (SInt32 n = 1; !found && getbook(project, index.get(), n, &entry) == 0; ++n) {
        if (entry.type != type) continue;
        if (name) {
            if (entry.namekey != key) continue;
            Str255 own;
            if (namevir(project, SInt32(entry.record), own) != noErr || !myequalstring(own, name)) continue;
        } else if (SInt32(entry.id) != number) {
            continue;
        }
        RecordRef resource;
        if (resource.take(project, SInt32(entry.record)) != noErr) break;
        const Handle r = resource.get();
        if (recordkind(r) == kindxres && GetHandleSize(r) >= Size(sizeof(xresrec))) {
            const xresrec x = loadrec<xresrec>(derefread(r));
            if (Handle data = x.data) {
                *out = data;
                found = HandToHand(out) == noErr ? 1 : 0;
                if (!found) *out = {};
            }
        }
        (void)resource.release();  // only read: nothing to write back
    }
    (void)index.release();  // as above
    return found;
}

int getran(ConstStr255Param name, Handle* out) {
    *out = {};
    SInt32 number = 0;
    const bool byid = stringtolong(name, &number) == 0;
    const ConstStr255Param byname = byid ? nullptr : name;
    if (lowgetrandata(mainglobals.curwind.proj, byname, number, out)) return 0;
    if (mainglobals.shareproj && lowgetrandata(mainglobals.shareproj, byname, number, out)) return 0;
    Handle resource = byid ? GetResource(transitiontype, SInt16(number)) : GetNamedResource(transitiontype, name);
    if (!resource) return 1;
    Handle copy = resource;
    if (HandToHand(&copy) != noErr) return 1;
    *out = copy;
    return 0;
}

void draweffect(SInt16 full, RgnHandle region) {
    const windloc w = mainglobals.curwind;
    if (!mainglobals.windcount || !IsValidWindowPtr(w.window)) return;
    GrafPtr port = GetWindowPort(w.window);
    if (GetPortPenVisibility(port) < 0) return;
    SquashControls(&w);
    PortGuard portguard(port);
    RgnHandle savedclip = NewRgn();
    GetClip(savedclip);
    // R: the card within the card area, in card coordinates.
    Rect windowbounds, cardbounds, interior;
    GetPortBounds(port, &windowbounds);
    lowclipup();
    GetPortBounds(port, &cardbounds);
    lowgetinterior(&interior);
    const Point size = backgroundsize(w);
    const Rect card{0, 0, size.v, size.h};
    Rect r;
    if (!SectRect(&card, &interior, &r)) r = Rect{};
    if (region) {
        Rect rb;
        GetRegionBounds(region, &rb);
        SectRect(&r, &rb, &r);
        SetClip(region);
    }
    {
        // The window beyond a smaller card: grey strips with edge lines.
        DrawStateGuard state;
        PenNormal();
        RgnHandle clip = NewRgn();
        GetClip(clip);
        ClipRect(&interior);
        const RGBColor grey{0xA000, 0xA000, 0xA000};
        drawbeyondcard(&interior, size.h, size.v, grey);
        SetClip(clip);
        DisposeRgn(clip);
    }
    if (queue.pushnum == 0) queue.entries[queue.pushnum++] = effectentry{Handle{}, 0, targetcard};
    mainglobals.effectrunning = 1;
    const bool cut = !EmptyRect(&r) && cutstocard();
    if (cut) {
        // No effect to run: the card goes to the window as it is, with no
        // image of what the window showed before.
        emptyqueue();
        drawcard(port, r);
        if (framewatcher) {
            worldimage frame;
            if (frame.make(r)) {
                grab(port, r, frame);
                framewatcher(frame.pixels.data(), frame.width, frame.height);
            }
        }
    }
    bool cardshown = false;
    worldimage shown, target;
    const bool images = !cut && !EmptyRect(&r) && shown.make(r) && target.make(r);
    if (images) grab(port, r, shown);
    effectentry e;
    while (popeffect(&e)) {
        if (e.target == targetcard) cardshown = true;
        if (!images) {
            DisposeHandle(e.name);
            continue;
        }
        drawtarget(e.target, port, r, interior, target);
        if (e.name && GetHandleSize(e.name) > 0) {
            Str255 name;
            const Size n = std::min<Size>(GetHandleSize(e.name), 255);
            name[0] = UInt8(n);
            std::memcpy(name + 1, derefread(e.name), size_t(n));
            Handle tran;
            if (getran(name, &tran) == 0) {
                (void)runtransition(port, r, tran, e.speed, shown, target);  // a failed run ends on the target
                DisposeHandle(tran);
            }
        }
        DisposeHandle(e.name);
        show(port, r, target);
        std::swap(shown.pixels, target.pixels);
        std::swap(shown.world, target.world);
    }
    emptyqueue();
    mainglobals.effectrunning = 0;
    if (images && !cardshown) {
        drawtarget(targetcard, port, r, interior, target);
        show(port, r, target);
    } else if (!images && !cut) {
        drawedit(&w, nullptr);
    }
    lowclipdown();
    SetClip(savedclip);
    DisposeRgn(savedclip);
    if (full) {
        drawgrow(&w);
        Rect all;
        GetPortBounds(port, &all);
        ValidWindowRect(w.window, &all);
    } else {
        Rect shownrect = r;
        OffsetRect(&shownrect, SInt16(windowbounds.left - cardbounds.left), SInt16(windowbounds.top - cardbounds.top));
        ValidWindowRect(w.window, &shownrect);
    }
    drawmovies(w.window);
    UnsquashDefaults(&w, 1);
}
