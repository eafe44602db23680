// The find command: searches the fields of the current window's cards for a
// text, goes to the first card holding it, frames the match in its field
// and keeps five descriptions of it for the found functions. A repeated
// find continues after the match that is shown; clearfind (the event loop,
// the click command, wheel scrolling) removes the frame.
#include "card/cardwindow.h"
#include "card/fieldactivation.h"
#include "card/foundmatch.h"
#include "card/navigation.h"
#include "commands/findservices.h"
#include "commands/findtext.h"
#include "commands/operands.h"
#include "commands/syscom.h"
#include "files/forms.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/eventqueue.h"
#include "foundation/namekey.h"
#include "foundation/objtext.h"
#include "foundation/partpredicates.h"
#include "foundation/system.h"
#include "foundation/texthand.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "script/chunks.h"
#include "script/eval.h"
#include "script/level.h"
#include "script/run.h"
#include "script/textsearch.h"
#include "script/tokens.h"
#include "shell/mainglobals.h"
#include "shell/project.h"
#include "shell/windowlist.h"
#include "storage/destination.h"
#include "storage/directory.h"
#include "storage/fieldtext.h"
#include "storage/nomemory.h"
#include "storage/objtake.h"
#include "storage/partlookup.h"
#include "storage/recfields.h"
#include "storage/vir.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr UInt32 spotdontsearch = 0x4000;
constexpr SInt16 kindcardfield = 4;
constexpr SInt16 kindbackfield = 5;

// What the last find left: the match shown and the field it lies in.
SInt32 findbeg = 0;
SInt32 findend = 0;
SInt16 findoff = 0;
SInt16 findlook = 0;
formpart findgive{};
SInt16 findbail = 0;
SInt16 findincard = 0;
Handle findhand{};

void dropgive() {
    disposeformpart(&findgive);
    findgive = formpart{};
}

// A field that find looks into.
bool searchable(const spot& s) { return s.cls == partfield && !islist(&s) && !(s.flags & spotdontsearch); }

// The plain text of a field's packed text (no copy).
bool fieldbytes(const spot& s, const UInt8** text, SInt32* length) {
    packedview v{};
    if (!s.contents || !readpacked(s.contents, &v)) return false;
    *text = v.text;
    *length = SInt32(v.length);
    return true;
}

// The search text in a field's text from offset from on. A match at from
// itself must still meet the word rules against the character before it,
// so that continuing after "world" does not find "orld" inside it.
bool matchfield(const spot& s, SInt32 from, const UInt8* search, SInt32 searchlength, SInt16 mode) {
    const UInt8* text = nullptr;
    SInt32 length = 0;
    if (!fieldbytes(s, &text, &length)) return false;
    SInt32 first = 0;
    while (first < searchlength && search[first] == ' ' && mode != tkstringword) ++first;
    const bool bounded = mode == 0 || mode == tkword || mode == tkwhole;
    for (; from <= length; ++from) {
        SInt32 b = 0, e = 0;
        if (!fieldmatches(text + from, length - from, search, searchlength, mode, &b, &e)) return false;
        if (b == 0 && from > 0 && bounded && first < searchlength &&
            wordchar[text[from - 1]] == wordchar[search[first]])
            continue;
        findbeg = b + from;
        findend = e + from;
        return true;
    }
    return false;
}

// The fields of one part list from index start on.
int findque(Handle list, SInt32 start, SInt16 kind, SInt16 mode, const UInt8* search, SInt32 searchlength) {
    if (!list) return 0;
    if (!findlook) {
        const SInt32 n = spotcount(list);
        for (SInt32 i = start; i < n; ++i) {
            spot s;
            if (!getspot(list, i, &s) || !searchable(s)) continue;
            if (matchfield(s, 0, search, searchlength, mode)) {
                findoff = SInt16(i);
                return 1;
            }
        }
        return 0;
    }
    if (findlook != kind) return 0;
    SInt16 index = -1;
    if (getspotoff(list, partfield, &findgive, &index) || index < start) return 0;
    spot s;
    if (!getspot(list, index, &s) || !searchable(s)) return 0;
    if (!matchfield(s, 0, search, searchlength, mode)) return 0;
    findoff = index;
    return 1;
}

