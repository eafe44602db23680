// The text metric functions: "textHeightSum", "textWidthMax" and
// "textMargins" of a field or a text graphic.
#include "card/textmetrics.h"
#include "commands/funforms.h"
#include "commands/sysfun.h"
#include "foundation/atom.h"
#include "foundation/errors.h"
#include "foundation/tokens.h"

#include <cstdio>

namespace {

// The object of *the F of x*, *F of x* or *F(x)*, held by ref; count covers
// the leading atoms and the object (not the closing parenthesis).
SInt16 readpart(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, heldref* ref) {
    SInt32 c = 0;
    bool paren = false;
    if (SInt16 err = operandstart(atoms, &c, &paren)) return err;
    SInt32 used = 0;
    if (SInt16 err = scanobj(path, atoms + c, text, vars, &used, &ref->r)) return err;
    ref->taken = true;
    c += used;
    if (paren && atoms[c].token != tkrightparen) return errnoclose;
    *count = c;
    return 0;
}

SInt16 measure(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, fred* value,
               textmeasure what) {
    heldref ref;
    SInt32 c = 0;
    if (SInt16 err = readpart(path, atoms, text, vars, &c, &ref)) return err;
    SInt32 result = 0;
    if (SInt16 err = parttextmeasure(&ref.r, what, &result)) return err;
    *count = c;
    return longtonewfred(result, value);
}

} // namespace

SInt16 funtextheightsum(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    return measure(path, atoms, text, vars, count, value, textmeasure::heightsum);
}

SInt16 funtextwidthmax(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    return measure(path, atoms, text, vars, count, value, textmeasure::widthmax);
}

SInt16 funtextmargins(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    heldref ref;
    SInt32 c = 0;
    if (SInt16 err = readpart(path, atoms, text, vars, &c, &ref)) return err;
    SInt32 m[4] = {};
    if (SInt16 err = parttextmargins(&ref.r, m)) return err;
    char line[64];
    std::snprintf(line, sizeof line, "%d,%d,%d,%d", int(m[0]), int(m[1]), int(m[2]), int(m[3]));
    *count = c;
    return textonewfred(line, value);
}
