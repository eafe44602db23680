// The number function: counts of parts, cards, backgrounds, windows, menus,
// menu items, field objects, movies, monitors, open windows, menus in use and
// the chunks of a value.
#include "commands/funumbr.h"

#include "commands/funforms.h"
#include "commands/sysfun.h"
#include "foundation/atom.h"
#include "foundation/errors.h"
#include "foundation/misc.h"
#include "foundation/tokens.h"
#include "platform/memory.h"
#include "script/chunks.h"
#include "script/eval.h"
#include "script/objread.h"
#include "script/partlookup.h"
#include "shell/menubar.h"
#include "state/mainglobals.h"
#include "storage/directory.h"
#include "storage/records.h"
#include "storage/vir.h"

namespace {

// A handle that dereferences to nothing counts as 0, here and in the two functions below, so
// funumbr can ask about the current window without first testing for one.
UInt32 cardsof(Handle wind) {
    return deref(wind) ? loadrec<windrec>(deref(wind)).cardcount : 0;
}

UInt32 backsof(Handle wind) {
    return deref(wind) ? loadrec<windrec>(deref(wind)).backcount : 0;
}

UInt32 booksof(Handle lib) { return deref(lib) ? loadrec<librec>(deref(lib)).count : 0; }

// The menus of a project: the count of its menu index (record 2).
SInt16 menusof(starfile* project, SInt32* n) {
    *n = 0;
    // No project means no menus, not an error: the count stays 0 and funumbr answers 0.
    if (!project) return 0;
    Handle index{};
    if (OSErr err = getvir(project, 2, &index)) return SInt16(err);
    *n = SInt32(booksof(index));
    // The count is read before the record is given back. The putvir here pairs with the getvir
    // above, and its error becomes the result even though the count is already set.
    return SInt16(putvir(project, 2));
}

// The words that may follow "card" or "background". countedphrase tests with it, so the owner
// branch of funumbr can rely on one of these four coming next.
bool isclassword(int t) { return t == tkbtns || t == tkgrcs || t == tkfields || t == tkparts; }

} // namespace

// Looks at the second atom only after "this", "card" or "background". Thus "card" followed by
// "buttons" is counted, while "card" followed by a number is left to be read as an object.
bool countedphrase(const atom* atoms) {
    switch (atoms[0].token) {
    case tkmovies:
    case tkmonitors:
    case tkbackgrounds:
    case tkcards:
    case tkwds:
    case tkmenus:
    case tkobjects:
    case tkbtns:
    case tkgrcs:
    case tkfields:
    case tkparts:
    case tklines:
    case tkitems:
    case tkwords:
    case tkchars: return true;
    case tkthis: return atoms[1].token == tkwds || atoms[1].token == tkmenus;
    case tkcard:
    case tkbackground: return isclassword(atoms[1].token);
    default: return false;
    }
}

