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
#include "commands/storedcards.h"
#include "commands/syscom.h"
#include "files/forms.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/eventqueue.h"
#include "foundation/namekey.h"
#include "foundation/nomemory.h"
#include "foundation/system.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "script/chunks.h"
#include "script/context.h"
#include "script/destination.h"
#include "script/eval.h"
#include "script/level.h"
#include "script/objtake.h"
#include "script/objtext.h"
#include "script/operands.h"
#include "script/partlookup.h"
#include "script/run.h"
#include "script/send.h"
#include "script/textsearch.h"
#include "shell/project.h"
#include "shell/windowlist.h"
#include "state/mainglobals.h"
#include "storage/directory.h"
#include "storage/fieldtext.h"
#include "storage/partpredicates.h"
#include "storage/recfields.h"
#include "storage/starscan.h"
#include "storage/vir.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr UInt32 spotdontsearch = 0x4000;
constexpr SInt16 kindcardfield = 4;
constexpr SInt16 kindbackfield = 5;

void dropgive() {
    disposeformpart(&interp().find.give);
    interp().find.give = formpart{};
}

// A field that find looks into.
bool searchable(const spot& s) { return s.cls == partfield && !islist(&s) && !(s.flags & spotdontsearch); }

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
        interp().find.beg = b + from;
        interp().find.end = e + from;
        return true;
    }
    return false;
}

// The fields of one part list from index start on.
int findque(Handle list, SInt32 start, SInt16 kind, SInt16 mode, const UInt8* search, SInt32 searchlength) {
    if (!list) return 0;
    if (!interp().find.look) {
        const SInt32 n = spotcount(list);
        for (SInt32 i = start; i < n; ++i) {
            spot s;
            if (!getspot(list, i, &s) || !searchable(s)) continue;
            if (matchfield(s, 0, search, searchlength, mode)) {
                interp().find.off = SInt16(i);
                return 1;
            }
        }
        return 0;
    }
    if (interp().find.look != kind) return 0;
    SInt16 index = -1;
    if (getspotoff(list, partfield, &interp().find.give, &index) || index < start) return 0;
    spot s;
    if (!getspot(list, index, &s) || !searchable(s)) return 0;
    if (!matchfield(s, 0, search, searchlength, mode)) return 0;
    interp().find.off = index;
    return 1;
}

// Redraws the card under the frame of the shown match.
void removeframe() {
    if (interp().find.wind) {
        windloc w{};
        if (getwind(interp().find.wind, &w)) {
            Rect r = interp().find.rect;
            r.left -= 1, r.top -= 1, r.right += 1, r.bottom += 1;
            drawedit(&w, &r);
        }
    }
    interp().find.wind = WindowRef();
    interp().find.rect = Rect{32767, 32767, -32768, -32768};
}

// The field of the match shown, in the part list searched: found by its ID,
// its index kept (false when it is gone).
bool shownfield(spot* s) {
    SInt16 at = -1;
    if (getspotbyid(interp().find.hand, partfield, interp().find.id, &at) != 0 || !getspot(interp().find.hand, at, s))
        return false;
    interp().find.off = at;
    return true;
}

// The current card, after the shown match when there is one.
void findcurrent(const UInt8* search, SInt32 searchlength, SInt16 mode) {
    const windloc& w = mainglobals.curwind;
    const SInt16 was = interp().find.incard;
    if (was) {
        removeframe();
        interp().find.incard = 0;
        const bool incard = was == 1 && interp().find.hand && interp().find.hand == w.cardspots;
        const bool inback = was == 2 && interp().find.hand && interp().find.hand == w.backspots;
        spot s;
        // The field of the match shown, found by its ID: a script may have
        // deleted it, or a part before it, since. Without it the card is
        // searched from its first field.
        if ((incard || inback) && shownfield(&s)) {
            if (!searchable(s)) return;
            if (matchfield(s, interp().find.beg + 1, search, searchlength, mode)) {
                interp().find.incard = was;
                return;
            }
            if (incard) {
                if (findque(w.cardspots, interp().find.off + 1, kindcardfield, mode, search,
                            searchlength))
                    interp().find.incard = 1;
                else if (findque(w.backspots, 0, kindbackfield, mode, search, searchlength)) interp().find.incard = 2;
            } else if (findque(w.backspots, interp().find.off + 1, kindbackfield, mode, search, searchlength)) {
                interp().find.incard = 2;
            }
            return;
        }
    }
    if (findque(w.cardspots, 0, kindcardfield, mode, search, searchlength)) interp().find.incard = 1;
    else if (findque(w.backspots, 0, kindbackfield, mode, search, searchlength)) interp().find.incard = 2;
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
    storedcard card;
    if (!card.take(n, wd)) return 0;
    const windloc& l = card.location();
    if (findque(l.cardspots, 0, kindcardfield, mode, search, searchlength)) return interp().find.incard = 1;
    if (findque(l.backspots, 0, kindbackfield, mode, search, searchlength)) return interp().find.incard = 2;
    return 0;
}

