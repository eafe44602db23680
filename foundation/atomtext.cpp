// Stand-in: the script-value and text routines over atoms (atom texts, quoted literals, tokenizing a value) replace this file.
#include "foundation/atomtext.h"

#include "foundation/errors.h"
#include "foundation/numformat.h"
#include "foundation/texthand.h"
#include "platform/memory.h"
#include "script/tokenizer.h"

#include <algorithm>
#include <cstring>

void atomtostring(const atom* a, const UInt8* text, StringPtr out) {
    if (a->string) {
        std::memcpy(out, a->string, std::size_t(a->string[0]) + 1);
        return;
    }
    int n = std::min<int>(a->length, 255);
    out[0] = UInt8(n);
    std::memcpy(out + 1, text + a->offset, std::size_t(n));
}

SInt16 atomtofred(const atom* a, const UInt8* text, fred* f) {
    Str255 s;
    atomtostring(a, text, s);
    return stringtofred(s, f);
}

SInt16 atomtonewfred(const atom* a, const UInt8* text, fred* f) {
    if (a->string) return charstonewfred(a->string + 1, a->string[0], f);
    return charstonewfred(text + a->offset, a->length, f);
}

SInt16 quotetonewfred(const atom* a, const UInt8* text, fred* f) {
    const UInt8* chars = a->string ? a->string + 1 : text + a->offset;
    int length = a->string ? a->string[0] : a->length;
    if (length < 2 || chars[length - 1] != '"') return errnoclosequote;
    return charstonewfred(chars + 1, UInt32(length - 2), f);
}

SInt16 tokenize(Handle text, Handle* atoms) {
    *atoms = Handle();
    static const UInt8 stop[] = {13, 0};
    PtrAndHand(stop, text, 2);
    Handle h = NewHandle(Size(32 * sizeof(atom)));
    if (!h) return errnomemory;
    *atoms = h;
    return atomize(text, h, nullptr);
}

SInt16 tokenizefred(fred* f, Handle* atoms) {
    *atoms = Handle();
    formatfred(f, fredhand);
    Handle copy;
    if (SInt16 err = handtonewh(f->text, &copy)) return err;
    SInt16 err = tokenize(copy, atoms);
    DisposeHandle(copy);
    return err;
}
