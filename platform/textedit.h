// Simple text editing and inline input of the desktop layer.
// Stand-in: only the reference types the global record holds; the text-editing module of the
// desktop layer replaces this header.
#pragma once

#include "platform/mactypes.h"

// A simple text-editing record in a relocatable block.
using TEHandle = Handle;
// An inline-input document, named by a 32-bit id (0 = none).
using TSMDocumentID = UInt32;
