#include "properties/backdrop.h"

OSStatus dontActivateProc(EventHandlerCallRef, EventRef, void*) { return 0; }
