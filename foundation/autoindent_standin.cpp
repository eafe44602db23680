// Stand-in: the part predicates and field text records of foundation/ replace this file.
#include "foundation/autoindent_standin.h"

SInt32 GetAutoIndentSize(WEReference) { return 0; }
