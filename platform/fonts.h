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

#include "platform/bitmapfonts.h"
#include "platform/mactypes.h"
#include "platform/quickdraw.h"  // the port's text state and the face bits (Style)
#include "platform/textlayout.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

struct FontInfo {
    SInt16 ascent;
    SInt16 descent;
    SInt16 widMax;
    SInt16 leading;
};

enum : SInt16 { systemFont = 0, applFont = 1 };
enum : ScriptCode { smRoman = 0, smJapanese = 1 };

// --- families --------------------------------------------------------------
// The family number of a name (case does not matter); 0 when there is none.
void GetFNum(ConstStr255Param name, SInt16* familyID);
// The family of an installed face named by its full name ("Liberation Sans
// Bold") or its PostScript name ("LiberationSans-Bold"), case ignored; the
// PostScript names are tried first. 0 when no face has the name. Test mode
// knows only the faces of its fixed font files.
SInt16 FamilyOfFaceName(ConstStr255Param name);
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
[[nodiscard]] OSErr FetchFontInfo(SInt16 fontID, SInt16 fontSize, SInt16 fontStyle, FontInfo* info);

// --- text in the current port -------------------------------------------------
// Every call below measures with the strike of the current port's text font,
// size and face (the system font at 12 points without a port). Text is Mac
// Roman bytes. The port's space and character extra are not applied.

// Draws text at the pen on the baseline with the port's fore colour and text
// mode, through its clip, and moves the pen right by the text's width. It
// goes through the port's text procedure (StdText unless a caller replaced
// it) and is recorded into the picture being recorded.
void DrawText(const void* textBuf, SInt16 firstByte, SInt16 byteCount);
void DrawString(ConstStr255Param s);
void DrawChar(SInt16 ch);
// The standard text procedure, also used by picture playback: records and
// draws count bytes at the pen; scaled by numer/denom, the text is drawn in
// its size times numer.v / denom.v.
void StdText(SInt16 count, const void* textAddr, Point numer, Point denom);
SInt16 TextWidth(const void* textBuf, SInt16 firstByte, SInt16 byteCount);
SInt16 StringWidth(ConstStr255Param s);
SInt16 CharWidth(SInt16 ch);
void GetFontInfo(FontInfo* info);
// QuickDraw's text flags: glyphs of the outline scaler, smoothed drawing and
// the smoothed text's metrics. Text is drawn smoothed (grey edges) while
// kQDUseCGTextRendering is set, else in whole pixels; metrics are the same
// either way. All three are set (kQDAllTextFlags) until a caller changes them. Answers the
// flags before; kQDDontChangeFlags only asks.
enum : UInt32 {
    kQDUseTrueTypeScalerGlyphs = 1,
    kQDUseCGTextRendering = 2,
    kQDUseCGTextMetrics = 4,
    kQDDontChangeFlags = 0xFFFFFFFF
};
inline constexpr UInt32 kQDAllTextFlags = kQDUseTrueTypeScalerGlyphs | kQDUseCGTextRendering | kQDUseCGTextMetrics;
UInt32 QDSwapTextFlags(UInt32 newFlags);

// Cuts text to width pixels in the port's font, an ellipsis standing for the
// end that went: notTruncated, truncated (length is the new length), or
// truncErr when not even the ellipsis fits (length 0).
using TruncCode = SInt16;
enum : TruncCode { truncEnd = 0 };
enum : SInt16 { notTruncated = 0, truncated = 1, truncErr = -1 };
SInt16 TruncText(SInt16 width, void* textPtr, SInt16* length, TruncCode truncWhere);

// Layout primitives of styled text. A style run position tells where a piece
// lies on its line; single-direction Roman text does not need it.
using JustStyleCode = SInt16;
enum : JustStyleCode { onlyStyleRun = 0, leftStyleRun = 1, rightStyleRun = 2, middleStyleRun = 3 };

// The offset of the character boundary nearest pixelWidth (16.16 from the
// text's start): leadingEdge is true on the left half of the character at the
// offset, false on the right half of the one before it. widthRemaining is -1.0
// inside the text, else the distance beyond its end. slop (16.16) is spread
// over the blanks as DrawJustified spreads it.
SInt16 PixelToChar(const void* textBuf, SInt32 textLength, Fixed slop, Fixed pixelWidth, Boolean* leadingEdge,
                   Fixed* widthRemaining, JustStyleCode styleRunPosition, Point numer, Point denom);
// Pixels from the text's start to the boundary before offset.
SInt16 CharToPixel(const void* textBuf, SInt32 textLength, Fixed slop, SInt32 offset, SInt16 direction,
                   JustStyleCode styleRunPosition, Point numer, Point denom);
// The length without trailing white space.
SInt32 VisibleLength(const void* textPtr, SInt32 textLength);
// The share of a line's slop that the text takes: 1.0 per blank.
Fixed PortionLine(const void* textPtr, SInt32 textLen, JustStyleCode styleRunPosition, Point numer, Point denom);
void DrawJustified(const void* textPtr, SInt32 textLength, Fixed slop, JustStyleCode styleRunPosition, Point numer,
                   Point denom);
