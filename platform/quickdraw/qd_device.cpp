// Graphics devices: the current device and devices made outside the list.
#include "platform/quickdraw/internal.h"
#include "platform/screen.h"

using namespace qd;

namespace {

// The device set by SetGDevice. Null stands for the main device, which GetGDevice then looks up on
// each call.
GDHandle chosen;

bool isdevice(GDHandle h) { return h && GetHandleSize(h) >= Size(sizeof(GDevice)); }

} // namespace

GDHandle GetGDevice() { return isdevice(chosen) ? chosen : GetMainDevice(); }

void SetGDevice(GDHandle device) { chosen = isdevice(device) ? device : GDHandle(); }

PixMapHandle NewPixMap() {
    Rect none{0, 0, 0, 0};
    return newpixmap(32, none, CTabHandle(), 0);
}

// The colour table goes first, since its handle can be read only while the pixel map's block still
// exists.
void DisposePixMap(PixMapHandle pm) {
    if (PixMap* m = derefas<PixMap>(pm)) DisposeHandle(m->pmTable);
    DisposeHandle(pm);
}

GDHandle NewGDevice(SInt16 refNum, SInt32 mode) {
    PixMapHandle pm = NewPixMap();
    if (!pm) return GDHandle();
    GDHandle h(NewHandleClear(Size(sizeof(GDevice))));
    if (!h) {
        DisposePixMap(pm);
        return h;
    }
    GDevice* gd = derefas<GDevice>(h);
    gd->gdRefNum = refNum;
    gd->gdType = clutType;
    gd->gdFlags = SInt16((1 << ramInit) | (1 << noDriver));
    gd->gdPMap = pm;
    gd->gdMode = mode;
    return h;
}

// The device owns its pixel map, so both are freed, map first. A device flagged mainScreen is left
// alone. Clearing chosen keeps GetGDevice from testing a handle that has been disposed.
void DisposeGDevice(GDHandle device) {
    if (!isdevice(device) || (derefas<GDevice>(device)->gdFlags & (1 << mainScreen))) return;
    DisposePixMap(derefas<GDevice>(device)->gdPMap);
    DisposeHandle(device);
    if (chosen == device) chosen = GDHandle();
}

GDHandle GetGWorldDevice(GWorldPtr world) {
    Port* p = portof(world);
    return p && isdevice(p->device) ? p->device : GetMainDevice();
}

namespace qd {

// Answers null unless a device was chosen and its map is 8 bits or less; the colour calls then
// resolve against the current port instead.
const ColorLookup* devicelookup() {
    if (!isdevice(chosen)) return nullptr;
    const PixMap* pm = derefas<PixMap>(derefas<GDevice>(chosen)->gdPMap);
    return pm && pm->pixelSize <= 8 ? lookupfor(pm->pmTable) : nullptr;
}

} // namespace qd