// Which of the cards of the current window (by position) can hold a match:
// those whose stored card record holds every needed text (the texts of its
// card fields and of its background fields lie in it verbatim). A card
// whose record is cached (it may be newer than its stored form), or whose
// directory entry or stored record cannot be read, is left to the search
// itself.
void couldmatch(std::span<const SInt32> cards, const std::vector<std::string>& needed, std::vector<bool>* possible) {
    possible->assign(cards.size(), true);
    if (needed.empty()) return;
    const windloc& w = mainglobals.curwind;
    std::vector<SInt32> ids;
    std::vector<std::size_t> which;
    for (std::size_t k = 0; k < cards.size(); ++k) {
        word wd{};
        UInt16 changed = 0;  // testvir answers 0 for a record the cache holds
        if (getword(w.proj, w.wind, cards[k], &wd) || testvir(w.proj, SInt32(wd.card), &changed) == noErr)
            continue;
        ids.push_back(SInt32(wd.card));
        which.push_back(k);
    }
    const OSErr err = scanstar(w.proj, ids, [&](std::size_t i, const UInt8* data, UInt32 length) {
        if (data) (*possible)[which[i]] = mayholdall(data, length, needed);
        return true;
    });
    // A read that failed part-way leaves the rest to the search itself.
    if (err) possible->assign(cards.size(), true);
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
    interp().find.hand = interp().find.incard == 1 ? w.cardspots : w.backspots;
    spot s;
    if (!getspot(interp().find.hand, interp().find.off, &s)) return;
    interp().find.id = s.id;

    const bool framed = showfound(interp().find.hand, interp().find.off, interp().find.beg,
                                  interp().find.end, &interp().find.rect);
    interp().find.wind = framed ? w.window : WindowRef();
    (void)getspot(interp().find.hand, interp().find.off, &s);

    const UInt8* text = nullptr;
    SInt32 length = 0;
    if (!fieldbytes(s, &text, &length)) length = 0;
    const SInt32 b = std::clamp<SInt32>(interp().find.beg, 0, length),
                 e = std::clamp<SInt32>(interp().find.end, b, length);
    settext(interp().find.text, text ? std::string(reinterpret_cast<const char*>(text + b),
                                                      std::size_t(std::min(e - b, 255)))
                                        : std::string());
    char field[64];
    std::snprintf(field, sizeof field, "%s field %d", interp().find.incard == 1 ? "card" : "bkgnd",
                  int(fieldnumber(interp().find.hand, interp().find.off)));
    settext(interp().find.field, field);
    SInt32 line = 1;
    for (SInt32 i = 0; i <= b && i < length; ++i)
        if (text[i] == mainglobals.linedel) ++line;
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "line %d of %s", int(line), field);
    settext(interp().find.line, buffer);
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
    settext(interp().find.chunk, buffer);
    settext(interp().find.window, "");
    windloc listed{};
    if (interp().find.window && w.window && getwind(w.window, &listed)) {
        objread ref{};
        ref.kind = objwind;
        ref.location = w;
        buildwindname(&ref, namelong, interp().find.window);
    }

}

} // namespace

void clearfind() {
    if (!interp().find.incard) return;
    if (interp().find.wind) removeframe();
    else interp().find.rect = Rect{32767, 32767, -32768, -32768};
    interp().find.incard = 0;
}

