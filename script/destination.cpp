/*
 * Turns the words that name a card, background, window, project or menu into numbers and then into
 * loaded records. For cards, buildform parses the phrase into a form through viewcard and
 * viewstack, formtonums finds or opens the project and works out window and card numbers, and
 * lowcard fills the reference's location. Menus take the parallel path buildtray, traytonums,
 * lowmenu. Missing levels default to what is open on screen where possible. Records taken with
 * objtake must be given back on each failing path, and a project opened for a destination that
 * then fails is closed again.
 */
#include "script/destination.h"

#include "card/scrollbars.h"
#include "files/forms.h"
#include "files/locate.h"
#include "files/paths.h"
#include "files/volumes.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/misc.h"
#include "foundation/namekey.h"
#include "foundation/nomemory.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "platform/memory.h"
#include "script/eval.h"
#include "script/objtake.h"
#include "script/operands.h"
#include "script/partlookup.h"
#include "shell/menubar.h"
#include "state/mainglobals.h"
#include "storage/directory.h"
#include "storage/fieldtext.h"
#include "storage/packing.h"
#include "storage/recfields.h"
#include "storage/records.h"
#include "storage/star.h"
#include "storage/vir.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Record numbers of a project's window index and menu index; record 0 is taken elsewhere here as
// the head.
constexpr SInt32 windowindex = 1;
constexpr SInt32 menuindex = 2;

// The first record a lookup could not read. The lookup answers its error
// (the project is damaged, or its disk failed), not the "no such object"
// of an entry that is not there, which would hide the damage; once one
// read failed, the lookup reads nothing more.
struct readfailure {
    OSErr err = noErr;
    // Whether a directory or record-cache status is a failure to read (kept):
    // 0 is found, 1 a directory call's "no such entry".
    bool failed(int status) {
        if (status == 0 || status == 1) return false;
        // The earliest error is the one reported; a later one does not replace it.
        if (!err) err = OSErr(status);
        return true;
    }
};

// A directory call's status that is not 0: its "no such entry" (1) as the
// lookup's own error, a failure to read as it is.
SInt16 missingor(int status, SInt16 missing) { return status == 1 ? missing : SInt16(status); }

// Whether a directory call that reads entry i (unless a read failed
// before) found it; a failure to read goes to failure.
template <class Read> bool found(readfailure& failure, Read read) {
    // pick cannot be told to stop, so after a failed read its loop runs on to the end with this
    // test answering false and no further disk access. Callers must therefore look at failure.err
    // before they trust the position.
    if (failure.err) return false;
    const int status = read();
    failure.failed(status);
    return status == 0;
}

// The name text of a level as a length-prefixed string and its name key.
struct wantedname {
    Str255 text;
    std::uint32_t key = 0;
    explicit wantedname(Handle name) {
        handtostring(name, text);
        getkey(text, &key);
    }
    // A directory entry's key, then the record's own name.
    bool matches(starfile* project, UInt32 entrykey, UInt32 record, readfailure& failure) const {
        // Comparing keys first means a record's name is read from the project just for entries
        // whose key agrees. Different names may share a key, so the name itself still decides.
        if (entrykey != key || failure.err) return false;
        Str255 name;
        if (failure.failed(namevir(project, SInt32(record), name))) return false;
        return myequalstring(name, text) != 0;
    }
};

SInt32 randomto(SInt32 n) {
    SInt32 r = 1;
    randomrange(n, &r);
    return r;
}

// The 1-based position a selector picks among n entries, or 0 for none.
// idof and matches tell an entry's ID and whether it has the wanted name.
template <class IdOf, class Matches>
SInt32 pick(const formpart& selector, SInt32 n, IdOf idof, Matches matches) {
    // With nothing to pick from, the result is 0 for all selectors, which also keeps "last" and
    // "any" from naming an entry that does not exist.
    if (n < 1) return 0;
    const SInt32 v = selector.value;
    switch (selector.kind) {
    case sellast: return n;
    // Of 5 entries the middle is 5 / 2 + 1 = 3; of 4 it is also 3, the later of the two central
    // ones; of 1 it is 1.
    case selmiddle: return n / 2 + 1;
    case selany: return randomto(n);
    // Here v is the current position, and stepping off the front wraps to the end: with n = 5, v =
    // 3 gives 2 and v = 1 gives 5. A current position of 0, meaning none, also gives the last
    // entry.
    case selprev: return v - 1 >= 1 && v - 1 <= n ? v - 1 : n;
    // The mirror of the case above: with n = 5, v = 5 wraps to 1, and v = 0 gives 1.
    case selnext: return v + 1 >= 1 && v + 1 <= n ? v + 1 : 1;
    case selnumber: return v >= 1 && v <= n ? v : 0;
    case selid:
        // The search runs upwards, so of several entries with the same name the lowest position
        // wins.
        for (SInt32 i = 1; i <= n; ++i)
            if (idof(i) == UInt32(v)) return i;
        return 0;
    case selname:
        for (SInt32 i = 1; i <= n; ++i)
            if (matches(i)) return i;
        return 0;
    default: return 0;
    }
}

windrec windowfields(Handle window) {
    // A handle of another kind, or one too short to hold the record, yields a default record
    // instead of a read past its end. The result is a copy, so callers hold no pointer into a
    // block that may move.
    if (recordkind(window) != kindwind || GetHandleSize(window) < Size(sizeof(windrec))) return windrec{};
    return loadrec<windrec>(deref(window));
}

