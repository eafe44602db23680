// Putting values into containers.
#include "commands/putting.h"

#include "card/cardwindow.h"
#include "card/fieldactivation.h"
#include "card/textediting.h"
#include "foundation/atom.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/moveshort.h"
#include "foundation/nomemory.h"
#include "foundation/numformat.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "platform/memory.h"
#include "render/fieldconfig.h"
#include "render/fieldgeometry.h"
#include "render/geometry.h"
#include "render/lists.h"
#include "script/chunks.h"
#include "script/eval.h"
#include "script/keywords.h"
#include "script/objread.h"
#include "script/path.h"
#include "script/tokenizer.h"
#include "shell/project.h"
#include "state/mainglobals.h"
#include "storage/fieldtext.h"
#include "storage/partpredicates.h"
#include "storage/vir.h"
#include "textengine/we.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

SInt64 unstyledfieldroom(SInt64 stored, SInt64 replaced) {
    // The limit is on the text: the run count and the tail around it do not count.
    const SInt64 text = std::max<SInt64>(stored - emptyfieldtext, 0);
    return std::max<SInt64>(fieldtextlimit - (text - replaced), 0);
}

namespace {

// The value's text bytes: inline or in its handle; numbers and booleans are
// written under the number format first.
const UInt8* textof(fred* v, SInt32* size) {
    if (v->format < fredhand) formatfred(v, fredstring);
    *size = getfredsize(v);
    return fredaddr(v);
}

// The part a field reference names, read by copy; false when it has none.
bool partof(const objread* r, spot* part) {
    if (r->partindex < 0 || r->partindex >= entrycount<spot>(r->partlist)) return false;
    *part = loadentry<spot>(r->partlist, r->partindex);
    return true;
}

// Whether an edit of the put found no memory: the put stops there and
// answers so. Any other answer (no record, a read-only one) leaves the edit
// as the record's calls made it.
bool nomemoryfor(OSErr err) { return err == memFullErr; }

// Marks a record of the reference's project changed (a record the reference
// holds, so only a damaged cache fails, which is noted).
void changed(const objread* r, SInt32 record) {
    if (r->location.proj && record) noteerr(changevir(r->location.proj, record));
}

// The field open for editing: the text goes into its record at the range,
// then editing ends.
SInt16 putopenfield(objread* r, const UInt8* t, SInt32 n, SInt32 start, SInt32 end) {
    WEReference we = mainglobals.fieldwe;
    spot part{};
    const bool haspart = partof(r, &part);
    // A text that finds no memory changes nothing; the field keeps what it shows.
    const bool full = nomemoryfor(wereplace(start, end, t, n, we));
    if (!full && !r->chunkflag && haspart) {
        LongRect dest;
        WEGetDestRect(&dest, we);
        WEOffsetLongRect(&dest, 0, getfieldscroll(&part));
        WESetDestRect(&dest, we);
        setfieldscroll(&part, 0);
    }
    if (haspart) {
        LongRect dest, view;
        longdestview(&part, &dest, &view);
        WESetViewRect(&view, we);
        WESetDestRect(&dest, we);
    }
    (void)WECalText(we);  // a failed layout keeps the lines laid before
    WEFeatureFlag(weFIntCutAndPaste, weBitSet, we);
    if (haspart) {
        storeentry(r->partlist, r->partindex, part);
        recalcfldscroll(r->partlist, r->partindex, we);
    }
    mainglobals.fieldchanged = 1;
    writeobj(r);
    const SInt16 result = putdownfield();
    if (haspart && partof(r, &part)) {
        // No longer the open field: a pack short of memory keeps the record
        // changed, for the next put-down.
        (void)putdownspotwerec(&part, 0);
        storeentry(r->partlist, r->partindex, part);
    }
    return full ? errnomemory : result;
}

// A styled field with a live record of its own: the text goes into the
// record, which is then packed into the part.
SInt16 putlivefield(objread* r, spot& part, const UInt8* t, SInt32 n, SInt32 start, SInt32 end) {
    const WEReference we(part.textrec);
    const SInt32 offset = SInt32(packedtextoffset(part.contents));
    const SInt16 redraw = WEFeatureFlag(weFInhibitRedraw, weBitSet, we);
    // A text that finds no memory changes nothing; the field keeps what it shows.
    const bool full = nomemoryfor(wereplace(start - offset, end - offset, t, n, we));
    SetWERecDirtyFlag(we, 1);
    WEFeatureFlag(weFInhibitRedraw, redraw ? weBitSet : weBitClear, we);
    // Not the open field (putfieldtext sends that elsewhere): a pack short of
    // memory keeps the record changed, for the next put-down.
    (void)putdownspotwerec(&part, 0);
    storeentry(r->partlist, r->partindex, part);
    changed(r, SInt32(r->partowner));
    changed(r, r->location.cardrec);
    changed(r, r->location.backrec);
    writeobj(r);
    invalspot(r->partlist, r->partindex);
    drawread(r);
    invalspot(r->partlist, r->partindex);
    return full ? errnomemory : 0;
}


// A field without a live record: unstyled text is edited in place, styled
// text through a record made for the time of the edit.
SInt16 putstoredfield(objread* r, spot& part, const UInt8* t, SInt32 n, SInt32 start, SInt32 end, bool into) {
    if (!(mainglobals.fieldidx >= 0)) mainglobals.fieldwe = WEReference();
    Handle contents = part.contents;
    const UInt8* stored = derefread(contents);
    const SInt16 runs = stored ? loadrec<SInt16>(stored) : 0;
    SInt16 err = 0;
    if (runs <= 0) {
        const SInt64 room = unstyledfieldroom(GetHandleSize(contents), end - start);
        n = static_cast<SInt32>(std::clamp<SInt64>(n, 0, room));
        err = replacechunk(contents, start, end, t, n);
    } else {
        HiddenPen hidden;
        LongRect dest, view;
        longdestview(&part, &dest, &view);
        WEReference we;
        if (OSErr e = WENew(&dest, &view, 0x1000, &we)) {
            err = e == memFullErr ? errnomemory : e;
        } else {
            const bool styled = usesnewtext(&part);
            Handle uprops = part.uprops;
            if (styled) {
                SetAllowObjectsFlag(we, allowsobjects(&part));
                if (allowsobjects(&part)) WEInstallObjectHandlers(we);
            }
            // A record that holds only part of the stored text (short of
            // memory, or the text damaged) is never packed back, nor one the
            // new text found no memory for: the part keeps its text.
            bool whole = (styled ? wenewunpacktext(&part, we) : weunpacktext(contents, &uprops, we)) == noErr;
            if (whole) {
                const SInt32 offset = SInt32(packedtextoffset(contents));
                whole = !nomemoryfor(wereplace(start - offset, end - offset, t, n, we));
            }
            if (whole && styled) whole = wenewpackwhole(&part, we, false) == noErr;
            if (whole && !styled) {
                whole = wepacktext(contents, &uprops, we, true) == noErr;
                if (whole) part.uprops = uprops;
            }
            if (!whole) err = errnomemory;
            WEDispose(we);
        }
    }
    if (err) {
        writeobj(r);
        return err;
    }
    changed(r, r->location.cardrec);
    if ((part.style == 302 || part.style == 303) && r->location.window && r->location.tool != texttool) {
        const windloc saved = mainglobals.curwind;
        mainglobals.curwind = r->location;
        forcelistload(&part, 1);
        mainglobals.curwind = saved;
    }
    // Text put into the whole field shows from its top; before or after it
    // the field stays where it was scrolled.
    if (into && !r->chunkflag && part.style != 303) setfieldscroll(&part, 0);
    storeentry(r->partlist, r->partindex, part);
    drawread(r);
    writeobj(r);
    return err;
}

SInt16 putfieldtext(objread* r, const UInt8* t, SInt32 n, SInt32 start, SInt32 end, bool into) {
    if (readisfield(r)) return putopenfield(r, t, n, start, end);
    spot part;
    if (!partof(r, &part) || !part.contents) {
        writeobj(r);
        return errnullhandle;
    }
    if (usesnewtext(&part) && part.textrec && readhaswerec(r)) return putlivefield(r, part, t, n, start, end);
    return putstoredfield(r, part, t, n, start, end, into);
}

// A temporary that owns a text in a handle: put into a whole variable, the
// handle moves into the variable instead of being copied.
bool ownedtext(const fred* v) { return v->kind == fredowned && v->format == fredhand && v->text; }

// Into a whole variable: the value is copied into the variable's working
// copy, so that a number stays a number, and the copy is written back. An
// owned text moves into the copy, and writing the copy back gives the
// variable the moved text and disposes of its old one.
SInt16 replacevariable(fred* copy, fred* v) {
    if (ownedtext(v) && copy->kind == fredcopy) {
        const fred* variable = heldfred(copy->link);
        if (variable && variable->text == copy->text) {
            copy->format = fredhand;
            copy->text = std::exchange(v->text, Handle());
            v->kind = fredreleased;
            disposfred(copy);
            return 0;
        }
    }
    SInt16 err = fredtofred(v, copy);
    disposfred(v);
    disposfred(copy);
    return err;
}

} // namespace

