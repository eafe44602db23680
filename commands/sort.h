// The orderings of the sort command.
#pragma once

#include "platform/mactypes.h"

#include <string>
#include <vector>

// One card's key: its position before sorting (from 0) and its value in the
// sort's mode.
struct sortkey {
    UInt32 index = 0;
    double number = 0;
    SInt64 date = 0;
    std::string text;
};

// Byte by byte with A-Z folded; a text before its longer continuation.
int sorttexts(const std::string& a, const std::string& b);
// Orders the keys by the mode (tktext, tknumeric, tkdatetime or tkintl),
// equal keys by their index in both directions. In the international mode
// the texts are replaced by their collation keys, in the text mode by their
// folded forms.
void sortkeys(std::vector<sortkey>& keys, int mode, bool descending);
