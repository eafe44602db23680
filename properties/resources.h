// Resources of a project as scripts and externals reach them.
#pragma once

#include "platform/mactypes.h"

// Not built yet (stand-ins), entered in the callback table.
void findrez();
void lowrez();
