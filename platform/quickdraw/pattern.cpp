#include "platform/quickdraw/pattern.h"

#include <cstring>

namespace qd {

int patterncount(std::span<const std::uint8_t> list) {
    if (list.size() < 2) return -1;
    int big = (list[0] << 8) | list[1], little = (list[1] << 8) | list[0];
    std::size_t room = (list.size() - 2) / 8;
    if (std::size_t(big) <= room && (std::size_t(big) * 8 + 2 == list.size() || std::size_t(little) > room)) return big;
    if (std::size_t(little) <= room) return little;
    return -1;
}

bool indexedpattern(std::span<const std::uint8_t> list, int index, Pattern& out) {
    int count = patterncount(list);
    if (count < 0 || index < 1 || index > count) return false;
    std::memcpy(out.pat, list.data() + 2 + 8 * std::size_t(index - 1), 8);
    return true;
}

} // namespace qd
