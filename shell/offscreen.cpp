/*
 * Keeps one offscreen drawing buffer, held in mainglobals with its bounds, depth and lock count,
 * and fills separate temporary buffers that the caller supplies and deletes. SetOffScreenBounds
 * comes before CreateOffScreen, which sizes the buffer from those bounds. The pixel pointer is
 * given out only while LockOffScreenGWorld holds the buffer locked. When the depth changes,
 * resyncoffscreendepth rebuilds the buffer and calls drawedit for the current window.
 */
#include "shell/offscreen.h"

#include "card/cardwindow.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "render/renderservices.h"
#include "state/mainglobals.h"
#include "shell/utilities.h"

namespace {

std::function<bool(SInt16)> fault;

bool validdepth(SInt16 depth) { return depth == 1 || depth == 8 || depth == 16 || depth == 32; }

PixMap* pixmapof(GWorldPtr world) { return world ? derefas<PixMap>(GetGWorldPixMap(world)) : nullptr; }

} // namespace

void setoffscreenfaultfortesting(std::function<bool(SInt16 depth)> fails) { fault = std::move(fails); }

void SetOffScreenBounds(const Rect* rect) { mainglobals.offbounds = *rect; }

int CreateOffScreen(SInt16 depth) {
    if (!validdepth(depth)) depth = 8;
    if (fault && fault(depth)) return 0;
    GDHandle device = GDHandle();
    GWorldFlags flags = 0;
    if (depth == 8 && getdepth() == 8) {
        device = GetMainDevice();
        flags |= noNewDevice;
    }
    Rect bounds = mainglobals.offbounds;
    GWorldPtr world;
    if (NewGWorld(&world, depth, &bounds, CTabHandle(), device, flags) != noErr) return 0;
    // A world already held here is not disposed, so DisposeOffScreen has to come first when there
    // is one.
    mainglobals.offworld = world;
    mainglobals.offdepth = depth;
    mainglobals.offrowbytes = UInt16(pixmapof(world)->rowBytes);
    mainglobals.offlocks = 0;
    return 1;
}

void DisposeOffScreen() {
    if (mainglobals.offlocked && mainglobals.offpixmap) UnlockPixels(mainglobals.offpixmap);
    if (mainglobals.offworld) DisposeGWorld(mainglobals.offworld);
    mainglobals.offworld = GWorldPtr();
    mainglobals.offpixmap = PixMapHandle();
    mainglobals.offbase = nullptr;
    mainglobals.offlocked = 0;
    mainglobals.offlocks = 0;
}

GWorldPtr GetOffScreenWorld() { return mainglobals.offworld; }
SInt16 GetOffScreenDepth() { return mainglobals.offdepth; }
Rect GetOffScreenBounds() { return mainglobals.offbounds; }
// The top two bits of rowBytes are flags, so 0x8280 gives 0x0280, a row of 640 bytes.
SInt16 GetOffRowBytes() { return SInt16(mainglobals.offrowbytes & 0x3FFF); }
SInt16 GetRB() { return GetOffRowBytes(); }

int SetOffScreenSize(const Rect* rect) {
    // Refused while locked, since resizing could move the pixels that offbase points at. Here 1
    // means refused and 0 done, the reverse of CreateOffScreen.
    if (mainglobals.offlocked) return 1;
    GWorldPtr world = mainglobals.offworld;
    if (world) {
        UpdateGWorld(&world, mainglobals.offdepth, rect, CTabHandle(), GDHandle(), 0);
        mainglobals.offworld = world;
        if (PixMap* pm = pixmapof(world)) mainglobals.offrowbytes = UInt16(pm->rowBytes);
    }
    mainglobals.offbounds = *rect;
    return 0;
}

int LockOffScreenGWorld() {
    // Locks nest: after two locks the count is 2, the first unlock brings it to 1 and the pixels
    // stay locked, and the second lets them go and clears offbase.
    if (mainglobals.offlocked) {
        ++mainglobals.offlocks;
        return 1;
    }
    if (!mainglobals.offworld) {
        mainglobals.offpixmap = PixMapHandle();
        return 0;
    }
    PixMapHandle pm = GetGWorldPixMap(mainglobals.offworld);
    if (!LockPixels(pm)) return 0;
    mainglobals.offpixmap = pm;
    mainglobals.offbase = GetPixBaseAddr(pm);
    mainglobals.offlocked = 1;
    ++mainglobals.offlocks;
    return 1;
}

