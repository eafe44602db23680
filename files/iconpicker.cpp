// The icon picker of ask icon (dialog 1400): a grid of the icons of the
// project, of the shared project and of the system, one layer each, with its
// scroll bar, keys, wheel and description line; the answer names the icon by
// id (or system type), kind and project.
#include "files/dialogframe.h"
#include "files/dialogparse.h"
#include "files/dialogs.h"

#include "foundation/errors.h"
#include "foundation/flush.h"
#include "shell/menubar.h"
#include "foundation/texthand.h"
#include "foundation/variables.h"
#include "platform/appearance.h"
#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/cursors.h"
#include "platform/eventhandlers.h"
#include "platform/icons.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/textedit.h"
#include "platform/screen.h"
#include "platform/windows.h"
#include "state/mainglobals.h"
#include "storage/directory.h"
#include "script/objread.h"
#include "storage/recfields.h"
#include "storage/records.h"
#include "storage/resbyteorder.h"
#include "storage/star.h"
#include "storage/vir.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>


namespace {

constexpr OSType kindICON = FOUR_CHAR_CODE("ICON"), kindcicn = FOUR_CHAR_CODE("cicn"),
                 kindicns = FOUR_CHAR_CODE("icns");
// Number of the record holding a project's resource index, which buildlow walks.
constexpr SInt32 resourceindex = 3;
// These must agree with grid: 230 - 70 = 160 is 4 rows of 40, and 422 - 22 = 400 is 10 columns of
// 40. Several places below use a literal 10 or 30 instead, so a change here has to be carried
// through to them.
constexpr int columns = 10, rows = 4, cell = 40;
constexpr Rect grid{70, 22, 230, 422};
constexpr Rect messagebox{45, 22, 65, 422};
// The buttons of the three layers are itemfirstlayer and the two items after it, 6 to 8.
constexpr SInt16 itemok = 1, itemcancel = 2, itemnone = 3, itemprompt = 4, itemfirstlayer = 6;

// One icon of a layer. A project's icon has project set and keeps its record held for as long as
// the entry lives; a system icon has a null project and no record, and that null is how the code
// tells the two apart.
struct Entry {
    SInt32 record = 0;
    UInt32 id = 0;  // resource id, or the system icon's type
    OSType kind = 0;
    RecordRef held;
    starfile* project = nullptr;
};

// selected is an index into entries, or -1 for none. scroll is the top row as saved when the layer
// was last left; while a layer is shown, the scroll bar has the current value.
struct Layer {
    std::vector<Entry> entries;
    SInt32 selected = -1;
    SInt16 scroll = 0;
};

// The one picker up at a time.
struct Picker {
    // The project's icons, the shared project's and the system's, in this order; shown is the
    // index of the one on screen.
    Layer layers[3];
    int shown = 0;
    DialogRef dialog;
    ControlRef bar;
    // Time and cell of the last click, from which the filter tells a double click; -1 matches no
    // cell.
    UInt32 lastclick = 0;
    SInt32 lastcell = -1;
} picker;

// Decides between two icons of one project with the same id: buildlow keeps the one with the
// higher number.
int rank(OSType kind) { return kind == kindicns ? 2 : kind == kindcicn ? 1 : 0; }

Layer& current() { return picker.layers[picker.shown]; }

// Rows needed, rounded up, less the 4 that fit: 57 icons take (57 + 9) / 10 = 6 rows, so the bar
// goes up to 2. With 40 icons or fewer it is 0.
SInt16 maxscroll(const Layer& l) { return SInt16(std::max<int>(0, (int(l.entries.size()) + 9) / 10 - rows)); }

// With scroll 1, index 23 is in row 2 - 1 = 1 and column 3, so its cell starts at top 70 + 40 =
// 110 and left 22 + 120 = 142. An index that is scrolled away gives a rectangle outside the grid.
Rect cellrect(int index, int scroll) {
    const int row = index / columns - scroll, col = index % columns;
    Rect r{SInt16(grid.top + row * cell), SInt16(grid.left + col * cell), SInt16(grid.top + (row + 1) * cell),
           SInt16(grid.left + (col + 1) * cell)};
    return r;
}

bool visiblecell(int index, int scroll) {
    const int row = index / columns - scroll;
    return row >= 0 && row < rows;
}

// Null when the record is absent, too short for an xresrec or of another kind; the size is tested
// before the fields are read. The handle is the record's own, so callers must neither change nor
// dispose it.
Handle xresdata(const Entry& e) {
    const Handle r = e.held.get();
    if (!r || GetHandleSize(r) < Size(sizeof(xresrec)) || recordkind(r) != kindxres) return Handle();
    return loadrec<xresrec>(derefread(r)).data;
}

bool active() {
    WindowRef window = GetDialogWindow(picker.dialog);
    ControlRef root;
    // A dialog without a root control is as active as its window.
    if (GetRootControl(window, &root) != noErr) return IsWindowHilited(window);
    return IsControlActive(root);
}

// Draws into a box of 40 - 2 * 4 = 32 pixels inside the cell and shows the selection by inverting
// one pixel beyond it. An 'ICON' is inverted after it is drawn, picture and all; the colour kinds
// are drawn on ground already inverted and so keep their colours. Inverting twice undoes itself,
// so the cell must have been erased before.
void drawentry(const Entry& e, Rect box, bool selected) {
    Rect hilite = box;
    InsetRect(&hilite, -1, -1);
    InsetRect(&box, 4, 4);
    const IconTransformType transform = active() ? kTransformNone : kTransformDisabled;
    if (e.kind != kindICON && selected) InvertRect(&hilite);
    // An icon whose data cannot be drawn leaves its place empty.
    if (e.kind == kindICON) {
        if (Handle data = xresdata(e)) (void)PlotIconHandle(&box, kAlignAbsoluteCenter, transform, data);
    } else if (e.kind == kindcicn) {
        if (Handle data = xresdata(e)) {
            Handle copy = data;
            // The swap changes the data in place. Done on the record's own handle, it would be
            // undone by the next drawing, so it works on a copy.
            if (HandToHand(&copy) == noErr) {
                endianswapcicon(copy, 0);
                Size size = 0;
                const UInt8* bytes = derefreadsize(copy, &size);
                if (CIconHandle icon = NewCIconFromData(bytes, size)) {
                    (void)PlotCIconHandle(&box, kAlignAbsoluteCenter, transform, icon);
                    DisposeCIcon(icon);
                }
                DisposeHandle(copy);
            }
        }
    } else {
        IconRef ref{};
        OSErr err;
        // A system icon is looked up by its type, a project's is built from its bytes. Missing
        // data becomes an error, so that nothing is plotted and no reference is released.
        if (!e.project) {
            err = GetIconRef(0, kSystemIconsCreator, e.id, &ref);
        } else {
            Handle data = xresdata(e);
            Size size = 0;
            const UInt8* bytes = data ? derefreadsize(data, &size) : nullptr;
            err = bytes ? GetIconRefFromIconFamilyPtr(bytes, size, &ref) : OSErr(paramErr);
        }
        if (err == noErr) {
            // An icon with nothing above 16 pixels gets a box of 32 - 2 * 8 = 16 in the middle of
            // its cell instead of being scaled up.
            if (iconmaxsize(ref) == 16) InsetRect(&box, 8, 8);
            (void)PlotIconRef(&box, kAlignAbsoluteCenter, transform, 0, ref);
            ReleaseIconRef(ref);
        }
    }
    if (e.kind == kindICON && selected) InvertRect(&hilite);
}

// Redraws frame, cells and bar, taking the top row from the bar's own value. Whoever changes that
// value or the layer has to call this afterwards.
void drawicons() {
    PortGuard guard(GetDialogPort(picker.dialog));
    Rect outer = grid;
    InsetRect(&outer, -4, -4);
    outer.right = SInt16(outer.right + mainglobals.sbarwidth);
    EraseRect(&outer);
    Rect frame = grid;
    frame.right = SInt16(frame.right + 2 + mainglobals.sbarwidth);
    InsetRect(&frame, -2, -2);
    DrawThemeListBoxFrame(&frame, IsWindowHilited(GetDialogWindow(picker.dialog)) ? kThemeStateActive
                                                                                  : kThemeStateInactive);
    const Layer& l = current();
    const int scroll = GetControlValue(picker.bar);
    for (int k = 0; k < rows * columns; ++k) {
        // With scroll 2, place 13 of the grid is row 2 + 1 = 3 and column 3, so it shows icon 33.
        const int index = (scroll + k / columns) * columns + k % columns;
        const Rect box = cellrect(index, scroll);
        if (index >= int(l.entries.size())) {
            EraseRect(&box);
            continue;
        }
        drawentry(l.entries[std::size_t(index)], box, index == l.selected);
    }
    Draw1Control(picker.bar);
}

// Erases the selected cell and draws it anew with or without the highlight. Does nothing when no
// icon is selected or the selected one is scrolled out of view.
void invertsel(bool on) {
    const Layer& l = current();
    const int scroll = GetControlValue(picker.bar);
    if (l.selected < 0 || !visiblecell(l.selected, scroll)) return;
    PortGuard guard(GetDialogPort(picker.dialog));
    Rect box = cellrect(l.selected, scroll), wide = box;
    InsetRect(&wide, -1, -1);
    EraseRect(&wide);
    drawentry(l.entries[std::size_t(l.selected)], box, on);
}

// With nothing selected this is a string from the resources. A system icon gives creator and type;
// a project's gives kind, id and name, such as "cicn ID = 128  Star".
std::string description() {
    const Layer& l = current();
    if (l.selected < 0) {
        Str255 s;
        GetIndString(s, 1004, 16);
        return dialogframe::text(s);
    }
    const Entry& e = l.entries[std::size_t(l.selected)];
    char type[5] = {char(e.id >> 24), char(e.id >> 16), char(e.id >> 8), char(e.id), 0};
    if (!e.project) return std::string("icns Creator = 'macs', Type = '") + type + "'";
    char kind[5] = {char(e.kind >> 24), char(e.kind >> 16), char(e.kind >> 8), char(e.kind), 0};
    std::string name;
    if (const Handle r = e.held.get(); r && GetHandleSize(r) >= Size(sizeof(xresrec))) {
        const Handle n = loadrec<xresrec>(derefread(r)).name;
        if (n) name.assign(reinterpret_cast<const char*>(derefread(n)), std::size_t(GetHandleSize(n)));
    }
    // The id is kept unsigned but shown signed, as resource ids may be negative: -5 would
    // otherwise read 4294967291.
    return std::string(kind) + " ID = " + std::to_string(SInt32(e.id)) + "  " + name;
}

void drawmess() {
    PortGuard guard(GetDialogPort(picker.dialog));
    // The text stands 4 pixels above the line's rectangle: both are erased,
    // so that nothing of the text before is left above the new one.
    Rect box = messagebox;
    box.top = SInt16(box.top - 4);
    EraseRect(&box);
    box.bottom = SInt16(box.bottom - 4);
    DrawThemeTextBox(description(), kThemeSystemFont, active() ? kThemeStateActive : kThemeStateInactive, true, &box,
                     teFlushLeft);
}

// Callers may pass a row out of range, since it is held between 0 and the bar's maximum. Only the
// bar changes; the icons must be redrawn separately.
void setscroll(int value) {
    SetControlValue(picker.bar, SInt16(std::clamp<int>(value, 0, GetControlMaximum(picker.bar))));
}

// The order matters: the old layer's scroll is saved while current() still means that layer, and
// the bar gets its new maximum before setscroll, which clamps to it.
void showlayer(int layer) {
    current().scroll = GetControlValue(picker.bar);
    picker.shown = layer;
    for (int i = 0; i < 3; ++i) {
        ControlRef radio;
        if (GetDialogItemAsControl(picker.dialog, SInt16(itemfirstlayer + i), &radio) == noErr)
            SetControlValue(radio, i == layer ? 1 : 0);
    }
    SetControlMaximum(picker.bar, maxscroll(current()));
    // A selected icon has its row put at the top as far as the maximum allows, row 3 for icon 37;
    // otherwise the saved position comes back.
    setscroll(current().selected < 0 ? current().scroll : current().selected / 10);
    drawicons();
    drawmess();
}

// Moves the selection; redraws what changed.
void select(SInt32 index) {
    Layer& l = current();
    if (index == l.selected) return;
    // The old highlight must go while l.selected still names the old icon, because invertsel works
    // on whatever is selected at that moment.
    invertsel(false);
    l.selected = index;
    const int scroll = GetControlValue(picker.bar);
    const int row = index / columns;
    if (row < scroll) {
        setscroll(index / 10);
        drawicons();
    } else if (row >= scroll + rows) {
        // Brings the new row in as the last of the four: icon 57 gives (57 - 30) / 10 = 2, so rows
        // 2 to 5 show. drawicons draws the highlight itself, so invertsel is not needed here.
        setscroll(std::max<int>(index - 30, 0) / 10);
        drawicons();
    } else {
        invertsel(true);
    }
    drawmess();
}

} // namespace

