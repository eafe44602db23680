// Stand-in: the control manager of the desktop layer replaces these calls; no window has controls yet.
#include "platform/controls.h"

OSErr GetRootControl(WindowRef, ControlRef* control) {
    *control = 0;
    return errNoRootControl;
}

Boolean IsControlActive(ControlRef) { return true; }
