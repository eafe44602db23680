// Stand-in: the rendering subsystem replaces these services.
#include "render/renderstandin.h"

#include "storage/partlists.h"

void setlistmode(spot*, bool) {}

// Gives the object a list if it has none, then 102 zeroed bytes as entry 1 and an empty handle as
// entry 2. Either may be missing when memory runs out.
void New_PictInfoHandle(spot* part) {
    if (!part->alts) part->alts = NewHandle(0);
    if (!part->alts) return;
    if (Handle info = NewHandleClear(102)) setaltdata(part->alts, info, 1);
    if (Handle picture = NewHandle(0)) setaltdata(part->alts, picture, 2);
}

// Takes over data: it is disposed here when no list can be made to hold it.
void SetPictInfoHandle(spot* part, Handle data, int) {
    if (!part->alts) part->alts = NewHandle(0);
    if (part->alts)
        setaltdata(part->alts, data, 2);
    else
        DisposeHandle(data);
}

int cleanpicts() { return 0; }

void disposespotcontrol(spot* part) { setspotcontrol(*part, 0); }

void forcelistload(spot*, int) {}

void setspotcontrolstate(const spot*, SInt16, SInt16) {}