// TrackControl calls this again and again while the mouse is held in an arrow or page part. A page
// is 3 rows, so one of the 4 rows stays in view.
void PdialogRTiconscroll(ControlRef control, ControlPartCode part) {
    const SInt16 v = GetControlValue(control);
    switch (part) {
    case kControlUpButtonPart:
        if (v >= 1) SetControlValue(control, SInt16(v - 1));
        break;
    case kControlDownButtonPart:
        if (v < GetControlMaximum(control)) SetControlValue(control, SInt16(v + 1));
        break;
    case kControlPageUpPart: SetControlValue(control, SInt16(v - 3)); break;
    case kControlPageDownPart: SetControlValue(control, SInt16(v + 3)); break;
    default: break;
    }
    drawicons();
}

// Only vertical turns scroll, and a positive delta moves towards the first row. The delay of 5
// ticks, a twelfth of a second, sets a limit to how fast events are taken.
OSStatus PiconRThandlemousewheelproc(EventHandlerCallRef, EventRef event, void*) {
    const velhandlers::wheel turned = velhandlers::wheelof(event, kEventMouseWheelAxisX);
    lockscreen();
    if (turned.axis == kEventMouseWheelAxisY) {
        setscroll(GetControlValue(picker.bar) - turned.delta);
        drawicons();
    }
    unlockscreen();
    QDFlushPortBuffer(GetDialogPort(picker.dialog), nullptr);
    Delay(5, nullptr);
    return noErr;
}

