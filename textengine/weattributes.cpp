// Text attributes: every character and paragraph property read, set and
// matched by a four-character tag with a value of fixed size.
#include "platform/locales.h"
#include "storage/records.h"
#include "textengine/weprivate.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

// The array-reference parameter takes exactly four characters and the terminator, so a tag literal
// of another length does not compile.
constexpr FourCharCode tag(const char (&s)[5]) { return FOUR_CHAR_CODE(s); }

// A size of 0 switches off the callers' size check. The paragraph flag decides whether a value
// lives in the ruler of a paragraph or in the style of a run.
struct row {
    FourCharCode tag;
    UInt16 size;  // 0 variable
    bool paragraph;
};
// The row number selects the handling.
constexpr row attributes[] = {
    {tag("font"), 2, false}, {tag("ptsz"), 4, false}, {tag("plan"), 1, false}, {tag("bold"), 1, false},
    {tag("ital"), 1, false}, {tag("undl"), 1, false}, {tag("outl"), 1, false}, {tag("shad"), 1, false},
    {tag("cond"), 1, false}, {tag("pexp"), 1, false}, {tag("colr"), 6, false}, {tag("pbcl"), 6, false},
    {tag("pptm"), 2, false}, {tag("xshf"), 4, false}, {tag("strk"), 1, false}, {tag("dstr"), 1, false},
    {tag("smcp"), 1, false}, {tag("alcp"), 1, false}, {tag("lowc"), 1, false}, {tag("hidn"), 1, false},
    {tag("embo"), 1, false}, {tag("engr"), 1, false}, {tag("unds"), 4, false}, {tag("pjst"), 4, true},
    {tag("LDIR"), 4, true},  {tag("ledg"), 4, true},  {tag("lein"), 4, true},  {tag("riin"), 4, true},
    {tag("fidt"), 4, true},  {tag("spbe"), 4, true},  {tag("spaf"), 4, true},  {tag("tabs"), 164, true},
    {tag("BBRD"), 4, true},  {tag("ffnt"), 2, false}, {tag("+siz"), 4, false}, {tag("+shf"), 4, false},
    {tag("ptxe"), 4, false}, {tag("spsc"), 1, false}, {tag("sbsc"), 1, false}, {tag("qdst"), 1, false},
    {tag("tets"), 12, false}, {tag("rdir"), 1, false}, {tag("+led"), 4, true}, {tag("+lei"), 4, true},
    {tag("+rii"), 4, true},  {tag("+fid"), 4, true},  {tag("+spb"), 4, true},  {tag("+spa"), 4, true},
    {tag("lang"), 0, false}, {tag("pusr"), 4, true},  {tag("keep"), 1, true},  {tag("kepn"), 1, true},
    {tag("pbrb"), 1, true},  {tag("wido"), 1, true},  {tag("wdov"), 1, true},  {tag("!ln#"), 1, true},
    {tag("!hyp"), 1, true},  {tag("grup"), 1, false}, {tag("cset"), 4, false},
};
// Add new rows at the end. valueof, matchable and WESetAttributes test literal row numbers, so a
// row inserted in the middle would shift each later tag into another tag's case.
constexpr int rowcount = int(sizeof attributes / sizeof attributes[0]);

// The order follows the alignment codes plus 2: left is -2 and sits at 0, center is 1 and sits at
// 3. Reordering the list would change stored meanings.
constexpr FourCharCode aligntags[] = {tag("left"), tag("rght"), tag("deft"), tag("cent"), tag("full")};
// Indexed by direction plus 1, so the stored values run from -1 for 'R->L' to 1 for 'deft'.
constexpr FourCharCode directiontags[] = {tag("R->L"), tag("L->R"), tag("deft")};
constexpr FourCharCode bordertags[] = {tag("NONE"), tag("SLDL"), tag("DTDL"), tag("THKL")};
// The index itself is what tsUnderlineStyle stores, so new tags may only follow the last one.
constexpr FourCharCode underlinetags[] = {tag("deft"), tag("sngl"), tag("word"), tag("dubl"), tag(".   "),
                                          tag("-   "), tag(".-  "), tag("..- "), tag("thck"), tag("wave"),
                                          tag("blkw"), tag("redw"), tag("grnw"), tag("gryw"), tag("rsng"),
                                          tag("rthk"), tag("rdsh"), tag("rthd"), tag("hdsh"), tag("hdrd"),
                                          tag("thdr")};

