// The reshape command: selected arcs and polygons of the part list being
// edited go into reshape mode, or a custom window takes its shape again.
#include "card/cardwindow.h"
#include "commands/syscom.h"
#include "foundation/atom.h"
#include "foundation/errors.h"
#include "foundation/tokens.h"
#include "platform/windows.h"
#include "render/spot.h"
#include "script/operands.h"
#include "state/mainglobals.h"

namespace {

// Selection states of parts.
enum : UInt16 { unselected = 0, reshapepolygon = 2, reshapearc = 5 };
// Styles of the parts that reshape.
enum : UInt16 { polygongraphic = 104, arcgraphic = 107, polygonbutton = 202 };

// Gives every selected part of the styles the selection state.
void markselected(Handle list, UInt16 style1, UInt16 style2, UInt16 state) {
    const Size count = list ? spotcount(list) : 0;
    for (Size i = 0; i < count; ++i) {
        spot part = getspot(list, i);
        if (part.select == unselected || (part.style != style1 && part.style != style2)) continue;
        part.select = state;
        putspot(list, i, part);
    }
}

} // namespace

SInt16 comreshape(hier*, atom* atoms, const UInt8*, Handle) {
    const atom* a = atoms + 1;
    const int word = a->token;
    if (word != tkarc && word != tkpoly && word != tkwindow) return errsyntax;
    if (!atend(a[1].token)) return errextrawords;
    windloc& w = mainglobals.curwind;
    Handle list = w.editback ? w.backspots : w.cardspots;
    if (word == tkarc) markselected(list, arcgraphic, arcgraphic, reshapearc);
    else if (word == tkpoly) markselected(list, polygongraphic, polygonbutton, reshapepolygon);
    else if (w.window) (void)ReshapeCustomWindow(w.window);  // a window that cannot take a shape keeps its own
    drawedit(&mainglobals.curwind, nullptr);
    return 0;
}
