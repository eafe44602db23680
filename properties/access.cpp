// Property access: the dispatch of getters and setters by token, the shared
// front parses, the refusal handlers and the constant words.
#include "properties/properties.h"
#include "properties/globals.h"
#include "properties/heldref.h"
#include "platform/windows.h"
#include "shell/windowlist.h"

#include "foundation/errors.h"
#include "foundation/fred.h"
#include "foundation/tokens.h"
#include "script/chunks.h"
#include "script/eval.h"
#include "script/objread.h"
#include "script/scripterrors.h"
#include "state/mainglobals.h"

#include <array>

namespace props {
namespace {

// The table size is the highest token number in words.def plus one, so each row's number is a
// valid index whatever the order of the rows. A highest number of 300, say, gives 301 slots, 0 to
// 300.
constexpr UInt16 tablesize = [] {
    UInt16 last = 0;
#define WORD(name, number, ...) last = number > last ? UInt16(number) : last;
#include "state/words.def"
#undef WORD
    return UInt16(last + 1);
}();

// One slot per token number: the handlers of its row.
constexpr std::array<getproc, tablesize> getters = [] {
    // Starting from all null matters: a number that no row uses keeps a null handler, which
    // callers take as no such property.
    std::array<getproc, tablesize> t{};
#define WORD(name, number, kind, spellings, command, commandflags, function, functionflags, getter, setter, ...) \
    t[number] = getter;
#include "state/words.def"
#undef WORD
    return t;
}();

constexpr std::array<setproc, tablesize> setters = [] {
    std::array<setproc, tablesize> t{};
#define WORD(name, number, kind, spellings, command, commandflags, function, functionflags, getter, setter, ...) \
    t[number] = setter;
#include "state/words.def"
#undef WORD
    return t;
}();


// The object after "of": a chunk of a field through destination, "item"
// falling back to a menu item, anything else through scanobj.
SInt16 parseobject(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* used, objread* ref) {
    *used = 0;
    if (ischunkword(tokens[0].token)) {
        const SInt16 err = destination(h, tokens, text, vars, used, ref, 0, 0);
        if (!err || tokens[0].token != tkitem) return err;
        // A failed destination has given back what it took.
        *ref = objread{};
        *used = 0;
    }
    return scanobj(h, tokens, text, vars, used, ref);
}

} // namespace

getproc gettertoken(UInt16 token) { return token < tablesize ? getters[token] : nullptr; }
setproc settertoken(UInt16 token) { return token < tablesize ? setters[token] : nullptr; }

// Reads the front of a getter, from the optional "the" through the object after "of". For "the
// short name of X" the index goes from 1 past "short" and "name" to "of" at 3, the object starts
// at 4, and count becomes 4 plus the tokens the object used. On an error count is left as it was;
// on success the object in ref is the caller's to give back.
SInt16 getfront(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, objread* ref, int formok,
                UInt16* form) {
    SInt32 at = tokens[0].token == tkthe ? 1 : 0;
    if (form) *form = 0;
    // The test by range relies on the form words having token numbers with no other word between
    // tkshort and tkabbreviated.
    if (formok && tokens[at].token >= tkshort && tokens[at].token <= tkabbreviated) {
        if (form) *form = tokens[at].token;
        ++at;
    }
    ++at; // the property word
    if (tokens[at].token != tkof) return errnoof;
    ++at;
    SInt32 used = 0;
    if (SInt16 err = parseobject(h, tokens + at, text, vars, &used, ref)) return err;
    *count = at + used;
    return 0;
}

// Reads the front of a set statement up to and including "to", so count is the index where the
// value starts: for "the name of X to Y" that is 4 plus the tokens of X. With keep 0 the object is
// given back by writeobj at once and the call serves only as a check; with keep set the caller
// must give it back.
SInt16 dofront(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, objread* ref, int keep) {
    ref->chunkflag = 0;
    SInt32 at = tokens[0].token == tkthe ? 1 : 0;
    if (tokens[at + 1].token != tkof) return errnoof;
    at += 2;
    SInt32 used = 0;
    if (SInt16 err = parseobject(h, tokens + at, text, vars, &used, ref)) return err;
    at += used;
    if (tokens[at].token != tkto) {
        writeobj(ref);
        return errnoto;
    }
    *count = at + 1;
    if (!keep) writeobj(ref);
    return 0;
}

// Evaluates the value from token at and insists that it ends the line. The caller owns value only
// when the status is 0: with words left over it is disposed here.
SInt16 setvalue(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32 at, fred* value, bool keywords) {
    SInt32 used = 0;
    *value = fred{};
    if (SInt16 err = (keywords ? keywordexpression : expression)(h, tokens + at, text, vars, &used, value)) return err;
    if (tokens[at + used].token != tkendofline) {
        disposfred(value);
        return errextrawords;
    }
    return 0;
}

// Reads the front twice, with the value between. The first pass finds errors in the front before
// the value is evaluated and gives its object back, so this function holds none while the
// expression runs; the second fills ref, which the caller must give back. firstfront receives the
// status of the first pass, which lets a caller tell a bad front from a bad value.
SInt16 setprotocol(hier* h, atom* tokens, const UInt8* text, Handle vars, fred* value, objread* ref,
                   bool keywords, SInt16* firstfront) {
    SInt32 at = 0;
    objread trial{};
    const SInt16 front = dofront(h, tokens, text, vars, &at, &trial, 0);
    if (firstfront) *firstfront = front;
    if (front) return front;
    if (SInt16 err = setvalue(h, tokens, text, vars, at, value, keywords)) return err;
    SInt32 again = 0;
    if (SInt16 err = dofront(h, tokens, text, vars, &again, ref, 1)) {
        disposfred(value);
        return err;
    }
    return 0;
}

// True while the window is still open and still shows the card record the reference was made with;
// a window that has gone on to another card gives false.
bool showsref(const objread& ref) {
    if (!ref.location.window || !IsValidWindowPtr(ref.location.window)) return false;
    windloc now{};
    if (!getwind(ref.location.window, &now)) return false;
    return now.cardrec == ref.location.cardrec;
}

// The two overloads match the getter and the setter signature, so one name can stand in both
// columns of a row.
SInt16 neverproc(hier*, atom*, const UInt8*, Handle, SInt32*, fred*) { return errnoproperty; }
SInt16 neverproc(hier*, atom*, const UInt8*, Handle, UInt16) { return errnoproperty; }
SInt16 nowriteproc(hier*, atom*, const UInt8*, Handle, UInt16) { return errcantset; }

SInt16 propcase(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    const SInt32 at = tokens[0].token == tkthe ? 1 : 0;
    switch (tokens[at + 1].token) {
    case tkname: return propname(h, tokens, text, vars, count, value);
    case tkid: return propid(h, tokens, text, vars, count, value);
    default: return errnoproperty;
    }
}

} // namespace props

