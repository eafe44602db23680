/*
 * Reads RTF from a byte stream and inserts text, attributes, pictures and links into a text target
 * at its selection. Parse splits the input into groups, keywords and bytes; HandleKeyword
 * dispatches through the keyword table, and ParseChar sends a byte wherever the current
 * destination wants it. Formatting keywords change only the parser's state, which TakeProperties
 * hands to the target when the next text arrives. Groups save and restore that state, and closing
 * a group that changed destination completes the picture, property or link it collected. One text
 * buffer serves body text, font names, file names and field instructions, so it has to be flushed
 * or emptied before its use changes.
 */
#include "richtext/rtfparser.h"

#include "platform/cfstring.h"
#include "platform/fonts.h"
#include "platform/locales.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/textutils.h"
#include "richtext/rtfattachments.h"
#include "richtext/rtfinput.h"
#include "richtext/rtftarget.h"

#include <algorithm>
#include <array>
#include <cstring>

// Multiplies the half-point size given by \fs as it is read; 1.0 keeps the sizes of the document.
float rtfSizeScaleFactor = 1.0f;

// Built by the first parser constructed and shared by those that follow.
RTFParser::KeywordDictionary* RTFParser::cKeywordDictionary = nullptr;

namespace {

// What the bytes of the current group are for. ParseChar chooses their handling by this value, and
// EndGroupAction chooses what to do when a group with such a destination closes.
enum : SInt32 {
    destbody = 0,
    destskip = 1,
    destpicture = 2,
    destfonts = 3,
    destcolors = 4,
    destinfo = 5,
    destinfoitem = 6,
    destprintrecord = 7,
    destattachment = 8,
    destfield = 9,
    destfieldinst = 10,
    destfieldresult = 11,
};
// How the next bytes are read: as they are, as a counted raw run after \bin, as a single hex pair
// after \', or as hex pairs until the group's end restores the earlier mode.
enum : SInt32 { modenormal = 0, modebinary = 1, modehexone = 2, modehexdata = 3 };

// Masks for cCharMap. With hexbit set, the low four bits hold the digit's value: "A" is 0xAA, a
// letter and a hex digit worth 10, while "G" is 0x20, a letter and nothing else.
constexpr UInt8 hexbit = 0x80, digitbit = 0x40, letterbits = 0x30;

// The engine's feature bits the reader touches.
constexpr SInt16 featureundo = 6, featurenotabind = 28;

// The attributes every run is given: tags, sizes and the place of each
// value in the block that holds them one after another.
constexpr int attributecount = 40;
// This order is shared with attributesizes and with the numbered puts in TakeProperties. Adding or
// moving a tag means changing the three together, or the target reads a value under the wrong tag.
constexpr FourCharCode attributetags[attributecount] = {
    FOUR_CHAR_CODE("font"), FOUR_CHAR_CODE("ptsz"), FOUR_CHAR_CODE("bold"), FOUR_CHAR_CODE("ital"),
    FOUR_CHAR_CODE("undl"), FOUR_CHAR_CODE("unds"), FOUR_CHAR_CODE("strk"), FOUR_CHAR_CODE("outl"),
    FOUR_CHAR_CODE("shad"), FOUR_CHAR_CODE("dstr"), FOUR_CHAR_CODE("smcp"), FOUR_CHAR_CODE("alcp"),
    FOUR_CHAR_CODE("hidn"), FOUR_CHAR_CODE("embo"), FOUR_CHAR_CODE("engr"), FOUR_CHAR_CODE("colr"),
    FOUR_CHAR_CODE("pbcl"), FOUR_CHAR_CODE("pptm"), FOUR_CHAR_CODE("xshf"), FOUR_CHAR_CODE("pexp"),
    FOUR_CHAR_CODE("cond"), FOUR_CHAR_CODE("lang"), FOUR_CHAR_CODE("pjst"), FOUR_CHAR_CODE("LDIR"),
    FOUR_CHAR_CODE("spbe"), FOUR_CHAR_CODE("spaf"), FOUR_CHAR_CODE("ledg"), FOUR_CHAR_CODE("lein"),
    FOUR_CHAR_CODE("riin"), FOUR_CHAR_CODE("fidt"), FOUR_CHAR_CODE("keep"), FOUR_CHAR_CODE("kepn"),
    FOUR_CHAR_CODE("pbrb"), FOUR_CHAR_CODE("wido"), FOUR_CHAR_CODE("wdov"), FOUR_CHAR_CODE("!ln#"),
    FOUR_CHAR_CODE("!hyp"), FOUR_CHAR_CODE("tabs"), FOUR_CHAR_CODE("BBRD"), FOUR_CHAR_CODE("grup")};
// Sizes in bytes as the target receives them, 281 in all. A size must not exceed that of the
// member TakeProperties copies from, since the copy uses the number given here.
constexpr SInt32 attributesizes[attributecount] = {2, 4,  1, 1, 1, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 6, 6, 2,   4, 1,
                                                   1, 31, 4, 4, 4, 4, 4, 4, 4, 4, 1, 1, 1, 1, 1, 1, 1, 164, 4, 1};
// The sum of the sizes before index. Offset 5 is 2 + 4 + 1 + 1 + 1 = 9, so values can lie
// unaligned and are written with memcpy.
constexpr std::size_t attributeoffset(int index) {
    std::size_t at = 0;
    for (int i = 0; i < index; ++i) at += std::size_t(attributesizes[i]);
    return at;
}
constexpr std::size_t attributebytes = attributeoffset(attributecount);

// Eight bytes as one word, in the order they lie.
UInt64 word8(const UInt8* p) {
    UInt64 v;
    // Copied because p may have any alignment.
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The high bit of each byte.
constexpr UInt64 highs = 0x8080808080808080ull;

// How many of the first count bytes are plain text: none of them starts a
// control word or a group, ends a group, or is a line end (which is dropped).
std::size_t plainbytes(const UInt8* p, std::size_t count) {
    // Built on the first call and kept, so the scan costs one lookup per byte.
    static const auto special = [] {
        std::array<bool, 256> t{};
        for (UInt8 b : {UInt8('\\'), UInt8('{'), UInt8('}'), UInt8(10), UInt8(13)}) t[b] = true;
        return t;
    }();
    std::size_t n = 0;
    while (n < count && !special[p[n]]) ++n;
    return n;
}

// Bytes through a table that keeps the lower half as it is: words of eight
// such bytes are copied whole.
void throughtable(const UInt8* table, const UInt8* from, UInt8* to, std::size_t n) {
    // Rests on both character tables mapping 0 to 127 to themselves. A table that changed a byte
    // below 0x80 would be bypassed by the copy of whole words.
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const UInt64 v = word8(from + i);
        // One byte above 0x7F sends its whole word through the table; its plain neighbours come
        // out unchanged there too.
        if (v & highs) {
            for (std::size_t k = i; k < i + 8; ++k) to[k] = table[from[k]];
        } else {
            std::memcpy(to + i, &v, sizeof v);
        }
    }
    // The last zero to seven bytes, which do not fill a word.
    for (; i < n; ++i) to[i] = table[from[i]];
}

// Stores the highest byte first whatever the machine's own byte order: 0x01020304 becomes the
// bytes 1, 2, 3, 4.
void putbig(UInt8* p, UInt32 v) {
    p[0] = UInt8(v >> 24);
    p[1] = UInt8(v >> 16);
    p[2] = UInt8(v >> 8);
    p[3] = UInt8(v);
}

} // namespace

// clang-format off
const UInt8 RTFParser::cCharMap[256] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0, 0, 0, 0, 0, 0,
    0, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,
    0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0, 0, 0, 0, 0,
    0, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E, 0x9F, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10,
    0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0, 0, 0, 0, 0,
};

#define ID16                                                                                            \
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F
#define ROW(h) (h | 0x00), (h | 0x01), (h | 0x02), (h | 0x03), (h | 0x04), (h | 0x05), (h | 0x06), (h | 0x07), \
    (h | 0x08), (h | 0x09), (h | 0x0A), (h | 0x0B), (h | 0x0C), (h | 0x0D), (h | 0x0E), (h | 0x0F)
// The 128 identity entries that begin both character tables; throughtable depends on them.
#define LOWERHALF ROW(0x00), ROW(0x10), ROW(0x20), ROW(0x30), ROW(0x40), ROW(0x50), ROW(0x60), ROW(0x70)

// Windows-1252 to Mac Roman; "?" for what Mac Roman lacks, except the
// look-alikes 0xA6 |, 0xAD -, 0xB2 2, 0xB3 3, 0xB9 1, 0xD7 *, 0xFD y.
const UInt8 RTFParser::cWindows1252ToMacRoman[256] = {
    LOWERHALF,
    0xDB, 0x3F, 0xE2, 0xC4, 0xE3, 0xC9, 0xA0, 0xE0, 0xF6, 0xE4, 0x3F, 0xDC, 0xCE, 0x3F, 0x3F, 0x3F,
    0x3F, 0xD4, 0xD5, 0xD2, 0xD3, 0xA5, 0xD0, 0xD1, 0xF7, 0xAA, 0x3F, 0xDD, 0xCF, 0x3F, 0x3F, 0xD9,
    0xCA, 0xC1, 0xA2, 0xA3, 0x3F, 0xB4, 0x7C, 0xA4, 0xAC, 0xA9, 0xBB, 0xC7, 0xC2, 0x2D, 0xA8, 0xF8,
    0xA1, 0xB1, 0x32, 0x33, 0xAB, 0xB5, 0xA6, 0xE1, 0xFC, 0x31, 0xBC, 0xC8, 0x3F, 0x3F, 0x3F, 0xC0,
    0xCB, 0xE7, 0xE5, 0xCC, 0x80, 0x81, 0xAE, 0x82, 0xE9, 0x83, 0xE6, 0xE8, 0xED, 0xEA, 0xEB, 0xEC,
    0x3F, 0x84, 0xF1, 0xEE, 0xEF, 0xCD, 0x85, 0x2A, 0xAF, 0xF4, 0xF2, 0xF3, 0x86, 0x3F, 0x3F, 0xA7,
    0x88, 0x87, 0x89, 0x8B, 0x8A, 0x8C, 0xBE, 0x8D, 0x8F, 0x8E, 0x90, 0x91, 0x93, 0x92, 0x94, 0x95,
    0x3F, 0x96, 0x98, 0x97, 0x99, 0x9B, 0x9A, 0xD6, 0xBF, 0x9D, 0x9C, 0x9E, 0x9F, 0x79, 0x3F, 0xD8,
};

