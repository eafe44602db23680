// Document conversions of the text services: Word and PDF documents turned
// into RTF in place.
#pragma once

#include "platform/mactypes.h"

// True when the handle now holds RTF; false leaves it as it was.
Boolean convertwordtortf(Handle data);
Boolean convertpdftortf(Handle data);
