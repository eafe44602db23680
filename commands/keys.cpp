// What the keys and the wheel do when no script takes their messages:
// returnInField (with the auto-tab test), keyInField, enterInField, arrowKey,
// tabKey and its ring of fields, keyStroke, mouseWheel and the keys that do
// nothing.
#include "card/fieldactivation.h"
#include "card/fieldkeys.h"
#include "card/fieldselection.h"
#include "card/navigation.h"
#include "card/textediting.h"
#include "commands/funforms.h"
#include "commands/go.h"
#include "commands/syscom.h"
#include "files/forms.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/system.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "platform/events.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/windows.h"
#include "script/destination.h"
#include "script/eval.h"
#include "script/operands.h"
#include "script/path.h"
#include "script/run.h"
#include "script/tokenizer.h"
#include "shell/windowlist.h"
#include "state/mainglobals.h"
#include "storage/partpredicates.h"
#include "storage/records.h"

#include <cstring>

namespace {

// Return and typed keys go into the open field through wekey and mark it changed, unless the
// auto-tab test turns a return into a tabKey message to that field. Tab searches the card's and
// background's part lists for a field, and openfound closes the open field before it opens the
// next. Arrows become a word that is parsed and followed like a typed go destination. These
// commands share the open-field state in mainglobals, where a negative fieldidx means that no
// field is open.
constexpr UInt32 visibleflag = 0x1;
constexpr UInt32 locktextflag = 0x8;
constexpr UInt32 autotabflag = 0x100;
constexpr SInt16 scrollingfield = 301;
constexpr SInt16 returnkey = 13;

// Only casts, so the literal must carry its own length byte: "\006tabKey" is 6 followed by six
// letters.
const UInt8* pstr(const char* text) { return reinterpret_cast<const UInt8*>(text); }

// Goes to the open field, so fieldidx must not be negative here; the send's status becomes the
// status of the command.
SInt16 sendtab() {
    return SInt16(spotsend(0, mainglobals.fieldspots, mainglobals.fieldidx, pstr("\006tabKey"),
                           mainglobals.fieldwind));
}

// A field that Tab may open: visible, its text not locked, no list.
bool eligible(Handle list, SInt16 index) {
    // Flags 0x101 pass (visible, auto-tab), while 0x9 fails because the locktext bit 0x8 is set.
    const spot part = loadentry<spot>(list, index);
    return part.cls == 2 && (part.flags & visibleflag) && !(part.flags & locktextflag) && !islist(&part);
}

// The first eligible field from index on, going forward (step 1) or back
// (step -1); -1 when none.
SInt16 scanfields(Handle list, SInt32 index, int step) {
    // A null list counts as empty. A start outside the list is allowed and gives -1: stepping on
    // from index 4 of 5 starts at 5, which tells comtab to try the other list.
    const SInt32 count = list ? entrycount<spot>(list) : 0;
    for (; index >= 0 && index < count; index += step)
        if (eligible(list, SInt16(index))) return SInt16(index);
    return -1;
}

// The first eligible field of the list in the direction: from its start
// going forward, from its end going back.
SInt16 firstfield(Handle list, int step) {
    const SInt32 count = list ? entrycount<spot>(list) : 0;
    // Going back through an empty list starts at -1, so scanfields answers -1 without loading an
    // entry.
    return scanfields(list, step > 0 ? 0 : count - 1, step);
}

// Closes the open field and opens the found one with all of its text
// selected; a handler that rearranged parts or windows meanwhile stops it.
SInt16 openfound(WindowRef window, Handle list, SInt16 index) {
    // Both values are read before putdownfield, because closing the field changes the state they
    // come from.
    const bool wasopen = mainglobals.fieldidx >= 0;
    const SInt16 previous = mainglobals.fieldidx;
    const UInt16 serial = mainglobals.layerserial;
    if (SInt16 err = putdownfield()) return err;
    // After a change of serial, list and index may no longer mean the field that was found, so the
    // command ends quietly with no new field opened.
    if (mainglobals.layerserial != serial) return 0;
    const SInt16 status = putupfield(window, list, index);
    if (status) return status;
    // Opening can run handlers too, so the serial is tested again; without an open field there is
    // nothing to select.
    if (mainglobals.layerserial != serial || mainglobals.fieldidx < 0) return 0;
    openfieldselectall();
    // The index stays the same when the ring holds a single eligible field and Tab comes back to
    // it.
    if (!wasopen || previous == index) redrawopenfield();
    return status;
}

} // namespace

SInt16 comweretin(hier*, atom* atoms, const UInt8*, Handle) {
    if (!atend(atoms[1].token)) return errextrawords;
    SInt32 start, end;
    Handle text;
    // Without an open field the return is dropped and the command still succeeds.
    if (!openfieldselection(&start, &end, &text)) return 0;
    const spot part = loadentry<spot>(mainglobals.fieldspots, mainglobals.fieldidx);
    if ((part.flags & autotabflag) && part.style != scrollingfield) {
        // An empty field passes this test as well: start 0, end 0, size 0. The tab replaces the
        // return, so the text stays unchanged.
        if (start == 0 && end == SInt32(GetHandleSize(text))) return sendtab();
        // Otherwise only a caret with no selection and at least one character before it can tab; a
        // caret at 0 in a field with text gets a real return.
        if (start == end && start > 0 && openfieldnextlinehidden(start)) return sendtab();
    }
    wekey(returnkey, mainglobals.fieldwe);
    redrawopenfield();
    mainglobals.fieldchanged = 1;
    return 0;
}

