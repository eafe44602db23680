// The styled-text engine's calls that project storage makes before the engine exists.
#pragma once

#include "textengine/werec.h"

// Stand-in: the styled-text engine replaces this. Frees a field's live text
// record with its embedded objects; there are none yet.
void WEDispose(WEReference record);
