// Colour tables and the colour lookups of the current port.
#include "platform/quickdraw/colortable.h"
#include "platform/quickdraw/internal.h"

#include <algorithm>

using namespace qd;

namespace {
// GetCTSeed hands out this value and then raises it, so the first table it stamps gets 1024 and
// the next 1025.
SInt32 nextseed = 1024;  // seeds below are those of the standard tables

std::uint16_t be16(const std::uint8_t* p) { return std::uint16_t((p[0] << 8) | p[1]); }
} // namespace

CTabHandle GetCTable(SInt16 id) {
    std::vector<std::uint32_t> colors = standardcolors(id);
    if (colors.empty()) return CTabHandle();
    const CTabHandle h(NewHandleClear(Size(colorTableHeaderSize + 8 * colors.size())));
    if (!h) return h;
    ColorTable* t = derefas<ColorTable>(h);
    // The seed is the id itself, not a fresh number, so two tables built from the same id carry
    // the same seed.
    t->ctSeed = id;
    // ctSize holds the last index, not the count: 256 colours give 255.
    t->ctSize = SInt16(colors.size() - 1);
    for (std::size_t i = 0; i < colors.size(); ++i) t->ctTable[i] = ColorSpec{SInt16(i), rgbcolor(colors[i])};
    return h;
}

void DisposeCTable(CTabHandle table) { DisposeHandle(table); }

CTabHandle NewCTableFromResourceData(const void* data, Size size) {
    const std::uint8_t* p = static_cast<const std::uint8_t*>(data);
    if (!p || size < colorTableHeaderSize) return CTabHandle();
    // The stored word is the last index, so 0x00FF means 256 entries. 0xFFFF reads as -1 and gives
    // 0 entries, which the next test rejects before anything is allocated.
    int entries = SInt16(be16(p + 6)) + 1;
    if (entries < 1 || entries > 256 || size < colorTableHeaderSize + 8 * entries) return CTabHandle();
    const CTabHandle h(NewHandleClear(Size(colorTableHeaderSize + 8 * entries)));
    if (!h) return h;
    ColorTable* t = derefas<ColorTable>(h);
    // The seed held in the data is not used; each table read this way gets its own new one.
    t->ctSeed = GetCTSeed();
    t->ctFlags = be16(p + 4);
    t->ctSize = SInt16(entries - 1);
    for (int i = 0; i < entries; ++i) {
        const std::uint8_t* e = p + colorTableHeaderSize + 8 * i;
        t->ctTable[i] = ColorSpec{SInt16(be16(e)), RGBColor{be16(e + 2), be16(e + 4), be16(e + 6)}};
    }
    return h;
}

SInt32 GetCTSeed() { return nextseed++; }

void CTabChanged(CTabHandle table) {
    if (GetHandleSize(table) >= colorTableHeaderSize) derefas<ColorTable>(table)->ctSeed = GetCTSeed();
}

namespace {
// What colours resolve against: the chosen indexed device, else the port.
bool resolver(PixelTarget& t) {
    if (const ColorLookup* l = devicelookup()) {
        t = PixelTarget{};
        t.depth = 8;
        t.lookup = l;
        return true;
    }
    Port* p = current();
    if (!p) return false;
    t = targetof(*p);
    // A target of 8 bits or less passes only with a lookup, which is why Index2Color can use
    // t.lookup there without testing it.
    return t.depth > 8 || t.lookup;
}
} // namespace

SInt32 Color2Index(const RGBColor* color) {
    PixelTarget t;
    if (!color || !resolver(t)) return 0;
    return SInt32(pixelvalue(t, rgbof(*color)) & (t.depth == 32 ? 0xFFFFFFu : 0xFFFFu));
}

void Index2Color(SInt32 index, RGBColor* color) {
    PixelTarget t;
    if (!color || !resolver(t)) return;
    std::uint32_t v = std::uint32_t(index);
    if (t.depth <= 8) {
        *color = index >= 0 && index < t.lookup->count ? rgbcolor(t.lookup->colors[index]) : RGBColor{0, 0, 0};
    } else if (t.depth == 16) {
        // Widens 5 bits to 16 by repeating the top bits, so both ends of the range are reached: 31
        // becomes 255 and then 0xFFFF, 16 becomes 132 and then 0x8484.
        auto e = [](std::uint32_t c) { return UInt16(((c << 3) | (c >> 2)) * 0x101); };
        *color = RGBColor{e((v >> 10) & 31), e((v >> 5) & 31), e(v & 31)};
    } else {
        *color = rgbcolor(v & white);
    }
}

void RealColor(const RGBColor* color, Boolean* exact) {
    if (!exact || !color) return;
    RGBColor shown;
    Index2Color(Color2Index(color), &shown);
    *exact = rgbof(shown) == rgbof(*color);
}

void InvertColor(RGBColor* color) {
    if (color) *color = RGBColor{UInt16(~color->red), UInt16(~color->green), UInt16(~color->blue)};
}

// count is the last offset, not the number of entries, so table must hold count + 1 records. With
// start 10 and count 2, entries 10, 11 and 12 are set from table[0] to table[2].
void SetEntries(SInt16 start, SInt16 count, const ColorSpec* table) {
    Port* p = current();
    if (!p || !table || count < 0) return;
    PixMap* pm = pixmapof(*p);
    if (!pm || pm->pixelSize > 8 || GetHandleSize(pm->pmTable) < colorTableHeaderSize) return;
    ColorTable* t = derefas<ColorTable>(pm->pmTable);
    int size = t->ctSize + 1;
    for (int i = 0; i <= count; ++i) {
        // A negative start lets each record name its own slot through value; slots outside the
        // table are passed over and the rest still apply.
        int at = start < 0 ? table[i].value : start + i;
        if (at < 0 || at >= size) continue;
        t->ctTable[at].rgb = table[i].rgb;
    }
    CTabChanged(pm->pmTable);
    touchgeometry();
}
