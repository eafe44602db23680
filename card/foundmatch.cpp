#include "card/foundmatch.h"

#include "card/cardwindow.h"
#include "card/fieldactivation.h"
#include "card/fieldscrollbar.h"
#include "platform/quickdraw.h"
#include "render/fieldconfig.h"
#include "render/fieldgeometry.h"
#include "render/fields.h"
#include "state/mainglobals.h"
#include "storage/fieldtext.h"
#include "storage/partpredicates.h"
#include "storage/recfields.h"
#include "textengine/we.h"

#include <algorithm>

namespace {

constexpr UInt32 spotvisible = 0x1;
constexpr UInt32 spotnowrap = 0x800;
constexpr UInt16 scrollingfield = 301;

bool penshown() {
    GrafPtr port = GetQDPort();
    const GrafPortRecord* r = port ? GetPortRecord(port) : nullptr;
    return r && r->pnVis >= 0;
}

SInt16 pin(SInt32 v) { return SInt16(std::clamp<SInt32>(v, -32767, 32767)); }

// Scrolls a scrolling field's record so that the match's line sits in the
// middle of the view when the match's start (the top of its line) lies
// outside the view: above its top, or on or below its bottom edge. A start
// inside the view leaves the scroll alone, even when the line below it is
// cut by the bottom edge. The field keeps the scroll.
void centre(Handle list, SInt16 index, spot& s, SInt32 begin, WEReference we, const LongRect& view) {
    LongPoint p{};
    WEGetPoint(begin, 0, &p, nullptr, we);
    if (p.v >= view.top && p.v < view.bottom) return;
    const SInt32 old = getfieldscroll(&s);
    SInt32 scroll = p.v - (view.top + (view.bottom - view.top) / 2) + old;
    if (scroll < 0) scroll = 0;
    // Never further than the text's height less the view's.
    const SInt32 limit = WEGetHeight(0, WECountLines(we), we) - (view.bottom - view.top);
    if (scroll > limit) scroll = std::max<SInt32>(limit, 0);
    keepfieldscroll(mainglobals.curwind.window, list, index, scroll, old);
    (void)getspot(list, index, &s);
    dumpfield();
    if (scroll != old) WEScroll(0, old - scroll, we);
    wefakecontrol(&s);
    wefakerulercontrol(&s, we);
}

} // namespace

bool showfound(Handle list, SInt16 index, SInt32 begin, SInt32 end, Rect* found) {
    *found = Rect{32767, 32767, -32768, -32768};
    spot s;
    if (!getspot(list, index, &s)) return false;
    WEReference saved{};
    if (!islist(&s) && s.textrec) {
        saved = WEReference(s.textrec);
        // Find closed the open field first: a pack short of memory keeps the record changed.
        (void)putdownspotwerec(&s, 0);
        (void)getspot(list, index, &s);
        s.textrec = 0;
        (void)putspot(list, index, s);
    }
    LongRect dest{}, view{};
    longdestview(&s, &dest, &view);
    WEReference we = createwerec(&s, &dest, &view);
    bool framed = false;
    if (we) {
        if (s.flags & spotnowrap) {
            (void)WEInstallCrOnlyHook(we);  // a flag of the record: it cannot fail
            (void)WECalText(we);            // a failed layout keeps the lines it had
        }
        if (s.style == scrollingfield) centre(list, index, s, begin, we, view);
        (void)putspot(list, index, s);
        // The scroll is the one chosen above: selecting the match must not
        // scroll the record on its own (a scrolling field's record scrolls
        // to its selection), or the frame would stand apart from the text the
        // card draws at the field's scroll.
        (void)WEFeatureFlag(weFAutoScroll, weBitClear, we);  // the record is temporary
        WESetSelection(begin, end, we);
        const bool shown = (s.flags & spotvisible) && penshown();
        // The field is drawn as the card draws it (its fill, transparency and
        // scroll), not erased by the temporary record, so that taking the frame
        // away later restores exactly what was there.
        if (shown) drawedit(&mainglobals.curwind, &s.rect);
        if (RgnHandle rgn = WEGetHiliteRgn(begin, end, we)) {
            Rect r;
            GetRegionBounds(rgn, &r);
            LongPoint a{}, b{};
            SInt16 lineheight = 0;
            WEGetPoint(begin, 0, &a, &lineheight, we);
            WEGetPoint(end, 0, &b, &lineheight, we);
            r.left = pin(a.h - 1);
            r.right = pin(b.h + 1);
            const Rect v{pin(view.top), pin(view.left), pin(view.bottom), pin(view.right)};
            if (SectRect(&r, &v, &r)) *found = r;
            else *found = Rect{0, 0, 0, 0};
            if (shown) {
                PenStateGuard pen;
                PenNormal();
                ForeColor(blackColor);
                BackColor(whiteColor);
                PenMode(patCopy);
                Pattern black;
                PenPat(GetQDGlobalsBlack(&black));
                FrameRgn(rgn);
                framed = true;
            }
            DisposeRgn(rgn);
        }
    }
    if (saved) {
        if (we) {
            LongRect d{};
            WEGetDestRect(&d, we);
            WESetDestRect(&d, saved);
        }
        (void)getspot(list, index, &s);
        s.textrec = saved.id;
        (void)putspot(list, index, s);
    }
    if (we) WEDispose(we);
    return framed;
}
