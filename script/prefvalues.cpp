/*
 * Moves script values into and out of an application's preferences, and turns system errors, tool
 * numbers, screen depths, tokens and file names into text the script side can show. A fred going
 * out becomes a Core Foundation object, either typed or as raw text bytes, which is handed to the
 * preferences and then released; coming back, the type of the stored object decides which kind of
 * fred is built. The result-text functions write into the shared result handle in mainglobals and
 * have to cope with its absence. The remaining converters and the rectangle arithmetic keep no
 * state, and their text outputs are length-prefixed strings of at most 255 characters.
 */
#include "script/prefvalues.h"

#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/numformat.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "platform/cfnumber.h"
#include "platform/cfprefs.h"
#include "platform/memory.h"
#include "script/keywords.h"
#include "shell/messagebox.h"
#include "state/mainglobals.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Cuts the text at 255 bytes because the length has to fit the leading byte. No terminator is
// written, so out needs room for one byte more than the text.
void setpstring(StringPtr out, std::string_view text) {
    std::size_t n = std::min<std::size_t>(text.size(), 255);
    out[0] = UInt8(n);
    std::memcpy(out + 1, text.data(), n);
}

// The platform value for a fred, or null for a format that has none.
CFTypeRef typedvalue(const fred* f) {
    switch (f->format) {
    case fredlong: {
        SInt32 n = f->integer;
        return CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &n);
    }
    case freddouble: {
        double x = f->dbl;
        return CFNumberCreate(kCFAllocatorDefault, kCFNumberFloat64Type, &x);
    }
    case fredbool:
    case fredfool:
        // Only the integer 1 counts as true. The shared constants are retained so that the caller
        // can release the answer of each case alike.
        return CFRetain(f->integer == 1 ? kCFBooleanTrue : kCFBooleanFalse);
    case fredhand: {
        const UInt8* text = deref(f->text);
        // A fred with a null text handle passes length 0, so its size is never asked for.
        return CFStringCreateWithBytes(kCFAllocatorDefault, text, text ? GetHandleSize(f->text) : 0,
                                       kCFStringEncodingMacRoman, false);
    }
    case fredstring:
        return CFStringCreateWithBytes(kCFAllocatorDefault, f->str + 1, f->str[0],
                                       kCFStringEncodingMacRoman, false);
    default:
        return nullptr;
    }
}

// The bytes of the fred's text as a data value, after making it text.
CFTypeRef datavalue(fred* f) {
    // The conversion works on the caller's own fred, which stays text afterwards.
    if (f->format != fredhand) formatfred(f, fredhand);
    const UInt8* text = deref(f->text);
    // The format is tested again because the conversion's outcome is not otherwise looked at; a
    // fred that did not become text gives null, which makes the caller remove the key.
    if (f->format != fredhand || !text) return nullptr;
    return CFDataCreate(kCFAllocatorDefault, text, GetHandleSize(f->text));
}

bool isfloattype(CFNumberType type) {
    return type == kCFNumberFloat32Type || type == kCFNumberFloat64Type || type == kCFNumberFloatType ||
           type == kCFNumberDoubleType;
}

bool isintegertype(CFNumberType type) {
    // The two range tests rely on the order of the CFNumber type constants: the fixed-size
    // integers are consecutive, and so are the C integer types, with the fixed-size float types
    // lying between the two runs.
    return (type >= kCFNumberSInt8Type && type <= kCFNumberSInt64Type) ||
           (type >= kCFNumberCharType && type <= kCFNumberLongLongType) || type == kCFNumberCFIndexType;
}

SInt16 puttext(std::string_view text, Handle h) {
    // The handle is dereferenced only after resizing, since a resize may move its block.
    if (!resizecheckedhandle(h, Size(text.size()))) return errnomemory;
    if (!text.empty()) std::memcpy(deref(h), text.data(), text.size());
    return 0;
}

} // namespace

// --- preference values ----------------------------------------------------------

int CFPreferencesSetAppFredValue(CFStringRef key, fred* value, CFStringRef applicationID,
                                 UInt16 asdata) {
    if (!value) return 1;
    CFTypeRef stored = asdata ? datavalue(value) : typedvalue(value);
    CFPreferencesSetAppValue(key, stored, applicationID);  // null removes the key
    // The preferences keep their own reference, so the one made by datavalue or typedvalue is
    // given up here.
    if (stored) CFRelease(stored);
    return CFPreferencesAppSynchronize(applicationID);
}