// NeXTSTEP Latin to Mac Roman; the ligatures fi (0xAE) and fl (0xAF) are
// Mac Roman's own 0xDE and 0xDF.
const UInt8 RTFParser::cNextStepLatinToMacRoman[256] = {
    LOWERHALF,
    0xCA, 0xCB, 0xE7, 0xE5, 0xCC, 0x80, 0x81, 0x82, 0xE9, 0x83, 0xE6, 0xE8, 0xED, 0xEA, 0xEB, 0xEC,
    0x3F, 0x84, 0xF1, 0xEE, 0xEF, 0xCD, 0x85, 0xF4, 0xF2, 0xF3, 0x86, 0x3F, 0x3F, 0xB5, 0x2A, 0xD6,
    0xA9, 0xC1, 0xA2, 0xA3, 0xDA, 0xB4, 0xC4, 0xA4, 0x3F, 0xD5, 0xD2, 0xC7, 0xDC, 0xDD, 0xDE, 0xDF,
    0xA8, 0xD0, 0xA0, 0xE0, 0xE1, 0x7C, 0xA6, 0xA5, 0xE2, 0xE3, 0xD3, 0xC8, 0xC9, 0xE4, 0xC2, 0xC0,
    0x31, 0x60, 0xAB, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xAC, 0x32, 0xFB, 0xFC, 0x33, 0xFD, 0xFE, 0xFF,
    0xD1, 0xB1, 0x3F, 0x3F, 0x3F, 0x88, 0x87, 0x89, 0x8B, 0x8A, 0x8C, 0x8D, 0x8F, 0x8E, 0x90, 0x91,
    0x93, 0xAE, 0x92, 0xBB, 0x94, 0x95, 0x3F, 0x96, 0x3F, 0xAF, 0xCE, 0xBC, 0x98, 0x97, 0x99, 0x9B,
    0x9A, 0xBE, 0x9D, 0x9C, 0x9E, 0xF5, 0x9F, 0x3F, 0x3F, 0xBF, 0xCF, 0xA7, 0x3F, 0xD8, 0x3F, 0x3F,
};
#undef LOWERHALF
#undef ROW
#undef ID16

// One row: the word, the kind that HandleKeyword switches on, a property or code within that kind,
// a default value, and whether the default overrides a written number.
#define K(word, kind, property, def, fixed) {word, {kind, property, SInt32(def), fixed}}
// The meaning of the property column depends on the kind: a character code for kind 0, a case of
// ChangeDestination for 1, a case of the matching Apply method for 2 to 4. Several words may share
// a property and differ in their value, as "ul" and "ulnone" do. The null row ends the table, and
// the constructor's loop relies on it.
const RTFParser::KeywordRow RTFParser::KeywordDictionary::cBootstrapTable[] = {
    // 0: characters (Mac Roman codes)
    K("par", 0, 13, 0, 0), K("cell", 0, 13, 0, 0), K("sect", 0, 13, 0, 0), K("page", 0, 13, 0, 0),
    K("column", 0, 13, 0, 0), K("line", 0, 13, 0, 0), K("\n", 0, 13, 0, 0), K("\r", 0, 13, 0, 0),
    K("tab", 0, 9, 0, 0), K("~", 0, 202, 0, 0), K("emspace", 0, 202, 0, 0), K("enspace", 0, 202, 0, 0),
    K("bullet", 0, 165, 0, 0), K("emdash", 0, 208, 0, 0), K("endash", 0, 209, 0, 0),
    K("ldblquote", 0, 210, 0, 0), K("rdblquote", 0, 211, 0, 0), K("lquote", 0, 212, 0, 0),
    K("rquote", 0, 213, 0, 0), K("{", 0, 123, 0, 0), K("}", 0, 125, 0, 0), K("\\", 0, 92, 0, 0),
    // 1: destinations
    K("pict", 1, 0, 0, 0), K("shppict", 1, 0, 0, 0), K("panose", 1, 0, 0, 0),
    K("buptim", 1, 1, 0, 0), K("comment", 1, 1, 0, 0), K("creatim", 1, 1, 0, 0), K("footer", 1, 1, 0, 0),
    K("footerf", 1, 1, 0, 0), K("footerl", 1, 1, 0, 0), K("footerr", 1, 1, 0, 0), K("footnote", 1, 1, 0, 0),
    K("ftncn", 1, 1, 0, 0), K("ftnsep", 1, 1, 0, 0), K("ftnsepc", 1, 1, 0, 0), K("header", 1, 1, 0, 0),
    K("headerf", 1, 1, 0, 0), K("headerl", 1, 1, 0, 0), K("headerr", 1, 1, 0, 0), K("printim", 1, 1, 0, 0),
    K("nonshppict", 1, 1, 0, 0), K("revtim", 1, 1, 0, 0), K("rxe", 1, 1, 0, 0), K("stylesheet", 1, 1, 0, 0),
    K("tc", 1, 1, 0, 0), K("txe", 1, 1, 0, 0), K("windowcaption", 1, 1, 0, 0), K("xe", 1, 1, 0, 0),
    K("NeXTHelpMarker", 1, 1, 0, 0),
    K("fonttbl", 1, 2, 0, 0), K("colortbl", 1, 3, 0, 0), K("info", 1, 4, 0, 0),
    K("title", 1, 5, FOUR_CHAR_CODE("Titl"), 0), K("subject", 1, 5, FOUR_CHAR_CODE("Subj"), 0), K("author", 1, 5, FOUR_CHAR_CODE("Auth"), 0),
    K("manager", 1, 5, FOUR_CHAR_CODE("Mngr"), 0), K("company", 1, 5, FOUR_CHAR_CODE("Cmpy"), 0), K("category", 1, 5, FOUR_CHAR_CODE("Ctgy"), 0),
    K("keywords", 1, 5, FOUR_CHAR_CODE("Keyw"), 0), K("doccomm", 1, 5, FOUR_CHAR_CODE("Cmnt"), 0), K("operator", 1, 5, FOUR_CHAR_CODE("Oper"), 0),
    K("hlinkbase", 1, 5, FOUR_CHAR_CODE("Hlnk"), 0),
    K("macprintrecord", 1, 6, 0, 0), K("NeXTGraphic", 1, 7, 0, 0), K("field", 1, 8, 0, 0),
    K("fldinst", 1, 9, 0, 0), K("fldrslt", 1, 10, 0, 0),
    // 2: text properties
    K("plain", 2, 0, 0, 0), K("f", 2, 1, 1, 0), K("fs", 2, 2, 24, 0), K("b", 2, 3, 1, 0), K("i", 2, 4, 1, 0),
    K("ul", 2, 5, 1, 0), K("uldb", 2, 6, 1, 0), K("ulw", 2, 7, 1, 0), K("ulth", 2, 8, 1, 0), K("uld", 2, 9, 1, 0),
    K("uldash", 2, 10, 1, 0), K("uldashd", 2, 11, 1, 0), K("uldashdd", 2, 12, 1, 0), K("ulwave", 2, 13, 1, 0),
    K("ulnone", 2, 5, 0, 1),
    K("strike", 2, 14, 1, 0), K("striked", 2, 15, 0, 0),
    K("scaps", 2, 16, 1, 0), K("caps", 2, 17, 1, 0), K("v", 2, 18, 1, 0), K("outl", 2, 19, 1, 0),
    K("shad", 2, 20, 1, 0), K("hcgroup", 2, 70, 1, 0), K("embo", 2, 21, 1, 0), K("impr", 2, 22, 1, 0),
    K("cf", 2, 23, 0, 0), K("highlight", 2, 24, 0, 0), K("up", 2, 25, 0, 0), K("dn", 2, 26, 0, 0),
    K("super", 2, 27, 1, 1), K("sub", 2, 27, 2, 1), K("nosupersub", 2, 27, 0, 1),
    K("expnd", 2, 28, 0, 0), K("expndtw", 2, 28, 0, 0), K("lang", 2, 29, 0, 0), K("pard", 2, 30, 0, 0),
    K("qnatural", 2, 31, FOUR_CHAR_CODE("deft"), 1), K("qc", 2, 31, FOUR_CHAR_CODE("cent"), 1), K("ql", 2, 31, FOUR_CHAR_CODE("left"), 1),
    K("qr", 2, 31, FOUR_CHAR_CODE("rght"), 1), K("qj", 2, 31, FOUR_CHAR_CODE("full"), 1),
    K("rtlpar", 2, 32, FOUR_CHAR_CODE("R->L"), 1), K("ltrpar", 2, 32, FOUR_CHAR_CODE("L->R"), 1),
    K("sb", 2, 33, 0, 0), K("sa", 2, 34, 0, 0), K("sl", 2, 35, 0, 0), K("slmult", 2, 36, 0, 0),
    K("li", 2, 37, 0, 0), K("ri", 2, 38, 0, 0), K("fi", 2, 39, 0, 0),
    K("brdrb", 2, 43, 0, 0), K("brdrth", 2, 44, FOUR_CHAR_CODE("THKL"), 1), K("brdrdot", 2, 44, FOUR_CHAR_CODE("DTDL"), 1),
    K("keep", 2, 45, 1, 1), K("keepn", 2, 46, 1, 1), K("pagebb", 2, 47, 1, 1),
    K("widctlpar", 2, 48, 1, 1), K("nowidctlpar", 2, 48, 0, 1), K("noline", 2, 49, 1, 1),
    K("hyphpar", 2, 50, 1, 0), K("tx", 2, 40, 0, 0),
    K("tqr", 2, 41, FOUR_CHAR_CODE("rght"), 1), K("tqc", 2, 41, FOUR_CHAR_CODE("cent"), 1), K("tqdec", 2, 41, FOUR_CHAR_CODE("decm"), 1),
    K("tldot", 2, 42, FOUR_CHAR_CODE("DOTS"), 1), K("tlhyph", 2, 42, FOUR_CHAR_CODE("HYPH"), 1), K("tlul", 2, 42, FOUR_CHAR_CODE("UNDL"), 1),
    K("tlth", 2, 42, FOUR_CHAR_CODE("THKL"), 1), K("tleq", 2, 42, FOUR_CHAR_CODE("=   "), 1),
    // 3: document properties
    K("deff", 3, 51, 0, 0), K("deflang", 3, 52, 0, 0), K("deftab", 3, 53, 720, 0), K("notabind", 3, 54, 1, 0),
    K("paperh", 3, 55, 15840, 0), K("paperw", 3, 56, 12240, 0), K("margt", 3, 57, 1080, 0),
    K("margl", 3, 58, 1080, 0), K("margb", 3, 59, 1080, 0), K("margr", 3, 60, 1080, 0), K("gutter", 3, 61, 0, 0),
    K("pgnstart", 3, 62, 1, 0),
    // 4: picture properties
    K("pich", 4, 63, 0, 0), K("picw", 4, 64, 0, 0), K("pichgoal", 4, 65, 0, 0), K("picwgoal", 4, 66, 0, 0),
    K("picscalex", 4, 67, 0, 0), K("picscaley", 4, 68, 0, 0),
    K("macpict", 4, 69, 6, 1), K("pngblip", 4, 69, 1, 1), K("jpegblip", 4, 69, 2, 1), K("wmetafile", 4, 69, 3, 1),
    K("dibitmap", 4, 69, 7, 1), K("wbitmap", 4, 69, 0, 1), K("pmmetafile", 4, 69, 4, 1), K("emfblip", 4, 69, 5, 1),
    // 5: encodings
    K("mac", 5, 0, 0, 0), K("next", 5, 2817, 0, 0), K("ansi", 5, 1280, 0, 0), K("pc", 5, 1024, 0, 0),
    K("pca", 5, 1040, 0, 0),
    // 6: font families
    K("froman", 6, 20, 0, 0), K("fswiss", 6, 21, 0, 0), K("fmodern", 6, 22, 0, 0),
    // 7: colour components
    K("red", 7, 0, 0, 0), K("green", 7, 1, 0, 0), K("blue", 7, 2, 0, 0),
    // 8: specials
    K("bin", 8, 0, 0, 0), K("'", 8, 1, 0, 0), K("*", 8, 2, 0, 0),
    // 9: font charset
    K("fcharset", 9, 71, 0, 0),
    {nullptr, {0, 0, 0, 0}},
};
#undef K
// clang-format on

