// The callback table's procedures of the clipboard and command layers, which
// the foundation, owning the table, does not reach itself.
#pragma once

#include "foundation/callbacks.h"

// Enters them into the table (called by initcarbonprocs).
void clientcallbackslots(ProcPtr* table);
