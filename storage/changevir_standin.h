// Stand-in: the record cache replaces this header and its .cpp.
#pragma once

#include "platform/mactypes.h"

struct starfile;

// Marks a cached record changed; there is no cache here, so nothing is marked.
OSErr changevir(starfile* project, SInt32 record);