namespace {

// FNV-1a over the word's bytes.
std::size_t wordhash(const char* word) {
    UInt32 h = 2166136261u;
    for (; *word; ++word) h = (h ^ UInt8(*word)) * 16777619u;
    return h;
}

} // namespace

// A word given twice keeps its last row.
RTFParser::KeywordDictionary::KeywordDictionary() {
    // At least half the slots stay empty. Both the insertion and Lookup stop probing at an empty
    // slot, so a full table would let a search for an unknown word run forever.
    static_assert(std::size(cBootstrapTable) * 2 <= slotcount);
    // The slots point at the static rows and copy nothing, so a description that Lookup returns
    // stays valid after the call.
    for (const KeywordRow* row = cBootstrapTable; row->keyword; ++row) {
        std::size_t i = wordhash(row->keyword) % slotcount;
        while (slots[i] && std::strcmp(slots[i]->keyword, row->keyword) != 0) i = (i + 1) % slotcount;
        slots[i] = row;
    }
}

const RTFParser::KeywordDescription*
RTFParser::KeywordDictionary::Lookup(const char* keyword) const {
    // Probes from the word's hash slot onward, wrapping at the end. Words that collided on
    // insertion lie in consecutive slots, so an empty one proves the word absent.
    for (std::size_t i = wordhash(keyword) % slotcount; slots[i]; i = (i + 1) % slotcount)
        if (std::strcmp(slots[i]->keyword, keyword) == 0) return &slots[i]->description;
    return nullptr;
}

// --- languages -----------------------------------------------------------------

namespace {
// Each list holds the endings for one language, in the order of the Windows sublanguage number
// starting at 1.
#define SUFFIXES(name, ...) const char* const name[] = {__VA_ARGS__};
SUFFIXES(ar, "_SA", "_IQ", "_EG", "_LY", "_DZ", "_MA", "_TN", "_OM", "_YE", "_SY", "_JO", "_LB",
         "_KW", "_AE", "_BH", "_QA")
SUFFIXES(zh, "_TW", "_CN", "_HK", "_SG", "_MO")
SUFFIXES(de, "_DE", "_CH", "_AT", "_LU", "_LI")
SUFFIXES(en, "_US", "_UK", "_AU", "_CA", "_NZ", "_IE", "_ZA", "_JM", "", "_BZ", "_TT", "_ZW", "_PH",
         "_ID", "_HK", "_IN", "_MY", "_SG")
SUFFIXES(es, "_ES", "_MX", "_ES", "_GT", "_CR", "_PA", "_DO", "_VE", "_CO", "_PE", "_AR", "_EC",
         "_CL", "_UY", "_PY", "_BO", "_SV", "_HN", "_NI", "_PR")
SUFFIXES(fr, "_FR", "_BE", "_CA", "_CH", "_LU", "_MC", "", "_RE", "_CG", "_SN", "_CM", "_CI", "_ML",
         "_MA", "_HT")
SUFFIXES(it, "_IT", "_CH")
SUFFIXES(nl, "_NL", "_BE")
SUFFIXES(no, "-bok_NO", "-nyn_NO")
SUFFIXES(pt, "_BR", "_PT")
SUFFIXES(ro, "_RO", "_MD")
SUFFIXES(sh, "_HR", ".La_YU", ".Cy_YU")
SUFFIXES(sv, "_SE", "_FI")
SUFFIXES(latcyr, ".La", ".Cy")
SUFFIXES(ms, "_MY", "_BN")
SUFFIXES(bn, "_IN", "_BD")
SUFFIXES(pa, "_IN", ".Ar_PK")
SUFFIXES(mn, ".Cy", ".Mn")
SUFFIXES(sd, "_IN", "_PK")
SUFFIXES(ber, ".Ar", ".La")
SUFFIXES(ne, "_NP", "_IN")
SUFFIXES(ti, "_ET", "_ER")
#undef SUFFIXES
#define L(code)                                                                                    \
    { code, nullptr, 0 }
#define LS(code, list)                                                                             \
    { code, list, int(std::size(list)) }
} // namespace

// Indexed by the Windows primary language number less one, so rows must keep their places,
// including those for numbers without a usable code. "en" is the ninth row because English is
// language 9.
const RTFLanguage kLanguageTable[kLanguageTableSize] = {
    LS("ar", ar),
    L("bg"),
    L("ca"),
    LS("zh", zh),
    L("cs"),
    L("da"),
    LS("de", de),
    L("el"),
    LS("en", en),
    LS("es", es),
    L("fi"),
    LS("fr", fr),
    L("he"),
    L("hu"),
    L("is"),
    LS("it", it),
    L("ja"),
    L("ko"),
    LS("nl", nl),
    LS("no", no),
    L("pl"),
    LS("pt", pt),
    L("rm"),
    LS("ro", ro),
    L("ru"),
    LS("sh", sh),
    L("sk"),
    L("sq"),
    LS("sv", sv),
    L("th"),
    L("tr"),
    L("ur"),
    L("id"),
    L("uk"),
    L("be"),
    L("sl"),
    L("et"),
    L("lv"),
    L("lt"),
    L("tg"),
    L("fa"),
    L("vi"),
    L("hy"),
    LS("az", latcyr),
    L("eu"),
    L("wen"),
    L("mk"),
    L("st"),
    L("ts"),
    L("tn"),
    L("ven"),
    L("xh"),
    L("zu"),
    L("af"),
    L("ka"),
    L("fo"),
    L("hi"),
    L("mt"),
    L("se"),
    L("gv"),
    L("yi"),
    LS("ms", ms),
    L("kk"),
    L("ky"),
    L("sw"),
    L("tk"),
    LS("uz", latcyr),
    L("tt"),
    LS("bn", bn),
    LS("pa", pa),
    L("gu"),
    L("or"),
    L("ta"),
    L("te"),
    L("kn"),
    L("ml"),
    L("as"),
    L("mr"),
    L("sa"),
    LS("mn", mn),
    L("bo"),
    L("cy"),
    L("km"),
    L("lo"),
    L("my"),
    L("gl"),
    L("kok"),
    L("mni"),
    LS("sd", sd),
    L("syr"),
    L("si"),
    L("chr"),
    L("iu"),
    L("am"),
    LS("ber", ber),
    L("ks"),
    LS("ne", ne),
    L("fy"),
    L("ps"),
    L("tl"),
    L("div"),
    L(""),
    L(""),
    L("ha"),
    L(""),
    L("yo"),
    L(""),
    L(""),
    L(""),
    L(""),
    L(""),
    L("ibo"),
    L("kau"),
    L("om"),
    LS("ti", ti),
    L("gn"),
    L("haw"),
    L("la"),
    L("so"),
    L(""),
    L("pap"),
};
#undef L
#undef LS

// Writes a locale text into the caller's buffer, which must have room for the longest code and
// suffix together. An unknown language leaves it empty, and an unknown sublanguage leaves the bare
// code.
void MapWindowsLangIDToMacLocaleString(unsigned short id, char* text) {
    text[0] = 0;
    // The low ten bits are the language and the next six the sublanguage: 0x0409 gives 9 and 1,
    // which becomes "en_US".
    const int primary = id & 0x3FF, sub = (id >> 10) & 63;
    if (primary == 0 || primary > kLanguageTableSize) return;
    const RTFLanguage& row = kLanguageTable[primary - 1];
    std::strcpy(text, row.code);
    if (sub != 0 && sub <= row.suffixcount) std::strcat(text, row.suffixes[sub - 1]);
}

// Converts one byte between two encodings by way of a CFString. What cannot be read, has no
// counterpart or does not fit one byte becomes "?", so the text keeps one byte for each byte read.
UInt8 transcode(UInt8 byte, unsigned long from, unsigned long to) {
    CFStringRef s =
        CFStringCreateWithBytes(kCFAllocatorDefault, &byte, 1, CFStringEncoding(from), false);
    if (!s) return '?';
    UInt8 out = '?';
    CFIndex used = 0;
    const CFIndex n = CFStringGetBytes(s, CFRangeMake(0, CFStringGetLength(s)),
                                       CFStringEncoding(to), '?', false, &out, 1, &used);
    CFRelease(s);
    // Both counts are checked: a character must have been converted, and it must have filled
    // exactly the one byte.
    return n >= 1 && used == 1 ? out : UInt8('?');
}

// --- the parser ----------------------------------------------------------------

