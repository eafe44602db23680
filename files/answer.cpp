// The answer command: its grammar, the button dialog (dialog 650) with its
// layout and growth to fit the prompt, the chooser forms it dispatches, and
// the entry point for external code.
#include "files/dialogframe.h"
#include "files/dialogparse.h"
#include "files/dialogs.h"

#include "commands/syscom.h"
#include "externals/externalservices.h"
#include "files/locate.h"
#include "foundation/errors.h"
#include "foundation/texthand.h"
#include "foundation/variables.h"
#include "platform/controls.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/screen.h"
#include "platform/textedit.h"
#include "platform/textutils.h"
#include "platform/windows.h"
#include "properties/locations.h"
#include "state/mainglobals.h"

#include <algorithm>
#include <cstring>

namespace answerstate {
// Prompt of the button dialog, in shared storage: comanswer and xanswer write it, and runanswer
// copies it into item 4. It has to be set before runanswer is called.
Str255 with{};
Str255 types[3]{};
SInt16 typcount = 0;
// Filled by the extension clause of comanswer. Only the first extensioncount entries count; the
// array outlives the command, so comanswer clears it before parsing the clauses.
Str255 extensions[10]{};
SInt16 extensioncount = 0;
} // namespace answerstate

namespace chooserrun {
// Takes the arguments of runanswer unchanged for the kinds other than 0. comanswer reads a result
// of 0 as a cancel and expects the chosen name, volume and folder in the last three arguments.
SInt16 run(SInt16 kind, SInt16 count, ConstStr255Param b1, ConstStr255Param b2, ConstStr255Param b3, SInt32 h,
           SInt32 v, StringPtr name, SInt16* volume, SInt32* folder);
}

using namespace answerstate;

namespace {

constexpr SInt16 minbutton = 70;

// Width the button's title asks for, never under minbutton: a best rectangle 52 wide gives 70, one
// 95 wide gives 95. An item without a control also gives 70. The title must already be set.
SInt16 bestwidth(DialogRef d, SInt16 item) {
    ControlRef c;
    if (GetDialogItemAsControl(d, item, &c) != noErr) return minbutton;
    Rect best{};
    SInt16 baseline = 0;
    GetBestControlRect(c, &best, &baseline);
    return std::max<SInt16>(minbutton, SInt16(best.right - best.left));
}

void setbox(DialogRef d, SInt16 item, const Rect& box) {
    DialogItemType type;
    ControlRef c;
    Rect old;
    // SetDialogItem writes the type together with the box, so the present type is read first and
    // handed back unchanged.
    GetDialogItem(d, item, &type, &c, &old);
    SetDialogItem(d, item, type, nullptr, &box);
}

Rect portof(DialogRef d) {
    Rect r;
    GetWindowPortBounds(GetDialogWindow(d), &r);
    return r;
}

} // namespace

void dialogframe::stripscheme(StringPtr host) {
    // A Pascal string shorter than the scheme cannot hold it, and leaving here keeps the copy of
    // seven bytes within the text.
    if (host[0] < 7) return;
    char head[7];
    std::memcpy(head, host + 1, 7);
    LowercaseText(head, 7);
    if (std::memcmp(head, "eppc://", 7) != 0) return;
    std::memmove(host + 1, host + 8, host[0] - 7);
    host[0] = UInt8(host[0] - 7);
}

// Number of lines the text wraps to, at least 1; null or empty text counts as one line without
// looking at the box. Only the width of the box matters, less 4: a box 300 wide is measured at
// 296.
SInt16 getlines(ConstStr255Param text, const Rect* box) {
    if (!text || text[0] == 0) return 1;
    const SInt16 width = SInt16(box->right - box->left - 4);
    return SInt16(std::max<SInt32>(1, TETextBoxLines(text + 1, text[0], width, nullptr)));
}

// Makes the window and the prompt taller by 16 for each line after the first, and moves the
// buttons down by as much. The prompt is read back from item 4, so it must be set before the call.
// runanswer lays out its buttons afterwards from the bottom of the grown port.
void adjustanswer(DialogRef dialog) {
    Rect prompt;
    getdlgrect(dialog, 4, &prompt);
    Str255 text;
    GetDialogItemText(dialog, 4, text);
    Rect measure{0, 0, 29000, SInt16(prompt.right - prompt.left)};
    PortGuard guard(GetDialogPort(dialog));
    const SInt16 lines = getlines(text, &measure);
    if (lines < 2) return;
    // Three lines add 32. Growth stops at 13 extra lines, 13 * 16 = 208, so 14 lines and 40 lines
    // give the same window.
    const SInt16 grow = lines > 14 ? SInt16(208) : SInt16((lines - 1) * 16);
    const Rect port = portof(dialog);
    SizeWindow(GetDialogWindow(dialog), SInt16(port.right - port.left), SInt16(port.bottom - port.top + grow), true);
    for (SInt16 i = 1; i <= 3; ++i) {
        DialogItemType type;
        ControlRef c;
        Rect box;
        GetDialogItem(dialog, i, &type, &c, &box);
        // The high bit of an item type marks it disabled; masking it off lets a disabled button be
        // recognised as a button too.
        if ((type & 0x7F) != kButtonDialogItem) continue;
        OffsetRect(&box, 0, grow);
        setbox(dialog, i, box);
    }
    prompt.bottom = SInt16(prompt.bottom + grow);
    setbox(dialog, 4, prompt);
    SetDialogItemText(dialog, 4, text);
}