// The texts of the constant words, by token from the first constant.
const unsigned char* constanttext(SInt16 t) {
    // Pascal strings, with the length in the first byte. A length before a digit is written as
    // three octal digits because an octal escape stops there: the entry that starts with \026 has
    // length 22, followed by the 22 characters of 3.14159265358979323846.
    static const unsigned char* texts[] = {
        nullptr, nullptr, nullptr, nullptr,
        reinterpret_cast<const unsigned char*>("\0"),
        reinterpret_cast<const unsigned char*>("\1\""),
        reinterpret_cast<const unsigned char*>("\1\r"),
        reinterpret_cast<const unsigned char*>("\1 "),
        reinterpret_cast<const unsigned char*>("\1\t"),
        reinterpret_cast<const unsigned char*>("\1\f"),
        reinterpret_cast<const unsigned char*>("\1\n"),
        reinterpret_cast<const unsigned char*>("\0263.14159265358979323846"),
        reinterpret_cast<const unsigned char*>("\0010"),
        reinterpret_cast<const unsigned char*>("\0011"),
        reinterpret_cast<const unsigned char*>("\0012"),
        reinterpret_cast<const unsigned char*>("\0013"),
        reinterpret_cast<const unsigned char*>("\0014"),
        reinterpret_cast<const unsigned char*>("\0015"),
        reinterpret_cast<const unsigned char*>("\0016"),
        reinterpret_cast<const unsigned char*>("\0017"),
        reinterpret_cast<const unsigned char*>("\0018"),
        reinterpret_cast<const unsigned char*>("\0019"),
        reinterpret_cast<const unsigned char*>("\00210"),
        reinterpret_cast<const unsigned char*>("\1,"),
        reinterpret_cast<const unsigned char*>("\1:"),
        reinterpret_cast<const unsigned char*>("\1\0"),
        reinterpret_cast<const unsigned char*>("\1\x08"),
        reinterpret_cast<const unsigned char*>("\1\x7f"),
        reinterpret_cast<const unsigned char*>("\1\x1c"),
        reinterpret_cast<const unsigned char*>("\1\x1d"),
        reinterpret_cast<const unsigned char*>("\1\x1e"),
        reinterpret_cast<const unsigned char*>("\1\x1f"),
        reinterpret_cast<const unsigned char*>("\1\x0b"),
        reinterpret_cast<const unsigned char*>("\1\x0c"),
        reinterpret_cast<const unsigned char*>("\1\x01"),
        reinterpret_cast<const unsigned char*>("\1\x04"),
        reinterpret_cast<const unsigned char*>("\1\x1b"),
    };
    // There is no range check here: t must lie between the first and last constant tokens, as
    // constant makes sure. The texts must stand in the order of those tokens.
    return texts[t - tkfirstconstant];
}

