/*
 * Stores a palette as one handle, a header followed by its ColorInfo entries, and remembers one
 * palette as active. CTab2Palette and the getters take the entry count from entriesof, which
 * checks it against the handle's size, so a damaged block acts as a palette with no entries.
 * NewPalette fills the entries with black, then has CTab2Palette lay the table's colours over
 * them.
 */
#include "platform/palettes.h"

#include "platform/memory.h"

namespace {

PaletteHandle activepalette;

template <class T> const T* readas(Handle h) { return reinterpret_cast<const T*>(derefread(h)); }

// The number of entries the block truly holds; 0 when it is damaged.
SInt16 entriesof(PaletteHandle palette) {
    if (!palette) return 0;
    const Size size = GetHandleSize(palette);
    if (size < paletteHeaderSize) return 0;
    const SInt16 n = readas<Palette>(palette)->pmEntries;
    if (n < 0 || size < paletteHeaderSize + Size(n) * Size(sizeof(ColorInfo))) return 0;
    return n;
}

// The number of colours of a table; 0 when it is damaged.
int colorsof(CTabHandle table) {
    if (!table) return 0;
    const Size size = GetHandleSize(table);
    if (size < colorTableHeaderSize) return 0;
    // ctSize is the index of the last colour, not a count: 255 means 256 colours, and -1 gives 0,
    // which is refused below.
    const int n = readas<ColorTable>(table)->ctSize + 1;
    if (n <= 0 || size < colorTableHeaderSize + Size(n) * Size(sizeof(ColorSpec))) return 0;
    return n;
}

} // namespace

PaletteHandle NewPalette(SInt16 entries, CTabHandle colors, SInt16 usage, SInt16 tolerance) {
    if (entries < 0) return PaletteHandle();
    const PaletteHandle h(NewHandleClear(paletteHeaderSize + Size(entries) * Size(sizeof(ColorInfo))));
    if (!h) return PaletteHandle();
    Palette* p = derefas<Palette>(h);
    p->pmEntries = entries;
    for (SInt16 i = 0; i < entries; ++i) p->pmInfo[i] = ColorInfo{{0, 0, 0}, usage, tolerance, {0, 0, 0}};
    CTab2Palette(colors, h, usage, tolerance);
    return h;
}

void DisposePalette(PaletteHandle palette) {
    if (!palette) return;
    // Forgotten before the handle goes, so GetActivePalette does not return a disposed palette.
    if (palette == activepalette) activepalette = PaletteHandle();
    DisposeHandle(palette);
}

void CTab2Palette(CTabHandle table, PaletteHandle palette, SInt16 usage, SInt16 tolerance) {
    const SInt16 entries = entriesof(palette);
    const int colors = colorsof(table);
    // A null table passes and changes only usage and tolerance; a table that is given but empty or
    // damaged changes nothing.
    if (!entries || (table && !colors)) return;
    Palette* p = derefas<Palette>(palette);
    const ColorTable* t = colors ? readas<ColorTable>(table) : nullptr;
    for (SInt16 i = 0; i < entries; ++i) {
        // Entries past the table's end keep their colour: with 16 colours and 20 entries, 16 to 19
        // stay as they were.
        if (i < colors) p->pmInfo[i].ciRGB = t->ctTable[i].rgb;
        p->pmInfo[i].ciUsage = usage;
        p->pmInfo[i].ciTolerance = tolerance;
    }
}

SInt16 GetPalettesEntries(PaletteHandle palette) { return entriesof(palette); }

void GetEntryColor(PaletteHandle palette, SInt16 index, RGBColor* color) {
    if (!color) return;
    *color = RGBColor{0, 0, 0};
    if (index >= 0 && index < entriesof(palette)) *color = readas<Palette>(palette)->pmInfo[index].ciRGB;
}

void GetEntryUsage(PaletteHandle palette, SInt16 index, SInt16* usage, SInt16* tolerance) {
    SInt16 u = 0, t = 0;
    if (index >= 0 && index < entriesof(palette)) {
        const ColorInfo& info = readas<Palette>(palette)->pmInfo[index];
        u = info.ciUsage, t = info.ciTolerance;
    }
    if (usage) *usage = u;
    if (tolerance) *tolerance = t;
}

void ActivatePalette(WindowRef window) {
    // An invalid window leaves the earlier palette active.
    if (!IsValidWindowPtr(window)) return;
    activepalette = GetPalette(window);
}

PaletteHandle GetActivePalette() { return activepalette; }
