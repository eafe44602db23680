// The shapes of custom windows, drawn by the author with named graphics on
// the window's background: the window definition procedure answers hit
// tests and region requests from them.
#include "card/windowshape.h"

#include "card/cardwindow.h"
#include "platform/quickdraw.h"
#include "platform/textutils.h"
#include "render/buttons.h"
#include "render/compose.h"
#include "render/geometry.h"
#include "render/hittest.h"
#include "render/spot.h"
#include "state/mainglobals.h"
#include "shell/windowlist.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

const UInt8 structurename[] = "\x0C" "structureRgn";
const UInt8 knockoutname[] = "\x0B" "knockoutRgn";
const UInt8 dragname[] = "\x07" "dragRgn";
const UInt8 closename[] = "\x08" "closeRgn";

constexpr UInt32 customfeatures = 0x40000012;

// Windows whose close region is shown inverted while their close box is tracked.
std::vector<WindowRef> closeshown;

bool sameas(ConstStr255Param a, ConstStr255Param b) { return EqualString(a, b, false, false); }

// Graphics of the styles that give a shape.
bool shapestyle(const spot& s) {
    if (s.cls != classgraphic) return false;
    switch (s.style) {
    case stylerect:
    case styleroundrect:
    case styleoval:
    case stylepolygon:
    case stylebitmap:
    case stylegroup: return true;
    default: return false;
    }
}

// The shape outlined by draw, recorded into rgn with the current port.
template <class F> void recorded(RgnHandle rgn, F draw) {
    PenStateGuard pen;
    PenNormal();
    OpenRgn();
    draw();
    CloseRgn(rgn);
}

// A bitmap graphic's shape: its pixels that are not white, with what white
// cannot reach from the edges (the colour-mask rule).
void bitmapshape(const spot& s, RgnHandle rgn) {
    const Rect r = s.rect;
    const int width = r.right - r.left, height = r.bottom - r.top;
    if (width <= 0 || height <= 0 || !s.contents) return;
    const bool colour = spotcolorflag(s) != 0;
    const SInt16 row = SInt16(colour ? (width + 3) / 4 * 4 : (width + 15) / 16 * 2);
    if (GetHandleSize(s.contents) < Size(row) * height) return;
    const SInt16 maskrow = SInt16((width + 15) / 16 * 2);
    std::vector<UInt8> mask(std::size_t(maskrow) * std::size_t(height));
    BitMap maskmap{Ptr(mask.data()), maskrow, r};
    HandleLock lock(s.contents);
    if (colour) {
        GWorldPtr world = nullptr;
        if (NewGWorldFromPtr(&world, 8, &r, CTabHandle(offscreenclut()), {}, 0, Ptr(deref(s.contents)), row) != noErr)
            return;
        const RGBColor white{65535, 65535, 65535};
        CalcCMask(GetPortBitMapForCopyBits(world), &maskmap, &r, &r, &white, bwmatchproc, 0);
        DisposeGWorld(world);
    } else {
        CalcMask(derefread(s.contents), mask.data(), row, maskrow, SInt16(height), SInt16(maskrow / 2));
    }
    (void)BitMapToRegion(rgn, &maskmap);  // a mask that makes no region leaves the shape empty
}

// One graphic's shape (a group's is built by the caller), in local coordinates.
void partshape(const spot& s, RgnHandle rgn) {
    SetEmptyRgn(rgn);
    switch (s.style) {
    case stylerect: RectRgn(rgn, &s.rect); break;
    case styleroundrect:
        recorded(rgn, [&] { FrameRoundRect(&s.rect, spotovalwidth(s), spotovalheight(s)); });
        break;
    case styleoval: recorded(rgn, [&] { FrameOval(&s.rect); }); break;
    case stylepolygon:
        if (haspolygon(s)) recorded(rgn, [&] { FramePoly(PolyHandle(s.contents)); });
        break;
    case stylebitmap: bitmapshape(s, rgn); break;
    default: break;
    }
}