SInt16 comfind(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    if (mainglobals.newserial != interp().find.bail) clearfind();
    interp().find.bail = mainglobals.newserial;
    if (SInt16 err = putdownmodes()) return err;
    if (SInt16 err = putdownfield()) return err;
    windloc& w = mainglobals.curwind;
    if (!w.proj || !w.wind) return 0;
    putdownwerecs(w.cardspots, 0);
    putdownwerecs(w.backspots, 0);
    for (Handle h : {interp().find.text, interp().find.line, interp().find.chunk, interp().find.field,
                     interp().find.window})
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

    interp().find.look = 0;
    if (a->token == tkof) {
        ++a;
        UInt16 owner = 0, cls = 0;
        formpart selector{};
        if (SInt16 err = viewspot(path, a, text, vars, &used, &owner, &cls, &selector)) return err;
        dropgive();
        interp().find.give = selector;
        if (cls != partfield) {
            dropgive();
            return errsyntax;
        }
        interp().find.look = owner == objcard ? kindcardfield : kindbackfield;
        a += used;
        if (interp().find.hand) {
            SInt16 index = -1;
            const bool same =
                interp().find.look == (interp().find.incard == 1 ? kindcardfield : kindbackfield) &&
                getspotoff(interp().find.hand, partfield, &interp().find.give, &index) == 0 &&
                index == interp().find.off;
            if (!same) interp().find.hand = Handle();
        }
    }
    if (!atend(a->token)) return errextrawords;

    std::string search(reinterpret_cast<const char*>(derefread(searchhand)), std::size_t(GetHandleSize(searchhand)));
    while (!search.empty() && search.back() == '\0') search.pop_back();
    const UInt8* s = reinterpret_cast<const UInt8*>(search.data());
    const SInt32 n = SInt32(search.size());

    findcurrent(s, n, mode);
    if (!interp().find.incard) {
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
        // The cards after this one, then those before it, a batch at a time:
        // a card whose stored record lacks a text every match needs is passed
        // over without being read into the cache.
        std::vector<SInt32> order;
        for (SInt32 i = here + 1; i <= count; ++i) order.push_back(i);
        for (SInt32 i = 1; i < here; ++i) order.push_back(i);
        const std::vector<std::string> needed = neededtexts(s, n, mode);
        std::vector<bool> possible;
        bool stop = false;
        for (std::size_t first = 0, batch = 32; first < order.size() && !stop; first += batch, batch *= 2) {
            batch = std::min<std::size_t>(batch, 4096);
            const std::span<const SInt32> cards(order.data() + first, std::min(batch, order.size() - first));
            couldmatch(cards, needed, &possible);
            for (std::size_t k = 0; k < cards.size() && !stop; ++k) {
                if (possible[k]) {
                    stop = tryone(cards[k]);
                } else if (SInt16 err = isabort(0)) {
                    status = err;
                    stop = true;
                }
            }
        }
        restorebacktexts(w);
        if (status) {
            interp().find.incard = 0;
            return status;
        }
        if (!found) {
            interp().find.hand = Handle();
            findcurrent(s, n, mode);
            if (!interp().find.incard) {
                // Quiet for a statement of a running handler, which reads the
                // result; a find sent by itself (a line of the message box, a
                // launch argument, "do", "send") sounds the alert.
                const level* top = toplevel();
                if (!top || top->mode != sendstatement) VLBeep();
                return stringtohand(resultstr(resultnotfound), mainglobals.result) ? errnomemory : 0;
            }
        } else {
            const SInt16 kept = interp().find.incard;
            const SInt32 beg = interp().find.beg, end = interp().find.end;
            const SInt16 off = interp().find.off;
            form destination{};
            destination.card.kind = selnumber;
            destination.card.value = found;
            const SInt16 err = gotowindow(&destination);
            disposeform(&destination);
            if (err) {
                interp().find.incard = 0;
                return err == statmoved ? 0 : err;
            }
            interp().find.incard = kept, interp().find.beg = beg, interp().find.end = end, interp().find.off = off;
        }
    }
    showmatch();
    return 0;
}
