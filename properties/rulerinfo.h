// Setting the rulerInfo of a styled field: the key = value list parsed into
// paragraph settings.
#pragma once

#include "card/rulerinfo.h"
#include "foundation/atom.h"
#include "platform/mactypes.h"

struct hier;

namespace props {

// Parses key [= | is] value pairs from the atom at *index: form 0 up to the
// end of the statement line (values are operands of the statement), form 1
// the lines of a text up to its end (values are data: words compared,
// numbers converted, nothing evaluated). 0, 2 for an unknown key or a word
// outside a key's list, or the error of a value.
[[nodiscard]] SInt16 lowsetrulerinfo(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* index,
                       rulersettings* settings, SInt16 form);

} // namespace props