// Fills charLocs (textLength + 1 16-bit pixel positions) with the boundaries.
void MeasureJustified(const void* textPtr, SInt32 textLength, Fixed slop, void* charLocs,
                      JustStyleCode styleRunPosition, Point numer, Point denom);

using StyledLineBreakCode = SInt8;
enum : StyledLineBreakCode { smBreakWord = 0, smBreakChar = 1, smBreakOverflow = 2 };
// Where the line breaks within textPtr[textStart, textEnd), given the width
// still free (16.16, lowered by what fits); see textlayout::styledlinebreak.
StyledLineBreakCode StyledLineBreak(const void* textPtr, SInt32 textLen, SInt32 textStart, SInt32 textEnd,
                                    SInt32 flags, Fixed* textWidth, SInt32* textOffset);

struct OffPair {
    SInt16 offFirst;
    SInt16 offSecond;
};
using OffsetTable = OffPair[3];
// The word around offset (leadingEdge: the character at it decides, else the
// one before it) in offsets[0]; offsets[1] and [2] are cleared. No break
// table is needed for Roman text (breaks may be null).
void FindWordBreaks(const void* textPtr, SInt16 textLength, SInt16 offset, Boolean leadingEdge, const void* breaks,
                    OffsetTable offsets, ScriptCode script);

// Character classes (see textlayout::charactertype for the encoding).
enum : SInt16 {
    smCharPunct = 0x0000, smCharAscii = 0x0001, smCharEuro = 0x0007,
    smPunctNormal = 0x0000, smPunctNumber = 0x0100, smPunctSymbol = 0x0200, smPunctBlank = 0x0300,
    smCharLower = 0x0000, smCharUpper = 0x4000,
    smcTypeMask = 0x000F, smcClassMask = 0x0F00, smcUpperMask = 0x4000, smcDoubleMask = (SInt16)0x8000,
};
enum : SInt16 { smSingleByte = 0, smFirstByte = -1, smLastByte = 1 };
SInt16 CharacterType(const void* textBuf, SInt16 textOffset, ScriptCode script);
// The byte at textOffset: smSingleByte for Roman text; for smJapanese
// (Shift-JIS, read from the start of textBuf) the first or last byte of a
// two-byte character.
SInt16 CharacterByteType(const void* textBuf, SInt16 textOffset, ScriptCode script);

// --- fonts activated from a file's resource fork ----------------------------------------
// The outline fonts ('sfnt' resources) of a file's resource fork become
// families of their own names while they are active (a family of an installed
// name is drawn by the activated face instead); activating the same file again
// counts once more. Bitmap strikes ('NFNT', else 'FONT') join the family that
// the file's family records ('FOND') name for them.
struct FSSpec;
struct FMFilter;
enum : OptionBits { kFMDefaultOptions = 0, kFMLocalActivationContext = 0, kFMGlobalActivationContext = 0x10 };
enum : OSStatus { kFMInvalidFontErr = -985 };
// The file's errors when its fork cannot be read; kFMInvalidFontErr when it
// holds fonts of which none can be used; noErr for a fork without fonts.
[[nodiscard]] OSStatus FMActivateFonts(const FSSpec* container, const FMFilter* filter, void* refCon, OptionBits options);
// kFMInvalidFontErr when the file's fonts are not active. The last
// deactivation of a file removes its families.
[[nodiscard]] OSStatus FMDeactivateFonts(const FSSpec* container, const FMFilter* filter, void* refCon, OptionBits options);

namespace fonts {

// A family of bitmap strikes: its name (Mac Roman) and its strikes by size
// and style.
struct BitmapFamily {
    struct Member {
        SInt16 size = 0;
        SInt16 style = 0;
        BitmapStrike strike;
    };
    std::string name;
    std::vector<Member> members;
};
// Faces activated from bytes (font files in memory) and families of bitmap
// strikes, by the name of their container; the family names they brought
// (empty when none is a font). Activating a container already active counts
// once more and changes nothing. A bitmap family draws the sizes it has; other
// sizes come from an outline face of the same name when one is active, else
// from its nearest strike scaled.
std::vector<std::string> activate(const std::string& container, std::vector<std::vector<UInt8>> faces,
                                  std::vector<BitmapFamily> bitmaps = {});
// One activation less; the last removes the container's faces. False when the container is not active.
bool deactivate(const std::string& container);

void settestmode(bool on);
bool testmode();

// The font file that draws a family in a face (bold and italic bits), and
// whether bold or italic are synthesised on it; empty for a face held in
// memory or a family without an outline face.
std::string facepath(SInt16 font, SInt16 face, bool* synthbold, bool* synthitalic);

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
// The strike of the current port's text font, size and face.
std::shared_ptr<Strike> portstrike();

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