SInt16 CFPreferencesGetAppFredValue(CFStringRef key, CFStringRef applicationID, fred* value) {
    if (!value) return 1;
    // Released before the lookup, so a missing key cannot leave the previous contents behind.
    disposfred(value);
    CFTypeRef stored = CFPreferencesCopyAppValue(key, applicationID);
    if (!stored) return 0;

    // The branches below record their outcome here instead of returning, so that each path reaches
    // the release of the copied object. A number of neither listed kind leaves 0 and the fred
    // released.
    SInt16 result = 0;
    const CFTypeID type = CFGetTypeID(stored);
    if (type == CFDataGetTypeID()) {
        auto data = static_cast<CFDataRef>(stored);
        result = charstonewfred(CFDataGetBytePtr(data), UInt32(CFDataGetLength(data)), value);
    } else if (type == CFStringGetTypeID()) {
        auto text = static_cast<CFStringRef>(stored);
        const CFIndex length = CFStringGetLength(text);
        // One byte per UTF-16 unit is enough, as Mac Roman uses a single byte for each character.
        // The extra byte keeps the buffer non-empty for an empty string.
        std::vector<UInt8> bytes(std::size_t(length) + 1);
        CFIndex used = 0;
        CFStringGetBytes(text, CFRangeMake(0, length), kCFStringEncodingMacRoman, '?', false, bytes.data(),
                         CFIndex(bytes.size()), &used);
        result = charstonewfred(bytes.data(), UInt32(used), value);
    } else if (type == CFNumberGetTypeID()) {
        auto number = static_cast<CFNumberRef>(stored);
        if (isfloattype(CFNumberGetType(number))) {
            double x = 0;
            CFNumberGetValue(number, kCFNumberFloat64Type, &x);
            result = doubletonewfred(x, value);
        } else if (isintegertype(CFNumberGetType(number))) {
            SInt32 n = 0;
            CFNumberGetValue(number, kCFNumberSInt32Type, &n);
            result = longtonewfred(n, value);
        }
    } else if (type == CFBooleanGetTypeID()) {
        result = booltonewfred(CFBooleanGetValue(static_cast<CFBooleanRef>(stored)) ? 1 : 0, value);
    } else {
        newfred(value, fredowned, fredstring, 0);
    }
    CFRelease(stored);
    return result;
}

// --- result texts ------------------------------------------------------------------

SInt16 maskBadOSVersionErr(SInt16 error) {
    // A masked error answers 0 just as a success does. Without a result handle it is still masked,
    // but no text is written.
    if (error != -30873 && error != 124) return error;
    // The error is masked either way; short of memory the result keeps its text.
    if (mainglobals.result) (void)stringtohand(resultstr(82), mainglobals.result);
    return 0;
}

// Walks the format once and uses up the number at the first integer conversion. For -43, "Error
// %5d%%" gives "Error   -43%"; for 7, "%d and %d" gives "7 and %d", because done is set by then.
std::string formatwithnumber(std::string_view format, long number) {
    std::string out;
    bool done = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // %[flags][width][h|l]d or i
        std::size_t j = i + 1;
        // Zero is taken as a flag before the width is read, so "%05d" has the flag "0" and the
        // width 5.
        std::string flags;
        while (j < format.size() && std::strchr("-+ 0#", format[j]) && flags.size() < 5) flags += format[j++];
        // The limit is tested before each digit, so a width holds at most four digits. A fifth
        // digit is then found where the letter should be, and the sequence is copied as plain
        // text.
        int width = 0;
        while (j < format.size() && format[j] >= '0' && format[j] <= '9' && width < 1000)
            width = width * 10 + (format[j++] - '0');
        while (j < format.size() && (format[j] == 'l' || format[j] == 'h')) ++j;
        if (!done && j < format.size() && (format[j] == 'd' || format[j] == 'i')) {
            // The C library leaves "#" undefined for integer conversions, so it is dropped.
            flags.erase(std::remove(flags.begin(), flags.end(), '#'), flags.end());
            // The format's own "h" or "l" was skipped and "l" is put in, because the argument is a
            // long: "%-6hd" becomes "%-6ld".
            std::string conversion = "%" + flags + (width ? std::to_string(width) : "") + "ld";
            char buffer[1100];
            // The size bound cuts a wider field to the 1099 characters the buffer can hold.
            std::snprintf(buffer, sizeof buffer, conversion.c_str(), number);
            out += buffer;
            done = true;
            // Stops on the conversion letter; the loop's own increment steps past it.
            i = j;
        } else {
            // The index stays on the "%", so the following passes copy the rest of the sequence
            // character by character.
            out += '%';  // not the one conversion: written as it is
        }
    }
    return out;
}

