// Dialog Manager: resource readers, dialog records and their items, event
// handling, alerts, standard alerts and sheets.
#include "platform/dialogs.h"

#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/eventhandlers.h"
#include "platform/host.h"
#include "platform/icons.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/screen.h"
#include "platform/slottable.h"
#include "platform/sound.h"
#include "platform/textedit.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>

namespace veldialogs {

namespace {

// Big-endian reads that refuse to run past the end.
struct Reader {
    std::span<const UInt8> b;
    // The next byte to read. Parsers also move it themselves, so it can stand past the end, which
    // need() and left() both allow for.
    std::size_t at = 0;
    bool ok = true;
    // A failed check is sticky. Once ok is false, later reads return zero and leave the position
    // alone, so a parser can read a run of fields and test ok once at the end. The size is
    // compared with the position before the subtraction, which would otherwise wrap to a huge
    // unsigned number.
    bool need(std::size_t n) {
        if (!ok || b.size() < at || b.size() - at < n) ok = false;
        return ok;
    }
    UInt8 u8() {
        if (!need(1)) return 0;
        return b[at++];
    }
    UInt16 u16() {
        if (!need(2)) return 0;
        const UInt16 v = UInt16((b[at] << 8) | b[at + 1]);
        at += 2;
        return v;
    }
    UInt32 u32() {
        // The high half is read in its own statement because C++ does not fix which operand of |
        // is evaluated first.
        const UInt32 hi = u16();
        return (hi << 16) | u16();
    }
    // The four sides are signed 16-bit words in the order top, left, bottom, right, so coordinates
    // above or left of the origin keep their sign.
    Rect rect() {
        Rect r{};
        r.top = SInt16(u16());
        r.left = SInt16(u16());
        r.bottom = SInt16(u16());
        r.right = SInt16(u16());
        return r;
    }
    // A length byte and then that many bytes. When the bytes run out, the result is empty and ok
    // is false, which is how a caller tells damage from an empty string.
    std::string pstring() {
        const UInt8 n = u8();
        if (!need(n)) return {};
        std::string s(reinterpret_cast<const char*>(b.data() + at), n);
        at += n;
        return s;
    }
    // Zero after any failed read, and also when a skipped pad byte has moved the position past the
    // end.
    std::size_t left() const { return ok && at <= b.size() ? b.size() - at : 0; }
};

} // namespace

// Fills out only on success; on failure the caller's template is untouched. The fixed fields take
// 20 bytes and the title starts at offset 20: a title of 4 characters ends at 25, so one pad byte
// is skipped and the position word is read at 26, while one of 5 characters ends at 26 and needs
// no pad.
bool parsedlog(std::span<const UInt8> bytes, DialogTemplate& out) {
    Reader r{bytes};
    DialogTemplate t;
    t.bounds = r.rect();
    t.procID = SInt16(r.u16());
    t.visible = r.u8() != 0;
    // Each of the two flags fills a 16-bit word with its value in the high byte, so the low byte
    // is stepped over.
    r.u8();
    t.goAway = r.u8() != 0;
    r.u8();
    t.refCon = SInt32(r.u32());
    t.itemsID = SInt16(r.u16());
    t.title = r.pstring();
    if (!r.ok) return false;
    // The position word follows the title on an even offset; older resources end here.
    if (r.at & 1) r.at++;
    // With fewer than two bytes left, the template keeps the position it was constructed with, and
    // the dialog is still accepted.
    if (r.left() >= 2) t.position = r.u16();
    out = std::move(t);
    return true;
}

// The same scheme as parsedlog, but the fixed fields take 12 bytes and no string follows, so the
// optional position word needs no alignment.
bool parsealrt(std::span<const UInt8> bytes, AlertTemplate& out) {
    Reader r{bytes};
    AlertTemplate t;
    t.bounds = r.rect();
    t.itemsID = SInt16(r.u16());
    t.stages = r.u16();
    if (!r.ok) return false;
    if (r.left() >= 2) t.position = r.u16();
    out = t;
    return true;
}

// Reads the whole list into a local vector and hands it over only when every item was sound, so
// out is unchanged on failure.
bool parseditl(std::span<const UInt8> bytes, std::vector<ItemTemplate>& out) {
    Reader r{bytes};
    // The list stores its count less one: a word of 2 means three items. 0xFFFF stands for an
    // empty list, which is refused here just as a damaged one is.
    const UInt16 countminusone = r.u16();
    if (!r.ok || countminusone == 0xFFFF) return false;
    const std::size_t count = std::size_t(countminusone) + 1;
    // Each item takes at least 14 bytes: a count beyond the bytes is damage.
    if (count > r.left() / 14) return false;
    std::vector<ItemTemplate> items;
    items.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        ItemTemplate it;
        r.u32();  // placeholder
        it.bounds = r.rect();
        it.type = r.u8();
        const UInt8 length = r.u8();
        // This check covers the item's data in advance, so the direct reads through the pointer
        // below stay inside the resource.
        if (!r.need(length)) return false;
        const UInt8* data = bytes.data() + r.at;
        // The top bit of the type is the disabled flag. It is masked off to choose how to read the
        // data but stays in it.type for the dialog to use.
        const UInt8 kind = it.type & 0x7F;
        // For these three types the first two data bytes are a resource ID. Other types keep their
        // data as text, except user items, whose data is stepped over.
        if (kind == kResourceControlDialogItem || kind == kIconDialogItem || kind == kPictureDialogItem) {
            if (length < 2) return false;
            it.resourceID = SInt16((data[0] << 8) | data[1]);
        } else if (kind != kUserDialogItem) {
            it.text.assign(reinterpret_cast<const char*>(data), length);
        }
        // Items start on even offsets. The first item's data begins at 16 (2 for the count, 14 for
        // the fixed fields), so a text of 5 bytes ends at 21 and the next item starts at 22.
        r.at += length;
        if (r.at & 1) r.at++;
        if (r.at > bytes.size()) {
            // A pad byte missing after the last item is harmless.
            if (i + 1 != count) return false;
            r.at = bytes.size();
        }
        items.push_back(std::move(it));
    }
    out = std::move(items);
    return true;
}

// Reads the menu's fixed fields and title, then items until a zero length byte. The result reaches
// out only when that closing byte was found.
bool parsemenu(std::span<const UInt8> bytes, MenuTemplate& out) {
    Reader r{bytes};
    MenuTemplate m;
    m.id = SInt16(r.u16());
    r.u16();  // width
    r.u16();  // height
    m.procID = SInt16(r.u16());
    r.u16();  // filler
    m.enableFlags = r.u32();
    m.title = r.pstring();
    if (!r.ok) return false;
    for (;;) {
        const UInt8 n = r.u8();
        if (!r.ok) return false;  // no closing zero byte
        if (n == 0) break;
        // The text and its four attribute bytes are checked together, so the four single-byte
        // reads below cannot fail halfway through an item.
        if (!r.need(std::size_t(n) + 4)) return false;
        MenuItemTemplate item;
        item.text.assign(reinterpret_cast<const char*>(bytes.data() + r.at), n);
        r.at += n;
        item.icon = r.u8();
        item.key = r.u8();
        item.mark = r.u8();
        item.style = r.u8();
        m.items.push_back(std::move(item));
    }
    out = std::move(m);
    return true;
}

// Position 0 keeps the bounds as they are. Otherwise only their size is used and the place comes
// from the main screen's available area. For an area 1000 wide and 700 high whose top is at 20, a
// 400 by 200 alert has 500 free vertically, so its top is 20 + 166 = 186, and its left is 300 from
// the area's left edge.
Rect positioned(const Rect& bounds, UInt16 position) {
    if (position == 0) return bounds;
    Rect screen{};
    GetAvailableWindowPositioningBounds(GetMainDevice(), &screen);
    const int w = bounds.right - bounds.left, h = bounds.bottom - bounds.top;
    // Clamped at zero, so a dialog larger than the screen starts at the area's top left corner
    // rather than above or left of it.
    const int freeh = std::max(0, screen.right - screen.left - w);
    const int freev = std::max(0, screen.bottom - screen.top - h);
    int left = screen.left + freeh / 2, top = screen.top + freev / 2;
    switch (position) {
    case 0x300A:  // alert position: a third of the free height above
    case 0x700A:
    case 0x680A:
        top = screen.top + freev / 3;
        break;
    case 0x280A:  // staggered
        left = screen.left + 10;
        top = screen.top + 10;
        break;
    default:  // centred
        break;
    }
    return Rect{SInt16(top), SInt16(left), SInt16(top + h), SInt16(left + w)};
}

} // namespace veldialogs

