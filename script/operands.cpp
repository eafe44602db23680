// Reading operands: see operands.h.
#include "script/operands.h"

#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/fred.h"
#include "foundation/texthand.h"
#include "platform/memory.h"
#include "script/eval.h"
#include "state/mainglobals.h"

#include <cstring>

// The evaluated value is only a stepping stone: it is converted into a new handle and then
// disposed of. The conversion's error is held until after the disposal, so the value is released
// on failure too.
SInt16 exprhandle(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* used, Handle* out) {
    fred value{};
    if (SInt16 err = expression(path, atoms, text, vars, used, &value)) return err;
    const SInt16 err = fredtonewh(&value, out);
    disposfred(&value);
    return err;
}

// Copies by the handle's size and not up to a terminator, so NULs inside the text survive. On
// failure out is left as it was.
SInt16 exprtext(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* used, std::string* out) {
    Handle h{};
    if (SInt16 err = exprhandle(path, atoms, text, vars, used, &h)) return err;
    out->assign(reinterpret_cast<const char*>(derefread(h)), std::size_t(GetHandleSize(h)));
    DisposeHandle(h);
    return 0;
}

SInt16 exprname(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* used, std::string* out) {
    if (SInt16 err = exprtext(path, atoms, text, vars, used, out)) return err;
    while (!out->empty() && out->back() == '\0') out->pop_back();
    return 0;
}

SInt16 exprlong(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* used, SInt32* out) {
    fred value{};
    if (SInt16 err = expression(path, atoms, text, vars, used, &value)) return err;
    const SInt16 err = fredtolong(&value, out);
    disposfred(&value);
    return err;
}

// Each turn starts at the atom after the last comma. If one expression yields "10,20" and no comma
// token follows, the loop ends after one turn with both items in the text. An error leaves *used
// unset and items partly filled.
SInt16 expritems(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* used, int n, std::string* items) {
    SInt32 at = 0;
    items->clear();
    for (int i = 0; i < n; ++i) {
        std::string one;
        SInt32 took = 0;
        if (SInt16 err = exprtext(path, atoms + at, text, vars, &took, &one)) return err;
        if (i) *items += ',';
        *items += one;
        at += took;
        if (atoms[at].token != tkcomma) break;
        ++at;
    }
    *used = at;
    return 0;
}

// Items beyond n are ignored but must still convert: "10,20,30" with n = 2 fills 10 and 20 and
// succeeds, while "10,20,x" fails.
SInt16 exprints(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* used, SInt32* out, int n) {
    Handle h{};
    if (SInt16 err = exprhandle(path, atoms, text, vars, used, &h)) return err;
    SInt32 items = 0;
    const SInt16 err = literalints(derefread(h), SInt32(GetHandleSize(h)), out, n, &items);
    DisposeHandle(h);
    if (err) return err;
    return items < n ? errnocomma : 0;
}

SInt16 putresulttext(SInt16 item) {
    if (!mainglobals.result) return 0;
    return stringtohand(resultstr(item), mainglobals.result) ? errnomemory : 0;
}

// A comma opens a new item even at the end, so "5," holds two items, 5 and 0, and an empty text
// holds one item, 0.
SInt16 literalints(const UInt8* text, SInt32 length, SInt32* out, SInt32 max, SInt32* count) {
    *count = 0;
    SInt32 at = 0;
    for (;;) {
        SInt32 end = at;
        while (end < length && text[end] != ',') ++end;
        SInt32 a = at, b = end;
        while (a < b && (text[a] == ' ' || text[a] == '\t')) ++a;
        while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t')) --b;
        SInt32 n = 0;
        if (b > a) {
            // The length has to fit the single length byte of a Str255.
            if (b - a > 255) return errnotinteger;
            Str255 s;
            s[0] = UInt8(b - a);
            std::memcpy(s + 1, text + a, std::size_t(b - a));
            double d = 0;
            // The test is written as a negated range so that a NaN fails too. The open bounds let
            // through fractions that truncate into range, such as -2147483648.5.
            if (stringtodouble(s, &d) || !(d > -2147483649.0 && d < 2147483648.0)) return errnotinteger;
            n = SInt32(d);
        }
        if (*count < max) out[*count] = n;
        ++*count;
        if (end >= length) return 0;
        at = end + 1;
    }
}
