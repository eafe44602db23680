// select: text of a field or of the edited text graphic, a chunk of a field
// (scrolled into view), a part with its authoring tool, or nothing.
#include "card/cardwindow.h"
#include "card/fieldactivation.h"
#include "card/fieldselection.h"
#include "commands/select.h"
#include "commands/syscom.h"
#include "foundation/errors.h"
#include "foundation/fred.h"
#include "foundation/tokens.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "render/fieldconfig.h"
#include "render/fields.h"
#include "render/selection.h"
#include "render/spot.h"
#include "script/chunks.h"
#include "script/context.h"
#include "script/eval.h"
#include "script/objread.h"
#include "script/operands.h"
#include "script/tokenizer.h"
#include "shell/windowlist.h"
#include "state/mainglobals.h"
#include "storage/fieldtext.h"

namespace {

// Carries out a selection in two tries: comselect hands the words to lowselect, and if that gives
// a positive error it evaluates them and tries the resulting text as the words. lowselect picks
// the form by its leading tokens: nothing, whole text, a chunk, or a part. The two text forms
// share openforselect, which leaves the authoring tools and opens the field before the selection
// is set; selectpart instead switches to the tool that suits the part. Object references are held
// by a refguard, so early returns release them.
enum : SInt16 { browsetool = 100, fieldtool = 602, buttontool = 603, graphictool = 604, texttool = 605 };

// Both text forms answer 0 for such a field without selecting anything.
bool islist(const spot& s) { return s.style == stylelistfield || s.style == stylescrolllist; }

struct refguard {
    objread* r;
    ~refguard() {
        if (r) writeobj(r);
    }
};

// While this flag is set, hidden parts of the window can be selected too.
bool windowshowsinvisibles(const windloc& w) { return (windowrecord(w).flags & windshowinvisibles) != 0; }

bool isopenwindow(WindowRef window) { return window && IsValidWindowPtr(window); }

// The tool into the window's record, and into curwind when it is current.
void settool(const windloc& location, SInt16 tool) {
    // Reads the window's stored record, changes the tool and writes it back. The caller's location
    // is left as it was, so its tool field is out of date afterwards.
    windloc w{};
    if (!getwind(location.window, &w)) return;
    w.tool = tool;
    (void)putwind(location.window, &w);  // the window is open: its entry exists
    if (mainglobals.curwind.window == location.window) mainglobals.curwind.tool = tool;
}

// Covers the card's list and the background's, since the selected part may be in either.
void deselectall(const windloc& w) {
    hilitespot(w.cardspots, 1, 1);
    hilitespot(w.backspots, 1, 1);
}

// The steps before a field's text is selected: browse tool, the field open.
// *done set when the command must end (with the answer).
SInt16 openforselect(const objread& ref, bool* done) {
    *done = false;
    const windloc& w = ref.location;
    if (w.tool != browsetool && w.tool != texttool) {
        deselectall(w);
        settool(w, browsetool);
        drawedit(&w, nullptr);
        if (SInt16 err = putdownmodes()) return *done = true, err;
    }
    // List and window are compared as well as the index, because an index alone does not identify
    // a field. A field that is already open is not closed and opened again.
    const bool open = mainglobals.fieldidx == ref.partindex && mainglobals.fieldspots == ref.partlist &&
                      mainglobals.fieldwind == w.window;
    if (open) return 0;
    // Remembered before the field calls and compared after each. If it has changed, the command
    // ends with 0 instead of going on with a list and index found earlier.
    const UInt16 serial = mainglobals.layerserial;
    if (SInt16 err = putdownfield()) return *done = true, err;
    if (mainglobals.layerserial != serial) return *done = true, 0;
    if (SInt16 err = putupfield(w.window, ref.partlist, ref.partindex)) return *done = true, err;
    if (mainglobals.layerserial != serial || mainglobals.fieldidx < 0) return *done = true, 0;
    return 0;
}

SInt16 selecttext(hier* path, atom* a, const UInt8* text, Handle vars, SInt16 mode) {
    if (a->token != tkof) return errnoof;
    objread ref{};
    SInt32 used = 0;
    if (SInt16 err = scanobj(path, a + 1, text, vars, &used, &ref)) return err;
    refguard guard{&ref};
    if (ref.kind != objpart) return errsyntax;
    if (!atend(a[1 + used].token)) return errextrawords;
    const spot part = getspot(ref.partlist, ref.partindex);
    // Tested before the class check below, which would refuse a part that is not a field. The
    // graphic's text is selected without regard to mode.
    if (mainglobals.graphidx == ref.partindex && mainglobals.graphspots == ref.partlist &&
        mainglobals.graphwind == ref.location.window && mainglobals.graphte) {
        selectgraphictext();
        return 0;
    }
    if (part.cls != classfield) return errnotfield;
    if ((!(part.flags & spotvisible) && !windowshowsinvisibles(ref.location)) || islist(part)) return 0;
    if (!isopenwindow(ref.location.window)) return errnowindow;
    bool done = false;
    const SInt16 err = openforselect(ref, &done);
    if (done) return err;
    selectopenfield(mode);
    return 0;
}

SInt16 selectchunk(hier* path, atom* a, const UInt8* text, Handle vars, SInt16 mode) {
    objread r{};
    SInt32 used = 0;
    if (SInt16 err = destination(path, a, text, vars, &used, &r, 0, 0)) return err;
    // Two cases are refused: a container that is not a field, and a field that did not resolve to
    // a part. Only a field container has a reference to give back, while the value is released in
    // both. No guard exists yet, so this is done by hand.
    if (r.contkind != contfield || r.kind != objpart) {
        if (r.contkind == contfield) writeobj(&r);
        disposfred(&r.contvalue);
        return errsyntax;
    }
    // Signed copies, because the run table's size may be subtracted below.
    SInt32 start = SInt32(r.start), end = SInt32(r.end);
    if (!readisfield(&r)) {
        // The range counts from the start of the packed text: less its run table.
        packedview v;
        if (r.contvalue.text && readpacked(r.contvalue.text, &v)) {
            // The table is a 2-byte run count followed by the runs. With 3 runs, an offset of 2 +
            // 3 * fieldrunsize + 10 becomes 10, counted from the first character.
            const SInt32 table = SInt32(2 + fieldrunsize * v.runs);
            start -= table;
            end -= table;
        }
    }
    // A plain copy for reading the location and part. The guard below owns r, so this copy must
    // not be released as well, and its contvalue must not be used once the value is disposed.
    const objread ref = r;
    disposfred(&r.contvalue);
    // Emptied so that r no longer refers to the disposed value when the guard hands it to
    // writeobj.
    r.contvalue = fred{};
    refguard guard{&r};
    if (!atend(a[used].token)) return errextrawords;
    const spot part = getspot(ref.partlist, ref.partindex);
    if ((!(part.flags & spotvisible) && !windowshowsinvisibles(ref.location)) || islist(part)) return 0;
    if (!isopenwindow(ref.location.window)) return errnowindow;
    bool done = false;
    const SInt16 err = openforselect(ref, &done);
    if (done) return err;
    selectinopenfield(start, end, mode);
    return 0;
}

SInt16 selectpart(hier* path, atom* a, const UInt8* text, Handle vars) {
    objread ref{};
    SInt32 used = 0;
    if (SInt16 err = scanobj(path, a, text, vars, &used, &ref)) return err;
    refguard guard{&ref};
    if (ref.kind != objpart) return errsyntax;
    if (!atend(a[used].token)) return errextrawords;
    if (!isopenwindow(ref.location.window)) return errnowindow;
    const spot part = getspot(ref.partlist, ref.partindex);
    if (!(part.flags & spotvisible) && !windowshowsinvisibles(ref.location)) return 0;
    // Any part that is neither a button nor a field gets the graphic tool.
    const SInt16 tool =
        part.cls == classbutton ? buttontool : part.cls == classfield ? fieldtool : graphictool;
    // Comes after all the checks, so a refused command leaves the old selection standing, and
    // before selone, so that the new part ends up as the only one selected.
    deselectall(ref.location);
    selone(ref.partlist, ref.partindex);
    settool(ref.location, tool);
    // Read again because settool changed the stored record and not ref.location; the redraw must
    // see the new tool.
    windloc w{};
    if (getwind(ref.location.window, &w)) drawedit(&w, nullptr);
    return 0;
}

} // namespace

