// Container and arithmetic commands.
#include "commands/container.h"

#include "commands/putting.h"
#include "externals/xlookup.h"
#include "files/deletefolder.h"
#include "files/filelayer.h"
#include "files/locate.h"
#include "files/paths.h"
#include "foundation/atom.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/nomemory.h"
#include "foundation/numformat.h"
#include "foundation/moveshort.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "foundation/variables.h"
#include "platform/memory.h"
#include "properties/properties.h"
#include "script/chunks.h"
#include "script/context.h"
#include "script/eval.h"
#include "script/objread.h"
#include "script/operands.h"
#include "script/path.h"
#include "script/prefvalues.h"
#include "shell/messagebox.h"
#include "state/mainglobals.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr int filenotfound = 56;
constexpr int foldernotfound = 114;

bool isoperand(int t) { return t == tknumber || t == tkvariable; }
bool isarith(int t) { return t == tkplus || t == tkminus || t == tkmult || t == tkdivide; }
bool isprep(int t) { return t == putinto || t == putafter || t == putbefore; }

// The value at the atoms: the three-token fast path when the tokens allow it
// and the word after them is one the caller accepts, else the evaluator.
SInt16 evaluate(hier* path, atom* a, const UInt8* text, Handle vars, SInt32* count, fred* value, bool put) {
    if (isoperand(a[0].token) && isarith(a[1].token) && isoperand(a[2].token) &&
        (atend(a[3].token) || (put && isprep(a[3].token)))) {
        *count = 0;
        if (miniexpression(path, a, text, vars, count, value) == 0) return 0;
    }
    return expression(path, a, text, vars, count, value);
}

// The variable that a destination of one token names when the token is
// already known as a variable of the table and the statement ends after it:
// destination would resolve it to the whole variable, so the commands write
// into its own fred directly. Null sends them through destination.
inline fred* wholevariable(const atom* a, const UInt8* text, Handle vars) {
    if (a->token != tkvariable || !atend(a[1].token)) return nullptr;
    return heldfred(findvalue(a, text, vars));
}

// The number a container holds: the text of its range, or its value.
SInt16 containernumber(const fred& c, SInt32 start, SInt32 end, double* y) {
    switch (c.format) {
    case freddouble: *y = c.dbl; return 0;
    case fredlong: *y = c.integer; return 0;
    default: break;
    }
    if (c.format == fredhand || c.format == fredstring) {
        fred text = c;
        const UInt8* p = fredaddr(&text);
        const SInt32 size = getfredsize(&text);
        start = std::min(start, size);
        end = std::max(start, std::min(end, size));
        Str255 s;
        s[0] = static_cast<UInt8>(std::min<SInt32>(end - start, 255));
        std::memcpy(s + 1, p + start, s[0]);
        return stringtodouble(s, y);
    }
    fred copy = c;
    return fredtodouble(&copy, y);
}

double arithmetic(int command, double y, double x) {
    switch (command) {
    case tkadd: return y + x;
    case tksubtract: return y - x;
    case tkmultiply: return y * x;
    default: return y / x;
    }
}

// The message box shows the value's text: "putMessage" goes to the current
// card even while messages are locked.
SInt16 putmessagebox(fred* value) {
    SInt16 err = 0;
    if (mainglobals.msgtext) err = fredtohand(value, mainglobals.msgtext);
    disposfred(value);
    if (err) return err;
    return sendputmessage(2);
}