UInt32 indexcount(Handle index) {
    // An index that is not a proper library record counts as empty, so a lookup in it finds
    // nothing rather than failing here.
    if (recordkind(index) != kindlib || GetHandleSize(index) < Size(sizeof(librec))) return 0;
    return loadrec<librec>(deref(index)).count;
}

// The 1-based position a selector picks in a window or menu index, or 0;
// an entry that could not be read goes to failure.
SInt32 pickentry(starfile* sf, Handle index, const formpart& selector, readfailure& failure) {
    // An entry that cannot be read gets the ID 0 or a failed match, so the returned position means
    // something just when failure.err is clear.
    wantedname wanted(selector.name);
    return pick(
        selector, SInt32(indexcount(index)),
        [&](SInt32 i) {
            book b;
            return found(failure, [&] { return getbook(sf, index, i, &b); }) ? b.id : UInt32(0);
        },
        [&](SInt32 i) {
            book b;
            return found(failure, [&] { return getbook(sf, index, i, &b); }) &&
                   wanted.matches(sf, b.namekey, b.record, failure);
        });
}

// The open project with this path or file name.
starfile* openbytext(Handle name, bool path) {
    const std::string wanted(reinterpret_cast<const char*>(deref(name)), std::size_t(GetHandleSize(name)));
    for (starfile* p = mainglobals.projlist; p; p = p->next) {
        if (path) {
            // Paths must agree byte for byte, while file names go through myequalstring. Two open
            // projects with the same file name are told apart by path alone; by name, the first in
            // projlist is taken.
            if (p->path == wanted) return p;
        } else {
            Str255 s;
            handtostring(name, s);
            if (myequalstring(p->name, s)) return p;
        }
    }
    return nullptr;
}

// Opens a located project file; 0 with the project, or an error number.
SInt16 openproject(const formpart& level, UInt16 asshared, starfile** project) {
    Str255 name;
    handtostring(level.name, name);
    // A located project level uses its fields differently from the other levels: kind holds the
    // volume reference and directory the folder, as hasfile stores them. Calling this with a level
    // that has not been located would open the wrong place.
    const SInt16 vref = level.kind;
    const SInt32 dirid = SInt32(level.directory);
    if (OSErr code = verifystar(vref, dirid, name); code != verifyok) return verifystr(code);
    auto* sf = new starfile{};
    // The global names the project before openvir runs, so the failure paths below must clear it
    // before sf goes away, or it would point at freed memory.
    if (asshared) mainglobals.shareproj = sf;
    // A file that passed the check but cannot be opened is reported like a
    // failed check rather than ending the player.
    if (OSErr err = openvir(vref, dirid, name, sf)) {
        if (mainglobals.shareproj == sf) mainglobals.shareproj = nullptr;
        delete sf;
        return verifystr(err);
    }
    if (checkpassword() != noErr) {
        if (mainglobals.shareproj == sf) mainglobals.shareproj = nullptr;
        // By now openvir has succeeded, so the project is closed through dumpfile; the plain
        // delete above serves a project that did not open.
        dumpfile(sf);
        return errpassword;
    }
    *project = sf;
    return 0;
}

// The project of a destination's project level, opening it when needed.
SInt16 projectof(formpart* level, UInt16 asshared, bool bookkeeping, starfile** project, bool* opened) {
    *opened = false;
    UInt16 found = 0;
    if (SInt16 err = hasfile(level, &found, project)) return err;
    // The opened flag stays false for a project that was already open, which is what keeps
    // failopened from closing it under its other users.
    if (found) return 0;
    // Without bookkeeping the project is not opened as shared, whatever asshared says, because the
    // shared head would not be recorded below either.
    if (SInt16 err = openproject(*level, bookkeeping ? asshared : 0, project)) return err;
    *opened = true;
    if (bookkeeping) {
        if (asshared) {
            Handle head;
            // The head record is not given back here, since mainglobals.sharehead keeps its
            // handle.
            if (objtake(*project, 0, &head) == noErr) mainglobals.sharehead = head;
        }
        addir(level->kind, level->directory);
    }
    return 0;
}

// Closes a project opened for a destination that failed.
SInt16 failopened(bool opened, starfile* project, SInt16 err) {
    // Returns the error it was given, so a caller can undo the opening and leave in one return
    // statement.
    if (opened) dumpfile(project);
    return err;
}

// The open window of the project and number showing a card of background
// record backrec (any card when backrec is 0); false when there is none.
bool windowshowing(starfile* project, SInt32 windnum, UInt32 backrec, windloc* out) {
    // The lookup goes into a local copy, so the caller's windloc is not touched when the answer is
    // false.
    windloc w;
    if (!haswind(project, windnum, &w)) return false;
    if (backrec && UInt32(w.backrec) != backrec) return false;
    *out = w;
    return true;
}

