// Property listings of objects.
#pragma once

#include "foundation/fred.h"
#include "platform/mactypes.h"
#include "storage/records.h"

#include <string>

struct objread;

// The listing of a part (button, field or graphic, by its class) as a new
// text value: 0, 11 when the part is not in its list, 43 for a style
// without a word.
[[nodiscard]] SInt16 GetSpotProps(const objread* ref, fred* value);
// The listing of a card, background, window, menu or project.
[[nodiscard]] SInt16 recordprops(const objread* ref, fred* value);
// The listing of a button, a field and a graphic.
[[nodiscard]] SInt16 GetButtonProps(const objread* ref, fred* value);
[[nodiscard]] SInt16 GetFieldProps(const objread* ref, fred* value);
[[nodiscard]] SInt16 GetGraphicProps(const objread* ref, fred* value);

namespace props {
// The 1-based position of the pattern among the first 63 of the project's
// pattern list; 0 when none matches.
SInt16 patonum(Handle patterns, const UInt8* pat);
// The points text of a line (its two end points) or polygon part; false
// when it cannot be built.
bool pointstext(const spot& s, std::string* out);
} // namespace props