// Works through the atoms with c as the index of the next unread one, picks a counter by the first
// word of the phrase, and turns n into the answer at the end. Returns made before the last two
// lines leave both count and value untouched.
SInt16 funumbr(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    SInt32 c = 0;
    const bool the = atoms[0].token == tkthe;
    if (the) ++c;
    if (atoms[c].token != tknumberword) return errsyntax;
    ++c;
    bool paren = false;
    if (atoms[c].token == tkof) {
        ++c;
    } else if (atoms[c].token == tkleftparen) {
        // The parenthesis form is for the bare word: after "the" an "of" has to follow.
        if (the) return errbadparen;
        paren = true;
        ++c;
    } else {
        return errnoof;
    }
    SInt32 n = 0;
    bool closecheck = paren;
    const int word = atoms[c].token;
    // "this", "card" or "background" followed by what is not counted is a
    // phrase gone wrong; any other word is none the function knows.
    if (!countedphrase(atoms + c))
        return word == tkthis || word == tkcard || word == tkbackground ? errsyntax : errbadword;
    // An object after "of", parsed into ref; false when no "of" follows.
    heldref ref;
    // On true, c stands past the "of" and whatever scanobj used, and err must still be looked at.
    // On false, c has not moved, and the caller falls back on the current window or refuses.
    auto object = [&](SInt16* err) {
        if (atoms[c].token != tkof) return false;
        ++c;
        SInt32 used = 0;
        *err = scanobj(path, atoms + c, text, vars, &used, &ref.r);
        c += used;
        ref.taken = *err == 0;
        return true;
    };
    switch (word) {
    case tkmovies:
        ++c;
        n = mainglobals.moviecount;
        closecheck = false;
        break;
    case tkmonitors: {
        ++c;
        // Asks for display 1, 2, 3 and so on until one is missing. With two displays the calls for
        // 1 and 2 succeed, the call for 3 fails, and n stays 2.
        GDHandle device{};
        while (indextodevice(SInt16(n + 1), &device)) ++n;
        closecheck = false;
        break;
    }
    case tkbackgrounds:
    case tkcards: {
        ++c;
        SInt16 err = 0;
        if (!object(&err)) {
            n = SInt32(word == tkcards ? cardsof(mainglobals.curwind.wind) : backsof(mainglobals.curwind.wind));
            break;
        }
        // An object that has no cards is answered with 0, since n has not been changed yet; other
        // errors go back to the caller.
        if (err == errnocards) break;
        if (err) return err;
        const UInt16 k = ref.r.kind;
        if (k == objwind || k == objproj) {
            n = SInt32(word == tkcards ? cardsof(ref.r.location.wind) : backsof(ref.r.location.wind));
        } else if (k == objback && word == tkcards) {
            // The cards of one background are found by walking the cards of the window and
            // comparing the background record of each. If the cards have backgrounds 5, 7 and 5,
            // background 5 gives 2. A card that cannot be read ends the walk.
            const SInt32 total = SInt32(cardsof(ref.r.location.wind));
            for (SInt32 i = 1; i <= total; ++i) {
                struct word w{};
                if (getword(ref.r.location.proj, ref.r.location.wind, i, &w)) break;
                if (SInt32(w.back) == ref.r.location.backrec) ++n;
            }
        } else {
            return errsyntax;
        }
        break;
    }
    case tkwds: {
        ++c;
        SInt16 err = 0;
        if (!object(&err)) {
            n = SInt32(booksof(mainglobals.curwind.lib));
            break;
        }
        if (err) return err;
        if (ref.r.kind != objproj) return errsyntax;
        n = SInt32(booksof(ref.r.location.lib));
        break;
    }
    case tkmenus: {
        ++c;
        SInt16 err = 0;
        // The current window's project serves when no "of" follows; a named project replaces it.
        starfile* project = mainglobals.curwind.proj;
        if (object(&err)) {
            if (err) return err;
            if (ref.r.kind != objproj) return errsyntax;
            project = ref.r.location.proj;
        }
        if ((err = menusof(project, &n))) return err;
        break;
    }
    case tkobjects: {
        ++c;
        SInt16 err = 0;
        // There is no default owner here, unlike for cards or menus: the part has to be named.
        if (!object(&err)) return errnoof;
        if (err) return err;
        if (ref.r.kind != objpart) return errsyntax;
        n = countiotas(&ref.r);
        break;
    }
    case tkthis: {
        ++c;
        // countedphrase has let through only windows or menus after "this", so what is not the one
        // must be the other.
        n = atoms[c].token == tkwds ? SInt32(mainglobals.windcount) : currentnumlines();
        ++c;
        break;
    }
    case tkcard:
    case tkbackground:
    case tkbtns:
    case tkgrcs:
    case tkfields:
    case tkparts: {
        // With an owner word in front, the class is the atom after it; without one, word is itself
        // the class.
        int owner = 0, cls = word;
        if (word == tkcard || word == tkbackground) {
            owner = word;
            ++c;
            cls = atoms[c].token;
        }
        ++c;
        // 0, 1 and 2 are the class numbers of graphic, button and field, as in the name tables of
        // getselected; 4 is passed for the general word, parts.
        const UInt16 kind = cls == tkbtns ? 1 : cls == tkgrcs ? 0 : cls == tkfields ? 2 : 4;
        // Without an owner word, fields are counted on the background and the other classes on the
        // card. So "fields" reads backspots, while "card fields" and "buttons" read cardspots.
        const bool onback = owner ? owner == tkbackground : cls == tkfields;
        SInt16 err = 0;
        Handle list = onback ? mainglobals.curwind.backspots : mainglobals.curwind.cardspots;
        if (object(&err)) {
            if (err) return err;
            // The test takes the kinds as a range, so it depends on the order of the constants
            // between objcard and objproj.
            if (ref.r.kind < objcard || ref.r.kind > objproj) return errsyntax;
            list = onback ? ref.r.location.backspots : ref.r.location.cardspots;
        }
        n = countspots(list, kind);
        break;
    }
    case tklines:
    case tkitems:
    case tkwords:
    case tkchars: {
        ++c;
        // Menu items have to be told apart before the general case, which would read what follows
        // "of" as a value. Two atoms are looked at and none used until object runs.
        if (word == tkitems && atoms[c].token == tkof && atoms[c + 1].token == tkmenu) {
            SInt16 err = 0;
            // The answer of object can be ignored, because the "of" it looks for was tested just
            // above.
            object(&err);
            if (err) return err;
            if (ref.r.kind != objmenu) return errsyntax;
            n = SInt32(entrycount<itemrec>(ref.r.menu.items));
            break;
        }
        if (atoms[c].token != tkof) return errnoof;
        ++c;
        tempfred operand;
        SInt32 used = 0;
        if (SInt16 err = factor(path, atoms + c, text, vars, &used, &operand.v)) return err;
        c += used;
        SInt32 size;
        fredbytes(&operand.v, &size);
        const SInt16 kind = word == tklines ? 8001 : word == tkitems ? 8002 : word == tkwords ? 8003 : 8004;
        n = countchar(&operand.v, 0, size, kind);
        break;
    }
    default: return errbadword;
    }
    // n is signed and comes from several counters; a negative one is refused instead of becoming
    // an answer.
    if (n < 0) return errsyntax;
    if (closecheck) {
        if (atoms[c].token != tkrightparen) return errnoclose;
        ++c;
    }
    *count = c;
    return longtonewfred(n, value);
}
