// Fonts and text: font families by number and name, strikes (one family at
// one size and face) with integer metrics and cached glyph coverage, and the
// text calls that measure and draw Mac Roman text in the current port.
//
// Families are outline fonts found through fontconfig and rasterised with
// FreeType. Classic family names (Geneva, Helvetica, Times, Courier, Monaco,
// Chicago, New York, Symbol ...) keep their classic numbers and map to
// installed faces; every other installed family gets a number derived from its
// name, so numbers are stable from run to run. Family 0 is the system font,
// family 1 the application font.
//
// Metrics are those of a bitmap font: every character has an integer advance
// at a size (the unhinted advance, rounded), and ascent, descent and leading
// are integers. Measuring, hit testing and drawing all use these advances.
//
// Test mode (environment VELMORA_TEST=1 when first used, or
// fonts::settestmode) maps every family to a fixed set of font files found by
// absolute path, so metrics never depend on what else is installed.
#pragma once

#include "platform/mactypes.h"
#include "platform/textlayout.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

// Face bits of the text style.
enum StyleItem : UInt8 {
    normal = 0,
    bold = 1,
    italic = 2,
    underline = 4,
    outline = 8,
    shadow = 16,
    condense = 32,
    extend = 64,
};

struct FontInfo {
    SInt16 ascent;
    SInt16 descent;
    SInt16 widMax;
    SInt16 leading;
};

enum : SInt16 { systemFont = 0, applFont = 1 };
enum : ScriptCode { smRoman = 0 };

// --- families --------------------------------------------------------------
// The family number of a name (case does not matter); 0 when there is none.
void GetFNum(ConstStr255Param name, SInt16* familyID);
// The name of a family; empty when the number names none. Family 1 answers
// the name of the family it stands for.
void GetFontName(SInt16 familyID, Str255 name);
// True when the family exists: outline families have every size.
Boolean RealFont(SInt16 fontNum, SInt16 size);
SInt16 GetAppFont();
SInt16 GetSysFont();
SInt16 GetDefFontSize();
// Every family is of the Roman script here.
ScriptCode FontToScript(SInt16 fontNumber);
// Metrics of a family at a size and face without a port (size 0 means 12).
OSErr FetchFontInfo(SInt16 fontID, SInt16 fontSize, SInt16 fontStyle, FontInfo* info);

namespace fonts {

void settestmode(bool on);
bool testmode();

// Every family name the player knows, in order of family number.
std::vector<std::string> familynames();

// Size actually used for a requested size: 0 gives 12, sizes are pinned to
// 1 .. maxsize.
constexpr SInt16 maxsize = 512;
SInt16 effectivesize(SInt16 size);

// One glyph's coverage: 0 nothing, 255 full. left and top place its top-left
// pixel relative to the pen on the baseline (top counts upward).
struct Glyph {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    std::vector<UInt8> coverage;  // width x height, rows top to bottom
};

// A family at one size and face: metrics, advances, and glyphs rasterised on
// first use and kept.
class Strike {
public:
    virtual ~Strike() = default;
    const FontInfo& info() const { return info_; }
    const textlayout::Advances& advances() const { return advances_; }
    SInt16 advance(UInt8 c) const { return advances_[c]; }
    SInt16 underlineoffset() const { return underlineoffset_; }     // rows below the baseline
    SInt16 underlinethickness() const { return underlinethickness_; }
    SInt16 face() const { return face_; }
    virtual const Glyph& glyph(UInt8 c) = 0;

protected:
    FontInfo info_{};
    textlayout::Advances advances_{};
    SInt16 underlineoffset_ = 1;
    SInt16 underlinethickness_ = 1;
    SInt16 face_ = 0;
};

// The strike of a family at a size and face. An unknown family gives the
// application font. Never null: with no font file at all, a strike of empty
// glyphs with fixed metrics stands in.
std::shared_ptr<Strike> strike(SInt16 font, SInt16 size, SInt16 face);

// Coverage of a run of text, the mask that drawing composites into a port.
// The mask covers the run's line box (ascent above the baseline to descent
// below it, from the pen to the end of the text) and any ink outside it.
// left and top place the mask relative to the pen on the baseline (top counts
// upward); advance is the pen's move.
struct RunMask {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    SInt32 advance = 0;
    std::vector<UInt8> coverage;
};
// Renders text in a strike with justification slop (16.16, spread as the
// measuring calls spread it), underline, outline and shadow applied.
void rendertext(Strike& s, std::span<const UInt8> text, Fixed slop, RunMask& out);

} // namespace fonts
