// The describe function: an inventory of an object as text, one line per
// member.
#include "commands/funforms.h"
#include "commands/sysfun.h"
#include "commands/describe.h"
#include "foundation/errors.h"
#include "platform/memory.h"
#include "render/spot.h"
#include "script/atom.h"
#include "script/eval.h"
#include "script/tokens.h"
#include "storage/records.h"

#include <cstdio>
#include <string>

namespace {

// The token of the first word of the value of the expression at atoms.
SInt16 firstword(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* used, int* word) {
    tempfred v;
    if (SInt16 err = expression(path, atoms, text, vars, used, &v.v)) return err;
    Handle list{};
    if (SInt16 err = tokenizefred(&v.v, &list)) return err;
    HandleGuard guard(list);
    *word = reinterpret_cast<const atom*>(deref(list))[0].token;
    return 0;
}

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
void addspots(Handle parts, bool buttons, bool fields, bool graphics, bool background, bool list, std::string* out) {
    SInt32 numbers[3] = {0, 0, 0};
    const Size n = entrycount<spot>(parts);
    for (Size i = 0; i < n; ++i) {
        const spot s = loadentry<spot>(parts, i);
        if (s.cls > 2) continue;
        const SInt32 number = ++numbers[s.cls];
        if (!(s.cls == 0 ? graphics : s.cls == 1 ? buttons : fields)) continue;
        char line[64];
        if (list) {
            static const char* const cardwords[] = {"Graphic", "Button", "cd Field"};
            static const char* const backwords[] = {"bg Graphic", "bg Button", "Field"};
            std::snprintf(line, sizeof line, "%s id %ld\r", (background ? backwords : cardwords)[s.cls], long(s.id));
            *out += line;
            continue;
        }
        static const char* const words[] = {"Graphic", "Button", "Field"};
        std::snprintf(line, sizeof line, "%s\t%d\t", words[s.cls], int(number));
        *out += line;
        *out += slotname(s.name);
        std::snprintf(line, sizeof line, "\t%ld\r", long(s.id));
        *out += line;
    }
}

// One "Item" line per item of the menu, in order.
void additems(const menuline& menu, bool list, std::string* out) {
    const Handle items = menu.items;
    const Size n = items ? entrycount<itemrec>(items) : 0;
    for (Size i = 0; i < n; ++i) {
        const itemrec item = loadentry<itemrec>(items, i);
        char line[80];
        if (list) {
            if (menu.idnum)
                std::snprintf(line, sizeof line, "Item id %ld of menu id %ld\r", long(item.id), long(menu.idnum));
            else
                std::snprintf(line, sizeof line, "Item id %ld\r", long(item.id));
            *out += line;
            continue;
        }
        std::snprintf(line, sizeof line, "Item\t%ld\t", long(i + 1));
        *out += line;
        *out += slotname(item.name);
        std::snprintf(line, sizeof line, "\t%ld\r", long(item.id));
        *out += line;
    }
}

} // namespace

SInt16 fundescribe(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    if (atoms[1].token != tkleftparen) return errnoparen;
    SInt32 c = 2;
    heldref ref;
    SInt32 used = 0;
    if (SInt16 err = scanobj(path, atoms + c, text, vars, &used, &ref.r)) {
        if (err != errnomenuitem) return err;
        // The menu item does not exist: an empty inventory.
        SInt32 depth = 1;
        for (c += used; depth > 0; ++c) {
            const int t = atoms[c].token;
            if (t == tkendofline || t == tkendoftext) return errnoclose;
            if (t == tkleftparen) ++depth;
            if (t == tkrightparen) --depth;
        }
        *count = c;
        return textonewfred("", value);
    }
    ref.taken = true;
    c += used;
    int what = tknone, option = tknone;
    if (atoms[c].token == tkcomma) {
        ++c;
        if (SInt16 err = firstword(path, atoms + c, text, vars, &used, &what)) return err;
        c += used;
        if (atoms[c].token == tkcomma) {
            option = atoms[c + 1].token;
            c += 2;
        }
    }
    if (atoms[c].token != tkrightparen) return errnoclose;
    const bool parts = ref.r.kind == objcard || ref.r.kind == objback;
    const bool classes = what == tkall || what == tkbtns || what == tkfields || what == tkgrcs;
    if (option == tkbrowse && what != tkcards) return errsyntax;
    if (parts && !classes && !(ref.r.kind == objback && what == tkcards) && what != tkget) return errsyntax;
    if (ref.r.kind == objmenu && what != tkget && option != tkbrowse) {
        std::string out;
        additems(ref.r.menu, option == tklist, &out);
        *count = c + 1;
        return charstonewfred(out.data(), UInt32(out.size()), value);
    }
    if (!parts || !classes || option == tkbrowse) {
        // The other inventories are not built yet.
        return describerest(path, atoms, text, vars, count, value);
    }
    ++c;
    const bool background = ref.r.kind == objback;
    const Handle list = background ? ref.r.location.backspots : ref.r.location.cardspots;
    std::string out;
    addspots(list, what == tkall || what == tkbtns, what == tkall || what == tkfields, what == tkall || what == tkgrcs,
             background, option == tklist, &out);
    *count = c;
    return charstonewfred(out.data(), UInt32(out.size()), value);
}
