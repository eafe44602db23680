// The ask command: its forms (plain, password, file, list, icon, instrument),
// the text dialog (dialog 130) grown to fit its prompt and default answer,
// the password filter, the save path of ask file, and the entry point for
// external code.
#include "files/dialogframe.h"
#include "files/dialogparse.h"
#include "files/dialogs.h"

#include "commands/syscom.h"
#include "files/locate.h"
#include "foundation/errors.h"
#include "foundation/namekey.h"
#include "foundation/texthand.h"
#include "foundation/variables.h"
#include "platform/controls.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/textedit.h"
#include "platform/textutils.h"
#include "platform/windows.h"
#include "properties/locations.h"
#include "state/mainglobals.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace asklistcommand {
// Called with the atoms moved on by one, so this command finds its own keyword at index 0, where
// comask has the word before it.
SInt16 run(hier* path, atom* atoms, const UInt8* text, Handle vars);
}
namespace askiconcommand {
SInt16 run(hier* path, atom* atoms, const UInt8* text, Handle vars);
}


namespace {

// A Pascal string of length 0, used to empty "it" when a dialog is cancelled.
const unsigned char empty[] = "\0";
// What the password field shows for each character typed.
constexpr UInt8 bullet = 0xA5;

// Moves the item down by dv, then lowers its bottom edge by grow: a box from 20 to 36 with dv 32
// and grow 16 ends up from 52 to 84. The top moves by dv only.
void movebox(DialogRef d, SInt16 item, SInt16 dv, SInt16 grow) {
    DialogItemType type;
    ControlRef c;
    Rect box;
    GetDialogItem(d, item, &type, &c, &box);
    OffsetRect(&box, 0, dv);
    box.bottom = SInt16(box.bottom + grow);
    SetDialogItem(d, item, type, nullptr, &box);
}

// The answer field's text record keeps rectangles of its own: they move and
// grow with the item, or its text is drawn and typed where the item was.
void moveanswerrecord(DialogRef d, SInt16 dv, SInt16 grow) {
    // The dialog's text record serves the field that has the focus, so it is only touched while
    // that field is the answer, item 4.
    if (GetDialogKeyboardFocusItem(d) != 4) return;
    TEHandle te = GetDialogTextEditHandle(d);
    if (!te) return;
    Rect dest = TEGetDestRect(te), view = TEGetViewRect(te);
    OffsetRect(&dest, 0, dv);
    OffsetRect(&view, 0, dv);
    dest.bottom = SInt16(dest.bottom + grow);
    view.bottom = SInt16(view.bottom + grow);
    TESetRects(&dest, &view, te);
}

bool isbutton(DialogRef d, SInt16 item) {
    DialogItemType type;
    ControlRef c;
    Rect box;
    GetDialogItem(d, item, &type, &c, &box);
    return (type & 0x7F) == kButtonDialogItem;
}

} // namespace