// Redraws the card under the frame of the shown match.
void removeframe() {
    if (mainglobals.findwind) {
        windloc w{};
        if (getwind(mainglobals.findwind, &w)) {
            Rect r = mainglobals.foundrect;
            r.left -= 1, r.top -= 1, r.right += 1, r.bottom += 1;
            drawedit(&w, &r);
        }
    }
    mainglobals.findwind = WindowRef();
    mainglobals.foundrect = Rect{32767, 32767, -32768, -32768};
}

// The current card, after the shown match when there is one.
void findcurrent(const UInt8* search, SInt32 searchlength, SInt16 mode) {
    const windloc& w = mainglobals.curwind;
    const SInt16 was = findincard;
    if (was) {
        removeframe();
        findincard = 0;
        const bool incard = was == 1 && findhand && findhand == w.cardspots;
        const bool inback = was == 2 && findhand && findhand == w.backspots;
        if (incard || inback) {
            spot s;
            if (!getspot(findhand, findoff, &s) || !searchable(s)) return;
            if (matchfield(s, findbeg + 1, search, searchlength, mode)) {
                findincard = was;
                return;
            }
            if (incard) {
                if (findque(w.cardspots, findoff + 1, kindcardfield, mode, search, searchlength)) findincard = 1;
                else if (findque(w.backspots, 0, kindbackfield, mode, search, searchlength)) findincard = 2;
            } else if (findque(w.backspots, findoff + 1, kindbackfield, mode, search, searchlength)) {
                findincard = 2;
            }
            return;
        }
    }
    if (findque(w.cardspots, 0, kindcardfield, mode, search, searchlength)) findincard = 1;
    else if (findque(w.backspots, 0, kindbackfield, mode, search, searchlength)) findincard = 2;
}

// Card n of the current window, searched from its stored records without
// showing it. A card whose records cannot be read or given memory is passed
// over as not matching.
int findcard(SInt32 n, const UInt8* mask, SInt16 mode, const UInt8* search, SInt32 searchlength) {
    const windloc& w = mainglobals.curwind;
    word wd{};
    if (getword(w.proj, w.wind, n, &wd)) return 0;
    if (nomemory(std::int64_t(wd.size) * 3)) return 0;
    if ((mode == 0 || mode == tkword || mode == tkwhole) && !goodhint(mask, wd.hash)) return 0;
    Handle card{}, back{};
    if (getvir(w.proj, SInt32(wd.card), &card)) return 0;
    if (getvir(w.proj, SInt32(wd.back), &back)) {
        noteerr(putvir(w.proj, SInt32(wd.card)));
        return 0;
    }
    int found = 0;
    if (recordkind(card) == kindcard && recordkind(back) == kindback) {
        windloc l = w;
        l.cardpos = n;
        l.cardrec = SInt32(wd.card);
        l.cardid = SInt32(wd.cardid);
        l.card = card;
        l.cardspots = partlistof(card);
        l.backrec = SInt32(wd.back);
        l.backid = SInt32(wd.backid);
        l.back = back;
        l.backspots = partlistof(back);
        loadbacktexts(l, l.backspots, card);
        if (findque(l.cardspots, 0, kindcardfield, mode, search, searchlength)) found = findincard = 1;
        else if (findque(l.backspots, 0, kindbackfield, mode, search, searchlength)) found = findincard = 2;
    }
    noteerr(putvir(w.proj, SInt32(wd.back)));
    noteerr(putvir(w.proj, SInt32(wd.card)));
    return found;
}

