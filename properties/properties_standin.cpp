// Stand-in: the property dispatcher and the script constants replace this file. Of the object
// properties only the name and ID getters are here.
#include "properties/properties.h"

#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/objtext.h"
#include "foundation/numformat.h"
#include "foundation/texthand.h"
#include "platform/memory.h"
#include "platform/standins.h"
#include "script/eval.h"
#include "script/tokens.h"
#include "shell/mainglobals.h"
#include "storage/objread.h"

namespace {

const unsigned char* constanttext(SInt16 t) {
    // Entries follow the token order from tkfirstconstant, one for each of the 37 constant words,
    // so a new word must be placed at its token's position. Each text is a length byte and its
    // characters: \026 is octal for 22, the length of the pi digits with their point. Lengths
    // before a digit are written with three octal digits, since \10 would be read as one
    // character, not as length 1 and a zero.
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
    // No range check is made here: constant has already refused tokens outside the table and
    // answered the four null entries itself.
    return texts[t - tkfirstconstant];
}

// The property word at the tokens, past an optional "the"; count covers it.
SInt16 propertyword(atom* tokens, SInt32* count) {
    *count = tokens[0].token == tkthe ? 1 : 0;
    SInt16 t = SInt16(tokens[*count].token);
    // The count ends at 2 with "the" and at 1 without it, whether or not the token is a property
    // word.
    ++*count;
    return t;
}

void delimtofred(UInt16 c, fred* value) {
    // Only the low eight bits of the delimiter are kept, in a string whose length is fixed at one.
    Str255 s = {1, UInt8(c)};
    stringtonewfred(s, value);
}

// *[the] [short | long | abbr] name | id of object*: the object's reference
// text in that form. Without a form word names and IDs are abbreviated, but
// the ID of a part or background is its bare number.
SInt16 identity(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    SInt32 at = tokens[0].token == tkthe ? 1 : 0;
    SInt16 form = 0;
    // The range test needs tkshort to tkabbreviated to be neighbouring tokens; at moves on only
    // when a form word is there.
    if (tokens[at].token >= tkshort && tokens[at].token <= tkabbreviated) form = SInt16(tokens[at++].token);
    const UInt16 word = tokens[at++].token;
    if (word != tkname && word != tkid) return errsyntax;
    if (tokens[at++].token != tkof) return errnoof;
    objread ref{};
    SInt32 used = 0;
    // The atoms in used are counted from the one after "of", so the total adds them to at, which
    // is 4 after "the short name of".
    if (SInt16 err = scanobj(h, tokens + at, text, vars, &used, &ref)) return err;
    *count = at + used;
    HandleGuard out(NewHandle(0));
    // Errors in the switches are collected in err rather than returned, so that the object
    // reference still passes through writeobj below.
    SInt16 err = 0;
    if (word == tkname) {
        if (!form) form = nameabbrev;
        switch (ref.kind) {
        case objitem: builditemname(&ref, form, out.get()); break;
        case objmenu: buildmenuname(&ref, form, out.get()); break;
        case objpart: buildspotname(&ref, form, out.get()); break;
        case objcard: buildcardname(&ref, form, out.get()); break;
        case objback: buildbackname(&ref, form, out.get()); break;
        case objwind: buildwindname(&ref, form, out.get()); break;
        case objproj: buildfilename(ref.location.proj, form, out.get()); break;
        case objshare:
            // The shared project may be absent; then there is no name to give and the reference is
            // refused.
            if (mainglobals.shareproj)
                buildfilename(mainglobals.shareproj, form, out.get());
            else
                err = errsyntax;
            break;
        case objiota: buildiotaname(&ref, form, out.get()); break;
        default: err = errsyntax; break;
        }
    } else {
        if (!form) form = ref.kind == objpart || ref.kind == objback ? nameshort : nameabbrev;
        switch (ref.kind) {
        case objitem: builditemid(&ref, form, out.get()); break;
        case objmenu: buildmenuid(&ref, form, out.get()); break;
        case objpart: buildspotid(&ref, form, out.get()); break;
        case objcard: buildcardid(&ref, form, out.get()); break;
        case objback: buildbackid(&ref, form, out.get()); break;
        case objwind: buildwindid(&ref, form, out.get()); break;
        case objiota: buildiotaid(&ref, form, out.get()); break;
        // A project and the shared project have names but no IDs, so they end here.
        default: err = errsyntax; break;
        }
    }
    writeobj(&ref);
    if (err) return err;
    return handtonewfred(out.get(), value);
}

} // namespace

