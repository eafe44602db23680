// Setting the whole text of a styled field from a value, a file, the
// clipboard or another field, in one of several content kinds.
#pragma once

#include "platform/mactypes.h"

namespace props {

// Whether a content kind is imported through a temporary RTFD package:
// 13 HTML, 18 Word, 19 Word XML, 20 web archive, 21 and 22.
bool importsViaRTFD(SInt16 kind);

} // namespace props
