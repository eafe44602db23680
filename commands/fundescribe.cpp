// The describe function: an inventory of an object as text, one line per
// member.
#include "card/objectinventory.h"
#include "commands/funforms.h"
#include "commands/sysfun.h"
#include "foundation/atom.h"
#include "foundation/errors.h"
#include "foundation/tokens.h"
#include "platform/lists.h"
#include "platform/memory.h"
#include "render/spot.h"
#include "script/eval.h"
#include "script/operands.h"
#include "script/tokenizer.h"
#include "storage/directory.h"
#include "storage/records.h"
#include "storage/vir.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The token of the first word of the value of the expression at atoms (a
// keyword: "objects" written alone is that word).
SInt16 firstword(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* used, int* word) {
    tempfred v;
    if (SInt16 err = keywordexpression(path, atoms, text, vars, used, &v.v)) return err;
    Handle list{};
    // The value's text is tokenized and only its first token is used, so further words in it have
    // no effect.
    if (SInt16 err = tokenizefred(&v.v, &list)) return err;
    HandleGuard guard(list);
    *word = reinterpret_cast<const atom*>(deref(list))[0].token;
    return 0;
}

// The handle's bytes are cut at the first NUL and then at 255 bytes. A null handle gives an empty
// name.
std::string slotname(Handle h) {
    if (!h) return std::string();
    const Size size = GetHandleSize(h);
    const UInt8* p = derefread(h);
    std::string name(reinterpret_cast<const char*>(p), std::size_t(size));
    if (const auto nul = name.find('\0'); nul != std::string::npos) name.resize(nul);
    if (name.size() > 255) name.resize(255);
    return name;
}

// One line per part of the classes asked for, in part-list order; each class
// is numbered among its own parts, listed or not.
void addspots(Handle parts, bool buttons, bool fields, bool graphics, bool background, bool list,
              std::string* out) {
    // The counters are indexed by class: 0 graphic, 1 button, 2 field. With the parts button,
    // field, button and only fields asked for, the one line is numbered 1; with only buttons asked
    // for, the lines are numbered 1 and 2.
    SInt32 numbers[3] = {0, 0, 0};
    const Size n = entrycount<spot>(parts);
    for (Size i = 0; i < n; ++i) {
        const spot s = loadentry<spot>(parts, i);
        // Higher classes are neither listed nor counted. The test must precede the counter, since
        // numbers and the word tables have just three entries.
        if (s.cls > 2) continue;
        const SInt32 number = ++numbers[s.cls];
        // The filter comes after the counting, so a part's number does not depend on which classes
        // were asked for.
        if (!(s.cls == 0 ? graphics : s.cls == 1 ? buttons : fields)) continue;
        char line[64];
        if (list) {
            // In the list form the unqualified word stands for the usual owner: buttons and
            // graphics without a prefix belong to the card, fields without one to the background.
            // The other owner is spelled out as "cd" or "bg".
            static const char* const cardwords[] = {"Graphic", "Button", "cd Field"};
            static const char* const backwords[] = {"bg Graphic", "bg Button", "Field"};
            std::snprintf(line, sizeof line, "%s id %ld\r",
                          (background ? backwords : cardwords)[s.cls], long(s.id));
            *out += line;
            continue;
        }
        static const char* const words[] = {"Graphic", "Button", "Field"};
        // The name is appended to out directly and never passes through line, because it may be
        // 255 bytes long and line holds 64.
        std::snprintf(line, sizeof line, "%s\t%d\t", words[s.cls], int(number));
        *out += line;
        *out += slotname(s.name);
        std::snprintf(line, sizeof line, "\t%ld\r", long(s.id));
        *out += line;
    }
}

// A name read from the record cache ("" when it has none or cannot be read).
std::string recordname(starfile* sf, UInt32 record) {
    // The name comes back as a Pascal string, with its length in byte 0 and its text from byte 1.
    Str255 name;
    if (namevir(sf, SInt32(record), name) != noErr) return std::string();
    return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
}

// A line of a menu item, menu, card of a background, background or window.
void addesciption(const char* word, SInt32 number, UInt32 id, SInt32 menuid,
                  const std::string& name, bool list, std::string* out) {
    char line[96];
    // The list form is a reference without number or name, such as "Card id 12". The other form
    // has tabs between word, number, name and id.
    if (list) {
        if (menuid)
            std::snprintf(line, sizeof line, "%s id %ld of menu id %ld\r", word, long(id),
                          long(menuid));
        else
            std::snprintf(line, sizeof line, "%s id %ld\r", word, long(id));
        *out += line;
        return;
    }
    std::snprintf(line, sizeof line, "%s\t%ld\t", word, long(number));
    *out += line;
    *out += name;
    std::snprintf(line, sizeof line, "\t%ld\r", long(id));
    *out += line;
}

