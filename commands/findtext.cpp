#include "commands/findtext.h"

#include "platform/quickdraw.h"
#include "script/textsearch.h"
#include "script/tokens.h"
#include "shell/mainglobals.h"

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

void PfindRTmyhook(const Rect* rect) {
    if (!rect) return;
    Rect& found = mainglobals.foundrect;
    // The empty rectangle find starts from (32767, 32767, -32768, -32768) takes the first rectangle whole.
    found = Rect{std::min(found.top, rect->top), std::min(found.left, rect->left), std::max(found.bottom, rect->bottom),
                 std::max(found.right, rect->right)};
}
