// Stand-in: the styled-text engine replaces this file.
#include "textengine/westandin.h"

void WEDispose(WEReference) {}