// The current card's background field texts into the card record, so that
// loading other cards' texts into a shared background loses nothing.
void savebacktexts(const windloc& w) {
    if (!w.card || GetHandleSize(w.card) < Size(sizeof(cardrec))) return;
    cardrec c = loadrec<cardrec>(deref(w.card));
    if (!c.backtext) {
        c.backtext = NewHandle(0);
        storerec(deref(w.card), c);
    }
    noteerr(getbacktext(w.backspots, c.backtext));
    Handle alts = c.alts;
    getbacktextextras(w.backspots, &alts);
    if (Handle(c.alts) != alts) {
        c.alts = alts;
        storerec(deref(w.card), c);
    }
}

void restorebacktexts(const windloc& w) {
    if (!w.card || GetHandleSize(w.card) < Size(sizeof(cardrec))) return;
    loadbacktexts(w, w.backspots, w.card);
}

void settext(Handle h, const std::string& s) {
    if (!h) return;
    SetHandleSize(h, Size(s.size()));
    if (MemError() == noErr && !s.empty()) std::memcpy(deref(h), s.data(), s.size());
}

// The number of fields among parts 0 to index of the list.
SInt32 fieldnumber(Handle list, SInt32 index) {
    SInt32 n = 0;
    for (SInt32 i = 0; i <= index; ++i) {
        spot s;
        if (getspot(list, i, &s) && s.cls == partfield) ++n;
    }
    return n;
}

// Shows the match framed in its field and writes the found texts.
void showmatch() {
    windloc& w = mainglobals.curwind;
    if (w.window) SetPort(GrafPtr(GetWindowPort(w.window)));
    findhand = findincard == 1 ? w.cardspots : w.backspots;
    spot s;
    if (!getspot(findhand, findoff, &s)) return;

    const bool framed = showfound(findhand, findoff, findbeg, findend, &mainglobals.foundrect);
    mainglobals.findwind = framed ? w.window : WindowRef();
    (void)getspot(findhand, findoff, &s);

    const UInt8* text = nullptr;
    SInt32 length = 0;
    if (!fieldbytes(s, &text, &length)) length = 0;
    const SInt32 b = std::clamp<SInt32>(findbeg, 0, length), e = std::clamp<SInt32>(findend, b, length);
    settext(mainglobals.foundtext, text ? std::string(reinterpret_cast<const char*>(text + b),
                                                      std::size_t(std::min(e - b, 255)))
                                        : std::string());
    char field[64];
    std::snprintf(field, sizeof field, "%s field %d", findincard == 1 ? "card" : "bkgnd",
                  int(fieldnumber(findhand, findoff)));
    settext(mainglobals.foundfield, field);
    SInt32 line = 1;
    for (SInt32 i = 0; i <= b && i < length; ++i)
        if (text[i] == mainglobals.linedel) ++line;
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "line %d of %s", int(line), field);
    settext(mainglobals.foundline, buffer);
    SInt32 first = b + 1, last = e;
    if (twobytemode()) {
        SInt32 pairs = 0, inside = 0;
        for (SInt32 i = 0; i < e;) {
            const SInt32 n = charbytes(text, i, length);
            if (n == 2) (i < b ? pairs : inside) += 1;
            i += n;
        }
        first = b - pairs + 1;
        last = first - 1 + (e - b) - inside;
    }
    std::snprintf(buffer, sizeof buffer, "char %d to %d of %s", int(first), int(last), field);
    settext(mainglobals.foundchunk, buffer);
    settext(mainglobals.foundwindow, "");
    windloc listed{};
    if (mainglobals.foundwindow && w.window && getwind(w.window, &listed)) {
        objread ref{};
        ref.kind = objwind;
        ref.location = w;
        buildwindname(&ref, namelong, mainglobals.foundwindow);
    }

}

} // namespace

void clearfind() {
    if (!findincard) return;
    if (mainglobals.findwind) removeframe();
    else mainglobals.foundrect = Rect{32767, 32767, -32768, -32768};
    findincard = 0;
}