SInt16 putvariable(fred* own, fred* v, UInt16 preposition) {
    if (!own) {
        disposfred(v);
        return errnomemory;
    }
    if (preposition == putinto) {
        if (ownedtext(v)) {
            // The owned text moves in; the variable's own text goes.
            if (own->text != v->text) DisposeHandle(own->text);
            own->format = fredhand;
            own->text = std::exchange(v->text, Handle());
            v->kind = fredreleased;
            return 0;
        }
        // Copying into the variable's own fred leaves it as copying into a
        // working copy and writing that back would, on every path.
        SInt16 err = fredtofred(v, own);
        disposfred(v);
        return err;
    }
    // Before or after: the value's text goes in front of or behind the
    // variable's text, a number being written under the number format.
    SInt32 tsize;
    if (preposition == putafter && own->format == fredhand) {
        // Appended straight to the variable's text handle, which grows by
        // half its room when full, unless the value's text lies in that very
        // handle (put s after s), which the general way copies first.
        const UInt8* t = textof(v, &tsize);
        Size size = 0;
        const UInt8* base = derefreadsize(own->text, &size);
        if (base && (t < base || t >= base + size)) {
            const SInt16 err = appendbytes(own->text, t, SInt32(tsize)) ? 0 : errnomemory;
            disposfred(v);
            return err;
        }
    }
    fred c = *own;
    const UInt8* t = textof(v, &tsize);
    if (c.format != fredhand) formatfred(&c, fredhand);
    if (!c.text && !(c.text = newcheckedhandle(0))) {
        disposfred(v);
        return errnomemory;
    }
    const SInt32 at = preposition == putbefore ? 0 : static_cast<SInt32>(GetHandleSize(c.text));
    const SInt16 result = doinsert(t, tsize, c.text, at, at);
    disposfred(v);
    disposfred(&c);
    return result;
}