SInt16 constant(atom* tokens, SInt32* count, fred* value) {
    *count = 1;
    const UInt16 t = tokens[0].token;
    switch (t) {
    case tktrue: return booltonewfred(1, value);
    case tkfalse: return booltonewfred(0, value);
    case tkup: return fooltonewfred(0, value);
    case tkdown: return fooltonewfred(1, value);
    default:
        if (t < tkfirstconstant || t > tklastconstant) return errnotconstant;
        return stringtonewfred(constanttext(SInt16(t)), value);
    }
}

bool globalword(UInt16 token) {
    const props::getproc get = props::gettertoken(token);
    if (get == props::propglobal || get == props::propwind) return true;
    if (get != props::propspot && get != props::proptext) return false;
    // A part or text word is global where the player keeps a default of it.
    fred value{};
    // The word is tried by reading it. A status other than errnoproperty means the word is known,
    // even if its value could not be had now; a value that was had must be disposed.
    const SInt16 err = lowglobal(SInt16(token), &value);
    if (!err) disposfred(&value);
    return err != errnoproperty;
}

// Unlike globalword this looks only at the handler and reads no value, so part and text words
// count whether or not they have a default.
bool needsobjectorthe(UInt16 token) {
    const props::getproc get = props::gettertoken(token);
    return get == props::propglobal || get == props::propwind || get == props::propspot || get == props::proptext;
}

SInt16 globalvalue(UInt16 token, fred* value) {
    if (props::gettertoken(token) == props::propwind) return props::currentwindowvalue(token, value);
    return lowglobal(SInt16(token), value);
}

// The handler gets the tokens from the start, with the optional "the" still there, and must skip
// it itself. Only positive errors are posted; negative ones go back to the caller unposted.
SInt16 property(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    const UInt16 word = tokens[0].token == tkthe ? tokens[1].token : tokens[0].token;
    props::getproc get = props::gettertoken(word);
    const SInt16 err = get ? get(h, tokens, text, vars, count, value) : errnoproperty;
    if (err > 0) posterror(h, tokens, text);
    return err;
}

SInt16 comset(hier* h, atom* tokens, const UInt8* text, Handle vars) {
    atom* at = tokens + 1;
    const UInt16 word = at[0].token == tkthe ? at[1].token : at[0].token;
    if ((word == tkcommandchar || word == tkcommandmodifiers) && mainglobals.curwind.plugin) return errrestrictedproperty;
    props::setproc set = props::settertoken(word);
    if (!set) return errnoproperty;
    return set(h, at, text, vars, word);
}
