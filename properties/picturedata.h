// The picture data of parts: setting, moving and shuffling it.
#pragma once

#include "platform/mactypes.h"

// Not built yet (stand-ins), entered in the callback table.
void lowsetpicturedata();
void lowmovepicturedata();
void shufflepicture();