int UnLockOffScreenGWorld() {
    if (mainglobals.offlocks > 0) --mainglobals.offlocks;
    if (mainglobals.offlocked && mainglobals.offlocks == 0) {
        UnlockPixels(mainglobals.offpixmap);
        mainglobals.offpixmap = PixMapHandle();
        mainglobals.offbase = nullptr;
        mainglobals.offlocked = 0;
    }
    return mainglobals.offlocked;
}

BitMap* GetOffScreenBits() {
    return mainglobals.offlocked ? reinterpret_cast<BitMap*>(derefas<PixMap>(mainglobals.offpixmap)) : nullptr;
}

Ptr GetOffScreen_Pointer() { return mainglobals.offlocked ? mainglobals.offbase : nullptr; }

// Takes a lock of its own, which nests within a caller's, and returns 0 without drawing if there
// is no buffer or its pixels cannot be locked.
int OffToOnScreen(const Rect* source, const Rect* destination, SInt16 mode, RgnHandle mask) {
    LockOffScreenGWorld();
    int copied = 0;
    if (mainglobals.offlocked) {
        StdBits(GetPortBitMapForCopyBits(mainglobals.offworld), source, destination, mode, mask);
        copied = 1;
    }
    UnLockOffScreenGWorld();
    return copied;
}

int ChangeOffScreenDepth(SInt16 depth) {
    if (!validdepth(depth)) return 0;
    // The old buffer is gone before the new one is made, so a failure is followed by a try at
    // buffermode. A result of 0 then means that the requested depth was not obtained, though a
    // buffer may exist.
    DisposeOffScreen();
    if (!CreateOffScreen(depth)) {
        CreateOffScreen(mainglobals.buffermode);
        return 0;
    }
    purgepictbuffer();
    return 1;
}

void resyncoffscreen() { resyncoffscreendepth(getdepth()); }

void resyncoffscreendepth(SInt16 depth) {
    static SInt16 last = 0;
    // The first call only records the depth. After 8, a call with 16 rebuilds the buffer; an
    // unsupported depth such as 4 keeps the buffer but still calls drawedit.
    if (last && depth != last) {
        if (validdepth(depth)) {
            DisposeOffScreen();
            if (CreateOffScreen(depth))
                purgepictbuffer();
            else
                CreateOffScreen(mainglobals.buffermode);
        }
        // Taken from offdepth and not from depth, because the buffer may have been made at the
        // fallback depth.
        mainglobals.buffermode = mainglobals.offdepth;
        windloc current = mainglobals.curwind;
        drawedit(&current, 0);
    }
    last = depth;
}

int CreateTempBuffer(SInt16 depth, const Rect* rect, tempbuffer* buffer) {
    // Depth 4 is the one a picture too wide for 8 bits a pixel is rendered at.
    if (!validdepth(depth) && depth != 4) depth = 1;
    buffer->depth = depth;
    buffer->bounds = *rect;
    buffer->world = GWorldPtr();
    // The card's colour table, or the background's when the card has none.
    // A card's table holds the colours of 8 bits a pixel: depth 4 takes the
    // standard 16 colours.
    const CTabHandle table(mainglobals.curwind.cardclut ? mainglobals.curwind.cardclut : mainglobals.curwind.backclut);
    GWorldPtr world;
    if (NewGWorld(&world, depth, rect, depth <= 8 && depth != 4 ? table : CTabHandle(), GDHandle(),
                  pixelsPurgeable | kNativeEndianPixMap) != noErr)
        return 0;
    buffer->world = world;
    buffer->pixmap = GetGWorldPixMap(world);
    LockPixels(buffer->pixmap);
    buffer->rowlength = SInt16(pixmapof(world)->rowBytes & 0x3FFF);
    return 1;
}

// An emptied buffer is accepted as well as null: CreateTempBuffer clears world before it can fail,
// and the last line here clears it after disposal, so a second call does nothing.
void DeleteTempBuffer(tempbuffer* buffer) {
    if (!buffer || !buffer->world) return;
    if (IsValidPort(buffer->world)) DisposeGWorld(buffer->world);
    buffer->world = GWorldPtr();
}

void MoveTempBuffer() {}
