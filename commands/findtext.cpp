#include "commands/findtext.h"

#include "script/textsearch.h"
#include "script/tokens.h"

#include <algorithm>

bool fieldmatches(const UInt8* text, SInt32 length, const UInt8* search, SInt32 searchlength, SInt16 mode,
                  SInt32* begin, SInt32* end) {
    if (mode == tkstringword || mode == tkwhole) {
        if (!stringinstring(text, length, search, searchlength, mode)) return false;
        *begin = tempbeg;
        *end = tempend;
        return true;
    }
    bool any = false;
    SInt32 i = 0;
    while (i < searchlength) {
        while (i < searchlength && search[i] == ' ') ++i;
        if (i >= searchlength) break;
        SInt32 j = i;
        while (j < searchlength && search[j] != ' ') ++j;
        const SInt32 n = std::min<SInt32>(j - i, 255);
        if (!stringinstring(text, length, search + i, n, mode)) return false;
        if (!any) *begin = tempbeg, *end = tempend;
        any = true;
        i = j;
    }
    return any;
}
