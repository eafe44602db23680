// Stand-in: picture info and picture rendering replace this file. Objects get an empty picture info
// but nothing is drawn, moved or clicked through.

#include "platform/standins.h"
#include "render/pictinfo.h"
#include "storage/partlists.h"

void New_PictInfoHandle(spot* part) {
    VELMORA_STANDIN();
    if (!part->alts) part->alts = NewHandle(0);
    if (!part->alts) return;
    if (Handle info = NewHandleClear(102)) setaltdata(part->alts, info, 1);
    if (Handle picture = NewHandle(0)) setaltdata(part->alts, picture, 2);
}

void SetPictInfoHandle(spot* part, Handle data, int) {
    VELMORA_STANDIN();
    if (!part->alts) part->alts = NewHandle(0);
    if (part->alts)
        setaltdata(part->alts, data, 2);
    else
        DisposeHandle(data);
}

void DrawPictureInfo(spot*) { VELMORA_STANDIN(); }

void offsetpicturerects(spot*, const Rect*, const Rect*) { VELMORA_STANDIN(); }

bool pictureclickthrough(const spot*, Point) { VELMORA_STANDIN(); return false; }

SInt16 GetClickThrough(Handle) { VELMORA_STANDIN(); return 0; }
SInt16 GetClickThroughThreshold(Handle) { VELMORA_STANDIN(); return 0; }
SInt16 GetOpacity(Handle) { VELMORA_STANDIN(); return 0; }