void releasecontainer(objread* r) {
    if (r->contkind == contfield) writeobj(r);
    disposfred(&r->contvalue);
}

SInt16 sendputmessage(SInt16 mode) {
    static const UInt8 putmessage[] = "\x0AputMessage";
    if (!mainglobals.curwind.window) return cardsendat(mainglobals.curwind, putmessage);
    return cardsend(putmessage, mode, mainglobals.curwind.window);
}

SInt16 pututil(objread* r, fred* v, UInt16 preposition) {
    if (preposition == putinto && r->contkind == contvariable && !r->chunkflag) return replacevariable(&r->contvalue, v);
    SInt32 tsize;
    const UInt8* t = textof(v, &tsize);
    HandleGuard grown;
    UInt8 small[256];  // a short text with its delimiters, without a handle
    const SInt32 add = std::max<SInt32>(r->addlines, 0) + std::max<SInt32>(r->additems, 0);
    if (add > 0) {
        const SInt64 total = SInt64(add) + tsize;
        UInt8* g = nullptr;
        if (total <= 0x7FFFFFF0 && !nomemory(static_cast<SInt32>(total))) {
            if (total <= SInt64(sizeof small)) {
                g = small;
            } else {
                grown.reset(NewHandle(static_cast<SInt32>(total)));
                g = deref(grown.get());
            }
        }
        if (!g) {
            if (r->contkind == contfield) writeobj(r);
            disposfred(v);
            return errnomemory;
        }
        const SInt32 lines = std::max<SInt32>(r->addlines, 0);
        std::memset(g, static_cast<UInt8>(mainglobals.linedel & 0xFF), std::size_t(lines));
        std::memset(g + lines, static_cast<UInt8>(mainglobals.itemdel & 0xFF), std::size_t(add - lines));
        if (tsize) std::memcpy(g + add, t, std::size_t(tsize));
        t = g;
        tsize = static_cast<SInt32>(total);
    }

    fred& c = r->contvalue;
    const bool wasnumber = c.format < fredhand;
    if (c.format != fredhand) formatfred(&c, fredhand);
    if (!c.text && !(c.text = newcheckedhandle(0))) {
        disposfred(v);
        return errnomemory;
    }
    const SInt32 n = static_cast<SInt32>(GetHandleSize(c.text));
    SInt32 start = static_cast<SInt32>(std::min<UInt32>(r->start, UInt32(n)));
    SInt32 end = wasnumber ? n : static_cast<SInt32>(std::min<UInt32>(r->end, UInt32(n)));
    end = std::max(end, start);
    if (preposition == putbefore) end = start;
    else if (preposition == putafter) start = end;

    SInt16 result = 0;
    switch (r->contkind) {
    case contvariable:
        result = replacechunk(c.text, start, end, t, tsize);
        break;
    case contmessage: {
        if (mainglobals.msgtext) {
            SetHandleSize(mainglobals.msgtext, tsize);
            if (MemError() != noErr) result = errnomemory;
            else if (tsize) std::memmove(deref(mainglobals.msgtext), t, std::size_t(tsize));
        }
        if (!result) result = sendputmessage(0);
        break;
    }
    case contselection: {
        WEReference we = mainglobals.fieldwe;
        const bool full = nomemoryfor(wereplace(start, end, t, tsize, we));
        WEFeatureFlag(weFIntCutAndPaste, weBitSet, we);
        mainglobals.fieldchanged = 1;
        if (full) result = errnomemory;
        break;
    }
    case contfield:
        result = putfieldtext(r, t, tsize, start, end, preposition == putinto);
        break;
    default:
        break;
    }
    disposfred(v);
    disposfred(&c);
    return result;
}