// One line per card of the window, in order.
SInt16 addcardesciption(const windloc& w, int option, std::string* out) {
    // Without a window handle the count is 0, so the inventory is empty and no error arises.
    const UInt32 cards = w.wind ? loadrec<windrec>(derefread(w.wind)).cardcount : 0;
    for (UInt32 n = 1; n <= cards; ++n) {
        word entry{};
        const int r = getword(w.proj, w.wind, SInt32(n), &entry);
        // A result of 1 ends the list early and keeps the lines made so far; any other nonzero
        // result is returned as the error.
        if (r == 1) break;
        if (r != 0) return SInt16(r);
        std::string name = recordname(w.proj, entry.card);
        char line[96];
        if (option == tkbrowse || option == tkeditor) {
            // The name column is 24 bytes wide. A name of 23 bytes stays whole; one of 24 or more
            // keeps its first 23 and gets the byte 201 as its last, so the columns stay aligned.
            if (name.size() >= 24) {
                name.resize(23);
                name += char(201);
            } else if (name.empty()) {
                name = "<Untitled>";
            }
            // Browse and editor use columns padded with spaces instead of tabs: the number to the
            // left, both ids to the right, then the name.
            std::snprintf(line, sizeof line, "%-5ld %5ld %5ld  %-24s\r", long(n),
                          long(entry.cardid), long(entry.backid), name.c_str());
            *out += line;
        } else if (option == tklist) {
            std::snprintf(line, sizeof line, "Card id %ld\r", long(entry.cardid));
            *out += line;
        } else {
            std::snprintf(line, sizeof line, "Card\t%ld\t", long(n));
            *out += line;
            *out += name;
            // The background id is a further column, written only when it is not zero, so a line
            // can have four or five columns.
            if (entry.backid)
                std::snprintf(line, sizeof line, "\t%ld\t%ld\r", long(entry.cardid),
                              long(entry.backid));
            else
                std::snprintf(line, sizeof line, "\t%ld\r", long(entry.cardid));
            *out += line;
        }
    }
    return 0;
}

// One "Card" line per card of the window that uses the background, numbered
// by position among all the window's cards.
SInt16 addbackcards(const windloc& w, bool list, std::string* out) {
    const UInt32 cards = w.wind ? loadrec<windrec>(derefread(w.wind)).cardcount : 0;
    for (UInt32 n = 1; n <= cards; ++n) {
        word entry{};
        const int r = getword(w.proj, w.wind, SInt32(n), &entry);
        if (r == 1) break;
        if (r != 0) return SInt16(r);
        // Cards are matched by the background's record, not by its id. Skipped cards still advance
        // n: if cards 2 and 5 use the background, the lines are numbered 2 and 5.
        if (SInt32(entry.back) != w.backrec) continue;
        addesciption("Card", SInt32(n), entry.cardid, 0, recordname(w.proj, entry.card), list, out);
    }
    return 0;
}

// One line per background of the window, each once, numbered in the order
// of its first card.
SInt16 addbgs(const windloc& w, bool list, std::string* out) {
    // The window record is loaded just below, so a missing handle must leave here, with an empty
    // list.
    if (!w.wind) return 0;
    const windrec wr = loadrec<windrec>(derefread(w.wind));
    std::vector<UInt32> seen;
    UInt32 previous = 0;
    for (UInt32 n = 1; n <= wr.cardcount; ++n) {
        word entry{};
        const int r = getword(w.proj, w.wind, SInt32(n), &entry);
        if (r == 1) break;
        if (r != 0) return SInt16(r);
        // Comparing with the previous card's background avoids the search in seen for runs of
        // cards that share one. The test n > 1 is needed because previous starts at 0, which says
        // nothing about the first card. For backgrounds A, A, B, A the second card is caught by
        // previous and the fourth by seen, leaving A as 1 and B as 2.
        if ((n > 1 && entry.back == previous) ||
            std::find(seen.begin(), seen.end(), entry.back) != seen.end()) {
            previous = entry.back;
            continue;
        }
        previous = entry.back;
        // No more lines are made than the window record counts backgrounds; later new ones are
        // passed over.
        if (seen.size() >= wr.backcount) continue;
        seen.push_back(entry.back);
        // The size after the push is the background's number, so push_back has to come first.
        addesciption(list ? "Bkgnd" : "Back", SInt32(seen.size()), entry.backid, 0,
                     recordname(w.proj, entry.back), list, out);
    }
    return 0;
}

