// listKey: a key typed into a list field as if the user pressed it. Letters
// select by type-ahead (the first row beginning with what was typed within
// 90 ticks); in scrolling list fields home, end, page up and down and the
// arrow keys move, the arrows repeating while their key is held.
#include "card/cardwindow.h"
#include "card/sessionpart.h"
#include "commands/syscom.h"
#include "files/dialogs.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/system.h"
#include "foundation/tokens.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/keyboard.h"
#include "platform/lists.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "render/fieldconfig.h"
#include "render/lists.h"
#include "render/spot.h"
#include "script/eval.h"
#include "script/objread.h"
#include "script/path.h"
#include "state/mainglobals.h"

#include <cctype>

namespace {

enum : UInt16 { listfield = 302, scrollinglist = 303 };
enum : UInt8 { keyhome = 1, keyend = 4, keybackspace = 8, keypageup = 11, keypagedown = 12 };
enum : UInt8 { keyleft = 28, keyright = 29, keyup = 30, keydown = 31 };
constexpr UInt32 typeaheadticks = 90;

// What was typed so far, and into which list.
struct typeahead {
    UInt8 typed[256]{};
    int count = 0;
    UInt32 last = 0;
    ListHandle list = 0;
} state;

// A list field keeps its list where a text field keeps its text record.
ListHandle fieldlist(const spot& s) { return ListHandle(s.textrec); }
bool islistfield(const spot& s) { return s.style == listfield || s.style == scrollinglist; }

SInt32 rowcount(ListHandle list) {
    ListBounds b;
    GetListDataBounds(list, &b);
    return b.bottom - b.top;
}
SInt32 firstselected(ListHandle list) {
    Cell c{};
    return LGetSelect(true, &c, list) ? c.v : -1;
}
SInt32 toprow(ListHandle list) {
    ListBounds visible;
    GetListVisibleCells(list, &visible);
    return visible.top;
}
SInt32 fullyvisible(ListHandle list) {
    Rect view;
    GetListViewBounds(list, &view);
    Point size{};
    GetListCellSize(list, &size);
    return size.v > 0 ? (view.bottom - view.top) / size.v : 0;
}
void select(ListHandle list, SInt32 row, bool on) {
    if (row >= 0 && row < rowcount(list)) LSetSelect(on, Cell{row, 0}, list);
}
void deselectall(ListHandle list) {
    for (Cell c{}; LGetSelect(true, &c, list); ++c.v) LSetSelect(false, c, list);
}

bool typeable(UInt8 key) {
    // Mac Roman's letters above ASCII count as letters.
    return key >= 0x80 || std::isalnum(key) || std::isspace(key) || std::ispunct(key) || key == keybackspace;
}

// One key: navigation or type-ahead. changed: the selection changed (the
// arrows always count); moved: the list scrolled. False when the command
// ends without redrawing.
bool keyaction(ListHandle list, UInt8 key, bool scrolling, bool* changed, bool* moved) {
    const bool command = (mainglobals.event.modifiers & cmdKey) != 0;
    if (scrolling) {
        const SInt32 page = fullyvisible(list);
        switch (key) {
        case keyhome: LScroll(0, -30000, list); *moved = true; return true;
        case keyend: LScroll(0, 30000, list); *moved = true; return true;
        case keypageup: LScroll(0, -page, list); *moved = true; return true;
        case keypagedown: LScroll(0, page, list); *moved = true; return true;
        case keyleft:
        case keyup:
        case keyright:
        case keydown: {
            const bool back = key == keyleft || key == keyup;
            const SInt32 rows = rowcount(list), first = firstselected(list);
            if (command) {
                select(list, first, false);
                select(list, back ? 0 : rows - 1, true);
            } else if (first < 0) {
                select(list, back ? rows - 1 : 0, true);
            } else if (back ? first > 0 : first < rows - 1) {
                select(list, first, false);
                select(list, back ? first - 1 : first + 1, true);
            }
            *changed = true;
            return true;
        }
        default: break;
        }
    }
    if (!typeable(key)) return false;
    if (state.list != list) {
        state.count = 0;
        state.list = list;
    }
    const UInt32 now = TickCount();
    if (key == keybackspace) {
        if (state.count > 0) --state.count;
    } else {
        if (state.count >= 255) {
            VLBeep();
            state.count = 0;
            return false;
        }
        if (now - state.last > typeaheadticks) state.count = 0;
        state.typed[state.count++] = key;
    }
    state.last = now;
    const SInt32 before = firstselected(list);
    const Boolean drawing = GetListDrawingMode(list);
    LSetDrawingMode(false, list);
    deselectall(list);
    LSetDrawingMode(drawing, list);
    Cell found{};
    if (!LSearch(state.typed, SInt16(state.count), PlistRTasklistmatchproc, &found, list)) {
        VLBeep();
        select(list, before >= 0 ? before : 0, true);
        return false;
    }
    LSetSelect(true, found, list);
    *changed = found.v != before;
    return true;
}

// The virtual key of an arrow key's character; 0 for other keys.
UInt16 arrowkey(UInt8 key) {
    switch (key) {
    case keyleft: return kVKLeftArrow;
    case keyright: return kVKRightArrow;
    case keyup: return kVKUpArrow;
    case keydown: return kVKDownArrow;
    default: return 0;
    }
}

// Whether the key is still held after a wait of ticks, asking the host for
// input each tick.
bool heldafter(UInt16 vkey, int ticks) {
    for (int i = 0; i < ticks; ++i) {
        if (!isPressed(vkey)) return false;
        velevents::pump(1);
    }
    return isPressed(vkey) != 0;
}

struct refguard {
    objread* r;
    ~refguard() { writeobj(r); }
};

// Redraws the list after a change: a scrolling list shows its first
// selected row and keeps its top row as its scroll. The field is drawn as the
// card draws it, in its window, which is then flushed: the list itself draws
// wherever the card last drew it.
void redraw(objread& ref, bool changed) {
    if (ref.partindex < 0 || ref.partindex >= spotcount(ref.partlist)) return;
    spot part = getspot(ref.partlist, ref.partindex);
    if (!islistfield(part)) return;
    const ListHandle list = fieldlist(part);
    if (part.style == scrollinglist) {
        const SInt32 first = firstselected(list), top = toprow(list), shown = fullyvisible(list);
        if (changed && first >= 0) {
            if (first < top)
                LScroll(0, first - top, list);
            else if (shown > 0 && first >= top + shown)
                LScroll(0, first - (top + shown - 1), list);
        }
        setfieldscroll(&part, toprow(list));
    }
    putspot(ref.partlist, ref.partindex, part);
    drawread(&ref);
}

} // namespace