namespace {

// The language a run takes for a Windows language number: its locale text
// when the platform keeps that locale, else none, so that the text never
// passes for the language of the text before it.
void runlanguage(unsigned short id, char* text) {
    MapWindowsLangIDToMacLocaleString(id, text);
    LocaleRef locale{};
    if (text[0] && LocaleRefFromLocaleString(text, &locale) != noErr) text[0] = 0;
}

} // namespace

void RTFParser::CharacterProperties::Reset(short fam, unsigned short lang) {
    *this = CharacterProperties();
    // Everything else is back at its initial value by now; the family and the language are the two
    // that come from the document's defaults.
    family = fam;
    runlanguage(lang, language);
}

RTFParser::RTFParser(RTFTextTarget& target) : record(target) {
    if (!cKeywordDictionary) cKeywordDictionary = new KeywordDictionary();
    // Sized once and not again: attributevalues holds pointers into this block, and they would
    // dangle if it were reallocated.
    attributeblock.resize(attributebytes);
    for (int i = 0; i < attributecount; ++i) attributevalues.push_back(attributeblock.data() + attributeoffset(i));
}

RTFParser::~RTFParser() noexcept(false) {
    // While another exception is under way, a second one leaving the destructor would end the
    // program, so the waiting text is still put but its error is dropped. After a clean parse the
    // flush may throw, and the caller then learns that the last text was not inserted.
    if (failing || std::uncaught_exceptions() > 0) {
        try {
            FlushTextBuffer();
        } catch (const RTFException&) {
        }
        return;
    }
    FlushTextBuffer();
}

void RTFParser::SetBaseDirectory(const FSSpec& folder) {
    // Without a folder, PutNeXTGraphics ignores attachments.
    basedirectory = std::make_unique<FSSpec>(folder);
}

// Looks a font number up without adding it; an unknown number gives family 0. FamilySlot is the
// variant that adds the number.
SInt16 RTFParser::familyof(SInt32 fontnumber) const {
    const auto it = fontfamilies.find(fontnumber);
    return it == fontfamilies.end() ? 0 : it->second;
}

// Gives the place that holds a font number's family, making one with family 0 and charset 0 for a
// number not seen before. That lets \f come before its font table entry; RegisterFont later
// overwrites both values.
SInt16& RTFParser::FamilySlot(SInt32 fontnumber) {
    const auto it = fontfamilies.find(fontnumber);
    if (it != fontfamilies.end()) return it->second;
    fontcharsets.emplace(fontnumber, 0);
    return fontfamilies.emplace(fontnumber, SInt16(0)).first->second;
}

// Runs the stream to its end. The tests in the loop are ordered: raw binary first, then backslash
// and braces, then line ends, and last the bytes that count as text or hex digits.
void RTFParser::Parse(RTFInputStream& in) {
    try {
        // The hex pair in progress, kept across turns of the loop. For \'e9 the first digit makes
        // 14 and the second 14 * 16 + 9 = 233, which goes to ParseChar as one byte.
        UInt32 accumulator = 0;
        int counter = 2;
        while (!in.AtEOF()) {
            // A stretch of plain bytes in the body or in a skipped group is
            // taken at once: each would only be put into the text (or
            // dropped) one by one.
            if (inputmode == modenormal && (destination == destbody || destination == destskip)) {
                std::size_t available = 0;
                const UInt8* p = in.Peek(&available);
                const std::size_t n = plainbytes(p, available);
                if (n > 0) {
                    if (destination == destbody) PutText(p, n);
                    // Skipped only after PutText has copied the bytes, because p points into the
                    // stream's own buffer.
                    in.Skip(n);
                    continue;
                }
            }
            const int c = in.GetChar();
            // Must precede the tests for backslash and braces, which are ordinary data within a
            // \bin run.
            if (inputmode == modebinary) {
                ParseChar(c);
                continue;
            }
            if (c == '\\') {
                ParseKeyword(in);
                continue;
            }
            if (c == '{') {
                PushState();
                continue;
            }
            if (c == '}') {
                PopState();
                continue;
            }
            // Dropped before the hex digits are examined, so picture data may be broken over
            // lines. A space is no hex digit and raises the error below.
            if (c == 10 || c == 13) continue;
            if (inputmode == modenormal) {
                ParseChar(c);
                continue;
            }
            const UInt8 cls = cCharMap[c & 0xFF];
            if (!(cls & hexbit)) throw RTFException(rtfBadHexDigit);
            accumulator = accumulator * 16 + (cls & 0x0F);
            if (--counter == 0) {
                const int value = int(accumulator);
                accumulator = 0;
                counter = 2;
                // \' covers one pair. Picture and print record data stay in hex mode until
                // PopState restores the mode outside the group.
                if (inputmode == modehexone) inputmode = modenormal;
                ParseChar(value);
            }
        }
        // The data ended inside an open group. Text put before this point stays in the record, and
        // the caller gets the error code.
        if (states) throw RTFException(rtfUnbalancedGroups);
        UInt8 bytes[32];
        const PageRecord& p = page;
        // Sent once the whole document is read, so the last value of each page keyword wins. The
        // 32 bytes are eight big-endian numbers in the order of this array.
        const SInt32 fields[8] = {p.paperwidth, p.paperheight, p.left,   p.top,
                                  p.right,      p.bottom,      p.gutter, p.firstpage};
        for (int i = 0; i < 8; ++i) putbig(bytes + 4 * i, UInt32(fields[i]));
        RTFException::ThrowIfError(record.SetProperty(FOUR_CHAR_CODE("Info"), FOUR_CHAR_CODE("Page"), 32, bytes));
    } catch (...) {
        // Tells the destructor, which runs after this exception may have been caught, to drop
        // errors of its own.
        failing = true;
        throw;
    }
}

// Reads a keyword after its backslash, together with an optional signed number and the one space
// that may end it, then passes it to HandleKeyword.
void RTFParser::ParseKeyword(RTFInputStream& in) {
    if (in.AtEOF()) throw RTFException(rtfUnexpectedEnd);
    int c = in.GetChar();
    char keyword[32];
    long parameter = 0;
    bool hasparameter = false;
    // A backslash before something other than a letter is a word of one character, such as \' or
    // \{. It takes no number, and a space after it stays text.
    if (!(cCharMap[c & 0xFF] & letterbits)) {
        keyword[0] = char(c);
        keyword[1] = 0;
        HandleKeyword(keyword, 0, false);
        return;
    }
    int n = 0;
    while (cCharMap[c & 0xFF] & letterbits) {
        // At most 29 letters are accepted, so the word and its ending zero fit the 32 bytes.
        if (n == 29) throw RTFException(rtfKeywordTooLong);
        keyword[n++] = char(c);
        c = in.GetChar();
    }
    keyword[n] = 0;
    bool negative = false;
    if (c == '-') {
        if (in.AtEOF()) throw RTFException(rtfUnexpectedEnd);
        negative = true;
        c = in.GetChar();
    }
    if (cCharMap[c & 0xFF] & digitbit) {
        // Unsigned, so that an overlong number wraps with a defined result. For \li-720 the digits
        // make 720, and 0 - 720 read as signed is -720.
        UInt32 value = 0; // digits wrap in 32 bits
        while (cCharMap[c & 0xFF] & digitbit) {
            value = value * 10u + UInt32(c - '0');
            c = in.GetChar();
        }
        if (negative) value = 0u - value;
        parameter = SInt32(value);
        hasparameter = true;
    }
    // The byte that ended the word: a space belongs to it; at the end of the
    // data nothing was consumed.
    const bool ended = c == 0 && in.AtEOF();
    // A byte that did not belong to the word is read again as text or syntax. At the end of the
    // data GetChar consumed nothing, and stepping back there would deliver the word's last byte
    // twice.
    if (c != ' ' && !ended) in.UnGetChar();
    HandleKeyword(keyword, parameter, hasparameter);
}

// Looks the word up and acts by its kind. An unknown word is ignored, except right after \*, where
// the rest of its group is skipped.
void RTFParser::HandleKeyword(const char* keyword, long parameter, bool hasParameter) {
    const KeywordDescription* row = cKeywordDictionary->Lookup(keyword);
    if (!row) {
        if (ignorable) destination = destskip;
        ignorable = false;
        return;
    }
    // Cleared before the dispatch, because \* itself is handled there and sets it again for the
    // next keyword.
    ignorable = false;
    const long value = row->fixed || !hasParameter ? long(row->defaultvalue) : parameter;
    switch (row->kind) {
    case 0: {
        // The table's codes are Mac Roman already, and encoding 0 makes Convert pass them on.
        // Under \ansi the bullet, 165, would otherwise go through the Windows table and come out
        // as 180.
        const UInt32 saved = encoding;
        encoding = 0;
        try {
            ParseChar(row->property);
        } catch (...) {
            // ParseChar can flush text and throw, and the document's encoding must survive that as
            // well.
            encoding = saved;
            throw;
        }
        encoding = saved;
        break;
    }
    case 1:
        ChangeDestination(row->property, value);
        break;
    case 2:
        ApplyTextProperty(row->property, value);
        // Only marks the change. TakeProperties runs at the next text, so a row of formatting
        // keywords costs the target a single call.
        propertieschanged = true;
        break;
    case 3:
        ApplyDocumentProperty(row->property, value);
        break;
    case 4:
        if (destination == destpicture) ApplyPictureProperty(row->property, value);
        break;
    case 5:
        encoding = UInt32(row->property);
        break;
    case 6:
        // Used by RegisterFont if the name that follows is not installed.
        if (destination == destfonts) fallbackfamily = SInt16(row->property);
        break;
    case 7:
        // A component without a number is ignored and keeps the value it has for the entry in
        // progress.
        if (destination == destcolors && hasParameter) {
            // The byte fills both bytes of the component, as the writer's
            // colour key is read back: 255 is full intensity, so a colour
            // written from the colour table comes back equal to its entry.
            const UInt16 component = UInt16(UInt32(value) * 257u);
            if (row->property == 0)
                colordefined.red = component;
            else if (row->property == 1)
                colordefined.green = component;
            else
                colordefined.blue = component;
        }
        break;
    case 8:
        ParseSpecialKeyword(row->property, value);
        break;
    case 9:
        if (destination == destfonts) ApplyTextProperty(row->property, value);
        break;
    default:
        throw RTFException(rtfBadKeywordKind);
    }
}