// The card position of the card level within the whole window.
SInt16 cardinwindow(starfile* project, Handle window, SInt32 windnum, formpart& card, SInt32* cardpos) {
    const SInt32 n = SInt32(windowfields(window).cardcount);
    if (card.kind == selnone) {
        // With no card named, the card shown by the open window is meant, or card 1 when that
        // window is not open. The choice is written into the caller's selector as an ordinary
        // number and then checked like one.
        windloc w;
        card.kind = selnumber;
        card.value = haswind(project, windnum, &w) ? w.cardpos : 1;
    }
    if (n < 1) return errnocards;
    // thisvalue is handed on unresolved for lowcard to compare with the open window. It has to be
    // caught before pick, which would take it for an ordinary card number.
    if (card.kind == selnumber && card.value == thisvalue) {
        *cardpos = thisvalue;
        return 0;
    }
    wantedname wanted(card.name);
    readfailure failure;
    const SInt32 pos = pick(
        card, n,
        [&](SInt32 i) {
            UInt32 id = 0;
            return found(failure, [&] { return getcardwordusernum(project, window, i, &id); }) ? id : UInt32(0);
        },
        [&](SInt32 i) {
            word w;
            return found(failure, [&] { return getword(project, window, i, &w); }) &&
                   wanted.matches(project, w.cardkey, w.card, failure);
        });
    // The read error is tested before the position, because a search that broke off also ends
    // without a match and would otherwise be reported as a missing card.
    if (failure.err) return failure.err;
    if (pos < 1) return errnocard;
    *cardpos = pos;
    return 0;
}

// The background record id the background level names.
SInt16 backgroundof(starfile* project, Handle window, SInt32 windnum, const formpart& back, UInt32* backrec) {
    const windrec w = windowfields(window);
    const SInt32 cards = SInt32(w.cardcount);
    if (back.kind == selnumber && back.value == thisvalue) {
        windloc open;
        // "This background" has a meaning just for a window on screen; with the window closed
        // there is no current card to take it from.
        if (!haswind(project, windnum, &open)) return errnocard;
        *backrec = UInt32(open.backrec);
        return 0;
    }
    // Backgrounds are reached through the card entries, so an ID or a name is searched card by
    // card, and the first card whose background fits settles it.
    if (back.kind == selid || back.kind == selname) {
        wantedname wanted(back.name);
        readfailure failure;
        for (SInt32 i = 1; i <= cards; ++i) {
            word wd;
            if (const int status = getword(project, window, i, &wd)) return missingor(status, errnobackground);
            if (back.kind == selid ? wd.backid == UInt32(back.value)
                                   : wanted.matches(project, wd.backkey, wd.back, failure)) {
                *backrec = wd.back;
                return 0;
            }
            if (failure.err) return failure.err;
        }
        return errnobackground;
    }
    // IDs and names were dealt with above, so the two callbacks are placeholders that match
    // nothing. The other selectors give an ordinal among the backgrounds: "last" of 3 gives 3, and
    // backnumtoid turns that into a record.
    const SInt32 number = pick(
        back, SInt32(w.backcount), [](SInt32) { return UInt32(0); }, [](SInt32) { return false; });
    if (number < 1) return errnobackground;
    return backnumtoid(project, window, number, backrec);
}

// The card position of a card level counted among the cards of a background.
SInt16 cardinbackground(starfile* project, Handle window, UInt32 backrec, formpart& card, SInt32* cardpos) {
    const SInt32 cards = SInt32(windowfields(window).cardcount);
    // The two lists run in parallel: entry k of positions is the window position of the card whose
    // directory entry is words[k]. Together they map a number within the background to a number
    // within the window.
    std::vector<word> words;
    std::vector<SInt32> positions;
    for (SInt32 i = 1; i <= cards; ++i) {
        word wd;
        if (const int status = getword(project, window, i, &wd)) {
            // No such entry ends the list early and the cards gathered so far are used; any other
            // status is a failed read and ends the lookup.
            if (status == 1) break;
            return SInt16(status);
        }
        if (wd.back != backrec) continue;
        words.push_back(wd);
        positions.push_back(i);
    }
    const SInt32 m = SInt32(positions.size());
    if (m < 1) return errnocard;
    // The value of "next" and "prev" is a position in the window, not in the background, so it is
    // first clamped to 1..cards. With the background's cards at positions 2, 5 and 9, next from 5
    // is 9, next from 9 wraps to 2, and prev from 4 is 2.
    if (card.kind == selnext || card.kind == selprev) {
        // From a position in the window: the next (or previous) card of the
        // background, wrapping around.
        const SInt32 from = card.value < 1 ? 1 : card.value > cards ? cards : card.value;
        if (card.kind == selnext) {
            for (SInt32 k = 0; k < m; ++k)
                if (positions[std::size_t(k)] > from) return *cardpos = positions[std::size_t(k)], 0;
            return *cardpos = positions.front(), 0;
        }
        for (SInt32 k = m - 1; k >= 0; --k)
            if (positions[std::size_t(k)] < from) return *cardpos = positions[std::size_t(k)], 0;
        return *cardpos = positions.back(), 0;
    }
    wantedname wanted(card.name);
    readfailure failure;
    // The remaining selectors count within the background, and k is turned back into a window
    // position: with cards at 2, 5 and 9, "card 2" is position 5.
    const SInt32 k = pick(
        card, m, [&](SInt32 i) { return words[std::size_t(i - 1)].cardid; },
        [&](SInt32 i) {
            const word& wd = words[std::size_t(i - 1)];
            return wanted.matches(project, wd.cardkey, wd.card, failure);
        });
    if (failure.err) return failure.err;
    if (k < 1) return errnocard;
    *cardpos = positions[std::size_t(k - 1)];
    return 0;
}