// The rows by tag, in a table hashed once: the RTF reader names forty
// attributes for every run it reads. The first row of a tag wins, as a scan
// in order would find.
int findrow(FourCharCode t) {
    struct slot {
        FourCharCode tag;
        int row;  // -1 for an empty slot
    };
    constexpr std::size_t slots = 128;  // a power of two, over twice the rows
    static_assert(slots >= 2 * rowcount);
    // The multiplication wraps at 32 bits and the shift by 25 leaves the top seven bits, 0 to 127.
    // The shift is tied to 128 slots: if slots changes, it must change too.
    const auto home = [](FourCharCode code) { return std::size_t((code * 2654435761u) >> 25) & (slots - 1); };
    // Built on the first call and constant from then on, so a lookup changes nothing.
    static const std::array<slot, slots> table = [&] {
        std::array<slot, slots> rows;
        rows.fill({0, -1});
        for (int i = 0; i < rowcount; ++i) {
            std::size_t at = home(attributes[i].tag);
            while (rows[at].row >= 0 && rows[at].tag != attributes[i].tag) at = (at + 1) & (slots - 1);
            // The probe above stops at an empty slot or at one already holding this tag. In the
            // second case nothing is stored, which is how the first row of a tag wins.
            if (rows[at].row < 0) rows[at] = {attributes[i].tag, i};
        }
        return rows;
    }();
    // The loop needs no bound. At least half of the slots are empty, so a probe for an unknown tag
    // reaches one and gives -1.
    for (std::size_t at = home(t);; at = (at + 1) & (slots - 1)) {
        if (table[at].row < 0) return -1;
        if (table[at].tag == t) return table[at].row;
    }
}

// The reverse of tagat: turns a tag from a caller into its index. The setters answer -9466 for the
// -1 of a tag not in the list.
template <std::size_t N> int position(const FourCharCode (&list)[N], FourCharCode value) {
    for (std::size_t i = 0; i < N; ++i)
        if (list[i] == value) return int(i);
    return -1;
}

// An index outside the list gives 'deft', so an odd stored value still reads as a valid
// four-character code.
template <std::size_t N> FourCharCode tagat(const FourCharCode (&list)[N], int index) {
    return index >= 0 && std::size_t(index) < N ? list[index] : tag("deft");
}

// A row's value in its form: at most twelve bytes (the 'tets' record), kept
// in place, since the RTF writer reads forty of them for every run.
class rowvalue {
public:
    // Clips to the buffer's twelve bytes but does not limit a copy that follows. That is why put
    // in valueof checks the size of its value at compile time.
    void resize(std::size_t n) { size_ = std::min(n, sizeof bytes_); }
    UInt8* data() { return bytes_; }
    const UInt8* data() const { return bytes_; }
    std::size_t size() const { return size_; }
    // Compares only the bytes in use, so whatever lies beyond size_ does not matter.
    bool operator==(const rowvalue& other) const {
        return size_ == other.size_ && std::memcmp(bytes_, other.bytes_, size_) == 0;
    }

private:
    UInt8 bytes_[12] = {};
    std::size_t size_ = 0;
};

