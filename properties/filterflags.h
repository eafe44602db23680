// The disabled flag of one picture filter of a graphic:
// [the] disabled of filter N of graphic [to value].
#pragma once

#include "foundation/atom.h"
#include "foundation/fred.h"
#include "platform/mactypes.h"

struct hier;

namespace props {

// Whether the atoms (at "the" or the word) are the filter form.
bool filterform(const atom* tokens);
// Reads the flag: true when the filter is disabled.
[[nodiscard]] SInt16 getfilterflag(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value);
// Sets it from the value after "to".
[[nodiscard]] SInt16 setfilterflag(hier* h, atom* tokens, const UInt8* text, Handle vars);

} // namespace props