// Fits the window to the prompt, item 3, and the answer, item 4, whose texts must be set
// beforehand because they are read back from the items. Together they show at most 14 lines of 16
// each, and the prompt has first claim.
void adjustask(DialogRef dialog) {
    PortGuard guard(GetDialogPort(dialog));
    Rect prompt, answer;
    getdlgrect(dialog, 3, &prompt);
    getdlgrect(dialog, 4, &answer);
    Str255 ptext, atext;
    GetDialogItemText(dialog, 3, ptext);
    GetDialogItemText(dialog, 4, atext);
    Rect pm{0, 0, 29000, SInt16(prompt.right - prompt.left)}, am{0, 0, 29000, SInt16(answer.right - answer.left)};
    int p = getlines(ptext, &pm), a = getlines(atext, &am);
    int shown;
    bool promptgrows, answergrows;
    // A prompt over 13 lines is cut to 13 and leaves one line for the answer.
    if (p > 13) {
        p = 13;
        shown = 1;
        promptgrows = true;
        answergrows = false;
    } else {
        // The answer gets what the prompt leaves of the 14 lines: a prompt of 10 and an answer of
        // 9 show 10 and 4.
        shown = std::min(a, 14 - p);
        promptgrows = p >= 2;
        answergrows = shown > 1;
        if (!promptgrows && !answergrows) return;
    }
    // The window starts with one line for each text, hence the 2 taken off. A prompt of 3 lines
    // and an answer of 4 add 80, which the two steps below split into 32 and 48.
    const SInt16 grow = SInt16(16 * (p + shown - 2));
    Rect port;
    GetWindowPortBounds(GetDialogWindow(dialog), &port);
    SizeWindow(GetDialogWindow(dialog), SInt16(port.right - port.left), SInt16(port.bottom - port.top + grow), true);
    // First the prompt grows, pushing the answer and the buttons down by the same amount. Then the
    // answer grows from its new place and pushes only the buttons, which thus move by the full
    // growth of the window.
    if (promptgrows) {
        const SInt16 gp = SInt16(16 * (p - 1));
        for (SInt16 i = 1; i <= 2; ++i)
            if (isbutton(dialog, i)) movebox(dialog, i, gp, 0);
        movebox(dialog, 4, gp, 0);
        moveanswerrecord(dialog, gp, 0);
        movebox(dialog, 3, 0, gp);
        SetDialogItemText(dialog, 3, ptext);
        SetDialogItemText(dialog, 4, atext);
    }
    if (answergrows) {
        const SInt16 ga = SInt16(16 * (shown - 1));
        movebox(dialog, 4, 0, ga);
        moveanswerrecord(dialog, 0, ga);
        SetDialogItemText(dialog, 4, atext);
        for (SInt16 i = 1; i <= 2; ++i)
            if (isbutton(dialog, i)) movebox(dialog, i, ga, 0);
    }
}

namespace {

// Replaces the characters [from, to) of the hidden password by the bytes;
// false, changing nothing, when the password would grow past 255.
bool replacepassword(SInt32 from, SInt32 to, const UInt8* bytes, SInt32 count) {
    // Clamping makes from <= to <= length, so the tail is never negative, even if the field's
    // selection reaches beyond the password.
    from = std::clamp<SInt32>(from, 0, passte[0]);
    to = std::clamp<SInt32>(to, from, passte[0]);
    const SInt32 tail = passte[0] - to;
    if (from + count + tail > 255) return false;
    // The tail moves before the new bytes are written, since an insertion would otherwise
    // overwrite its start. Replacing characters 2 to 4 of "abcdef" by "x" moves "ef" down and
    // gives "abxef", length 5.
    std::memmove(passte + 1 + from + count, passte + 1 + to, std::size_t(tail));
    if (count) std::memcpy(passte + 1 + from, bytes, std::size_t(count));
    passte[0] = UInt8(from + count + tail);
    return true;
}

} // namespace

