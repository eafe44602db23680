// Searching a record's text: a Boyer-Moore search over bytes compared
// through a folding table (case, diacritics or both), optionally for whole
// words, never cutting a two-byte character.
#include "platform/textutils.h"
#include "textengine/wefind.h"
#include "textengine/weprivate.h"

#include <array>

namespace {

constexpr OSErr weTextNotFoundErr = -9474;
constexpr OSErr weScriptNotSupportedErr = -9473;

bool scriptenabled(ScriptCode script) {
    if (script < 0 || script >= 32) return false;
    // Script 0 is accepted even when there is no script layer; the others need one that counts
    // them.
    if (script == 0) return true;
    const wescriptlayer* layer = wescripts();
    return layer && script < layer->scriptcount;
}

} // namespace

void wemakefoldingtable(UInt32 matchFlags, ScriptCode script, UInt8* table) {
    for (int c = 0; c < 256; ++c) table[c] = UInt8(c);
    // The table starts as the identity and is then folded in place as if it were text: ignoring
    // case, entry 97 ('a') becomes 65 ('A'). With neither flag it stays the identity and the match
    // is exact.
    switch (matchFlags & (weFindCaseInsensitive | weFindDiacriticalInsensitive)) {
    case weFindCaseInsensitive: UppercaseText(table, 256, script); break;
    case weFindDiacriticalInsensitive: StripDiacritics(table, 256, script); break;
    case weFindCaseInsensitive | weFindDiacriticalInsensitive: UppercaseStripDiacritics(table, 256, script); break;
    default: break;
    }
}

void _WEInitBoyerMooreSearch(const UInt8* key, SInt32 keyLength, const UInt8* fold, SInt32* skip) {
    for (int c = 0; c < 256; ++c) skip[c] = keyLength;
    // A repeated byte keeps its smallest distance, as later positions overwrite earlier ones:
    // "aab" gives 'a' 1. The last byte is left out, since its distance would be 0.
    for (SInt32 i = 0; i < keyLength - 1; ++i) skip[fold[key[i]]] = keyLength - 1 - i;
}

OSErr _WEDoBoyerMooreSearch(const UInt8* text, SInt32 textLength, const UInt8* key, SInt32 keyLength,
                            const UInt8* fold, const SInt32* skip, SInt32* outStart, SInt32* outEnd) {
    *outStart = *outEnd = -1;
    if (keyLength < 1 || keyLength > textLength) return weTextNotFoundErr;
    // p is the end of the key's current position in the text, and bytes are compared backwards
    // from it. It is 64 bits wide so that a skip near the largest length cannot overflow.
    SInt64 p = keyLength;
    for (;;) {
        SInt64 t = p - 1;
        SInt32 j = keyLength - 1;
        while (j >= 0 && fold[text[t]] == fold[key[j]]) --j, --t;
        if (j < 0) {
            *outStart = SInt32(p - keyLength);
            *outEnd = SInt32(p);
            return noErr;
        }
        // The first choice moves p on by exactly one, so the search always advances; the second
        // lines the mismatched text byte up with its last place in the key. For "cat" in "the
        // cat", p goes 3, 6, 7 and the match is [4, 7).
        p = t + 1 + std::max<SInt64>(keyLength - j, skip[fold[text[t]]]);
        if (p > textLength) return weTextNotFoundErr;
    }
}

// The two ends are tested separately, so a range of several words also passes, such as [0, 7) in
// "one two".
Boolean _WEIsWordRange(SInt32 start, SInt32 end, WEReference we) {
    SInt32 ws, we2;
    WEFindWord(start, kLeadingEdge, &ws, &we2, we);
    if (ws != start) return false;
    WEFindWord(end, kTrailingEdge, &ws, &we2, we);
    return we2 == end;
}

OSErr WEFind(const void* key, SInt32 keyLength, ScriptCode script, UInt32 matchFlags, SInt32 start, SInt32 end,
             SInt32* outMatchStart, SInt32* outMatchEnd, WEReference we) {
    if (outMatchStart) *outMatchStart = -1;
    if (outMatchEnd) *outMatchEnd = -1;
    WERec* r = werec(we);
    if (!r || !key || keyLength < 1) return paramErr;
    start = _WEPinInRange(start, 0, r->textLength);
    end = _WEPinInRange(end, 0, r->textLength);
    if (start > end) return paramErr;
    if (!scriptenabled(script)) return weScriptNotSupportedErr;
    std::array<UInt8, 256> fold;
    wemakefoldingtable(matchFlags, script, fold.data());
    std::array<SInt32, 256> skip;
    const UInt8* k = static_cast<const UInt8*>(key);
    _WEInitBoyerMooreSearch(k, keyLength, fold.data(), skip.data());
    // Each hit is a candidate that must still pass the character and word tests. An empty range
    // finds nothing.
    while (start < end) {
        SInt32 s, e;
        r = werec(we);
        if (_WEDoBoyerMooreSearch(wetext(r) + start, end - start, k, keyLength, fold.data(), skip.data(), &s, &e))
            return weTextNotFoundErr;
        s += start;
        // A hit may not begin with the second half of a two-byte character nor end with the first
        // half of one.
        const bool whole = WECharByte(s, we) != smLastByte && WECharByte(s + keyLength - 1, we) != smFirstByte;
        if (whole && (!(matchFlags & weFindWholeWords) || _WEIsWordRange(s, s + keyLength, we))) {
            if (outMatchStart) *outMatchStart = s;
            if (outMatchEnd) *outMatchEnd = s + keyLength;
            return noErr;
        }
        // A rejected hit moves the search on by one byte, not by the key's length, so a match
        // overlapping it is still found.
        start = s + 1;
    }
    return weTextNotFoundErr;
}
