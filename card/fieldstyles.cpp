#include "card/fieldstyles.h"

#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/tokens.h"
#include "platform/fonts.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/textutils.h"
#include "properties/valuewords.h"
#include "script/operands.h"
#include "state/mainglobals.h"
#include "storage/fieldtext.h"
#include "storage/partpredicates.h"
#include "textengine/we.h"
#include "textengine/westyleorder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace {

constexpr FourCharCode tagalign = FOUR_CHAR_CODE("pjst");
constexpr FourCharCode tagstrike = FOUR_CHAR_CODE("strk");
constexpr FourCharCode tagbackcolour = FOUR_CHAR_CODE("pbcl");
constexpr FourCharCode tagmode = FOUR_CHAR_CODE("pptm");
constexpr FourCharCode tagunderline = FOUR_CHAR_CODE("unds");
constexpr FourCharCode tagshift = FOUR_CHAR_CODE("xshf");

struct alignrow {
    const char* word;
    SInt16 code;
    FourCharCode tag;
};
constexpr alignrow aligns[] = {{"left", -2, FOUR_CHAR_CODE("left")},
                               {"right", -1, FOUR_CHAR_CODE("rght")},
                               {"default", 0, FOUR_CHAR_CODE("deft")},
                               {"center", 1, FOUR_CHAR_CODE("cent")},
                               {"full", 2, FOUR_CHAR_CODE("full")}};

struct underlinerow {
    const char* word;
    UInt32 code;
};
constexpr underlinerow ustyles[] = {
    {"none", FOUR_CHAR_CODE("deft")},      {"single", FOUR_CHAR_CODE("sngl")},
    {"word", FOUR_CHAR_CODE("word")},      {"double", FOUR_CHAR_CODE("dubl")},
    {"thick", FOUR_CHAR_CODE("thck")},     {"dash", FOUR_CHAR_CODE("-   ")},
    {"dot", FOUR_CHAR_CODE(".   ")},       {"dotdash", FOUR_CHAR_CODE(".-  ")},
    {"dotdotdash", FOUR_CHAR_CODE("..- ")}, {"wave", FOUR_CHAR_CODE("wave")},
    {"none", 0},                           {"blackwave", FOUR_CHAR_CODE("blkw")},
    {"redwave", FOUR_CHAR_CODE("redw")},   {"greenwave", FOUR_CHAR_CODE("grnw")},
    {"graywave", FOUR_CHAR_CODE("gryw")},  {"red", FOUR_CHAR_CODE("rsng")},
    {"thickred", FOUR_CHAR_CODE("rthk")},  {"dashred", FOUR_CHAR_CODE("rdsh")},
    {"thickdashred", FOUR_CHAR_CODE("rthd")}, {"heavydash", FOUR_CHAR_CODE("hdsh")},
    {"heavydashred", FOUR_CHAR_CODE("hdrd")}, {"thickheavydashred", FOUR_CHAR_CODE("thdr")},
};

constexpr const char* stylewords[] = {"bold", "italic", "underline", "outline", "shadow", "condense", "extend", "group"};

std::string textof(Handle h) {
    if (!h) return {};
    return std::string(reinterpret_cast<const char*>(derefread(h)), std::size_t(GetHandleSize(h)));
}

// The text trimmed of blanks.
std::string trimmed(const std::string& t) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::size_t a = 0, b = t.size();
    while (a < b && blank(t[a])) ++a;
    while (b > a && blank(t[b - 1])) --b;
    return t.substr(a, b - a);
}

SInt16 integerof(Handle value, SInt32* n) {
    fred f{};
    const std::string t = textof(value);
    if (SInt16 err = charstonewfred(t.data(), UInt32(t.size()), &f)) return err;
    const SInt16 err = fredtolong(&f, n);
    disposfred(&f);
    return err;
}

