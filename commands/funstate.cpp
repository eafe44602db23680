// The words without argument about the open field's selection, the graphic
// being edited, the last find, the undo state and the interpreter's own
// state: the result, the message box, the parameters, the first error of the
// run, the front and back scripts and the card lists.
#include "card/fieldselection.h"
#include "commands/funforms.h"
#include "commands/funzero.h"
#include "commands/scriptstate.h"
#include "commands/sysfun.h"
#include "foundation/atom.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/misc.h"
#include "foundation/numformat.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "foundation/variables.h"
#include "platform/memory.h"
#include "script/context.h"
#include "script/hier.h"
#include "script/objread.h"
#include "script/objtext.h"
#include "script/partlookup.h"
#include "script/textsearch.h"
#include "script/tokenizer.h"
#include "script/usings.h"
#include "shell/windowlist.h"
#include "state/mainglobals.h"
#include "storage/records.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Answers the argumentless words that report state, such as the selection in the open field, the
// graphic being edited, the last find and the error of the run. zeroscript is the entry: it
// switches on the word and passes the request to a helper, which reads mainglobals or interp() and
// leaves a new fred in value. Words about the open field share getfieldstring, which other code
// can call too and which hands over a new handle. Where there is nothing to report, such as no
// selection or no error, the answer is mostly an empty text with return code 0, not an error.
SInt16 answerstring(const std::string& s, fred* value) { return charstonewfred(s.data(), UInt32(s.size()), value); }

// The length comes from the handle's size, not from a terminator, so zero bytes inside the text
// are kept. A null handle gives an empty string, which lets callers pass handles that were never
// filled.
std::string handletext(Handle h) {
    if (!deref(h)) return {};
    return std::string(reinterpret_cast<const char*>(deref(h)), std::size_t(GetHandleSize(h)));
}

SInt16 kept(Handle h, fred* value) { return answerstring(handletext(h), value); }

bool fieldopen() { return mainglobals.fieldidx >= 0 && mainglobals.fieldwe; }

// The number of parts of the class among the first through the index-th.
SInt32 numberamong(Handle list, SInt16 index, UInt16 cls) {
    // The index is zero-based and counts itself: with classes 2, 0, 2 and index 2, class 2 gives
    // 2. The second bound keeps an index beyond the list from reading past its end.
    SInt32 n = 0;
    const Size entries = entrycount<spot>(list);
    for (Size i = 0; i <= index && i < entries; ++i)
        if (loadentry<spot>(list, i).cls == cls) ++n;
    return n;
}

// "card" or "bkgnd" for the part list of the window, and the window as a reference.
const char* ownerword(WindowRef window, Handle list, objread* ref) {
    // If getwind fails, ref keeps the location it came with. The callers pass a zeroed one, so a
    // list that is not null then answers "bkgnd". The filled location is also what the callers
    // need afterwards to write the window's name or id.
    windloc loc{};
    if (getwind(window, &loc)) ref->location = loc;
    return list == ref->location.cardspots ? "card" : "bkgnd";
}

// The prefix is written straight before the field's description, so it must bring its own "of "
// and space. The handle from getfieldstring belongs to this method, and the guard releases it
// after the text has been copied out.
SInt16 fieldstringfred(const char* prefix, fred* value) {
    if (!fieldopen()) return textonewfred("", value);
    Handle field{};
    if (SInt16 err = getfieldstring(&field)) return err;
    HandleGuard guard(field);
    return answerstring(std::string(prefix) + handletext(field), value);
}

// Walks the variable table once for both words. Entries with a negative type are skipped, type 0
// gives the leading word and positive types are the parameters. A leading foo with the values a
// and b answers foo "a","b" and a count of 2. A null table counts as empty.
SInt16 params(Handle vars, bool countonly, fred* value) {
    std::string s;
    SInt32 count = 0;
    bool added = false;
    const Size entries = vars ? GetHandleSize(vars) / Size(sizeof(varentry)) : 0;
    for (Size i = 0; i < entries; ++i) {
        const varentry e = loadrec<varentry>(deref(vars) + i * Size(sizeof(varentry)));
        if (e.type < 0) continue;
        if (e.type > 0) ++count;
        if (countonly) continue;
        fred* f = heldfred(e.value);
        std::string v;
        if (f) {
            // Formatting works on a copy, so asking for the parameters does not turn the
            // variable's own value into a string. If the copy fails, the parameter still appears,
            // as an empty pair of quotes.
            fred copy{};
            copy.kind = fredowned;
            if (fredtofred(f, &copy) == 0) {
                if (copy.format < fredhand) formatfred(&copy, fredstring);
                v.assign(reinterpret_cast<const char*>(fredaddr(&copy)), std::size_t(getfredsize(&copy)));
            }
            disposfred(&copy);
        }
        if (e.type == 0) {
            s = v.substr(0, 255) + " ";
        } else {
            s += "\"" + v + "\",";
            added = true;
        }
        // Cut after each entry, so a long list is shortened to the limit instead of being refused.
        if (s.size() > 255) s.resize(255);
    }
    if (countonly) return longtonewfred(count, value);
    // Each parameter brings a trailing comma, and the last one is dropped here. Without parameters
    // the space after the leading word stays.
    if (added && !s.empty()) s.pop_back();
    return answerstring(s, value);
}

