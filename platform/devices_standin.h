// Stand-in: replaced by the screen devices of the desktop layer (the device list of the displays).
#pragma once

#include "platform/quickdraw.h"

// The first graphics device of the system's list, and the one after a device;
// null at the end. The stand-in list is empty.
GDHandle GetDeviceList();
GDHandle GetNextDevice(GDHandle device);
