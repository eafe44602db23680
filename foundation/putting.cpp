// Putting values into containers.
#include "foundation/putting.h"

#include "card/fieldedit_standin.h"
#include "foundation/convert.h"
#include "script/chunks.h"
#include "foundation/errors.h"
#include "foundation/numformat.h"
#include "foundation/texthand.h"
#include "platform/memory.h"
#include "script/atom.h"
#include "script/eval.h"
#include "script/keywords.h"
#include "script/path.h"
#include "script/tokenizer.h"
#include "script/tokens.h"
#include "shell/mainglobals.h"
#include "storage/nomemory.h"
#include "storage/objread.h"
#include "textengine/we_standin.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr SInt16 featureintelligentcut = 7;
constexpr SInt16 errbadcolor = 2;
constexpr SInt16 errcolorcomma = 39;
constexpr SInt16 errcolorrange = 209;

// The value's text bytes: inline or in its handle; numbers and booleans are
// written under the number format first.
const UInt8* textof(fred* v, SInt32* size) {
    // The pointer returned may lead into the value itself, so the value must be kept until the
    // text has been used.
    if (v->format < fredhand) formatfred(v, fredstring);
    *size = getfredsize(v);
    return fredaddr(v);
}

// Replaces the range of an unstyled field's text, keeping the text within
// the field limit.
SInt16 putfieldtext(objread* r, const UInt8* t, SInt32 n, SInt32 start, SInt32 end) {
    Handle h = r->contvalue.text;
    const UInt8* p = deref(h);
    if (!p) return errnullhandle;
    SInt16 runs;
    // The text handle begins with a 16-bit run count; copying it out avoids any demand on
    // alignment.
    std::memcpy(&runs, p, sizeof runs);
    if (runs > 0) {
        // Styled field texts are edited through a styled-text record, which
        // the text engine provides; nothing is written without it.
        writeobj(r);
        return 10;
    }
    SInt64 size = GetHandleSize(h);
    // Room is what the limit leaves once the replaced range is gone: a handle of 100 bytes with
    // range 10 to 30 keeps 80, so the limit less 80 may be inserted. Longer text is cut without an
    // error, and a handle already over the limit takes nothing.
    SInt64 room = fieldtextlimit - (size - (end - start));
    n = static_cast<SInt32>(std::clamp<SInt64>(n, 0, std::max<SInt64>(room, 0)));
    SInt16 err = doinsert(t, n, h, start, end);
    writeobj(r);
    return err;
}

} // namespace

SInt16 pututil(objread* r, fred* v, UInt16 preposition) {
    // Putting into a whole variable passes the value to fredtofred without making it text first,
    // so the number format does not round a number here.
    if (preposition == putinto && r->contkind == contvariable && !r->chunkflag) {
        SInt16 err = fredtofred(v, &r->contvalue);
        disposfred(v);
        disposfred(&r->contvalue);
        return err;
    }
    SInt32 tsize;
    const UInt8* t = textof(v, &tsize);
    HandleGuard grown;
    // Counts the line and item delimiters to be written ahead of the text; negative counts mean
    // none. With addlines 2, additems 1 and the text x, the result is two line delimiters, one
    // item delimiter and x, 4 bytes in all.
    const SInt32 add = std::max<SInt32>(r->addlines, 0) + std::max<SInt32>(r->additems, 0);
    if (add > 0) {
        // Summed in 64 bits so that it cannot wrap; a total over the cap leaves grown empty and
        // ends as the same memory error as a failed allocation.
        const SInt64 total = SInt64(add) + tsize;
        if (total <= 0x7FFFFFF0) grown.reset(newcheckedhandle(static_cast<SInt32>(total)));
        if (!grown.get()) {
            if (r->contkind == contfield) writeobj(r);
            disposfred(v);
            return errnomemory;
        }
        UInt8* g = deref(grown.get());
        const SInt32 lines = std::max<SInt32>(r->addlines, 0);
        std::memset(g, static_cast<UInt8>(mainglobals.linedel & 0xFF), std::size_t(lines));
        std::memset(g + lines, static_cast<UInt8>(mainglobals.itemdel & 0xFF), std::size_t(add - lines));
        if (tsize) std::memcpy(g + add, t, std::size_t(tsize));
        // From here t points into grown, whose guard keeps the handle until the method returns.
        t = g;
        tsize = static_cast<SInt32>(total);
    }

    fred& c = r->contvalue;
    // Must be noted before formatfred changes the format. A number's range is then taken to run to
    // the end of its new text.
    const bool wasnumber = c.format < fredhand;
    if (c.format != fredhand) formatfred(&c, fredhand);
    // An empty container may have no handle, and doinsert needs one to work on.
    if (!c.text && !(c.text = newcheckedhandle(0))) {
        disposfred(v);
        return errnomemory;
    }
    const SInt32 n = static_cast<SInt32>(GetHandleSize(c.text));
    // Comparing as unsigned turns a negative offset into a huge one, which is then cut to n: an
    // end of -1 means the end of the text.
    SInt32 start = static_cast<SInt32>(std::min<UInt32>(r->start, UInt32(n)));
    SInt32 end = wasnumber ? n : static_cast<SInt32>(std::min<UInt32>(r->end, UInt32(n)));
    end = std::max(end, start);
    // With range 3 to 7, before inserts at 3, after inserts at 7, and into replaces what lies
    // between.
    if (preposition == putbefore) end = start;
    else if (preposition == putafter) start = end;

    SInt16 result = 0;
    switch (r->contkind) {
    case contvariable:
        result = doinsert(t, tsize, c.text, start, end);
        break;
    case contmessage: {
        if (mainglobals.msgtext) {
            SetHandleSize(mainglobals.msgtext, tsize);
            if (MemError() != noErr) result = errnomemory;
            else if (tsize) std::memmove(deref(mainglobals.msgtext), t, std::size_t(tsize));
        }
        // The message is sent only if storing the text did not fail.
        if (!result) {
            // A Pascal string: 0x0A is the length of putMessage, 10.
            static const UInt8 putmessage[] = "\x0AputMessage";
            result = cardsend(putmessage, 0, mainglobals.curwind.window);
        }
        break;
    }
    case contselection: {
        WEReference we = mainglobals.fieldwe;
        WESetSelection(start, end, we);
        // Intelligent cutting is off during the edit so that exactly the chosen range goes, with
        // no spaces adjusted around it, and is turned on afterwards.
        WEFeatureFlag(featureintelligentcut, 0, we);
        WEDelete(we);
        weinsert(t, tsize, we);
        WEFeatureFlag(featureintelligentcut, 1, we);
        mainglobals.fieldchanged = 1;
        break;
    }
    case contfield:
        result = putfieldtext(r, t, tsize, start, end);
        break;
    default:
        break;
    }
    // Released only now, because t may have pointed into the value until this point.
    disposfred(v);
    disposfred(&c);
    return result;
}