SInt16 deletepath(hier* path, atom* atoms, const UInt8* text, Handle vars, bool folder) {
    if (mainglobals.curwind.plugin) return errrestrictedcommand;
    fred value{};
    SInt32 used = 0;
    if (SInt16 err = expression(path, atoms, text, vars, &used, &value)) return err;
    Handle name;
    SInt16 err = fredtonewcstrh(&value, &name);
    disposfred(&value);
    if (err) return err;
    HandleGuard guard(name);
    const char* p = reinterpret_cast<const char*>(deref(name));
    // The item is found as open file finds it, so either path form names it.
    FSRef ref;
    if ((folder && std::strstr(p, "::")) || scriptpathref(name, &ref))
        return resultfilesystemerr(folder ? foldernotfound : filenotfound);
    // The parent folder, announced as changed once the item is gone.
    FSCatalogInfo info{};
    (void)FSGetCatalogInfo(&ref, kFSCatInfoVolume | kFSCatInfoParentDirID, &info, nullptr, nullptr, nullptr);  // without the parent nobody is told of the change
    if (folder) {
        if (OSErr oserr = FSDeleteContainer(&ref)) return resultfilesystemerr(oserr);
    } else if (SInt16 failure = fsrefdeletefile(&ref)) {
        // A package is a folder tree.
        if (!FSRefIsPackage(&ref) || FSDeleteContainer(&ref) != noErr) return resultfilesystemerr(failure);
    }
    (void)FNNotifyByFolderID(info.volume, SInt32(info.parentDirID));  // a notice nobody hears needs nothing more
    return 0;
}

} // namespace

SInt16 comget(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    atom* a = atoms + 1;
    fred value{};
    SInt32 used = 0;
    const UInt16 t = a[0].token;
    // "get word" of a global property takes its value as "the word" would.
    if (t >= tkfirstproperty && t <= tklastproperty && atend(a[1].token) && globalword(t)) {
        if (SInt16 err = globalvalue(t, &value)) return err;
        used = 1;
    } else if (SInt16 err = evaluate(path, a, text, vars, &used, &value, false)) {
        return err;
    }
    if (!atend(a[used].token)) {
        disposfred(&value);
        return errextrawords;
    }
    varentry it;
    getitvars(vars, &it);
    return putvariable(heldfred(it.value), &value, putinto);
}

SInt16 comput(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    fred value{};
    SInt32 used = 0;
    if (SInt16 err = evaluate(path, atoms + 1, text, vars, &used, &value, true)) return err;
    SInt32 at = 1 + used;
    const int prep = atoms[at].token;
    if (atend(prep)) return putmessagebox(&value);
    if (!isprep(prep)) {
        disposfred(&value);
        return errsyntax;
    }
    ++at;
    if (fred* variable = wholevariable(atoms + at, text, vars))
        return putvariable(variable, &value, static_cast<UInt16>(prep));
    objread r{};
    if (SInt16 err = destination(path, atoms + at, text, vars, &used, &r, 1, 0)) {
        disposfred(&value);
        return err;
    }
    if (!atend(atoms[at + used].token)) {
        releasecontainer(&r);
        disposfred(&value);
        return errextrawords;
    }
    return pututil(&r, &value, static_cast<UInt16>(prep));
}

SInt16 computmsg(hier*, atom*, const UInt8*, Handle) {
    fred shown;
    if (SInt16 err = handtonewfred(mainglobals.msgtext, &shown)) return err;
    drawmessage(&shown, 0);
    disposfred(&shown);
    return 0;
}

bool container_detail::readliteral(atom* n, const UInt8* text) {
    Str255 s;
    atomtostring(n, text, s);
    double x;
    if (stringtodouble(s, &x)) return false;
    n->number = x;
    n->link = 0;
    return true;
}