SInt16 comfind(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    if (mainglobals.newserial != findbail) clearfind();
    findbail = mainglobals.newserial;
    if (SInt16 err = putdownmodes()) return err;
    if (SInt16 err = putdownfield()) return err;
    windloc& w = mainglobals.curwind;
    if (!w.proj || !w.wind) return 0;
    putdownwerecs(w.cardspots, 0);
    putdownwerecs(w.backspots, 0);
    for (Handle h : {mainglobals.foundtext, mainglobals.foundline, mainglobals.foundchunk, mainglobals.foundfield,
                     mainglobals.foundwindow})
        settext(h, "");

    atom* a = atoms + 1;
    SInt16 mode = 0;
    if (a->token == tkchars || a->token == tkword || a->token == tkwhole || a->token == tkstringword)
        mode = SInt16((a++)->token);
    fred value{};
    SInt32 used = 0;
    if (SInt16 err = expression(path, a, text, vars, &used, &value)) return err;
    Handle searchhand{};
    const SInt16 converr = fredtotexthand(&value, &searchhand);
    disposfred(&value);
    if (converr) return converr;
    HandleGuard searchguard(searchhand);
    a += used;

    findlook = 0;
    if (a->token == tkof) {
        ++a;
        UInt16 owner = 0, cls = 0;
        formpart selector{};
        if (SInt16 err = viewspot(path, a, text, vars, &used, &owner, &cls, &selector)) return err;
        dropgive();
        findgive = selector;
        if (cls != partfield) {
            dropgive();
            return errsyntax;
        }
        findlook = owner == objcard ? kindcardfield : kindbackfield;
        a += used;
        if (findhand) {
            SInt16 index = -1;
            const bool same = findlook == (findincard == 1 ? kindcardfield : kindbackfield) &&
                              getspotoff(findhand, partfield, &findgive, &index) == 0 && index == findoff;
            if (!same) findhand = Handle();
        }
    }
    if (!atend(a->token)) return errextrawords;

    std::string search(reinterpret_cast<const char*>(derefread(searchhand)), std::size_t(GetHandleSize(searchhand)));
    while (!search.empty() && search.back() == '\0') search.pop_back();
    const UInt8* s = reinterpret_cast<const UInt8*>(search.data());
    const SInt32 n = SInt32(search.size());

    findcurrent(s, n, mode);
    if (!findincard) {
        savebacktexts(w);
        UInt8 mask[hintmaskbytes];
        hash(mask, s, n);
        const SInt32 here = w.cardpos;
        const SInt32 count = SInt32(windowrecord(w).cardcount);
        SInt32 found = 0;
        SInt16 status = 0;
        auto tryone = [&](SInt32 i) {
            if (findcard(i, mask, mode, s, n)) return found = i, true;
            if (SInt16 err = isabort(0)) return status = err, true;
            return false;
        };
        bool stop = false;
        for (SInt32 i = here + 1; i <= count && !stop; ++i) stop = tryone(i);
        for (SInt32 i = 1; i < here && !stop; ++i) stop = tryone(i);
        restorebacktexts(w);
        if (status) {
            findincard = 0;
            return status;
        }
        if (!found) {
            findhand = Handle();
            findcurrent(s, n, mode);
            if (!findincard) {
                const level* top = toplevel();
                if (!top || top->mode != 2) VLBeep();
                return stringtohand(resultstr(resultnotfound), mainglobals.result) ? errnomemory : 0;
            }
        } else {
            const SInt16 kept = findincard;
            const SInt32 beg = findbeg, end = findend;
            const SInt16 off = findoff;
            form destination{};
            destination.card.kind = selnumber;
            destination.card.value = found;
            const SInt16 err = gotowindow(&destination);
            disposeform(&destination);
            if (err) {
                findincard = 0;
                return err == statmoved ? 0 : err;
            }
            findincard = kept, findbeg = beg, findend = end, findoff = off;
        }
    }
    showmatch();
    return 0;
}
