// Helpers for the users of the table of words (state/words.def).
#pragma once

// WORDS_IFSET(column, M) expands to M(column) when the column names something,
// and to nothing when it is 0: the handler columns declare their handlers
// with it. (The 0 is found by pasting it onto a probe macro that adds an
// argument.)
#define WORDS_PROBE_0 ~, 1
#define WORDS_SECOND(a, b, ...) b
#define WORDS_SECONDOF(...) WORDS_SECOND(__VA_ARGS__)
#define WORDS_ISZERO(x) WORDS_SECONDOF(WORDS_PROBE_##x, 0, ~)
#define WORDS_CAT(a, b) WORDS_CAT_(a, b)
#define WORDS_CAT_(a, b) a##b
#define WORDS_IF_0(column, M) M(column)
#define WORDS_IF_1(column, M)
#define WORDS_IFSET(column, M) WORDS_CAT(WORDS_IF_, WORDS_ISZERO(column))(column, M)