// The value of a row in its form, from a style or a ruler; false for rows
// without a read form.
bool valueof(int row, const WEStyle& s, const WERuler& r, rowvalue* out) {
    // Stores the value's bytes as they are in memory and takes the size from its type, so a
    // field's type must have the size given in the attribute table.
    auto put = [&](const auto& v) {
        static_assert(sizeof v <= 12);
        out->resize(sizeof v);
        std::memcpy(out->data(), &v, sizeof v);
    };
    auto boolean = [&](bool b) { put(UInt8(b ? 1 : 0)); };
    switch (row) {
    case 0: put(s.tsFont); return true;
    // Whole points go to the upper half of a Fixed: 12 becomes 0x000C0000. The step through UInt16
    // keeps a negative number's sign bits out of the shift, so a baseline shift of -3 below
    // becomes 0xFFFD0000.
    case 1: put(Fixed(UInt32(UInt16(s.tsSize)) << 16)); return true;
    // Plain looks at the two face bytes alone; a baseline shift or an underline style does not
    // count against it.
    case 2: boolean(s.tsFace == 0 && s.tsExtraFace == 0); return true;
    case 10: put(s.tsColor); return true;
    case 11: put(s.tsBackColor); return true;
    case 12: put(s.tsTransferMode); return true;
    case 13: put(Fixed(UInt32(UInt16(s.tsShift)) << 16)); return true;
    case 22: put(tagat(underlinetags, s.tsUnderlineStyle)); return true;
    case 23: put(tagat(aligntags, r.alignment + 2)); return true;
    case 24: put(tagat(directiontags, r.direction + 1)); return true;
    case 25: put(r.lineSpacing); return true;
    case 26: put(r.leftIndent); return true;
    case 27: put(r.rightIndent); return true;
    case 28: put(r.firstLineIndent); return true;
    case 29: put(r.spaceBefore); return true;
    case 30: put(r.spaceAfter); return true;
    case 32: put(tagat(bordertags, r.border)); return true;
    case 36: put(s.tsEncoding); return true;
    // Superscript and subscript have no field of their own: the sign of the baseline shift tells
    // them apart, and 0 is neither.
    case 37: boolean(s.tsShift > 0); return true;
    case 38: boolean(s.tsShift < 0); return true;
    case 39: put(s.tsFace); return true;
    // Copies the first twelve bytes of the style record as they lie, so this value depends on the
    // order and packing of the leading WEStyle fields.
    case 40: {
        out->resize(12);
        std::memcpy(out->data(), &s, 12);
        return true;
    }
    case 41: boolean(s.tsFlags & 0x80); return true;
    case 49: put(r.userValue); return true;
    case 57: boolean(s.tsFace & 0x80); return true;
    default:
        // Seven consecutive rows map to bits 0 to 6 of the face: row 3 tests 0x01, row 5 tests
        // 0x04. Bit 7 belongs to row 57 above.
        if (row >= 3 && row <= 9) {
            boolean(s.tsFace & (1 << (row - 3)));
            return true;
        }
        // The extra face works the same way with all eight bits: row 14 tests 0x01 and row 21
        // tests 0x80.
        if (row >= 14 && row <= 21) {
            boolean(s.tsExtraFace & (1 << (row - 14)));
            return true;
        }
        // Paragraph flags start at row 50, so row 52 tests 0x04.
        if (row >= 50 && row <= 56) {
            boolean(r.paraFlags & (1 << (row - 50)));
            return true;
        }
        return false;
    }
}

// Rows that matching compares.
bool matchable(int row) {
    // Leaves out the rows valueof cannot read, and also some it can, such as the paragraph flags
    // in rows 50 to 56. For these WEMatchAttributes reports no match and a continuous range.
    return !(row == 31 || row == 33 || row == 34 || row == 35 || row == 36 || row == 39 || row == 40 || row == 41 ||
             (row >= 42 && row <= 48) || (row >= 50 && row <= 56) || row == 58);
}

WEStyle typingstyle(WEReference we) {
    // Synchronise before reading: nullStyle is taken from the record only after this call, and the
    // caller gets a copy.
    _WESynchNullStyle(we);
    return werec(we)->nullStyle.style;
}

} // namespace

OSErr _WESetLanguage(const char* text, Size length, UInt32* locale) {
    // The local copy has 32 bytes with its terminator, so 31 characters is the longest text. A
    // longer one is refused before *locale is touched.
    if (length >= 32) return -9471;
    *locale = 0;
    // Empty text is no error: the locale stays 0, which _WEGetLanguage turns back into an empty
    // string.
    if (length <= 0) return noErr;
    // Zero-filled so that the copy is terminated even though the caller's text need not be.
    char copy[32] = {};
    std::memcpy(copy, text, std::size_t(length));
    LocaleRef ref = 0;
    if (OSStatus err = LocaleRefFromLocaleString(copy, &ref)) return OSErr(err);
    *locale = ref.id;
    return noErr;
}

OSErr _WEGetLanguage(UInt32 locale, char* buffer, Size bufferSize) {
    if (bufferSize <= 0) return -9471;
    // Emptied before anything can fail, so after each later error the buffer holds an empty
    // string.
    buffer[0] = 0;
    if (!locale) return noErr;
    char name[32] = {};
    if (OSStatus err = LocaleRefGetPartString(LocaleRef(locale), kLocaleAllPartsMask, sizeof name, name))
        return OSErr(err);
    // The terminator needs a byte as well: a name of 5 characters needs a buffer of 6.
    if (Size(std::strlen(name)) >= bufferSize) return -9471;
    std::memcpy(buffer, name, std::strlen(name) + 1);
    return noErr;
}