namespace {

using veldialogs::ItemTemplate;

// One live item of a dialog. A control type has its control, an edit item its text record, and the
// remaining types have neither and are drawn from the fields here. Either reference can be null if
// it could not be made, so users test it first.
struct Item {
    DialogItemType type = 0;  // with the disabled bit
    Rect bounds{};
    // For an edit item this is a copy that the key and editing routines refresh after a change;
    // textof() reads the edit record itself. For static text it holds the raw form with its ^0 to
    // ^3 marks.
    std::string text;
    SInt16 resourceID = 0;
    ControlRef control;
    TEHandle te = nullptr;
    UserItemProcPtr proc = nullptr;
    SInt16 justify = 0;  // of static text: teFlushDefault (left) or teCenter
    DialogItemType kind() const { return DialogItemType(type & 0x7F); }
    bool enabled() const { return !(type & kItemDisableBit); }
    // Being hidden is not a flag but a place: a hidden item's left and right lie 16384 further
    // right than its real ones. Code that reads bounds for layout has to skip hidden items first.
    bool hidden() const { return bounds.left >= kHiddenItemLeft; }
    // A range test, so it depends on the control item types having consecutive values from the
    // button to the resource control.
    bool iscontrol() const { return kind() >= kButtonDialogItem && kind() <= kResourceControlDialogItem; }
};

// The record behind a DialogRef. Item numbers in it count from 1, and 0 means none for the
// default, cancel and focus items.
struct Dialog {
    WindowRef window;
    // Decides whether DisposeDialog also disposes of the window.
    bool ownswindow = true;
    std::vector<Item> items;
    DialogItemIndex defaultitem = 0;
    DialogItemIndex cancelitem = 0;
    DialogItemIndex focus = 0;
    DialogItemIndex timeoutitem = 0;
    // Zero turns the time-out off.
    UInt32 timeoutticks = 0;
    UInt32 timeoutsince = 0;  // the tick the time-out counts from: set, or pressed
    UInt32 idledelay = 0;
    UInt32 idlesince = 0;  // the tick the idle timer counts from: set, or fired
    DialogIdleProcPtr idleproc = nullptr;
    void* idledata = nullptr;
    // Set when the idle procedure has run for the present quiet stretch; cleared by idle() once
    // there has been input.
    bool idlefired = false;
    // Where button hits are sent as events; zero in a dialog that is not a sheet.
    EventTargetRef sheettarget = 0;
};

// A DialogRef is a key in this table, not a pointer, so a reference to a disposed dialog is simply
// not found. The records are held by pointer, so a Dialog stays at its address while entries are
// added or moved.
struct State {
    slots::IdTable<DialogRef, std::unique_ptr<Dialog>> dialogs{0x6A001};
    // The texts for ^0 to ^3, shared by all dialogs.
    std::array<std::string, 4> params;
};

State& state() {
    // Made on first use and not deleted, so it can still be used while other static objects are
    // destroyed at exit.
    static State* s = new State;
    return *s;
}

Dialog* find(DialogRef d) {
    auto* p = state().dialogs.find(d);
    return p ? p->get() : nullptr;
}

// Turns an item number counted from 1 into a pointer, null for a null dialog or a number out of
// range. The pointer goes into the vector, so adding or removing items makes it invalid.
Item* itemof(Dialog* d, DialogItemIndex i) {
    if (!d || i < 1 || std::size_t(i) > d->items.size()) return nullptr;
    return &d->items[std::size_t(i) - 1];
}

std::string frompascal(ConstStr255Param p) {
    return p ? std::string(reinterpret_cast<const char*>(p + 1), p[0]) : std::string();
}

// Cuts the text at 255 bytes, the most a length byte can tell. The byte count is that of the
// stored text, so a longer string loses its tail without notice.
void topascal(const std::string& s, Str255 out) {
    const std::size_t n = std::min<std::size_t>(s.size(), 255);
    out[0] = UInt8(n);
    std::memcpy(out + 1, s.data(), n);
}

// A copy of a template's bytes; empty when there is none, or no memory for
// the copy (the dialog or alert is then not made).
std::vector<UInt8> resourcebytes(ResType type, SInt16 id) {
    Handle h = GetResource(type, id);
    if (!h) return {};
    Size size = 0;
    const UInt8* p = derefreadsize(h, &size);
    try {
        return p ? std::vector<UInt8>(p, p + size) : std::vector<UInt8>();
    } catch (const std::bad_alloc&) {
        return {};
    }
}

std::string tetext(TEHandle te) {
    Handle h = TEGetText(te);
    Size size = 0;
    const UInt8* p = derefreadsize(h, &size);
    return p ? std::string(reinterpret_cast<const char*>(p), std::size_t(size)) : std::string();
}

// Makes the item's control or text record in the dialog's window.
void realize(Dialog& d, Item& it) {
    // A text record belongs to the port that is current when TENew makes it, so the dialog's port
    // has to be in place before the item is built.
    PortGuard guard(GetWindowPort(d.window));
    const bool visible = !it.hidden();
    switch (it.kind()) {
    case kButtonDialogItem:
    case kCheckBoxDialogItem:
    case kRadioButtonDialogItem: {
        Str255 title;
        topascal(it.text, title);
        // The button, check box and radio button types follow one another in the same order as
        // their control procedure IDs, so the distance from the button type gives 0, 1 or 2.
        const SInt16 proc = SInt16(it.kind() - kButtonDialogItem);
        it.control = NewControl(d.window, &it.bounds, title, visible, 0, 0, 1, proc, 0);
        break;
    }
    case kResourceControlDialogItem:
        it.control = GetNewControl(it.resourceID, d.window);
        // The rectangle in the item list wins over the one in the control's own resource.
        if (it.control) SetControlBounds(it.control, &it.bounds);
        // A list box made for an item marks its list as a dialog's, so that the
        // selected lines of the item can be read back by the list's reference.
        if (ListHandle list = 0; it.control &&
            GetControlData(it.control, 0, kControlListBoxListHandleTag, sizeof list, &list, nullptr) == noErr && list)
            SetListRefCon(list, SInt32(FOUR_CHAR_CODE("LIST")));
        break;
    case kEditTextDialogItem: {
        Rect r = it.bounds;
        it.te = TENew(&r, &r);
        if (it.te) TESetText(it.text.data(), SInt32(it.text.size()), it.te);
        break;
    }
    default:
        break;
    }
    // The disabled bit shows as a dimmed control. Edit items and drawn items have no such look;
    // for them the bit only stops hits from being reported.
    if (it.control && !it.enabled()) HiliteControl(it.control, kControlInactivePart);
}

// Appends the templates, shifted by dh and dv, and makes their controls and text records at once.
// Can throw bad_alloc partway, leaving the items added so far in the dialog.
void additems(Dialog& d, const std::vector<ItemTemplate>& templates, int dh, int dv) {
    for (const ItemTemplate& t : templates) {
        Item it;
        it.type = t.type;
        it.bounds = t.bounds;
        OffsetRect(&it.bounds, SInt16(dh), SInt16(dv));
        it.text = t.text;
        it.resourceID = t.resourceID;
        // The item enters the vector before its control is made, so the references are stored in
        // the dialog's own copy and DisposeDialog can release them if a later item runs out of
        // memory.
        d.items.push_back(std::move(it));
        realize(d, d.items.back());
    }
    // The first shown edit item takes the focus with all its text selected, but only if no item
    // has it yet, so items appended later do not pull the focus away from the user.
    if (!d.focus) {
        for (std::size_t i = 0; i < d.items.size(); ++i)
            if (d.items[i].kind() == kEditTextDialogItem && !d.items[i].hidden()) {
                d.focus = DialogItemIndex(i + 1);
                TESetSelect(0, 32767, d.items[i].te);
                TEActivate(d.items[i].te);
                break;
            }
    }
}

void disposeitem(Item& it) {
    if (it.control) DisposeControl(it.control);
    if (it.te) TEDispose(it.te);
    it.control = nullptr;
    it.te = nullptr;
}

// Moves the text focus, with 0 leaving no item focused. The old record is deactivated before the
// new one is activated, so two carets are not shown together.
void setfocus(Dialog& d, DialogItemIndex item) {
    if (Item* old = itemof(&d, d.focus); old && old->te) TEDeactivate(old->te);
    d.focus = item;
    if (Item* now = itemof(&d, item); now && now->te) {
        TEActivate(now->te);
        // An edit item in focus takes the keys from a list box that had them.
        ControlRef control = 0;
        if (GetKeyboardFocus(d.window, &control) == noErr && control) ClearKeyboardFocus(d.window);
    }
}

// Writes both flags to each push button, false as well as true, so a button that stops being the
// default also loses its mark. It has to run again whenever items are added or either number
// changes.
void markdefault(Dialog& d) {
    for (std::size_t i = 0; i < d.items.size(); ++i) {
        Item& it = d.items[i];
        if (!it.control || it.kind() != kButtonDialogItem) continue;
        const Boolean isdefault = DialogItemIndex(i + 1) == d.defaultitem;
        const Boolean iscancel = DialogItemIndex(i + 1) == d.cancelitem;
        SetControlData(it.control, 0, kControlPushButtonDefaultTag, sizeof isdefault, &isdefault);
        SetControlData(it.control, 0, kControlPushButtonCancelTag, sizeof iscancel, &iscancel);
    }
}

// The dialog over the window (which it then owns) with the items; null, and
// the window gone, when there is no memory for them.
DialogRef make(WindowRef window, const std::vector<ItemTemplate>& items) {
    std::unique_ptr<Dialog> d;
    try {
        d = std::make_unique<Dialog>();
    } catch (const std::bad_alloc&) {
        DisposeWindow(window);
        return nullptr;
    }
    d->window = window;
    SetWindowKind(window, kDialogWindowKind);
    // The table takes ownership in the next statement and leaves d empty, so the record is reached
    // through this pointer from then on.
    Dialog* raw = d.get();
    DialogRef ref = state().dialogs.add(std::move(d));
    if (!ref) {
        DisposeWindow(window);
        return nullptr;
    }
    try {
        additems(*raw, items, 0, 0);
    } catch (const std::bad_alloc&) {
        // The dialog is already in the table and owns the window, so this one call releases the
        // items made so far and the window too.
        DisposeDialog(ref);
        return nullptr;
    }
    // A first button is the default, as the item lists are written.
    if (!raw->items.empty() && raw->items[0].kind() == kButtonDialogItem) raw->defaultitem = 1;
    markdefault(*raw);
    return ref;
}

// Maps the old window procedure numbers to window classes; a number not listed gives a document
// window.
WindowClass classofproc(SInt16 procID) {
    switch (procID) {
    case dBoxProc:
        return kModalWindowClass;
    case movableDBoxProc:
        return kMovableModalWindowClass;
    case 2:  // plainDBoxProc
    case 3:  // altDBoxProc
        return kAlertWindowClass;
    default:
        return kDocumentWindowClass;
    }
}

// Makes the window but does not show it, so callers can fill it with items before it appears. Null
// when the window cannot be created.
WindowRef newwindow(WindowClass wclass, const Rect& bounds, const std::string& title) {
    WindowRef w;
    // Document windows get a close box, and the modal and alert classes get no attributes.
    const WindowAttributes attrs = wclass == kDocumentWindowClass ? kWindowCloseBoxAttribute : kWindowNoAttributes;
    if (CreateNewWindow(wclass, attrs, &bounds, &w) != noErr) return nullptr;
    Str255 t;
    topascal(title, t);
    SetWTitle(w, t);
    // These classes block the rest of the application while they are up. Document and sheet
    // windows are not in the list and stay without that modality.
    if (wclass == kMovableModalWindowClass || wclass == kModalWindowClass || wclass == kAlertWindowClass ||
        wclass == kMovableAlertWindowClass)
        SetWindowModality(w, kWindowModalityAppModal, nullptr);
    return w;
}

// The item list's templates; false when there is none, or no memory for them.
bool loadditl(SInt16 id, std::vector<ItemTemplate>& items) {
    const std::vector<UInt8> bytes = resourcebytes(FOUR_CHAR_CODE("DITL"), id);
    try {
        return !bytes.empty() && veldialogs::parseditl(bytes, items);
    } catch (const std::bad_alloc&) {
        // Drops anything half made, so a false result comes with an empty list in this case.
        items.clear();
        return false;
    }
}

// Puts text in an item: the edit record, the control title or the text.
void settext(Dialog& d, Item& it, const std::string& text) {
    it.text = text;
    if (it.te) {
        TESetText(text.data(), SInt32(text.size()), it.te);
        TESetSelect(SInt32(text.size()), SInt32(text.size()), it.te);
    } else if (it.control) {
        Str255 t;
        topascal(text, t);
        SetControlTitle(it.control, t);
    }
    InvalWindowRect(d.window, &it.bounds);
}

// The edit record is asked first, because it holds what the user has typed.
std::string textof(const Item& it) { return it.te ? tetext(it.te) : it.text; }

// Tells a sheet's target that a button was hit, as a control event carrying the control and the
// button part. It does nothing in a dialog without a target. A handler may close the sheet during
// the send, so d and it must not be used afterwards.
void sendsheethit(Dialog& d, Item& it, DialogItemIndex item) {
    if (!d.sheettarget || !it.control) return;
    EventRef e = 0;
    if (CreateEvent(nullptr, kEventClassControl, kEventControlHit, 0, 0, &e) != noErr) return;
    ControlRef c = it.control;
    SetEventParameter(e, kEventParamDirectObject, typeControlRef, sizeof c, &c);
    const ControlPartCode part = kControlButtonPart;
    SetEventParameter(e, kEventParamControlPart, typeControlPartCode, sizeof part, &part);
    (void)item;
    (void)SendEventToEventTarget(e, d.sheettarget);  // a notification: its handlers answer nothing the sheet needs
    ReleaseEvent(e);
}

// The dialog of an event: the window under a click, the front window for keys and idle events.
DialogRef dialogofevent(const EventRecord& e) {
    switch (e.what) {
    case mouseDown: {
        WindowRef w;
        // Only a click in the content counts; one in the title bar or menu bar belongs to no
        // dialog here.
        if (FindWindow(e.where, &w) != inContent) return nullptr;
        return GetDialogFromWindow(w);
    }
    case updateEvt:
    case activateEvt:
        // Update and activate events carry their window in the message, and it need not be the
        // front one.
        return GetDialogFromWindow(WindowRef(e.message));
    default:
        return GetDialogFromWindow(FrontWindow());
    }
}

// The idle chores: caret, idle timer and time-out; true with the time-out's
// item. Both measure the user's idle time, which any input ends.
bool idle(DialogRef ref, Dialog& d, DialogItemIndex* item) {
    if (Item* f = itemof(&d, d.focus); f && f->te) TEIdle(f->te);
    const UInt32 now = TickCount();
    if (d.idleproc) {
        const UInt32 quiet = velinput::idleticks(d.idlesince);
        // Without input since the procedure ran, quiet equals now - idlesince; a smaller value
        // means input restarted the count. With a delay of 60 ticks and a run at tick 1000, a
        // quiet tick 1100 gives 100 against 100 and nothing happens. Input at 1050 gives 50
        // against 100, so the timer is armed again and runs once quiet reaches 60.
        if (d.idlefired && quiet < now - d.idlesince) d.idlefired = false;  // input came since it fired
        if (!d.idlefired && quiet >= d.idledelay) {
            // Both are set before the call, so events handled inside the procedure do not start it
            // a second time.
            d.idlefired = true;
            d.idlesince = now;
            d.idleproc(ref, d.idledata);
        }
    }
    if (d.timeoutticks && velinput::idleticks(d.timeoutsince) >= d.timeoutticks) {
        Item* it = itemof(&d, d.timeoutitem);
        // A time-out on a hidden, disabled or missing item does not end the dialog; it is tested
        // again at the next idle event.
        if (it && it->enabled() && !it->hidden()) {
            if (it->control) {
                HiliteControl(it->control, kControlButtonPart);
                HiliteControl(it->control, 0);
            }
            *item = d.timeoutitem;
            // The count starts afresh, so a dialog that stays open after the hit is not hit again
            // at the next idle event.
            d.timeoutsince = now;
            return true;
        }
    }
    return false;
}

// Presses a button item as a key would: flashes it, true when it is there to press.
bool press(Dialog& d, DialogItemIndex item) {
    Item* it = itemof(&d, item);
    if (!it || it->hidden() || !it->enabled()) return false;
    if (it->control) {
        // The control's own state is checked besides the item's, since a control can be dimmed or
        // hidden directly without the item's type or bounds changing.
        if (!IsControlActive(it->control) || !IsControlVisible(it->control)) return false;
        HiliteControl(it->control, kControlButtonPart);
        HiliteControl(it->control, 0);
    }
    return true;
}

// Runs an alert from its resources and returns the item hit, 0 when the dialog ended without one,
// or -1 when a resource is missing or damaged or the alert could not be made.
SInt16 runalert(SInt16 alertID, ModalFilterProcPtr filter) {
    veldialogs::AlertTemplate t;
    const std::vector<UInt8> bytes = resourcebytes(FOUR_CHAR_CODE("ALRT"), alertID);
    if (bytes.empty() || !veldialogs::parsealrt(bytes, t)) return -1;
    std::vector<ItemTemplate> items;
    if (!loadditl(t.itemsID, items)) return -1;
    // An alert without a position word is placed like an alert, a third of the free height down,
    // and not at its stored rectangle.
    const Rect bounds = veldialogs::positioned(t.bounds, t.position ? t.position : 0x300A);
    WindowRef w = newwindow(kAlertWindowClass, bounds, "");
    if (!w) return -1;
    DialogRef d = make(w, items);
    if (!d) return -1;
    // Stage 1's bold button: bit 3 of the stage nibble names item 2 as the default.
    SetDialogDefaultItem(d, (t.stages & 0x8) ? 2 : 1);
    // ModalDialog works on the front window, so the alert must be shown and selected before it is
    // called.
    ShowWindow(w);
    SelectWindow(w);
    DialogItemIndex hit = 0;
    ModalDialog(filter, &hit);
    DisposeDialog(d);
    return hit;
}

std::string buttontext(const std::string& given, const char* standard) { return given.empty() ? standard : given; }

} // namespace

