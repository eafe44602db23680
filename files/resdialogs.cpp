// Dialogs that scripts build from dialog resources: the dialog function
// (preload, display, view, dispose, hilitedLines), setDialogItem, the item
// descriptions held in the loading handler's variables item1, item2 ..., the
// display and view filters, the scroll action and the user-item drawing.
// Between its runs a dialog is modeless: one left open after its handler lets
// the windows behind it take their clicks, and closes by its push buttons.
//
// A dialog's number is its record's handle id, and every loaded dialog is in
// one registry: a number is looked up there before anything is read through
// it, so a disposed dialog's number or any other integer gives 149. When the
// handler that loaded a dialog ends, the dialog forgets that handler's
// variables (forgetdialogvars), so nothing reads a table that is gone.
#include "files/dialogframe.h"
#include "files/dialogparse.h"
#include "files/dialogs.h"

#include "commands/syscom.h"
#include "commands/sysfun.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/flush.h"
#include "foundation/namekey.h"
#include "foundation/texthand.h"
#include "foundation/variables.h"
#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/cursors.h"
#include "platform/fonts.h"
#include "platform/memory.h"
#include "platform/menus.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/screen.h"
#include "platform/textedit.h"
#include "platform/textutils.h"
#include "platform/windows.h"
#include "render/pictinfo.h"
#include "render/spot.h"
#include "script/keywords.h"
#include "shell/windowmotion.h"
#include "state/mainglobals.h"
#include "script/objread.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>


