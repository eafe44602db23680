// Property listings: "the properties of object", one line of a name, a
// comma and the value per property, in a fixed order per kind.
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "platform/memory.h"
#include "properties/heldref.h"
#include "properties/listings.h"
#include "properties/properties.h"
#include "properties/valuewords.h"
#include "shell/mainglobals.h"
#include "storage/records.h"

#include <string>

namespace props {

namespace {

struct listing {
    std::string text;
    void line(const char* name, const std::string& value) {
        text += name;
        text += ',';
        text += value;
        text += '\r';
    }
    void flag(const char* name, bool on) { line(name, on ? "true" : "false"); }
    void number(const char* name, long n) { line(name, std::to_string(n)); }
};

std::string handtext(Handle h) {
    if (!h) return {};
    const Size n = std::min<Size>(GetHandleSize(h), 255);
    return std::string(reinterpret_cast<const char*>(derefread(h)), std::size_t(n));
}

// A menu item: its flags, command key and style; ends with a return.
SInt16 itemprops(const objread& ref, fred* value) {
    if (!ref.menu.items || ref.itemindex < 0 || ref.itemindex >= entrycount<itemrec>(ref.menu.items))
        return errnomenuitem;
    const itemrec item = loadentry<itemrec>(ref.menu.items, ref.itemindex);
    listing l;
    l.flag("checkMark", item.flags & 4);
    const UInt8 c = UInt8(item.cmdkey & 0xFF);
    l.line("commandChar", c ? std::string(1, char(c)) : std::string());
    std::string mods;
    for (auto [bit, word] : {std::pair{0x100u, "shiftKey"}, {0x200u, "optionKey"}, {0x400u, "controlKey"}})
        if (item.flags & bit) mods += (mods.empty() ? "" : ",") + std::string(word);
    l.line("commandModifiers", mods);
    l.flag("disabled", item.flags & 1);
    l.flag("divideLine", item.flags & 2);
    l.number("id", long(item.id));
    l.line("name", handtext(item.name));
    l.number("number", ref.itemindex + 1);
    Str255 style;
    stylelist(UInt16((item.flags >> 3) & 0x1F), style);
    l.line("textStyle", std::string(reinterpret_cast<const char*>(style + 1), style[0]));
    return charstonewfred(l.text.data(), UInt32(l.text.size()), value);
}

} // namespace

SInt16 proprops(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    heldref held;
    if (SInt16 err = getfront(h, tokens, text, vars, count, &held.ref, 0, nullptr)) return err;
    held.held = true;
    switch (held.ref.kind) {
    case objitem: return itemprops(held.ref, value);
    case objwind:
        if (mainglobals.curwind.plugin) return errrestrictedproperty;
        return recordprops(&held.ref, value);
    case objpart: return GetSpotProps(&held.ref, value);
    case objmenu:
    case objcard:
    case objback:
    case objproj: return recordprops(&held.ref, value);
    default: return errnoproperty;
    }
}

} // namespace props
