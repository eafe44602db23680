/*
 * Tests one field's text for a search text, and sifts stored card records so that find can pass
 * over cards without that test. fieldmatches decides a match through stringinstring, which leaves
 * the offsets in interp().chunk. neededtexts splits the same search into lowercased pieces, and
 * mayholdall looks for them anywhere in a record's bytes. Both must split alike: a piece that a
 * match does not need would hide a matching card. PfindRTmyhook gathers the rectangle that find
 * frames.
 */
#include "commands/findtext.h"

#include "foundation/chartables.h"
#include "foundation/tokens.h"
#include "platform/quickdraw.h"
#include "script/context.h"
#include "script/textsearch.h"
#include "state/mainglobals.h"

#include <algorithm>
#include <cstring>

// Outside the two whole-text modes the words may stand in any order, as each search starts again
// at the beginning of text. A search of nothing but spaces answers false.
bool fieldmatches(const UInt8* text, SInt32 length, const UInt8* search, SInt32 searchlength, SInt16 mode,
                  SInt32* begin, SInt32* end) {
    if (mode == tkstringword || mode == tkwhole) {
        if (!stringinstring(text, length, search, searchlength, mode)) return false;
        *begin = interp().chunk.tempbeg;
        *end = interp().chunk.tempend;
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
        // The range is the first word's, saved before the next search replaces it; it may be set
        // even though a later word fails.
        if (!any) *begin = interp().chunk.tempbeg, *end = interp().chunk.tempend;
        any = true;
        i = j;
    }
    return any;
}

std::vector<std::string> neededtexts(const UInt8* search, SInt32 searchlength, SInt16 mode) {
    std::vector<std::string> needed;
    auto fold = [](const UInt8* p, SInt32 n) {
        std::string t(reinterpret_cast<const char*>(p), std::size_t(n));
        for (char& c : t) c = char(lowertable[UInt8(c)]);
        return t;
    };
    if (mode == tkstringword || mode == tkwhole) {
        if (searchlength > 0) needed.push_back(fold(search, searchlength));
        return needed;
    }
    for (SInt32 i = 0; i < searchlength;) {
        while (i < searchlength && search[i] == ' ') ++i;
        if (i >= searchlength) break;
        SInt32 j = i;
        while (j < searchlength && search[j] != ' ') ++j;
        // The same 255-byte cap as in fieldmatches; the rest of a longer word is not required.
        needed.push_back(fold(search + i, std::min<SInt32>(j - i, 255)));
        i = j;
    }
    return needed;
}

namespace {

// Whether bytes hold the folded text, letters of either case alike.
bool holdsfolded(const UInt8* bytes, std::size_t length, const std::string& folded) {
    const std::size_t n = folded.size();
    if (n == 0) return true;
    if (n > length) return false;
    const UInt8 first = UInt8(folded[0]);
    // The first character's other case, when it has one (lowertable folds
    // only 'A' to 'Z').
    const UInt8 other = first >= 'a' && first <= 'z' ? UInt8(first - 'a' + 'A') : first;
    const UInt8* end = bytes + (length - n) + 1;  // the last place a match may begin, plus one
    auto next = [end](const UInt8* from, UInt8 c) {
        const void* at = from < end ? std::memchr(from, c, std::size_t(end - from)) : nullptr;
        return at ? static_cast<const UInt8*>(at) : end;
    };
    const UInt8* nextfirst = next(bytes, first);
    // Without another case this cursor stays at end, so the minimum below ignores it.
    const UInt8* nextother = other != first ? next(bytes, other) : end;
    for (;;) {
        const UInt8* at = std::min(nextfirst, nextother);
        if (at == end) return false;
        std::size_t k = 1;
        while (k < n && lowertable[at[k]] == UInt8(folded[k])) ++k;
        if (k == n) return true;
        // Only the cursor just tried moves on, so neither case is scanned twice.
        if (nextfirst == at) nextfirst = next(at + 1, first);
        if (nextother == at) nextother = next(at + 1, other);
    }
}

} // namespace

// True only means a match is possible; an empty list rules nothing out.
bool mayholdall(const UInt8* bytes, std::size_t length, const std::vector<std::string>& needed) {
    for (const std::string& text : needed)
        if (!holdsfolded(bytes, length, text)) return false;
    return true;
}

void PfindRTmyhook(const Rect* rect) {
    if (!rect) return;
    Rect& found = interp().find.rect;
    // The empty rectangle find starts from (32767, 32767, -32768, -32768) takes the first rectangle whole.
    found = Rect{std::min(found.top, rect->top), std::min(found.left, rect->left), std::max(found.bottom, rect->bottom),
                 std::max(found.right, rect->right)};
}
