// The properties that store one number, read and set from their rows
// (properties/properties.def): where each lives, the value it takes, its
// clamps and when a restricted window refuses it.
#pragma once

#include "foundation/fred.h"
#include "platform/mactypes.h"

namespace props {

enum class valuekind : UInt8 { none, flag, number, pattern, colour };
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
SInt16 globalrowvalue(const globalrow& r, fred* value);
// Sets the row's field from a value, clamped as the row says: 0, or the
// value's conversion error (the field unchanged).
SInt16 setglobalrow(const globalrow& r, fred* value);

} // namespace props