// The books of a project index: one line per readable book.
SInt16 addbooks(starfile* sf, Handle lib, const char* word, bool resources, bool list,
                std::string* out) {
    // A project without this index has nothing to list, which is not an error.
    if (!lib) return 0;
    const UInt32 count = loadrec<librec>(derefread(lib)).count;
    for (UInt32 n = 1; n <= count; ++n) {
        book b{};
        const int r = getbook(sf, lib, SInt32(n), &b);
        if (r == 1) break;
        // Unlike the card loops, this one passes over a book that cannot be read and goes on. The
        // number is the position in the index, so with book 2 of 3 unreadable the lines are
        // numbered 1 and 3.
        if (r != 0) continue;
        const std::string name = recordname(sf, b.record);
        if (!resources) {
            addesciption(word, SInt32(n), b.id, 0, name, list, out);
            continue;
        }
        // The type is split into its four characters, highest byte first: 0x54455854 gives "TEXT".
        // The array has no terminating NUL, so the precision in "%.4s" is what stops the output
        // after four bytes.
        const char type[4] = {char(b.type >> 24), char(b.type >> 16), char(b.type >> 8),
                              char(b.type)};
        char line[64];
        std::snprintf(line, sizeof line, "Res\t%d\t", int(n));
        *out += line;
        *out += name;
        std::snprintf(line, sizeof line, "\t%ld\t%.4s\r", long(b.id), type);
        *out += line;
    }
    return 0;
}

// The books of index record n of the project (2 menus, 3 resources).
SInt16 addindex(starfile* sf, SInt32 n, const char* word, bool list, std::string* out) {
    // The index record is taken for the length of addbooks and released on both outcomes.
    RecordRef lib;
    if (OSErr err = lib.take(sf, n)) return SInt16(err);
    const SInt16 err = addbooks(sf, lib.get(), word, n == 3, list, out);
    // A failing release is reported only if addbooks succeeded; otherwise the earlier error is
    // kept.
    if (OSErr put = lib.release(); put && !err) return SInt16(put);
    return err;
}

// The part a reference names; false for another kind.
bool partof(const objread& ref, spot* part) {
    // The index is checked against the list's present length before the entry is loaded, and part
    // is left untouched when the answer is false.
    if (ref.kind != objpart || !ref.partlist || ref.partindex < 0 ||
        Size(ref.partindex) >= entrycount<spot>(ref.partlist))
        return false;
    *part = loadentry<spot>(ref.partlist, ref.partindex);
    return true;
}

// Both list styles count: the plain list field and the scrolling one.
bool islistfield(const objread& ref) {
    spot part;
    return partof(ref, &part) && (part.style == stylelistfield || part.style == stylescrolllist);
}

// The text a list field's live list keeps, or empty text.
SInt16 listtext(const objread& ref, fred* value) {
    spot part;
    if (!partof(ref, &part) || (part.style != stylelistfield && part.style != stylescrolllist))
        return errnotlistfield;
    // For these two styles textrec holds a ListHandle. It is tested with IsValidList before its
    // user handle is asked for; a field without a valid list, or a list without a user handle,
    // gives empty text.
    const ListHandle list = ListHandle(part.textrec);
    const Handle h = list && IsValidList(list) ? GetListUserHandle(list) : Handle();
    if (!h) return textonewfred("", value);
    const Size size = GetHandleSize(h);
    return charstonewfred(reinterpret_cast<const char*>(derefread(h)), UInt32(size), value);
}

// One "Item" line per item of the menu, in order.
void additems(const menuline& menu, bool list, std::string* out) {
    const Handle items = menu.items;
    // A menu without an item handle has 0 items and adds no line.
    const Size n = items ? entrycount<itemrec>(items) : 0;
    for (Size i = 0; i < n; ++i) {
        const itemrec item = loadentry<itemrec>(items, i);
        char line[80];
        if (list) {
            if (menu.idnum)
                std::snprintf(line, sizeof line, "Item id %ld of menu id %ld\r", long(item.id),
                              long(menu.idnum));
            else
                std::snprintf(line, sizeof line, "Item id %ld\r", long(item.id));
            *out += line;
            continue;
        }
        // Items are numbered from 1 while the entries are indexed from 0.
        std::snprintf(line, sizeof line, "Item\t%ld\t", long(i + 1));
        *out += line;
        *out += slotname(item.name);
        std::snprintf(line, sizeof line, "\t%ld\r", long(item.id));
        *out += line;
    }
}

} // namespace