// Returns the number of the item hit, from 1 to count, not the place of the title among b1 to b3:
// the titles are laid on the items in reverse. For the other kinds the result is the chooser's
// own.
SInt16 runanswer(SInt16 kind, SInt16 count, ConstStr255Param b1, ConstStr255Param b2, ConstStr255Param b3, SInt32 h,
                 SInt32 v, StringPtr name, SInt16* volume, SInt32* folder) {
    // Emptied before anything can fail, so that a caller finds an empty name unless a chooser
    // fills it.
    if (name) name[0] = 0;
    if (kind != 0) return chooserrun::run(kind, count, b1, b2, b3, h, v, name, volume, folder);
    dialogframe::Frame frame;
    mainglobals.saveextension = 0;
    const bool nocancel = mainglobals.withoutcancel;
    DialogRef d = GetNewDialog(650, nullptr, kFirstWindowOfClass);
    // Without a dialog the result is that of the default button, which comanswer turns into the
    // last title.
    if (!d) return 1;
    SetDialogItemText(d, 4, with);
    adjustanswer(d);
    count = std::clamp<SInt16>(count, 1, 3);
    // The last title written goes on item 1, the default button.
    ConstStr255Param titles[3] = {b1, b2, b3};
    for (SInt16 i = 1; i <= 3; ++i) {
        if (i > count) {
            HideDialogItem(d, i);
            continue;
        }
        // With three buttons item 1 gets b3, item 2 b2 and item 3 b1; with two, item 1 gets b2 and
        // item 2 b1. comanswer undoes this order when it looks up the title, so the two must
        // change together.
        ConstStr255Param t = titles[count - i];
        SetDialogItemText(d, i, t ? t : reinterpret_cast<ConstStr255Param>("\0"));
    }
    SetDialogDefaultItem(d, 1);
    // The cancel item is the button beside the default, the last title but one. A single button
    // has no cancel item, and withoutcancel takes it away from the others.
    if (count >= 2 && !nocancel) SetDialogCancelItem(d, 2);
    PortGuard guard(GetDialogPort(d));
    const Rect port = portof(d);
    const int width = port.right - port.left;
    SInt16 w[3] = {0, 0, 0};
    for (SInt16 i = 0; i < count; ++i) w[i] = bestwidth(d, SInt16(i + 1));
    // What the buttons may share: the port less 24 at each side and 10 between neighbours, so 48,
    // 58 or 68. The layout loop below uses the same 24 and 10.
    const int room = width - (count == 1 ? 48 : count == 2 ? 58 : 68);
    if (count == 1) {
        w[0] = SInt16(std::min(int(w[0]), room));
    } else if (count == 2) {
        const int over = w[0] + w[1] - room;
        if (over > 0) {
            const int half = room / 2;
            // When one button fits in its half, the other gives up the whole excess: with room
            // 300, widths 100 and 250 become 100 and 200.
            if (w[0] <= half) {
                w[1] = SInt16(w[1] - over);
            } else if (w[1] <= half) {
                w[0] = SInt16(w[0] - over);
            } else {
                // Both are over half, so the first is cut by half the excess scaled by w[0] /
                // w[1], and the second takes what is left. With room 300, widths 160 and 240 are
                // 100 over: the first drops to 126, the second to 174.
                int w1 = int(w[0] - double(w[0]) * (double(over) / 2) / w[1]);
                if (w1 < minbutton) w1 = minbutton;
                w[0] = SInt16(w1);
                w[1] = SInt16(std::max(minbutton + 0, room - w1));
            }
        }
    } else {
        const int over = w[0] + w[1] + w[2] - room;
        if (over > 0) {
            const int third = room / 3;
            int wide[3], nwide = 0;
            // Only buttons wider than a third are cut. If none were, the three would fit in the
            // room, so a positive excess means at least one is found.
            for (int i = 0; i < 3; ++i)
                if (w[i] > third) wide[nwide++] = i;
            // The room left by the other two buttons at their present widths. Used for the last
            // one cut, it absorbs the rounding of the divisions: with room 300, widths 120, 150
            // and 80 become 95, 125 and 80.
            auto rest = [&](int i) { return SInt16(room - (w[0] + w[1] + w[2] - w[i])); };
            if (nwide == 1) {
                w[wide[0]] = rest(wide[0]);
            } else if (nwide == 2) {
                w[wide[0]] = SInt16(std::max(int(minbutton), w[wide[0]] - over / 2));
                w[wide[1]] = rest(wide[1]);
            } else if (nwide == 3) {
                w[0] = SInt16(std::max(int(minbutton), w[0] - over / 3));
                w[1] = SInt16(std::max(int(minbutton), w[1] - over / 3));
                w[2] = rest(2);
            }
        }
    }
    // Lays the buttons out from right to left, so item 1, the default, is rightmost. In a port 400
    // wide with two buttons of 70, item 1 spans 306 to 376 and item 2 spans 226 to 296.
    int right = port.right - 24;
    for (SInt16 i = 0; i < count; ++i) {
        const Rect box{SInt16(port.bottom - 40), SInt16(right - w[i]), SInt16(port.bottom - 20), SInt16(right)};
        setbox(d, SInt16(i + 1), box);
        right = box.left - 10;
    }
    dialogframe::place(d, h, v);
    dialogframe::show(d);
    dialogframe::drawfirst(d);
    SInt16 item = 0;
    // Hits outside 1 to count, such as one on the prompt, item 4, keep the dialog open.
    do MovableModalDialog(d, PdialogRTstdialog, &item);
    while (item < 1 || item > count);
    dialogframe::dispose(d);
    return item;
}