// Sees each event before the dialog does. True ends the MovableModalDialog call with *item as the
// item hit; false passes the event on, and it is set to nullEvent where it has been used up, so
// that the dialog does not act on it again.
Boolean PdialogRTfiltericon(DialogRef dialog, EventRecord* event, SInt16* item) {
    dlogcursor(dialog);
    WindowRef window = GetDialogWindow(dialog);
    Layer& l = current();
    switch (event->what) {
    case mouseDown: {
        PortGuard guard(GetWindowPort(window));
        Point local = event->where;
        GlobalToLocal(&local);
        ControlRef control;
        const ControlPartCode part = FindControl(local, window, &control);
        if (control == picker.bar && part) {
            mainglobals.trackctl = control;
            // An action procedure for the indicator is called without a part code, so
            // PdialogRTiconscroll cannot serve there. Dragging the thumb therefore redraws the
            // icons once, after the mouse is released.
            TrackControl(control, local, part == kControlIndicatorPart ? nullptr : PdialogRTiconscroll);
            mainglobals.trackctl = ControlRef();
            drawicons();
            event->what = nullEvent;
            return false;
        }
        if (control && part == kControlRadioButtonPart) {
            for (SInt16 i = 0; i < 3; ++i) {
                ControlRef radio;
                if (GetDialogItemAsControl(dialog, SInt16(itemfirstlayer + i), &radio) == noErr && radio == control) {
                    // Counts only when the mouse is released inside the button. Its value is not
                    // set here: run gets the item and lets showlayer set all three buttons.
                    if (TrackControl(control, local, nullptr)) {
                        *item = SInt16(itemfirstlayer + i);
                        event->what = nullEvent;
                        return true;
                    }
                }
            }
            return false;
        }
        if (!PtInRect(local, &grid)) return false;
        const int scroll = GetControlValue(picker.bar);
        // A click at h 150, v 120 with scroll 2 is in row (120 - 70) / 40 + 2 = 3 and column (150
        // - 22) / 40 = 3, so the index is 33.
        const SInt32 index = ((local.v - grid.top) / cell + scroll) * columns + (local.h - grid.left) / cell;
        event->what = nullEvent;
        // A click on an empty place past the last icon leaves the selection as it is.
        if (index >= SInt32(l.entries.size())) return false;
        const UInt32 now = TickCount();
        // The unsigned difference stays right even when the tick count wraps around between the
        // two clicks.
        const bool twice = index == picker.lastcell && now - picker.lastclick <= GetDblTime();
        picker.lastcell = index;
        picker.lastclick = now;
        select(index);
        if (twice) {
            *item = itemok;
            return true;
        }
        return false;
    }
    case keyDown:
    case autoKey: {
        const char c = char(event->message & 0xFF);
        const bool command = event->modifiers & cmdKey;
        // Only a first press can close the dialog or choose a layer; a repeating key goes straight
        // on to the moves below.
        if (event->what == keyDown) {
            if (keyabort(0, c)) {
                flashdefault(dialog);
                *item = itemok;
                return true;
            }
            if (c == 27 || (command && c == '.')) {
                *item = itemcancel;
                return true;
            }
            // Command-1 to Command-3 act as the layer buttons, '2' giving item 7, and drop the
            // selection of the layer now shown.
            if (command && c >= '1' && c <= '3') {
                invertsel(false);
                current().selected = -1;
                *item = SInt16(itemfirstlayer + (c - '1'));
                event->what = nullEvent;
                return true;
            }
        }
        const int scroll = GetControlValue(picker.bar);
        const SInt32 last = SInt32(l.entries.size()) - 1;
        SInt32 to = l.selected;
        // Home (1), End (4), Page Up (11) and Page Down (12) move only the view; the arrows 28 to
        // 31 move the selection, which takes the view along.
        switch (c) {
        case 1: setscroll(0); break;
        case 4: setscroll(GetControlMaximum(picker.bar)); break;
        case 11: setscroll(scroll - 4); break;
        case 12: setscroll(scroll + 4); break;
        case 28: if (l.selected > 0) to = l.selected - 1; break;
        case 29: if (l.selected >= 0 && l.selected < last) to = l.selected + 1; break;
        // Stops at the first icon: from 7, a row up would be -3 and becomes 0.
        case 30: if (l.selected >= 0) to = std::max<SInt32>(0, l.selected - 10); break;
        // With nothing selected this starts at the first icon, if there is one. Otherwise it stops
        // at the last: from 35 among 40 icons, 45 becomes 39.
        case 31: to = l.selected < 0 ? (last >= 0 ? 0 : -1) : std::min(last, l.selected + 10); break;
        default: break;
        }
        // select redraws what it changes, so drawicons is needed only when the view moved and the
        // selection did not.
        if (to != l.selected && to >= 0) select(to);
        else if (GetControlValue(picker.bar) != scroll) drawicons();
        event->what = nullEvent;
        return false;
    }
    case updateEvt: {
        WindowRef w = WindowRef(event->message);
        if (w != window) return false;
        lockscreen();
        PortGuard guard(GetWindowPort(window));
        BeginUpdate(window);
        setdefault(dialog);
        DrawDialog(dialog);
        // The grid and the message line are drawn here by hand, after the dialog's own items.
        drawicons();
        drawmess();
        EndUpdate(window);
        unlockscreen();
        event->what = nullEvent;
        return false;
    }
    case osEvt:
        if (((event->message >> 24) & 0xFF) == suspendResumeMessage) {
            mainglobals.suspended = !(event->message & resumeFlag);
            Rect all;
            GetWindowPortBounds(window, &all);
            // Going to the background or coming back redraws the whole window, so that the icons
            // take on the disabled or the active look.
            InvalWindowRect(window, &all);
        }
        return false;
    default:
        return false;
    }
}