// Takes the card and background records of a card's directory entry into
// the location, with the card's background texts in the background's parts.
SInt16 takecard(starfile* sf, const word& wd, SInt32 cardpos, windloc* l) {
    // Both records are taken and their kinds checked before the location is written, so a failure
    // leaves l as it was and holds no record.
    Handle card, back;
    if (OSErr err = objtake(sf, SInt32(wd.card), &card)) return err;
    if (recordkind(card) != kindcard) {
        // The record was taken successfully even though it is of the wrong kind, so it must still
        // be given back.
        objgive(sf, SInt32(wd.card));
        return errnocard;
    }
    if (OSErr err = objtake(sf, SInt32(wd.back), &back)) {
        objgive(sf, SInt32(wd.card));
        return err;
    }
    if (recordkind(back) != kindback) {
        objgive(sf, SInt32(wd.back));
        objgive(sf, SInt32(wd.card));
        return errnocard;
    }
    l->cardpos = cardpos;
    l->cardrec = SInt32(wd.card);
    l->cardid = SInt32(wd.cardid);
    l->card = card;
    l->cardspots = partlistof(card);
    l->backrec = SInt32(wd.back);
    l->backid = SInt32(wd.backid);
    l->back = back;
    l->backspots = partlistof(back);
    // The location may start as a copy of an open window's, so its color tables are cleared first;
    // otherwise the reference would go on using those of the card on screen.
    l->cardclut = l->backclut = Handle();
    if (mainglobals.colorworld) {
        getclut(sf, clutidof(card), &l->cardclut);
        getclut(sf, clutidof(back), &l->backclut);
    }
    // Overwrites the texts in the background's part list, which an open window may share. The
    // caller must have saved that window's texts before coming here.
    loadbacktexts(*l, l->backspots, card);
    // Cleared for the same reason as the color tables: this card is not the one shown, so it must
    // not carry the window and scroll bars of a copied location.
    l->window = WindowRef();
    l->hscroll = l->vscroll = ControlRef();
    l->tool = 100;
    l->editback = 0;
    return 0;
}

// An ordinal word before a noun ("first" ... "tenth", "last", "middle",
// "any") as the selector; false for any other word.
bool ordinal(UInt16 lead, formpart* selector) {
    if (lead >= tkfirst && lead <= tktenth) {
        selector->kind = selnumber;
        // The ordinal tokens are consecutive, so the number is the token less 7000: token 7003
        // gives 3.
        selector->value = SInt32(lead) - 7000;
    } else if (lead == tklast) {
        selector->kind = sellast;
    } else if (lead == tkmiddle) {
        selector->kind = selmiddle;
    } else if (lead == tkany) {
        selector->kind = selany;
    } else {
        return false;
    }
    return true;
}

// The selector after a noun with no ordinal before it, read from tokens[*at]
// on: the bare noun ending the statement picks fallback().
template <class Fallback>
SInt16 nounselector(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* at, formpart* selector,
                    Fallback fallback) {
    // fallback is called just in this case, so the lookup of the current card, background or
    // window is skipped when a selector follows the noun.
    if (atend(tokens[*at].token)) {
        selector->kind = selnumber;
        selector->value = fallback();
        return 0;
    }
    SInt32 used = 0;
    // viewselector counts from the token it was given, so its count is added to *at; on an error
    // *at stays where it was.
    if (SInt16 err = viewselector(h, tokens + *at, text, vars, &used, selector)) return err;
    *at += used;
    return 0;
}

// The current background's number for "prev" and "next"; 0 without a window.
SInt32 currentbacknumber() {
    const windloc& w = mainglobals.curwind;
    // The 0 works as a position for pick: "next" from it gives background 1 and "prev" gives the
    // last one.
    SInt32 number = 0;
    // the number stays 0 when the background is not found
    if (w.proj && w.wind) (void)backidtobacknum(w.proj, w.wind, UInt32(w.backid), &number);
    return number;
}

} // namespace

// Reads one level of a destination: an optional lead word, the noun, and a selector if no lead
// word came first. Unless atstart is set, an "of" must come before it. Tokens that are no such
// level are not an error: the count stays 0 and the level levelnone, so the caller can read the
// same tokens as something else.
SInt16 viewcard(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, UInt16* level,
                formpart* selector, UInt16 atstart) {
    *count = 0;
    *level = levelnone;
    *selector = formpart{};
    SInt32 i = 0;
    if (!atstart) {
        if (tokens[0].token != tkof) return 0;
        i = 1;
    }
    const UInt16 lead = tokens[i].token;
    const bool relative = lead == tkprev || lead == tknext;
    bool leading = true;
    if (relative)
        selector->kind = lead == tkprev ? selprev : selnext;
    else if (lead == tkthis)
        selector->kind = selnumber;
    else
        leading = ordinal(lead, selector);
    const SInt32 noun = leading ? i + 1 : i;
    UInt16 kind;
    switch (tokens[noun].token) {
    case tkcard: kind = levelcard; break;
    case tkbackground: kind = levelback; break;
    case tkwindow: kind = levelwind; break;
    default:
        *selector = formpart{};
        // A lead word may already have filled the selector although no fitting noun follows, as in
        // "this project". The selector is emptied and no token counted, which leaves the phrase to
        // viewstack.
        return 0;
    }
    i = noun + 1;
    // The current card position, background number or window number.
    auto current = [kind]() -> SInt32 {
        const windloc& w = mainglobals.curwind;
        return kind == levelcard ? w.cardpos : kind == levelback ? currentbacknumber() : w.windid;
    };
    // The value of "this" can be set just now that the noun is known: a window gets its real
    // number, while a card or background gets thisvalue, resolved later against the window the
    // destination names.
    if (lead == tkthis)
        selector->value = kind == levelwind ? SInt32(mainglobals.curwind.windid) : thisvalue;
    else if (relative)
        selector->value = current();
    if (!leading)
        if (SInt16 err = nounselector(h, tokens, text, vars, &i, selector, current)) return err;
    *level = kind;
    *count = i;
    return 0;
}

