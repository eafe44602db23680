// The backdrop window behind all others.
#pragma once

#include "platform/eventhandlers.h"

// The backdrop's click-activation handler: answers 0, so that a click on
// the backdrop never brings it forward. External code reaches it through
// callback slot 286.
OSStatus dontActivateProc(EventHandlerCallRef call, EventRef event, void* data);