SInt16 comlistkey(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    objread ref{};
    SInt32 used = 0;
    if (scanobj(path, atoms + 1, text, vars, &used, &ref)) return 0;
    refguard guard{&ref};
    const WindowRef window = ref.location.window;
    if (ref.kind != objpart || !window || !IsValidWindowPtr(window)) return 0;
    spot part = getspot(ref.partlist, ref.partindex);
    if (!islistfield(part)) return 0;
    if (!IsValidList(fieldlist(part))) {
        forcelistload(&part, 0);
        putspot(ref.partlist, ref.partindex, part);
        if (!IsValidList(fieldlist(part))) return 0;
    }
    const atom* a = atoms + 1 + used;
    if (a->token != tkcomma) return errnocomma;
    fred value{};
    if (expression(path, const_cast<atom*>(a + 1), text, vars, &used, &value)) return 0;
    Str255 key;
    const SInt16 err = fredtostring(&value, key);
    disposfred(&value);
    if (err) return err;
    if (key[0] == 0) return 0;
    const ListHandle list = fieldlist(part);
    const bool scrolling = part.style == scrollinglist;
    // A held arrow key repeats after "clickList", whose handler may delete
    // the field (or a part below it) or change it: the field is found again.
    const sessionpart held(window, ref.partlist, ref.partindex);
    objread at = ref;
    for (int pass = 0;; ++pass) {
        bool changed = false, moved = false;
        if (!keyaction(list, key[1], scrolling, &changed, &moved)) return 0;
        if (changed || moved) redraw(at, changed);
        if (changed) {
            static const UInt8 clicklist[] = "\x09" "clickList";
            if (OSErr status = spotsend(0, at.partlist, at.partindex, clicklist, window)) return SInt16(status);
            Handle parts{};
            SInt16 index = -1;
            if (!held.find(&parts, &index) || fieldlist(getspot(parts, index)) != list) return 0;
            at.partlist = parts;
            at.partindex = index;
        }
        const UInt16 vkey = arrowkey(key[1]);
        if (!vkey || !scrolling || !heldafter(vkey, pass == 0 ? 10 : 2)) return 0;
        FlushEvents(autoKeyMask, 0);
    }
}