// The stored script of the object a reference names; null for none.
SInt16 scriptof(const objread& r, Handle* script) {
    *script = Handle{};
    // The handle given back is the one stored in the object's record, not a copy, so callers must
    // neither dispose of it nor change it. A missing record or an index out of range leaves it
    // null and still returns 0.
    switch (r.kind) {
    case objpart:
        if (r.partindex >= 0 && r.partindex < entrycount<spot>(r.partlist))
            *script = loadentry<spot>(r.partlist, r.partindex).script;
        return 0;
    case objcard:
        if (deref(r.location.card)) *script = loadrec<cardrec>(deref(r.location.card)).script;
        return 0;
    case objback:
        if (deref(r.location.back)) *script = loadrec<backrec>(deref(r.location.back)).script;
        return 0;
    case objwind:
        if (deref(r.location.wind)) *script = loadrec<windrec>(deref(r.location.wind)).script;
        return 0;
    case objproj:
        if (deref(r.location.head)) *script = loadrec<headrec>(deref(r.location.head)).script;
        return 0;
    case objmenu:
        if (deref(r.menu.menu)) *script = loadrec<menurec>(deref(r.menu.menu)).script;
        return 0;
    case objitem:
        if (r.itemindex >= 0 && r.itemindex < entrycount<itemrec>(r.menu.items))
            *script = loadentry<itemrec>(r.menu.items, r.itemindex).script;
        return 0;
    case objshare:
    case objapp: return errsyntax;
    default: return 0;
    }
}

// Turns the stored error offset into "line,start,offset". The kept text naming the faulty object
// is tokenized and resolved like any reference in a script, then that object's script is scanned
// for line ends. This reads the script as it is now, so an object without one answers empty.
SInt16 erroroffset(hier* path, Handle vars, fred* value) {
    if (interp().errors.offset < 0) return textonewfred("", value);
    Handle copy{};
    if (handtonewh(interp().errors.script, &copy)) return errnomemory;
    HandleGuard copyguard(copy);
    Handle atoms{};
    if (SInt16 err = tokenize(copy, &atoms)) return err;
    // Both guards have to outlive scanobj, which reads the atoms and their text through raw
    // pointers into these handles.
    HandleGuard atomguard(atoms);
    heldref ref;
    SInt32 used = 0;
    if (SInt16 err = scanobj(path, reinterpret_cast<atom*>(deref(atoms)), deref(copy), vars, &used, &ref.r)) return err;
    ref.taken = true;
    Handle script{};
    if (SInt16 err = scriptof(ref.r, &script)) return err;
    if (!deref(script)) return textonewfred("", value);
    SInt32 offset = interp().errors.offset;
    std::string body = handletext(script);
    const SInt16 form = securescript(script);
    if (form != plainscript) {
        Handle plain{};
        if (handtonewh(script, &plain)) return answerstring("1,0," + std::to_string(offset), value);
        HandleGuard plainguard(plain);
        codescript(plain, SInt16(form - securedformone));
        body = handletext(plain);
        const std::size_t header = sizeof securedscriptmark + 1;
        body.erase(0, std::min(header, body.size()));
        offset -= SInt32(header);
    }
    // Lines count from 1 and offsets from 0. In a body of "ab", a return and "cd", offset 4 passes
    // the return at 2, so the line is 2, its start 3 and the answer "2,3,4".
    SInt32 line = 1, start = 0;
    for (SInt32 p = 0; p <= offset && p < SInt32(body.size()); ++p) {
        if (body[std::size_t(p)] == '\r') {
            ++line;
            start = p + 1;
        }
    }
    char text[64];
    std::snprintf(text, sizeof text, "%d,%d,%d", int(line), int(start), int(offset));
    return answerstring(text, value);
}

