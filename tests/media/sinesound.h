// A format-2 'snd ' resource as a project stores it (big-endian): one buffer
// command and a standard header of 8-bit samples of a sine.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace sinesound {

inline void put16(std::vector<std::uint8_t>& v, std::uint16_t x) {
    v.push_back(std::uint8_t(x >> 8));
    v.push_back(std::uint8_t(x));
}
inline void put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
    put16(v, std::uint16_t(x >> 16));
    put16(v, std::uint16_t(x));
}

// A sine at hz, rate frames a second, frames long.
inline std::vector<std::uint8_t> resource(double hz, std::uint32_t rate, std::uint32_t frames, double amplitude = 100) {
    std::vector<std::uint8_t> v;
    put16(v, 2);
    put16(v, 0);
    put16(v, 1);
    put16(v, 0x8051);
    put16(v, 0);
    put32(v, 14);
    put32(v, 0);
    put32(v, frames);
    put32(v, rate << 16);
    put32(v, 0);
    put32(v, 0);
    v.push_back(0);
    v.push_back(60);
    for (std::uint32_t i = 0; i < frames; ++i)
        v.push_back(std::uint8_t(128 + std::lround(amplitude * std::sin(2 * M_PI * hz * i / rate))));
    return v;
}

} // namespace sinesound