void RTFParser::ParseSpecialKeyword(int code, long value) {
    // In a skipped group \bin still counts, since its raw bytes may contain braces that would
    // otherwise open or close groups.
    if (destination == destskip && code != 0) return;
    switch (code) {
    case 0:
        // ParseChar counts a byte off before testing for the end, so binary mode with a count of 0
        // would swallow one byte of ordinary text.
        if (value > 0) {
            inputmode = modebinary;
            binarycount = SInt32(value);
        }
        break;
    case 1:
        inputmode = modehexone;
        break;
    case 2:
        // Stands until the next keyword. If that one is unknown, HandleKeyword skips the group.
        ignorable = true;
        break;
    default:
        throw RTFException(rtfBadKeywordKind);
    }
}

void RTFParser::NewDataBuffer() {
    data.clear();
    data.reserve(1024);
    // Separates a buffer that was opened and stayed empty from none at all, which PutPicture
    // tests.
    hasdata = true;
}

// Switches the current group to the purpose a destination keyword gives it. The old destination is
// in the group's saved state, so PopState can bring it back.
void RTFParser::ChangeDestination(int code, long value) {
    // A skipped group stays skipped until it closes; a destination keyword inside it must not
    // bring its contents back.
    if (destination == destskip) return;
    // Body text waiting in the buffer goes in before the buffer collects
    // anything else.
    if (destination == destbody) FlushTextBuffer();
    // The group may give the record more than text: the attributes are
    // given in full before the next text.
    givenblock.clear();
    switch (code) {
    case 0:
        // A target that takes no objects gets no picture, so the data is dropped unread.
        if (!record.AllowObjects()) {
            destination = destskip;
            break;
        }
        FlushTextBuffer();
        NewDataBuffer();
        destination = destpicture;
        // The hex digits follow in the same group. Keywords such as \picw are still recognised, as
        // Parse tests for a backslash before it reads hex.
        inputmode = modehexdata;
        picturetype = 0;
        pictureheight = picturewidth = 0;
        // Scales are percentages, so the picture keeps its size unless the group says otherwise.
        picturescalev = picturescaleh = 100;
        break;
    case 1:
        destination = destskip;
        break;
    case 2:
        destination = destfonts;
        break;
    case 3:
        destination = destcolors;
        break;
    case 4:
        destination = destinfo;
        break;
    case 5:
        // A title or author is accepted only directly within \info; the same word elsewhere would
        // take body text for a property.
        if (destination != destinfo) {
            destination = destskip;
            break;
        }
        destination = destinfoitem;
        // The table row's value is the four-character tag under which PutDocumentProperty stores
        // the collected bytes.
        infotag = FourCharCode(value);
        NewDataBuffer();
        break;
    case 6:
        destination = destprintrecord;
        inputmode = modehexdata;
        NewDataBuffer();
        break;
    case 7:
        if (!record.AllowObjects()) {
            // No picture, and the placeholder character that stands for it
            // in the rest of the enclosing group is no text either (unless a
            // link's result holds it, which drops the placeholder itself).
            destination = destskip;
            if (!(instructioncomplete && haslinkaddress) && states) states->destination = destskip;
            break;
        }
        FlushTextBuffer(); // the buffer now collects the file name
        destination = destattachment;
        break;
    case 8:
        // A record without objects reads its hyperlink fields too: their
        // result goes in as plain text when the field ends.
        FlushTextBuffer();
        destination = destfield;
        inputmode = modenormal;
        // A new field starts with nothing known; flags left from an earlier one could make PutLink
        // act on half a link.
        instructionword = instructioncomplete = resultcomplete = insidequotes = false;
        ForgetLink();
        textcount = 0;
        break;
    case 9:
        // Outside a field the word changes nothing for a target that takes objects, and the text
        // goes on to the current destination.
        if (destination != destfield) {
            if (!record.AllowObjects()) destination = destskip;
            break;
        }
        linkaddress.clear();
        linkaddress.reserve(256);
        // Set before any address byte is read. It says that an instruction was begun, and
        // InstructionChar collects nothing without it.
        haslinkaddress = true;
        instructionword = instructioncomplete = insidequotes = false;
        textcount = 0;
        destination = destfieldinst;
        inputmode = modenormal;
        break;
    case 10:
        if (destination != destfield) {
            if (!record.AllowObjects()) destination = destskip;
            break;
        }
        // The font and size in force at the start of the result. \f and \fs within the result
        // change these two and leave the surrounding text's own alone.
        linkfont = chars.family;
        linksize = chars.size;
        linktext.clear();
        linktext.reserve(256);
        haslinktext = true;
        insidequotes = resultcomplete = false;
        textcount = 0;
        destination = destfieldresult;
        inputmode = modenormal;
        break;
    default:
        destination = destskip;
        break;
    }
}

// Saves the formatting, destination and input mode for the group's end. Encoding, colours, fonts
// and page settings are not saved: they belong to the whole document, and a change made within a
// group outlasts it.
void RTFParser::PushState() {
    // A state that a group gave back is used again.
    std::unique_ptr<State> s;
    if (spares.empty()) {
        s = std::make_unique<State>();
    } else {
        s = std::move(spares.back());
        spares.pop_back();
    }
    s->chars = chars;
    s->paras = paras;
    s->destination = destination;
    s->inputmode = inputmode;
    s->below = std::move(states);
    states = std::move(s);
    ++depthcount;
    // A group inherits its formatting but begins with plain bytes, even inside hex data.
    inputmode = modenormal;
}

void RTFParser::PopState() {
    if (!states) throw RTFException(rtfUnbalancedGroups);
    // Runs before the restore, since the action needs the group's own formatting and destination
    // and may still change the state below. Nested braces that keep the destination trigger
    // nothing: {\title {A}B} stores AB once, when the outer group ends.
    if (destination != states->destination) EndGroupAction(destination);
    chars = states->chars;
    paras = states->paras;
    destination = states->destination;
    inputmode = states->inputmode;
    // The state is taken off the stack before the one below becomes the top, then kept for the
    // next PushState instead of being freed.
    std::unique_ptr<State> ended = std::move(states);
    states = std::move(ended->below);
    spares.push_back(std::move(ended));
    --depthcount;
    // The attributes may differ from those given last, so the next text must compare them again.
    propertieschanged = true;
}

// Completes what the closing group collected. It is called with the destination being left, before
// PopState restores the old one.
void RTFParser::EndGroupAction(SInt32 ending) {
    switch (ending) {
    case destfonts:
        // Drops a name that no semicolon ended, so it cannot turn into body text.
        textcount = 0;
        charsetdefined = 0;
        // \deff gives a font number, usually before the table that explains it. Once the table
        // closes, the number is replaced by its family; the flag keeps a family from being looked
        // up as a number a second time.
        if (!defaultfontisfamily) {
            defaultfont = FamilySlot(defaultfont);
            defaultfontisfamily = true;
        }
        break;
    case destinfoitem:
        PutDocumentProperty();
        break;
    case destprintrecord:
        PutMacPrintRecord();
        break;
    case destpicture:
        PutPicture();
        break;
    case destattachment:
        PutNeXTGraphics();
        // The buffer held the file name, which must not be flushed as text.
        textcount = 0;
        // Without a link waiting for it, what follows the attachment in its
        // group (the placeholder character) is not text.
        if (!(instructioncomplete && haslinkaddress) && states) states->destination = destskip;
        break;
    case destfield:
        PutLink();
        break;
    case destfieldinst:
        EndInstruction();
        break;
    case destfieldresult:
        textcount = 0;
        resultcomplete = true;
        break;
    default:
        break;
    }
}

void RTFParser::AppendData(int byte) {
    // Grows in steps of 1024 bytes whenever the capacity is used up.
    if (data.size() == data.capacity()) data.reserve(data.size() + 1024);
    data.push_back(UInt8(byte));
}

// Delivers one decoded byte to the current destination. A destination without a case of its own,
// such as a skipped group, drops it.
void RTFParser::ParseChar(int byte) {
    // After \bin3 the count goes 2, 1, 0, and the third byte returns the mode to normal while
    // still being handled as data.
    if (inputmode == modebinary && --binarycount <= 0) inputmode = modenormal;
    switch (destination) {
    case destbody:
        PutChar(byte);
        break;
    case destpicture:
    case destinfoitem:
    case destprintrecord:
        AppendData(byte);
        break;
    case destfonts:
        // A semicolon ends a font entry. The fallback family goes back to 1, so a family keyword
        // applies to one entry.
        if (byte == ';') {
            RegisterFont();
            textcount = 0;
            fallbackfamily = 1;
        } else if (textcount <= 254) {
            textbuffer[textcount++] = UInt8(byte);
        }
        break;
    case destcolors:
        if (byte == ';') {
            // A semicolon stores the entry and begins a black one. In {\colortbl;\red255;} entry 0
            // is black, because nothing precedes the first semicolon, and entry 1 is red.
            colortable.push_back(colordefined);
            colordefined = RGBColor{0, 0, 0};
        }
        break;
    case destattachment:
        if (textcount <= 254) textbuffer[textcount++] = UInt8(byte);
        break;
    case destfieldinst:
        InstructionChar(byte);
        break;
    case destfieldresult:
        if (byte != 0xAC) linktext.push_back(UInt8(byte)); // not the attachment's placeholder
        break;
    default:
        break;
    }
}

// Brings a text byte to the Mac encoding of the current font. Family 23, encodings other than 1280
// and 2817, and charsets without a case pass bytes through unchanged.
UInt8 RTFParser::Convert(int byte) const {
    const UInt8 b = UInt8(byte);
    if (chars.family == 23) return b;
    if (encoding != 1280 && encoding != 2817) return b;
    const bool next = encoding == 2817;
    switch (chars.charset) {
    case 0:
        // Charset 0 has ready tables. The other charsets listed convert only bytes from 0x80 up,
        // one at a time through transcode, as the lower half is the same there.
        return next ? cNextStepLatinToMacRoman[b] : cWindows1252ToMacRoman[b];
    case 186:
        return b < 0x80 ? b : transcode(b, next ? 2817 : 1287, 29);
    case 204:
        return b < 0x80 ? b : transcode(b, next ? 2817 : 1282, 7);
    case 238:
        return b < 0x80 ? b : transcode(b, next ? 2817 : 1281, 29);
    default:
        return b;
    }
}

