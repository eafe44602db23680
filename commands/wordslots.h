// The slots of a dispatch table made at compile time from the rows of the
// table of words (state/words.def), for the command and function
// dispatchers: one slot per token number of the class, then one for each row
// outside it that fills a slot. A token is found by its number; no text is
// looked up while a script runs.
#pragma once

#include <array>
#include <cstddef>
#include <type_traits>

// rows: the dispatcher's columns of every row (each with a `token`);
// [first, last]: the token numbers of the class; fills: the rows that take a
// slot (an empty slot holds a value-initialised row, which fills nothing).
template <const auto& rows, int first, int last, auto fills>
struct wordslots {
    using row = std::remove_cvref_t<decltype(rows[0])>;

    // The row of the token, or null when no row fills its slot.
    static constexpr const row* find(int token) {
        const int at = slotof(token);
        return at >= 0 && fills(table[std::size_t(at)]) ? &table[std::size_t(at)] : nullptr;
    }

private:
    static constexpr int inclass = last - first + 1;

    static constexpr bool outside(const row& r) { return fills(r) && (r.token < first || r.token > last); }

    static constexpr int outliers = [] {
        int n = 0;
        for (const row& r : rows) n += outside(r);
        return n;
    }();

    static constexpr std::array<int, outliers> outliertokens = [] {
        std::array<int, outliers> tokens{};
        std::size_t k = 0;
        for (const row& r : rows)
            if (outside(r)) tokens[k++] = r.token;
        return tokens;
    }();

    static constexpr int slotof(int token) {
        if (token >= first && token <= last) return token - first;
        for (int i = 0; i < outliers; ++i)
            if (outliertokens[std::size_t(i)] == token) return inclass + i;
        return -1;
    }

    static constexpr std::array<row, inclass + outliers> table = [] {
        std::array<row, inclass + outliers> slots{};
        for (const row& r : rows)
            if (fills(r)) slots[std::size_t(slotof(r.token))] = r;
        return slots;
    }();
};
