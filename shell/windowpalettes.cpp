// The shared colour palette loaded from the top card window's colour table,
// and the fading of palette windows while the mouse is away from them.
#include "card/cardwindow.h"
#include "platform/events.h"
#include "platform/palettes.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "shell/layering.h"
#include "state/mainglobals.h"
#include "shell/windowlist.h"
#include "shell/windowmotion.h"
#include "storage/recfields.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct matching {
    SInt16 usage;
    SInt16 tolerance;
};

// The usage and tolerance of a colour-matching value.
matching matchingof(SInt16 value) {
    // Negative values, 2 and anything above 4 all end up tolerant with 0x2000.
    if (value < 0) return {pmTolerant, 0x2000};
    switch (value) {
    case 0: return {pmTolerant, 0};
    case 1: return {pmTolerant, 0x1000};
    case 3: return {pmTolerant, 0x4000};
    // The one courteous case: such entries take the nearest colours available and ask for no
    // change of the device's own.
    case 4: return {pmCourteous, 0};
    default: return {pmTolerant, 0x2000};
    }
}

// Whether the palette already holds the table's first colours with that usage and tolerance.
bool paletteholds(PaletteHandle palette, CTabHandle table, matching m) {
    SInt16 usage, tolerance;
    // CTab2Palette gives one usage and tolerance to all entries, so entry 0 can answer for the
    // rest.
    GetEntryUsage(palette, 0, &usage, &tolerance);
    if (usage != m.usage || tolerance != m.tolerance) return false;
    const SInt16 entries = GetPalettesEntries(palette);
    if (entries < 256) return false;
    const Size size = table ? GetHandleSize(table) : 0;
    if (size < colorTableHeaderSize) return false;
    const auto* t = reinterpret_cast<const ColorTable*>(derefread(table));
    const int colors = t->ctSize + 1;
    // ctSize is the number of colours less one, so 255 means 256. The size test keeps the loop
    // inside the handle when ctSize claims more than it holds. A shorter table never counts as
    // held and is loaded again on each call.
    if (colors < 256 || size < colorTableHeaderSize + Size(colors) * Size(sizeof(ColorSpec))) return false;
    for (SInt16 i = 0; i < 256; ++i) {
        RGBColor c;
        GetEntryColor(palette, i, &c);
        const RGBColor& want = t->ctTable[i].rgb;
        if (c.red != want.red || c.green != want.green || c.blue != want.blue) return false;
    }
    return true;
}

// Sets the colour entries 0 to 255 of the screen device from the table when
// the device has indexed colour (a direct device has none to set).
void setdeviceentries(CTabHandle table) {
    const GDHandle device = GetGDevice();
    if (!device || !table || GetHandleSize(table) < colorTableHeaderSize) return;
    const PixMapHandle map = derefas<GDevice>(device)->gdPMap;
    if (!map) return;
    const PixMap* pm = derefas<PixMap>(map);
    const CTabHandle target = pm->pmTable;
    // Above 8 bits a pixel holds its colour directly, and there is no table to set.
    if (pm->pixelSize > 8 || !target || GetHandleSize(target) < colorTableHeaderSize) return;
    const auto* from = reinterpret_cast<const ColorTable*>(derefread(table));
    // The smallest of three limits: 256, the count the table claims, and the entries that fit in
    // its handle.
    const int n = std::min<int>({256, from->ctSize + 1,
                                 int((GetHandleSize(table) - colorTableHeaderSize) / Size(sizeof(ColorSpec)))});
    std::vector<ColorSpec> colours(from->ctTable, from->ctTable + std::max(n, 0));
    ColorTable* to = derefas<ColorTable>(target);
    const int room = std::min<int>(to->ctSize + 1,
                                   int((GetHandleSize(target) - colorTableHeaderSize) / Size(sizeof(ColorSpec))));
    // Only the rgb part is replaced; the value fields of the device's table stay as they are.
    for (int i = 0; i < int(colours.size()) && i < room; ++i) to->ctTable[i].rgb = colours[std::size_t(i)].rgb;
    // Tells QuickDraw that the table was edited in place, so that what it derived from the old
    // colours is renewed.
    CTabChanged(target);
}

} // namespace

void buildpalette() {
    if (!mainglobals.colorworld || !mainglobals.palette) return;
    const WindowRef top = topwindow();
    windloc w{};
    if (!top || !getwind(top, &w)) return;
    const WindowRef front = FrontWindow();
    if (!front) return;
    const SInt16 cardmatch = clutmatchof(w.card), backmatch = clutmatchof(w.back);
    // The lower matching value wins and a tie goes to the card: card 3 and background 1 load the
    // background's table with tolerance 0x1000.
    const bool fromback = backmatch < cardmatch;
    const CTabHandle table(fromback ? w.backclut : w.cardclut);
    const matching m = matchingof(fromback ? backmatch : cardmatch);
    const PaletteHandle palette(mainglobals.palette);
    if (!table || paletteholds(palette, table, m)) return;
    CTab2Palette(table, palette, m.usage, m.tolerance);
    // Without palettes the colours go straight into the screen's table; otherwise the Palette
    // Manager brings them in for the front window, which need not be the top card window.
    if (!mainglobals.allowpalettes)
        setdeviceentries(table);
    else
        ActivatePalette(front);
}

void checkpalettealpha() {
    if (mainglobals.suspended) return;
    GrafPtr port;
    GetPort(&port);
    if (!IsValidPort(port)) return;
    Point mouse;
    GetGlobalMouse(&mouse);
    WindowRef under = 0;
    // Part codes below inContent are the desktop, the menu bar and system windows. The title bar
    // and the other frame parts have higher codes, so the mouse over them still counts as over the
    // palette.
    if (FindWindow(mouse, &under) < inContent) under = 0;
    const SInt16 count = mainglobals.windcount;
    for (SInt16 i = 0; i < count; ++i) {
        // The handle is measured again on each pass, so a list shorter than the count read above
        // ends the loop instead of being read past its end.
        if (!mainglobals.windlist || GetHandleSize(mainglobals.windlist) < Size(sizeof(windloc)) * (i + 1)) break;
        const windloc w = derefas<windloc>(mainglobals.windlist)[i];
        if (!IsValidWindowPtr(w.window)) continue;
        const windrec record = windowrecord(w);
        const SInt16 style = SInt16(record.short2);
        if (style != windstylepalette && style != windstylecustompalette) continue;
        float alpha = 1.0f;
        if (GetWindowAlpha(w.window, &alpha) != noErr) continue;
        if (record.flags & windnotownopacity) {
            if (w.window != under) {
                // The setting counts as transparency: 30 gives an alpha of 0.7, and 0 leaves the
                // palette opaque.
                const float want = float(100 - std::clamp<int>(mainglobals.paletteopacity, 0, 100)) / 100.0f;
                if (std::fabs(alpha - want) > 0.0001f) SetWindowAlpha(w.window, want);
            } else if (alpha < 1.0f) {
                SetWindowAlpha(w.window, 1.0f);
            }
        } else {
            // A palette with its own transparency keeps it even under the mouse; 25 gives 0.75.
            const float want = float(100 - std::clamp<int>(record.transparency, 0, 100)) / 100.0f;
            if (std::fabs(alpha - want) > 0.0001f) SetWindowAlpha(w.window, want);
        }
    }
}