SInt16 lowselect(hier* path, atom* a, const UInt8* text, Handle vars) {
    if (a->token == tkempty) {
        if (!atend(a[1].token)) return errextrawords;
        if (mainglobals.curwind.tool != browsetool && mainglobals.curwind.window) {
            // unhiliteall is given no window, so the current window's port is set first.
            SetPort(GrafPtr(GetWindowPort(mainglobals.curwind.window)));
            unhiliteall();
        }
        if (SInt16 err = putdownmodes()) return err;
        return putdownfield();
    }
    SInt16 mode = 0;
    // Keeps the token itself as the mode and steps past it; 0 means that neither word was given.
    if (a->token == tkbefore || a->token == tkafter) mode = (a++)->token;
    if (a->token == tktext) return selecttext(path, a + 1, text, vars, mode);
    // The second token is replaced by an end of line when the first already ends the statement, so
    // nothing past the end is read. The third is read only after an ordinal, which cannot be the
    // end. Chunk forms begin like "word 2", "first word" or "the first word".
    const int t0 = a[0].token, t1 = atend(t0) ? int(tkendofline) : a[1].token;
    if (ischunkword(t0) || (isordinal(t0) && ischunkword(t1)) ||
        (t0 == tkthe && isordinal(t1) && ischunkword(a[2].token)))
        return selectchunk(path, a, text, vars, mode);
    return selectpart(path, a, text, vars);
}

SInt16 comselect(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    atom* a = atoms + 1;
    const SInt16 first = lowselect(path, a, text, vars);
    // Success and negative statuses are final; only a positive error leads to the second try.
    if (first <= 0) return first;
    // Clears the error position that the failed first try may have left.
    interp().errors.offset = -1;
    fred value{};
    SInt32 used = 0;
    // For example, a variable holding "word 2 of card field 1" is evaluated here and its text is
    // then read as the selection. The second try calls lowselect directly, so text that again
    // names a variable is not evaluated further.
    if (SInt16 err = factor(path, a, text, vars, &used, &value)) return err;
    if (!atend(a[used].token)) {
        disposfred(&value);
        return errextrawords;
    }
    Handle tokens{};
    SInt16 err = tokenizefred(&value, &tokens);
    if (err) {
        disposfred(&value);
        return err;
    }
    // The tokens point into the value's text.
    err = lowselect(path, reinterpret_cast<atom*>(deref(tokens)), deref(value.text), vars);
    // Tokens and value are released only after lowselect has returned, as it reads from both.
    DisposeHandle(tokens);
    disposfred(&value);
    return err;
}
