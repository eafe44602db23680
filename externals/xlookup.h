// Stand-in: the external code modules replace this file; no external is ever loaded.
#pragma once

#include "foundation/fred.h"
#include "platform/mactypes.h"
#include "script/atom.h"

struct hier;

// The number of external code modules loaded (kept by the externals); while
// it is 0 no message can name an external and senders need not look.
extern SInt32 loadedexternals;

// Looks for an external command (value null) or function named by the
// message atom and calls it; handled is 0 when there is none.
OSErr xlookup(hier* path, atom* message, const UInt8* text, Handle vars, SInt16* handled, fred* value,
              SInt16 flags);