// Keeps the typed password in passte while the field shows bullets. Each key changes passte first
// and is then handed, disguised if it is a character, to the standard filter. The two must stay
// the same length, because the field's selection is used as a position in passte.
Boolean PtransMPpassfilter(DialogRef dialog, EventRecord* event, SInt16* item) {
    if (event->what == keyDown || event->what == autoKey) {
        const UInt8 c = UInt8(event->message & 0xFF);
        const bool command = event->modifiers & cmdKey;
        // Cut and paste would change the field without changing passte, and copy would only yield
        // bullets, so these keys are turned into null events.
        if (command && (c == 'v' || c == 'V' || c == 'x' || c == 'X' || c == 'c' || c == 'C')) {
            event->what = nullEvent;
            return false;
        }
        const TEHandle te = GetDialogTextEditHandle(dialog);
        const bool deleting = c == 8 || c == 127;
        // Control characters other than the two deletions, such as Return, Tab and the arrows,
        // reach the standard filter unchanged, as do the remaining command keys.
        if (!command && te && (c >= 32 || deleting)) {
            // The key changes the hidden password at the field's selection
            // as it changes the bullets the field shows: one bullet a
            // character, deletions by characters (the words of the bullets
            // are not the password's).
            event->modifiers = UInt16(event->modifiers & ~optionKey);
            SInt32 from = TEGetSelStart(te), to = TEGetSelEnd(te);
            if (deleting) {
                // With no selection a deletion takes one character: at position 3, backspace (8)
                // removes 2 to 3 and forward delete (127) removes 3 to 4. At either end of the
                // password the range stays empty and nothing is removed.
                if (from == to) {
                    if (c == 8) from = std::max<SInt32>(0, from - 1);
                    else to = std::min<SInt32>(passte[0], to + 1);
                }
                (void)replacepassword(from, to, nullptr, 0);  // it only shrinks
            } else if (replacepassword(from, to, &c, 1)) {
                // The low byte of the message is the character; the bits above it, with the key
                // code, are kept.
                event->message = (event->message & ~0xFFu) | bullet;
            } else {
                event->what = nullEvent;  // the password holds no more
                return false;
            }
        }
    }
    return PdialogRTstdialog(dialog, event, item);
}

// Runs the save dialog for kind 1 and the text dialog otherwise, and their results differ: the
// save dialog gives 1 for a choice and 0 for none, the text dialog 1 for OK and 2 for cancel. The
// answer is both the default going in and, for the text dialog, the text coming out.
SInt16 runask(SInt16 kind, ConstStr255Param prompt, StringPtr answer, SInt32 h, SInt32 v, StringPtr name,
              Boolean password, SInt16* volume, SInt32* folder) {
    if (name) name[0] = 0;
    if (kind == 1) {
        mainglobals.withoutcancel = 0;
        dialogframe::Frame frame;
        NavDialogCreationOptions options;
        NavGetDefaultDialogCreationOptions(&options);
        options.optionFlags = kNavNoTypePopup | kNavPreserveSaveFileExtension;
        options.message = dialogframe::text(prompt);
        options.saveFileName = dialogframe::text(answer);
        // The position is used only when both parts are given. Point takes the vertical part
        // first: h 500 and v 400 put the location at 289 across and 270 down.
        if (h != -1 && v != -1) options.location = Point{SInt16(v - 130), SInt16(h - 211)};
        NavReplyRecord reply;
        const OSStatus err = myNavPutFile(&options, &reply, naveventproc, 0, 0);
        SInt16 chosen = 0;
        if (!err && reply.validRecord) {
            FSCatalogInfo info;
            // The selection of a save reply is the folder to save in, and the file's name comes
            // separately. If the folder cannot be looked up, chosen stays 0 and the caller sees a
            // cancel.
            if (FSGetCatalogInfo(&reply.selection, kFSCatInfoVolume | kFSCatInfoNodeID, &info, nullptr, nullptr,
                                 nullptr) == noErr) {
                if (volume) *volume = info.volume;
                if (folder) *folder = SInt32(info.nodeID);
                std::string saved;
                Utf8ToMacRoman(reply.saveFileName, saved, '?');
                if (name) dialogframe::topascal(saved, name);
                chosen = 1;
            }
        }
        NavDisposeReply(&reply);
        return chosen;
    }
    dialogframe::Frame frame;
    DialogRef d = GetNewDialog(130, nullptr, kFirstWindowOfClass);
    // Failing to make the dialog counts as a cancel, and the answer is left as it came in.
    if (!d) return 2;
    // A default answer is not shown in the password form: passte starts empty, and the field has
    // to match it.
    if (!password) SetDialogItemText(d, 4, answer);
    SetDialogItemText(d, 3, prompt);
    // Comes after both texts are set, which it measures, and before placing, so that the window is
    // placed at its final size.
    adjustask(d);
    dialogframe::place(d, h, v);
    // Selects the whole default answer, so that typing replaces it.
    SelectDialogItemText(d, 4, 0, 32767);
    SetDialogDefaultItem(d, 1);
    if (!mainglobals.withoutcancel) SetDialogCancelItem(d, 2);
    dialogframe::show(d);
    dialogframe::drawfirst(d);
    passte[0] = 0;
    SInt16 item = 0;
    // Only items 1 and 2 end the dialog; clicks in the texts keep it open.
    do MovableModalDialog(d, password ? PtransMPpassfilter : PdialogRTstdialog, &item);
    while (item != 1 && item != 2);
    // The field holds nothing but bullets, so the password is taken from passte. It is copied
    // after a cancel too, so callers have to look at the result before using the answer.
    if (password)
        pstrcpy(answer, passte);
    else
        GetDialogItemText(d, 4, answer);
    passte[0] = 0;
    dialogframe::dispose(d);
    return item;
}

