// Part properties: how a button, field or graphic looks and behaves.
#pragma once

#include "storage/records.h"

// Whether the part is a native-control button that carries a value range:
// the styles with a value, and group boxes that have a "popupData" or a
// "checkbox" user property.
bool hasMinMaxValues(const spot* part);