// Builds a text such as "card grc 2 of " followed by the window's long name. The number counts
// only parts of class 0, so fields lying between graphics do not raise it.
SInt16 selectedgraphic(fred* value) {
    if (mainglobals.graphidx < 0 || !mainglobals.graphspots) return textonewfred("", value);
    const SInt32 n = numberamong(mainglobals.graphspots, mainglobals.graphidx, 0);
    objread ref{};
    const char* owner = ownerword(mainglobals.graphwind, mainglobals.graphspots, &ref);
    Handle name = NewHandle(0);
    if (!name) return errnomemory;
    HandleGuard guard(name);
    buildwindname(&ref, namelong, name);
    char head[64];
    std::snprintf(head, sizeof head, "%s grc %d of ", owner, int(n));
    return answerstring(head + handletext(name), value);
}

SInt16 selection(int word, fred* value) {
    SInt32 start = 0, end = 0;
    Handle text{};
    if (!openfieldselection(&start, &end, &text)) return textonewfred("", value);
    switch (word) {
    case tkselectedtext: return charstonewfred(deref(text) + start, UInt32(end - start), value);
    case tkselectedline: {
        const UInt8 d = UInt8(mainglobals.linedel & 0xFF);
        const SInt32 n = 1 + SInt32(std::count(deref(text), deref(text) + start, d));
        char head[32];
        std::snprintf(head, sizeof head, "line %d of ", int(n));
        return fieldstringfred(head, value);
    }
    case tkselectedchunk: {
        char head[256] = {};
        selectedchunkstr(head);
        return fieldstringfred(head, value);
    }
    case tkselectedfield: return fieldstringfred("", value);
    default: {
        const Point p = openfieldcaret();
        return loctonewfred(p.h, p.v, value);
    }
    }
}

SInt16 undoable(bool redo, fred* value) { return booltonewfred(openfieldcanundo(redo) ? 1 : 0, value); }

} // namespace

// The caller owns the handle in out and must dispose of it. It is allocated before anything else
// is looked at, so with no open field the caller gets an empty handle and 0, not a null one.
SInt16 getfieldstring(Handle* out) {
    *out = NewHandle(0);
    if (!*out) return errnomemory;
    if (mainglobals.fieldidx < 0) return 0;
    const SInt32 n = numberamong(mainglobals.fieldspots, mainglobals.fieldidx, 2);
    objread ref{};
    const char* owner = ownerword(mainglobals.fieldwind, mainglobals.fieldspots, &ref);
    char head[64];
    std::snprintf(head, sizeof head, "%s field %d of ", owner, int(n));
    Handle window = NewHandle(0);
    if (!window) return errnomemory;
    HandleGuard guard(window);
    buildwindid(&ref, namelong, window);
    const std::string text = head + handletext(window);
    if (PtrAndHand(text.data(), *out, Size(text.size())) != noErr) return errnomemory;
    return 0;
}

// Only the parameter words need vars, and only the error offset needs path as well, because it
// resolves an object reference. A word that has no case here returns errnofunction, so a new word
// needs its own case.
SInt16 zeroscript(hier* path, Handle vars, const zerocall& call, fred* value) {
    switch (call.word) {
    case tkselectedtext:
    case tkselectedchunk:
    case tkselectedline:
    case tkselectedfield:
    case tkselectedloc: return selection(call.word, value);
    case tkselectedgraphic: return selectedgraphic(value);
    case tkfoundtext: return kept(interp().find.text, value);
    case tkfoundchunk: return kept(interp().find.chunk, value);
    case tkfoundline: return kept(interp().find.line, value);
    case tkfoundfield: return kept(interp().find.field, value);
    case tkfoundwindow: return kept(interp().find.window, value);
    case tkcanundo: return undoable(false, value);
    case tkcanredo: return undoable(true, value);
    case tktarget: return kept(interp().messages.mehand, value);
    case tkresult: return kept(mainglobals.result, value);
    case tkmsgtext: return kept(mainglobals.msgtext, value);
    case tkparams: return params(vars, false, value);
    case tkparamcount: return params(vars, true, value);
    case tkerrorobject:
        // A negative offset means that no error is recorded. The stored object text is then not
        // shown, which keeps this word in step with the error offset.
        if (interp().errors.offset < 0) return textonewfred("", value);
        return kept(interp().errors.script, value);
    case tkerroroffset: return erroroffset(path, vars, value);
    case tkfrontscripts: return hiertofred(1, value);
    case tkbackscripts: return hiertofred(0, value);
    case tkbacklist: return longstacktofred(mainglobals.recent, value);
    case tkforthlist: return longstacktofred(mainglobals.forthcards, value);
    case tkpushlist: return longstacktofred(mainglobals.pushed, value);
    case tktraceison: return booltonewfred(mainglobals.tracing ? 1 : 0, value);
    // Bit 0 of the trace mode (kept with the cancel test's count) is set
    // while the trace is open.
    case tktraceisopen: return booltonewfred(mainglobals.tracing && (mainglobals.abortcount & 1) ? 1 : 0, value);
    default: return errnofunction;
    }
}
