// List fields: fields of style 302 (list) and 303 (scrolling list) show their
// lines as a one-column list of the List Manager, held in the field's
// run-time slot (textrec) while its card is shown. Row r holds line r + 1 of
// the field's text, without its return; a last line without a return is a
// row too and an empty text has none.
#include "render/lists.h"

#include "externals/externalservices.h"
#include "foundation/nomemory.h"
#include "platform/appearance.h"
#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/events.h"
#include "platform/fonts.h"
#include "platform/lists.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "render/controls.h"
#include "render/controlsettings.h"
#include "render/fieldconfig.h"
#include "render/fieldgeometry.h"
#include "render/pens.h"
#include "render/spot.h"
#include "shell/utilities.h"
#include "shell/windowclasses.h"
#include "state/mainglobals.h"
#include "storage/fieldtext.h"
#include "storage/partpredicates.h"

#include <algorithm>
#include <cstring>

namespace {

// The text style the cells were last measured in, and their size then;
// shared by every list field of the run.
SInt16 lastfont = -32768, lastsize = -1;
UInt16 lastface = 0xFFFF;
Point lastindent{};

struct textlook {
    SInt16 font, size;
    UInt16 face;
    bool operator==(const textlook&) const = default;
};

ListHandle livelist(const spot& s) {
    const ListHandle list = ListHandle(s.textrec);
    return list && IsValidList(list) ? list : ListHandle();
}

// The flags word of the field: its low byte the list's selection flags,
// bit 8 (selRedraw) a whole redraw before a click is tracked.
UInt16 listflags(const spot& s) { return spotarea<UInt16>(s, 6); }
SInt16 listscroll(const spot& s) { return SInt16(spotarea<UInt16>(s, 4)); }
void setlistscroll(spot& s, SInt32 row) { setspotarea<UInt16>(s, 4, UInt16(SInt16(row))); }

// The look of the first style run, else of the trailer, else the player's
// text properties.
textlook lookof(const spot& s) {
    packedview view{};
    if (s.contents && readpacked(s.contents, &view)) {
        if (view.runs > 0) {
            const ScrpSTElement run = loadrec<ScrpSTElement>(view.runtable);
            return {run.scrpFont, run.scrpSize, UInt16(run.scrpFace)};
        }
        return {view.tail.font, view.tail.size, view.tail.style};
    }
    return {mainglobals.textfont, mainglobals.textsize, UInt16(mainglobals.textstyle)};
}

void uselook(const textlook& t) {
    TextFont(t.font);
    TextSize(t.size);
    TextFace(SInt16(t.face & 0xFF));
}

// The port's text state (font, face, mode, size, foreground) for the length
// of a scope.
class TextStateGuard {
public:
    TextStateGuard() { GetTextState(&state_); }
    ~TextStateGuard() { SetTextState(&state_); }
    TextStateGuard(const TextStateGuard&) = delete;
    TextStateGuard& operator=(const TextStateGuard&) = delete;

private:
    TextState state_{};
};

// While a list draws or takes a click, 'glbl' 128 tells external code the
// part (its id) and the list after the record's address; both are 0
// otherwise.
void publishwords(UInt32 part, UInt32 list) {
    const Handle glbl = mainglobals.glblres;
    if (!glbl || GetHandleSize(glbl) < Size(sizeof(glbldata))) return;
    UInt8* p = deref(glbl);
    if (!p) return;
    std::memcpy(p + offsetof(glbldata, part), &part, sizeof part);
    std::memcpy(p + offsetof(glbldata, list), &list, sizeof list);
}

class PublishedList {
public:
    PublishedList(const spot& s, ListHandle list) { publishwords(s.id, list.id); }
    ~PublishedList() { publishwords(0, 0); }
    PublishedList(const PublishedList&) = delete;
    PublishedList& operator=(const PublishedList&) = delete;
};

// The field's rectangle less a scrolling list's bar, inset by the pen.
Rect listview(const spot& s) {
    Rect r = s.rect;
    if (s.style == stylescrolllist) r.right = SInt16(r.right - fieldbarwidth(&s));
    InsetRect(&r, spotpenwidth(s), spotpenheight(s));
    if (r.right <= r.left) r.right = SInt16(r.left + 1);
    if (r.bottom <= r.top) r.bottom = SInt16(r.top + 1);
    return r;
}

SInt32 rowsof(ListHandle list) {
    ListBounds b{};
    GetListDataBounds(list, &b);
    return b.bottom;
}

SInt32 firstvisible(ListHandle list) {
    ListBounds v{};
    GetListVisibleCells(list, &v);
    return v.top;
}

SInt16 cellheight(ListHandle list) {
    Point size{};
    GetListCellSize(list, &size);
    return std::max<SInt16>(1, size.v);
}

// The field's text: its lines one after another.
template <class F> void eachline(const spot& s, F f) {
    packedview view{};
    if (!s.contents || !readpacked(s.contents, &view)) return;
    const UInt8* p = view.text;
    const Size n = view.length;
    Size start = 0;
    for (Size i = 0; i < n; ++i)
        if (p[i] == '\r') {
            f(p + start, i - start);
            start = i + 1;
        }
    if (start < n) f(p + start, n - start);
}

SInt32 linecount(const spot& s) {
    SInt32 n = 0;
    eachline(s, [&](const UInt8*, Size) { ++n; });
    return n;
}

void disposelist(spot& s) {
    if (const ListHandle list = livelist(s)) {
        LSetDrawingMode(false, list);
        LDispose(list);
    }
    s.textrec = 0;
}

// A scrolling list scrolled past its end shows a full last page: the list
// scrolls back until the last row is at the bottom. The field's scroll
// becomes the first visible row before that scroll, or after it with after.
void keeplastpagefull(spot& s, ListHandle list, const Rect& view, bool after) {
    if (s.style != stylescrolllist) return;
    const SInt32 shown = (view.bottom - view.top) / cellheight(list);
    ListBounds visible{};
    GetListVisibleCells(list, &visible);
    const SInt32 top = visible.top;
    const SInt32 fill = std::min(visible.bottom, rowsof(list)) - top;
    if (shown < fill || listscroll(s) == 0) return;
    if (shown > fill) LScroll(0, -(shown - fill), list);
    setlistscroll(s, after ? firstvisible(list) : top);
}

bool windowinactive(WindowRef window) {
    if (mainglobals.suspended) return true;
    const bool cardkind = windowkind(window, classcardormessage) || windowkind(window, classdocumentlayer);
    return cardkind && window != FrontNonFloatingWindow();
}

void deselectall(ListHandle list) {
    Cell cell{0, 0};
    while (LGetSelect(true, &cell, list)) {
        LSetSelect(false, cell, list);
        ++cell.v;
        cell.h = 0;
    }
}

// A list over the field's view in its text look: one column, no rows, not
// drawing, no grow box nor horizontal bar; null when it cannot be made.
ListHandle newfieldlist(const spot& s, WindowRef window, ListDefProcPtr definition, bool vbar) {
    uselook(lookof(s));
    const Rect view = listview(s);
    const ListBounds bounds{0, 0, 0, 1};
    return LNew(&view, &bounds, Point{0, 0}, definition, window, false, false, false, vbar);
}

// The field's lines, one a row; rows are added or deleted to match.
void filllines(const spot& s, ListHandle list) {
    const SInt32 lines = linecount(s), rows = rowsof(list);
    if (rows < lines) LAddRow(lines - rows, rows, list);
    else if (rows > lines) LDelRow(rows - lines, lines, list);
    SInt32 row = 0;
    eachline(s, [&](const UInt8* p, Size n) {
        LSetCell(p, SInt16(std::min<Size>(n, 32767)), Cell{row++, 0}, list);
    });
}

} // namespace