// Entry (n - 1) mod 256 of the colour table.
RGBColor entrycolour(Handle clut, SInt32 n) {
    CTabHandle system{};
    Handle table = clut;
    if (!table) table = system = GetCTable(8);
    RGBColor colour{0, 0, 0};
    if (table && GetHandleSize(table) >= colorTableHeaderSize) {
        const UInt8* p = derefread(table);
        const SInt32 entries = loadrec<SInt16>(p + 6) + 1;
        const SInt32 index = ((n - 1) % 256 + 256) % 256;
        const Size at = colorTableHeaderSize + Size(index) * Size(sizeof(ColorSpec));
        if (index < entries && at + Size(sizeof(ColorSpec)) <= GetHandleSize(table))
            colour = loadrec<ColorSpec>(p + at).rgb;
    }
    if (system) DisposeCTable(system);
    return colour;
}

// The number of the entry equal to the colour (or equal in the top ten bits
// of each component): 0 for none.
SInt32 colournumber(Handle clut, const RGBColor& colour) {
    for (UInt16 mask : {UInt16(0xFFFF), UInt16(0xFFC0)})
        for (SInt32 n = 1; n <= 256; ++n) {
            const RGBColor e = entrycolour(clut, n);
            if ((e.red & mask) == (colour.red & mask) && (e.green & mask) == (colour.green & mask) &&
                (e.blue & mask) == (colour.blue & mask))
                return n;
        }
    return 0;
}

// An attribute at the selection (before the insertion point when it is
// empty) and whether it holds over the whole selection.
template <class T> bool selectionattribute(WEReference we, FourCharCode tag, T* value, bool* continuous) {
    SInt32 start = 0, end = 0;
    WEGetSelection(&start, &end, we);
    const SInt32 offset = start == end ? std::max<SInt32>(start - 1, 0) : -1;
    *value = T{};
    if (WEGetOneAttribute(offset, tag, value, sizeof(T), we) != noErr) return false;
    Boolean match = false, same = true;
    if (start != end && WEMatchAttributes(start, end, tag, sizeof(T), 1, value, &match, &same, we) == noErr)
        *continuous = same;
    else
        *continuous = true;
    return true;
}

SInt16 setattribute(WEReference we, FourCharCode tag, const void* value, Size size) {
    SInt32 start = 0, end = 0;
    WEGetSelection(&start, &end, we);
    const OSErr err = WESetOneAttribute(start, end, tag, value, size, we);
    return err == noErr ? 0 : err == memFullErr ? errnomemory : errsyntax;
}

// Sets the style's attributes of mode on the selection: 0, or 37 when the
// runs or the style table could not grow (some runs may have changed). A
// field that cannot be modified keeps its text styles.
SInt16 setstyle(WEReference we, UInt32 mode, const TextStyle& style) {
    const OSErr err = WESetStyle(mode, &style, we);
    return err == noErr || err == weReadOnlyErr ? 0 : errnomemory;
}

} // namespace

const char* alignword(SInt16 code) {
    for (const alignrow& a : aligns)
        if (a.code == code) return a.word;
    return "default";
}

SInt16 getalign(Handle value, SInt16* code) {
    const std::string t = trimmed(textof(value));
    for (const alignrow& a : aligns)
        if (sameword(t, a.word)) {
            *code = a.code;
            return 0;
        }
    return errsyntax;
}

