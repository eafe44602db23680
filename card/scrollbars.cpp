/*
 * Keeps a card window's two scroll bars matched to its size and background, scrolls the card while
 * a bar is tracked, and finds the colour tables of cards and backgrounds. The bar functions work
 * on mainglobals.curwind and the current port, and do nothing without a port. lowrectbar places
 * the controls and lowfixbar sets the ranges that PeditRTscrollcard relies on to stop at the
 * card's edges. For colours, getclut tries lowclut on the project, then on the shared project, and
 * ends with defaulttable.
 */
#include "card/scrollbars.h"

#include "card/cardwindow.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "state/mainglobals.h"
#include "shell/utilities.h"
#include "storage/directory.h"
#include "storage/recfields.h"
#include "storage/resbyteorder.h"
#include "storage/vir.h"

#include <algorithm>

namespace {

constexpr OSType clutresourcetype = FOUR_CHAR_CODE("clut");
constexpr SInt32 resourceindex = 3;

SInt16 barwidth() { return mainglobals.sbarwidth > 0 ? mainglobals.sbarwidth : 15; }

// A colour table of native order from a copy of a stored 'clut' (big-endian).
Handle nativetable(Handle stored) {
    Handle copy = stored;
    if (HandToHand(&copy) != noErr) return Handle();
    // The swap works in place, so it is done on the duplicate: the stored handle belongs to the
    // project's record and must stay big-endian.
    endianswapclut(deref(copy), GetHandleSize(copy), 0);
    return copy;
}

// The application's default table for a resource ID: its 'clut' resource,
// else the platform's standard table of that depth.
Handle defaulttable(SInt16 id) {
    Handle table;
    if (Handle resource = GetResource(clutresourcetype, id)) {
        const SInt8 state = HGetState(resource);
        // Keeps the resource from being purged while its bytes are read through a dereferenced
        // pointer; its earlier state is put back afterwards.
        HNoPurge(resource);
        table = NewCTableFromResourceData(deref(resource), GetHandleSize(resource));
        HSetState(resource, state);
    }
    // ID 1002 falls back to the 2-bit table, 1001 to the 4-bit one and other IDs to the 8-bit one.
    if (!table) table = GetCTable(id == 1002 ? 2 : id == 1001 ? 4 : 8);
    if (!table || GetHandleSize(table) < colorTableHeaderSize) return table;
    // Renderers and paint rely on white at 0 and black at the last entry.
    auto* t = derefas<ColorTable>(table);
    // ctSize holds the entry count less one, and the handle may have room for fewer. With ctSize
    // 255 and room for 16 entries the result is 16, and black goes to index 15, still inside the
    // handle.
    const Size entries = std::min<Size>((GetHandleSize(table) - colorTableHeaderSize) / Size(sizeof(ColorSpec)),
                                        Size(t->ctSize) + 1);
    if (entries > 0) {
        t->ctTable[0].rgb = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
        t->ctTable[entries - 1].rgb = RGBColor{0, 0, 0};
    }
    return table;
}

} // namespace

void lowrectbar() {
    windloc& w = mainglobals.curwind;
    GrafPtr port = GetQDPort();
    if (!port) return;
    lowclipdown();
    Rect b;
    GetPortBounds(port, &b);
    const SInt16 width = barwidth();
    // With bounds 400 by 300 and a bar width of 15, the vertical bar starts at x 385, y -1 and is
    // 16 wide and 287 high: its outer edges lie just outside the port, and the bottom right corner
    // stays free.
    if (w.vscroll) {
        MoveControl(w.vscroll, SInt16(b.right - width), -1);
        SizeControl(w.vscroll, SInt16(width + 1), SInt16(b.bottom - width + 2));
    }
    if (w.hscroll) {
        MoveControl(w.hscroll, -1, SInt16(b.bottom - width));
        SizeControl(w.hscroll, SInt16(b.right - width + 2), SInt16(width + 1));
    }
    Rect interior;
    lowgetinterior(&interior);
    const Point size = backgroundsize(w);
    if (size.h < interior.right - interior.left) SetControl32BitValue(w.hscroll, 0);
    if (size.v < interior.bottom - interior.top) SetControl32BitValue(w.vscroll, 0);
    lowclipup();
}

void lowfixbar() {
    windloc& w = mainglobals.curwind;
    if (!GetQDPort()) return;
    lowclipdown();
    Rect interior;
    lowgetinterior(&interior);
    const Point size = backgroundsize(w);
    const SInt32 width = interior.right - interior.left, height = interior.bottom - interior.top;
    // A background 1000 pixels wide in a 600-pixel area gives a maximum of 400, where the right
    // edges of both meet. One that fits gives 0 instead of a negative maximum.
    SetControl32BitMaximum(w.hscroll, std::max<SInt32>(0, size.h - width));
    if (mainglobals.moviecount) hilitemoovs(w.window);
    SetControl32BitMaximum(w.vscroll, std::max<SInt32>(0, size.v - height));
    SetControlViewSize(w.vscroll, height + 1);
    SetControlViewSize(w.hscroll, width + 1);
    lowclipup();
}

