#include "script/context.h"

interpcontext interpstate;

void resetinterp() { interpstate = interpcontext{}; }