namespace {

#pragma pack(push, 2)
// The record lives in a handle's block and is moved in and out by memcpy, so its layout must stay
// flat and packed. vars is the loading handler's variable table, borrowed rather than owned:
// forgetdialogvars sets it to null when that table goes. port is the port that was current before
// the dialog was made; dispose goes back to it.
struct resdialog {
    SInt16 id;
    SInt16 count;
    Handle vars;
    DialogRef dialog;
    char magic[4];
    GrafPtr port;
    UInt32 movie;
    SInt16 movieref;
};
#pragma pack(pop)
// isrecord takes the block's size as part of the proof that a handle is a dialog's record. A field
// added or widened changes that size, and this line then stops the build.
static_assert(sizeof(resdialog) == 26);

// The fixed table that isresourcedialog and checkdialogs go by. A dialog loaded while all twenty
// slots are taken is still found through the registry, but those two do not see it.
constexpr int slots = 20;
Handle dialogs[slots]{};
// Every loaded dialog, also those that found no slot.
std::vector<Handle> registry;
// The view in progress: the tick count it was started at, 0 when none.
UInt32 running = 0;

// The size is tested before the mark, so the comparison stays inside the block. Callers ask again
// after a modal run or DialogSelect, because the record may have been disposed of meanwhile.
bool isrecord(Handle h) {
    if (!h || GetHandleSize(h) != Size(sizeof(resdialog))) return false;
    return std::memcmp(derefread(h) + offsetof(resdialog, magic), "FREV", 4) == 0;
}

// Gives a copy, so no pointer into the block is held across calls that may move or free it. A
// change to the copy must be written back, as forgetdialogvars does. Nothing is checked here: the
// handle must already have passed isrecord or come from the registry.
resdialog recordof(Handle h) {
    resdialog r;
    std::memcpy(&r, derefread(h), sizeof r);
    return r;
}

// The record of a dialog's number, only when it is one of the loaded dialogs.
Handle lookup(SInt32 number) {
    // The script's number is compared with the ids of known handles and is never turned into a
    // handle itself, so an arbitrary integer simply matches nothing.
    for (Handle h : registry)
        if (SInt32(h.id) == number && isrecord(h)) return h;
    return Handle();
}

// The record of a dialog window, or 0.
Handle recordofwindow(WindowRef w) {
    if (!w) return Handle();
    DialogRef d = GetDialogFromWindow(w);
    for (Handle h : registry)
        if (isrecord(h) && recordof(h).dialog == d) return h;
    return Handle();
}

// Takes the dialog down and forgets it everywhere. The record is copied first because the dialog
// reference is needed before the block is freed, and the registry and slot entries go before the
// handle does, so neither is left pointing at a freed one. The caller's handle is dead afterwards.
void disposerecord(Handle h) {
    const resdialog r = recordof(h);
    if (IsValidDialog(r.dialog)) DisposeDialog(r.dialog);
    registry.erase(std::remove(registry.begin(), registry.end(), h), registry.end());
    for (Handle& s : dialogs)
        if (s == h) s = Handle();
    DisposeHandle(h);
}

// Builds a Pascal string: the digits and letters go in from byte 1 and the count snprintf returns
// becomes the length byte. Item 12 gives length 6 and the characters item12.
void itemname(SInt16 item, Str255 name) {
    name[0] = UInt8(std::snprintf(reinterpret_cast<char*>(name + 1), 254, "item%d", int(item)));
}

// The item's variable in the table; created when asked and missing.
SInt16 getitemvars(Handle table, SInt16 item, varentry* out, bool create, SInt32* index) {
    // Walks the table comparing the name's key first and the name itself only when key and length
    // agree, since two names may share a key. With create set, a missing variable is made and
    // added, and the index given for it is the number of entries before it. A null table is an
    // error even with create set.
    if (!table) return errnovariable;
    Str255 name;
    itemname(item, name);
    const UInt32 key = namekey(name + 1, name[0]);
    const Size n = GetHandleSize(table) / Size(sizeof(varentry));
    for (Size i = 0; i < n; ++i) {
        varentry e;
        std::memcpy(&e, derefread(table) + i * sizeof(varentry), sizeof e);
        if (e.key != key || !e.name || GetHandleSize(e.name) != name[0]) continue;
        if (equalhand(e.name, name)) {
            *out = e;
            if (index) *index = SInt32(i);
            return 0;
        }
    }
    if (!create) return errnovariable;
    if (SInt16 err = lowcreate(name, out)) return err;
    if (index) *index = SInt32(n);
    return addvars(table, out);
}

// False when the table is null, the variable is missing or its value cannot be reached. The text
// is then not to be used, so callers must test the answer first.
bool readvar(Handle table, SInt16 item, Str255 text) {
    varentry e;
    if (getitemvars(table, item, &e, false, nullptr)) return false;
    fred* f = heldfred(e.value);
    if (!f) return false;
    fredtotext(f, text);
    return true;
}

// The entry is a copy, but the text is written through its value handle and so reaches the
// variable itself. A missing item variable is created, which is how preload gives a handler its
// item1, item2 and so on.
SInt16 writevar(Handle table, SInt16 item, ConstStr255Param text) {
    varentry e;
    if (SInt16 err = getitemvars(table, item, &e, true, nullptr)) return err;
    fred* f = heldfred(e.value);
    return f ? stringtofred(text, f) : errnomemory;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

Rect itembox(DialogRef d, SInt16 item) {
    Rect r;
    getdlgrect(d, item, &r);
    return r;
}

// The type still carries the disable bit. Callers mask it with 0x7F before comparing it with a
// kind, or a disabled item would match none.
DialogItemType itemtype(DialogRef d, SInt16 item) {
    DialogItemType type;
    ControlRef c;
    Rect r;
    GetDialogItem(d, item, &type, &c, &r);
    return type;
}

// Null for an item that has no control, so callers must test the result before they use it as one.
ControlRef itemcontrol(DialogRef d, SInt16 item) {
    ControlRef c;
    return GetDialogItemAsControl(d, item, &c) == noErr ? c : ControlRef();
}

// What a hit item does to the dialog: a check box toggles; a radio button is
// set and the radio buttons next to it, either way, are cleared.
void takehit(const resdialog& r, SInt16 item) {
    const int kind = itemtype(r.dialog, item) & 0x7F;
    ControlRef c = itemcontrol(r.dialog, item);
    if (!c) return;
    if (kind == kCheckBoxDialogItem) {
        SetControlValue(c, GetControlValue(c) ? 0 : 1);
    } else if (kind == kRadioButtonDialogItem) {
        SetControlValue(c, 1);
        // Walks outwards from the hit button and stops at the first item of another kind. With
        // radio buttons at items 3 to 6 and a hit on 5, it clears 4 and 3, then 6. Two groups
        // therefore need some other item between them in the item list.
        for (SInt16 i = SInt16(item - 1); i >= 1 && (itemtype(r.dialog, i) & 0x7F) == kRadioButtonDialogItem; --i)
            SetControlValue(itemcontrol(r.dialog, i), 0);
        for (SInt16 i = SInt16(item + 1); i <= r.count && (itemtype(r.dialog, i) & 0x7F) == kRadioButtonDialogItem;
             ++i)
            SetControlValue(itemcontrol(r.dialog, i), 0);
    }
}

// Between runs a dialog is modeless: the windows behind it take their clicks.
void modeless(const resdialog& r) {
    // Undoes the modality that update sets for a run. The validity test matters because the record
    // can outlive its dialog window.
    if (IsValidDialog(r.dialog)) SetWindowModality(GetDialogWindow(r.dialog), kWindowModalityNone, WindowRef());
}

// Draws the dialog afresh over its background, as far as the port's visible
// region reaches (during an update, what was marked for redrawing): an item
// that draws nothing now, a user item reset or read back to no state, leaves
// nothing of what it drew before.
void redraw(DialogRef d) {
    PortGuard port(GetDialogPort(d));
    Rect all;
    GetPortBounds(GetDialogPort(d), &all);
    EraseRect(&all);
    DrawDialog(d);
}

// --- user items -------------------------------------------------------------------------------

struct DrawGuard {
    // The order of the members counts: the port is switched before the pen state is saved, so it
    // is the dialog port's pen that is kept, and on the way out the pen is put back before the
    // port. PenNormal then gives each drawing procedure the same starting pen.
    explicit DrawGuard(DialogRef d) : port(GetDialogPort(d)) { PenNormal(); }
    PortGuard port;
    PenStateGuard pen;
};

} // namespace

void PdialogRTdrawBox(DialogRef d, SInt16 item) {
    DrawGuard g(d);
    const Rect r = itembox(d, item);
    FrameRect(&r);
}
// Two lines with one blank row between them, at top and top + 2. The pen marks the pixel at its
// end point, so right - 1 is the last column inside the box.
void PdialogRTdrawDblLine(DialogRef d, SInt16 item) {
    DrawGuard g(d);
    const Rect r = itembox(d, item);
    MoveTo(r.left, r.top);
    LineTo(SInt16(r.right - 1), r.top);
    MoveTo(r.left, SInt16(r.top + 2));
    LineTo(SInt16(r.right - 1), SInt16(r.top + 2));
}
void PdialogRTdrawGrayLine(DialogRef d, SInt16 item) {
    DrawGuard g(d);
    const Rect r = itembox(d, item);
    Pattern grey;
    GetQDGlobalsGray(&grey);
    PenPat(&grey);
    MoveTo(r.left, r.top);
    LineTo(SInt16(r.right - 1), r.top);
}
void PdialogRTdrawModalBox(DialogRef d, SInt16 item) {
    DrawGuard g(d);
    const Rect r = itembox(d, item);
    PenSize(2, 2);
    FrameRect(&r);
}
void PdialogRTdrawGrayBox(DialogRef d, SInt16 item) {
    DrawGuard g(d);
    const Rect r = itembox(d, item);
    Pattern light;
    GetQDGlobalsLightGray(&light);
    FillRect(&r, &light);
    FrameRect(&r);
}
void PdialogRTdrawGrayLineBox(DialogRef d, SInt16 item) {
    DrawGuard g(d);
    const Rect r = itembox(d, item);
    Pattern grey;
    GetQDGlobalsGray(&grey);
    PenPat(&grey);
    FrameRect(&r);
}

namespace {

// The index is the digit held in the text of an item in state a. The order must match the digits
// comsetdialogitem writes: 0 box, 1 double line, 2 gray line, 3 modal box, 4 gray box, 5 gray line
// box.
constexpr UserItemProcPtr actionprocs[6] = {PdialogRTdrawBox,      PdialogRTdrawDblLine, PdialogRTdrawGrayLine,
                                            PdialogRTdrawModalBox, PdialogRTdrawGrayBox, PdialogRTdrawGrayLineBox};

} // namespace

void PfileRTcopyrightproc(DialogRef, SInt16) {}

// Draws a user item from its variable, since the dialog itself holds no state or text for it. In a
// description byte 1 is the kind, 2 visibility, 3 enabled, 4 the state, 5 a backslash, and the
// text starts at 6. Once the dialog has forgotten its handler's variables, readvar fails and
// nothing is drawn.
void PdialogRTdialoguseraction(DialogRef dialog, SInt16 item) {
    Handle h = recordofwindow(GetDialogWindow(dialog));
    if (!h) return;
    const resdialog r = recordof(h);
    Str255 desc;
    if (!readvar(r.vars, item, desc) || desc[0] < 5) return;
    PortGuard port(GetDialogPort(dialog));
    Rect box = itembox(dialog, item);
    // The five fixed characters are left out of the text. uvep\128,p has length 10, so the text is
    // the 5 characters 128,p, and the scan below gives number 128 and option p. Without a comma
    // the option stays a space; without a number both defaults stay.
    const std::string text(reinterpret_cast<const char*>(desc + 6), desc[0] - 5);
    long number = 0;
    char option = ' ';
    std::sscanf(text.c_str(), "%ld,%c", &number, &option);
    switch (lower(char(desc[4]))) {
    case 'e': {
        InsetRect(&box, -2, -2);
        EraseRect(&box);
        InvalWindowRect(GetDialogWindow(dialog), &box);
        break;
    }
    case 'p': {
        PicHandle pic = PicHandle(GetResource(FOUR_CHAR_CODE("PICT"), SInt16(number)));
        if (!pic) break;
        Rect frame;
        QDGetPictureBounds(pic, &frame);
        const int fw = std::abs(frame.right - frame.left), fh = std::abs(frame.bottom - frame.top);
        Rect target = box;
        // Option p keeps the picture's proportions and centres it; otherwise it is stretched to
        // the box. In a 100 by 100 box, a picture 200 wide and 100 high has ratio 2, more than the
        // box's 1, so it becomes 100 by 50 and moves down 25. One 100 wide and 200 high becomes 50
        // by 100 and moves right 25.
        if (option == 'p' && fw > 0 && fh > 0) {
            const double ratio = double(fw) / fh;
            const int bw = box.right - box.left, bh = box.bottom - box.top;
            if (ratio > double(bw) / std::max(bh, 1)) {
                const int h = int(bw / ratio);
                target.bottom = SInt16(target.top + h);
                OffsetRect(&target, 0, SInt16((bh - h) / 2));
            } else {
                const int w = int(ratio * bh);
                target.right = SInt16(target.left + w);
                OffsetRect(&target, SInt16((bw - w) / 2), 0);
            }
        }
        // The whole box is erased, not just the target, because a picture fitted by proportion
        // leaves strips of the box uncovered.
        EraseRect(&box);
        DrawPicture(pic, &target);
        ValidWindowRect(GetDialogWindow(dialog), &box);
        ReleaseResource(Handle(pic));
        FlushEvents(everyEvent, 0);
        break;
    }
    case 't': {
        if (text.empty()) break;
        SInt16 font = 0;
        // The font number is the big-endian word at bytes 12 and 13, which is why the block must
        // have at least 14 bytes. Without such a block, font 0 is used.
        if (mainglobals.stat && GetHandleSize(mainglobals.stat) >= 14) {
            const UInt8* s = derefread(mainglobals.stat);
            font = SInt16(s[12] << 8 | s[13]);
        }
        GrafPtr p;
        GetPort(&p);
        // The text settings belong to the port and not to the item, so they are saved here and put
        // back below. Otherwise whatever is drawn next in this port would take over the 9 point
        // text.
        const SInt16 oldfont = GetPortTextFont(p), oldsize = GetPortTextSize(p);
        const Style oldface = GetPortTextFace(p);
        TextFont(font);
        TextSize(9);
        TextFace(0);
        TETextBox(text.data(), SInt32(text.size()), &box, teFlushLeft);
        TextFont(oldfont);
        TextSize(oldsize);
        TextFace(oldface);
        break;
    }
    case 'z':
        InvalWindowRect(GetDialogWindow(dialog), &box);
        break;
    default:
        break;
    }
}

// The opposite of update: reads an item's present state into its one-line description. A visible,
// enabled and checked check box titled Sound gives xves\Sound. Both directions must agree on the
// layout, because update compares this text with the variable to decide whether an item changed.
void getitemstring(DialogRef dialog, SInt16 item, StringPtr description) {
    DialogItemType type;
    ControlRef c;
    Rect box;
    GetDialogItem(dialog, item, &type, &c, &box);
    const int kind = type & 0x7F;
    char k;
    switch (kind) {
    case kUserDialogItem: k = 'u'; break;
    case kButtonDialogItem: k = 'b'; break;
    case kCheckBoxDialogItem: k = 'x'; break;
    case kRadioButtonDialogItem: k = 'r'; break;
    case kResourceControlDialogItem: k = 'c'; break;
    case kStaticTextDialogItem: k = 's'; break;
    case kEditTextDialogItem: k = 'e'; break;
    case kIconDialogItem: k = 'i'; break;
    case kPictureDialogItem: k = 'p'; break;
    default: k = '?'; break;
    }
    // Hiding a dialog item moves its box far to the right instead of setting a flag, so the left
    // edge tells whether it is hidden.
    const char visible = box.left >= kHiddenItemLeft ? 'i' : 'v';
    const bool control = kind >= kButtonDialogItem && kind <= kResourceControlDialogItem && c;
    // Controls show their state by their highlight, where anything but 0 counts as disabled; other
    // items show it by the disable bit of their type.
    const char enabled = control ? (GetControlHilite(c) != 0 ? 'd' : 'e') : ((type & kItemDisableBit) ? 'd' : 'e');
    char state = '-';
    std::string text;
    if (control) {
        if (kind == kButtonDialogItem) {
            // A push button's state character is its command key, kept in the low byte of the
            // control's reference, where update puts it. 0 means no key and is written as a dash.
            const char key = char(GetControlReference(c) & 0xFF);
            state = key ? key : '-';
        } else if (kind != kResourceControlDialogItem) {
            state = GetControlValue(c) ? 's' : 'c';
        }
        if (kind == kResourceControlDialogItem) {
            char numbers[40];
            // The order is minimum, value, maximum, as in 0,5,10, and update scans the three in
            // the same order.
            std::snprintf(numbers, sizeof numbers, "%d,%d,%d", int(GetControlMinimum(c)), int(GetControlValue(c)),
                          int(GetControlMaximum(c)));
            text = numbers;
        } else {
            text = GetControlTitleText(c);
        }
    } else if (kind == kStaticTextDialogItem || kind == kEditTextDialogItem) {
        // With the five fixed characters, 249 makes 254, which fits a Pascal string. Longer text
        // is cut in the description, not in the item.
        text = GetDialogItemString(dialog, item).substr(0, 249);
    }
    std::string all = std::string{k, visible, enabled, state, '\\'} + text;
    dialogframe::topascal(all, description);
}

// Goes up by one for each dialog that preload ties to a handler's variables; nothing in this file
// lowers it.
UInt32 dialogvarsgiven = 0;

// Searches the registry rather than the slots, so dialogs without a slot are covered too. Such a
// dialog stays open and usable, but readback then does nothing, and update answers errnovariable
// if there are items to read.
void forgetdialogvars(Handle vars) {
    if (!vars) return;
    for (Handle h : registry) {
        if (!isrecord(h)) continue;
        resdialog r = recordof(h);
        if (r.vars != vars) continue;
        r.vars = Handle();
        std::memcpy(deref(h), &r, sizeof r);
    }
}

Boolean isresourcedialog(WindowRef window) {
    Handle h = recordofwindow(window);
    if (!h) return false;
    return std::find(std::begin(dialogs), std::end(dialogs), h) != std::end(dialogs);
}

// disposerecord empties the slot being visited but the array keeps its size, so disposing during
// the walk is sound. isrecord passes over empty slots.
void checkdialogs() {
    for (Handle& s : dialogs)
        if (isrecord(s)) disposerecord(s);
}

// True means the click has been used up, whether or not it hit an item; false means the window is
// not a loaded dialog's, or there is no event. A push button closes the dialog without reading its
// items back. Other hits change the controls, and the item variables stay as they were.
bool modelessdialogclick(WindowRef window, const EventRecord* event) {
    const Handle h = recordofwindow(window);
    if (!h || !event) return false;
    SelectWindow(window);
    const resdialog r = recordof(h);
    DialogRef hitdialog;
    SInt16 item = 0;
    if (!DialogSelect(event, &hitdialog, &item) || hitdialog != r.dialog || !isrecord(h)) return true;
    if ((itemtype(r.dialog, item) & 0x7F) == kButtonDialogItem)
        disposerecord(h);
    else
        takehit(r, item);
    return true;
}

// --- filters ----------------------------------------------------------------------------------

void PdialogRTtxtscroll(ControlRef control, ControlPartCode part) {
    // The tracking action for the parts of a scroll bar, called repeatedly while the mouse button
    // is held: arrows move by 1, the page areas by 10. The indicator never comes here, as the
    // display filter tracks it without an action.
    const SInt16 v = GetControlValue(control);
    switch (part) {
    case kControlUpButtonPart:
        if (v > GetControlMinimum(control)) SetControlValue(control, SInt16(v - 1));
        break;
    case kControlDownButtonPart:
        if (v < GetControlMaximum(control)) SetControlValue(control, SInt16(v + 1));
        break;
    case kControlPageUpPart: SetControlValue(control, SInt16(v - 10)); break;
    case kControlPageDownPart: SetControlValue(control, SInt16(v + 10)); break;
    default: break;
    }
}

Boolean PdialogRTviewproc(DialogRef, EventRecord*, SInt16*) {
    // The second call ends the view, however late it comes.
    if (running == 0) {
        // Only whether running is 0 is ever tested, not the time in it. The lower bound of 1 keeps
        // a tick count that wraps round to 0 from looking like no view in progress, which would
        // put off the end by another call.
        running = std::max<UInt32>(TickCount() + 60, 1);
        return false;
    }
    running = 0;
    return true;
}

namespace {

// The title bar that the display filter drags a movable-modal dialog by: the
// band from 23 to 5 pixels above the port's top edge, 8 pixels wider than the
// port on each side (global).
bool intitleband(WindowRef window, Point where) {
    WindowClass wclass{};
    if (GetWindowClass(window, &wclass) != noErr || wclass != kMovableModalWindowClass) return false;
    Rect port{};
    GetWindowBounds(window, kWindowContentRgn, &port);
    // Worked through: a port with top 100, left 50 and right 350 gives a band from 77 to 95 down
    // and 42 to 358 across. PtInRect leaves out the bottom and right edges, so the last row that
    // counts is 94.
    const Rect band{SInt16(port.top - 23), SInt16(port.left - 8), SInt16(port.top - 5), SInt16(port.right + 8)};
    return PtInRect(where, &band);
}

} // namespace

// The filter for display. True ends the modal run with the item set here; false hands the event on
// to the dialog's normal handling, and setting event->what to nullEvent first leaves nothing there
// to handle. The variables, not the dialog, supply the command keys.
Boolean PdialogRTmystdialog(DialogRef dialog, EventRecord* event, SInt16* item) {
    dlogcursor(dialog);
    WindowRef window = GetDialogWindow(dialog);
    switch (event->what) {
    case keyDown: {
        // Escape is rewritten as command-period, key code and character both, so the command key
        // branch below deals with it: a button whose key is a period takes it, and otherwise
        // dialogedit gets it.
        if ((event->message & 0xFF) == 27) {
            event->message = (event->message & ~0xFFFFu) | (0x2F << 8) | '.';
            event->modifiers |= cmdKey;
        }
        const char c = char(event->message & 0xFF);
        if (event->modifiers & cmdKey) {
            Handle h = recordofwindow(window);
            if (h) {
                const resdialog r = recordof(h);
                // The key is the state character of a button's description, compared exactly, so
                // bves\Save answers to s and not to S. The search ends at the first item without a
                // variable. Four characters are enough here, because the state is the fourth.
                for (SInt16 i = 1; i <= r.count; ++i) {
                    Str255 desc;
                    if (!readvar(r.vars, i, desc)) break;
                    if (desc[0] >= 4 && desc[1] == 'b' && char(desc[4]) == c) {
                        flashcontrol(itemcontrol(dialog, i));
                        *item = i;
                        return true;
                    }
                }
            }
            return dialogedit(dialog, event, item);
        }
        // When keyabort accepts the key, item 1 is taken as the default button, but only if it is
        // a push button with its highlight at 0. If it is not, the event is blanked so that the
        // key does nothing at all.
        if (keyabort(0, c)) {
            ControlRef one = itemcontrol(dialog, 1);
            if ((itemtype(dialog, 1) & 0x7F) == kButtonDialogItem && one && GetControlHilite(one) == 0) {
                flashdefault(dialog);
                *item = 1;
                return true;
            }
            event->what = nullEvent;
        }
        return false;
    }
    case updateEvt: {
        WindowRef w = WindowRef(event->message);
        // An update for another window is not this dialog's business and goes on untouched.
        if (w != window) return false;
        PortGuard guard(GetWindowPort(window));
        Rect all;
        GetWindowPortBounds(window, &all);
        // The whole port is marked before BeginUpdate, so the visible region during the update
        // covers all of it and redraw can erase and draw every item. The event is then blanked
        // because the update has been done.
        InvalWindowRect(window, &all);
        BeginUpdate(window);
        setdefault(dialog);
        redraw(dialog);
        EndUpdate(window);
        event->what = nullEvent;
        return false;
    }
    case mouseDown: {
        SelectWindow(window);
        PortGuard guard(GetWindowPort(window));
        if (intitleband(window, event->where)) {
            (void)lowdrag(window, event->where, 0);  // moved or not, the click is spent
            event->what = nullEvent;
            return false;
        }
        // The conversion uses the current port, so it must come after the port guard above. The
        // title band test needs the global point and is made before it.
        Point local = event->where;
        GlobalToLocal(&local);
        ControlRef control;
        const ControlPartCode part = FindControl(local, window, &control);
        // Buttons and check boxes go back to the dialog's own tracking, as does a click on no
        // control. What remains, scroll bars and lists for example, is tracked here.
        if (!control || part == kControlButtonPart || part == kControlCheckBoxPart || part == 0) return false;
        // Names the control being tracked for the time TrackControl runs. It must be cleared
        // straight after, or it would go on naming a control that may be disposed of.
        mainglobals.trackctl = control;
        if (part == kControlIndicatorPart)
            TrackControl(control, local, nullptr);
        else
            TrackControl(control, local, PdialogRTtxtscroll);
        mainglobals.trackctl = ControlRef();
        *item = SInt16(-1);
        // Finds which item the tracked control belongs to, so that the script is told what was
        // used. The item stays -1 when the window has no record or no item has this control.
        if (Handle h = recordofwindow(window)) {
            const resdialog r = recordof(h);
            for (SInt16 i = 1; i <= r.count; ++i)
                if (itemcontrol(dialog, i) == control) {
                    *item = i;
                    break;
                }
        }
        event->what = nullEvent;
        return true;
    }
    default:
        return false;
    }
}

// The editors of picture filters and user properties have no place in the
// player: their entry points keep their names and slots and do nothing.
Boolean PdialogRTfilterfilter(DialogRef, EventRecord*, SInt16*) { return false; }
Boolean PdialogRTfilterprop(DialogRef, EventRecord*, SInt16*) { return false; }
void PdialogRTupropscroll(ControlRef, SInt16) {}
SInt16 PdialogRTautotext() { return 1; }
SInt16 editfilters() { return 0; }
SInt16 editfilterbyidx() { return 0; }

Handle getfilters(const objread* ref) {
    // The part index counts from 0 and is checked before getspot reads by it. Anything but a
    // graphic part, and a graphic in the line style, gives a null handle.
    if (ref->kind != objpart || ref->partindex < 0 || ref->partindex >= spotcount(ref->partlist)) return Handle{};
    const spot part = getspot(ref->partlist, ref->partindex);
    if (part.cls != classgraphic || part.style == styleline) return Handle{};
    return GetPictFilterHandle(part.alts);
}
SInt16 edituprop() { return 0; }
SInt16 editupropbyidx() { return 0; }
void updateupropeditor() {}

// --- the dialog function -------------------------------------------------------------------------

namespace {

// Brings the dialog's items up to date with their variables; 16 when one is missing.
SInt16 update(Handle h) {
    const resdialog r = recordof(h);
    DialogRef d = r.dialog;
    WindowRef window = GetDialogWindow(d);
    // Everything down to unlockscreen runs with the screen locked, so the items change in one
    // step. That is why a missing variable leaves the loop by break and not by return: the
    // unlocking and the showing must still happen.
    lockscreen();
    PortGuard guard(GetDialogPort(d));
    BringToFront(window);
    // A dialog not shown yet comes up in front of the others, active: its
    // controls take the highlight they have in an active window.
    const bool active = IsWindowHilited(window) || !IsWindowVisible(window);
    SInt16 status = 0;
    for (SInt16 i = 1; i <= r.count; ++i) {
        Str255 desc;
        if (!readvar(r.vars, i, desc)) {
            status = errnovariable;
            break;
        }
        if (desc[0] < 5) continue;
        Str255 current;
        getitemstring(d, i, current);
        // An item whose description already matches is left alone, so its control, text and
        // selection are not set again for nothing.
        if (IdenticalString(desc, current, Handle()) == 0) continue;
        // The state keeps its case because for a push button it is a command key, where s and S
        // differ. The branches that want a letter lower it themselves.
        const char vis = lower(char(desc[2])), en = lower(char(desc[3])), st = char(desc[4]);
        const std::string text(reinterpret_cast<const char*>(desc + 6), desc[0] - 5);
        DialogItemType type;
        ControlRef c;
        Rect box;
        GetDialogItem(d, i, &type, &c, &box);
        const int kind = type & 0x7F;
        // Each kind sets these to choose the shared steps after the switch: showing or hiding, the
        // control's highlight, its value or command key, and the disable bit. Control kinds use
        // the highlight, the rest the disable bit, the same split getitemstring makes.
        bool visibility = true, highlight = false, value = false, enabled = false;
        switch (kind) {
        case kUserDialogItem: {
            visibility = false;
            enabled = true;
            const char s = lower(st);
            long number = 0;
            std::sscanf(text.c_str(), "%ld", &number);
            // Text without a number leaves number at 0, so a state with no digit draws the plain
            // box. The range test keeps the index inside actionprocs.
            if (s == 'a' && number >= 0 && number <= 5) {
                SetDialogItem(d, i, type, actionprocs[number], &box);
                EraseRect(&box);
                InvalWindowRect(window, &box);
            } else if (s == 'e' || s == 'p' || s == 't') {
                Rect grown = box;
                InsetRect(&grown, -2, -2);
                InvalWindowRect(window, &grown);
                SetDialogItem(d, i, type, PdialogRTdialoguseraction, &box);
            } else if (s == 'z') {
                Rect all;
                GetWindowPortBounds(window, &all);
                InvalWindowRect(window, &all);
                SetDialogItem(d, i, type, nullptr, &box);
            }
            break;
        }
        case kButtonDialogItem:
        case kCheckBoxDialogItem:
        case kRadioButtonDialogItem:
            if (c) SetControlTitleText(c, text);
            highlight = value = true;
            break;
        case kResourceControlDialogItem: {
            int lo = 0, v = 0, hi = 0;
            // Nothing is set unless all three numbers are there; a text such as 5 alone leaves the
            // control as it is.
            if (c && std::sscanf(text.c_str(), "%d,%d,%d", &lo, &v, &hi) == 3) {
                SetControlMinimum(c, SInt16(lo));
                SetControlValue(c, SInt16(v));
                SetControlMaximum(c, SInt16(hi));
            }
            highlight = true;
            break;
        }
        case kStaticTextDialogItem:
            SetDialogItemString(d, i, text);
            enabled = true;
            break;
        case kEditTextDialogItem:
            SetDialogItemString(d, i, text);
            // State s on an edit text is a one-time request to select all of its text. The
            // description written back has a dash for the state, so the next display does not
            // select the text again over what the user has since done.
            if (lower(st) == 's') {
                SelectDialogItemText(d, i, 0, 32767);
                Str255 fresh;
                getitemstring(d, i, fresh);
                if (r.vars) writevar(r.vars, i, fresh);
            }
            enabled = true;
            break;
        case kIconDialogItem:
        case kPictureDialogItem: enabled = true; break;
        default: highlight = true; break;
        }
        if (visibility) {
            if (vis == 'i') {
                HideDialogItem(d, i);
            } else {
                ShowDialogItem(d, i);
                if (kind == kEditTextDialogItem && GetDialogKeyboardFocusItem(d) == i)
                    if (TEHandle te = GetDialogTextEditHandle(d))
                        TESetSelect(TEGetSelStart(te), TEGetSelEnd(te), te);
            }
        }
        if (highlight && c) HiliteControl(c, active && en == 'd' ? 255 : 0);
        if (value && c) {
            // For a push button the state is the command key, with a dash stored as 0. For the
            // other two kinds, any state but c, in either case, turns the control on.
            if (kind == kButtonDialogItem)
                SetControlReference(c, SRefCon(UInt8(st == '-' ? 0 : st)));
            else
                SetControlValue(c, lower(st) == 'c' ? 0 : 1);
        }
        if (enabled) {
            // Read again because hiding or showing the item has moved its box. Setting the item
            // with the earlier box would undo that move.
            GetDialogItem(d, i, &type, &c, &box);
            const DialogItemType t = DialogItemType(en == 'e' ? (type & ~kItemDisableBit) : (type | kItemDisableBit));
            SetDialogItem(d, i, t, kind == kUserDialogItem ? nullptr : nullptr, &box);
            if (kind == kUserDialogItem) {
                // Keep the drawing procedure given above.
                const char s = lower(st);
                long number = 0;
                std::sscanf(text.c_str(), "%ld", &number);
                UserItemProcPtr proc = nullptr;
                if (s == 'a' && number >= 0 && number <= 5) proc = actionprocs[number];
                else if (s == 'e' || s == 'p' || s == 't') proc = PdialogRTdialoguseraction;
                if (s == 'a' || s == 'e' || s == 'p' || s == 't' || s == 'z') SetDialogItem(d, i, t, proc, &box);
            }
        }
    }
    Rect all;
    GetWindowPortBounds(window, &all);
    InvalWindowRect(window, &all);
    // The dialog is modal only while it runs; display and view call modeless when their run ends.
    SetWindowModality(window, kWindowModalityAppModal, WindowRef());
    ShowWindow(window);
    redraw(d);
    unlockscreen();
    // Comes after the unlocking, so that what was drawn while the screen was locked is sent to the
    // window before the modal run starts.
    QDFlushPortBuffer(GetDialogPort(d), nullptr);
    return status;
}

// Reads every item's description back into its variable.
SInt16 readback(Handle h) {
    // A dialog that has forgotten its variables has nowhere to write to, and that counts as
    // success. Otherwise the first failed write ends the loop, with the items before it already
    // written.
    const resdialog r = recordof(h);
    if (!r.vars) return 0;
    for (SInt16 i = 1; i <= r.count; ++i) {
        Str255 desc;
        getitemstring(r.dialog, i, desc);
        if (SInt16 err = writevar(r.vars, i, desc)) return err;
    }
    return 0;
}

SInt16 preload(fred* value, Handle vars, SInt32* number) {
    Handle res{};
    SInt32 id = 0;
    Str255 name;
    fredtotext(value, name);
    // A value that reads as a number is a resource id; anything else is taken as the resource's
    // name.
    if (stringtolong(name, &id) == 0)
        res = GetResource(FOUR_CHAR_CODE("DLOG"), SInt16(id));
    else
        res = GetNamedResource(FOUR_CHAR_CODE("DLOG"), name);
    if (!res) return errnodialogresource;
    SInt16 resid = 0;
    ResType type;
    Str255 resname;
    // Gives the id for a dialog found by name too, since GetNewDialog takes an id and the record
    // keeps one.
    GetResInfo(res, &resid, &type, resname);
    Size size = 0;
    const UInt8* bytes = derefreadsize(res, &size);
    veldialogs::DialogTemplate t;
    // The template is parsed before any dialog is made, because the number of its item list is
    // needed and a malformed one should end here with nothing to undo.
    const bool parsed = bytes && veldialogs::parsedlog(std::span<const UInt8>(bytes, std::size_t(size)), t);
    if (!parsed) return errnodialogresource;
    Handle items = GetResource(FOUR_CHAR_CODE("DITL"), t.itemsID);
    if (!items || GetHandleSize(items) < 2) return errnodialogresource;
    // An item list starts with its number of items less one, as a big-endian word: bytes 0 and 4
    // mean 5 items, and FF FF means none, because the sum wraps to 0 as an SInt16.
    const SInt16 count = SInt16((derefread(items)[0] << 8 | derefread(items)[1]) + 1);
    GrafPtr port;
    GetPort(&port);
    DialogRef d = GetNewDialog(resid, nullptr, kFirstWindowOfClass);
    if (!d) return errnodialogresource;
    resdialog r{};
    r.id = resid;
    // The smaller of the two counts is kept, so no loop over the items asks the dialog for one it
    // does not have.
    r.count = std::min<SInt16>(count, CountDITL(d));
    r.vars = vars;
    ++dialogvarsgiven;
    r.dialog = d;
    std::memcpy(r.magic, "FREV", 4);
    r.port = port;
    r.movieref = -1;
    Handle h{};
    if (PtrToHand(&r, &h, sizeof r) != noErr) {
        DisposeDialog(d);
        return errnomemory;
    }
    // From here on the registry accounts for the record, and lookup and recordofwindow can find
    // it. Before this point, a failure must dispose of the dialog by hand.
    registry.push_back(h);
    WindowRef window = GetDialogWindow(d);
    modeless(r);
    SetWRefCon(window, SRefCon(h.id));
    const UInt32 kind = 124;
    SetWindowProperty(window, FOUR_CHAR_CODE("ZIZi"), FOUR_CHAR_CODE("kind"), 4, &kind);
    for (Handle& s : dialogs)
        if (!s) {
            s = h;
            break;
        }
    *number = SInt32(h.id);
    for (SInt16 i = 1; i <= r.count; ++i) {
        Str255 desc;
        getitemstring(d, i, desc);
        if (SInt16 err = writevar(vars, i, desc)) return err;
    }
    FlushEvents(everyEvent, 0);
    return 0;
}

SInt16 display(Handle h, SInt32* hit) {
    // A status from update does not stop the run: the dialog is still shown and used, and the
    // error is returned afterwards unless readback fails with one of its own.
    const SInt16 status = update(h);
    InitCursor();
    const resdialog r = recordof(h);
    SInt16 item = 0;
    // The dragging is left to the filter, which recognises the title band itself and moves the
    // window with lowdrag.
    MovableModalDialog(r.dialog, PdialogRTmystdialog, &item, DialogDrag::byfilter);
    *hit = item;
    if (!isrecord(h)) return status;
    modeless(r);
    // Must come before readback, so that the variables receive the check box or radio button as
    // the click left it. r is a copy from before the run, used only after isrecord has confirmed
    // that the record is still there.
    takehit(r, item);
    if (SInt16 err = readback(h)) return err;
    return status;
}

SInt16 view(Handle h, SInt32* hit) {
    const SInt16 status = update(h);
    const resdialog r = recordof(h);
    SInt16 item = 0;
    // Cleared on both sides of the run, so the filter's first call always counts as the first,
    // even if an earlier view ended in some other way. No hit is applied and nothing is read back,
    // so a view leaves the item variables alone.
    running = 0;
    MovableModalDialog(r.dialog, PdialogRTviewproc, &item);
    running = 0;
    *hit = item;
    if (isrecord(h)) modeless(r);
    return status;
}

SInt16 hilitedlines(Handle h, SInt32 item, fred* value) {
    const resdialog r = recordof(h);
    if (item < 1 || item > r.count) return errnomenuitem;
    ControlRef c = itemcontrol(r.dialog, SInt16(item));
    if ((itemtype(r.dialog, SInt16(item)) & 0x7F) != kResourceControlDialogItem || !c) return errnotlist;
    ListHandle list = 0;
    Size got = 0;
    // A list control hands out its list through its control data. The reference constant must also
    // hold the LIST mark, so a control with some other list answers errnotlist.
    if (GetControlData(c, kControlEntireControl, FOUR_CHAR_CODE("lhan"), sizeof list, &list, &got) != noErr ||
        !IsValidList(list) || GetListRefCon(list) != SInt32(FOUR_CHAR_CODE("LIST")))
        return errnotlist;
    std::string rows;
    Cell cell{0, 0};
    // LGetSelect looks for the next selected cell from the given one onwards, so the row is moved
    // on after each find or the same cell would be found for ever. Rows count from 0 inside and
    // from 1 for the script: rows 0 and 2 selected give 1,3, and no selection gives an empty text.
    while (LGetSelect(true, &cell, list)) {
        if (!rows.empty()) rows += ',';
        rows += std::to_string(cell.v + 1);
        cell.v += 1;
        cell.h = 0;
    }
    return charstonewfred(rows.data(), UInt32(rows.size()), value);
}

} // namespace

SInt16 fundialog(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    SInt32 c = 1;
    if (atoms[c].token != tkleftparen) return errnoparen;
    ++c;
    // The word is kept as its token and is judged only after the whole call has been read, so a
    // bad argument or a missing parenthesis is reported before an unknown word.
    const int word = atoms[c].token;
    ++c;
    if (atoms[c].token == tkcomma) ++c;
    fred v{};
    SInt32 used = 0;
    if (SInt16 err = expression(path, atoms + c, text, vars, &used, &v)) return err;
    c += used;
    // Frees the evaluated argument on every return from here on. The return above, where
    // expression failed, comes before it exists.
    struct Release {
        fred* f;
        ~Release() { disposfred(f); }
    } release{&v};
    SInt32 second = 0;
    if (word == tkhilitedlines) {
        if (atoms[c].token == tkcomma) ++c;
        if (SInt16 err = dialogparse::expressionlong(path, atoms, text, vars, &c, &second)) return err;
    }
    if (atoms[c].token != tkrightparen) return errnoclose;
    ++c;
    *count = c;
    if (word != tkpreload && word != tkdisplay && word != tkview && word != tkdispose && word != tkhilitedlines)
        return errsyntax;
    SInt32 number = 0;
    if (word == tkpreload) {
        if (SInt16 err = preload(&v, vars, &number)) return err;
        return longtonewfred(number, value);
    }
    Str255 numbertext;
    fredtotext(&v, numbertext);
    if (stringtolong(numbertext, &number)) return errnodialog;
    Handle h = lookup(number);
    if (!h) return errnodialog;
    SInt32 result = 0;
    SInt16 status = 0;
    switch (word) {
    case tkdisplay: status = display(h, &result); break;
    case tkview: status = view(h, &result); break;
    case tkdispose: {
        // The copy is needed because the record is gone when its port is wanted. The port is
        // restored after the disposal, since the dialog's own port may have been the current one.
        const resdialog r = recordof(h);
        disposerecord(h);
        if (r.port) SetPort(r.port);
        break;
    }
    case tkhilitedlines: return hilitedlines(h, second, value);
    default: break;
    }
    if (status) return status;
    return longtonewfred(result, value);
}

// --- setDialogItem ---------------------------------------------------------------------------------

SInt16 comsetdialogitem(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    // Changes a description in the variable, not the dialog itself: the dialog takes it up when
    // update next runs, in display or view. The menu form is separate and acts at once.
    SInt32 at = 1, number = 0;
    if (SInt16 err = dialogparse::expressionlong(path, atoms, text, vars, &at, &number)) return err;
    if (atoms[at].token == tkcomma) ++at;
    if (atoms[at].token == tkmenu) {
        ++at;
        fred v{};
        SInt32 used = 0;
        if (SInt16 err = expression(path, atoms + at, text, vars, &used, &v)) return err;
        Str255 items;
        fredtostring(&v, items);
        disposfred(&v);
        // The MENU resource must be in the current resource file, even when a menu with this id is
        // already installed. The installed menu is then preferred, and GetMenu loads it only when
        // there is none.
        if (!Get1Resource(FOUR_CHAR_CODE("MENU"), SInt16(number))) return errnomenu;
        MenuRef menu = GetMenuHandle(MenuID(number));
        if (!menu) menu = GetMenu(SInt16(number));
        if (!menu) return errnomenu;
        DeleteMenuItems(menu, 1, CountMenuItems(menu));
        // AppendMenu reads its text as item definitions, so Cut;Copy adds two items. The old items
        // are deleted first, which makes this a replacement.
        AppendMenu(menu, items);
        return 0;
    }
    Str255 desc;
    // The range is tested on the full number before it is narrowed to an SInt16; otherwise 65537
    // would pass as item 1.
    if (number < 1 || number > 32767 || !readvar(vars, SInt16(number), desc)) return errnomenuitem;
    // A description too short for the fixed part is replaced by a blank one. This guarantees the
    // characters at 0 to 4 that the cases below write by index.
    if (desc[0] < 5) dialogframe::topascal("----\\", desc);
    std::string d(reinterpret_cast<const char*>(desc + 1), desc[0]);
    auto textof = [&](std::string* out) -> SInt16 {
        Str255 s;
        if (SInt16 err = dialogparse::expressiontext(path, atoms, text, vars, &at, s)) return err;
        *out = std::string(reinterpret_cast<const char*>(s + 1), s[0]);
        return 0;
    };
    while (!atend(atoms[at].token)) {
        if (atoms[at].token == tkcomma) {
            ++at;
            continue;
        }
        int t = atoms[at].token;
        // The words themselves are taken as written (some are also commands
        // or functions); any other word is an expression naming one.
        static constexpr int words[] = {tkvis,   tkinvisible, tkenabled,  tkdisabled, tkset,      tkclear,
                                        tkcmdkey, tkcontents, tkreset,    tkerase,    tkbox,      tkdoubleline,
                                        tkgrayline, tkmodalbox, tkgraybox, tkgraylinebox, tkpict, tktext, tkgraphic};
        const bool direct = std::find(std::begin(words), std::end(words), t) != std::end(words) ||
                            (t >= 11001 && t <= 11378) || (t >= 4001 && t <= 4316) || (t >= 5001 && t <= 5037) ||
                            (t >= 9001 && t <= 9003);
        if (direct) {
            ++at;
        } else {
            Str255 word;
            // Here the word is the result of an expression, for example a variable that holds the
            // text invisible. It is looked up as a token and then handled like a word written
            // directly.
            if (dialogparse::valuetext(path, atoms, text, vars, &at, word)) return errsyntax;
            const int found = stringtotoken(word + 1, word[0]);
            if (found <= 0) return errsyntax;
            t = found;
        }
        // The drawing states belong to user items, the only kind whose state update turns into a
        // drawing procedure. For other kinds needuser ends the command with errnotuseritem.
        const bool user = lower(d[0]) == 'u';
        auto needuser = [&] { return user ? 0 : errnotuseritem; };
        std::string s;
        switch (t) {
        case tkvis: d[1] = 'v'; break;
        case tkinvisible: d[1] = 'i'; break;
        case tkenabled: d[2] = 'e'; break;
        case tkdisabled: d[2] = 'd'; break;
        case tkset: d[3] = 's'; break;
        case tkclear: d[3] = 'c'; break;
        case tkcmdkey:
            if (SInt16 err = textof(&s)) return err;
            // Only the first character counts, with its case kept. Empty text takes the key away,
            // as a dash stands for none.
            d[3] = s.empty() ? '-' : s[0];
            break;
        case tkcontents:
            if (SInt16 err = textof(&s)) return err;
            d = d.substr(0, 5) + s;
            break;
        case tkreset:
            if (SInt16 err = needuser()) return err;
            d[3] = 'z';
            break;
        case tkerase:
            if (SInt16 err = needuser()) return err;
            d[3] = 'e';
            break;
        case tkbox:
        case tkdoubleline:
        case tkgrayline:
        case tkmodalbox:
        case tkgraybox:
        case tkgraylinebox: {
            if (SInt16 err = needuser()) return err;
            const int n = t == tkbox ? 0 : t == tkdoubleline ? 1 : t == tkgrayline ? 2 : t == tkmodalbox ? 3
                        : t == tkgraybox ? 4 : 5;
            d = d.substr(0, 3) + "a\\" + char('0' + n);
            break;
        }
        case tkgraphic: return errsyntax;
        case tkpict:
        case tktext:
            if (SInt16 err = needuser()) return err;
            if (SInt16 err = textof(&s)) return err;
            d = d.substr(0, 3) + (t == tkpict ? "p\\" : "t\\") + s;
            break;
        default: return errsyntax;
        }
    }
    Str255 out;
    // The variable is written once, after all the words have been read, so an error in any of them
    // leaves the old description whole. The cut to 255 is the longest a Pascal string can hold.
    dialogframe::topascal(d.substr(0, 255), out);
    return writevar(vars, SInt16(number), out);
}
