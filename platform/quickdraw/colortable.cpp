#include "platform/quickdraw/colortable.h"

namespace qd {

namespace {

std::uint32_t grey(int v) { return std::uint32_t(v) * 0x010101u; }

std::vector<std::uint32_t> greys(int count) {
    std::vector<std::uint32_t> out;
    for (int i = 0; i < count; ++i) out.push_back(grey(255 - (255 * i) / (count - 1)));
    return out;
}

// 215 colours of the 6x6x6 cube without black (components FF, CC, 99, 66, 33,
// 00, red slowest), then ten steps of red, green, blue and grey that the cube
// lacks (EE, DD, BB, AA, 88, 77, 55, 44, 22, 11), then black.
std::vector<std::uint32_t> eightbit() {
    std::vector<std::uint32_t> out;
    for (int r = 5; r >= 0; --r)
        for (int g = 5; g >= 0; --g)
            for (int b = 5; b >= 0; --b)
                if (r || g || b) out.push_back(std::uint32_t(r * 0x33) << 16 | std::uint32_t(g * 0x33) << 8 | std::uint32_t(b * 0x33));
    const int steps[10] = {0xEE, 0xDD, 0xBB, 0xAA, 0x88, 0x77, 0x55, 0x44, 0x22, 0x11};
    for (int shift : {16, 8, 0})
        for (int s : steps) out.push_back(std::uint32_t(s) << shift);
    for (int s : steps) out.push_back(grey(s));
    out.push_back(0);
    return out;
}

} // namespace

std::vector<std::uint32_t> standardcolors(int id) {
    switch (id) {
    case 1: case 33: return {0xFFFFFF, 0x000000};
    case 2: case 34: return greys(4);
    case 36: return greys(16);
    case 40: return greys(256);
    case 4:
        return {0xFFFFFF, 0xFCF305, 0xFF6402, 0xDD0806, 0xF20884, 0x4600A5, 0x0000D4, 0x02ABEA,
                0x1FB714, 0x006411, 0x562C05, 0x90713A, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
    case 8: {
        static const std::vector<std::uint32_t> table = eightbit();
        return table;
    }
    default: return {};
    }
}

} // namespace qd