namespace {

void buildlow(starfile* project, SInt32 wanted, Layer& layer);

} // namespace

// The table runs from the largest size to the smallest and the first type present decides, so its
// order must be kept: an icon with both 'it32' and 'is32' has to give 128. 32 is the answer when
// none of the types is there.
SInt16 iconmaxsize(IconRef ref) {
    struct Size {
        OSType type;
        SInt16 size;
    };
    static constexpr Size sizes[] = {
        {FOUR_CHAR_CODE("ic09"), 512}, {FOUR_CHAR_CODE("ic08"), 256}, {FOUR_CHAR_CODE("it32"), 128},
        {FOUR_CHAR_CODE("il32"), 32},  {FOUR_CHAR_CODE("icl8"), 32},  {FOUR_CHAR_CODE("icl4"), 32},
        {FOUR_CHAR_CODE("ICN#"), 32},  {FOUR_CHAR_CODE("is32"), 16},  {FOUR_CHAR_CODE("ics8"), 16},
        {FOUR_CHAR_CODE("ics4"), 16},  {FOUR_CHAR_CODE("ics#"), 16},  {FOUR_CHAR_CODE("icm8"), 16},
        {FOUR_CHAR_CODE("icm4"), 16},  {FOUR_CHAR_CODE("icm#"), 16},
    };
    for (const Size& s : sizes)
        if (IsDataAvailableInIconRef(s.type, ref)) return s.size;
    return 32;
}

