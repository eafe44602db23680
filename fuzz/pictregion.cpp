// Decodes arbitrary bytes as a stored region and re-encodes what it gets.
#include "platform/quickdraw/region.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qd::Region r;
    if (qd::decodestored(std::span<const std::uint8_t>(data, size), r)) {
        std::vector<std::uint8_t> again = qd::encodestored(r);
        qd::Region back;
        if (!again.empty() && (!qd::decodestored(again, back) || !(back == r))) __builtin_trap();
        qd::inset(r, 1, 1);
    }
    return 0;
}