// Reads the project part of a destination. "This project", or "project" with nothing after it,
// leaves the selector without a name, which hasfile takes as the current window's project. A name
// handle left in the selector belongs to the caller.
SInt16 viewstack(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, formpart* selector) {
    *count = 0;
    *selector = formpart{};
    if (tokens[0].token == tkthis) {
        if (tokens[1].token != tkproject) return errsyntax;
        *count = 2;
        return 0;
    }
    SInt32 i = 0;
    if (tokens[0].token == tkproject) {
        if (atend(tokens[1].token)) {
            *count = 1;
            return 0;
        }
        i = 1;
    }
    fred value{};
    SInt32 used = 0;
    // The name may be any factor, such as a quoted string or a variable; an unquoted file name
    // shows itself by failing as an unknown variable.
    SInt16 err = factor(h, tokens + i, text, vars, &used, &value);
    Handle name;
    if (err == errnovariable) {
        // An unknown word: the rest of the statement is the name as written.
        if (SInt16 e = grabytes(tokens + i, text, &used, &name)) return e;
    } else if (err) {
        return err;
    } else {
        err = fredtotexthand(&value, &name);
        // The evaluated value is released before the status is tested, so a failed conversion does
        // not leave it behind.
        disposfred(&value);
        if (err) return err;
    }
    i += used;
    // An empty name is dropped, so the selector keeps no handle and means the current project, as
    // if no name had been given.
    if (GetHandleSize(name) > 0)
        selector->name = name;
    else
        DisposeHandle(name);
    *count = i;
    return 0;
}

// Reads the levels in the order card, background, window, project, each of them optional. "Card 3
// of window 2" fills card and wind and leaves back and proj empty. On an error, parts already
// stored stay in the form, which the caller disposes.
SInt16 buildform(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, form* destination,
                 UInt16 atstart) {
    *count = 0;
    destination->card.kind = destination->back.kind = destination->wind.kind = destination->proj.kind = 0;
    destination->proj.name = Handle();
    SInt32 i = 0;
    UInt16 level = levelnone;
    formpart part{};
    SInt32 used = 0;
    if (SInt16 err = viewcard(h, tokens, text, vars, &used, &level, &part, atstart)) return err;
    bool any = false;
    // Moves the level just read into its slot and reads the next one. part is emptied after the
    // copy so that its name handle has a single owner, and i advances before used is overwritten.
    auto store = [&](formpart& slot) -> SInt16 {
        slot = part;
        part = formpart{};
        any = true;
        i += used;
        return viewcard(h, tokens + i, text, vars, &used, &level, &part, 0);
    };
    if (level == levelcard)
        if (SInt16 err = store(destination->card)) return err;
    if (level == levelback)
        if (SInt16 err = store(destination->back)) return err;
    if (level == levelwind) {
        destination->wind = part;
        part = formpart{};
        any = true;
        i += used;
    }
    // A level out of order, such as a card after a background, matches no slot: its part is
    // released here and its tokens are not added to i.
    disposeformpart(&part);
    // A project is read after a further "of", or straight away when the phrase is at its start and
    // no other level was found.
    if (tokens[i].token == tkof || (!any && atstart)) {
        const SInt32 skip = tokens[i].token == tkof ? 1 : 0;
        if (SInt16 err = viewstack(h, tokens + i + skip, text, vars, &used, &destination->proj)) return err;
        i += skip + used;
    }
    *count = i;
    return 0;
}

// Volume, folder and name together identify a file, so projects of the same name in different
// folders are kept apart.
starfile* openbyidentity(SInt16 vref, SInt32 dirid, ConstStr255Param name) {
    for (starfile* p = mainglobals.projlist; p; p = p->next)
        if (p->vrefnum == vref && p->parentdirid == dirid && myequalstring(p->name, name)) return p;
    return nullptr;
}