SInt16 constant(atom* tokens, SInt32* count, fred* value) {
    VELMORA_STANDIN();
    *count = 1;
    SInt16 t = SInt16(tokens[0].token);
    switch (t) {
    case tktrue: return booltonewfred(1, value);
    case tkfalse: return booltonewfred(0, value);
    case tkup: return fooltonewfred(0, value);
    case tkdown: return fooltonewfred(1, value);
    default:
        // This check keeps constanttext within its table; true, false, up and down are answered
        // above, so the text is not null.
        if (t < tkfirstconstant || t > tklastconstant) return errsyntax;
        return stringtonewfred(constanttext(t), value);
    }
}

SInt16 property(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    VELMORA_STANDIN();
    const SInt32 at = tokens[0].token == tkthe ? 1 : 0;
    const UInt16 word = tokens[at].token;
    // identity reads the atoms from the start again, "the" included, so the word is only looked at
    // here and nothing is counted yet.
    if (word == tkname || word == tkid || (word >= tkshort && word <= tkabbreviated))
        return identity(h, tokens, text, vars, count, value);
    switch (propertyword(tokens, count)) {
    case tkitemdel: delimtofred(mainglobals.itemdel, value); return 0;
    case tklinedel: delimtofred(mainglobals.linedel, value); return 0;
    case tkworddel: delimtofred(mainglobals.worddel, value); return 0;
    case tknumberformat: return handtonewfred(mainglobals.numberformat, value);
    case tklocaldelimiters: return booltonewfred(UInt16(mainglobals.localdelims), value);
    case tkexplicitvars: return booltonewfred(UInt16(mainglobals.explicitvars), value);
    case tklockmessages: return booltonewfred(UInt16(mainglobals.lockmessages), value);
    case tkeditbackground: return booltonewfred(UInt16(mainglobals.curwind.editback), value);
    default: return errsyntax;
    }
}

SInt16 userprop(hier*, atom*, const UInt8*, Handle, SInt32* count, fred*) {
    VELMORA_STANDIN();
    *count = 0;
    // Every user property is refused, and no atoms are counted as used.
    return errsyntax;
}

SInt16 comset(hier* h, atom* tokens, const UInt8* text, Handle vars) {
    VELMORA_STANDIN();
    SInt32 count = 0;
    // The atom at tokens[0] is "set" itself, so the word is sought from the next one. With "set",
    // "the", a word and "to", the count is 2 and to points at tokens + 3.
    SInt16 which = propertyword(tokens + 1, &count);
    atom* to = tokens + 1 + count;
    if (to->token != tkto) return errextrawords;
    fred value{};
    SInt32 used = 0;
    // Once this succeeds the value is owned here: later errors are put in err and leave by break,
    // so that disposfred runs at the end.
    if (SInt16 err = expression(h, to + 1, text, vars, &used, &value)) return err;
    SInt16 err = 0;
    UInt16 flag = 0;
    Str255 s;
    switch (which) {
    case tkitemdel:
    case tklinedel:
    case tkworddel: {
        fredtostring(&value, s);
        // Only the first character is kept as the delimiter; empty text stores 0.
        UInt16 c = s[0] ? s[1] : 0;
        if (which == tkitemdel) mainglobals.itemdel = c;
        if (which == tklinedel) mainglobals.linedel = c;
        if (which == tkworddel) mainglobals.worddel = c;
        break;
    }
    case tknumberformat:
        fredtostring(&value, s);
        stringtohand(s, mainglobals.numberformat);
        // decodeformat takes no argument, so the new text has to be in mainglobals before it is
        // called.
        decodeformat();
        break;
    case tklocaldelimiters:
    case tkexplicitvars:
    case tklockmessages:
    case tkeditbackground:
        err = fredtobool(&value, &flag);
        // A value that does not convert to a boolean changes nothing: the break skips the stores
        // below.
        if (err) break;
        if (which == tkeditbackground) {
            // New parts go to the background of the current window.
            mainglobals.curwind.editback = SInt16(flag);
            // The flag is held twice, in curwind and in the list entry of the same window, so both
            // are written. A null list ends the loop before its first step.
            windloc* list = derefas<windloc>(mainglobals.windlist);
            for (SInt16 i = 0; list && i < mainglobals.windcount; ++i)
                if (list[i].window == mainglobals.curwind.window) list[i].editback = SInt16(flag);
        }
        if (which == tklocaldelimiters) mainglobals.localdelims = SInt16(flag);
        if (which == tkexplicitvars) mainglobals.explicitvars = SInt16(flag);
        if (which == tklockmessages) mainglobals.lockmessages = SInt16(flag);
        break;
    default:
        // An unknown word is refused only after the value was evaluated, so whatever its
        // expression did has already happened.
        err = errsyntax;
    }
    disposfred(&value);
    return err;
}
