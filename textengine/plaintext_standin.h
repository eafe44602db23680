// Stand-in: the styled text engine's records (built from a field's packed text,
// laid out, drawn and measured) replace this header and its .cpp.
// Text is laid out as plain text in the style of its first character (or
// of the packed text's tail): font, size, face and alignment; lines break at
// returns and, unless told not to wrap, between words.
#pragma once

#include "platform/mactypes.h"

#include <string>
#include <vector>

struct plaintext {
    std::string text;  // Mac Roman, return-separated lines
    SInt16 font = 0, size = 12, face = 0, align = 0;
};

// Reads packed field text: a u16 run count k, k 20-byte runs, the text and a
// 14-byte tail. False (and an empty text) when the handle is too short.
bool readplaintext(Handle packed, plaintext* out);

struct plainlines {
    std::vector<std::pair<SInt32, SInt32>> lines;  // start, end (without the break)
    SInt16 lineheight = 0, ascent = 0;
    SInt32 height() const { return SInt32(lines.size()) * lineheight; }
};
// Lays the text out in a width with the port's font set to its style.
void layoutplaintext(const plaintext& t, SInt16 width, bool wrap, plainlines* out);
// Draws the text laid out in dest, clipped to view (and the port's clip),
// with the port's colours.
void drawplaintext(const plaintext& t, const Rect& dest, const Rect& view, bool wrap, plainlines* layout = nullptr);
// The height of the text laid out in the destination's width.
SInt32 plaintextheight(Handle packed, const Rect& dest, bool wrap);