// Tells whether the level's project is open. A result of 0 with *found 0 means that the level now
// holds volume, folder and name, ready for openproject. A level with neither location nor name
// stands for the current window's project.
SInt16 hasfile(formpart* level, UInt16* found, starfile** project) {
    *found = 0;
    if (level->kind != 0) {
        Str255 name;
        handtostring(level->name, name);
        if ((*project = openbyidentity(level->kind, SInt32(level->directory), name))) *found = 1;
        return 0;
    }
    if (!level->name) {
        *project = mainglobals.curwind.proj;
        *found = *project ? 1 : 0;
        return *project ? 0 : errcancelled;
    }
    const bool path = handispath(level->name);
    // resolvepath works on the level's own handle, so the comparison below and the search for the
    // file see the resolved path.
    if (path) resolvepath(level->name);
    if ((*project = openbytext(level->name, path))) {
        *found = 1;
        return 0;
    }
    // Not open: locate the file (a project file, of any creator).
    SInt16 vref = 0;
    UInt32 dirid = 0;
    Str255 name;
    OSType type = FOUR_CHAR_CODE("MDOx"), creator = 0;
    if (!findfile(level->name, name, &vref, &dirid, &type, &creator)) return errcancelled;
    level->kind = vref;
    level->directory = dirid;
    // The name typed is replaced by the name of the file found. With volume and folder set as
    // well, later calls treat the level as located and skip the search.
    SetHandleSize(level->name, name[0]);
    if (MemError() == noErr) std::memcpy(deref(level->name), name + 1, name[0]);
    // A file this player has open already is that project, which no other
    // open may take (the check would find it busy).
    if ((*project = openbyidentity(vref, dirid, name))) {
        *found = 1;
        return 0;
    }
    // A file that fails the check is reported here, so after a search the caller goes on to open
    // just a file that passed.
    if (OSErr code = verifystar(vref, dirid, name); code != verifyok) return verifystr(code);
    return 0;
}

// Numbers backgrounds by first appearance among the window's cards. With the cards' backgrounds 7,
// 7, 4, 7, 9, number 1 is record 7, number 2 is 4 and number 3 is 9.
SInt16 backnumtoid(starfile* project, Handle window, SInt32 n, UInt32* backrec) {
    const windrec w = windowfields(window);
    // The list needs 4 bytes per background, 400 for 100 of them; this is asked for beforehand so
    // that a shortage comes back as an error.
    if (nomemory(std::int64_t(w.backcount) * 4)) return errnomemory;
    std::vector<UInt32> seen;
    for (UInt32 pos = 1; pos <= w.cardcount; ++pos) {
        word wd;
        if (const int status = getword(project, window, SInt32(pos), &wd)) return missingor(status, errnobackground);
        bool known = false;
        for (UInt32 b : seen) known = known || b == wd.back;
        if (known) continue;
        seen.push_back(wd.back);
        // Reading stops at the nth distinct background. If the cards run out first, the number is
        // too high and the lookup fails below.
        if (SInt32(seen.size()) == n) {
            *backrec = wd.back;
            return 0;
        }
    }
    return errnobackground;
}

// Resolves a parsed form from the outside in: project, window, then card, as each is looked up in
// the one before. Defaults are written into the form. The three results are set just on success,
// and *cardpos may be thisvalue.
SInt16 formtonums(form* destination, starfile** project, SInt32* cardpos, SInt32* windnum, UInt16 asshared) {
    starfile* sf = nullptr;
    bool opened = false;
    if (SInt16 err = projectof(&destination->proj, asshared, true, &sf, &opened)) return err;

    formpart& wl = destination->wind;
    // The first window, or any: what opening a project asks for.
    const bool anywindow = wl.kind == selnone || (wl.kind == selnumber && wl.value == 1);
    // With no window named, the current window is meant if it belongs to this project, otherwise
    // the project's open window with the lowest number, otherwise window 1. With windows 4 and 2
    // open, 2 is chosen.
    if (wl.kind == selnone) {
        wl.kind = selnumber;
        if (sf == mainglobals.curwind.proj) {
            wl.value = mainglobals.curwind.windid;
        } else {
            wl.value = 0;
            const windloc* w = derefas<windloc>(mainglobals.windlist);
            for (SInt16 i = 0; w && i < mainglobals.windcount; ++i)
                if (w[i].proj == sf && (wl.value == 0 || w[i].windid < wl.value)) wl.value = w[i].windid;
            if (wl.value == 0) wl.value = 1;
        }
    }

    Handle index;
    if (OSErr err = objtake(sf, windowindex, &index)) return failopened(opened, sf, err);
    readfailure failure;
    const SInt32 number = pickentry(sf, index, wl, failure);
    book entry{};
    const bool haveentry = number >= 1 && found(failure, [&] { return getbook(sf, index, number, &entry); });
    // A project without any window has no card to go to, and says so.
    const bool nowindows = anywindow && indexcount(index) == 0;
    // Both the entry and the count have been read, so the index is given back before the checks,
    // and none of the error returns below has to release it.
    objgive(sf, windowindex);
    if (failure.err) return failopened(opened, sf, failure.err);
    if (nowindows) return failopened(opened, sf, errnocards);
    if (!haveentry) return failopened(opened, sf, errnowindow);
    Handle window;
    if (OSErr err = objtake(sf, SInt32(entry.record), &window)) return failopened(opened, sf, err);
    if (recordkind(window) != kindwind) {
        objgive(sf, SInt32(entry.record));
        return failopened(opened, sf, errnowindow);
    }

    SInt16 err = 0;
    SInt32 pos = 0;
    // Without a background the card is counted in the whole window; with one, among that
    // background's cards alone.
    if (destination->back.kind == selnone) {
        err = cardinwindow(sf, window, number, destination->card, &pos);
    } else if (windowfields(window).cardcount < 1) {
        err = errnocards;
    } else {
        UInt32 backrec = 0;
        err = backgroundof(sf, window, number, destination->back, &backrec);
        if (!err) {
            windloc open;
            formpart& card = destination->card;
            // A background without a card means the card on screen if it has that background,
            // otherwise the background's first card. In the first case card.kind stays selnone,
            // which tells the test below that pos is already settled.
            if (card.kind == selnone) {
                if (windowshowing(sf, number, backrec, &open)) {
                    pos = open.cardpos;
                } else {
                    card.kind = selnumber;
                    card.value = 1;
                }
            }
            if (card.kind != selnone) err = cardinbackground(sf, window, backrec, card, &pos);
        }
    }
    // Given back on success too, as just numbers are returned; lowcard takes the record again if
    // it needs it.
    objgive(sf, SInt32(entry.record));
    if (err) return failopened(opened, sf, err);
    *project = sf;
    *cardpos = pos;
    *windnum = number;
    return 0;
}

