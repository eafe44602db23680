// The streaming decoder for downloaded RTF: plain text with classic style
// runs, in the packed form of older field text (a count of 20-byte style
// elements, the elements, the text, a 14-byte tail with the default style).
// It converts no character sets and makes no objects.
#pragma once

#include "platform/mactypes.h"

#include <string>
#include <vector>

struct RTFDecodeStyle {
    SInt32 start = 0;
    SInt16 height = 0;
    SInt16 ascent = 0;
    SInt16 font = 0;
    UInt8 face = 0;
    SInt16 size = 12;
    RGBColor color{0, 0, 0};
    SInt16 destination = 0; // 0 before "rtf", 1 text, 2 colour table, 3 font table
};

struct RTFDecodeState {
    std::string pending;
    SInt16 version = 0;
    SInt16 charset = 0;
    SInt16 skipdepth = 0;
    SInt16 defaultfamily = 0;
    SInt16 defaultfont = 0;
    SInt16 base = 10;
    SInt16 state = 0;
    std::string keyword;           // at most 31 bytes
    std::string number;            // at most 31 bytes
    std::string fontname;          // at most 255 bytes
    std::vector<SInt16> fonttable; // 32768 families
    RGBColor colortable[255] = {};
    RTFDecodeStyle style;
    std::vector<RTFDecodeStyle> stack;
    SInt16 fontindex = 0;
    SInt16 colorindex = 0;
    bool cut = false; // the text reached 1,000,000 bytes or 32,767 style runs
};

constexpr SInt32 rtfDecodeTextLimit = 1000000;
// The style count of the stored form is 16 bits, signed where older readers
// take it: the most runs an output holds.
constexpr SInt32 rtfDecodeRunLimit = 32767;

// A new output handle (no styles, no text, the default tail) and a fresh
// state; -108 when memory is short.
[[nodiscard]] OSErr RTFInitialize(Handle* output, RTFDecodeState& state);
// Decodes one block; the state carries over to the next block. Returns 0;
// a text cut at 1,000,000 bytes, or where a run would pass the 32,767th,
// leaves result text 57 and decodes nothing more.
[[nodiscard]] OSErr RTFDecode(Handle* output, const char* text, unsigned long length, RTFDecodeState& state);
// Releases the output handle and the state's tables.
[[nodiscard]] OSErr RTFDone(Handle output, RTFDecodeState& state);
