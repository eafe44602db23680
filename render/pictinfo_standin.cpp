// Stand-in: picture info and picture rendering replace this file.

#include "render/pictinfo.h"
#include "storage/partlists.h"

void New_PictInfoHandle(spot* part) {
    if (!part->alts) part->alts = NewHandle(0);
    if (!part->alts) return;
    if (Handle info = NewHandleClear(102)) setaltdata(part->alts, info, 1);
    if (Handle picture = NewHandle(0)) setaltdata(part->alts, picture, 2);
}

void SetPictInfoHandle(spot* part, Handle data, int) {
    if (!part->alts) part->alts = NewHandle(0);
    if (part->alts)
        setaltdata(part->alts, data, 2);
    else
        DisposeHandle(data);
}

void DrawPictureInfo(spot*) {}

void offsetpicturerects(spot*, const Rect*, const Rect*) {}

bool pictureclickthrough(const spot*, Point) { return false; }
