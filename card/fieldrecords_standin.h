// Stand-in: the card display's field editing and live text records replace this header and its .cpp.
#pragma once

#include "textengine/werec.h"

struct objread;

// 1 when the reference names the field open for editing.
int readisfield(const objread* ref);
// The live styled-text record of a styled field (style 300 or 301 not acting
// as a list) that the reference names; null otherwise.
WEReference getreadwerec(const objread* ref);
