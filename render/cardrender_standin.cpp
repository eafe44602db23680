// Stand-in: list fields, the picture cache and visual effects replace this file. Until then there are
// no live lists, pictures or effects, and an effect run only shows the new card.

#include "card/cardwindow.h"
#include "platform/standins.h"
#include "render/controls.h"
#include "render/lists.h"
#include "render/renderservices.h"
#include "shell/mainglobals.h"
#include "storage/records.h"
#include "storage/vir.h"

void cleanlist() { VELMORA_STANDIN(); }

void purgeold(starfile* project) {
    VELMORA_STANDIN();
    if (!project) return;
    while (killold(project)) {}
}

void draweffect(SInt16 full, RgnHandle region) {
    VELMORA_STANDIN();
    const windloc& w = mainglobals.curwind;
    if (!mainglobals.windcount || !IsValidWindowPtr(w.window)) return;
    if (GetPortPenVisibility(GetWindowPort(w.window)) < 0) return;
    Rect area;
    if (full || !region)
        drawedit(&w, nullptr);
    else
        drawedit(&w, GetRegionBounds(region, &area));
}
