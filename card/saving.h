// The save and revert commands (comsave, comrevert: commands/syscom.h) and
// what they share.
#pragma once

#include "platform/mactypes.h"

struct objread;

// For a reference to a card or a background, marks the cached script of
// every one of its parts as changed: 1; 0 for any other reference.
int markspotscripts(const objread* ref);
