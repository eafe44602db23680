// Part properties: how a button, field or graphic looks and behaves.
#pragma once

#include "storage/records.h"

struct objread;

// Whether the part is a native-control button that carries a value range:
// the styles with a value, and group boxes that have a "popupData" or a
// "checkbox" user property.
bool hasMinMaxValues(const spot* part);

namespace props {
// An auto-width bevel, popup or push button takes the rectangle its control
// asks for its title, at least 24 pixels wide (on); off, it keeps its
// rectangle. The part's control is taken away, to be made again when the
// part is drawn. The reference's window must be open.
void fitcontroltotitle(const objread& ref, spot& s, bool on);
} // namespace props