// ---- dialogs ------------------------------------------------------------------------------------

DialogRef GetNewDialog(SInt16 dialogID, void*, WindowRef) {
    // Both resources are read before the window is made, so a bad one leaves nothing to undo.
    veldialogs::DialogTemplate t;
    const std::vector<UInt8> bytes = resourcebytes(FOUR_CHAR_CODE("DLOG"), dialogID);
    if (bytes.empty() || !veldialogs::parsedlog(bytes, t)) return nullptr;
    std::vector<ItemTemplate> items;
    if (!loadditl(t.itemsID, items)) return nullptr;
    WindowRef w = newwindow(classofproc(t.procID), veldialogs::positioned(t.bounds, t.position), t.title);
    if (!w) return nullptr;
    SetWRefCon(w, t.refCon);
    DialogRef d = make(w, items);
    // The window is shown last, with its items already in it. After a failed make() the window is
    // gone, which is why d is tested first.
    if (d && t.visible) ShowWindow(w);
    return d;
}

DialogRef NewFeaturesDialog(void*, const Rect* bounds, ConstStr255Param title, Boolean visible, SInt16 procID,
                            WindowRef, Boolean, SRefCon refCon, SInt16 itemsID, UInt32) {
    // The bounds are used as given, without positioning. An item list ID of 0 makes a dialog with
    // no items, whereas an ID whose list cannot be read makes no dialog.
    if (!bounds) return nullptr;
    std::vector<ItemTemplate> items;
    if (itemsID && !loadditl(itemsID, items)) return nullptr;
    WindowRef w = newwindow(classofproc(procID), *bounds, frompascal(title));
    if (!w) return nullptr;
    SetWRefCon(w, refCon);
    DialogRef d = make(w, items);
    if (d && visible) ShowWindow(w);
    return d;
}