// Sends the list and icon forms on, handles the instrument form in place, and parses the plain,
// password and file forms together. A cancel is not an error: it returns the outcome of emptying
// "it" and storing the cancel text in the result.
SInt16 comask(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    // Cleared at the start, so that a choice made by an earlier ask file does not carry over.
    mainglobals.saveextension = 0;
    if (dialogframe::backgrounddrag()) return 0;
    SInt32 at = 1;
    switch (atoms[at].token) {
    case tklist: return asklistcommand::run(path, atoms + 1, text, vars);
    case tkicon: return askiconcommand::run(path, atoms + 1, text, vars);
    case tkinstrument: {
        // The instrument picker: the list dialog of the 128 General MIDI
        // names, the initial one selected; "it" is the number picked. An
        // initial instrument the synthesizer has not (it plays those 128
        // only) has no tone to start from: nothing is asked or changed.
        ++at;
        asklistrec request{};
        if (SInt16 err = dialogparse::expressiontext(path, atoms, text, vars, &at, request.prompt)) return err;
        SInt32 initial = 1;
        if (atoms[at].token == tkwith) {
            ++at;
            if (SInt16 err = dialogparse::expressionlong(path, atoms, text, vars, &at, &initial)) return err;
        }
        if (initial == 0) initial = 1;
        if (initial < 1 || initial > 128) return 0;
        // One string of names, each ended by a return, with a zero byte closing the list. The
        // request points into this string, so it must not change or go away before runlist
        // returns.
        std::string names;
        for (SInt16 i = 1; i <= 128; ++i) {
            Str255 name;
            GetIndString(name, 2000, i);
            names.append(reinterpret_cast<const char*>(name + 1), name[0]);
            names.push_back('\r');
        }
        names.push_back('\0');
        request.items = reinterpret_cast<const UInt8*>(names.data());
        request.h = request.v = -1;
        request.buttons = 2;
        pstrcpy(request.title1, upstrsrc(5));
        pstrcpy(request.title2, upstrsrc(1));
        request.selflags = SInt8(lOnlyOne);
        // The selected line travels as a two-byte number in a handle, counted from 1 like the
        // instruments.
        request.hilited = NewHandle(2);
        const SInt16 line = SInt16(initial);
        if (request.hilited) std::memcpy(deref(request.hilited), &line, 2);
        // Accepted, the result is empty (as after the text forms' OK), not
        // what an earlier command left there, which a script would take for
        // a cancel.
        if (mainglobals.result) SetHandleSize(mainglobals.result, 0);
        Handle answer = NewHandle(0);
        HandleGuard held(answer);
        // An accepted list that yields no text is treated like a cancel.
        if (runlist(&request, answer) != 1 || GetHandleSize(answer) == 0) {
            if (SInt16 err = stringtoit(empty, vars)) return err;
            return stringtohand(resultstr(resultcancelled), mainglobals.result);
        }
        return handtoit(answer, vars);
    }
    default: break;
    }
    const bool password = atoms[at].token == tkpassword, file = atoms[at].token == tkfile;
    if (password || file) ++at;
    Str255 prompt, answer{};
    if (SInt16 err = dialogparse::expressiontext(path, atoms, text, vars, &at, prompt)) return err;
    if (atoms[at].token == tkwith) {
        ++at;
        if (SInt16 err = dialogparse::expressiontext(path, atoms, text, vars, &at, answer)) return err;
    }
    SInt32 h = -1, v = -1;
    if (SInt16 err = dialogparse::placeandcancel(path, atoms, text, vars, &at, &h, &v)) return err;
    // Only the file form takes these two words; 1 stands for showing the extension and 2 for
    // hiding it. In the other forms they remain unread and fail the check for extra words.
    if (file && (atoms[at].token == tkshow || atoms[at].token == tkhide) && atoms[at + 1].token == tkextension) {
        mainglobals.saveextension = atoms[at].token == tkshow ? 1 : 2;
        at += 2;
    }
    if (!atend(atoms[at].token)) {
        // Both settings may have been made while parsing and live in mainglobals, so they are
        // cleared when no dialog will follow.
        mainglobals.withoutcancel = 0;
        mainglobals.saveextension = 0;
        return errextrawords;
    }
    dialogframe::hilitecard(0);
    if (mainglobals.result) SetHandleSize(mainglobals.result, 0);
    Str255 name{};
    SInt16 volume = 0;
    SInt32 folder = 0;
    const SInt16 hit = runask(file ? 1 : 0, prompt, answer, h, v, name, password, &volume, &folder);
    dialogframe::hilitecard(1);
    if (file) {
        if (hit == 1 && name[0]) {
            Handle full{};
            if (SInt16 err = newgetlongpath(name, volume, folder, &full, 0, nullptr)) return err;
            // The error is held until the path handle has been disposed, so the handle is released
            // whether or not the value could be stored.
            const SInt16 err = handtoit(full, vars);
            DisposeHandle(full);
            return err;
        }
        if (SInt16 err = stringtoit(empty, vars)) return err;
        return stringtohand(resultstr(resultcancelled), mainglobals.result);
    }
    if (hit == 2) {
        if (SInt16 err = stringtoit(empty, vars)) return err;
        return stringtohand(resultstr(resultcancelled), mainglobals.result);
    }
    // The script gets the number getkey makes of the password, never its text. The unsigned key is
    // converted as signed, so keys from 2147483648 up turn negative: 4294967295 becomes -1.
    if (password) {
        std::uint32_t key = 0;
        getkey(answer, &key);
        longtostring(SInt32(key), answer);
    }
    if (mainglobals.result) SetHandleSize(mainglobals.result, 0);
    return stringtoit(answer, vars);
}

