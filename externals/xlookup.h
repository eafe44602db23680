// The lookup of external commands and functions by the message sender.
#pragma once

#include "foundation/atom.h"
#include "foundation/fred.h"
#include "platform/mactypes.h"

struct hier;

// The number of externals listed by the open projects (resources and loaded
// bundles); while it is 0 no message can name an external and senders need
// not look.
extern SInt32 loadedexternals;

// Looks for an external command (value null) or function named by the
// message atom and calls it; handled is 0 when there is none.
[[nodiscard]] OSErr xlookup(hier* path, atom* message, const UInt8* text, Handle vars, SInt16* handled, fred* value,
              SInt16 flags);