void DisposeDialog(DialogRef dialog) {
    std::unique_ptr<Dialog> d;
    // The entry leaves the table first, so code reached while the items and window go away already
    // finds the reference invalid. Disposing twice does nothing.
    if (!state().dialogs.remove(dialog, &d) || !d) return;
    // Items go before the window, since their controls and text records belong to it.
    for (Item& it : d->items) disposeitem(it);
    if (d->ownswindow) DisposeWindow(d->window);
}

Boolean IsValidDialog(DialogRef dialog) { return find(dialog) != nullptr; }

WindowRef GetDialogWindow(DialogRef dialog) {
    Dialog* d = find(dialog);
    return d ? d->window : WindowRef();
}

// Searches all dialogs for the window. The null test matters because many callers pass on the
// front window, which may not exist.
DialogRef GetDialogFromWindow(WindowRef window) {
    if (!window) return nullptr;
    DialogRef found;
    state().dialogs.foreach([&](DialogRef id, std::unique_ptr<Dialog>& d) {
        if (d && d->window == window) found = id;
    });
    return found;
}

CGrafPtr GetDialogPort(DialogRef dialog) {
    Dialog* d = find(dialog);
    return d ? GetWindowPort(d->window) : CGrafPtr();
}

DialogItemIndex CountDITL(DialogRef dialog) {
    Dialog* d = find(dialog);
    return d ? DialogItemIndex(d->items.size()) : 0;
}

// Each output may be null. For an item that does not exist, the type is 0, the control null and
// the box empty. The type includes the disabled bit, so callers comparing it with an item kind
// have to mask it.
void GetDialogItem(DialogRef dialog, DialogItemIndex item, DialogItemType* type, ControlRef* control, Rect* box) {
    Item* it = itemof(find(dialog), item);
    if (type) *type = it ? it->type : 0;
    if (control) *control = it ? it->control : ControlRef();
    if (box) *box = it ? it->bounds : Rect{};
}

void SetDialogItem(DialogRef dialog, DialogItemIndex item, DialogItemType type, UserItemProcPtr proc, const Rect* box) {
    Item* it = itemof(find(dialog), item);
    if (!it) return;
    // Only the disabled bit may change on a control or edit item; a user item takes its procedure.
    if (it->iscontrol() || it->kind() == kEditTextDialogItem)
        it->type = DialogItemType((it->type & 0x7F) | (type & kItemDisableBit));
    else
        it->type = type;
    // The procedure is ignored for other kinds, so it may be null there.
    if (it->kind() == kUserDialogItem) it->proc = proc;
    if (box) {
        it->bounds = *box;
        if (it->control) SetControlBounds(it->control, box);
    }
    // The control follows the disabled bit just set, so passing a type here is also the way to
    // enable or dim a button.
    if (it->control) HiliteControl(it->control, it->enabled() ? 0 : kControlInactivePart);
}

OSErr GetDialogItemAsControl(DialogRef dialog, DialogItemIndex item, ControlRef* control) {
    Item* it = itemof(find(dialog), item);
    if (control) *control = it ? it->control : ControlRef();
    return it && it->control ? OSErr(noErr) : errItemNotControl;
}

std::string GetDialogItemString(DialogRef dialog, DialogItemIndex item) {
    Item* it = itemof(find(dialog), item);
    return it ? textof(*it) : std::string();
}

void SetDialogItemString(DialogRef dialog, DialogItemIndex item, const std::string& text) {
    Dialog* d = find(dialog);
    if (Item* it = itemof(d, item)) settext(*d, *it, text);
}

void GetDialogItemText(DialogRef dialog, DialogItemIndex item, Str255 text) {
    topascal(GetDialogItemString(dialog, item), text);
}

void SetDialogItemText(DialogRef dialog, DialogItemIndex item, ConstStr255Param text) {
    SetDialogItemString(dialog, item, frompascal(text));
}

void SetDialogItemJustification(DialogRef dialog, DialogItemIndex item, SInt16 just) {
    Dialog* d = find(dialog);
    Item* it = itemof(d, item);
    if (!it || it->kind() != kStaticTextDialogItem || it->justify == just) return;
    it->justify = just;
    if (!it->hidden()) InvalWindowRect(d->window, &it->bounds);
}

void HideDialogItem(DialogRef dialog, DialogItemIndex item) {
    Dialog* d = find(dialog);
    Item* it = itemof(d, item);
    if (!it || it->hidden()) return;
    // The old place is marked for redrawing before the bounds move; afterwards they would name a
    // spot outside the window.
    InvalWindowRect(d->window, &it->bounds);
    // An item with its left at 20 now has it at 16404. ShowDialogItem takes the same amount off,
    // so the original place needs no storage.
    it->bounds.left = SInt16(it->bounds.left + 16384);
    it->bounds.right = SInt16(it->bounds.right + 16384);
    if (it->control) HideControl(it->control);
    // A hidden edit item must not go on taking keys.
    if (d->focus == item) setfocus(*d, 0);
}

void ShowDialogItem(DialogRef dialog, DialogItemIndex item) {
    Dialog* d = find(dialog);
    Item* it = itemof(d, item);
    if (!it || !it->hidden()) return;
    it->bounds.left = SInt16(it->bounds.left - 16384);
    it->bounds.right = SInt16(it->bounds.right - 16384);
    if (it->control) ShowControl(it->control);
    // Here the marking comes after the move, because the area to redraw is the one the item
    // returns to.
    InvalWindowRect(d->window, &it->bounds);
}

void SelectDialogItemText(DialogRef dialog, DialogItemIndex item, SInt16 start, SInt16 end) {
    Dialog* d = find(dialog);
    Item* it = itemof(d, item);
    if (!it || !it->te || it->hidden()) return;
    // The item is focused before the selection is set, so the selection appears in an active
    // record. Hidden items and items without a text record are ignored.
    setfocus(*d, item);
    TESetSelect(start, end, it->te);
}

DialogItemIndex GetDialogKeyboardFocusItem(DialogRef dialog) {
    Dialog* d = find(dialog);
    return d ? d->focus : 0;
}