UInt16 getListStyle(const spot* part) { return listflags(*part); }

void setcellsize(spot* part) {
    const WindowRef window = mainglobals.curwind.window;
    const ListHandle list = livelist(*part);
    if (!list || !window || !IsValidWindowPtr(window)) return;
    PortGuard port(GetWindowPort(window));
    TextStateGuard text;
    const textlook look = lookof(*part);
    uselook(look);
    const Rect view = listview(*part);
    if (!(look == textlook{lastfont, lastsize, lastface})) {
        lastfont = look.font;
        lastsize = look.size;
        lastface = look.face;
        lastindent = Point{std::max<SInt16>(1, listdefaultcellheight()), 0};
    }
    Rect was{};
    GetListViewBounds(list, &was);
    LCellSize(Point{lastindent.v, SInt16(view.right - view.left)}, list);
    if (!EqualRect(&was, &view)) {
        SetListViewBounds(list, &view);
        keeplastpagefull(*part, list, view, false);
    }
}

void forcelistload(spot* part, SInt16 reuse) {
    spot& s = *part;
    const WindowRef window = mainglobals.curwind.window;
    if (!window || !IsValidWindowPtr(window) || !islist(part)) return;
    PortGuard port(GetWindowPort(window));
    TextStateGuard text;
    ListHandle list = livelist(s);
    bool made = false;
    if (!reuse || !list) {
        disposelist(s);
        list = newfieldlist(s, window, MyListDefinition, s.style == stylescrolllist);
        if (!list) return;
        s.textrec = list.id;
        made = true;
        if (const ControlRef bar = GetListVerticalScrollBar(list)) (void)SetControlVisibility(bar, false, false);
    }
    LSetDrawingMode(false, list);
    SetListSelectionFlags(list, SInt8(listflags(s) & 0xFF));
    setcellsize(part);
    packedview view{};
    const bool hastext = s.contents && readpacked(s.contents, &view) && view.length > 0;
    if (!hastext) {
        setlistscroll(s, 0);
        LDelRow(0, 0, list);
        return;
    }
    if (nomemory(view.length + view.length / 2)) return;
    filllines(s, list);
    // A new list shows the rows from the field's scroll on.
    if (made && listscroll(s) > 0) LScroll(0, listscroll(s), list);
    keeplastpagefull(s, list, listview(s), false);
}