// Parses the whole command before showing a dialog, then puts the choice in "it". The return value
// is an error code or 0; a cancelled chooser is no error, but leaves "it" empty and the cancel
// text in the result.
SInt16 comanswer(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    if (dialogframe::backgrounddrag()) return 0;
    typcount = extensioncount = 0;
    with[0] = 0;
    Str255 b[3]{};
    SInt16 count = 0;
    static Handle reply{};
    // The path handle is static, so whatever an earlier call left in it is released here. Each
    // release also empties the variable, which keeps the same handle from being disposed twice.
    if (reply) {
        DisposeHandle(reply);
        reply = Handle();
    }
    SInt32 at = 1;
    SInt16 kind = 0;
    switch (atoms[at].token) {
    case tkfile: kind = 1; break;
    case tkfolder: kind = 2; break;
    case tkvolume: kind = 3; break;
    case tkpict: kind = 4; break;
    default: break;
    }
    if (kind) {
        ++at;
        if (kind == 4 && atoms[at].token == tkfile) ++at;
    }
    // The word counts as the program form only when something follows it; standing last, it goes
    // on to be evaluated as the prompt.
    if (kind == 0 && atoms[at].token == tkprogram && !atend(atoms[at + 1].token)) {
        if (mainglobals.curwind.plugin) return errrestrictedcommand;
        notify(108000);
        ++at;
        Str255 prompt, host{};
        if (SInt16 err = dialogparse::expressiontext(path, atoms, text, vars, &at, prompt)) return err;
        if (mainglobals.result) SetHandleSize(mainglobals.result, 0);
        if (atoms[at].token == tkusing || atoms[at].token == tkwith) {
            ++at;
            if (atoms[at].token == tkaddress) ++at;
            if (atend(atoms[at].token)) return errsyntax;
            if (SInt16 err = dialogparse::expressiontext(path, atoms, text, vars, &at, host)) return err;
            if (!atend(atoms[at].token)) return errextrawords;
        } else if (!atend(atoms[at].token)) {
            return errextrawords;
        }
        dialogframe::stripscheme(host);
        // The host string is what goes to "it" when the chooser returns 1; any other return is
        // treated as a cancel.
        if (runanswerprogramX(prompt, host) == 1) return stringtoit(host, vars);
        if (SInt16 err = stringtoit(reinterpret_cast<ConstStr255Param>("\0"), vars)) return err;
        return stringtohand(resultstr(resultcancelled), mainglobals.result);
    }
    if (SInt16 err = dialogparse::expressiontext(path, atoms, text, vars, &at, with)) return err;
    // An "of" clause belongs to the choosers only and must name a type or an extension; the button
    // dialog takes its titles after "with".
    if (atoms[at].token == tkof) {
        if (kind == 0) return errofafterprompt;
        const int next = atoms[at + 1].token;
        if (next != tktype && next != tkextension) return errnotypeorextension;
    }
    for (int e = 0; e < 10; ++e) extensions[e][0] = 0;
    for (int t = 0; t < 3; ++t) types[t][0] = 0;
    // At most two clauses, the second joined by "or with" or "or of". Extensions go to their own
    // array; button titles and types both go to b and share its count of three.
    for (int clause = 0; clause < 2; ++clause) {
        if (clause == 1) {
            if (atoms[at].token != tkor || (atoms[at + 1].token != tkwith && atoms[at + 1].token != tkof)) break;
            ++at;
        }
        if (atoms[at].token != tkwith && atoms[at].token != tkof) break;
        ++at;
        bool extension = false;
        if (kind != 0) {
            extension = atoms[at].token == tkextension;
            ++at;
        }
        // A second clause of the same kind goes on after the first's values.
        const int most = extension ? 10 : 3;
        for (;;) {
            const int have = extension ? extensioncount : count;
            if (have >= most) break;
            Str255 value;
            if (SInt16 err = dialogparse::valuetext(path, atoms, text, vars, &at, value)) return err;
            if (extension)
                pstrcpy(extensions[extensioncount++], value);
            else
                pstrcpy(b[count++], value);
            const int t = atoms[at].token;
            if (t == tkcomma) {
                // At the limit the separator is not consumed, so surplus values are left to the
                // checks after the loops.
                if ((extension ? extensioncount : count) >= most) break;
                ++at;
                continue;
            }
            if (t != tkor) break;
            const int n = atoms[at + 1].token;
            // This "or" starts the second clause instead of another value, so it stays unread for
            // the outer loop, which looks for it.
            if (n == tkwith || n == tkof) break;
            if ((extension ? extensioncount : count) >= most) break;
            ++at;
        }
    }
    SInt32 h = -1, v = -1;
    if (SInt16 err = dialogparse::placeandcancel(path, atoms, text, vars, &at, &h, &v)) return err;
    if (!atend(atoms[at].token)) {
        // The flag lives in mainglobals and outlasts the command, so it is put back before leaving
        // without a dialog.
        mainglobals.withoutcancel = 0;
        return errextrawords;
    }
    if (kind == 0 && count == 0) {
        pstrcpy(b[0], upstrsrc(1));
        count = 1;
    }
    dialogframe::hilitecard(0);
    // Emptied only after the parsing, so that expressions in the command can still read the
    // earlier result.
    if (mainglobals.result) SetHandleSize(mainglobals.result, 0);
    Str255 name{};
    SInt16 volume = 0;
    SInt32 folder = 0;
    const SInt16 hit = runanswer(kind, count, b[0], b[1], b[2], h, v, name, &volume, &folder);
    dialogframe::hilitecard(1);
    if (kind == 0) {
        with[0] = 0;
        const int n = std::clamp<int>(count, 1, 3);
        // Turns the item number back into the place of the title: of three, hit 1 gives index 2,
        // the last title, and hit 3 gives index 0. The clamp keeps the index inside the titles in
        // use.
        const int index = std::clamp<int>(n - hit, 0, n - 1);
        return stringtoit(b[index], vars);
    }
    if (hit == 0) {
        with[0] = 0;
        if (SInt16 err = stringtoit(reinterpret_cast<ConstStr255Param>("\0"), vars)) return err;
        return stringtohand(resultstr(resultcancelled), mainglobals.result);
    }
    if (name[0] == 0) return errnotmacroman;
    if (SInt16 err = newgetlongpath(name, volume, folder, &reply, 0, nullptr)) return err;
    if (kind == 2) {
        const Size n = GetHandleSize(reply);
        // Folder paths end in a colon, "Disk:Docs" becoming "Disk:Docs:"; one that already ends so
        // is left alone.
        if (n == 0 || derefread(reply)[n - 1] != ':') {
            if (SInt16 err = appendcharhand(reply, ':')) {
                DisposeHandle(reply);
                reply = Handle();
                return err;
            }
        }
    }
    const SInt16 err = handtoit(reply, vars);
    DisposeHandle(reply);
    reply = Handle();
    return err;
}

// Shows the button dialog for external code at the middle of the screen and returns the item
// number, not a title: 1 means the last title given. A null prompt is shown as empty text, and a
// count of 0 or less gives one button with a stock title in place of b1.
SInt16 xanswer(ConstStr255Param prompt, SInt16 count, ConstStr255Param b1, ConstStr255Param b2,
               ConstStr255Param b3) {
    pstrcpy(with, prompt ? prompt : reinterpret_cast<ConstStr255Param>("\0"));
    ConstStr255Param first = b1;
    if (count <= 0) {
        first = upstrsrc(1);
        count = 1;
    }
    BitMap bits;
    const Rect screen = GetQDGlobalsScreenBits(&bits)->bounds;
    dialogframe::hilitecard(0);
    Str255 name;
    SInt16 volume = 0;
    SInt32 folder = 0;
    const SInt16 hit = runanswer(0, count, first, b2, b3, (screen.left + screen.right) / 2,
                                 (screen.top + screen.bottom) / 2, name, &volume, &folder);
    dialogframe::hilitecard(1);
    return hit;
}