namespace {

// Appends the project's icons to the layer, one per resource id (icns over
// cicn over ICON); an icon record that cannot be read is left out.
void buildlow(starfile* project, SInt32 wanted, Layer& layer) {
    if (!project) return;
    RecordRef index;
    if (index.take(project, resourceindex) != noErr) return;
    book b;
    // Index entries count from 1, and the first one getbook cannot give ends the walk.
    for (SInt32 n = 1; getbook(project, index.get(), n, &b) == 0; ++n) {
        if (b.type != kindICON && b.type != kindcicn && b.type != kindicns) continue;
        auto same = std::find_if(layer.entries.begin(), layer.entries.end(),
                                 [&](const Entry& e) { return e.id == b.id; });
        // On equal rank the icon found first stays.
        if (same != layer.entries.end() && rank(same->kind) >= rank(b.type)) continue;
        RecordRef record;
        if (record.take(project, SInt32(b.record)) != noErr) continue;
        const Handle r = record.get();
        // The record is checked before it becomes an entry, so one that is too short or of another
        // kind takes no place in the grid.
        if (!r || GetHandleSize(r) < Size(sizeof(xresrec)) || recordkind(r) != kindxres) {
            (void)record.release();
            continue;
        }
        Entry e;
        e.record = SInt32(b.record);
        e.id = b.id;
        e.kind = b.type;
        // Hands the hold on the record to the entry, which keeps its data available until the
        // picker is reset.
        e.held = std::move(record);
        e.project = project;
        SInt32 at;
        // A better kind replaces the entry in place, so the order and any index already stored in
        // selected stay right.
        if (same != layer.entries.end()) {
            at = SInt32(same - layer.entries.begin());
            (void)same->held.release();
            *same = std::move(e);
        } else {
            at = SInt32(layer.entries.size());
            layer.entries.push_back(std::move(e));
        }
        if (SInt32(b.id) == wanted) layer.selected = at;
    }
    (void)index.release();
}

} // namespace