// Narrows the port's visible region to what needs drawing, draws the card through it, then puts
// the saved region back, also when nothing moved. Arrows shift the existing pixels and redraw the
// strip uncovered; pages and the thumb redraw the whole visible card area.
void PeditRTscrollcard(ControlRef control, ControlPartCode part) {
    const windloc& w = mainglobals.curwind;
    GrafPtr port = GetQDPort();
    if (!port || !control) return;
    ScopedRgn savedvis, redraw;
    GetPortVisibleRegion(port, savedvis);
    Rect area;
    lowgetinterior(&area);
    const bool horizontal = control == w.hscroll;
    const SInt32 value = GetControl32BitValue(control);
    const SInt32 step = mainglobals.cardscrollstep > 0 ? mainglobals.cardscrollstep : 20;
    bool moved = false;
    switch (part) {
        case kControlPageUpPart:
        case kControlPageDownPart:
        case kControlIndicatorPart: {
            // For the thumb the control's value is taken as it stands and just the redraw follows.
            // For a page, the control itself pins the new value between its minimum and maximum.
            if (part != kControlIndicatorPart) {
                const SInt32 page = horizontal ? area.right - area.left : area.bottom - area.top;
                SetControl32BitValue(control, part == kControlPageUpPart ? value - page : value + page);
            }
            ScopedRgn card;
            RectRgn(card, &area);
            SectRgn(card, savedvis, redraw);
            moved = true;
            break;
        }
        case kControlUpButtonPart: {
            if (value < 1) break;
            // Near the start less than a full step is left: value 12 with step 20 scrolls by 12
            // and ends at 0. Pixels and value must move by the same distance, or the picture and
            // the card coordinates drift apart.
            const SInt32 distance = value > step ? step : value;
            ScrollRect(&area, SInt16(horizontal ? distance : 0), SInt16(horizontal ? 0 : distance), redraw);
            SetControl32BitValue(control, value - distance);
            moved = true;
            break;
        }
        case kControlDownButtonPart: {
            const SInt32 maximum = GetControl32BitMaximum(control);
            if (value >= maximum) break;
            const SInt32 distance = std::min(step, maximum - value);
            ScrollRect(&area, SInt16(horizontal ? -distance : 0), SInt16(horizontal ? 0 : -distance), redraw);
            SetControl32BitValue(control, value + distance);
            moved = true;
            break;
        }
        default: break;
    }
    if (moved) {
        SetPortVisibleRegion(port, redraw);
        lowclipup();
        drawcase(1);
        drawmovies(w.window);
        lowclipdown();
    }
    SetPortVisibleRegion(port, savedvis);
}

SInt16 lowclut(starfile* project, SInt32 id, Handle* out) {
    *out = Handle();
    if (!project) return 0;
    RecordRef index;
    if (index.take(project, resourceindex) != noErr) return 0;
    SInt16 found = 0;
    book entry;
    for (SInt32 n = 1; !found && getbook(project, index.get(), n, &entry) == 0; ++n) {
        if (entry.type != clutresourcetype || SInt32(entry.id) != id) continue;
        RecordRef resource;
        if (resource.take(project, SInt32(entry.record)) != noErr) break;
        const Handle r = resource.get();
        if (recordkind(r) == kindxres && GetHandleSize(r) >= Size(sizeof(xresrec))) {
            const xresrec x = loadrec<xresrec>(derefread(r));
            if (Handle data = x.data; data && GetHandleSize(data) >= colorTableHeaderSize) {
                *out = nativetable(data);
                if (*out && mainglobals.colorworld) derefas<ColorTable>(*out)->ctSeed = GetCTSeed();
                found = *out ? 1 : 0;
            }
        }
        // The records were only read: giving them back writes nothing, and
        // a failure there changes nothing of the table found.
        (void)resource.release();
        // The first entry with this type and ID settles the search: if its record is of another
        // kind or too small, the answer is 0 and later entries are not tried.
        break;
    }
    (void)index.release();
    return found;
}

void getclut(starfile* project, SInt32 id, Handle* out) {
    if (lowclut(project, id, out)) return;
    if (mainglobals.shareproj && mainglobals.shareproj != project && lowclut(mainglobals.shareproj, id, out)) return;
    *out = defaulttable(defclutid());
    // A colour table's seed identifies its contents in colour matching, so a table whose first and
    // last entries were rewritten needs a new one.
    if (*out && mainglobals.colorworld) derefas<ColorTable>(*out)->ctSeed = GetCTSeed();
}
