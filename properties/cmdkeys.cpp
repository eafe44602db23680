// Menu-item command keys: the command character and the modifier keys held
// with it.
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/tokens.h"
#include "platform/memory.h"
#include "properties/heldref.h"
#include "properties/properties.h"
#include "shell/menubar.h"
#include "shell/project.h"
#include "storage/records.h"
#include "storage/vir.h"

#include <string>

namespace props {

namespace {

// These three bits share the item's flags with others, so setting modifiers must clear and set
// only these.
constexpr UInt32 shiftbit = 0x100, optionbit = 0x200, controlbit = 0x400;

// Must pass before an item is loaded or stored: the reference has to be a menu item with an item
// list, and its index, counted from 0, must lie inside that list.
bool itemok(const objread& ref) {
    return ref.kind == objitem && ref.menu.items && ref.itemindex >= 0 &&
           ref.itemindex < entrycount<itemrec>(ref.menu.items);
}

// The item changed: its menu record is marked and the menu bar rebuilt when
// the menu is in it.
void itemchanged(const objread& ref) {
    // A menu that belongs to no project has no record to mark.
    if (ref.menu.project) noteerr(changevir(ref.menu.project, SInt32(ref.menu.recid)));
    if (ref.barflag || isdockmenuline(&ref.menu)) buildmenubar();
}

// The bit of a modifier word; 0 for "none" and "empty" where they may stand.
bool modifierbit(UInt16 token, bool first, UInt32* bit) {
    switch (token) {
    case tkshiftkey: *bit = shiftbit; return true;
    case tkoptionkey: *bit = optionbit; return true;
    case tkcontrolkey: *bit = controlbit; return true;
    case tknone:
    // These words give no bits and are accepted only in first place, where they leave the item
    // without modifiers.
    case tkempty: *bit = 0; return first;
    default: return false;
    }
}

} // namespace

SInt16 propcmdkey(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    heldref held;
    if (SInt16 err = getfront(h, tokens, text, vars, count, &held.ref, 0, nullptr)) return err;
    // Set only after the reference has been filled; an error above returns with it unset.
    held.held = true;
    if (!itemok(held.ref)) return errsyntax;
    // Only the low byte is the command character; 0 means the item has none and reads as empty.
    const UInt8 c = UInt8(loadentry<itemrec>(held.ref.menu.items, held.ref.itemindex).cmdkey & 0xFF);
    return charstonewfred(&c, c ? 1 : 0, value);
}

SInt16 propcmdmodifiers(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    heldref held;
    if (SInt16 err = getfront(h, tokens, text, vars, count, &held.ref, 0, nullptr)) return err;
    held.held = true;
    if (!itemok(held.ref)) return errsyntax;
    const UInt32 flags = loadentry<itemrec>(held.ref.menu.items, held.ref.itemindex).flags;
    std::string s;
    // The words come in this fixed order, whatever order they were set in: flags with 0x500 give
    // "shiftKey,controlKey", and none of the bits gives empty text.
    for (auto [bit, word] : {std::pair{shiftbit, "shiftKey"}, {optionbit, "optionKey"}, {controlbit, "controlKey"}})
        if (flags & bit) s += (s.empty() ? "" : ",") + std::string(word);
    return charstonewfred(s.data(), UInt32(s.size()), value);
}

SInt16 setcmdchar(hier* h, atom* tokens, const UInt8* text, Handle vars, UInt16) {
    heldvalue value;
    heldref held;
    if (SInt16 err = setprotocol(h, tokens, text, vars, &value.value, &held.ref)) return err;
    held.held = true;
    Str255 s;
    fredtostring(&value.value, s);
    if (!itemok(held.ref)) return errsyntax;
    itemrec item = loadentry<itemrec>(held.ref.menu.items, held.ref.itemindex);
    // Only the first character counts, so "Save" sets S; an empty value removes the command key.
    item.cmdkey = s[0] ? s[1] : 0;
    // The item was changed in a local copy and has to be written back before the menu bar is
    // rebuilt from it.
    storeentry(held.ref.menu.items, held.ref.itemindex, item);
    itemchanged(held.ref);
    return 0;
}

SInt16 setcmdmodifiers(hier* h, atom* tokens, const UInt8* text, Handle vars, UInt16) {
    heldref held;
    SInt32 at = 0;
    // Only the reference is evaluated here; at then points to the modifier words, which are read
    // as tokens.
    if (SInt16 err = dofront(h, tokens, text, vars, &at, &held.ref, 1)) return err;
    held.held = true;
    if (!itemok(held.ref)) return errsyntax;
    itemrec item = loadentry<itemrec>(held.ref.menu.items, held.ref.itemindex);
    // The old modifiers are cleared first, so the new list replaces them instead of adding to
    // them.
    UInt32 flags = item.flags & ~(shiftbit | optionbit | controlbit);
    SInt16 err = 0;
    const atom* v = tokens + at;
    UInt32 bit = 0;
    if (modifierbit(v[0].token, true, &bit)) flags |= bit;
    else err = errsyntax;
    // Words stand at atoms 0, 2 and 4 with separators between: shiftKey and controlKey give 0x100
    // | 0x400 = 0x500. Each atom is tested for the end of the line before the next is read, so
    // reading stops there.
    if (v[0].token != tkendofline && v[1].token != tkendofline) {
        if (v[2].token != tkendofline) {
            if (modifierbit(v[2].token, false, &bit)) flags |= bit;
            else err = errsyntax;
        }
        if (v[2].token != tkendofline && v[3].token != tkendofline && v[4].token != tkendofline) {
            if (modifierbit(v[4].token, false, &bit)) flags |= bit;
            else return errsyntax;
        }
    }
    if (err) return err;
    // Reached only when the words read were accepted, so a refused list leaves the item unchanged.
    item.flags = flags;
    storeentry(held.ref.menu.items, held.ref.itemindex, item);
    itemchanged(held.ref);
    return 0;
}

} // namespace props
