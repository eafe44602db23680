// Stand-in: list fields replace this file. Until then a list field's lines are drawn as plain text
// with a classic scroll bar and no list is live.

#include "card/fieldgeometry.h"
#include "platform/fonts.h"
#include "platform/quickdraw.h"
#include "platform/standins.h"
#include "render/buttons.h"
#include "render/controls.h"
#include "render/lists.h"
#include "render/pens.h"
#include "render/spot.h"
#include "shell/utilities.h"
#include "render/fields.h"

#include <algorithm>

void setlistmode(spot*, bool) { VELMORA_STANDIN(); }

void forcelistload(spot*, SInt16) { VELMORA_STANDIN(); }

void drawthelist(spot* part, Handle, SInt16) {
    VELMORA_STANDIN();
    Rect dest, view;
    ldestview(part, &dest, &view);
    DrawStateGuard state;
    SInt32 scroll = part->style == stylescrolllist ? spotlistscroll(*part) : 0;
    parttextlayout lines;
    if (!layoutparttext(*part, dest, view, false, false, &lines)) return;
    dest.top = SInt16(dest.top - scroll * lines.lineheight);
    layoutparttext(*part, dest, view, false, true);
    if (part->style == stylescrolllist) {
        Rect bar;
        controlrect(part, &bar);
        SInt32 visible = lines.lineheight ? (view.bottom - view.top) / lines.lineheight : 0;
        SInt32 maximum = std::max<SInt32>(0, lines.lines - visible + 1);
        drawclassicscrollbar(bar, std::min<SInt32>(scroll, maximum), maximum, true);
    }
}