ListHandle fudgealistrec(spot* part) {
    spot& s = *part;
    if (!islist(part) || livelist(s)) return 0;
    WindowRef window = mainglobals.curwind.window;
    if (window && !IsValidWindowPtr(window)) window = WindowRef();
    PortGuard port(window ? GetWindowPort(window) : GetQDPort());
    TextStateGuard text;
    const ListHandle list = newfieldlist(s, window, nullptr, false);
    if (!list) return 0;
    LSetDrawingMode(false, list);
    SetListSelectionFlags(list, SInt8(listflags(s) & 0xFF));
    packedview view{};
    if (!(s.contents && readpacked(s.contents, &view) && view.length > 0)) {
        setlistscroll(s, 0);
        return list;
    }
    filllines(s, list);
    // The rows from the field's scroll on, the scroll lowered to the rows
    // there are.
    const SInt32 rows = rowsof(list);
    if (listscroll(s) > rows) setlistscroll(s, rows);
    if (listscroll(s) > 0) LScroll(0, listscroll(s), list);
    return list;
}

void GetTextState(TextState* state) {
    const GrafPtr port = GetQDPort();
    state->font = GetPortTextFont(port);
    state->face = SInt16(GetPortTextFace(port));
    state->mode = GetPortTextMode(port);
    state->size = GetPortTextSize(port);
    GetForeColor(&state->fore);
}

void SetTextState(const TextState* state) {
    TextFont(state->font);
    TextFace(state->face);
    TextMode(state->mode);
    TextSize(state->size);
    RGBForeColor(&state->fore);
}