Size _WEGetAttributeSize(FourCharCode t) {
    const int row = findrow(t);
    // The result 0 has two meanings: an unknown tag, or 'lang', whose size varies.
    return row < 0 ? 0 : attributes[row].size;
}

OSErr WEGetAttributes(SInt32 offset, SInt32 count, const FourCharCode* tags, void* const* values, const Size* sizes,
                      WEReference we) {
    WERec* r = werec(we);
    if (!r) return nilHandleErr;
    bool typing = false;
    // Both negative offsets mean the start of the selection. They differ when it is empty: -2 then
    // reads the typing style, while -1 reads the run in the text.
    if (offset == -2) {
        typing = r->selStart == r->selEnd;
        offset = r->selStart;
    } else if (offset == -1) {
        offset = r->selStart;
    }
    WEStyle style{};
    WERuler ruler;
    std::memset(&ruler, 0, sizeof ruler);
    // The style and the ruler are each fetched when the first tag needs them and then shared by
    // the remaining tags, so asking for many tags in one call costs at most one lookup of each.
    bool havestyle = false, haveruler = false;
    for (SInt32 i = 0; i < count; ++i) {
        const int row = findrow(tags[i]);
        // Values of earlier tags have already been written when a later tag fails here or in the
        // size check.
        if (row < 0) return paramErr;
        if (attributes[row].size && attributes[row].size != sizes[i]) return -9471;
        if (attributes[row].paragraph && !haveruler) {
            WEParaInfo p;
            _WEGetExtParaInfo(offset, &p, we);
            ruler = p.paraRuler;
            haveruler = true;
        } else if (!attributes[row].paragraph && !havestyle) {
            if (typing) {
                style = typingstyle(we);
            } else {
                WERunAttributes a;
                _WEGetExtRunInfo(offset, &a, we);
                style = a.runAttrs;
            }
            havestyle = true;
        }
        // The language is written straight to the caller's buffer, because valueof has no form for
        // it and its length varies.
        if (row == 48) {
            // The name when it fits the buffer, else empty.
            if (sizes[i] > 0 && _WEGetLanguage(style.tsLanguage, static_cast<char*>(values[i]), sizes[i]))
                static_cast<char*>(values[i])[0] = 0;
            continue;
        }
        rowvalue v;
        // A row without a read form leaves the caller's value untouched, and the call still
        // answers noErr.
        if (valueof(row, style, ruler, &v)) std::memcpy(values[i], v.data(), v.size());
    }
    return noErr;
}

OSErr WEGetOneAttribute(SInt32 offset, FourCharCode t, void* value, Size size, WEReference we) {
    return WEGetAttributes(offset, 1, &t, &value, &size, we);
}

