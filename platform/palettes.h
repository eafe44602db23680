// The Palette Manager: palettes of colours, each entry with a usage and a
// tolerance, and their activation for a window. The emulated screen has 32
// bits per pixel, so activating a palette changes no pixel; what a palette
// holds is kept exactly as the program set it, so that the program can read
// it back.
//
// A PaletteHandle holds a Palette record in host byte order.
#pragma once

#include "platform/mactypes.h"
#include "platform/quickdraw.h"
#include "platform/refs.h"
#include "platform/windows.h"

#include <cstddef>

// Usages of palette entries.
enum : SInt16 {
    pmCourteous = 0x0000,
    pmDithered = 0x0001,
    pmTolerant = 0x0002,
    pmAnimated = 0x0004,
    pmExplicit = 0x0008,
};

struct ColorInfo {
    RGBColor ciRGB;
    SInt16 ciUsage;
    SInt16 ciTolerance;
    SInt16 ciDataFields[3];
};
static_assert(sizeof(ColorInfo) == 16);

struct Palette {
    SInt16 pmEntries;
    SInt16 pmDataFields[7];
    ColorInfo pmInfo[1];
    static constexpr std::size_t headerbytes = 16;
};
constexpr int paletteHeaderSize = Palette::headerbytes;
static_assert(offsetof(Palette, pmInfo) == Palette::headerbytes);

// A palette of entries colours: the first colours of the table (black past
// its end; a null table gives all black), each with the usage and tolerance.
// Null when entries is negative or memory runs out.
PaletteHandle NewPalette(SInt16 entries, CTabHandle colors, SInt16 usage, SInt16 tolerance);
void DisposePalette(PaletteHandle palette);
// Loads the palette from the table: every entry takes the table's colour of
// its index (entries past the table's end keep their colour) and the usage
// and tolerance. Nothing for a null or damaged palette or table.
void CTab2Palette(CTabHandle table, PaletteHandle palette, SInt16 usage, SInt16 tolerance);
// The number of entries; 0 for a null or damaged palette.
SInt16 GetPalettesEntries(PaletteHandle palette);
// An entry's colour; black for an index out of range.
void GetEntryColor(PaletteHandle palette, SInt16 index, RGBColor* color);
// An entry's usage and tolerance; both 0 for an index out of range.
void GetEntryUsage(PaletteHandle palette, SInt16 index, SInt16* usage, SInt16* tolerance);
// Gives the window its palette (SetPalette) and makes it the active one: on
// the 32-bit screen no colour of the device changes.
void ActivatePalette(WindowRef window);
// The palette last activated (null before any).
PaletteHandle GetActivePalette();
