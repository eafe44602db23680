// Keys typed to controls and the keyboard focus moving between them.
#include "platform/clock.h"
#include "platform/controls/internal.h"
#include "platform/events.h"
#include "platform/menus.h"
#include "platform/textutils.h"

#include <algorithm>
#include <cstdint>

namespace velcontrols {

namespace {

// Turns typed keys into changes of a control and moves the keyboard focus from control to control.
// HandleControlKey checks the control's state, lets a key filter change or block the key, then
// passes it to the handler of the control's kind, which answers the part it acted on or
// kControlNoPart for a key it does not use. Handlers that change a value or run a procedure look
// the control up again by id, since such a call may dispose it. Focus moves follow the drawing
// order from windowcontrols and end in SetKeyboardFocus.
enum : SInt16 {
    keyhome = 1, keyend = 4, keybackspace = 8, keypageup = 11, keypagedown = 12, keyleft = 28, keyright = 29,
    keyup = 30, keydown = 31, keydelete = 127,
};

// Characters typed within this many ticks of the one before add to a list box's type-ahead.
constexpr UInt32 typeaheadticks = 60;

// Looks at the kind alone: panes and custom controls opt in through their feature bit, and kinds
// such as buttons and sliders are passed over by the focus. Whether the control can take keys at
// the moment is added by takes.
bool focusable(const Control& c) {
    switch (c.kind) {
        case ControlKindCode::edittext:
        case ControlKindCode::listbox:
        case ControlKindCode::databrowser: return true;
        case ControlKindCode::userpane:
        case ControlKindCode::custom: return (c.features & kControlSupportsFocus) != 0;
        default: return false;
    }
}

bool takes(ControlRef ref) {
    Control* c = find(ref);
    return c && focusable(*c) && IsControlVisible(ref) && IsControlActive(ref) && IsControlEnabled(ref);
}

// Type-ahead: the cell's bytes begin with the typed ones, case aside.
SInt16 beginswith(const void* cell, const void* typed, SInt16 celllength, SInt16 typedlength) {
    // The answer is 0 for a match and 1 otherwise, as LSearch expects of its comparison. A cell
    // shorter than the typed text is refused before the loop, so the loop stays within the cell's
    // bytes: "ap" matches "Apple" on two bytes, but "apples" does not.
    if (celllength < typedlength || typedlength <= 0) return 1;
    const UInt8* upper = MacRomanUpperTable();
    const UInt8* a = static_cast<const UInt8*>(cell);
    const UInt8* b = static_cast<const UInt8*>(typed);
    for (SInt16 i = 0; i < typedlength; ++i)
        if (upper[a[i]] != upper[b[i]]) return 1;
    return 0;
}

// Selects one row of a single-column list alone and scrolls it into view.
void selectonly(ListHandle list, SInt32 row) {
    Cell at{};
    // LGetSelect moves the cell to the next selected one at or after it, so LNextCell has to step
    // past each hit. Without that step the row being kept would be found again and again and the
    // loop would not end.
    while (LGetSelect(true, &at, list)) {
        if (at.v != row) LSetSelect(false, at, list);
        if (!LNextCell(true, true, &at, list)) break;
    }
    LSetSelect(true, Cell{row, 0}, list);
    LAutoScroll(list);
}

ControlPartCode listkey(Control& c, SInt16 charCode, UInt16 modifiers) {
    const ListHandle list = c.list;
    if (!list || !IsValidList(list)) return kControlNoPart;
    ListBounds data, shown;
    GetListDataBounds(list, &data);
    GetListVisibleCells(list, &shown);
    const SInt32 rows = data.bottom, visible = std::max<SInt32>(1, shown.bottom - shown.top);
    switch (charCode) {
        case keyhome: LScroll(0, -rows, list); return kControlListBoxPart;
        case keyend: LScroll(0, rows, list); return kControlListBoxPart;
        // A page is one row less than the view shows, so a row of the old page stays in sight: 10
        // visible rows move by 9. A view of one row still moves by 1.
        case keypageup: LScroll(0, -(visible - 1 > 0 ? visible - 1 : 1), list); return kControlListBoxPart;
        case keypagedown: LScroll(0, visible - 1 > 0 ? visible - 1 : 1, list); return kControlListBoxPart;
        case keyup:
        case keydown: {
            // An empty list uses up the key without selecting. The return also protects the clamp
            // below, whose upper limit would be -1.
            if (rows == 0) return kControlListBoxPart;
            Cell first{};
            const bool any = LGetSelect(true, &first, list);
            SInt32 row;
            // Command goes straight to the first or last row. With nothing selected, up starts at
            // the last row and down at the first. Otherwise the step counts from the first
            // selected row and stops at the ends: in 5 rows, down from row 4 stays at 4.
            if (modifiers & cmdKey) row = charCode == keyup ? 0 : rows - 1;
            else if (!any) row = charCode == keyup ? rows - 1 : 0;
            else row = std::clamp<SInt32>(first.v + (charCode == keyup ? -1 : 1), 0, rows - 1);
            selectonly(list, row);
            return kControlListBoxPart;
        }
        default: break;
    }
    if (charCode < 32 && charCode != keybackspace) return kControlNoPart;
    const UInt32 now = TickCount();
    if (charCode == keybackspace) {
        if (!c.typed.empty()) c.typed.pop_back();
    } else {
        // The unsigned difference stays right when the tick count wraps. A key 60 ticks after the
        // last one still adds to the word, and one after 61 ticks starts a new word, as does a
        // word that has reached 255 bytes.
        if (now - c.typedtick > typeaheadticks || c.typed.size() >= 255) c.typed.clear();
        c.typed.push_back(char(charCode));
    }
    c.typedtick = now;
    if (c.typed.empty()) return kControlListBoxPart;
    Cell found{0, 0};
    const std::string typed = c.typed;
    if (LSearch(typed.data(), SInt16(typed.size()), beginswith, &found, list)) selectonly(list, found.v);
    return kControlListBoxPart;
}

ControlPartCode edittextkey(Control& c, SInt16 charCode, UInt16 modifiers) {
    if (!editkey(c.text, c.selstart, c.selend, charCode, modifiers)) return kControlNoPart;
    redraw(c.ref);
    return kControlEditTextPart;
}

ControlPartCode arrowskey(Control& c, SInt16 charCode) {
    if (charCode != keyup && charCode != keydown) return kControlNoPart;
    // The sum is made in 64 bits and clamped before it is narrowed, so a value near the 32-bit
    // limit stops at the maximum instead of wrapping. The action runs after the change and so sees
    // the new value.
    const std::int64_t step = charCode == keyup ? std::int64_t(c.increment) : -std::int64_t(c.increment);
    const ControlPartCode part = charCode == keyup ? kControlUpButtonPart : kControlDownButtonPart;
    const ControlRef ref = c.ref;
    const ControlActionProcPtr action = c.action;
    SetControl32BitValue(ref, SInt32(std::clamp<std::int64_t>(std::int64_t(c.value) + step, c.minimum, c.maximum)));
    if (action && find(ref)) action(ref, part);
    return part;
}

ControlPartCode popupkey(Control& c, SInt16 charCode) {
    if (charCode != keyup && charCode != keydown) return kControlNoPart;
    if (!c.menu || c.maximum < 1) return kControlNoPart;
    // The next enabled item that way; the popup stays when there is none.
    for (SInt32 item = c.value + (charCode == keyup ? -1 : 1); item >= 1 && item <= c.maximum;
         item += charCode == keyup ? -1 : 1) {
        if (!IsMenuItemEnabled(c.menu, MenuItemIndex(item))) continue;
        SetControl32BitValue(c.ref, item);
        return kControlMenuPart;
    }
    return kControlNoPart;
}

ControlPartCode barkey(Control& c, SInt16 charCode) {
    ControlPartCode part;
    switch (charCode) {
        case keyup:
        case keyleft: part = kControlUpButtonPart; break;
        case keydown:
        case keyright: part = kControlDownButtonPart; break;
        case keypageup: part = kControlPageUpPart; break;
        case keypagedown: part = kControlPageDownPart; break;
        default: return kControlNoPart;
    }
    // A scroll bar's value is left to its action procedure, which is told the part. A slider moves
    // itself first and then reports the part. The action is read from a fresh lookup, since
    // setting the value may have run code that disposed the control.
    const ControlRef ref = c.ref;
    if (c.kind == ControlKindCode::slider) {
        // A slider steps itself: by one, or a tenth of its range for the pages.
        const std::int64_t page = std::max<std::int64_t>(1, (std::int64_t(c.maximum) - c.minimum) / 10);
        // A range of 0 to 100 pages by 10. In a range of 0 to 5 a tenth would round to 0, so the
        // page is raised to 1 and the key still moves the thumb.
        const std::int64_t step = part == kControlUpButtonPart ? -1 : part == kControlDownButtonPart ? 1
                                  : part == kControlPageUpPart ? -page : page;
        SetControl32BitValue(ref, SInt32(std::clamp<std::int64_t>(std::int64_t(c.value) + step, c.minimum, c.maximum)));
        if (!(find(ref))) return part;
    }
    if (Control* now = find(ref); now && now->action) now->action(ref, part);
    return part;
}

} // namespace

bool editkey(std::string& text, SInt16& selstart, SInt16& selend, SInt16 charCode, UInt16 modifiers) {
    // From here on 0 <= selstart <= selend <= length <= 32767 holds, which the edits below rely
    // on. The end is clamped against the start already clamped, so a reversed selection of 5 to 2
    // becomes a caret at 5.
    const SInt16 length = SInt16(std::min<size_t>(text.size(), 32767));
    if (text.size() > size_t(length)) text.resize(size_t(length));
    selstart = std::clamp<SInt16>(selstart, 0, length);
    selend = std::clamp<SInt16>(selend, selstart, length);
    const bool shift = (modifiers & shiftKey) != 0;
    auto replace = [&](SInt16 from, SInt16 to, const std::string& with) {
        // Room is counted after the replaced bytes are gone: a full text of 32767 bytes refuses a
        // letter at a caret, but takes it when 3 bytes are selected.
        if (with.size() > size_t(32767 - (length - (to - from)))) return;  // no room: the key is dropped
        text.replace(size_t(from), size_t(to - from), with);
        selstart = selend = SInt16(from + SInt16(with.size()));
    };
    switch (charCode) {
        case keybackspace:
            if (selstart != selend) replace(selstart, selend, "");
            else if (selstart > 0) replace(SInt16(selstart - 1), selstart, "");
            return true;
        case keydelete:
            if (selstart != selend) replace(selstart, selend, "");
            else if (selend < length) replace(selstart, SInt16(selend + 1), "");
            return true;
        case keyleft:
            // Without shift a selection collapses to its left end and the caret does not move
            // further: 3 to 7 becomes 3, while a caret at 3 goes to 2.
            if (shift) selstart = SInt16(std::max(0, selstart - 1));
            else selstart = selend = selstart != selend ? selstart : SInt16(std::max(0, selstart - 1));
            return true;
        case keyright:
            if (shift) selend = SInt16(std::min<int>(length, selend + 1));
            else selstart = selend = selstart != selend ? selend : SInt16(std::min<int>(length, selend + 1));
            return true;
        case keyhome:
            if (shift) selstart = 0; else selstart = selend = 0;
            return true;
        case keyend:
            if (shift) selend = length; else selstart = selend = length;
            return true;
        case keyup:
        case keydown: return false;
        default: break;
    }
    // Accepted codes fit one byte. Command keys and control characters answer false with the text
    // untouched, so the caller can use them otherwise.
    if (charCode < 32 || charCode > 255 || (modifiers & cmdKey)) return false;
    replace(selstart, selend, std::string(1, char(charCode)));
    return true;
}

} // namespace velcontrols