void RTFParser::PutChar(int byte) {
    const UInt8 b = Convert(byte);
    // Must precede the store below: it may flush the buffer, and the new byte would then go in
    // with the old attributes.
    if (propertieschanged) TakeProperties();
    textbuffer[textcount++] = b;
    // Flushing as soon as the buffer is full guarantees a free byte on the next entry.
    if (textcount == sizeof textbuffer) FlushTextBuffer();
}

// Does for a stretch of bytes what PutChar does for one. The formatting cannot change within the
// stretch, as a keyword would have ended it.
void RTFParser::PutText(const UInt8* bytes, std::size_t count) {
    if (propertieschanged) TakeProperties();
    // What Convert does to each byte, chosen once for the stretch.
    const UInt8* table = nullptr;
    bool bytewise = false;
    if (chars.family != 23 && (encoding == 1280 || encoding == 2817)) {
        if (chars.charset == 0)
            table = encoding == 2817 ? cNextStepLatinToMacRoman : cWindows1252ToMacRoman;
        else
            bytewise = chars.charset == 186 || chars.charset == 204 || chars.charset == 238;
    }
    while (count > 0) {
        // The buffer is flushed whenever it fills, so there is room for at least one byte here and
        // the loop always advances.
        const std::size_t n = std::min<std::size_t>(sizeof textbuffer - textcount, count);
        UInt8* out = textbuffer + textcount;
        if (table) {
            throughtable(table, bytes, out, n);
        } else if (bytewise) {
            for (std::size_t i = 0; i < n; ++i) out[i] = Convert(bytes[i]);
        } else {
            std::memcpy(out, bytes, n);
        }
        textcount += UInt32(n);
        bytes += n;
        count -= n;
        if (textcount == sizeof textbuffer) FlushTextBuffer();
    }
}

void RTFParser::FlushTextBuffer() {
    // For these destinations the buffer holds a font name, a file name or a field's first word,
    // none of which is text for the record.
    if (textcount == 0 || destination == destfonts || destination == destattachment ||
        destination == destfieldinst)
        return;
    const UInt32 n = textcount;
    // Emptied before the call, so a failed Put is not repeated by the flush in the destructor.
    textcount = 0;
    RTFException::ThrowIfError(record.Put(textbuffer, SInt32(n)));
}

// Stores one formatting value in chars, paras or the link's own fields. The target hears of it
// later, through TakeProperties.
void RTFParser::ApplyTextProperty(int property, long value) {
    const UInt8 byte = UInt8(value);
    switch (property) {
    case 0:
        chars.Reset(SInt16(defaultfont), defaultlanguage);
        break;
    case 1:
        // The same \f has three uses: in the font table it numbers the entry being defined, in a
        // field's result it chooses the link's font, and elsewhere it sets the text's font.
        if (destination == destfonts)
            fontdefined = SInt32(value);
        else if (destination == destfieldresult)
            linkfont = FamilySlot(SInt32(value));
        else {
            chars.family = FamilySlot(SInt32(value));
            // The charset goes with the font, since Convert picks the conversion by it. FamilySlot
            // has already made an entry for a new number.
            chars.charset = fontcharsets[SInt32(value)];
        }
        break;
    case 2: {
        // Clamped before the conversion, which is undefined out of range.
        const double scaled = std::clamp(double(SInt32(value)) * double(rtfSizeScaleFactor),
                                         -2147483648.0, 2147483647.0);
        const SInt32 halfpoints = SInt32(scaled);             // truncates
        // \fs24 is 24 half points; 24 << 15 is 786432, or 12.0 in 16.16. The shift is done
        // unsigned so a negative size stays defined.
        const Fixed points = Fixed(UInt32(halfpoints) << 15); // half points to 16.16 points
        if (destination == destfieldresult)
            linksize = points;
        else
            chars.size = points;
        break;
    }
    case 3:
        chars.bold = byte;
        break;
    case 4:
        chars.italic = byte;
        break;
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13: {
        static const FourCharCode styles[] = {
            FOUR_CHAR_CODE("deft"), FOUR_CHAR_CODE("dubl"), FOUR_CHAR_CODE("word"),
            FOUR_CHAR_CODE("thck"), FOUR_CHAR_CODE(".   "), FOUR_CHAR_CODE("-   "),
            FOUR_CHAR_CODE(".-  "), FOUR_CHAR_CODE("..- "), FOUR_CHAR_CODE("wave")};
        chars.underline = byte;
        chars.underlinestyle = styles[property - 5];
        break;
    }
    case 14:
        chars.strike = byte;
        break;
    case 15:
        chars.doublestrike = byte;
        break;
    case 16:
        chars.smallcaps = byte;
        break;
    case 17:
        chars.allcaps = byte;
        break;
    case 18:
        chars.hidden = byte;
        break;
    case 19:
        chars.outline = byte;
        break;
    case 20:
        chars.shadow = byte;
        break;
    case 21:
        chars.emboss = byte;
        break;
    case 22:
        chars.engrave = byte;
        break;
    case 70:
        chars.group = byte;
        break;
    case 23:
        // An index beyond the colours read so far leaves the colour as it was.
        if (value >= 0 && value < long(colortable.size()))
            chars.color = colortable[std::size_t(value)];
        break;
    case 24:
        if (value >= 0 && value < long(colortable.size())) {
            chars.backcolor = colortable[std::size_t(value)];
            chars.transfermode = 0;
            const RGBColor& c = chars.backcolor;
            // Highlight 0 with a black entry means no highlight rather than a black background, so
            // it gets transfer mode 1. Any other valid entry gets 0.
            if (value == 0 && c.red == 0 && c.green == 0 && c.blue == 0) chars.transfermode = 1;
        }
        break;
    case 25:
        chars.shift = Fixed(UInt32(SInt32(value)) << 15);
        break;
    case 26:
        chars.shift = Fixed(0u - (UInt32(SInt32(value)) << 15));
        break;
    case 27:
        // Kept as a request. TakeProperties works out size and shift, so a later \fs still counts.
        chars.supersub = SInt32(value);
        break;
    case 28:
        chars.expanded = value > 0;
        chars.condensed = value <= 0;
        break;
    case 29:
        runlanguage(UInt16(value), chars.language);
        break;
    case 30:
        paras.Reset();
        break;
    case 31:
        paras.alignment = FourCharCode(value);
        break;
    case 32:
        paras.direction = FourCharCode(value);
        break;
    case 33:
        paras.spacebefore = TwipsToFixed(value);
        break;
    case 34:
        paras.spaceafter = TwipsToFixed(value);
        break;
    case 35:
        if (value != 0) {
            // The sign is dropped, so -240 and 240 give the same spacing, and \sl0 changes
            // nothing. 240 twips are 12 points and give 0; 480 give 65536, one extra line in
            // 16.16.
            const UInt32 magnitude = value < 0 ? 0u - UInt32(SInt32(value)) : UInt32(SInt32(value));
            const Fixed points = TwipsToFixed(long(SInt32(magnitude)));
            // relative to a 12-point line, less single spacing
            paras.linespacing = Fixed((SInt64(points) * 65536 / (12 << 16)) - 65536);
        }
        break;
    case 36:
        // Spacing is kept only as a multiple of a line; any \slmult other than 1 cancels what \sl
        // stored.
        if (value != 1) paras.linespacing = 0;
        break;
    case 37:
        // A left indent cannot go below zero, while the first-line and right indents may be
        // negative.
        paras.leftindent = std::max<Fixed>(TwipsToFixed(value), 0);
        break;
    case 38:
        paras.rightindent = TwipsToFixed(value);
        break;
    case 39:
        paras.firstindent = TwipsToFixed(value);
        break;
    case 40:
    case 41:
    case 42:
        break; // tab stops are recognised and ignored
    case 43:
        paras.border = FOUR_CHAR_CODE("SLDL");
        break;
    case 44:
        // A style counts only after \brdrb has set the single line, and only the first one: once
        // replaced, the border no longer matches.
        if (paras.border == FOUR_CHAR_CODE("SLDL")) paras.border = FourCharCode(value);
        break;
    case 45:
        paras.keep = byte;
        break;
    case 46:
        paras.keepnext = byte;
        break;
    case 47:
        paras.pagebreak = byte;
        break;
    case 49:
        paras.noline = byte;
        break;
    case 48:
        paras.widow = byte;
        // Records that the document stated its choice, so that a stated 0 differs from silence.
        paras.widowgiven = 1;
        break;
    case 50:
        // The stored flag is the opposite of the keyword: \hyphpar0 sets nohyphen to 1.
        paras.nohyphen = value == 0 ? 1 : 0;
        break;
    case 71:
        if (destination == destfonts) charsetdefined = SInt32(value);
        break;
    default:
        break;
    }
}

// Handles settings of the whole document. Tab size and the tab feature go to the record at once;
// page sizes wait in page until Parse ends.
void RTFParser::ApplyDocumentProperty(int property, long value) {
    switch (property) {
    case 51:
        defaultfont = SInt32(value);
        // A new \deff is a font number again, to be turned into a family when the font table
        // closes.
        defaultfontisfamily = false;
        break;
    case 52:
        defaultlanguage = UInt16(value);
        break;
    case 53:
        // The record takes whole points: \deftab720 is 36.0 in 16.16, and the shift leaves 36.
        RTFException::ThrowIfError(record.SetTabSize(SInt16(TwipsToFixed(value) >> 16)));
        break;
    case 54:
        record.FeatureFlag(featurenotabind, value != 0 ? 1 : 0);
        break;
    case 55:
        page.paperheight = TwipsToFixed(value);
        break;
    case 56:
        page.paperwidth = TwipsToFixed(value);
        break;
    case 57:
        page.top = TwipsToFixed(value);
        break;
    case 58:
        page.left = TwipsToFixed(value);
        break;
    case 59:
        page.bottom = TwipsToFixed(value);
        break;
    case 60:
        page.right = TwipsToFixed(value);
        break;
    case 61:
        page.gutter = TwipsToFixed(value);
        break;
    case 62:
        page.firstpage = SInt32(value);
        break;
    default:
        break;
    }
}