namespace askiconcommand {

// Reads the command, fills the layers, runs the dialog and makes the answer from the selection.
// The prompt starts at atoms[1]; id and via parts may follow in any order, the last of each
// counting. Errors in them return before the screen is locked or anything is shown.
SInt16 run(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    SInt32 at = 1;
    Str255 prompt;
    if (SInt16 err = dialogparse::expressiontext(path, atoms, text, vars, &at, prompt)) return err;
    // The wanted id: a number, or the 32 bits of a four-character type.
    SInt32 wanted = 0;
    bool badid = false;
    starfile* project = mainglobals.curwind.proj;
    while (!atend(atoms[at].token)) {
        const int t = atoms[at].token;
        ++at;
        if (t == tkid) {
            Str255 id;
            if (SInt16 err = dialogparse::expressiontext(path, atoms, text, vars, &at, id)) return err;
            SInt32 n;
            // The number is tried first, so "1234" is id 1234 although it has four characters.
            // "icns" is no number, and its four bytes are packed with the first one highest.
            if (stringtolong(id, &n) == 0) {
                wanted = n;
            } else if (id[0] == 4) {
                wanted = SInt32(UInt32(id[1]) << 24 | UInt32(id[2]) << 16 | UInt32(id[3]) << 8 | id[4]);
            } else {
                // Not an error yet: the dialog still comes up, and erriconid is returned only when
                // it is left through itemnone.
                badid = true;
            }
        } else if (t == tkvia) {
            objread ref{};
            SInt32 used = 0;
            // used tells how many atoms the object took, counted from atoms + at, so at has to
            // move on by it.
            if (SInt16 err = scanobj(path, atoms + at, text, vars, &used, &ref)) return err;
            at += used;
            project = ref.location.proj;
            writeobj(&ref);
        } else {
            return errsyntax;
        }
    }
    // Stays locked until the window has been drawn for the first time, so the way out for a dialog
    // that cannot be made has to unlock it as well.
    lockscreen();
    picker = Picker{};
    buildlow(project, wanted, picker.layers[0]);
    starfile* shared = mainglobals.shareproj;
    // When the shared project is the project itself, a second layer would list the same icons
    // again.
    const bool hasshared = project && !project->isapp && shared && shared != project;
    if (hasshared) buildlow(shared, wanted, picker.layers[1]);
    for (OSType type : systemicontypes()) {
        Entry e;
        e.id = type;
        e.kind = kindicns;
        // The size before the push is the index this entry is about to get.
        if (UInt32(wanted) == type) picker.layers[2].selected = SInt32(picker.layers[2].entries.size());
        picker.layers[2].entries.push_back(std::move(e));
    }
    const Layer &zero = picker.layers[0], &one = picker.layers[1];
    // An id beyond 16 bits can be no resource's: it is a type.
    const bool typed = wanted != SInt16(wanted);
    // A type opens the system layer. The shared layer comes first only when the project has no
    // icons, or when the wanted id was found there and not in the project.
    picker.shown = typed                                               ? 2
                   : (!one.entries.empty() && zero.entries.empty())    ? 1
                   : (zero.selected < 0 && one.selected >= 0)          ? 1
                                                                      : 0;
    dialogframe::Frame frame;
    DialogRef d = GetNewDialog(1400, nullptr, kFirstWindowOfClass);
    if (!d) {
        unlockscreen();
        return errnomemory;
    }
    picker.dialog = d;
    WindowRef window = GetDialogWindow(d);
    // Without the shared project's layer only the system layer's button shows.
    if (!hasshared) {
        HideDialogItem(d, itemfirstlayer);
        HideDialogItem(d, itemfirstlayer + 1);
    }
    Rect port;
    GetWindowPortBounds(window, &port);
    if (prompt[0]) {
        SetDialogItemText(d, itemprompt, prompt);
        Rect box;
        getdlgrect(d, itemprompt, &box);
        DialogItemType type;
        ControlRef c;
        GetDialogItem(d, itemprompt, &type, &c, &box);
        // Widens the prompt to 10 pixels short of the window's right edge.
        box.right = SInt16(port.right - 10);
        SetDialogItem(d, itemprompt, type, nullptr, &box);
    }
    SetDialogDefaultItem(d, itemok);
    SetDialogCancelItem(d, itemcancel);
    // Spans 68 to 232, the same height as the frame that drawicons draws.
    const Rect barbox{SInt16(grid.top - 2), SInt16(grid.right + 2), SInt16(grid.bottom + 2),
                      SInt16(grid.right + 2 + mainglobals.sbarwidth)};
    // A bar that cannot be made is 0: the grid shows its first rows.
    (void)CreateScrollBarControl(window, &barbox, 0, 0, maxscroll(current()), rows, true, nullptr, &picker.bar);
    // Possible only now that the bar exists, since the bar is what holds the position.
    setscroll(current().selected < 0 ? 0 : current().selected / 10);
    for (int i = 0; i < 3; ++i) {
        ControlRef radio;
        if (GetDialogItemAsControl(d, SInt16(itemfirstlayer + i), &radio) == noErr)
            SetControlValue(radio, i == picker.shown ? 1 : 0);
    }
    const EventTypeSpec wheel{kEventClassMouse, kEventMouseWheelMoved};
    EventHandlerRef handler{};
    // The handler works on picker.dialog and picker.bar, so it goes in after both are set and is
    // removed before the dialog is disposed.
    InstallWindowEventHandler(window, PiconRThandlemousewheelproc, 1, &wheel, nullptr, &handler);
    dialogframe::show(d);
    DrawDialog(d);
    drawicons();
    drawmess();
    const UInt32 menus = DisableMenuBar();
    unlockscreen();
    QDFlushPortBuffer(GetDialogPort(d), nullptr);
    SInt16 item = 0;
    // Items 1 to 3 end the loop and 6 to 8 change the layer; any other item just leads to another
    // round. Choosing the layer already shown redraws nothing.
    for (;;) {
        MovableModalDialog(d, PdialogRTfiltericon, &item);
        if (item == itemok || item == itemcancel || item == itemnone) break;
        if (item >= itemfirstlayer && item < itemfirstlayer + 3) {
            const int layer = item - itemfirstlayer;
            if (layer != picker.shown) showlayer(layer);
            InitCursor();
        }
    }
    // The answer, while the records are still held.
    std::string answer;
    bool none = item == itemcancel;
    const Layer& chosen = current();
    // OK with nothing selected is treated like Cancel further down.
    if (item == itemok && chosen.selected >= 0) {
        const Entry& e = chosen.entries[std::size_t(chosen.selected)];
        const char type[4] = {char(e.id >> 24), char(e.id >> 16), char(e.id >> 8), char(e.id)};
        if (!e.project) {
            answer = std::string(type, 4) + "\ricns";
        } else {
            const char kind[4] = {char(e.kind >> 24), char(e.kind >> 16), char(e.kind >> 8), char(e.kind)};
            Str255 where{};
            if (e.project->pathhandle) appendtruncatehandtostring(e.project->pathhandle, where);
            // Gives id, kind and project path on lines of their own, as in "128", "cicn" and the
            // path; a system icon gives only its type and "icns".
            answer = std::to_string(SInt32(e.id)) + "\r" + std::string(kind, 4) + "\r" + dialogframe::text(where);
            if (picker.shown == 1) {
                // A shared icon whose id the project uses too gets a further line, "collision".
                // The exception is a colour icon against a plain 'ICON' of the project; a shared
                // 'cicn' 128 against the project's 'icns' 128 does collide.
                for (const Entry& z : picker.layers[0].entries)
                    if (z.id == e.id && !((e.kind == kindcicn || e.kind == kindicns) && z.kind == kindICON)) {
                        answer += "\rcollision";
                        break;
                    }
            }
        }
    } else if (item == itemok) {
        none = true;
    }
    RemoveEventHandler(handler);
    dialogframe::dispose(d);
    // Empties the layers that chosen refers to and lets go of the held records; answer is a copy
    // and stays good.
    picker = Picker{};
    ReEnableMenuBar(menus);
    if (item == itemnone) {
        if (badid) return erriconid;
        return stringtoit(reinterpret_cast<ConstStr255Param>("\0"), vars);
    }
    // An octal escape ends after three digits, so this is the length byte 1 followed by the
    // character "0". The string for itemnone above has length 0 and is empty.
    if (none) return stringtoit(reinterpret_cast<ConstStr255Param>("\0010"), vars);
    Handle h{};
    // The answer goes through a handle because a path together with id and kind can be longer than
    // the 255 characters of a Pascal string. The handle is still ours after handtoit and is
    // disposed whether or not that worked.
    if (PtrToHand(answer.data(), &h, Size(answer.size())) != noErr) return errnomemory;
    const SInt16 err = handtoit(h, vars);
    DisposeHandle(h);
    return err;
}

} // namespace askiconcommand
