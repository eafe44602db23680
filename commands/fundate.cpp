// The date and time functions and their modifiers short, long and
// abbreviated, answered in the platform's date and time texts.
#include "commands/sysfun.h"
#include "foundation/atom.h"
#include "foundation/errors.h"
#include "foundation/tokens.h"
#include "platform/events.h"
#include "platform/textutils.h"

namespace {

// Reads *the [modifier] word* or *word()*; form is the modifier's token, or
// tkshort when there is none.
SInt16 dateform(atom* atoms, int word, SInt32* count, int* form) {
    *form = tkshort;
    // After "the" the modifier is optional and no parentheses are read. "the long date" has its
    // word at atom 2 and counts 3 atoms; "the date" has it at atom 1 and counts 2.
    if (atoms[0].token == tkthe) {
        SInt32 c = 1;
        const int t = atoms[c].token;
        if (t == tkshort || t == tklong || t == tkabbreviated) {
            *form = t;
            ++c;
        }
        if (atoms[c].token != word) return errnofunction;
        *count = c + 1;
        return 0;
    }
    // Without "the" no modifier is accepted and the parentheses must be empty, so the form is
    // always short and the count always 3.
    if (atoms[0].token != word) return errnofunction;
    if (atoms[1].token != tkleftparen) return errnoparen;
    if (atoms[2].token != tkrightparen) return errnoclose;
    *count = 3;
    return 0;
}

} // namespace

SInt16 fundate(hier*, atom* atoms, const UInt8*, Handle, SInt32* count, fred* value) {
    int form;
    SInt32 c = 0;
    if (SInt16 err = dateform(atoms, tkdate, &c, &form)) return err;
    UInt32 now;
    GetDateTime(&now);
    velevents::lookedatclock();
    Str255 s;
    // A missing modifier arrives as tkshort and so gives the short date.
    DateString(now, form == tklong ? longDate : form == tkabbreviated ? abbrevDate : shortDate, s);
    *count = c;
    return stringtonewfred(s, value);
}

SInt16 funtime(hier*, atom* atoms, const UInt8*, Handle, SInt32* count, fred* value) {
    int form;
    SInt32 c = 0;
    if (SInt16 err = dateform(atoms, tktime, &c, &form)) return err;
    UInt32 now;
    GetDateTime(&now);
    velevents::lookedatclock();
    Str255 s;
    // The second argument asks for seconds. Only long sets it; abbreviated gives the same text as
    // short.
    TimeString(now, form == tklong, s);
    *count = c;
    return stringtonewfred(s, value);
}

SInt16 funcase(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    // The word after the modifier decides: atom 2 in "the short date", atom 1 when "the" is
    // absent. The atoms are passed on from the start because dateform reads the modifier again,
    // and it accepts one only after "the".
    const int next = atoms[atoms[0].token == tkthe ? 2 : 1].token;
    if (next == tkdate) return fundate(path, atoms, text, vars, count, value);
    if (next == tktime) return funtime(path, atoms, text, vars, count, value);
    return neverfunproc(path, atoms, text, vars, count, value);
}