namespace {

// Room for the joined text of quickput, with the delimiters a chunk adds in
// front of it.
constexpr SInt32 joinroom = 512;

// The operands atoms[1], atoms[3] ... atoms[last], joined by & and && as the
// evaluator joins them, written at joined + *length. False when an operand is
// not one token that reads alone, reads the variable whose value handle is
// holder (it would read it as it changes), or the text does not fit.
[[gnu::always_inline]] inline bool joinoperands(atom* atoms, const UInt8* text, Handle vars, SInt32 last, Handle holder, UInt8* joined,
                  SInt32* length) {
    UInt8 room[operandroom];
    SInt32 at = *length;
    for (SInt32 k = 1; k <= last; k += 2) {
        const bool space = k > 1 && atoms[k - 1].token == tkcatspace;
        const SInt32 from = at + SInt32(space);
        // A number's digits go straight to their place while the most that
        // an operand writes fits there.
        UInt8* place = from + operandroom <= joinroom ? joined + from : room;
        operandchars operand;
        if (!operandtext(&atoms[k], text, vars, place, &operand) || operand.holder == holder) return false;
        if (from + operand.length > joinroom) return false;
        if (space) joined[at] = ' ';
        if (operand.chars != joined + from) moveshort(joined + from, operand.chars, operand.length);
        at = from + operand.length;
    }
    *length = at;
    return true;
}

// The checks the send and the evaluator make first.
[[gnu::always_inline]] inline bool shortofstack() { return nostack(exprstackneeded) || interp().stacks.exprdepth > exprstackentries - 2; }

// The joining and the append of quickput, for a statement of its shape
// whose operands end at last.
[[gnu::noinline]] SInt32 putjoined(atom* atoms, const UInt8* text, Handle vars, SInt32 last) {
    atom* target = &atoms[last + 2];
    const Handle holder = findvalue(target, text, vars);
    const fred* variable = heldfred(holder);
    if (!variable || variable->format != fredhand || !variable->text) return 0;
    UInt8 joined[joinroom];
    SInt32 length = 0;
    if (!joinoperands(atoms, text, vars, last, holder, joined, &length) || shortofstack()) return 0;
    return appendbytes(variable->text, joined, length) ? last + 3 : 0;
}

// "put ... into line n of v" (before, after; item, word, char, or a chain
// of them as variablechunk cuts them), v holding a text in a handle: the
// joined text replaces the chunk where it lies, after the delimiters the
// chunk lacks, as putting into the chunk that destchunk resolves does.
[[gnu::noinline]] SInt32 putchunk(atom* atoms, const UInt8* text, Handle vars, SInt32 last) {
    const UInt16 preposition = atoms[last + 1].token;
    chunkplace place;
    SInt32 used = 0;
    if (!variablechunkplace(&atoms[last + 2], text, vars, &used, &place) || !atend(atoms[last + 2 + used].token))
        return 0;
    const fred* variable = heldfred(place.holder);
    if (!variable || variable->format != fredhand || !variable->text) return 0;
    // The delimiters first, then the text.
    const SInt32 lines = std::max<SInt32>(place.addlines, 0), add = lines + std::max<SInt32>(place.additems, 0);
    if (add > joinroom) return 0;
    UInt8 joined[joinroom];
    std::memset(joined, static_cast<UInt8>(mainglobals.linedel & 0xFF), std::size_t(lines));
    std::memset(joined + lines, static_cast<UInt8>(mainglobals.itemdel & 0xFF), std::size_t(add - lines));
    SInt32 length = add;
    if (!joinoperands(atoms, text, vars, last, place.holder, joined, &length) || shortofstack()) return 0;
    if (add > 0 && nomemory(length)) return 0;
    SInt32 start = place.start, end = place.end;
    if (preposition == putbefore) end = start;
    else if (preposition == putafter) start = end;
    // The text is cut again only by a failed write, which changes nothing.
    if (replacechunk(variable->text, start, end, joined, length)) return 0;
    return last + 2 + used;
}

} // namespace

SInt32 quickput(atom* atoms, const UInt8* text, Handle vars) {
    if (atoms->token != tkput) return 0;
    // The shape: operands joined by & or &&, a preposition, then a variable
    // and the end, or a chunk of a variable.
    SInt32 last = 1;
    while (atoms[last + 1].token == tkconcat || atoms[last + 1].token == tkcatspace) last += 2;
    const int preposition = atoms[last + 1].token;
    const atom* target = &atoms[last + 2];
    if (target->token >= tkfirstchunk && target->token <= tklastchunk && isprep(preposition))
        return putchunk(atoms, text, vars, last);
    if (preposition != tkafter || target->token != tkvariable || !atend(target[1].token)) return 0;
    return putjoined(atoms, text, vars, last);
}