// Gives the target the current formatting in full before text that needs it. PutChar and PutText
// call it when propertieschanged is set.
void RTFParser::TakeProperties() {
    propertieschanged = false;
    Fixed size = chars.size, shift = chars.shift;
    if (chars.supersub == 1 || chars.supersub == 2) {
        // In 64 bits: any stored size gives a defined result.
        const SInt64 full = chars.size;
        const auto whole = [](SInt64 v) {
            // Adds half a point and clears the fraction, which rounds to a whole number of points.
            return Fixed(SInt32(UInt32((v + 0x8000) & ~SInt64(0xFFFF))));
        };
        size = whole(full * 3 / 5);
        shift =
            chars.supersub == 1 ? whole(full * 2 / 5) : Fixed(SInt32(0u - UInt32(whole(full / 5))));
    }
    // The values lie one after another in one block, in the order of the
    // tags, so that a target can compare them with what it was given last
    // in one sweep.
    UInt8* const block = attributeblock.data();
    // The index is a template argument, so the offset is worked out at compile time and an index
    // outside the table does not compile.
    const auto put = [&]<int I>(const void* from) {
        static_assert(I >= 0 && I < attributecount);
        constexpr std::size_t at = attributeoffset(I);
        std::memcpy(block + at, from, std::size_t(attributesizes[I]));
    };
    put.operator()<0>(&chars.family);
    put.operator()<1>(&size);
    put.operator()<2>(&chars.bold);
    put.operator()<3>(&chars.italic);
    put.operator()<4>(&chars.underline);
    put.operator()<5>(&chars.underlinestyle);
    put.operator()<6>(&chars.strike);
    put.operator()<7>(&chars.outline);
    put.operator()<8>(&chars.shadow);
    put.operator()<9>(&chars.doublestrike);
    put.operator()<10>(&chars.smallcaps);
    put.operator()<11>(&chars.allcaps);
    put.operator()<12>(&chars.hidden);
    put.operator()<13>(&chars.emboss);
    put.operator()<14>(&chars.engrave);
    put.operator()<15>(&chars.color);
    put.operator()<16>(&chars.backcolor);
    put.operator()<17>(&chars.transfermode);
    put.operator()<18>(&shift);
    put.operator()<19>(&chars.expanded);
    put.operator()<20>(&chars.condensed);
    put.operator()<21>(chars.language);
    put.operator()<22>(&paras.alignment);
    put.operator()<23>(&paras.direction);
    put.operator()<24>(&paras.spacebefore);
    put.operator()<25>(&paras.spaceafter);
    put.operator()<26>(&paras.linespacing);
    put.operator()<27>(&paras.leftindent);
    put.operator()<28>(&paras.rightindent);
    put.operator()<29>(&paras.firstindent);
    put.operator()<30>(&paras.keep);
    put.operator()<31>(&paras.keepnext);
    put.operator()<32>(&paras.pagebreak);
    put.operator()<33>(&paras.widow);
    put.operator()<34>(&paras.widowgiven);
    put.operator()<35>(&paras.noline);
    put.operator()<36>(&paras.nohyphen);
    put.operator()<37>(paras.tabs);
    put.operator()<38>(&paras.border);
    put.operator()<39>(&chars.group);
    // Body text waiting in the buffer goes in with the attributes given
    // last; when they come again unchanged, the text that follows joins it.
    if (destination == destbody && textcount > 0 && givenblock.size() == attributebytes &&
        std::memcmp(givenblock.data(), block, attributebytes) == 0)
        return;
    // The waiting text belongs to the old attributes and has to go in before the record gets new
    // ones.
    FlushTextBuffer();
    // Cleared first: if SetAttributes fails, the block must not claim that these values were
    // given.
    givenblock.clear();
    // Undo is turned off around the call and put back before an error is raised, so a failure does
    // not leave it off.
    const SInt16 savedundo = record.FeatureFlag(featureundo, 0);
    const OSErr err =
        record.SetAttributes(-1, -1, attributecount, attributetags, attributevalues.data(), attributesizes);
    if (savedundo) record.FeatureFlag(featureundo, 1);  // off stays off
    RTFException::ThrowIfError(err);
    // Remembered for the comparison above. ChangeDestination clears it, as inserted objects may
    // alter what the record applies.
    givenblock.assign(block, block + attributebytes);
}

// Resolves the name in the buffer to an installed family and files it, with its charset, under the
// number \f gave. Exact names come first, then face names, then the replacements.
void RTFParser::RegisterFont() {
    const UInt32 n = std::min<UInt32>(textcount, 255);
    Str255 name;
    name[0] = UInt8(n);
    for (UInt32 i = 0; i < n; ++i) {
        const UInt8 b = textbuffer[i];
        // A name with a byte outside 0x20 to 0x7A is not registered. Its number then gets family 0
        // from FamilySlot when the text uses it.
        if (b < 0x20 || b > 0x7A) {
            fontdefined = -1;
            charsetdefined = 0;
            return;
        }
        name[1 + i] = b;
    }
    SInt16 family = 0;
    GetFNum(name, &family);
    // GetFNum answers 0 both for an unknown name and for font 0 itself, so the name is compared
    // with font 0's before a replacement is sought.
    if (family == 0) {
        Str255 zero;
        GetFontName(0, zero);
        // An installed face's full or PostScript name gives its family.
        if (!EqualString(name, zero, false, true)) family = FamilyOfFaceName(name);
        if (family == 0 && !EqualString(name, zero, false, true)) {
            static const struct {
                const char* name;
                SInt16 family;
            } kStandardReplacements[] = {
                {"Times New Roman", 20}, {"Arial", 21}, {"Courier New", 22}};
            // The document's family keyword decides unless the name is one of the three listed. A
            // missing "Arial" becomes 21 even if the entry says \froman.
            family = fallbackfamily;
            for (const auto& r : kStandardReplacements) {
                const std::size_t len = std::strlen(r.name);
                if (len == n &&
                    strncasecmp(r.name, reinterpret_cast<const char*>(name + 1), len) == 0)
                    family = r.family;
            }
        }
    }
    // An entry without an \f number cannot be referred to and is not stored.
    if (fontdefined != -1) {
        fontfamilies[fontdefined] = family;
        fontcharsets[fontdefined] = charsetdefined;
    }
    fontdefined = -1;
    charsetdefined = 0;
}

void RTFParser::PutDocumentProperty() {
    const OSErr err =
        record.SetProperty(FOUR_CHAR_CODE("Info"), infotag, Size(data.size()), data.data());
    // The buffer is released and marked unused before the error is raised, so success and failure
    // leave the parser in the same state.
    data.clear();
    data.shrink_to_fit();
    hasdata = false;
    RTFException::ThrowIfError(err);
}

void RTFParser::PutMacPrintRecord() {
    const OSErr err = record.SetProperty(FOUR_CHAR_CODE("Info"), FOUR_CHAR_CODE("PRec"),
                                         Size(data.size()), data.data());
    data.clear();
    data.shrink_to_fit();
    hasdata = false;
    RTFException::ThrowIfError(err);
}

// --- pictures, attachments and links ----------------------------------------------

