// The properties that store one number, read and set from their rows
// (properties/properties.def): where each lives, the value it takes, its
// clamps, the parts that have it and when a restricted window refuses it.
#pragma once

#include "foundation/fred.h"
#include "platform/mactypes.h"
#include "storage/records.h"

namespace props {

enum class valuekind : UInt8 { none, flag, number, pattern, colour, byte };
enum class refusal : UInt8 { none, get, set, both };
enum class setting : UInt8 { stored, acts, own, ignored, cantset };

// Where a global property's field lies within mainglobals: its offset and
// width in bytes, and whether it is signed.
struct fieldslot {
    UInt16 offset = 0;
    UInt8 size = 0;
    bool issigned = false;
};

struct globalrow {
    valuekind value = valuekind::none;
    refusal restricted = refusal::none;
    setting set = setting::stored;
    SInt32 low = 0, high = 0;
    fieldslot field;
};

// The row of the global property of the token; nullptr when it has none.
const globalrow* globalrowof(UInt16 token);

// Whether a restricted window refuses reading (or setting) the row's property.
constexpr bool refusesget(const globalrow& r) { return r.restricted == refusal::get || r.restricted == refusal::both; }
constexpr bool refusesset(const globalrow& r) { return r.restricted == refusal::set || r.restricted == refusal::both; }

// The row's field as a new owned value: 0.
[[nodiscard]] SInt16 globalrowvalue(const globalrow& r, fred* value);
// Sets the row's field from a value, clamped as the row says: 0, or the
// value's conversion error (the field unchanged).
[[nodiscard]] SInt16 setglobalrow(const globalrow& r, fred* value);

enum class partkinds : UInt8 { any, roundrect };
enum class partplace : UInt8 { draw, area };

struct partrow {
    valuekind value = valuekind::none;
    partkinds applies = partkinds::any;
    partplace place = partplace::draw;
    UInt8 slot = 0;
    SInt32 low = 0, high = 0;
};

// The row of the part property of the token; nullptr when it has none.
const partrow* partrowof(UInt16 token);

// The row's value in the part as a new owned value: 0, or the error of a
// part that does not have the property.
[[nodiscard]] SInt16 partrowvalue(const partrow& r, const spot& part, fred* value);
// Sets the row's value in the working copy of the part: 0, the error of a
// part that does not have the property, or the value's conversion error
// (the part unchanged).
[[nodiscard]] SInt16 setpartrow(const partrow& r, fred* value, spot& part);

} // namespace props
