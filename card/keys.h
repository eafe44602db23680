// Keys typed in card windows.
#pragma once

#include "platform/mactypes.h"

// A key typed in the current card window.
void charcase(SInt32 message);