// Works in two stages. The loop gathers all tags into one style and one ruler, with smode and
// rmode telling which fields count; then each is applied once. A bad tag, size or value returns
// from the loop, before any style or ruler has changed.
OSErr WESetAttributes(SInt32 start, SInt32 end, SInt32 count, const FourCharCode* tags, const void* const* values,
                      const Size* sizes, WEReference we) {
    WERec* r = werec(we);
    if (!r) return nilHandleErr;
    // Comes first because the selection and the text length read below must be those that hold
    // after the session has ended.
    WEStopInlineSession(we);
    if (start == -1) start = r->selStart;
    if (end == -1 || end == -2) end = r->selEnd;
    // Offsets beyond either end are pulled to the text's bounds; only a start after the end is an
    // error.
    start = _WEPinInRange(start, 0, r->textLength);
    end = _WEPinInRange(end, 0, r->textLength);
    if (start > end) return paramErr;
    WEStyle style{};
    WERuler ruler;
    std::memset(&ruler, 0, sizeof ruler);
    UInt32 smode = 0, rmode = 0;
    std::array<bool, rowcount> named{};  // the fields this call names already
    for (SInt32 i = 0; i < count; ++i) {
        const int row = findrow(tags[i]);
        if (row < 0 || row == 58) return paramErr;
        if (attributes[row].size && attributes[row].size != sizes[i]) return -9471;
        // These rows can be read but not set.
        if (row == 36 || row == 39 || row == 40 || row == 41) return -9470;
        // The field a row names: relative rows name their plain row's field.
        int field = row;
        if (row == 33) field = 0;
        if (row == 34) field = 1;
        if (row == 35 || row == 37 || row == 38) field = 13;
        // Relative paragraph rows share the field of their plain row: row 42 counts as 25, row 47
        // as 30.
        if (row >= 42 && row <= 47) field = std::array<int, 6>{25, 26, 27, 28, 29, 30}[std::size_t(row - 42)];
        // One call may name a field once, since both values would land in the same place. A
        // superscript and an explicit shift both name field 13, so together they give -9472.
        if (named[std::size_t(field)]) return -9472;
        named[std::size_t(field)] = true;
        const UInt8* v = static_cast<const UInt8*>(values[i]);
        // Copies by bytes, so the caller's value needs no alignment; the size check above covers
        // the length read.
        auto get = [&](auto* dst) { std::memcpy(dst, v, sizeof *dst); };
        Fixed fx = 0;
        FourCharCode code = 0;
        switch (row) {
        // The bits 0x80 and 0x100 are masked off again before the style is applied, so from there
        // on this row acts like row 33.
        case 0: get(&style.tsFont); smode |= 0x1 | 0x80 | 0x100; break;
        case 33: get(&style.tsFont); smode |= 0x1; break;
        // Keeps the whole points and drops the fraction: 0x000C8000, which is 12.5, gives 12.
        case 1: get(&fx); style.tsSize = SInt16(UInt32(fx) >> 16); smode |= 0x4; break;
        // Same value as the plain size, with 0x10 added to mark it as relative. The relative shift
        // adds 0x20000000 in the same way.
        case 34: get(&fx); style.tsSize = SInt16(UInt32(fx) >> 16); smode |= 0x4 | 0x10; break;
        case 2:
            // Marks every face bit as named while leaving all of them off, which clears them in
            // the range. Order matters: bold after plain stays on, bold before plain is wiped. A
            // value of 0 changes nothing.
            if (v[0]) {
                style.tsFace = 0;
                style.tsFlags = 0xFF;
                style.tsExtraFace = 0;
                style.tsExtraFaceMask = 0xFF;
                smode |= 0x200 | 0x800000;
            }
            break;
        case 10: get(&style.tsColor); smode |= 0x8; break;
        case 11: get(&style.tsBackColor); smode |= 0x8000000; break;
        case 12: get(&style.tsTransferMode); smode |= 0x4000000; break;
        case 13: get(&fx); style.tsShift = SInt16(UInt32(fx) >> 16); smode |= 0x10000000; break;
        case 35: get(&fx); style.tsShift = SInt16(UInt32(fx) >> 16); smode |= 0x10000000 | 0x20000000; break;
        case 37:
        case 38: {
            SInt16 shift = 0;
            // The shift is a third of the size of the run at start, and at least 1: size 12 gives
            // 4, or -4 for subscript, and size 2 gives 1. That one shift serves the whole range,
            // even where sizes differ. A value of 0 puts the text back on the baseline.
            if (v[0]) {
                WERunAttributes a;
                _WEGetExtRunInfo(start, &a, we);
                shift = a.runAttrs.tsSize <= 3 ? 1 : SInt16(a.runAttrs.tsSize / 3);
                if (row == 38) shift = SInt16(-shift);
            }
            style.tsShift = shift;
            smode |= 0x10000000;
            break;
        }
        case 22: {
            get(&code);
            const int n = position(underlinetags, code);
            if (n < 0) return -9466;
            style.tsUnderlineStyle = SInt16(n);
            smode |= 0x2000000;
            break;
        }
        case 48: {
            // A text of 32 bytes or more, or a locale the platform does not
            // know, is passed over.
            if (sizes[i] >= 32) break;
            const char* text = reinterpret_cast<const char*>(v);
            UInt32 locale = 0;
            // The length ends at the first zero byte or at the given size, and a negative size
            // counts as 0. Empty text yields locale 0 and still sets the mode bit, so it removes
            // the language.
            if (_WESetLanguage(text, Size(::strnlen(text, std::size_t(std::max<Size>(sizes[i], 0)))), &locale) == noErr) {
                style.tsLanguage = locale;
                smode |= weDoLanguage;
            }
            break;
        }
        case 24: {
            get(&code);
            const int n = position(directiontags, code);
            if (n < 0) return -9466;
            ruler.direction = SInt8(n - 1);
            rmode |= 0x1;
            break;
        }
        case 23: {
            get(&code);
            const int n = position(aligntags, code);
            if (n < 0) return -9466;
            // Undoes the offset of the list: 'cent' is found at 3 and stored as 1, which is
            // weCenter.
            ruler.alignment = SInt8(n - 2);
            rmode |= 0x2;
            break;
        }
        case 26: get(&ruler.leftIndent); rmode |= 0x4; break;
        case 27: get(&ruler.rightIndent); rmode |= 0x8; break;
        case 28: get(&ruler.firstLineIndent); rmode |= 0x10; break;
        case 25: get(&ruler.lineSpacing); rmode |= 0x20; break;
        case 29: get(&ruler.spaceBefore); rmode |= 0x40; break;
        case 30: get(&ruler.spaceAfter); rmode |= 0x80; break;
        // A relative ruler row sets the plain row's bit plus a second one from 0x10000 upward, so
        // 0x10004 is the left indent taken as a change.
        case 43: get(&ruler.leftIndent); rmode |= 0x10004; break;
        case 44: get(&ruler.rightIndent); rmode |= 0x20008; break;
        case 45: get(&ruler.firstLineIndent); rmode |= 0x40010; break;
        case 42: get(&ruler.lineSpacing); rmode |= 0x80020; break;
        case 46: get(&ruler.spaceBefore); rmode |= 0x100040; break;
        case 47: get(&ruler.spaceAfter); rmode |= 0x200080; break;
        case 32: {
            get(&code);
            const int n = position(bordertags, code);
            if (n < 0) return -9466;
            ruler.border = UInt8(n);
            rmode |= 0x400;
            break;
        }
        case 49: get(&ruler.userValue); rmode |= 0x800; break;
        case 31: break;
        default:
            if ((row >= 3 && row <= 9) || row == 57) {
                const UInt8 bit = UInt8(row == 57 ? 0x80 : 1 << (row - 3));
                // tsFlags records which bits this call names and tsFace their new values. Bold
                // with value 0 sets the flag and not the face bit, which is how it is told apart
                // from bold not being named.
                style.tsFlags |= bit;
                if (v[0]) style.tsFace |= bit;
                smode |= 0x200;
            } else if (row >= 14 && row <= 21) {
                const UInt8 bit = UInt8(1 << (row - 14));
                style.tsExtraFaceMask |= bit;
                if (v[0]) style.tsExtraFace |= bit;
                smode |= 0x800000;
            } else if (row >= 50 && row <= 56) {
                const UInt16 bit = UInt16(1 << (row - 50));
                // The same pairing for paragraphs: the mask names the flag, paraFlags holds its
                // value.
                ruler.paraFlagsMask |= bit;
                if (v[0]) ruler.paraFlags |= bit;
                rmode |= 0x2000;
            }
        }
    }
    // An empty range has no characters to style, so the character part goes to the typing style.
    // This holds for any empty range, not just the selection.
    if (smode && start == end) {
        // The typing style takes it.
        WEStyle typing = typingstyle(we);
        // Starts from the current typing style and replaces only the fields in smode, so
        // attributes not named here survive.
        _WECopyStyle(&style, &typing, typing.tsFace, smode & ~UInt32(0x180));
        WENullStyle entry{0, 0, typing};
        _WECalcFontMetrics(&entry, we);
        // The record pointer is taken again after the calls above instead of being kept across
        // them.
        r = werec(we);
        r->nullStyle = entry;
        r->flags |= weFNullStyleValid;
        // Short of memory the empty text's run keeps its style; the typing style has the new one.
        if (r->textLength == 0) (void)_WESetStyleRange(0, 0, weDoAllStyle, &typing, we);
        // The character part is done. If no ruler row was named, the next test returns without
        // recording a change or redrawing; otherwise the ruler part goes on alone.
        smode = 0;
    }
    if (!smode && !rmode) return noErr;
    SInt32 ps = start, pe = end;
    SInt16 kind = weAKSetStyle;
    UInt16 save = weSaveStyles;
    if (rmode) {
        // Rulers belong to whole paragraphs, so the changed range grows to their boundaries. The
        // style still goes to start and end only.
        _WEExtendToParaBoundaries(&ps, &pe, we);
        kind = weAKSetRuler;
        // The saved state must cover what is about to change: rulers alone, or styles as well when
        // both are set. The action kind is the ruler's in either case.
        save = UInt16(smode ? weSaveStyles | weSaveRulers : weSaveRulers);
    }
    // Must come before the two range calls, while the record still holds the old styles and
    // rulers.
    _WEModify(ps, pe, pe - ps, kind, save, we);
    if (smode)
        if (OSErr err = _WESetStyleRange(start, end, smode & ~UInt32(0x180), &style, we)) return err;
    if (rmode)
        if (OSErr err = _WESetRulerRange(ps, pe, rmode, &ruler, we)) return err;
    return _WERedraw(ps, pe, we);
}

