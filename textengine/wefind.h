// Searching a record's text for a key.
#pragma once

#include "platform/mactypes.h"
#include "state/werec.h"

// Match flags.
enum : UInt32 { weFindWholeWords = 1, weFindCaseInsensitive = 2, weFindDiacriticalInsensitive = 4 };

// Finds the key in [start, end) (pinned to the text): 0 with the match, -9474
// none (both outs -1), -50 a null key, a length below 1 or start after end,
// -9473 a script that is not enabled. Either out may be null.
[[nodiscard]] OSErr WEFind(const void* key, SInt32 keyLength, ScriptCode script, UInt32 matchFlags, SInt32 start, SInt32 end,
             SInt32* outMatchStart, SInt32* outMatchEnd, WEReference we);
// Entry c is the byte c compares as under the flags (case, diacritics).
void wemakefoldingtable(UInt32 matchFlags, ScriptCode script, UInt8* table);
// The skip table: for each folded byte, its distance from the key's end among
// the first keyLength - 1 bytes; keyLength for the others.
void _WEInitBoyerMooreSearch(const UInt8* key, SInt32 keyLength, const UInt8* foldingTable, SInt32* skipTable);
// One search of text[0, textLength): 0 with the match, -9474 with both -1.
[[nodiscard]] OSErr _WEDoBoyerMooreSearch(const UInt8* text, SInt32 textLength, const UInt8* key, SInt32 keyLength,
                            const UInt8* foldingTable, const SInt32* skipTable, SInt32* outStart, SInt32* outEnd);
// True when a word starts exactly at start and one ends exactly at end.
Boolean _WEIsWordRange(SInt32 start, SInt32 end, WEReference we);