SInt16 fundescribe(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count,
                   fred* value) {
    // c is the index of the next atom to read throughout. Atom 0, the function's own word, is left
    // to the caller, and count is written only when the call succeeds.
    if (atoms[1].token != tkleftparen) return errnoparen;
    SInt32 c = 2;
    heldref ref;
    SInt32 used = 0;
    if (SInt16 err = scanobj(path, atoms + c, text, vars, &used, &ref.r)) {
        if (err != errnomenuitem) return err;
        // The menu item does not exist: an empty inventory.
        SInt32 depth = 1;
        // The rest of the call is skipped without being evaluated. Depth starts at 1 for the
        // parenthesis of describe itself. With "( 2 ) )" left to read it goes 2, 1, 0, and the
        // loop's last step leaves c just past the final parenthesis. The atend test stops the scan
        // when that parenthesis is missing.
        for (c += used; depth > 0; ++c) {
            const int t = atoms[c].token;
            if (atend(t)) return errnoclose;
            if (t == tkleftparen) ++depth;
            if (t == tkrightparen) --depth;
        }
        *count = c;
        return textonewfred("", value);
    }
    // Set only after scanobj has succeeded; the exits above leave ref unmarked.
    ref.taken = true;
    c += used;
    int what = tknone, option = tknone;
    if (atoms[c].token == tkcomma) {
        ++c;
        if (SInt16 err = firstword(path, atoms + c, text, vars, &used, &what)) return err;
        c += used;
        // Get answers at once with the list's text, so it takes no option and must be the last
        // operand.
        if (what == tkget) {
            if (!islistfield(ref.r)) return errnotlistfield;
            if (atoms[c].token != tkrightparen) return errnoclose;
            *count = c + 1;
            return listtext(ref.r, value);
        }
        if (atoms[c].token == tkcomma) {
            // The option is read as a bare token and not evaluated, unlike what, which may come
            // from a variable. Both the comma and the option are then stepped over.
            option = atoms[c + 1].token;
            c += 2;
            // Browse works only with cards and needs one more operand, which must be a list field.
            if (option == tkbrowse) {
                if (atoms[c].token != tkcomma) return errnocomma;
                if (what != tkcards) return errsyntax;
                ++c;
                heldref listfield;
                if (SInt16 err = scanobj(path, atoms + c, text, vars, &used, &listfield.r))
                    return err;
                listfield.taken = true;
                c += used;
                if (!islistfield(listfield.r)) return errnotlistfield;
            }
        }
    }
    if (atoms[c].token != tkrightparen) return errnoclose;
    ++c;
    const bool list = option == tklist;
    // w refers into ref, so it holds only as long as ref does.
    const windloc& w = ref.r.location;
    std::string out;
    SInt16 err = 0;
    switch (ref.r.kind) {
    case objmenu:
        // A menu is the one kind that does not look at what, so describe(menu ...) works with a
        // single operand. The other kinds refuse a missing second operand as a syntax error.
        additems(ref.r.menu, list, &out);
        break;
    case objpart:
        if (what != tkobjects && what != tkall) return errsyntax;
        // The option picks the form: list and objects have forms of their own, and everything
        // else, including no option, gives the plain one.
        fieldobjectlines(ref.r,
                         option == tklist      ? objectform::list
                         : option == tkobjects ? objectform::ids
                                               : objectform::plain,
                         &out);
        break;
    case objcard:
    case objback:
        if (what == tkall || what == tkbtns || what == tkfields || what == tkgrcs) {
            const bool background = ref.r.kind == objback;
            // The same call serves card and background; the kind picks the part list and, in the
            // list form, the prefixes. The word all switches on all three classes.
            addspots(background ? w.backspots : w.cardspots, what == tkall || what == tkbtns,
                     what == tkall || what == tkfields, what == tkall || what == tkgrcs, background,
                     list, &out);
        } else if (ref.r.kind == objback && what == tkcards) {
            err = addbackcards(w, list, &out);
        } else {
            return errsyntax;
        }
        break;
    case objwind:
        if (what != tkcards && what != tkbackgrounds && what != tkall) return errsyntax;
        // With all, the cards come before the backgrounds. The cards get the whole option, since
        // browse and editor change their lines; the backgrounds only need to know whether it is
        // list.
        if (what != tkbackgrounds) err = addcardesciption(w, option, &out);
        if (!err && what != tkcards) err = addbgs(w, list, &out);
        break;
    case objproj:
        if (what != tkwds && what != tkmenus && what != tkresources && what != tkall)
            return errsyntax;
        // With all, the order is windows, menus, resources, and a failure skips what follows. The
        // windows' index comes with the location, while menus and resources are read from index
        // records 2 and 3.
        if (what == tkwds || what == tkall)
            err = addbooks(w.proj, w.lib, "Wind", false, list, &out);
        if (!err && (what == tkmenus || what == tkall))
            err = addindex(w.proj, 2, "Menu", list, &out);
        if (!err && (what == tkresources || what == tkall))
            err = addindex(w.proj, 3, "Res", list, &out);
        break;
    default:
        return errsyntax;
    }
    // An error discards the lines already collected, so no partial inventory is answered.
    if (err) return err;
    *count = c;
    return charstonewfred(out.data(), UInt32(out.size()), value);
}
