// Stand-in: native controls, list fields, the picture cache, theme brushes and visual effects replace
// this file. Until then there are no live controls, lists, pictures or effects, and an effect run only
// shows the new card.

#include "card/cardwindow.h"
#include "platform/standins.h"
#include "render/controls.h"
#include "render/lists.h"
#include "render/renderservices.h"
#include "shell/mainglobals.h"
#include "storage/records.h"
#include "storage/vir.h"

void SquashControls(const windloc*) { VELMORA_STANDIN(); }
void UnsquashDefaults(const windloc*, SInt16) { VELMORA_STANDIN(); }
void putdowncontrols(Handle) { VELMORA_STANDIN(); }
void setcontrolidle(Handle, SInt16) { VELMORA_STANDIN(); }
void cleanlist() { VELMORA_STANDIN(); }

void purgeold(starfile* project) {
    VELMORA_STANDIN();
    if (!project) return;
    while (killold(project)) {}
}

SInt16 getheme(const windloc* location) {
    VELMORA_STANDIN();
    if (!location || !location->wind || GetHandleSize(location->wind) < Size(sizeof(windrec))) return 1;
    windrec w = loadrec<windrec>(deref(location->wind));
    if (w.themebg >> 8) return SInt16(w.themebg >> 8);
    static constexpr SInt16 backgrounds[] = {15, 1, 3, 7, 16, 10, 9, 5};
    if ((w.themebg & 0xFF) >= 1 && (w.themebg & 0xFF) <= 8) return backgrounds[(w.themebg & 0xFF) - 1];
    switch (w.short2) {
        case 0: case 2: case 7: case 8: case 10: case 11: return 5;
        case 3: case 5: return 1;
        case 6: case 9: return 7;
        default: return 15;
    }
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
