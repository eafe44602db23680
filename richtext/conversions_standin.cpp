// Stand-in: the text services' document conversions replace this; no document is converted yet.
#include "richtext/conversions.h"

Boolean convertwordtortf(Handle) { return false; }
Boolean convertpdftortf(Handle) { return false; }