// The ask dialogs for external code. For kind 1 an accepted name goes to result, with the volume
// and folder in their own arguments, and the answer is untouched. The text dialog leaves its text
// in answer, or the key number for a password, and writes result only on a cancel. A cancel
// empties the answer in both. The result may be null.
SInt16 xask(SInt16 kind, ConstStr255Param prompt, StringPtr answer, SInt32 h, SInt32 v, StringPtr result,
            Boolean password, SInt16* volume, SInt32* folder) {
    mainglobals.saveextension = 0;
    dialogframe::hilitecard(0);
    Str255 name{};
    const SInt16 hit = runask(kind, prompt, answer, h, v, name, password, volume, folder);
    dialogframe::hilitecard(1);
    // The kinds are told apart first because their cancel values differ: 0 from the save dialog, 2
    // from the text dialog.
    if (kind == 1) {
        if (hit == 1) {
            if (result) pstrcpy(result, name);
        } else {
            answer[0] = 0;
            if (result) pstrcpy(result, resultstr(resultcancelled));
        }
        return hit;
    }
    if (hit == 2) {
        answer[0] = 0;
        if (result) pstrcpy(result, resultstr(resultcancelled));
    } else if (password) {
        std::uint32_t key = 0;
        getkey(answer, &key);
        longtostring(SInt32(key), answer);
    }
    return hit;
}