// Loads the card a phrase names into ref->location. A null ref asks just whether the card can be
// reached, and nothing stays taken for it. Otherwise ref->held records what was taken for this
// reference: nothing for the card on screen, the card for another card of an open window, card and
// window when the window is closed.
SInt16 lowcard(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, objread* ref, UInt16 atstart) {
    *count = 0;
    form destination{};
    starfile* sf = nullptr;
    SInt32 cardpos = 0, windnum = 0;
    SInt16 err = buildform(h, tokens, text, vars, count, &destination, atstart);
    if (!err) err = formtonums(&destination, &sf, &cardpos, &windnum, 0);
    // The numbers replace the form from here on, so its name handles are released whether or not
    // the lookup worked.
    disposeform(&destination);
    if (err) return err;

    windloc open;
    if (haswind(sf, windnum, &open)) {
        // The card on screen is used through the window's own live records, so nothing is loaded.
        if (cardpos == thisvalue || cardpos == open.cardpos) {
            if (ref) ref->location = open;
            return 0;
        }
        if (!ref) return 0;
        // Starting from the open window's location keeps its project, window record and number;
        // takecard then replaces the card and background fields.
        windloc l = open;
        word wd;
        if (const int status = getword(sf, open.wind, cardpos, &wd)) return missingor(status, errnocard);
        // Asks for room for three times the card's size, 6000 bytes for a size of 2000, before
        // anything of the open window is changed.
        if (nomemory(3 * std::int64_t(wd.size))) return errnomemory;
        // The shared background part list now shows the target card's texts;
        // the open window's own are saved into its card first.
        if (UInt8* p = deref(open.card); p && GetHandleSize(open.card) >= Size(sizeof(cardrec))) {
            cardrec c = loadrec<cardrec>(p);
            if (!c.backtext) {
                c.backtext = NewHandle(0);
                // The new handle goes into the record before getbacktext runs, so the card already
                // owns it if that call fails. The block is dereferenced afresh because NewHandle
                // may have moved it.
                storerec(deref(open.card), c);
            }
            if (OSErr err = getbacktext(open.backspots, c.backtext)) return err;
            // The call takes the address of the handle and may put another one there, so the
            // result is stored back into the card.
            Handle alts = c.alts;
            getbacktextextras(open.backspots, &alts);
            c.alts = alts;
            storerec(deref(open.card), c);
        }
        if (SInt16 e = takecard(sf, wd, cardpos, &l)) return e;
        ref->location = l;
        ref->held = heldcard;
        return 0;
    }

    // The window is not open: the reference takes what it reaches.
    if (cardpos == thisvalue) {
        dumpfile(sf);
        return errnocard;
    }
    windloc l{};
    l.proj = sf;
    Handle head, index, window;
    // Head, window index and window record are taken in turn, and a failure gives back those taken
    // before it along with the project.
    if (OSErr err = objtake(sf, 0, &head)) {
        dumpfile(sf);
        return err;
    }
    if (OSErr err = objtake(sf, windowindex, &index)) {
        objgive(sf, 0);
        dumpfile(sf);
        return err;
    }
    book entry{};
    const int found = getbook(sf, index, windnum, &entry);
    if (const OSErr err = found ? OSErr(missingor(found, errnowindow)) : objtake(sf, SInt32(entry.record), &window)) {
        objgive(sf, windowindex);
        objgive(sf, 0);
        dumpfile(sf);
        return err;
    }
    // Usable just from here on, as it gives back all three records, the window's included.
    auto giveback = [&](SInt16 e) {
        objgive(sf, SInt32(entry.record));
        objgive(sf, 0);
        objgive(sf, windowindex);
        dumpfile(sf);
        return e;
    };
    word wd;
    if (const int status = getword(sf, window, cardpos, &wd)) return giveback(missingor(status, errnocard));
    if (nomemory(3 * std::int64_t(wd.size))) return giveback(errnomemory);
    // A check without a reference ends here: the card's entry exists and there is room to load it.
    if (!ref) return giveback(0);
    l.head = head;
    l.lib = index;
    l.windid = windnum;
    l.windrec = SInt32(entry.record);
    l.windidnum = SInt32(entry.id);
    l.wind = window;
    // On failure takecard has already given back its own records, so giveback deals with the other
    // three.
    if (SInt16 e = takecard(sf, wd, cardpos, &l)) return giveback(e);
    ref->location = l;
    // Nothing is given back on success: the records now belong to the reference, and these flags
    // say so.
    ref->held = heldcard | heldwindow;
    return 0;
}