using velcontrols::Control;
using velcontrols::find;

ControlPartCode HandleControlKey(ControlRef control, SInt16 keyCode, SInt16 charCode, UInt16 modifiers) {
    Control* c = find(control);
    if (!c || !IsControlVisible(control) || !IsControlActive(control) || !IsControlEnabled(control))
        return kControlNoPart;
    if (c->keyfilter && (c->kind == ControlKindCode::edittext || c->kind == ControlKindCode::listbox)) {
        const ControlKeyFilterProcPtr filter = c->keyfilter;
        // The filter gets pointers to this call's own copies, so a key it rewrites is the one
        // dispatched below. It may also dispose the control, hence the new lookup.
        if (filter(control, &keyCode, &charCode, &modifiers) == kControlKeyFilterBlockKey) return kControlNoPart;
        if (!(c = find(control))) return kControlNoPart;
    }
    switch (c->kind) {
        case ControlKindCode::edittext: return velcontrols::edittextkey(*c, charCode, modifiers);
        case ControlKindCode::listbox: return velcontrols::listkey(*c, charCode, modifiers);
        case ControlKindCode::littlearrows: return velcontrols::arrowskey(*c, charCode);
        case ControlKindCode::popupbutton:
        case ControlKindCode::popupgroupbox: return velcontrols::popupkey(*c, charCode);
        case ControlKindCode::scrollbar:
        case ControlKindCode::slider: return velcontrols::barkey(*c, charCode);
        case ControlKindCode::userpane:
            return c->paneKey ? c->paneKey(control, keyCode, charCode, modifiers) : ControlPartCode(kControlNoPart);
        case ControlKindCode::custom: {
            if (!c->defproc) return kControlNoPart;
            ControlKeyDownRec rec{modifiers, keyCode, charCode};
            return ControlPartCode(c->defproc(c->varcode, control, kControlMsgKeyDown, reinterpret_cast<intptr_t>(&rec)));
        }
        default: return kControlNoPart;
    }
}