SInt16 resultfilesystemerr(SInt16 error) {
    if (!mainglobals.result) return errnullhandle;
    const UInt8* format = resultstr(110);
    // The first byte of the result text is its length. The formatted text is a separate string,
    // finished before the result handle is resized.
    std::string text = formatwithnumber({reinterpret_cast<const char*>(format + 1), format[0]}, error);
    return puttext(text, mainglobals.result);
}

void debugmsg(ConstStr255Param text) {
    fred value{};
    // If the fred cannot be made, nothing is shown and the caller is not told.
    if (stringtonewfred(text, &value)) return;
    drawmessage(&value, 1);
    disposfred(&value);
}

// --- converters -----------------------------------------------------------------------

namespace {

struct ToolName {
    SInt16 tool;
    const char* name;
};

// The numbers have gaps (409 and 424, for instance), so the table is searched and not indexed.
constexpr ToolName toolnames[] = {
    {100, "browse tool"},
    {200, "draw text tool"}, {201, "draw straight tool"}, {202, "draw line tool"},
    {203, "draw rectangle tool"}, {204, "draw roundRect tool"}, {205, "draw oval tool"},
    {206, "draw polygon tool"}, {207, "draw arc tool"}, {208, "draw curve tool"},
    {300, "brush tool"}, {301, "bucket tool"}, {302, "eraser tool"}, {303, "lasso tool"},
    {304, "line tool"}, {305, "curve tool"}, {306, "oval tool"}, {307, "pencil tool"},
    {308, "polygon tool"}, {309, "rectangle tool"}, {310, "regular polygon tool"},
    {311, "roundRect tool"}, {312, "select tool"}, {313, "spray tool"}, {314, "paint text tool"},
    {400, "button rectangle tool"}, {401, "button polygon tool"}, {402, "button roundRect tool"},
    {403, "button radiobutton tool"}, {404, "button checkbox tool"}, {405, "button bevel tool"},
    {406, "button popupmenu tool"}, {407, "button popuparrow tool"}, {408, "button round tool"},
    {410, "button slider tool"}, {411, "button tabs tool"}, {412, "button imagewell tool"},
    {413, "button disclosure tool"}, {414, "button scrollbar tool"},
    {415, "button progressbar tool"}, {416, "button indeterminatebar tool"},
    {417, "button relevancebar tool"}, {418, "button littlearrows tool"},
    {419, "button chasingarrows tool"}, {420, "button disclosuretriangle tool"},
    {421, "button primarygroup tool"}, {422, "button secondarygroup tool"},
    {423, "button placard tool"}, {425, "button listheader tool"},
    {426, "button windowheader tool"}, {427, "button browser tool"},
    {428, "button separator tool"}, {429, "button dataBrowser tool"},
    {430, "button segmented tool"},
    {500, "field rect tool"}, {501, "field scroll tool"}, {502, "field list tool"},
    {503, "field scrollingList tool"},
    {600, "universal tool"}, {601, "pointer tool"}, {602, "field tool"}, {603, "button tool"},
    {604, "graphic tool"}, {605, "text tool"}, {606, "paint tool"},
};
// Adding or removing a tool means changing this count too.
static_assert(std::size(toolnames) == 65);

struct ColourMode {
    SInt16 depth;
    const char* word;
};
// The numeric words are numbers of colours, two to the power of the depth: depth 4 gives "16".
// stringtomode spells out the reverse mapping by hand, so a change here needs one there.
constexpr ColourMode colourmodes[] = {
    {1, "bw"}, {2, "4"}, {4, "16"}, {8, "256"}, {16, "thousands"}, {32, "millions"},
};

} // namespace

void lowtooltotext(SInt16 tool, StringPtr out) {
    for (const ToolName& t : toolnames) {
        if (t.tool == tool) {
            setpstring(out, t.name);
            return;
        }
    }
    out[0] = 0;
}

void modetostring(SInt16 depth, StringPtr out) {
    for (const ColourMode& m : colourmodes) {
        if (m.depth == depth) {
            setpstring(out, m.word);
            return;
        }
    }
}

