/*
 * Reads a world back one pixel at a time and spells it as lines of characters, in the same
 * newline-ended form that rows() builds, so that a test can compare the two strings directly.
 */
#include "qdtest.h"

namespace qdtest {

std::uint32_t World::pixel(int h, int v) const {
    RGBColor c{};
    PortGuard guard(world_);
    GetCPixel(SInt16(h), SInt16(v), &c);
    return (std::uint32_t(c.red >> 8) << 16) | (std::uint32_t(c.green >> 8) << 8) | (c.blue >> 8);
}

std::string World::text(const std::map<std::uint32_t, char>& legend) const {
    Rect r;
    GetPortBounds(world_, &r);
    std::string out;
    for (int v = r.top; v < r.bottom; ++v) {
        for (int h = r.left; h < r.right; ++h) {
            std::uint32_t c = pixel(h, v);
            auto it = legend.find(c);
            // The legend is asked first, so it can also rename white or black.
            if (it != legend.end()) out += it->second;
            else if (c == 0xFFFFFF) out += '.';
            else if (c == 0) out += '#';
            else out += '?';
        }
        out += '\n';
    }
    return out;
}

std::string rows(std::initializer_list<const char*> lines) {
    std::string out;
    for (const char* l : lines) {
        out += l;
        out += '\n';
    }
    return out;
}

} // namespace qdtest
