// Stand-in: picture info and picture rendering replace this file.
#include "render/pictinfo_standin.h"

void DrawPictureInfo(spot*) {}

void offsetpicturerects(spot*, const Rect*, const Rect*) {}

bool pictureclickthrough(const spot*, Point) { return false; }
