// The resource requests of external code (add, get, replace, delete, count,
// information by index, renumber, rename), on the current project.
#pragma once

#include "externals/velmora_external.h"

// Performs the block's request when it is a resource request: true, with
// the answer in the block; false for any other request.
bool xresourcerequest(VLXCmdBlock* block);
