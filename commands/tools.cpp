// Small commands of the running player: choose, flush, notify, scriptError,
// start and stop listening, history.
#include "card/cardwindow.h"
#include "card/fieldactivation.h"
#include "card/painting.h"
#include "card/textgraphics.h"
#include "commands/mediacommands.h"
#include "commands/putting.h"
#include "commands/syscom.h"
#include "externals/externalservices.h"
#include "foundation/atom.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/tokens.h"
#include "platform/windows.h"
#include "properties/valuewords.h"
#include "render/controls.h"
#include "render/selection.h"
#include "script/eval.h"
#include "script/objread.h"
#include "script/operands.h"
#include "script/path.h"
#include "script/prefvalues.h"
#include "script/run.h"
#include "script/scripterrors.h"
#include "shell/windowlist.h"
#include "state/mainglobals.h"

#include <algorithm>
#include <string>

namespace {

// The painting tools fill the closed range 300 to 314, so comchoose can test for any of them with
// two comparisons.
constexpr SInt16 browsetool = 100, drawtexttool = 200, firstpainttool = 300, lastpainttool = 314,
                 pointertool = 601;
constexpr SInt32 notifyforever = 108000;  // 30 minutes of ticks

// The first byte holds the length, so the text is taken by count and needs no closing null.
std::string pstring(ConstStr255Param s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

// The count of "notify" or "wait"-like forms: ticks, or seconds times 60.
SInt16 readticks(hier* path, atom* a, const UInt8* text, Handle vars, SInt32* ticks, atom** after) {
    fred value{};
    SInt32 used = 0;
    if (SInt16 err = expression(path, a, text, vars, &used, &value)) return err;
    // The value is disposed of before the status is tested, so a failed conversion frees it too.
    SInt16 err = fredtolong(&value, ticks);
    disposfred(&value);
    if (err) return err;
    // The expression took used atoms, so a now stands on the unit word, if there is one.
    a += used;
    // With "2 seconds" ticks goes from 2 to 120. The product is made in 64 bits and held to the
    // SInt32 range, so a huge count cannot wrap to a negative one. A number without a unit counts
    // as ticks.
    if (a->token == tkseconds || a->token == tksecond) {
        *ticks = SInt32(std::clamp<SInt64>(SInt64(*ticks) * 60, INT32_MIN, INT32_MAX));
        ++a;
    } else if (a->token == tkticks) {
        ++a;
    }
    *after = a;
    return 0;
}

} // namespace

SInt16 comchoose(hier*, atom* atoms, const UInt8* text, Handle) {
    SInt16 tool = 0;
    SInt32 used = 0;
    if (atend(atoms[1].token)) return errsyntax;
    if (SInt16 err = textotool(atoms + 1, text, &used, &tool)) return err;
    // The tool's name may take several atoms; the word after them must be tktool and must end the
    // command.
    const atom* last = atoms + 1 + used;
    if (last->token != tktool || !atend(last[1].token)) return errsyntax;
    windloc& w = mainglobals.curwind;
    // Read before w.tool is overwritten below, as both the message and the redrawing depend on the
    // tool being left.
    const SInt16 old = w.tool;
    Str255 oldname, newname;
    lowtooltotext(old, oldname);
    lowtooltotext(tool, newname);
    const std::string message = "toolChange \"" + pstring(oldname) + "\", \"" + pstring(newname) + "\"";
    Str255 m;
    // A Str255 holds at most 255 characters, so a longer message is cut.
    m[0] = UInt8(std::min<std::size_t>(message.size(), 255));
    std::copy_n(message.data(), m[0], m + 1);
    // The message goes out before the tool changes, so a handler can still stop the change:
    // statexittop drops the choice quietly with 0, and any other nonzero status is passed on.
    const SInt16 sent = cardsend(m, 0, w.window);
    if (sent == statexittop) return 0;
    if (sent) return sent;
    if (tool == browsetool) w.plugin = 0;
    w.tool = tool;
    putwind(w.window, &w);
    if (old == browsetool) {
        hilitespot(w.cardspots, 1, 0);
        hilitespot(w.backspots, 1, 0);
    }
    // The view is redrawn on leaving the pointer tool or entering the browse tool. Entering the
    // browse tool calls drawedit even without a window; only the invalidation needs one.
    if ((old == pointertool && w.window) || tool == browsetool) {
        if (w.window) {
            Rect whole;
            InvalWindowRect(w.window, GetWindowPortBounds(w.window, &whole));
        }
        drawedit(&w, nullptr);
    }
    // Going from 301 to 305 keeps the bitmap being painted; going from 301 to 200 puts it down. A
    // failure here comes after the new tool is already set.
    if (tool < firstpainttool || tool > lastpainttool)
        if (SInt16 err = putdownbmap()) return err;
    // Only the text tool keeps a text graphic open, while a field is put down whatever the tool.
    if (tool != drawtexttool) putdowngraph();
    return putdownfield();
}

SInt16 comnotify(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    atom* a = atoms + 1;
    // The word wait is optional and changes nothing; with no count after it, notifyforever stands.
    if (a->token == tkwait) ++a;
    SInt32 ticks = notifyforever;
    if (!atend(a->token))
        if (SInt16 err = readticks(path, a, text, vars, &ticks, &a)) return err;
    // readticks has moved a past the count and its unit, so anything still here is an error, found
    // before the user is bothered.
    if (!atend(a->token)) return errextrawords;
    notify(ticks);
    return 0;
}

SInt16 comflush(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    objread ref{};
    SInt32 used = 0;
    if (SInt16 err = scanobj(path, atoms + 1, text, vars, &used, &ref)) return err;
    // Declared only once scanobj has succeeded, the guard calls writeobj on each return below,
    // errors included.
    struct refguard {
        objread* r;
        ~refguard() { writeobj(r); }
    } guard{&ref};
    if (ref.kind != objpart && ref.kind != objcard && ref.kind != objback && ref.kind != objwind) return errsyntax;
    const WindowRef window = ref.location.window;
    // A window that has gone leaves nothing to redraw, which is not an error.
    if (!window || !IsValidWindowPtr(window)) return 0;
    // A part being painted, edited as a text graphic or typed into is put
    // down first, so that what is redrawn is what it holds.
    if (ref.kind == objpart) {
        // The index alone is not enough, since another window can have a part with the same index;
        // the window must match as well.
        if (mainglobals.paintidx == ref.partindex && mainglobals.paintwind == window)
            if (SInt16 err = putdownbmap()) return err;
        if (mainglobals.graphidx == ref.partindex && mainglobals.graphwind == window) putdowngraph();
        if (mainglobals.fieldidx == ref.partindex && mainglobals.fieldwind == window)
            if (SInt16 err = putdownfield()) return err;
    }
    lowflush(&ref, 1);
    return 0;
}

SInt16 comerror(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    // The files are closed before the expression is read, so they stay closed even when the
    // command then fails.
    closealluserfiles();
    fred value{};
    SInt32 used = 0;
    if (SInt16 err = expression(path, atoms + 1, text, vars, &used, &value)) return err;
    SInt32 number = 0;
    const SInt16 err = fredtolong(&value, &number);
    disposfred(&value);
    if (err) return err;
    // Atom 0 is the command word and the expression starts at atom 1, hence the 1 added to used.
    if (!atend(atoms[1 + used].token)) return errextrawords;
    // The number is clamped before it is narrowed: 40000 becomes 32767, where a bare cast would
    // wrap to -25536.
    showerrordialog(SInt16(std::clamp<SInt32>(number, -32768, 32767)));
    return 0;
}

SInt16 comstartstop(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    if (atoms[1].token != tklistening) return errsyntax;
    // The whole atom list is handed on, command word included, so the start or stop at atom 0 is
    // still there to be read.
    return comlisten(path, atoms, text, vars);
}

SInt16 comhistory(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    // A word after the command is evaluated, but its value and status are both dropped, so the
    // command returns 0 in either case.
    if (!atend(atoms[1].token)) {
        SInt32 used = 0;
        (void)getoken(path, atoms + 1, text, vars, &used);  // any word is accepted
    }
    return 0;
}