namespace {
OSErr movefocus(WindowRef window, bool forward) {
    std::vector<ControlRef> all = velcontrols::windowcontrols(window);
    if (all.empty()) return errCouldntSetFocus;
    // Reversing the list lets the same forward search serve both directions.
    if (!forward) std::reverse(all.begin(), all.end());
    ControlRef current = 0;
    GetKeyboardFocus(window, &current);
    auto at = std::find(all.begin(), all.end(), current);
    // From the control after the focus, or from the first when there is none.
    const size_t start = at == all.end() ? 0 : size_t(at - all.begin()) + 1;
    // The search wraps and reaches the focused control last: with 4 controls and the focus at
    // index 2 it tries 3, 0, 1, 2. A window with a single control that takes keys therefore
    // focuses it again instead of failing.
    for (size_t k = 0; k < all.size(); ++k) {
        const ControlRef next = all[(start + k) % all.size()];
        if (velcontrols::takes(next)) {
            Control* c = find(next);
            return SetKeyboardFocus(window, next, c->kind == ControlKindCode::edittext ? kControlEditTextPart
                                                  : c->kind == ControlKindCode::listbox ? kControlListBoxPart
                                                                                          : kControlFocusNextPart);
        }
    }
    return errCouldntSetFocus;
}
} // namespace

OSErr AdvanceKeyboardFocus(WindowRef window) { return movefocus(window, true); }
OSErr ReverseKeyboardFocus(WindowRef window) { return movefocus(window, false); }
OSErr ClearKeyboardFocus(WindowRef window) { return SetKeyboardFocus(window, 0, kControlFocusNoPart); }