void drawthelist(spot* part, Handle, SInt16) {
    spot& s = *part;
    const WindowRef window = mainglobals.curwind.window;
    if (!window || !IsValidWindowPtr(window) || !islist(part)) return;
    if (!livelist(s)) forcelistload(part, 0);
    const ListHandle list = livelist(s);
    if (!list) return;
    setcellsize(part);
    // Drawn into the current port: the window, or the world the card is
    // composed in.
    GrafPtr port{};
    GetPort(&port);
    TextStateGuard text;
    {
        DrawStateGuard state;
        uselook(lookof(s));
        PenNormal();
        const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
        RGBForeColor(&black);
        RGBBackColor(&white);
        SetListPort(list, port);
        const Rect view = listview(s);
        SetListViewBounds(list, &view);
        LSetDrawingMode(true, list);
        PublishedList published(s, list);
        (void)SetThemeBackground(kThemeBrushDocumentWindowBackground, 32, true);
        BackColor(whiteColor);
        if ((s.flags & spotautodim) && windowinactive(window)) (void)SetThemePen(kThemeBrushPopupArrowInactive, 32, true);
        EraseRect(&view);
        keeplastpagefull(s, list, view, true);
        LUpdate(RgnHandle{}, list);
        LSetDrawingMode(false, list);
        (void)SetThemeBackground(getheme(&mainglobals.curwind), 32, true);
    }
    if (s.flags & spotshowframe) {
        Rect frame = s.rect;
        if (spotframed(s)) InsetRect(&frame, 1, 1);
        myDrawThemeEditTextFrame(&frame, IsWindowHilited(window), &s);
    }
    if (s.style == stylescrolllist) {
        const Rect view = listview(s);
        const SInt32 height = cellheight(list), rows = rowsof(list);
        const SInt32 hidden = std::max<SInt32>(0, rows * height - (view.bottom - view.top));
        const SInt32 maximum = (hidden + height - 1) / height;
        // The rows the view shows whole: the view size the list's own bar has.
        const SInt32 shown = std::max<SInt32>(1, (view.bottom - view.top) / height);
        Rect bar;
        controlrect(&s, &bar);
        drawclassicscrollbar(bar, std::min<SInt32>(firstvisible(list), maximum), maximum, shown,
                             IsWindowHilited(window));
    }
}

SInt16 activatethelist(spot* part, Point where, bool* scrolled, SInt16 mode) {
    spot& s = *part;
    if (scrolled) *scrolled = false;
    const WindowRef window = mainglobals.curwind.window;
    const ListHandle list = livelist(s);
    if (!window || !IsValidWindowPtr(window) || !list) return 0;
    setcellsize(part);
    const GrafPtr port = GetWindowPort(window);
    PortGuard guard(port);
    TextStateGuard text;
    DrawStateGuard state;
    Rect inside = s.rect;
    InsetRect(&inside, 1, 1);
    inside.right = SInt16(inside.right + 1);
    ClipGuard clip(inside);
    uselook(lookof(s));
    SetListPort(list, port);
    const Rect view = listview(s);
    SetListViewBounds(list, &view);
    const SInt16 before = listscroll(s);
    (void)SetThemeBackground(kThemeBrushDocumentWindowBackground, 32, true);
    PublishedList published(s, list);
    LSetDrawingMode(true, list);
    if (listflags(s) & 0x100) {
        BackColor(whiteColor);
        LUpdate(RgnHandle{}, list);
    }
    const ControlRef bar = s.style == stylescrolllist ? GetListVerticalScrollBar(list) : ControlRef();
    if (bar) {
        Rect r;
        controlrect(&s, &r);
        SetControlBounds(bar, &r);
        (void)SetControlVisibility(bar, true, true);
    }
    // Resident external code may take the click instead.
    if (!sendxrtnevent(window, hooklistclick, &mainglobals.event)) {
        if (mode == 1) (void)PostEvent(mouseUp, 0);
        (void)LClick(where, mainglobals.event.modifiers, list);
    }
    (void)SetThemeBackground(getheme(&mainglobals.curwind), 32, true);
    if (bar) {
        (void)SetControlVisibility(bar, false, false);
        setlistscroll(s, firstvisible(list));
        if (scrolled) *scrolled = listscroll(s) != before;
    }
    BackColor(whiteColor);
    LSetDrawingMode(false, list);
    InvalWindowRect(window, &s.rect);
    const Cell last = LLastClick(list);
    // A click below the last row selects nothing.
    if (!(last.v >= 0 && last.v < rowsof(list)) && PtInRect(where, &view)) deselectall(list);
    return SInt16(dclick(where, TickCount()) ? 1 : 0);
}

