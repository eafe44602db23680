// The rows of properties/properties.def made into a table by token, each
// global row joined with its field from the word's row in state/words.def.
#include "properties/propertyrows.h"

#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/tokens.h"
#include "render/spot.h"
#include "state/mainglobals.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

namespace props {
namespace {

constexpr SInt32 nolimit = 0x7FFFFFFF;

template <class T> constexpr fieldslot slotof(std::size_t offset) {
    if constexpr (std::is_integral_v<T> && sizeof(T) <= 4)
        return {UInt16(offset), UInt8(sizeof(T)), std::is_signed_v<T>};
    else
        return {};
}

// The field that a word's row in words.def names, as a slot; none (size 0)
// for a word without a field or whose field is no integer.
constexpr fieldslot globalslot(int token) {
    switch (token) {
#define WORD(name, number, kind, spellings, command, commandflags, function, functionflags, getter, setter, field, value, resets) \
    GLOBALSLOT(name, field)
#define GLOBALSLOT(name, ...) \
    __VA_OPT__(case tk##name: return slotof<decltype(mainglobalsrec::__VA_ARGS__)>(offsetof(mainglobalsrec, __VA_ARGS__));)
#include "state/words.def"
#undef GLOBALSLOT
#undef WORD
    default: return {};
    }
}

constexpr std::size_t propertycount = std::size_t(tklastproperty - tkfirstproperty + 1);

// Every row stands for a property word that has an integer field.
#define GLOBAL(name, value, low, high, restricted, setting)                                           \
    static_assert(tk##name >= tkfirstproperty && tk##name <= tklastproperty, "not a property word"); \
    static_assert(globalslot(tk##name).size != 0, "the word has no integer global field in words.def");
#include "properties/properties.def"

constexpr auto globalrows = [] {
    std::array<globalrow, propertycount> rows{};
#define GLOBAL(name, value, low, high, restricted, setby)                                                      \
    rows[std::size_t(tk##name - tkfirstproperty)] = {valuekind::value, refusal::restricted, setting::setby, low, high, \
                                                     globalslot(tk##name)};
#include "properties/properties.def"
    return rows;
}();

#define PLACE_draw(slot) partplace::draw, UInt8(spotfield::slot)
#define PLACE_area(slot) partplace::area, UInt8(slot)
constexpr auto partrows = [] {
    std::array<partrow, propertycount> rows{};
#define PART(name, applies, place, slot, value, low, high)                                              \
    static_assert(tk##name >= tkfirstproperty && tk##name <= tklastproperty, "not a property word"); \
    rows[std::size_t(tk##name - tkfirstproperty)] = {valuekind::value, partkinds::applies, PLACE_##place(slot), low, high};
#include "properties/properties.def"
    return rows;
}();
#undef PLACE_draw
#undef PLACE_area

SInt32 readfield(const fieldslot& f) {
    const UInt8* p = reinterpret_cast<const UInt8*>(&mainglobals) + f.offset;
    switch (f.size) {
    case 1: return f.issigned ? SInt32(SInt8(*p)) : SInt32(*p);
    case 2: {
        UInt16 v = 0;
        std::memcpy(&v, p, 2);
        return f.issigned ? SInt32(SInt16(v)) : SInt32(v);
    }
    default: {
        UInt32 v = 0;
        std::memcpy(&v, p, 4);
        return SInt32(v);
    }
    }
}

// The least and the most a field holds; a 32-bit field holds every number a
// value converts to, its bits stored as they are.
std::pair<SInt32, SInt32> fieldlimits(const fieldslot& f) {
    switch (f.size) {
    case 1: return f.issigned ? std::pair<SInt32, SInt32>{-128, 127} : std::pair<SInt32, SInt32>{0, 255};
    case 2: return f.issigned ? std::pair<SInt32, SInt32>{-32768, 32767} : std::pair<SInt32, SInt32>{0, 65535};
    default: return {-nolimit - 1, nolimit};
    }
}

// Stores the number's low bytes, as a conversion to the field's type does.
void writefield(const fieldslot& f, SInt32 n) {
    UInt8* p = reinterpret_cast<UInt8*>(&mainglobals) + f.offset;
    const UInt32 bits = UInt32(n);
    switch (f.size) {
    case 1: *p = UInt8(bits); break;
    case 2: {
        const UInt16 v = UInt16(bits);
        std::memcpy(p, &v, 2);
        break;
    }
    default: std::memcpy(p, &bits, 4); break;
    }
}

// A stored number as the value the property answers.
SInt16 storedvalue(valuekind kind, SInt32 n, fred* value) {
    switch (kind) {
    case valuekind::flag: return booltonewfred(n ? 1 : 0, value);
    case valuekind::pattern:
    case valuekind::colour: return longtonewfred(n + 1, value);
    default: return longtonewfred(n, value);
    }
}

// A value given to the property as the number it stores: a flag 1 or 0, a
// number clamped, a pattern clamped less one, a colour less one modulo 256,
// a byte its low eight bits.
SInt16 tostored(valuekind kind, SInt32 low, SInt32 high, fred* value, SInt32* out) {
    if (kind == valuekind::flag) {
        UInt16 b = 0;
        if (SInt16 err = fredtobool(value, &b)) return err;
        *out = b ? 1 : 0;
        return 0;
    }
    SInt32 n = 0;
    if (SInt16 err = fredtolong(value, &n)) return err;
    switch (kind) {
    case valuekind::pattern: *out = std::clamp(n, low, high) - 1; break;
    case valuekind::colour: *out = SInt32(((SInt64(n) - 1) % 256 + 256) % 256); break;
    case valuekind::byte: *out = n & 0xFF; break;
    default: *out = std::clamp(n, low, high); break;
    }
    return 0;
}

// The error of a part that does not have the row's property; 0 when it has.
SInt16 refusespart(const partrow& r, const spot& part) {
    switch (r.applies) {
    case partkinds::roundrect: return part.style == styleroundrect ? 0 : errnocorners;
    default: return 0;
    }
}

} // namespace

const globalrow* globalrowof(UInt16 token) {
    if (token < UInt16(tkfirstproperty) || token > UInt16(tklastproperty)) return nullptr;
    const globalrow& r = globalrows[std::size_t(token - tkfirstproperty)];
    return r.value == valuekind::none ? nullptr : &r;
}

SInt16 globalrowvalue(const globalrow& r, fred* value) { return storedvalue(r.value, readfield(r.field), value); }

SInt16 setglobalrow(const globalrow& r, fred* value) {
    // A range open at the top (or bottom) ends where the field's width does.
    const auto [least, most] = fieldlimits(r.field);
    SInt32 n = 0;
    if (SInt16 err = tostored(r.value, std::max(r.low, least), std::min(r.high, most), value, &n)) return err;
    writefield(r.field, n);
    return 0;
}

const partrow* partrowof(UInt16 token) {
    if (token < UInt16(tkfirstproperty) || token > UInt16(tklastproperty)) return nullptr;
    const partrow& r = partrows[std::size_t(token - tkfirstproperty)];
    return r.value == valuekind::none ? nullptr : &r;
}

SInt16 partrowvalue(const partrow& r, const spot& part, fred* value) {
    if (SInt16 err = refusespart(r, part)) return err;
    const SInt32 n = r.place == partplace::draw ? SInt32(spotbyte(part, r.slot)) : SInt32(spotarea<SInt16>(part, r.slot));
    return storedvalue(r.value, n, value);
}

SInt16 setpartrow(const partrow& r, fred* value, spot& part) {
    if (SInt16 err = refusespart(r, part)) return err;
    SInt32 n = 0;
    if (SInt16 err = tostored(r.value, r.low, r.high, value, &n)) return err;
    if (r.place == partplace::draw) setspotbyte(part, r.slot, UInt8(n));
    else setspotarea(part, r.slot, SInt16(n));
    return 0;
}

} // namespace props