SInt16 textstylebits(Handle value, UInt16* bits) {
    *bits = 0;
    const std::string t = textof(value);
    const auto blank = [](char c) { return c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    for (std::size_t i = 0; i < t.size();) {
        if (blank(t[i])) {
            ++i;
            continue;
        }
        std::size_t e = i;
        while (e < t.size() && !blank(t[e])) ++e;
        const std::string word = t.substr(i, e - i);
        i = e;
        if (sameword(word, "plain")) continue;
        bool found = false;
        for (int b = 0; b < 8 && !found; ++b)
            if (sameword(word, stylewords[b])) {
                *bits = UInt16(*bits | (1 << b));
                found = true;
            }
        if (!found) return errbadliststyle;
    }
    return 0;
}

SInt16 underlinecode(Handle value, UInt32* code) {
    const std::string t = trimmed(textof(value));
    *code = 0;
    for (const underlinerow& u : ustyles)
        if (sameword(t, u.word)) {
            *code = u.code;
            return 0;
        }
    return errsyntax;
}

const char* underlineword(UInt32 code) {
    for (const underlinerow& u : ustyles)
        if (u.code == code) return u.word;
    return "unknown";
}

SInt16 werectostring(UInt16 word, WEReference we, std::string* out, Handle clut) {
    UInt16 mode = weDoFont | weDoFace | weDoSize | weDoColor;
    TextStyle style{};
    WEContinuousStyle(&mode, &style, we);
    SInt32 start = 0, end = 0;
    WEGetSelection(&start, &end, we);
    bool continuous = true;
    switch (word) {
    case tkstrikethrough: {
        const UInt8 candidates[2] = {0, 1};
        Boolean matches[2] = {false, false}, same = false;
        if (start == end) {
            UInt8 struck = 0;
            selectionattribute(we, tagstrike, &struck, &continuous);
            *out = struck ? "true" : "false";
            return 0;
        }
        for (int i = 0; i < 2; ++i) {
            Boolean m = false;
            if (OSErr err = WEMatchAttributes(start, end, tagstrike, 1, 1, &candidates[i], &m, &same, we))
                return err == memFullErr ? errnomemory : errsyntax;
            matches[i] = m;
        }
        *out = !matches[1] ? "false" : matches[0] ? "mixed" : "true";
        return 0;
    }
    case tktextalign: {
        FourCharCode tag = 0;
        selectionattribute(we, tagalign, &tag, &continuous);
        if (!continuous) return *out = "mixed", 0;
        *out = "default";
        for (const alignrow& a : aligns)
            if (a.tag == tag) *out = a.word;
        return 0;
    }
    case tktextcolor:
    case tktextbackgroundcolor: {
        RGBColor colour = style.tsColor;
        if (word == tktextcolor) continuous = mode & weDoColor;
        else selectionattribute(we, tagbackcolour, &colour, &continuous);
        if (!mainglobals.colorworld) return *out = "Unknown", 0;
        if (!continuous) return *out = "mixed", 0;
        const SInt32 n = colournumber(clut, colour);
        *out = n ? std::to_string(n) : "Unknown";
        return 0;
    }
    case tktextfont: {
        if (!(mode & weDoFont)) return *out = "mixed", 0;
        Str255 name;
        GetFontName(style.tsFont, name);
        out->assign(reinterpret_cast<const char*>(name + 1), name[0]);
        return 0;
    }
    case tktextheight:
        if (WEGetTextLength(we) == 0 || WECountRuns(we) > 1) return *out = "Auto", 0;
        *out = std::to_string(WEGetHeight(0, 1, we));
        return 0;
    case tktextink: {
        SInt16 ink = 0;
        selectionattribute(we, tagmode, &ink, &continuous);
        if (!continuous) return *out = "mixed", 0;
        fred f{};
        if (SInt16 err = modetofred(ink, 0, &f)) return err;
        Handle h{};
        const SInt16 err = fredtonewh(&f, &h);
        disposfred(&f);
        if (err) return err;
        *out = textof(h);
        DisposeHandle(h);
        return 0;
    }
    case tktextsize:
        *out = (mode & weDoSize) ? std::to_string(style.tsSize) : "mixed";
        return 0;
    case tktextstyle: {
        bool same = mode & weDoFace;
        for (SInt32 i = 0, runs = WECountRuns(we); same && start != end && i < runs; ++i) {
            SInt32 rs = 0, re = 0;
            WEGetRunRange(i, &rs, &re, we);
            if (re <= start || rs >= end) continue;
            WERunInfo info{};
            WEGetIndRunInfo(i, &info, we);
            same = info.runStyle.tsFace == style.tsFace;
        }
        if (!same) return *out = "mixed", 0;
        Str255 words;
        stylelist(style.tsFace, words);
        out->assign(reinterpret_cast<const char*>(words + 1), words[0]);
        return 0;
    }
    case tkunderscore: {
        UInt32 code = 0;
        selectionattribute(we, tagunderline, &code, &continuous);
        *out = continuous ? underlineword(code) : "mixed";
        return 0;
    }
    case tkverticalshift: {
        SInt32 shift = 0;
        selectionattribute(we, tagshift, &shift, &continuous);
        *out = continuous ? std::to_string(shift >> 16) : "mixed";
        return 0;
    }
    default: return errnoproperty;
    }
}

SInt16 westyletorec(UInt16 word, WEReference we, Handle value, Handle clut) {
    SInt32 n = 0;
    TextStyle style{};
    switch (word) {
    case tkstrikethrough: {
        const std::string t = trimmed(textof(value));
        if (!sameword(t, "true") && !sameword(t, "false")) return errnotboolean;
        const UInt8 struck = sameword(t, "true") ? 1 : 0;
        return setattribute(we, tagstrike, &struck, 1);
    }
    case tktextalign: {
        SInt16 code = 0;
        if (SInt16 err = getalign(value, &code)) return err;
        for (const alignrow& a : aligns)
            if (a.code == code) return setattribute(we, tagalign, &a.tag, 4);
        return errsyntax;
    }
    case tktextbackgroundcolor: {
        if (SInt16 err = integerof(value, &n)) return err;
        const RGBColor colour = entrycolour(clut, n);
        if (SInt16 err = setattribute(we, tagbackcolour, &colour, sizeof colour)) return err;
        const SInt16 ink = colour.red == 65535 && colour.green == 65535 && colour.blue == 65535 ? 1 : 0;
        return setattribute(we, tagmode, &ink, sizeof ink);
    }
    case tktextcolor:
        if (!mainglobals.colorworld) return 0;
        if (SInt16 err = integerof(value, &n)) return err;
        style.tsColor = entrycolour(clut, n);
        return setstyle(we, weDoColor, style);
    case tktextfont: {
        const std::string t = trimmed(textof(value));
        Str255 name;
        name[0] = UInt8(std::min<std::size_t>(t.size(), 255));
        std::memcpy(name + 1, t.data(), name[0]);
        SInt16 font = 0;
        GetFNum(name, &font);
        style.tsFont = font;
        return setstyle(we, weDoFont, style);
    }
    case tktextheight: return errcantset;
    case tktextink: {
        fred f{};
        const std::string t = textof(value);
        if (SInt16 err = charstonewfred(t.data(), UInt32(t.size()), &f)) return err;
        SInt16 ink = 0;
        const SInt16 err = fredtomode(&f, 0, 0, &ink);
        disposfred(&f);
        if (err) return err;
        if (ink > 7) return errsyntax;
        return setattribute(we, tagmode, &ink, sizeof ink);
    }
    case tktextsize:
        if (SInt16 err = integerof(value, &n)) return err;
        style.tsSize = SInt16(std::clamp<SInt32>(n, -1, 32767));
        return setstyle(we, weDoSize, style);
    case tktextstyle: {
        UInt16 bits = 0;
        if (SInt16 err = textstylebits(value, &bits)) return err;
        style.tsFace = Style(bits);
        return setstyle(we, weDoFace | weDoReplaceFace, style);
    }
    case tkunderscore: {
        UInt32 code = 0;
        if (SInt16 err = underlinecode(value, &code)) return err;
        return setattribute(we, tagunderline, &code, sizeof code);
    }
    case tkverticalshift: {
        if (SInt16 err = integerof(value, &n)) return err;
        const SInt32 shift = SInt32(UInt32(n) << 16);
        return setattribute(we, tagshift, &shift, sizeof shift);
    }
    default: return errnoproperty;
    }
}

namespace {

// A record of the part's whole stored text, with start..end selected; null
// when memory runs short.
WEReference temporaryrecord(const spot* part, SInt32 start, SInt32 end) {
    LongRect r{};
    const Rect pr = part->rect;
    WESetLongRect(&r, pr.left, pr.top, pr.right, pr.bottom);
    WEReference we = createwholewerec(part, &r, &r);
    if (!we) return we;
    const SInt32 length = WEGetTextLength(we);
    WESetSelection(std::clamp<SInt32>(start, 0, length), std::clamp<SInt32>(end, 0, length), we);
    return we;
}

// The bytes of a handle; empty for none.
std::span<const UInt8> bytesof(Handle h) {
    const UInt8* p = h ? derefread(h) : nullptr;
    return p ? std::span<const UInt8>(p, std::size_t(GetHandleSize(h))) : std::span<const UInt8>();
}

// The stored form of a styled field as the restyling record last wrote it,
// and the settings that shape the record. A block whose change count is the
// one noted holds what was written. The packed text must keep its count;
// the alternate data (its list and the run flavors), which readers reach
// through write-capable addresses, are also kept as bytes and compared when
// their counts moved.
struct storedform {
    struct block {
        Handle handle{};
        std::uint64_t changes = 0;
        bool keepbytes = false;
        std::vector<UInt8> bytes;

        void take(Handle h, bool withbytes) {
            handle = h;
            changes = handlechanges(h);
            keepbytes = withbytes;
            if (withbytes) {
                const auto b = bytesof(h);
                bytes.assign(b.begin(), b.end());
            }
        }
        bool same(Handle h) {
            if (h != handle) return false;
            if (handlechanges(h) == changes) return true;
            if (!keepbytes) return false;
            const auto b = bytesof(h);
            if (b.size() != bytes.size() || (!b.empty() && std::memcmp(b.data(), bytes.data(), b.size()))) return false;
            changes = handlechanges(h);
            return true;
        }
    };
    UInt16 style = 0;
    UInt32 flags = 0;
    std::array<UInt8, 12> settings{};
    block contents, alts;
    std::vector<block> alternates;

    void take(const spot& part) {
        style = part.style;
        flags = part.flags;
        std::memcpy(settings.data(), part.draw, settings.size());
        contents.take(part.contents, false);
        const Size n = part.alts ? entrycount<altentry>(part.alts) : 0;
        alternates.resize(std::size_t(n));
        for (Size i = 0; i < n; ++i) {
            const UInt8* entry = derefread(part.alts) + i * Size(sizeof(altentry));
            alternates[std::size_t(i)].take(Handle(loadrec<altentry>(entry).data), true);
        }
        alts.take(part.alts, true);
    }
    bool same(const spot& part) {
        if (part.style != style || part.flags != flags || std::memcmp(settings.data(), part.draw, settings.size()))
            return false;
        if (!part.contents || !contents.same(part.contents) || !alts.same(part.alts)) return false;
        // The list is unchanged: it names the same data handles.
        return std::ranges::all_of(alternates, [](block& b) { return b.same(b.handle); });
    }
};

// The record of the last styled field restyled through its stored text,
// kept between statements so that a script restyling a long field range by
// range changes only the runs of each range instead of rebuilding the whole
// record from the stored text every time. The record is never laid out. It
// stands for the field only while the part's stored form is what it last
// wrote: a change by any other path (text put into the field, typing,
// another card's field, a stored text read back from a file) shows there,
// and the record is then let go and built again. A record whose
// style table no longer stands as unpacking would make it (a style fell out
// of use, or a new one came before the older ones in the text) is not kept:
// it would give the next new style another place than a record unpacked from
// the same text, and pack other bytes.
struct keptrecord {
    WEReference we{};
    storedform stored;
};
keptrecord kept;

void letgo() {
    if (kept.we) WEDispose(kept.we);
    kept.we = WEReference();
    kept.stored = storedform{};
}

// A styled field's record for start..end: the kept one while it stands for
// the part, else one built from the stored text.
WEReference restylingrecord(const spot* part, SInt32 start, SInt32 end) {
    if (kept.we && WEGetText(kept.we) && kept.stored.same(*part)) {
        const SInt32 length = WEGetTextLength(kept.we);
        WESetSelection(std::clamp<SInt32>(start, 0, length), std::clamp<SInt32>(end, 0, length), kept.we);
        return kept.we;
    }
    letgo();
    return temporaryrecord(part, start, end);
}

// After the record was packed into the part: keeps it for the next change
// of the same field when it can stand for it, else disposes of it.
void keepordispose(const spot* part, WEReference we) {
    if (WEStylesInTextOrder(we)) {
        kept.we = we;
        kept.stored.take(*part);
        return;
    }
    if (kept.we == we) kept.we = WEReference();
    letgo();
    WEDispose(we);
}

} // namespace

void forgetrestylingrecord() { letgo(); }

SInt16 fieldtextget(const spot* part, UInt16 word, std::string* out, Handle clut, SInt32 start, SInt32 end) {
    WEReference we = temporaryrecord(part, start, end);
    if (!we) return errnomemory;
    const SInt16 err = werectostring(word, we, out, clut);
    WEDispose(we);
    return err;
}

SInt16 fieldtextset(spot* part, UInt16 word, Handle value, Handle clut, SInt32 start, SInt32 end) {
    // The record is restyled and packed, never shown: its lines are not laid out.
    textonly unlaid;
    // Paragraph formats are set through a record made afresh.
    const bool keeps = usesnewtext(part) && !(part->flags & spotobjects) && word != tktextalign;
    WEReference we = keeps ? restylingrecord(part, start, end) : temporaryrecord(part, start, end);
    if (!we) return errnomemory;
    // The kept record's text is the one it packed into the part.
    const bool reused = keeps && we == kept.we;
    WEFeatureFlag(weFUndo, weBitClear, we);
    SInt16 err = westyletorec(word, we, value, clut);
    if (!err) {
        const UInt32 live = part->textrec;
        // Short of memory the part keeps its stored text.
        if (wepackpart(part, we, reused) != noErr) err = errnomemory;
        part->textrec = live;
    }
    if (keeps && !err) {
        keepordispose(part, we);
    } else {
        // A refused value may have changed part of the record: build it again.
        if (kept.we == we) kept.we = WEReference();
        letgo();
        WEDispose(we);
    }
    return err;
}

namespace {

// Runs the work with start..end selected, the selection put back afterwards.
template <class F> SInt16 onrange(WEReference we, bool range, SInt32 start, SInt32 end, F work) {
    SInt32 s0 = 0, e0 = 0;
    WEGetSelection(&s0, &e0, we);
    if (range) {
        const SInt32 length = WEGetTextLength(we);
        WESetSelection(std::clamp<SInt32>(start, 0, length), std::clamp<SInt32>(end, 0, length), we);
    }
    const SInt16 err = work();
    if (range) WESetSelection(s0, e0, we);
    return err;
}

} // namespace

SInt16 liverecordget(WEReference we, UInt16 word, std::string* out, Handle clut, bool range, SInt32 start, SInt32 end) {
    return onrange(we, range, start, end, [&] { return werectostring(word, we, out, clut); });
}

SInt16 liverecordset(WEReference we, UInt16 word, Handle value, Handle clut, bool range, SInt32 start, SInt32 end,
                     bool relayout) {
    // A composition still open is confirmed before the range is selected:
    // the change would confirm it with the range selected, and the
    // confirmation would put the insertion point after the composed text,
    // leaving the change an empty selection to act on.
    if (range) WEStopInlineSession(we);
    const SInt16 was = WEFeatureFlag(weFInhibitRedraw, weBitSet, we);
    const SInt16 err = onrange(we, range, start, end, [&] { return westyletorec(word, we, value, clut); });
    // Short of memory a change may have restyled some runs all the same:
    // they are laid out and kept as any change is.
    const bool changed = !err || err == errnomemory;
    if (changed && relayout && word != tktextcolor) (void)WECalText(we);  // a failed layout keeps the old lines
    WEFeatureFlag(weFInhibitRedraw, was ? weBitSet : weBitClear, we);
    if (changed) SetWERecDirtyFlag(we, 1);
    return err;
}
