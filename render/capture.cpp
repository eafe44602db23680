// One part of a card drawn into a capture (printing, picture export) or a
// recorded picture: drawn straight where that lands in the capture, and
// where the platform draws on its own (native controls, theme fills, focus
// rings, field scroll bars, rulers and frames) drawn again into a world of
// its own and copied in through a mask of what is not background.
#include "render/compose.h"

#include "foundation/nomemory.h"
#include "platform/appearance.h"
#include "platform/quickdraw.h"
#include "render/fields.h"
#include "render/geometry.h"
#include "render/outline.h"
#include "render/spot.h"
#include "state/mainglobals.h"

#include <vector>

namespace {

// Graphic styles and buttons 200-202 whose focus ring is drawn around the part.
bool ringedstyle(const spot& s) { return s.cls == classgraphic || (s.cls == classbutton && s.style <= 202); }

// The capture procedures: the standard ones with inverted rectangles ignored.
const QDProcs* captureprocs() {
    static QDProcs procs = [] {
        QDProcs p;
        SetStdCProcs(&p);
        p.rectProc = PdrawRTsanitycheckedrectproc;
        return p;
    }();
    return &procs;
}

// The part's outline region (outset by the pen for graphics); null without one.
RgnHandle focusregion(const spot& s) {
    RgnHandle rgn = RgnHandle();
    if (getrgnfromspot(&s, &rgn) || !rgn) return RgnHandle();
    if (s.cls == classgraphic) InsetRgn(rgn, SInt16(-spotpenwidth(s)), SInt16(-spotpenheight(s)));
    return rgn;
}

// Draws into the current world what the platform would not put in the capture.
void drawplatformparts(Handle list, SInt16 index, const spot& s) {
    if (isversion4button(s) || (s.cls == classgraphic && spotbyte(s, spotfield::themefill) && !s.alts)) {
        lowdrawspots(outlinenone, list, index, RgnHandle(), 0);
        return;
    }
    if (s.cls == classfield) {
        // Its scroll bar, ruler and frame: the text is in the capture already,
        // drawn straight in (a printed page keeps it as real text).
        drawfieldchrome(list, index);
        return;
    }
    if (s.flags & spotfocushilite) {
        if (RgnHandle rgn = focusregion(s)) {
            DrawThemeFocusRegion(rgn, true);
            DisposeRgn(rgn);
        }
    }
}

// The region of what is not background in the world (null when it is all
// background or memory is short).
RgnHandle maskof(GWorldPtr world, const Rect& bounds) {
    const int width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    const SInt16 row = SInt16((width + 15) / 16 * 2);
    if (nomemory(Size(row) * height + 1024)) return RgnHandle();
    std::vector<UInt8> bits(std::size_t(row) * std::size_t(height));
    BitMap mask{Ptr(bits.data()), row, bounds};
    const RGBColor white{65535, 65535, 65535};
    CalcCMask(GetPortBitMapForCopyBits(world), &mask, &bounds, &bounds, &white, bwmatchproc, 0);
    RgnHandle rgn = NewRgn();
    if (BitMapToRegion(rgn, &mask) != noErr || EmptyRgn(rgn)) {
        DisposeRgn(rgn);
        return RgnHandle();
    }
    return rgn;
}

void composite(Handle list, SInt16 index, const spot& s, const Rect& bounds) {
    const GrafPtr port = GetQDPort();
    const SInt16 depth = mainglobals.buffermode > 0 ? mainglobals.buffermode : 32;
    GWorldPtr world = nullptr;
    if (NewGWorld(&world, depth, &bounds, depth <= 8 ? CTabHandle(offscreenclut()) : CTabHandle{}, GDHandle{}, 0) !=
            noErr ||
        !world)
        return;
    const SInt16 tool = mainglobals.curwind.tool;
    {
        PortGuard into(world);
        ClipRect(&bounds);
        const QDProcs* saved = GetPortGrafProcs(world);
        if (mainglobals.capturing) SetPortGrafProcs(world, captureprocs());
        SetThemeBackground(kThemeBrushDocumentWindowBackground, depth, true);
        EraseRect(&bounds);
        mainglobals.curwind.tool = toolbrowse;
        drawplatformparts(list, index, s);
        mainglobals.curwind.tool = tool;
        if (mainglobals.capturing) SetPortGrafProcs(world, saved);
    }
    SetThemeBackground(kThemeBrushDocumentWindowBackground, depth, true);
    NormalizeThemeDrawingState();
    Pattern white;
    BackPat(GetQDGlobalsWhite(&white));
    ForeColor(blackColor);
    BackColor(whiteColor);

    RgnHandle mask = maskof(world, bounds);
    if (mask && (s.flags & spotfocushilite) && !isversion4button(s) && ringedstyle(s)) {
        // Only the ring goes over the part drawn already: what lies inside
        // the region it was drawn around (a graphic's frame too) stays.
        if (RgnHandle outline = focusregion(s)) {
            InsetRgn(outline, 1, 1);
            DiffRgn(mask, outline, mask);
            DisposeRgn(outline);
        }
    }
    const bool copied = s.cls == classgraphic || (isversion4button(s) && s.style != 220);
    CopyBits(GetPortBitMapForCopyBits(world), GetPortBitMapForCopyBits(port), &bounds, &bounds,
             copied ? SInt16(srcCopy) : SInt16(transparent), mask);
    if (mask) DisposeRgn(mask);
    DisposeGWorld(world);
}

} // namespace

void capturespot(SInt16 mode, Handle list, SInt16 index, RgnHandle clip) {
    if (!list || index < 0 || index >= spotcount(list)) return;
    const spot s = getspot(list, index);
    if (!spotshown(s)) return;
    Rect bounds;
    lowcalc(&s, &bounds);
    if (EmptyRect(&bounds)) return;
    if (mainglobals.capturing) {
        Rect common;
        if (!SectRect(&bounds, &mainglobals.capturerect, &common)) return;
    } else if (clip && !RectInRgn(&bounds, clip)) {
        return;
    }
    ThemeDrawingStateGuard theme;
    const bool focus = s.flags & spotfocushilite;
    bool composited = false;
    switch (s.cls) {
    case classfield:
        lowdrawspots(mode, list, index, clip, 0);
        composited = true;
        break;
    case classgraphic:
        lowdrawspots(mode, list, index, clip, 0);
        composited = focus || (spotbyte(s, spotfield::themefill) && !s.alts);
        break;
    default:
        if (isversion4button(s)) {
            composited = true;
        } else {
            lowdrawspots(mode, list, index, clip, 0);
            composited = focus;
        }
        break;
    }
    // Drawing may have changed or removed the part.
    if (!composited || index >= spotcount(list) || getspot(list, index).id != s.id) return;
    composite(list, index, getspot(list, index), bounds);
}