// The menu counterpart of viewcard, with the same rule that tokens which do not fit leave the
// count at 0 without an error. A noun with nothing after it means number 1, not a current one.
SInt16 viewmenu(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, UInt16* kind,
                formpart* selector, UInt16 atstart) {
    *count = 0;
    *kind = levelnone;
    *selector = formpart{};
    SInt32 i = 0;
    if (!atstart) {
        if (tokens[0].token != tkof) return 0;
        i = 1;
    }
    const bool leading = ordinal(tokens[i].token, selector);
    const SInt32 noun = leading ? i + 1 : i;
    UInt16 k;
    if (tokens[noun].token == tkmenu)
        k = levelmenu;
    else if (tokens[noun].token == tkitem)
        k = levelitem;
    else {
        *selector = formpart{};
        return 0;
    }
    i = noun + 1;
    if (!leading)
        if (SInt16 err = nounselector(h, tokens, text, vars, &i, selector, [] { return SInt32(1); })) return err;
    *kind = k;
    *count = i;
    return 0;
}

// Reads "menu 2 of project x" or a project alone. With no menu named, the project is read from the
// first token at the start of a phrase and after "of" elsewhere; if neither applies, the count
// stays 0 and the location empty.
SInt16 buildtray(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, tray* location,
                 UInt16 atstart) {
    *count = 0;
    location->menu = formpart{};
    location->proj = formpart{};
    UInt16 kind = levelnone;
    formpart part{};
    SInt32 used = 0;
    if (SInt16 err = viewmenu(h, tokens, text, vars, &used, &kind, &part, atstart)) return err;
    SInt32 i = 0;
    bool project = false;
    if (kind == levelmenu) {
        location->menu = part;
        i = used;
        project = tokens[i].token == tkof;
        if (project) ++i;
    } else {
        // An item level has no place in a tray, so its selector is released and its tokens are
        // read again below as a project, if at all.
        disposeformpart(&part);
        if (atstart) {
            project = true;
        } else if (tokens[0].token == tkof) {
            project = true;
            i = 1;
        }
    }
    if (project) {
        if (SInt16 err = viewstack(h, tokens + i, text, vars, &used, &location->proj)) return err;
        i += used;
    }
    *count = i;
    return 0;
}

// Resolves a parsed tray to an open project and a menu position in its index. The project is
// opened without the bookkeeping for shared projects.
SInt16 traytonums(tray* location, starfile** project, SInt32* menunumber) {
    starfile* sf = nullptr;
    bool opened = false;
    if (SInt16 err = projectof(&location->proj, 0, false, &sf, &opened)) return err;
    formpart& ml = location->menu;
    // With no menu named, the project's lowest-numbered menu in the menu bar is meant, or menu 1
    // if it has none there: with its menus 5 and 3 in the bar, 3 is chosen.
    if (ml.kind == selnone) {
        ml.kind = selnumber;
        ml.value = 0;
        const menuline* lines = derefas<menuline>(currentline());
        for (SInt16 i = 0, n = currentnumlines(); lines && i < n; ++i)
            if (lines[i].project == sf && (ml.value == 0 || lines[i].number < ml.value)) ml.value = lines[i].number;
        if (ml.value == 0) ml.value = 1;
    }
    Handle index;
    if (OSErr err = objtake(sf, menuindex, &index)) return failopened(opened, sf, err);
    readfailure failure;
    const SInt32 number = pickentry(sf, index, ml, failure);
    // Given back before the checks, so the error returns need to deal with just the project.
    objgive(sf, menuindex);
    if (failure.err) return failopened(opened, sf, failure.err);
    if (number < 1) return failopened(opened, sf, errnomenu);
    *project = sf;
    *menunumber = number;
    return 0;
}

// Loads the menu a phrase names into ref->menu. A null ref just checks that the menu can be found.
SInt16 lowmenu(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, objread* ref, UInt16 atstart) {
    *count = 0;
    tray location{};
    starfile* sf = nullptr;
    SInt32 number = 0;
    SInt16 err = buildtray(h, tokens, text, vars, count, &location, atstart);
    if (!err) err = traytonums(&location, &sf, &number);
    disposetray(&location);
    if (err) return err;
    menuline line{};
    SInt16 at = 0;
    // A menu already in the bar is used through the bar's own line, marked by barflag 1, and no
    // record is taken for it.
    if (hasmenu(sf, number, &line, &at)) {
        if (ref) {
            ref->menu = line;
            ref->barflag = 1;
        }
        return 0;
    }
    if (!ref) {
        dumpfile(sf);
        return 0;
    }
    Handle index, menu;
    if (OSErr err = objtake(sf, menuindex, &index)) {
        dumpfile(sf);
        return err;
    }
    book entry{};
    const int found = getbook(sf, index, number, &entry);
    // The menu record is asked for just when its entry was found, so on either failure the index
    // is the one record to give back.
    if (const OSErr err = found ? OSErr(missingor(found, errnomenu)) : objtake(sf, SInt32(entry.record), &menu)) {
        objgive(sf, menuindex);
        dumpfile(sf);
        return err;
    }
    if (recordkind(menu) != kindmenu) {
        objgive(sf, SInt32(entry.record));
        objgive(sf, menuindex);
        dumpfile(sf);
        return errnomenu;
    }
    line.project = sf;
    // Index and menu record both stay taken for the reference, which heldmenu records; barflag 0
    // tells this line from one that lives in the menu bar.
    line.index = index;
    line.number = number;
    line.recid = entry.record;
    line.idnum = entry.id;
    line.menu = menu;
    line.items = menuitems(menu);
    ref->menu = line;
    ref->barflag = 0;
    ref->held = heldmenu;
    return 0;
}
