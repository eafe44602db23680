// List boxes: a control that owns a list of the List Manager. The list's
// view is the control's bounds less a one-pixel frame and the room of its
// scroll bars, which are embedded in the control so that they go, hide and
// move with it.
#include "platform/appearance.h"
#include "platform/controls/internal.h"
#include "platform/resources.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"

#include <algorithm>

namespace velcontrols {

namespace {

constexpr SInt16 barroom = 15;  // the List Manager's scroll bar width

Rect viewof(const Rect& bounds, bool vertical, bool horizontal) {
    Rect v{SInt16(bounds.top + 1), SInt16(bounds.left + 1), SInt16(bounds.bottom - 1), SInt16(bounds.right - 1)};
    if (vertical) v.right = SInt16(bounds.right - barroom);
    if (horizontal) v.bottom = SInt16(bounds.bottom - barroom);
    return v;
}

SInt16 be16(std::span<const UInt8> b, size_t at) { return SInt16(UInt16(b[at] << 8 | b[at + 1])); }

} // namespace

bool parseldes(std::span<const UInt8> bytes, ListDescription& out) {
    // version, rows, columns, cell height, cell width (16 bits each), vertical scroll and a filler,
    // horizontal scroll and a filler, the definition's id, the grow box.
    if (bytes.size() < 17) return false;
    ListDescription d;
    d.rows = std::max<SInt16>(0, be16(bytes, 2));
    d.columns = std::max<SInt16>(0, be16(bytes, 4));
    d.cellheight = std::max<SInt16>(0, be16(bytes, 6));
    d.cellwidth = std::max<SInt16>(0, be16(bytes, 8));
    d.vertscroll = bytes[10] != 0;
    d.horizscroll = bytes[12] != 0;
    d.ldefid = be16(bytes, 14);
    d.growbox = bytes[16] != 0;
    out = d;
    return true;
}

// The list's view follows the control's bounds.
void placelist(Control& c) {
    if (!c.list) return;
    const bool vertical = GetListVerticalScrollBar(c.list) != 0, horizontal = GetListHorizontalScrollBar(c.list) != 0;
    const Rect view = viewof(c.bounds, vertical, horizontal);
    if (view.bottom > view.top && view.right > view.left) SetListViewBounds(c.list, &view);
}

// Draws the list box into the current port: the list's cells and bars drawn there, then its frame.
void drawlistbox(Control& c, bool active) {
    if (c.list && IsValidList(c.list)) {
        GrafPtr current = GetQDPort();
        const GrafPtr own = GetListPort(c.list);
        SetListPort(c.list, current);
        Rect view;
        GetListViewBounds(c.list, &view);
        EraseRect(&view);
        LActivate(active, c.list);
        LUpdate(RgnHandle{}, c.list);
        if (IsValidList(c.list)) SetListPort(c.list, own);
    }
    DrawThemeListBoxFrame(&c.bounds, active ? kThemeStateActive : kThemeStateInactive);
}

// A press in the list box: the list tracks it.
ControlPartCode tracklistbox(ControlRef control, Point where, UInt16 modifiers) {
    Control* c = find(control);
    if (!c || !c->list) return kControlNoPart;
    const ListHandle list = c->list;
    const bool twice = LClick(where, modifiers, list);
    if (!(c = find(control))) return kControlNoPart;
    c->doubleclick = twice;
    return kControlListBoxPart;
}

} // namespace velcontrols

using velcontrols::Control;

OSStatus CreateListBoxControl(WindowRef window, const Rect* bounds, Boolean autoSize, SInt16 numRows,
                              SInt16 numColumns, Boolean horizScroll, Boolean vertScroll, SInt16 cellHeight,
                              SInt16 cellWidth, Boolean hasGrowSpace, const ListDefSpec* listDef,
                              ControlRef* outControl) {
    if (outControl) *outControl = 0;
    if (!bounds || numRows < 0 || numColumns < 0) return paramErr;
    if (listDef && listDef->defType != kListDefStandardTextType &&
        !(listDef->defType == kListDefUserProcType && listDef->userProc))
        return paramErr;
    Rect box = *bounds;
    Rect view = velcontrols::viewof(box, vertScroll, horizScroll);
    if (view.bottom <= view.top || view.right <= view.left) return paramErr;
    ControlRef ref = 0;
    Control* c = velcontrols::makecontrol(window, &box, ControlKindCode::listbox, &ref);
    if (!c) return paramErr;
    const ListBounds data{0, 0, numRows, std::max<SInt16>(1, numColumns)};
    const ListDefProcPtr definition =
        listDef && listDef->defType == kListDefUserProcType ? listDef->userProc : ListDefProcPtr{};
    const ListHandle list = [&] {
        PortGuard guard(GetWindowPort(window));
        return LNew(&view, &data, Point{cellHeight, cellWidth}, definition, window, true, hasGrowSpace, horizScroll,
                    vertScroll);
    }();
    if (!list || !(c = velcontrols::find(ref))) {
        if (list) LDispose(list);
        DisposeControl(ref);
        return memFullErr;
    }
    c->list = list;
    if (autoSize) {
        // A whole number of rows: the box shrinks to the last row that shows in full.
        Point cell;
        GetListCellSize(list, &cell);
        const SInt16 rows = SInt16(std::max(1, (view.bottom - view.top) / std::max<int>(1, cell.v)));
        c->bounds.bottom = SInt16(c->bounds.bottom - ((view.bottom - view.top) - rows * cell.v));
        velcontrols::placelist(*c);
    }
    for (ControlRef bar : {GetListVerticalScrollBar(list), GetListHorizontalScrollBar(list)})
        if (bar) EmbedControl(bar, ref);
    if (outControl) *outControl = ref;
    return noErr;
}

namespace velcontrols {

ControlRef newlistbox(WindowRef window, const Rect& bounds, bool autosize, SInt16 ldesid, bool visible,
                      SRefCon refcon, const std::string& title) {
    ListDescription d;
    if (Handle h = GetResource(FOUR_CHAR_CODE("ldes"), ldesid)) {
        Size size = 0;
        const UInt8* bytes = derefreadsize(h, &size);
        ListDescription read;
        // A damaged description counts as missing: the defaults stand.
        if (bytes && parseldes(std::span<const UInt8>(bytes, size_t(std::max<Size>(0, size))), read)) d = read;
        ReleaseResource(h);
    }
    ControlRef ref = 0;
    if (CreateListBoxControl(window, &bounds, autosize, d.rows, std::max<SInt16>(1, d.columns), d.horizscroll,
                             d.vertscroll, d.cellheight, d.cellwidth, d.growbox, nullptr, &ref) != noErr)
        return 0;
    if (Control* c = find(ref)) {
        c->refcon = refcon;
        c->title = title;
        if (!visible) SetControlVisibility(ref, false, false);
    }
    return ref;
}

} // namespace velcontrols
