// Stand-in: replaced by the screen devices of the desktop layer; no device is listed until then.
#include "platform/devices_standin.h"

GDHandle GetDeviceList() { return GDHandle{}; }
GDHandle GetNextDevice(GDHandle) { return GDHandle{}; }