// The record of a window: the working copy for the current window, else its
// entry of the window list. False for a window without one.
bool recordof(WindowRef window, windloc* out) {
    if (!window) return false;
    if (window == mainglobals.curwind.window) {
        *out = mainglobals.curwind;
        return true;
    }
    return getwind(window, out) != 0;
}

// The window's port bounds in global coordinates.
Rect globalbounds(WindowRef window) {
    Rect r{};
    GetWindowBounds(window, kWindowGlobalPortRgn, &r);
    return r;
}

// Builds the named shapes of the window's background into rgn, in global
// coordinates within the window's port.
void globalshapes(WindowRef window, ConstStr255Param name, RgnHandle rgn, SInt16 code) {
    SetEmptyRgn(rgn);
    windloc w{};
    if (!recordof(window, &w) || !w.backspots) return;
    CookRegions(name, w.backspots, window, rgn, false, code);
    Rect port{};
    if (GrafPtr p = GetWindowPort(window)) GetPortBounds(p, &port);
    const Rect global = globalbounds(window);
    OffsetRgn(rgn, SInt16(global.left - port.left), SInt16(global.top - port.top));
    ScopedRgn within;
    RectRgn(within, &global);
    SectRgn(rgn, within, rgn);
}

void regionof(WindowRef window, SInt16 code, RgnHandle rgn) {
    switch (code) {
    case kWindowCloseBoxRgn: globalshapes(window, closename, rgn, code); return;
    case kWindowDragRgn: globalshapes(window, dragname, rgn, code); return;
    case kWindowStructureRgn:
    case kWindowContentRgn: {
        globalshapes(window, structurename, rgn, code);
        if (EmptyRgn(rgn)) {
            const Rect global = globalbounds(window);
            RectRgn(rgn, &global);
        }
        return;
    }
    default: SetEmptyRgn(rgn); return;
    }
}

void toggleclose(WindowRef window, bool show) {
    const auto at = std::find(closeshown.begin(), closeshown.end(), window);
    const bool shown = at != closeshown.end();
    if (shown == show) return;
    if (show)
        closeshown.push_back(window);
    else
        closeshown.erase(at);
    windloc w{};
    if (recordof(window, &w) && w.backspots) lowtoggle(w.backspots, window, closename);
}

} // namespace

void CookRegions(ConstStr255Param name, Handle partlist, WindowRef window, RgnHandle region, bool nested,
                 SInt16 regioncode) {
    SetEmptyRgn(region);
    const Size count = partlist ? spotcount(partlist) : 0;
    if (!count) return;
    // A drawing port: the window's, or a scratch world while the window has none yet.
    GWorldPtr scratch = nullptr;
    GrafPtr port = IsValidWindowPtr(window) ? GetWindowPort(window) : GrafPtr();
    if (!port) {
        Rect bounds = windowrecord(mainglobals.curwind).rect;
        if (EmptyRect(&bounds)) bounds = Rect{0, 0, 1, 1};
        if (NewGWorld(&scratch, 8, &bounds, CTabHandle(mainglobals.curwind.cardclut), {}, 0) != noErr) return;
        port = scratch;
    }
    {
        PortGuard guard(port);
        ScopedRgn savedclip;
        GetClip(savedclip);
        Rect bounds;
        GetPortBounds(port, &bounds);
        ClipRect(&bounds);
        const bool structure = sameas(name, structurename);
        ScopedRgn shape;
        for (Size i = 0; i < count; ++i) {
            const spot s = getspot(partlist, i);
            if (!shapestyle(s)) continue;
            Str255 own;
            spotname(s, own);
            if (!own[0]) {
                if (!nested) continue;
                std::memcpy(own, name, std::size_t(name[0]) + 1);
            }
            bool knockout = false;
            if (structure) {
                knockout = sameas(own, knockoutname);
                if (!nested && !knockout && !sameas(own, structurename)) continue;
            } else if (!sameas(own, name)) {
                continue;
            }
            if (s.style == stylegroup)
                CookRegions(structure ? structurename : name, s.contents, window, shape, true, regioncode);
            else
                partshape(s, shape);
            if (EmptyRgn(shape)) continue;
            if (knockout)
                DiffRgn(region, shape, region);
            else
                UnionRgn(region, shape, region);
        }
        SetClip(savedclip);
    }
    if (scratch) DisposeGWorld(scratch);
}

