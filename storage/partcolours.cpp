// Colour remapping of part lists.
#include "storage/partcolours.h"

#include "platform/memory.h"
#include "state/mainglobals.h"
#include "storage/records.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

constexpr int colourslots[4] = {27 - 22, 29 - 22, 31 - 22, 33 - 22};  // in spot.draw
// Groups nested deeper than this keep their old colours, which bounds the recursion.
constexpr int maxgroupdepth = 64;

using colourmap = std::array<UInt8, 256>;

// The entries of a colour table: count and a pointer to the first.
SInt32 entries(CTabHandle table, const ColorSpec** first) {
    // The count is the smaller of what the table claims (ctSize is the last index, hence + 1) and
    // what its handle can hold. When the handle is too small for a header, first is left unset.
    const Size size = table ? GetHandleSize(table) : 0;
    if (size < colorTableHeaderSize) return 0;
    const auto* t = derefas<ColorTable>(table);
    const SInt32 count = std::min<SInt32>(t->ctSize + 1, SInt32((size - colorTableHeaderSize) / sizeof(ColorSpec)));
    *first = t->ctTable;
    return std::clamp<SInt32>(count, 0, 256);
}

colourmap buildmap(CTabHandle source, CTabHandle target) {
    colourmap map{};
    // Starts as the identity, so indexes beyond the source table, or all of them when there is no
    // target entry, stay unchanged.
    for (int i = 0; i < 256; ++i) map[std::size_t(i)] = UInt8(i);
    const ColorSpec *from = nullptr, *to = nullptr;
    const SInt32 n = entries(source, &from), m = entries(target, &to);
    for (SInt32 i = 0; i < n && m > 0; ++i) {
        const RGBColor c = from[i].rgb;
        SInt32 best = 0, bestsum = 0x7FFFFFFF;
        for (SInt32 j = 0; j < m; ++j) {
            const RGBColor d = to[j].rgb;
            // Distance is the sum of the three component differences, at most 3 * 65535; of
            // equally near entries the lowest index wins.
            const SInt32 sum = std::abs(c.red - d.red) + std::abs(c.green - d.green) + std::abs(c.blue - d.blue);
            if (sum < bestsum) {
                bestsum = sum;
                best = j;
                if (sum == 0) break;
            }
        }
        map[std::size_t(i)] = UInt8(best);
    }
    return map;
}

void remap(Handle list, SInt32 first, SInt32 end, const colourmap& map, int depth) {
    const SInt32 count = SInt32(entrycount<spot>(list));
    // The range is cut to the list, so end may lie beyond it.
    for (SInt32 i = std::max<SInt32>(first, 0); i < std::min(end, count); ++i) {
        spot s = loadentry<spot>(list, i);
        // Colour bitmaps have their pixels mapped in place and keep their draw colours; a 1-bit
        // bitmap holds no indexes and falls through to the draw slots.
        if (s.style == stylebitmap && spotcolorflag(s) && s.contents) {
            UInt8* p = deref(s.contents);
            for (Size k = 0, n = GetHandleSize(s.contents); k < n; ++k) p[k] = map[p[k]];
        } else if (s.style == stylegroup && s.contents) {
            if (depth < maxgroupdepth) remap(s.contents, 0, SInt32(entrycount<spot>(s.contents)), map, depth + 1);
        } else {
            for (int slot : colourslots) s.draw[slot] = map[s.draw[slot]];
        }
        storeentry(list, i, s);
    }
}

} // namespace

void changecolor(Handle partlist, SInt32 first, SInt32 end, CTabHandle source) {
    if (!mainglobals.remapcolor) return;
    CTabHandle target(mainglobals.curclut);
    if (!target) {
        if (GrafPtr port = GetQDPort())
            if (PixMapHandle pm = GetPortPixMap(port)) target = derefas<PixMap>(pm)->pmTable;
    }
    remap(partlist, first, end, buildmap(source, target), 0);
}
