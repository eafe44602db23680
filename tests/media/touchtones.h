// Touch tones in the mixer's output (44,100 frames a second): the key whose
// row and column frequencies are strongest in a window of samples, found by
// Goertzel filters.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace touchtones {

inline double goertzel(const std::vector<short>& s, std::size_t from, std::size_t n, double hz) {
    const double k = 2 * std::cos(2 * M_PI * hz / 44100);
    double a = 0, b = 0;
    for (std::size_t i = from; i < from + n && i < s.size(); ++i) {
        const double c = s[i] + k * a - b;
        b = a;
        a = c;
    }
    return a * a + b * b - k * a * b;
}

// The key of the tones in the window; ' ' when the window is quiet.
inline char keyat(const std::vector<short>& left, std::size_t from, std::size_t n) {
    static const double rows[4] = {697, 770, 852, 941};
    static const double cols[4] = {1209, 1336, 1477, 1633};
    static const char keys[4][5] = {"123A", "456B", "789C", "*0#D"};
    double energy = 0;
    for (std::size_t i = from; i < from + n && i < left.size(); ++i) energy += double(left[i]) * left[i];
    if (energy / double(n) < 1e4) return ' ';
    int r = 0, c = 0;
    for (int i = 1; i < 4; ++i) {
        if (goertzel(left, from, n, rows[i]) > goertzel(left, from, n, rows[r])) r = i;
        if (goertzel(left, from, n, cols[i]) > goertzel(left, from, n, cols[c])) c = i;
    }
    return keys[r][c];
}

} // namespace touchtones