OSErr WESetOneAttribute(SInt32 start, SInt32 end, FourCharCode t, const void* value, Size size, WEReference we) {
    return WESetAttributes(start, end, 1, &t, &value, &size, we);
}

// matches[i] becomes true when at least one run or paragraph of the range has candidate i;
// continuous tells whether all of them share one value. Candidates lie packed, one after another,
// each of the tag's size.
OSErr WEMatchAttributes(SInt32 start, SInt32 end, FourCharCode t, Size size, SInt32 candidateCount,
                        const void* candidates, Boolean* matches, Boolean* continuous, WEReference we) {
    WERec* r = werec(we);
    if (!r) return nilHandleErr;
    if (start == -1) start = r->selStart;
    if (end == -1) end = r->selEnd;
    start = _WEPinInRange(start, 0, r->textLength);
    end = _WEPinInRange(end, 0, r->textLength);
    if (start > end) return paramErr;
    const int row = findrow(t);
    if (row < 0) return paramErr;
    if (attributes[row].size && attributes[row].size != size) return -9471;
    // The results are set before the early return below, so a row that is not compared still
    // leaves defined answers. matches needs candidateCount entries; continuous may be null.
    for (SInt32 i = 0; i < candidateCount; ++i) matches[i] = false;
    if (continuous) *continuous = true;
    if (!matchable(row)) return noErr;
    std::vector<WEStyle> styles;
    std::vector<WERuler> rulers;
    // valueof wants both a style and a ruler. For a character row this zeroed ruler fills the
    // place, for a paragraph row the empty style further down does.
    WERuler blank;
    std::memset(&blank, 0, sizeof blank);
    if (attributes[row].paragraph) {
        Handle h = NewHandle(0);
        SInt32 n = 0;
        const OSErr err = _WEGetUniqueRulers(start, end, h, &n, we);
        for (SInt32 i = 0; i < n && !err; ++i)
            rulers.push_back(loadrec<WEUniqueRuler>(derefread(h) + i * Size(sizeof(WEUniqueRuler))).ruler);
        // Disposed before the error is looked at, so the handle is released on both paths.
        DisposeHandle(h);
        if (err) return err;
    } else if (start == end && start == r->selStart && end == r->selEnd) {
        // For an empty selection the typing style is what counts, as the next typed character
        // would take it. An empty range elsewhere goes to the text's runs instead.
        styles.push_back(typingstyle(we));
    } else {
        Handle h = NewHandle(0);
        SInt32 n = 0;
        const OSErr err = _WEGetUniqueStyles(start, end, h, &n, we);
        for (SInt32 i = 0; i < n && !err; ++i)
            styles.push_back(loadrec<WEUniqueStyle>(derefread(h) + i * Size(sizeof(WEUniqueStyle))).style);
        DisposeHandle(h);
        if (err) return err;
    }
    const std::size_t entries = attributes[row].paragraph ? rulers.size() : styles.size();
    rowvalue first;
    const WEStyle plain{};
    // Without entries the loop does not run: no candidate matches and continuous stays true.
    for (std::size_t k = 0; k < entries; ++k) {
        rowvalue v;
        valueof(row, attributes[row].paragraph ? plain : styles[k], attributes[row].paragraph ? rulers[k] : blank, &v);
        // Comparing with the first value is enough, as one difference breaks continuity. With a
        // bold and a plain run and the candidates 1 and 0, both match and continuous is false.
        if (k == 0) first = v;
        else if (v != first && continuous) *continuous = false;
        for (SInt32 i = 0; i < candidateCount; ++i)
            if (std::memcmp(static_cast<const UInt8*>(candidates) + i * Size(v.size()), v.data(), v.size()) == 0)
                matches[i] = true;
    }
    return noErr;
}
