// Simple text editing and inline input of the desktop layer.
// Stand-in: only the reference types the global record holds; the text-editing module of the
// desktop layer replaces this header.
#pragma once

#include "platform/mactypes.h"
#include "platform/quickdraw.h"  // Style
#include "platform/refs.h"

// A simple text-editing record (TEHandle) and an inline-input document
// (TSMDocumentID) are declared in platform/refs.h.

// The style of a text: font family, face bits, size and colour.
struct TextStyle {
    SInt16 tsFont;
    Style tsFace;
    UInt8 tsPad;
    SInt16 tsSize;
    RGBColor tsColor;
};
static_assert(sizeof(TextStyle) == 12);

// One element of a 'styl' style scrap: the style of the characters from
// scrpStartChar up to the next element's start. A scrap is a u16 element
// count followed by the elements.
#pragma pack(push, 2)
struct ScrpSTElement {
    SInt32 scrpStartChar;
    SInt16 scrpHeight;  // line height of the style
    SInt16 scrpAscent;
    SInt16 scrpFont;
    Style scrpFace;
    UInt8 scrpFiller;
    SInt16 scrpSize;
    RGBColor scrpColor;
};
#pragma pack(pop)
static_assert(sizeof(ScrpSTElement) == 20);
