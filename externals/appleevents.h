// The inter-application event handlers of the player and the descriptor coercions they install.
#pragma once

#include "platform/mactypes.h"

// Not built yet (stand-ins), entered in the callback table.
void Psys7RTwildwild();
void Psys7RTfsspectotext();
void Psys7RTtextotarg();
void Psys7RTidleproc();
void Psys7RTeventproc();