int PtInGrc(Point point, WindowRef window, ConstStr255Param name) {
    windloc w{};
    if (!recordof(window, &w)) return 0;
    const Handle list = w.backspots;
    const Size count = list ? spotcount(list) : 0;
    const GrafPtr port = IsValidWindowPtr(window) ? GetWindowPort(window) : GrafPtr();
    if (!count || !port) return 0;
    PortGuard guard(port);
    GlobalToLocal(&point);
    for (Size i = 0; i < count; ++i) {
        const spot s = getspot(list, i);
        if (!shapestyle(s)) continue;
        Str255 own;
        spotname(s, own);
        if (!own[0] || !sameas(own, name)) continue;
        if (const int hit = ptinspot(list, SInt16(i), point)) return hit;
    }
    return 0;
}

void lowtoggle(Handle partlist, WindowRef window, ConstStr255Param name) {
    const Size count = partlist ? spotcount(partlist) : 0;
    const GrafPtr port = IsValidWindowPtr(window) ? GetWindowPort(window) : GrafPtr();
    if (!count || !port) return;
    PortGuard guard(port);
    for (Size i = 0; i < count; ++i) {
        const spot s = getspot(partlist, i);
        if (!shapestyle(s)) continue;
        Str255 own;
        spotname(s, own);
        if (!own[0] || !sameas(own, name)) continue;
        if (s.style == stylegroup) {
            lowtoggle(s.contents, window, name);
            continue;
        }
        ScopedRgn shape;
        partshape(s, shape);
        InvertRgn(shape);
    }
}

long widget(short, WindowRef window, short message, long param) {
    switch (message) {
    case kWindowMsgHitTest: {
        const Point p{SInt16(param >> 16), SInt16(param & 0xFFFF)};
        ScopedRgn structure;
        if (GetWindowRegion(window, kWindowStructureRgn, structure) != noErr || !PtInRgn(p, structure))
            return wNoHit;
        if (IsWindowHilited(window) && PtInGrc(p, window, closename)) return wInGoAway;
        if (PtInGrc(p, window, dragname)) return wInDrag;
        return wInContent;
    }
    case kWindowMsgDraw:
        // The platform asks with wInGoAway while the close box is pressed and
        // with 0 otherwise: the close region is inverted for the one and
        // inverted back for the other.
        if (IsValidWindowPtr(window) && IsWindowVisible(window)) toggleclose(window, param == wInGoAway);
        return 0;
    case kWindowMsgGetFeatures:
        // Colour ports, and regions that can be asked for.
        if (param) *reinterpret_cast<UInt32*>(param) = customfeatures;
        return 1;
    case kWindowMsgGetRegion: {
        auto* request = reinterpret_cast<GetWindowRegionRec*>(param);
        if (!request || !request->winRgn) return paramErr;
        const WindowRegionCode code = request->regionCode;
        switch (code) {
        case kWindowTitleBarRgn:
        case kWindowTitleTextRgn:
        case kWindowZoomBoxRgn:
        case kWindowGrowRgn:
        case kWindowCollapseBoxRgn:
        case kWindowUpdateRgn: SetEmptyRgn(request->winRgn); return noErr;
        case kWindowCloseBoxRgn:
        case kWindowDragRgn:
        case kWindowStructureRgn:
        case kWindowContentRgn: regionof(window, code, request->winRgn); return noErr;
        default: return errWindowRegionCodeInvalid;
        }
    }
    default: return 0;
    }
}