SInt16 comwekeyinfield(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    if (mainglobals.fieldidx < 0 || !mainglobals.fieldwe) return 0;
    tempfred value;
    SInt32 used = 0;
    if (SInt16 err = expression(path, atoms + 1, text, vars, &used, &value.v)) return err;
    // Tested before anything is typed, so a command with words left over leaves the field as it
    // was.
    if (!atend(atoms[1 + used].token)) return errextrawords;
    SInt32 size = 0;
    const UInt8* keys = fredbytes(&value.v, &size);
    if (size <= 0) return 0;
    const UInt8 first = keys[0];
    // -1 marks a missing second byte and can't be mistaken for one, since bytes run from 0 to 255.
    // Of a longer value only the first two bytes are typed.
    const SInt16 second = size >= 2 ? keys[1] : -1;
    ObscureCursor();
    wekey(first, mainglobals.fieldwe);
    if (second >= 0) wekey(second, mainglobals.fieldwe);  // the second byte of a two-byte character
    mainglobals.fieldchanged = 1;
    return 0;
}

SInt16 comenter(hier*, atom* atoms, const UInt8*, Handle) {
    if (!atend(atoms[1].token)) return errextrawords;
    // An error here returns before putdownfield, so the field is not closed.
    if (SInt16 err = putdownmodes()) return err;
    return putdownfield();
}

SInt16 comarrow(hier* path, atom* atoms, const UInt8*, Handle vars) {
    // Either modifier is enough, and only left and right look at it: right gives "next",
    // command-right gives "last".
    const bool far = mainglobals.event.modifiers & (cmdKey | optionKey);
    const char* word;
    switch (atoms[1].token) {
    case tkleft: word = far ? "first" : "prev"; break;
    case tkright: word = far ? "last" : "next"; break;
    case tkup: word = "forth"; break;
    case tkdown: word = "back"; break;
    default: return errsyntax;
    }
    if (!atend(atoms[2].token)) return errextrawords;
    HandleGuard words;
    // tokenize takes its text in a handle, and scangoto needs that same text beside the tokens, so
    // both guards live to the end of the function.
    if (PtrToHand(word, words.out(), Size(std::strlen(word))) != noErr) return errnomemory;
    HandleGuard tokens;
    if (SInt16 err = tokenize(words.get(), tokens.out())) return err;
    form destination{};
    // The error is kept rather than returned at once, so that destination is disposed after a
    // failed scan too.
    SInt16 err = scangoto(path, derefas<atom>(tokens.get()), deref(words.get()), vars, &destination);
    if (!err) err = gotowindow(&destination);
    disposeform(&destination);
    // statmoved reports a completed move, not a failure, so the caller gets 0.
    return err == statmoved ? 0 : err;
}

SInt16 comreturn(hier*, atom*, const UInt8*, Handle) { return 0; }
SInt16 comentermsg(hier*, atom*, const UInt8*, Handle) { return 0; }
SInt16 comspin(hier*, atom*, const UInt8*, Handle) { return 0; }

SInt16 comkeystroke(hier*, atom*, const UInt8*, Handle) {
    VLBeep();
    return 0;
}

// No script took the wheel: the sender scrolls.
SInt16 comousewheel(hier*, atom*, const UInt8*, Handle) { return statpass; }

SInt16 comtab(hier*, atom* atoms, const UInt8*, Handle) {
    if (!atend(atoms[1].token)) return errextrawords;
    const int step = (mainglobals.event.modifiers & shiftKey) ? -1 : 1;
    // With no field open, Tab works only under the browse tool and takes the first eligible field,
    // background before card. Shift makes no difference here.
    if (mainglobals.fieldidx < 0) {
        const windloc& w = mainglobals.curwind;
        if (w.tool != browsetool) return 0;
        Handle list = w.backspots;
        SInt16 index = scanfields(list, 0, 1);
        if (index < 0) index = scanfields(list = w.cardspots, 0, 1);
        if (index < 0) return 0;
        return openfound(w.window, list, index);
    }
    windloc w{};
    const WindowRef window = mainglobals.fieldwind;
    if (!getwind(window, &w)) return 0;
    const Handle first = mainglobals.fieldspots;
    // The ring has two lists: from a card field the other is the background's, and from a
    // background field the card's.
    const Handle other = first == w.cardspots ? w.backspots : w.cardspots;
    // The search starts beside the open field. With index 2 and shift held it tries 1 and 0, then
    // the other list from its end, then this list from its end, where it can reach the open field
    // again.
    SInt16 index = scanfields(first, mainglobals.fieldidx + step, step);
    Handle list = first;
    if (index < 0) index = firstfield(list = other, step);
    if (index < 0) index = firstfield(list = first, step);
    if (index < 0) return 0;
    return openfound(window, list, index);
}