namespace {

constexpr FourCharCode kindPICT = FOUR_CHAR_CODE("PICT"), kindTLnk = FOUR_CHAR_CODE("TLnk"),
                       kindILnk = FOUR_CHAR_CODE("ILnk");

// Copies the bytes into a new handle that the caller owns. A count of 0 gives an empty handle, as
// for a link with no address text.
Handle newhandle(const void* bytes, std::size_t count) {
    Handle h = NewHandle(Size(count));
    if (!h) throw RTFException(memFullErr);
    if (count) std::memcpy(deref(h), bytes, count);
    return h;
}

// A whole number of points: n x scale / 100, rounded.
SInt16 scaled(SInt16 n, SInt16 scale) {
    // 101 at 50 percent is 50.5, and with the added half 51. A result beyond 16 bits wraps.
    return SInt16(UInt16(SInt32(double(n) * double(scale) / 100.0 + 0.5)));
}

// A link record and the handles it names, given back on every path until
// the object takes them.
struct LinkRecord {
    // These have no initialisers of their own, so the struct must be created with {}; the
    // destructor would otherwise dispose of indeterminate handles.
    Handle record, data, address, type, name;
    bool owned = true;
    ~LinkRecord() {
        if (!owned) return;
        for (Handle h : {record, data, address, type, name})
            if (h) DisposeHandle(h);
    }
    void fill(FourCharCode kind) {
        // Builds the record that names the other handles by id. Call it after they are set, since
        // the ids are copied here; a text link leaves type and name null.
        record = NewHandleClear(sizeof(RTFLinkRecord));
        if (!record) throw RTFException(memFullErr);
        RTFLinkRecord r{};
        putbig(r.kind, kind);
        r.data = data.id;
        r.address = address.id;
        r.type = type.id;
        r.name = name.id;
        std::memcpy(deref(record), &r, sizeof r);
    }
};

// Puts the first character in the highest byte, so "PICT" becomes 0x50494354 on any machine.
OSType bigtype(const char* t) {
    return (UInt32(UInt8(t[0])) << 24) | (UInt32(UInt8(t[1])) << 16) | (UInt32(UInt8(t[2])) << 8) |
           UInt32(UInt8(t[3]));
}

bool endswith(const std::string& s, const char* tail) {
    const std::size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

} // namespace

void RTFParser::ApplyPictureProperty(int property, long value) {
    // Sizes and scales are 16-bit, and larger numbers keep their low half.
    const SInt16 low = SInt16(UInt16(UInt32(value)));
    switch (property) {
    case 63:
        // \pich and \picw are taken as points only for type 6, so \macpict has to come first. For
        // other types the size comes from the goal keywords or from the picture itself.
        if (picturetype == 6) pictureheight = low;
        break;
    case 64:
        if (picturetype == 6) picturewidth = low;
        break;
    case 65:
        // Goals are in twips: 1440 / 20 gives 72 points. They count for any type and replace a
        // size set earlier.
        pictureheight = SInt16(UInt16(UInt32(SInt32(value) / 20)));
        break;
    case 66:
        picturewidth = SInt16(UInt16(UInt32(SInt32(value) / 20)));
        break;
    case 67:
        picturescaleh = low;
        break;
    case 68:
        picturescalev = low;
        break;
    case 69:
        picturetype = SInt32(value);
        break;
    default:
        break;
    }
}

// Turns the collected data into a PICT handle and inserts it as an object. PNG and JPEG data are
// converted first, and a type 6 picture is used as it is.
void RTFParser::PutPicture() {
    if (!hasdata) return;
    std::vector<UInt8> bytes;
    // The data moves out and the state is cleared before anything can throw, so a failure leaves
    // no old picture behind.
    bytes.swap(data);
    hasdata = false;
    const SInt32 type = picturetype;
    picturetype = 0;
    Handle picture;
    if (type == 6) {
        picture = newhandle(bytes.data(), bytes.size());
    } else if (type == 1 || type == 2) {
        Handle image = newhandle(bytes.data(), bytes.size());
        try {
            picture = ConvertGraphicsToPICT(image, type == 2 ? FOUR_CHAR_CODE("JPEG")
                                                             : FOUR_CHAR_CODE("PNGf"));
        } catch (...) {
            // The image handle is ours whether or not the conversion succeeds, so both paths
            // dispose of it.
            DisposeHandle(image);
            throw;
        }
        DisposeHandle(image);
    } else {
        return; // metafiles, bitmaps and the like are not read
    }
    // A side the group gives no size for is the picture's own, scaled like
    // a given one.
    Rect bounds;
    QDGetPictureBounds(PicHandle(picture), &bounds);
    const SInt16 height = pictureheight ? pictureheight : SInt16(bounds.bottom - bounds.top);
    const SInt16 width = picturewidth ? picturewidth : SInt16(bounds.right - bounds.left);
    // A height of 144 with \picscaley50 is inserted as 72.
    const Point size{scaled(height, picturescalev), scaled(width, picturescaleh)};
    const OSErr err = record.InsertObject(kindPICT, picture, size);
    // The record takes the picture only on success, so after an error it is still ours to dispose
    // of.
    if (err) {
        DisposeHandle(picture);
        throw RTFException(err);
    }
}

// Handles the file name collected from an attachment group. Within a field whose instruction is
// complete, the image becomes the link itself; elsewhere it is inserted as a picture.
void RTFParser::PutNeXTGraphics() {
    if (!basedirectory || textcount < 7) return;
    // The name, less the space that ends it, lower-cased.
    const std::string written(reinterpret_cast<const char*>(textbuffer), textcount - 1);
    std::string name = written;
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (instructioncomplete && haslinkaddress)
        PutImageLink(name);
    else
        PutAttachmentPicture(name, written);
}

// Inserts an image link that carries the file's own bytes, its type, the field's address and the
// file name.
void RTFParser::PutImageLink(const std::string& name) {
    // Any failure before the insertion drops the link silently.
    const auto drop = [this] {
        ForgetLink();
        instructionword = instructioncomplete = resultcomplete = insidequotes = false;
    };
    std::string path;
    if (rtfattach::locate(*basedirectory, name, &path) != noErr) return drop();
    static const char* const kinds[] = {"JPEG", "PICT", "GIFf", "PNGf", "TIFF", "8BIM"};
    // The file's own type is preferred, and the extension is consulted only when that type is not
    // in the list.
    OSType type = rtfattach::filetype(path);
    if (std::none_of(std::begin(kinds), std::end(kinds),
                     [&](const char* k) { return bigtype(k) == type; })) {
        // No usable type code: the extension decides, in any case.
        type = 0;
        const std::size_t dot = name.rfind('.');
        std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
        for (char& c : extension) c = char(std::toupper(static_cast<unsigned char>(c)));
        static const struct {
            const char* extension;
            const char* type;
        } byextension[] = {{"PICT", "PICT"}, {"JPEG", "JPEG"}, {"JPG", "JPEG"},  {"PNG", "PNGf"},
                           {"GIF", "GIFf"},  {"TIF", "TIFF"},  {"TIFF", "TIFF"}, {"PSD", "8BIM"}};
        for (const auto& row : byextension)
            if (extension == row.extension) type = bigtype(row.type);
        // Neither the type nor the extension is known, so there is nothing a link could state as
        // its type.
        if (!type) return drop();
    }
    // From here on each early return or exception disposes of the handles made so far, through the
    // destructor.
    LinkRecord link{};
    if (rtfattach::readfile(path, &link.data) != noErr) return drop();
    const UInt8 typebytes[4] = {UInt8(type >> 24), UInt8(type >> 16), UInt8(type >> 8),
                                UInt8(type)};
    link.type = newhandle(typebytes, 4);
    link.address = newhandle(linkaddress.data(), linkaddress.size());
    link.name = newhandle(name.data(), name.size());
    link.fill(kindILnk);
    const OSErr err = record.InsertObject(kindILnk, link.record, Point{0, 0});
    // The record owns the handles after a successful insertion, so the destructor must leave them
    // alone.
    if (!err) link.owned = false;
    // Also needed after success: with the address and flags gone, PutLink finds nothing at the
    // field's end and adds no second link.
    drop();
    RTFException::ThrowIfError(err);
}

// Converts an attached image file to PICT, inserts it and stores the file name on the new object.
// An unknown ending or a file that cannot be found leaves the text unchanged.
void RTFParser::PutAttachmentPicture(const std::string& name, const std::string& written) {
    static const struct {
        const char* ending;
        const char* type;
    } endings[] = {{".tiff", "TIFF"}, {".jpeg", "JPEG"}, {".jpg", "JPEG"}, {".gif", "GIFf"},
                   {".png", "PNGf"},  {".psd", "8BPS"},  {".pict", "PICT"}};
    // The ending as written: one in capitals is none of these.
    OSType type = 0;
    for (const auto& row : endings)
        if (endswith(written, row.ending)) type = bigtype(row.type);
    if (!type) return;
    std::string path;
    FSSpec spec;
    if (rtfattach::locate(*basedirectory, name, &path) != noErr ||
        rtfattach::specof(path, &spec) != noErr)
        return; // a missing file inserts nothing
    Handle picture = ConvertGraphicsToPICT(spec, type);
    Rect bounds;
    QDGetPictureBounds(PicHandle(picture), &bounds);
    const Point size{scaled(SInt16(bounds.bottom - bounds.top), picturescalev),
                     scaled(SInt16(bounds.right - bounds.left), picturescaleh)};
    const OSErr err = record.InsertObject(kindPICT, picture, size);
    if (err) {
        DisposeHandle(picture);
        throw RTFException(err);
    }
    // The object just inserted lies before the selection, which need not be
    // the end of the text (a document read into the middle of a field).
    SInt32 start = 0, end = 0;
    // An insertion leaves the selection just after the object, so start - 1 is the position whose
    // name is set below.
    record.GetSelection(&start, &end);
    RTFException::ThrowIfError(record.SetObjectProperty(
        start - 1, FOUR_CHAR_CODE("OEDE"), FOUR_CHAR_CODE("pnam"), Size(name.size()), name.data()));
}

// Takes a field's instruction byte by byte. The first word is gathered in the text buffer up to a
// space and must be HYPERLINK; what follows builds the address. From HYPERLINK "abc" \t the
// address is abc.
void RTFParser::InstructionChar(int byte) {
    if (!instructionword) {
        if (byte == ' ') {
            // The index is at most 255 here, since the branch below stops the word at that length.
            textbuffer[textcount] = 0;
            instructionword = true;
            instructioncomplete = false;
            if (textcount != 9 || std::memcmp(textbuffer, "HYPERLINK", 9) != 0) {
                ForgetLink(); // another kind of field: nothing of it is read
                destination = destskip;
            }
        } else if (textcount >= 255) {
            ForgetLink();
            destination = destskip;
        } else {
            textbuffer[textcount++] = UInt8(byte);
        }
        return;
    }
    if (!haslinkaddress) return;
    if (byte == '"') {
        if (instructioncomplete) return;
        if (!insidequotes) {
            insidequotes = true;
        } else {
            insidequotes = false;
            instructioncomplete = true;
        }
        return;
    }
    // The address is what the quotes enclose; switches after it are not.
    if (instructioncomplete) return;
    // Also reached for an address without quotes, which is collected until EndInstruction ends it
    // with the group.
    linkaddress.push_back(UInt8(byte));
}

// Marks the address complete even if no closing quote came, and empties the buffer that held the
// field's first word.
void RTFParser::EndInstruction() {
    textcount = 0;
    instructioncomplete = true;
}

// Runs when the field's group closes. An address, a finished instruction and a result are all
// required; otherwise nothing is inserted. A target without objects gets the result as text
// instead of a link.
void RTFParser::PutLink() {
    OSErr err = noErr;
    if (haslinkaddress && instructioncomplete && haslinktext && !record.AllowObjects()) {
        PutLinkText();
    } else if (haslinkaddress && instructioncomplete && haslinktext) {
        LinkRecord link{};
        link.data = newhandle(linktext.data(), linktext.size());
        link.address = newhandle(linkaddress.data(), linkaddress.size());
        link.fill(kindTLnk);
        err = record.InsertObject(kindTLnk, link.record, Point{0, 0});
        if (!err) {
            link.owned = false;
            // The link's run takes the font and size its result asked for.
            SInt32 start = 0, end = 0;
            record.GetSelection(&start, &end);
            // Drops the fraction: 12.5 points is 0x000C8000 and becomes 0x000C0000, or 12.
            const Fixed whole = Fixed(UInt32(linksize) & 0xFFFF0000u);
            static const FourCharCode tags[2] = {FOUR_CHAR_CODE("font"), FOUR_CHAR_CODE("ptsz")};
            const void* values[2] = {&linkfont, &whole};
            static const SInt32 sizes[2] = {2, 4};
            // The link just inserted is the one position before the selection's end. Setting the
            // selection to that end afterwards makes the following text go in behind it.
            err = record.SetAttributes(end - 1, end, 2, tags, values, sizes);
            record.SetSelection(end, end);
        }
    }
    // The link state is cleared before the error is raised, so neither result leaves an address
    // for the next field.
    ForgetLink();
    instructionword = instructioncomplete = resultcomplete = insidequotes = false;
    RTFException::ThrowIfError(err);
}

void RTFParser::PutLinkText() {
    // The result's text in the font and size it asked for, converted as
    // body text is; the field's other attributes stay the text's own.
    // (A failure ends the whole parse, so the held attributes need no
    // restoring then.)
    const CharacterProperties held = chars;
    chars.family = linkfont;
    chars.size = linksize;
    propertieschanged = true;
    PutText(linktext.data(), linktext.size());
    // Puts the text out while the link's attributes are the ones last given; the restored
    // formatting applies from the next text on.
    FlushTextBuffer();
    chars = held;
    propertieschanged = true;
}

// Drops both texts and their has-flags. The instruction and quote flags are separate, and callers
// that end a field clear them as well.
void RTFParser::ForgetLink() {
    linkaddress.clear();
    linktext.clear();
    haslinkaddress = haslinktext = false;
}