SInt16 comarith(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    const int command = atoms->token;
    fred operand{};
    SInt32 at = 1, used = 0;
    if (command == tkadd || command == tksubtract) {
        if (SInt16 err = expression(path, atoms + at, text, vars, &used, &operand)) return err;
        at += used;
        if (atoms[at].token != (command == tkadd ? tkto : tkfrom)) {
            disposfred(&operand);
            return errnoto;
        }
        ++at;
        if (fred* variable = wholevariable(atoms + at, text, vars)) {
            double x = 0, y = 0;
            SInt16 err = fredtodouble(&operand, &x);
            disposfred(&operand);
            if (!err) {
                if (variable->format == freddouble) y = variable->dbl;
                else err = containernumber(*variable, 0, INT32_MAX, &y);
            }
            if (err) return err;
            // Copying a number into a variable without a text handle to give
            // back only sets its number: store it in place.
            if (variable->format != fredhand || !variable->text) {
                doubletofred(arithmetic(command, y, x), variable);
                return 0;
            }
            fred result;
            doubletonewfred(arithmetic(command, y, x), &result);
            return putvariable(variable, &result, putinto);
        }
    }
    objread r{};
    if (command == tkadd || command == tksubtract) {
        if (SInt16 err = destination(path, atoms + at, text, vars, &used, &r, 0, 0)) {
            disposfred(&operand);
            return err;
        }
        at += used;
    } else {
        const SInt32 target = at;
        if (SInt16 err = destination(path, atoms + at, text, vars, &used, &r, 0, 0)) return err;
        at += used;
        if (atoms[at].token != tkby) {
            releasecontainer(&r);
            return errnoby;
        }
        ++at;
        // The operand may touch the records of a field: resolve it again after.
        const bool again = r.contkind == contfield;
        if (again) releasecontainer(&r);
        SInt16 err = expression(path, atoms + at, text, vars, &used, &operand);
        if (err) {
            if (!again) releasecontainer(&r);
            return err;
        }
        at += used;
        if (again) {
            r = objread{};
            SInt32 c;
            if ((err = destination(path, atoms + target, text, vars, &c, &r, 0, 0))) {
                disposfred(&operand);
                return err;
            }
        }
    }
    SInt16 err = atend(atoms[at].token) ? 0 : errextrawords;
    double x = 0, y = 0;
    if (!err) err = fredtodouble(&operand, &x);
    disposfred(&operand);
    if (!err) err = containernumber(r.contvalue, static_cast<SInt32>(r.start), static_cast<SInt32>(r.end), &y);
    if (err) {
        releasecontainer(&r);
        return err;
    }
    fred result;
    doubletonewfred(arithmetic(command, y, x), &result);
    return pututil(&r, &result, putinto);
}

SInt16 comdelete(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    atom* a = atoms + 1;
    const int t0 = a[0].token, t1 = atend(t0) ? int(tkendofline) : a[1].token;
    const bool chunk = ischunkword(t0) || (isordinal(t0) && ischunkword(t1)) ||
                       (t0 == tkthe && isordinal(t1) && ischunkword(a[2].token));
    if (chunk) {
        objread r{};
        SInt32 used = 0;
        if (SInt16 err = destination(path, a, text, vars, &used, &r, 1, 0)) return err;
        if (!atend(a[used].token)) {
            releasecontainer(&r);
            return errextrawords;
        }
        r.addlines = r.additems = 0;
        if (r.delcount < 0)
            r.start = r.start > UInt32(-r.delcount) ? r.start - UInt32(-r.delcount) : 0;
        else
            r.end += UInt32(r.delcount);
        fred empty;
        newfred(&empty, fredowned, fredstring, 0);
        return pututil(&r, &empty, putinto);
    }
    if (t0 == tkfile || t0 == tkfolder) return deletepath(path, a + 1, text, vars, t0 == tkfolder);
    return comclear(path, a, text, vars);
}
