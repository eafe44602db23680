// The clipboard words (clipBoard and scrapFlavors) and dragData.
#include "commands/clipservices.h"
#include "commands/funforms.h"
#include "commands/funzero.h"
#include "commands/sysfun.h"
#include "foundation/atom.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "platform/memory.h"
#include "script/eval.h"
#include "script/tokenizer.h"
#include "state/mainglobals.h"
#include "storage/records.h"

#include <cstring>

namespace {

SInt32 clippartcount() { return SInt32(entrycount<spot>(mainglobals.clipspots)); }

// The keyword as written, or the first word of the text of the expression
// written in its place.
SInt16 keyword(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* used, int* word) {
    // Only the first atom is examined. The seven words are taken as written and never evaluated,
    // so they keep their meaning here even if a variable has the same name. Anything else goes
    // through expression, so a variable holding "rtf" selects the same case as the bare word.
    const int t = atoms[0].token;
    if (t == tkcard || t == tktext || t == tkrtf || t == tkscrapflavor || t == tkscrapflavors || t == tkobject ||
        t == tkobjects) {
        *word = t;
        *used = 1;
        return 0;
    }
    tempfred v;
    if (SInt16 err = expression(path, atoms, text, vars, used, &v.v)) return err;
    Handle list{};
    // The value is tokenized so that clipboardforms can switch on a token whichever way the word
    // was given. Only the first token counts; further words in the value are ignored.
    if (SInt16 err = tokenizefred(&v.v, &list)) return err;
    HandleGuard guard(list);
    *word = reinterpret_cast<const atom*>(deref(list))[0].token;
    return 0;
}

// Text of one operand, taken as a flavor type of exactly four characters.
SInt16 flavortype(fred* v, UInt32* type) {
    SInt32 size;
    const UInt8* p = fredbytes(v, &size);
    // The four bytes are packed with the first character highest, so "TEXT" becomes 0x54455854.
    // The length check has to come first, because p[0] to p[3] are read without further tests.
    if (size != 4) return errflavorlength;
    *type = (UInt32(p[0]) << 24) | (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | p[3];
    return 0;
}

// Only the operand is folded to lower case, so word must be passed in lower case: "TYPE" matches
// "type", but nothing would match "Type". The lengths are compared first, which also keeps word[i]
// within the word.
bool sametext(fred* v, const char* word) {
    SInt32 size;
    const UInt8* p = fredbytes(v, &size);
    if (size != SInt32(std::strlen(word))) return false;
    for (SInt32 i = 0; i < size; ++i) {
        UInt8 c = p[i];
        if (c >= 'A' && c <= 'Z') c = UInt8(c + 32);
        if (c != UInt8(word[i])) return false;
    }
    return true;
}

// A text the clipboard layer handed over, as the answer.
SInt16 taken(Handle h, fred* value) {
    HandleGuard guard(h);
    // A handle with nothing behind it is answered as empty text, not as an error.
    if (!deref(h)) return textonewfred("", value);
    return handtonewfred(h, value);
}

} // namespace

SInt16 zeroclipboard(const zerocall& call, fred* value) {
    if (call.word == tkscrapflavors) return taken(clipflavors(), value);
    return textonewfred(clipname(), value);
}

SInt16 clipboardforms(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    // The first two atoms, the function's word and its opening parenthesis, are skipped without a
    // test, so the caller must have matched them. For clipBoard(card) c goes from 2 to 3 past the
    // keyword and to 4 past the closing parenthesis, and 4 is the count handed back.
    SInt32 c = 2, used = 0;
    int word = 0;
    if (SInt16 err = keyword(path, atoms + c, text, vars, &used, &word)) return err;
    c += used;
    // The result is built in a local, and value and count are written only at the end. Every error
    // return thus leaves both as the caller had them.
    fred answer{};
    switch (word) {
    case tkcard:
    case tktext:
    case tkrtf:
        if (atoms[c].token != tkrightparen) return errnoclose;
        ++c;
        if (SInt16 err = taken(word == tkcard ? cardclip() : word == tktext ? cliptext() : cliprtf(), &answer))
            return err;
        break;
    case tkscrapflavor:
    case tkscrapflavors:
    case tkobject:
    case tkobjects: {
        const bool flavors = word == tkscrapflavor || word == tkscrapflavors;
        // Unlike card, text and rtf, these four words need a second operand: an index, or the word
        // number to ask for the count.
        if (atoms[c].token != tkcomma) return errnocomma;
        ++c;
        // The token is tested before any evaluation, so number in this place always means the
        // count. It must be followed directly by the closing parenthesis.
        if (atoms[c].token == tknumberword) {
            ++c;
            if (atoms[c].token != tkrightparen) return errnoclose;
            ++c;
            if (SInt16 err = longtonewfred(flavors ? clipflavorcount() : clippartcount(), &answer)) return err;
            break;
        }
        // n is declared outside the block because the temporary value that it is converted from
        // ends with the block.
        SInt32 n = 0;
        {
            tempfred v;
            if (SInt16 err = expression(path, atoms + c, text, vars, &used, &v.v)) return err;
            if (SInt16 err = fredtolong(&v.v, &n)) return err;
        }
        c += used;
        if (atoms[c].token != tkrightparen) return errnoclose;
        ++c;
        // The index is passed on as it was given; no range is tested here.
        if (SInt16 err = taken(flavors ? clipflavor(n) : clipobject(n), &answer)) return err;
        break;
    }
    default: return errsyntax;
    }
    *value = answer;
    *count = c;
    return 0;
}

SInt16 fundragdata(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    // Only the parenthesis form: "the dragData(" is refused too.
    if (atoms[1].token != tkleftparen) return errnoparen;
    SInt32 c = 2;
    SInt32 used = 0, index = 0;
    {
        tempfred v;
        if (SInt16 err = expression(path, atoms + c, text, vars, &used, &v.v)) return err;
        if (SInt16 err = fredtolong(&v.v, &index)) return err;
    }
    c += used + 1; // the separator, a comma, is not examined
    UInt32 flavor = 0;
    {
        tempfred v;
        if (SInt16 err = anyfact(path, atoms + c, text, vars, &used, &v.v)) return err;
        if (SInt16 err = flavortype(&v.v, &flavor)) return err;
    }
    c += used;
    bool typeform = false;
    if (atoms[c].token == tkcomma) {
        ++c;
        // A bare type or path is recognized by its token and not evaluated. Without a third
        // operand typeform stays false, which is the same as writing path.
        if (atoms[c].token == tktype || atoms[c].token == tkpath) {
            typeform = atoms[c].token == tktype;
            ++c;
        } else {
            tempfred v;
            if (SInt16 err = anyfact(path, atoms + c, text, vars, &used, &v.v)) return err;
            // Any other operand is evaluated and its text compared without regard to case; a text
            // that is neither word is a syntax error.
            if (sametext(&v.v, "type")) {
                typeform = true;
            } else if (!sametext(&v.v, "path")) {
                return errsyntax;
            }
            c += used;
        }
    }
    if (atoms[c].token != tkrightparen) return errnoclose;
    ++c;
    *count = c;
    // Only the low 16 bits of the index are used, so 65537 asks for the same item as 1.
    return taken(dragflavordata(SInt16(index & 0xFFFF), flavor, typeform), value);
}
