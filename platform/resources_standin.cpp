// Stand-in: answers the empty string for every item until the Resource Manager (platform/resources) replaces it.
#include "platform/resources_standin.h"

void GetIndString(Str255 theString, SInt16, SInt16) { theString[0] = 0; }