void setlistmode(spot* part, bool on, UInt16 style) {
    spot& s = *part;
    if (s.cls != classfield) return;
    if (on) {
        const bool waslist = s.style == stylelistfield || s.style == stylescrolllist;
        disposelist(s);
        if (style) s.style = style;
        if (!waslist) {
            setspotarea<UInt32>(s, 4, 0);
        }
        forcelistload(part, 0);
        return;
    }
    if (islist(part)) disposelist(s);
}

void cleanlist() {
    windloc& w = mainglobals.curwind;
    for (Handle parts : {w.cardspots, w.backspots}) {
        if (!parts) continue;
        for (Size i = 0; i < spotcount(parts); ++i) {
            spot s = getspot(parts, i);
            if (!islist(&s)) continue;
            const ListHandle list = livelist(s);
            if (!list) continue;
            LScroll(0, -SInt32(listscroll(s)), list);
            setlistscroll(s, 0);
            deselectall(list);
            putspot(parts, i, s);
        }
    }
}

void updateclicktime(spot* part) {
    if (!islist(part)) return;
    if (const ListHandle list = livelist(*part)) SetListClickTime(list, SInt32(TickCount()));
}

void MyListDefinition(SInt16 message, Boolean selected, Rect* cellRect, Cell, SInt32 dataOffset, SInt16 dataLength,
                      ListHandle list) {
    if ((message != lDrawMsg && message != lHiliteMsg) || !cellRect) return;
    const GrafPtr port = GetListPort(list);
    if (!port) return;
    PortGuard guard(port);
    ClipGuard clip(*cellRect);
    TextStateGuard text;
    DrawStateGuard state;
    PenNormal();
    const WindowRef window = GetListWindow(list);
    if (selected) {
        const bool inactive = window && windowinactive(window);
        (void)SetThemeBackground(inactive ? kThemeBrushSecondaryHighlightColor : kThemeBrushAlternatePrimaryHighlightColor,
                                 32, true);
        if (!inactive) ForeColor(whiteColor);
    } else {
        BackColor(whiteColor);
    }
    EraseRect(cellRect);
    FontInfo info{};
    GetFontInfo(&info);
    const SInt16 height = SInt16(cellRect->bottom - cellRect->top);
    MoveTo(SInt16(cellRect->left + 4), SInt16(cellRect->top + info.ascent + (height - info.ascent - info.descent) / 2));
    const std::span<const UInt8> data = GetListData(list);
    if (dataOffset < 0 || dataLength <= 0 || std::size_t(dataOffset) + std::size_t(dataLength) > data.size()) return;
    const UInt8* p = data.data() + dataOffset;
    const SInt16 room = SInt16(std::max(0, cellRect->right - cellRect->left - 5));
    if (TextWidth(p, 0, dataLength) <= room) {
        DrawText(p, 0, dataLength);
        return;
    }
    // Too wide: the longest beginning that fits with an ellipsis after it.
    const SInt16 ellipsis = CharWidth(0xC9);
    if (room < ellipsis) return;
    SInt16 n = 0;
    SInt16 width = 0;
    while (n < dataLength) {
        const SInt16 w = CharWidth(p[n]);
        if (width + w + ellipsis > room) break;
        width = SInt16(width + w);
        ++n;
    }
    DrawText(p, 0, n);
    DrawChar(0xC9);
}