SInt16 getoken(hier* path, atom* tokens, const UInt8* text, Handle vars, SInt32* count) {
    const int t = tokens->token;
    *count = 1;
    // Tokens in these ranges are already the answer and use up one atom. Anything else is
    // evaluated as an expression, and its text is looked up as a token; a failed evaluation gives
    // tkunknown.
    if (t == tkendofline || (t >= tkfirstproperty && t <= tklastproperty) ||
        (t >= tkfirstconstant && t <= tklastconstant) || (t >= tkfirstnameform && t <= tklastnameform) ||
        (t >= tkfirstother && t <= tklastother))
        return static_cast<SInt16>(t);
    fred v{};
    if (expression(path, tokens, text, vars, count, &v)) return tkunknown;
    formatfred(&v, fredstring);
    Str255 s;
    fredtostring(&v, s);
    disposfred(&v);
    return stringtotoken(s + 1, s[0]);
}

// Evaluates expressions as long as commas follow and joins their texts with commas: 1+2,5 gives
// 3,5. On success count covers the atoms used, commas between them included, and the caller owns
// the handle; on failure out stays null and count 0.
SInt16 listonewh(hier* path, atom* tokens, const UInt8* text, Handle vars, SInt32* count, Handle* out) {
    *out = Handle();
    *count = 0;
    HandleGuard list(newcheckedhandle(0));
    if (!list.get()) return errnomemory;
    SInt32 c = 0;
    for (;;) {
        fred v{};
        SInt32 used = 0;
        if (SInt16 err = expression(path, tokens + c, text, vars, &used, &v)) return err;
        c += used;
        SInt32 size;
        const UInt8* p = textof(&v, &size);
        // Asks for one byte more than the text, which leaves space for a comma after it. The value
        // is released only after its bytes are copied.
        OSErr err = nomemory(size + 1) ? OSErr(memFullErr) : PtrAndHand(p, list.get(), size);
        disposfred(&v);
        if (err != noErr) return errnomemory;
        if (tokens[c].token != tkcomma) break;
        ++c;
        if (appendcharhand(list.get(), ',')) return errnomemory;
    }
    *count = c;
    *out = list.release();
    return 0;
}

SInt16 listonewfred(hier* path, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* out) {
    Handle h;
    SInt16 err = listonewh(path, tokens, text, vars, count, &h);
    if (err) {
        // Even on failure out is set up as a fresh string value, so the caller does not meet an
        // uninitialised one.
        newfred(out, fredowned, fredstring, 0);
        return err;
    }
    newfred(out, fredowned, fredhand, 0);
    givehandtofred(h, out);
    return 0;
}

// Works in two passes: the expressions are first joined into one text, which is then split into
// atoms and evaluated again. So a single variable holding 255,0,0 serves as well as three separate
// numbers. out is written only when all three components are valid.
SInt16 getRGBColor(hier* path, atom* tokens, const UInt8* text, Handle vars, SInt32* count, RGBColor* out) {
    Handle list;
    if (SInt16 err = listonewh(path, tokens, text, vars, count, &list)) return err;
    HandleGuard listguard(list);
    const UInt8* p = deref(list);
    const Size size = GetHandleSize(list);
    if (std::count(p, p + size, ',') != 2) return errbadcolor;
    if (appendstop(list) != noErr) return errnomemory;
    HandleGuard atoms(NewHandle(768));
    if (!atoms.get()) return errnomemory;
    if (OSErr err = atomize(list, atoms.get(), nullptr)) return static_cast<SInt16>(err);
    UInt16 component[3];
    SInt32 at = 0;
    for (int i = 0; i < 3; ++i) {
        // Fetched anew on each turn, so no pointer into the atoms has to survive an evaluation
        // that may move memory.
        atom* a = derefas<atom>(atoms.get());
        if (i > 0) {
            if (a[at].token != tkcomma) return errcolorcomma;
            ++at;
        }
        fred v{};
        SInt32 used = 0;
        if (SInt16 err = expression(path, a + at, deref(list), vars, &used, &v)) return err;
        at += used;
        SInt32 n;
        SInt16 err = fredtolong(&v, &n);
        disposfred(&v);
        if (err) return err;
        if (n < 0 || n > 255) return errcolorrange;
        // Spreads 0 to 255 over 16 bits: 255 gives 65279 and 128 gives 32767. For 0 the formula
        // gives -1, hence the lower bound.
        component[i] = static_cast<UInt16>(std::max<SInt32>(n * 256 - 1, 0));
    }
    *out = RGBColor{component[0], component[1], component[2]};
    return 0;
}