SInt16 stringtomode(ConstStr255Param text, UInt16* depth) {
    // An error code, not a depth; depths go out through the pointer, which is left untouched on
    // failure.
    constexpr SInt16 badmode = 2;
    switch (stringtotoken(text + 1, text[0])) {
    case tkbw: *depth = 1; return 0;
    case tkthousands: *depth = 16; return 0;
    case tkmillions: *depth = 32; return 0;
    default: break;
    }
    // Text that is none of the three words is read as a number of colours, so "256" gives depth 8,
    // while "32" is refused although 32 is a valid depth.
    SInt32 n = 0;
    if (stringtolong(text, &n) != 0) return badmode;
    switch (n) {
    case 4: *depth = 2; return 0;
    case 16: *depth = 4; return 0;
    case 256: *depth = 8; return 0;
    default: return badmode;
    }
}

void atomtostring(const atom* a, const UInt8* script, StringPtr out) {
    const UInt8* chars = nullptr;
    // The clamp turns a negative count into empty text and keeps a long one within the length
    // byte.
    SInt32 count = std::clamp<SInt32>(atomchars(a, script, &chars), 0, 255);
    out[0] = UInt8(count);
    if (count) std::memcpy(out + 1, chars, std::size_t(count));
}

Boolean hfsunistr255tostring(const HFSUniStr255* name, StringPtr out) {
    out[0] = 0;
    if (!name) return false;
    const CFIndex length = std::min<CFIndex>(name->length, 255);
    CFStringRef text = CFStringCreateWithCharacters(kCFAllocatorDefault, name->unicode, length);
    if (!text) return false;
    CFIndex used = 0;
    // With a loss byte of 0 the conversion stops at the first character Mac Roman lacks, so fewer
    // characters are converted than asked for. The length byte is set only after that check, which
    // keeps out empty on failure.
    const CFIndex converted =
        CFStringGetBytes(text, CFRangeMake(0, length), kCFStringEncodingMacRoman, 0, false, out + 1, 255, &used);
    CFRelease(text);
    if (converted != length) return false;
    out[0] = UInt8(used);
    return true;
}

CFStringRef stringtocfstring(ConstStr255Param text, CFStringRef* out) {
    CFStringRef s = CFStringCreateWithBytes(kCFAllocatorDefault, text + 1, text[0], kCFStringEncodingMacRoman, false);
    if (out) *out = s;
    // The pointer returned and the one in *out share a single reference, so the string is to be
    // released once.
    return s;
}

// --- rectangles and quadrilaterals -----------------------------------------------------

void initquads(const Rect* rect, const Point quad[4], FixedPoint source[4], FixedPoint destination[4]) {
    // Fixed has 16 fraction bits: 3 becomes 196608 and -2 becomes -131072. Widening first lets the
    // whole SInt16 range fit, down to -32768.
    auto fixed = [](SInt16 n) { return Fixed(SInt32(n) * 65536); };
    source[0] = {fixed(rect->left), fixed(rect->top)};
    source[1] = {fixed(rect->right), fixed(rect->top)};
    source[2] = {fixed(rect->right), fixed(rect->bottom)};
    source[3] = {fixed(rect->left), fixed(rect->bottom)};
    // Points pair up by index, so the quadrilateral has to list its points in the same order as
    // the corners above.
    for (int i = 0; i < 4; ++i) destination[i] = {fixed(quad[i].h), fixed(quad[i].v)};
}

void getquadbounds(const Point quad[4], Rect* bounds) {
    // Starts from the first point and not from zero, which would stretch the bounds to the origin.
    // Points (h, v) of (10, 5), (40, 8), (38, 30) and (12, 28) give top 5, left 10, bottom 30,
    // right 40.
    Rect r = {quad[0].v, quad[0].h, quad[0].v, quad[0].h};
    for (int i = 1; i < 4; ++i) {
        r.top = std::min(r.top, quad[i].v);
        r.left = std::min(r.left, quad[i].h);
        r.bottom = std::max(r.bottom, quad[i].v);
        r.right = std::max(r.right, quad[i].h);
    }
    *bounds = r;
}

void getrectinfo(const Rect* rect, SInt16* width, SInt16* height, SInt16* centreh, SInt16* centrev) {
    // Plain division rounds toward zero, so negative sums are handled apart: 3 gives 1, but -3
    // gives -((3 + 1) / 2) = -2. The sums are made in 32 bits, since two coordinates can exceed an
    // SInt16.
    auto floorhalf = [](SInt32 sum) { return SInt16(sum >= 0 ? sum / 2 : -((-sum + 1) / 2)); };
    // Each output is optional; a null pointer skips it.
    if (width) *width = SInt16(rect->right - rect->left);
    if (height) *height = SInt16(rect->bottom - rect->top);
    if (centreh) *centreh = floorhalf(SInt32(rect->left) + rect->right);
    if (centrev) *centrev = floorhalf(SInt32(rect->top) + rect->bottom);
}