TEHandle GetDialogTextEditHandle(DialogRef dialog) {
    Dialog* d = find(dialog);
    Item* it = itemof(d, d ? d->focus : 0);
    return it ? it->te : nullptr;
}

void AppendDITL(DialogRef dialog, SInt16 itemsID, SInt16 method) {
    Dialog* d = find(dialog);
    std::vector<ItemTemplate> items;
    if (!d || !loadditl(itemsID, items)) return;
    Rect port{};
    GetWindowPortBounds(d->window, &port);
    int dh = 0, dv = 0;
    Rect grow = port;
    if (method == appendDITLRight || method == appendDITLBottom) {
        // Beside or below everything there is.
        Rect all{0, 0, 0, 0};
        // Hidden items are left out because their shifted bounds would push the new items
        // thousands of pixels away.
        for (const Item& it : d->items)
            if (!it.hidden()) {
                all.bottom = std::max(all.bottom, it.bounds.bottom);
                all.right = std::max(all.right, it.bounds.right);
            }
        if (method == appendDITLRight) dh = all.right; else dv = all.bottom;
    } else if (method < 0) {
        // A negative method names an item: -3 puts the new list's origin at the top left of item
        // 3. If there is no such item, the list is laid over the dialog unshifted, as it is for
        // any remaining method.
        if (Item* rel = itemof(d, DialogItemIndex(-method))) {
            dh = rel->bounds.left;
            dv = rel->bounds.top;
        }
    }
    additems(*d, items, dh, dv);
    // The window only ever grows, to leave 8 pixels right of and below the shown items. An item
    // ending at 300 needs a right edge of at least 308.
    for (const Item& it : d->items) {
        if (it.hidden()) continue;
        grow.right = std::max<SInt16>(grow.right, SInt16(it.bounds.right + 8));
        grow.bottom = std::max<SInt16>(grow.bottom, SInt16(it.bounds.bottom + 8));
    }
    if (grow.right != port.right || grow.bottom != port.bottom)
        SizeWindow(d->window, SInt16(grow.right - port.left), SInt16(grow.bottom - port.top), true);
    // Buttons that have just been added do not yet carry the default and cancel flags.
    markdefault(*d);
}

void ShortenDITL(DialogRef dialog, DialogItemIndex numberItems) {
    Dialog* d = find(dialog);
    if (!d) return;
    // Items go from the end, so the numbers of those that remain do not change. A count larger
    // than the list empties it.
    for (DialogItemIndex i = 0; i < numberItems && !d->items.empty(); ++i) {
        const DialogItemIndex last = DialogItemIndex(d->items.size());
        // The focus is given up while the text record still exists, because setfocus() deactivates
        // it.
        if (d->focus == last) setfocus(*d, 0);
        disposeitem(d->items.back());
        d->items.pop_back();
    }
    InvalWindowRect(d->window, GetWindowPortBounds(d->window, nullptr));
}

void ParamText(ConstStr255Param p0, ConstStr255Param p1, ConstStr255Param p2, ConstStr255Param p3) {
    ConstStr255Param all[4] = {p0, p1, p2, p3};
    for (int i = 0; i < 4; ++i)
        if (all[i]) state().params[std::size_t(i)] = frompascal(all[i]);
}

void GetParamText(StringPtr p0, StringPtr p1, StringPtr p2, StringPtr p3) {
    const StringPtr out[4] = {p0, p1, p2, p3};
    for (int i = 0; i < 4; ++i) {
        if (!out[i]) continue;
        const std::string& text = state().params[std::size_t(i)];
        const std::size_t n = std::min<std::size_t>(text.size(), 255);
        out[i][0] = UInt8(n);
        std::memcpy(out[i] + 1, text.data(), n);
    }
}

