// Stand-in: the record cache replaces this file.
#include "storage/changevir_standin.h"

OSErr changevir(starfile*, SInt32) { return noErr; }