SInt16 getoken(hier* path, atom* tokens, const UInt8* text, Handle vars, SInt32* count) {
    const int t = tokens->token;
    *count = 1;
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

SInt16 listonewh(hier* path, atom* tokens, const UInt8* text, Handle vars, SInt32* count, Handle* out,
                 bool keywords) {
    *out = Handle();
    *count = 0;
    HandleGuard list(newcheckedhandle(0));
    if (!list.get()) return errnomemory;
    SInt32 c = 0;
    for (;;) {
        fred v{};
        SInt32 used = 0;
        if (SInt16 err = (keywords ? keywordexpression : expression)(path, tokens + c, text, vars, &used, &v))
            return err;
        c += used;
        SInt32 size;
        const UInt8* p = textof(&v, &size);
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
        newfred(out, fredowned, fredstring, 0);
        return err;
    }
    newfred(out, fredowned, fredhand, 0);
    givehandtofred(h, out);
    return 0;
}

std::vector<atom> cutatand(const atom* tokens) {
    SInt32 end = 0, depth = 0;
    for (;; ++end) {
        const UInt16 t = tokens[end].token;
        if (t == tkendofline || t == tkendoftext) break;
        if (t == tkleftparen) ++depth;
        else if (t == tkrightparen && depth > 0) --depth;
        else if (t == tkand && depth == 0) break;
    }
    std::vector<atom> cut(tokens, tokens + end + 1);
    cut[std::size_t(end)].token = tkendofline;
    return cut;
}

SInt16 getRGBColor(hier* path, atom* tokens, const UInt8* text, Handle vars, SInt32* count, RGBColor* out) {
    // The colour ends before an "and" outside parentheses: what follows it
    // belongs to the statement ("... background 1,2,3 and fillPat 4"). The
    // items are read from a copy of the atoms cut there, so the statement's
    // own atoms stay as they are.
    std::vector<atom> cut = cutatand(tokens);
    Handle list;
    if (SInt16 err = listonewh(path, cut.data(), text, vars, count, &list)) return err;
    HandleGuard listguard(list);
    const UInt8* p = deref(list);
    const Size size = GetHandleSize(list);
    if (std::count(p, p + size, ',') != 2) return errsyntax;
    if (appendstop(list) != noErr) return errnomemory;
    HandleGuard atoms(NewHandle(768));
    if (!atoms.get()) return errnomemory;
    if (OSErr err = atomize(list, atoms.get(), nullptr)) return static_cast<SInt16>(err);
    UInt16 component[3];
    SInt32 at = 0;
    for (int i = 0; i < 3; ++i) {
        atom* a = derefas<atom>(atoms.get());
        if (i > 0) {
            if (a[at].token != tkcomma) return errnocomma;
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
        if (n < 0 || n > 255) return errrange;
        component[i] = static_cast<UInt16>(std::max<SInt32>(n * 256 - 1, 0));
    }
    *out = RGBColor{component[0], component[1], component[2]};
    return 0;
}