// Replaces ^0 to ^3 with the parameter texts: with "Notes" as the first, "Save ^0?" becomes "Save
// Notes?". Inserted text is not searched again, so a ^1 inside a parameter stays as it is, and so
// does a ^ not followed by one of the four digits.
std::string paramtextof(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '^' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '3') {
            out += state().params[std::size_t(text[i + 1] - '0')];
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

OSErr SetDialogDefaultItem(DialogRef dialog, DialogItemIndex item) {
    Dialog* d = find(dialog);
    if (!d) return paramErr;
    // The number is stored without a check. If it names no push button, no button is marked, and 0
    // turns the default off.
    d->defaultitem = item;
    markdefault(*d);
    InvalWindowRect(d->window, GetWindowPortBounds(d->window, nullptr));
    return noErr;
}

OSErr SetDialogCancelItem(DialogRef dialog, DialogItemIndex item) {
    Dialog* d = find(dialog);
    if (!d) return paramErr;
    d->cancelitem = item;
    markdefault(*d);
    return noErr;
}

DialogItemIndex GetDialogDefaultItem(DialogRef dialog) {
    Dialog* d = find(dialog);
    return d ? d->defaultitem : 0;
}

DialogItemIndex GetDialogCancelItem(DialogRef dialog) {
    Dialog* d = find(dialog);
    return d ? d->cancelitem : 0;
}

OSErr SetDialogTimeout(DialogRef dialog, DialogItemIndex item, UInt32 seconds) {
    Dialog* d = find(dialog);
    if (!d) return paramErr;
    d->timeoutitem = item;
    // Sixty ticks make a second, so 30 seconds become 1800. Above 71582788 seconds the product
    // would overflow 32 bits, and the largest value is used instead.
    d->timeoutticks = seconds > 0xFFFFFFFFu / 60 ? 0xFFFFFFFFu : seconds * 60;
    d->timeoutsince = TickCount();
    return noErr;
}

void SetDialogIdleTimer(DialogRef dialog, UInt32 delayticks, DialogIdleProcPtr proc, void* data) {
    Dialog* d = find(dialog);
    if (!d) return;
    // A null procedure turns the timer off. Setting a timer starts a new count from now, even if
    // the previous one had already run.
    d->idledelay = delayticks;
    d->idleproc = proc;
    d->idledata = data;
    d->idlesince = TickCount();
    d->idlefired = false;
}

namespace {

// An icon item: the application's icon of that id, else for ids 0 to 2 the
// system's stop, note and caution icons and for 128 (the application's own)
// the system's application icon.
void drawicon(const Item& it) {
    if (PlotIconID(&it.bounds, kAlignAbsoluteCenter, kTransformNone, it.resourceID) == noErr) return;
    OSType type = 0;
    switch (it.resourceID) {
    case 0: type = FOUR_CHAR_CODE("stop"); break;
    case 1: type = FOUR_CHAR_CODE("note"); break;
    case 2: type = FOUR_CHAR_CODE("caut"); break;
    case 128: type = FOUR_CHAR_CODE("APPL"); break;
    default: return;
    }
    IconRef icon;
    if (GetIconRef(0, kSystemIconsCreator, type, &icon) != noErr) return;
    (void)PlotIconRef(&it.bounds, kAlignAbsoluteCenter, kTransformNone, 0, icon);  // without data: no icon
    // Balances the reference that GetIconRef returned.
    ReleaseIconRef(icon);
}

} // namespace

// ---- drawing and events -------------------------------------------------------------------------

void DrawDialog(DialogRef dialog) {
    Dialog* d = find(dialog);
    if (!d) return;
    PortGuard guard(GetWindowPort(d->window));
    for (std::size_t i = 0; i < d->items.size(); ++i) {
        Item& it = d->items[i];
        if (it.hidden()) continue;
        switch (it.kind()) {
        case kStaticTextDialogItem: {
            // The marks are replaced at each drawing and the item keeps them, so a later ParamText
            // shows the next time the dialog is drawn.
            const std::string text = paramtextof(it.text);
            EraseRect(&it.bounds);
            TETextBox(text.data(), SInt32(text.size()), &it.bounds, it.justify);
            break;
        }
        case kEditTextDialogItem: {
            Rect frame = it.bounds;
            // The frame stands 3 pixels outside the item's bounds, so the text keeps the whole
            // rectangle.
            InsetRect(&frame, -3, -3);
            FrameRect(&frame);
            if (it.te) TEUpdate(&it.bounds, it.te);
            break;
        }
        case kUserDialogItem:
            if (it.proc) it.proc(dialog, DialogItemIndex(i + 1));
            break;
        case kIconDialogItem:
            drawicon(it);
            break;
        case kPictureDialogItem:
            if (const PicHandle pic{GetResource(FOUR_CHAR_CODE("PICT"), it.resourceID)}) DrawPicture(pic, &it.bounds);
            break;
        default:
            break;
        }
    }
    DrawControls(d->window);
}

// The region is ignored and the whole dialog is drawn.
void UpdateDialog(DialogRef dialog, RgnHandle) { DrawDialog(dialog); }

Boolean IsDialogEvent(const EventRecord* event) {
    if (!event) return false;
    if (event->what == nullEvent) return bool(GetDialogFromWindow(FrontWindow()));
    return bool(dialogofevent(*event));
}

// Handles one event for the dialog it belongs to. The result is true only when an enabled item was
// hit, with its number in item. Updates, activations, tabs and hits on disabled items are handled
// but give false.
Boolean DialogSelect(const EventRecord* event, DialogRef* outDialog, DialogItemIndex* item) {
    if (item) *item = 0;
    if (!event) return false;
    DialogRef ref = dialogofevent(*event);
    Dialog* d = find(ref);
    if (!d) return false;
    if (outDialog) *outDialog = ref;
    DialogItemIndex dummy = 0;
    if (!item) item = &dummy;
    switch (event->what) {
    case updateEvt:
        // The update must be opened and closed even if little is drawn, since this is what empties
        // the window's update region; otherwise the same event would keep coming.
        BeginUpdate(d->window);
        DrawDialog(ref);
        EndUpdate(d->window);
        return false;
    case activateEvt: {
        Item* f = itemof(d, d->focus);
        if (f && f->te) {
            if (event->modifiers & activeFlag) TEActivate(f->te); else TEDeactivate(f->te);
        }
        return false;
    }
    case keyDown:
    case autoKey: {
        Item* f = itemof(d, d->focus);
        const char c = char(event->message & 0xFF);
        if (c == '\t') {
            // To the next shown edit item, all its text selected.
            const std::size_t n = d->items.size();
            // The search starts just after the focused item and wraps round. With 5 items and the
            // focus on 2, it tries 3, 4, 5, 1 and at last 2 again, so a lone edit item just has
            // its text selected. An empty list skips the loop and its modulo.
            for (std::size_t k = 1; k <= n; ++k) {
                const std::size_t idx = (std::size_t(std::max<int>(d->focus, 0)) + k - 1) % n;
                Item& cand = d->items[idx];
                if (cand.kind() == kEditTextDialogItem && !cand.hidden() && cand.te) {
                    setfocus(*d, DialogItemIndex(idx + 1));
                    TESetSelect(0, 32767, cand.te);
                    break;
                }
            }
            return false;
        }
        if (!f || !f->te) {
            // Without an edit item in focus, the key goes to the control that has the focus.
            ControlRef focus = 0;
            GetKeyboardFocus(d->window, &focus);
            if (!focus) return false;
            ControlPartCode part;
            {
                PortGuard guard(GetWindowPort(d->window));
                // The character is in the low byte of the message and the key code in the byte
                // above it.
                part = HandleControlKey(focus, SInt16((event->message & 0xFF00) >> 8), SInt16(UInt8(c)),
                                        event->modifiers);
            }
            // Handling the key can run code that disposes of the dialog, so the record is looked
            // up again before its items are read.
            if (!part || !(d = find(ref))) return false;
            for (std::size_t i = 0; i < d->items.size(); ++i) {
                if (d->items[i].control != focus) continue;
                if (!d->items[i].enabled()) return false;
                *item = DialogItemIndex(i + 1);
                return true;
            }
            return false;
        }
        {
            PortGuard guard(GetWindowPort(d->window));
            TEKeyModified(SInt16(UInt8(c)), event->modifiers, f->te);
        }
        // Keeps the item's copy of the text in step with the edit record after each key.
        f->text = tetext(f->te);
        *item = d->focus;
        // A disabled edit item still takes the typing; its caller is just not told of it.
        return f->enabled();
    }
    case mouseDown: {
        Point local = event->where;
        {
            // Events carry screen coordinates while item bounds are local to the window, so the
            // point is converted in the dialog's port.
            PortGuard guard(GetWindowPort(d->window));
            GlobalToLocal(&local);
        }
        // Goes backwards because later items are drawn over earlier ones, so where two overlap the
        // upper one gets the click.
        for (std::size_t i = d->items.size(); i-- > 0;) {
            Item& it = d->items[i];
            if (it.hidden() || !PtInRect(local, &it.bounds)) continue;
            const DialogItemIndex index = DialogItemIndex(i + 1);
            if (it.control) {
                PortGuard guard(GetWindowPort(d->window));
                // A list box pressed takes the keys that follow.
                if (ListHandle list = 0; GetControlData(it.control, 0, kControlListBoxListHandleTag, sizeof list, &list,
                                                        nullptr) == noErr) {
                    // The edit item gives up the focus before the list box takes it, so keys have
                    // one receiver.
                    setfocus(*d, 0);
                    SetKeyboardFocus(d->window, it.control, kControlListBoxPart);
                }
                // Zero means the mouse was released outside the control, which is no hit.
                if (!HandleControlClick(it.control, local, event->modifiers, kControlOwnAction)) return false;
                if (!it.enabled()) return false;
                *item = index;
                sendsheethit(*d, it, index);
                return true;
            }
            if (it.te) {
                // A click in the item that already has the focus leaves it active and only moves
                // the selection.
                if (d->focus != index) setfocus(*d, index);
                PortGuard guard(GetWindowPort(d->window));
                TEClick(local, (event->modifiers & shiftKey) != 0, it.te);
            }
            if (!it.enabled()) return false;
            *item = index;
            return true;
        }
        return false;
    }
    case nullEvent:
        return idle(ref, *d, item);
    default:
        return false;
    }
}

// The standard keys of a dialog: Return and Enter press the default item, Escape and
// Command-period the cancel item, and Command with X, C or V edits the focused text. True means
// item holds a hit. An event it has used up without a hit is turned into a null event, so later
// handlers ignore it.
Boolean StdFilterProc(DialogRef dialog, EventRecord* event, DialogItemIndex* item) {
    Dialog* d = find(dialog);
    if (!d || !event || !item) return false;
    if (event->what == nullEvent) return idle(dialog, *d, item);
    if (event->what != keyDown && event->what != autoKey) return false;
    const char c = char(event->message & 0xFF);
    const bool command = event->modifiers & cmdKey;
    // Option-Return is left to the dialog (a return in an edit item).
    if ((c == '\r' || c == 3) && !command && !(c == '\r' && (event->modifiers & optionKey))) {
        // Without a default item the key passes on to the dialog, and a Return can then reach the
        // focused edit item.
        if (!d->defaultitem) return false;
        if (!press(*d, d->defaultitem)) {
            // There is a default item but it cannot be pressed now. The key is dropped, so it does
            // not end up as a line break in an edit item.
            event->what = nullEvent;
            return false;
        }
        *item = d->defaultitem;
        return true;
    }
    if (c == 27 || (command && c == '.')) {
        if (!d->cancelitem || !press(*d, d->cancelitem)) return false;
        *item = d->cancelitem;
        return true;
    }
    if (command && event->what == keyDown) {
        // Setting bit 0x20 turns a capital letter into its small one, so the commands also work
        // with Shift or Caps Lock.
        switch (c | 0x20) {
        case 'x': DialogCut(dialog); break;
        case 'c': DialogCopy(dialog); break;
        case 'v': DialogPaste(dialog); break;
        default: return false;
        }
        // The letter must not be typed into the text as well.
        event->what = nullEvent;
        return false;
    }
    return false;
}

// Runs the front window's dialog until an item is hit. It returns at once with item 0 if the front
// window is no dialog, so callers show and select theirs first. The dialog stays open on return,
// and disposing of it is left to the caller.
void ModalDialog(ModalFilterProcPtr filter, DialogItemIndex* item) {
    DialogItemIndex dummy = 0;
    if (!item) item = &dummy;
    *item = 0;
    DialogRef ref = GetDialogFromWindow(FrontWindow());
    if (!ref) return;
    const velevents::UserWait waiting;
    for (;;) {
        // A filter, control or idle procedure may have disposed of the dialog during the previous
        // round.
        if (!IsValidDialog(ref)) return;
        EventRecord e{};
        // Six ticks, a tenth of a second, so null events come often enough for the caret, the idle
        // timer and the time-out.
        const UInt32 sleep = 6;
        WaitNextEvent(everyEvent & ~highLevelEventMask, &e, sleep, nullptr);
        if (e.what == mouseDown && dialogofevent(e) != ref) {
            // A click outside the dialog: a beep, nothing else.
            WindowRef w;
            const WindowPartCode part = FindWindow(e.where, &w);
            // A click in the menu bar is kept, so that the filter can deal with it.
            if (part != inMenuBar) {
                SysBeep(1);
                e.what = nullEvent;
            }
        }
        // The caller's filter sees the event first. If it declines, the standard one follows on
        // the next line, so a custom filter need not handle Return or Escape itself. With no
        // filter given, the standard one runs here and just once.
        if ((filter ? filter : StdFilterProc)(ref, &e, item)) return;
        if (filter && StdFilterProc(ref, &e, item)) return;
        // The window behind is not drawn here, but its update region is emptied. Otherwise its
        // update event would return in each round.
        if (e.what == updateEvt && GetDialogFromWindow(WindowRef(e.message)) != ref) {
            WindowRef w = WindowRef(e.message);
            BeginUpdate(w);
            EndUpdate(w);
            continue;
        }
        DialogRef hitdialog;
        // A hit in some other dialog does not end this one.
        if (DialogSelect(&e, &hitdialog, item) && hitdialog == ref) return;
        velhost::Host* host = velhost::current();
        if ((!host || host->inputended()) && e.what == nullEvent) {
            // No input can come (no host, or its scripted input has run out):
            // give up as if cancelled.
            Dialog* d = find(ref);
            *item = d && d->cancelitem ? d->cancelitem : DialogItemIndex(0);
            return;
        }
    }
}

void DialogCut(DialogRef dialog) {
    if (TEHandle te = GetDialogTextEditHandle(dialog)) {
        // TECut fills TextEdit's private scrap, and the call after it passes the text on to the
        // shared one, so the order matters.
        TECut(te);
        (void)TEToScrap();  // a scrap that cannot take the text keeps what it had
        Dialog* d = find(dialog);
        // The item's stored copy is refreshed from the edit record. The focus is known to name an
        // item here, since the text record was found through it.
        itemof(d, d->focus)->text = tetext(te);
    }
}

void DialogCopy(DialogRef dialog) {
    if (TEHandle te = GetDialogTextEditHandle(dialog)) {
        TECopy(te);
        (void)TEToScrap();  // a scrap that cannot take the text keeps what it had
    }
}

void DialogPaste(DialogRef dialog) {
    if (TEHandle te = GetDialogTextEditHandle(dialog)) {
        (void)TEFromScrap();  // no text on the scrap pastes the private scrap
        // Pastes from the private scrap, which the line above has just refilled if the shared
        // scrap held text.
        TEPaste(te);
        Dialog* d = find(dialog);
        itemof(d, d->focus)->text = tetext(te);
    }
}

void DialogDelete(DialogRef dialog) {
    if (TEHandle te = GetDialogTextEditHandle(dialog)) {
        TEDelete(te);
        Dialog* d = find(dialog);
        itemof(d, d->focus)->text = tetext(te);
    }
}

// ---- alerts -------------------------------------------------------------------------------------

SInt16 Alert(SInt16 alertID, ModalFilterProcPtr filter) { return runalert(alertID, filter); }
SInt16 StopAlert(SInt16 alertID, ModalFilterProcPtr filter) { return runalert(alertID, filter); }
SInt16 NoteAlert(SInt16 alertID, ModalFilterProcPtr filter) { return runalert(alertID, filter); }
SInt16 CautionAlert(SInt16 alertID, ModalFilterProcPtr filter) { return runalert(alertID, filter); }

namespace {

// Lays out a standard alert: icon, message, explanation, buttons from the right.
DialogRef standardalert(WindowClass wclass, SInt16 alertType, const std::string& error,
                        const std::string& explanation, const AlertStdAlertParamRec& p) {
    constexpr int width = 420, margin = 20, buttonw = 80, buttonh = 20, iconsize = 32;
    // The icon's column is kept in every kind: a plain alert shows none, but
    // the icon a caller appends to it (an icon item list over the alert)
    // stands there without covering the text.
    const int textleft = margin + iconsize + 16;
    // In numbers, the text starts at 20 + 32 + 16 = 68 and is 420 - 68 - 20 = 332 wide.
    const int textw = width - textleft - margin;
    // The message and the explanation are as high as the static text items
    // that show them draw them: every line their returns begin and their
    // wrapping at the column's width makes (the message at least one line).
    auto textheight = [&](const std::string& text) {
        // Measured after the marks are replaced, because the parameters can make the drawn text
        // longer than the stored one.
        const std::string shown = paramtextof(text);
        SInt16 h = 0;
        TETextBoxLines(shown.data(), SInt32(shown.size()), SInt16(textw), &h);
        return int(h);
    };
    int errorh = textheight(error);
    int explh = explanation.empty() ? 0 : textheight(explanation);
    // Text too tall for the screen is cut at its foot, the explanation first,
    // so that the buttons stay on the screen.
    Rect screen{};
    GetAvailableWindowPositioningBounds(GetMainDevice(), &screen);
    // What remains of the screen's height after the margins, gaps, button row and 40 pixels to
    // spare, 124 in all, but at least two lines of 16.
    const int textroom = std::max(2 * 16, screen.bottom - screen.top - (2 * margin + 8 + 16 + buttonh + 40));
    if (errorh + explh > textroom) {
        // On a screen with 476 pixels for text, a message of 400 and an explanation of 200 do not
        // fit: the explanation shrinks to 76 and the message keeps its 400. Neither part goes
        // below 16.
        explh = explh ? std::max(16, textroom - errorh) : 0;
        errorh = std::max(16, std::min(errorh, textroom - explh));
    }
    const int textbottom = margin + errorh + (explh ? 8 + explh : 0);
    // The buttons stand 16 below the text or the icon, whichever reaches lower. A one-line message
    // of 16 ends at 36 and the icon at 52, so the buttons start at 68 and the alert is 108 high.
    const int buttontop = std::max(textbottom, margin + iconsize) + 16;
    const int height = buttontop + buttonh + margin;

    std::vector<ItemTemplate> items;
    auto button = [&](const std::string& title, int right, bool shown) {
        ItemTemplate b;
        b.type = kButtonDialogItem;
        b.text = title;
        // The width is estimated at 7 pixels a character plus 20, and is at least 80: a title of
        // 10 characters gives 90.
        const int w = std::max(buttonw, int(title.size()) * 7 + 20);
        b.bounds = Rect{SInt16(buttontop), SInt16(right - w), SInt16(buttontop + buttonh), SInt16(right)};
        if (!shown) {
            // The same 16384 shift that HideDialogItem uses, so ShowDialogItem can bring the
            // button back.
            b.bounds.left = SInt16(b.bounds.left + 16384);
            b.bounds.right = SInt16(b.bounds.right + 16384);
        }
        items.push_back(b);
        // The right edge for a button to the left of this one, 12 pixels away.
        return right - w - 12;
    };
    // Items 1 to 3 are always the three buttons (hidden when not wanted), so
    // that an item number names the same button in every alert.
    const bool hasdefault = p.defaultText != "-";
    int right = width - margin;
    right = button(buttontext(hasdefault ? p.defaultText : std::string(), "OK"), right, hasdefault);
    // The hidden default button leaves no gap; the cancel button takes its place at the right.
    if (!hasdefault) right = width - margin;
    right = button(p.cancelText, right, !p.cancelText.empty());
    if (p.cancelText.empty()) right += 0;
    // The third button stands alone at the left margin. Its right edge is worked out with the same
    // width rule as in the lambda, so its left edge falls on the margin.
    button(p.otherText, margin + std::max(buttonw, int(p.otherText.size()) * 7 + 20), !p.otherText.empty());
    ItemTemplate icon;
    icon.type = kIconDialogItem | kItemDisableBit;
    icon.resourceID = alertType;
    icon.bounds = Rect{SInt16(margin), SInt16(margin), SInt16(margin + iconsize), SInt16(margin + iconsize)};
    // The icon is hidden and not left out, so the message is item 5 and the explanation item 6 in
    // all kinds of alert.
    if (alertType == kAlertPlainAlert) {
        icon.bounds.left = SInt16(icon.bounds.left + 16384);
        icon.bounds.right = SInt16(icon.bounds.right + 16384);
    }
    items.push_back(icon);
    ItemTemplate text;
    text.type = kStaticTextDialogItem | kItemDisableBit;
    text.text = error;
    text.bounds = Rect{SInt16(margin), SInt16(textleft), SInt16(margin + errorh), SInt16(textleft + textw)};
    items.push_back(text);
    // Made even when there is no explanation; it then has no text and no height.
    ItemTemplate expl = text;
    expl.text = explanation;
    expl.bounds = Rect{SInt16(margin + errorh + 8), SInt16(textleft), SInt16(margin + errorh + 8 + explh),
                       SInt16(textleft + textw)};
    items.push_back(expl);

    Rect bounds{0, 0, SInt16(height), SInt16(width)};
    bounds = veldialogs::positioned(bounds, p.position ? p.position : 0x300A);
    WindowRef w = newwindow(wclass, bounds, "");
    if (!w) return nullptr;
    DialogRef d = make(w, items);
    if (!d) return nullptr;
    // A default button outside 1 to 3 falls back to the first. A cancel button outside that range
    // becomes 0, and Escape then presses nothing.
    const SInt16 dflt = p.defaultButton >= 1 && p.defaultButton <= 3 ? p.defaultButton : 1;
    SetDialogDefaultItem(d, dflt);
    SetDialogCancelItem(d, p.cancelButton == 1 || p.cancelButton == 2 || p.cancelButton == 3 ? p.cancelButton : 0);
    return d;
}

} // namespace

OSErr CreateStandardAlert(SInt16 alertType, const std::string& error, const std::string& explanation,
                          const AlertStdAlertParamRec* param, DialogRef* outAlert) {
    if (!outAlert || alertType < kAlertStopAlert || alertType > kAlertPlainAlert) return paramErr;
    *outAlert = nullptr;
    try {
        // The item templates are made here: without memory for them, no alert.
        AlertStdAlertParamRec p = param ? *param : AlertStdAlertParamRec{};
        *outAlert = standardalert(p.movable ? kMovableAlertWindowClass : kAlertWindowClass, alertType, error,
                                  explanation, p);
    } catch (const std::bad_alloc&) {
        // Nothing thrown gets past this function; the caller sees an error code and a null alert.
        return memFullErr;
    }
    if (!*outAlert) return memFullErr;
    if (Dialog* d = find(*outAlert)) d->ownswindow = true;
    return noErr;
}

// Shows the alert, waits for a hit and disposes of it. The reference is invalid afterwards, so the
// caller must not use it or dispose of it again.
OSErr RunStandardAlert(DialogRef alert, ModalFilterProcPtr filter, SInt16* outItemHit) {
    Dialog* d = find(alert);
    if (!d) return paramErr;
    ShowWindow(d->window);
    SelectWindow(d->window);
    DialogItemIndex hit = 0;
    ModalDialog(filter, &hit);
    DisposeDialog(alert);
    if (outItemHit) *outItemHit = hit;
    return noErr;
}

OSErr StandardAlert(SInt16 alertType, const std::string& error, const std::string& explanation,
                    const AlertStdAlertParamRec* param, SInt16* outItemHit) {
    DialogRef d;
    // On an error nothing was made, so there is nothing to release.
    if (OSErr err = CreateStandardAlert(alertType, error, explanation, param, &d)) return err;
    return RunStandardAlert(d, param ? param->filterProc : nullptr, outItemHit);
}

// Makes the sheet and returns it without showing it or waiting. Its hits go to the target as
// control events.
OSErr CreateStandardSheet(SInt16 alertType, const std::string& error, const std::string& explanation,
                          const AlertStdAlertParamRec* param, EventTargetRef target, DialogRef* outSheet) {
    if (!outSheet || alertType < kAlertStopAlert || alertType > kAlertPlainAlert) return paramErr;
    AlertStdAlertParamRec p = param ? *param : AlertStdAlertParamRec{};
    // Replaces any position the caller gave. positioned() has no case of its own for this value,
    // so the first rectangle is centred on the screen.
    p.position = 0xB00A;
    DialogRef d = standardalert(kSheetAlertWindowClass, alertType, error, explanation, p);
    if (!d) return memFullErr;
    Dialog* rec = find(d);
    rec->sheettarget = target;
    // Each button's reference value is its item number, for the handler.
    for (std::size_t i = 0; i < rec->items.size(); ++i)
        if (rec->items[i].control) SetControlReference(rec->items[i].control, SRefCon(i + 1));
    *outSheet = d;
    return noErr;
}

OSErr CloseStandardSheet(DialogRef sheet, UInt32) {
    Dialog* d = find(sheet);
    if (!d) return paramErr;
    // The sheet is taken off its parent window while its own window still exists; the dialog goes
    // after that.
    HideSheetWindow(d->window);
    DisposeDialog(sheet);
    return noErr;
}

// ---- tests ----------------------------------------------------------------------------------

namespace veldialogs {

DialogRef newdialog(WindowClass wclass, const Rect& bounds, const std::string& title,
                    const std::vector<ItemTemplate>& items) {
    WindowRef w = newwindow(wclass, bounds, title);
    return w ? make(w, items) : DialogRef();
}

DialogRef aboutbox(const std::string& name, const std::string& version, const std::string& description,
                   const std::string& copyright) {
    // Remembers the box between calls. If it has been disposed of elsewhere meanwhile, the
    // reference is merely invalid, so one box is open at most.
    static DialogRef open;
    if (IsValidDialog(open)) DisposeDialog(open);
    constexpr int width = 300, margin = 20;
    std::vector<ItemTemplate> items;
    auto line = [&](const std::string& text, int top, int height) {
        ItemTemplate t;
        t.type = kStaticTextDialogItem | kItemDisableBit;
        t.text = text;
        t.bounds = Rect{SInt16(top), SInt16(margin), SInt16(top + height), SInt16(width - margin)};
        items.push_back(t);
        // Returns the top for the next line, 6 pixels below this one, so an omitted line leaves no
        // gap.
        return top + height + 6;
    };
    ItemTemplate icon;
    icon.type = kIconDialogItem | kItemDisableBit;
    icon.resourceID = 128;  // the application's icon
    icon.bounds = Rect{SInt16(margin), SInt16(width / 2 - 32), SInt16(margin + 64), SInt16(width / 2 + 32)};
    items.push_back(icon);
    int top = margin + 64 + 12;
    top = line(name, top, 18);
    if (!version.empty()) top = line(version, top, 16);
    if (!description.empty()) top = line(description, top, 16 * std::max(1, int(description.size()) / 40 + 1));
    if (!copyright.empty()) top = line(copyright, top, 14 * std::max(1, int(copyright.size()) / 44 + 1));
    // The 6 taken off is the gap that line() left after the last text. With only a name, the text
    // ends at 96 + 18, top is 120 and the box is 134 high.
    const Rect bounds = positioned(Rect{0, 0, SInt16(top + margin - 6), SInt16(width)}, 0x300A);
    WindowRef w;
    if (CreateNewWindow(kDocumentWindowClass, kWindowCloseBoxAttribute, &bounds, &w) != noErr) return nullptr;
    DialogRef d = make(w, items);
    if (!d) return nullptr;
    // make() has marked the window as a dialog's, so the kind can be changed only after it.
    SetWindowKind(w, kApplicationWindowKind);
    // Centred lines.
    Dialog* rec = find(d);
    for (Item& it : rec->items) it.justify = 1;
    ShowWindow(w);
    SelectWindow(w);
    // The box draws itself: its window keeps what is drawn, and the player's
    // update of the About window draws nothing.
    DrawDialog(d);
    open = d;
    return d;
}

// One line for each item, with its number, kind, text and bounds as top, left, bottom, right, then
// its states. The OK button of a short standard alert reads: 1 button "OK" [68,320,88,400]
// default.
std::string dump(DialogRef dialog) {
    Dialog* d = find(dialog);
    if (!d) return "no dialog\n";
    std::string out;
    for (std::size_t i = 0; i < d->items.size(); ++i) {
        const Item& it = d->items[i];
        const char* kind = "user";
        switch (it.kind()) {
        case kButtonDialogItem: kind = "button"; break;
        case kCheckBoxDialogItem: kind = "checkbox"; break;
        case kRadioButtonDialogItem: kind = "radio"; break;
        case kResourceControlDialogItem: kind = "control"; break;
        case kStaticTextDialogItem: kind = "text"; break;
        case kEditTextDialogItem: kind = "edit"; break;
        case kIconDialogItem: kind = "icon"; break;
        case kPictureDialogItem: kind = "picture"; break;
        default: break;
        }
        out += std::to_string(i + 1) + " " + kind + " \"" +
               (it.kind() == kStaticTextDialogItem ? paramtextof(it.text) : textof(it)) + "\" [" +
               std::to_string(it.bounds.top) + "," + std::to_string(it.bounds.left) + "," +
               std::to_string(it.bounds.bottom) + "," + std::to_string(it.bounds.right) + "]";
        if (!it.enabled()) out += " disabled";
        if (it.hidden()) out += " hidden";
        if (DialogItemIndex(i + 1) == d->defaultitem) out += " default";
        if (DialogItemIndex(i + 1) == d->cancelitem) out += " cancel";
        // The selection is shown as start-end, with equal numbers for a bare caret.
        if (DialogItemIndex(i + 1) == d->focus && it.te)
            out += " focus " + std::to_string(TEGetSelStart(it.te)) + "-" + std::to_string(TEGetSelEnd(it.te));
        out += "\n";
    }
    return out;
}

void reset() {
    // The references are collected first, because disposing of a dialog removes it from the table
    // being walked.
    std::vector<DialogRef> all;
    state().dialogs.foreach([&](DialogRef id, std::unique_ptr<Dialog>&) { all.push_back(id); });
    for (DialogRef d : all) DisposeDialog(d);
    state().params = {};
}

} // namespace veldialogs
