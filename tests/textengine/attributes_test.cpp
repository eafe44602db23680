// Text attributes: reading, setting and matching by tag.
#include "wefixture.h"

#include <cstring>
#include <string>

namespace {

// Checks the attribute calls two ways on a record holding "plain text\rsecond". The fixture's set
// and get go through the tag calls, while style and ruler read the stored run and paragraph data,
// so a write can be compared with both views. The first paragraph's text is at offsets 0 to 9, the
// return at 10 and the second paragraph from 11 to the end at 17. Later checks in a test build on
// the sets and undos before them, so their order matters.
constexpr FourCharCode tag(const char (&s)[5]) { return FOUR_CHAR_CODE(s); }

class Attributes : public wetest::Record {
protected:
    // Tests count modifications from zero, so the count must still be zero once the text is in.
    void SetUp() override {
        Record::SetUp();
        make(600);
        WEFeatureFlag(weFUndo, weBitSet, we);
        settext("plain text\rsecond");
    }
    // T fixes the buffer size the engine is told, so it must suit the tag: Fixed for "ptsz", UInt8
    // for "bold". The value starts at zero, which is what a failed read returns besides its failed
    // expectation.
    template <class T> T get(SInt32 offset, FourCharCode t) {
        T value{};
        EXPECT_EQ(WEGetOneAttribute(offset, t, &value, sizeof value, we), noErr);
        return value;
    }
    // The error is returned, not checked here, so the same helper serves the refusals. The size
    // comes from the value's C++ type, which is why callers spell it out: UInt8(1) is right for
    // "bold", UInt16(1) is refused.
    template <class T> OSErr set(SInt32 start, SInt32 end, FourCharCode t, T value) {
        return WESetOneAttribute(start, end, t, &value, sizeof value, we);
    }
    WEStyle style(SInt32 offset) {
        WERunAttributes a;
        _WEGetExtRunInfo(offset, &a, we);
        return a.runAttrs;
    }
    WERuler ruler(SInt32 offset) {
        WEParaInfo p;
        _WEGetExtParaInfo(offset, &p, we);
        return p.paraRuler;
    }
};

TEST_F(Attributes, ReadAndSetCharacterAttributes) {
    EXPECT_EQ(get<Fixed>(0, tag("ptsz")), Fixed(10 << 16));
    EXPECT_EQ(get<UInt8>(0, tag("plan")), 1);
    // The size is 16.16 fixed point: this is 12.5, and the run keeps the whole 12.
    ASSERT_EQ(set(0, 5, tag("ptsz"), Fixed(12 << 16 | 0x8000)), noErr);
    EXPECT_EQ(style(0).tsSize, 12);
    ASSERT_EQ(set(0, 5, tag("bold"), UInt8(1)), noErr);
    ASSERT_EQ(set(0, 5, tag("ital"), UInt8(1)), noErr);
    EXPECT_EQ(get<UInt8>(0, tag("plan")), 0);
    // Faces are separate bits: taking bold away must leave the italic set just before.
    ASSERT_EQ(set(0, 5, tag("bold"), UInt8(0)), noErr);
    EXPECT_EQ(style(0).tsFace, italic);
    ASSERT_EQ(set(0, 5, tag("plan"), UInt8(0)), noErr);  // changes nothing
    EXPECT_EQ(style(0).tsFace, italic);
    // Four changes count: the size, bold on, italic on and bold off. Setting "plan" to 0 adds
    // none.
    EXPECT_EQ(WEGetModCount(we), 4);
    // Superscript and subscript by size.
    ASSERT_EQ(set(0, 5, tag("spsc"), UInt8(1)), noErr);
    // The shift follows the run's size: 4 at size 12 here, and 1 at size 3 further down.
    EXPECT_EQ(style(0).tsShift, 4);
    ASSERT_EQ(set(0, 5, tag("sbsc"), UInt8(1)), noErr);
    // Subscript replaces the superscript and is not added to it, which would give 0.
    EXPECT_EQ(style(0).tsShift, -4);
    ASSERT_EQ(set(6, 8, tag("ptsz"), Fixed(3 << 16)), noErr);
    ASSERT_EQ(set(6, 8, tag("spsc"), UInt8(1)), noErr);
    EXPECT_EQ(style(6).tsShift, 1);
    // The run stores a small number, 3 for "dubl", and the read turns it back into the tag. The
    // undo below takes back this set alone.
    ASSERT_EQ(set(0, 5, tag("unds"), tag("dubl")), noErr);
    EXPECT_EQ(style(0).tsUnderlineStyle, 3);
    EXPECT_EQ(get<FourCharCode>(0, tag("unds")), tag("dubl"));
    ASSERT_EQ(WEUndo(we), noErr);
    EXPECT_EQ(style(0).tsUnderlineStyle, 0);
}

TEST_F(Attributes, Refusals) {
    const FourCharCode both[2] = {tag("font"), tag("ffnt")};
    const SInt16 fonts[2] = {20, 21};
    const void* values[2] = {&fonts[0], &fonts[1]};
    const Size sizes[2] = {2, 2};
    // Each value would do by itself; it is the pair of tags in one call that is refused.
    EXPECT_EQ(WESetAttributes(0, 5, 2, both, values, sizes, we), -9472);
    EXPECT_EQ(set(0, 5, tag("ptxe"), UInt32(0)), -9470);
    // "cset" cannot be set, yet reading it below succeeds and leaves the buffer as it was, which
    // the 77 shows.
    EXPECT_EQ(set(0, 5, tag("cset"), UInt32(0)), paramErr);
    // The errors differ by cause: a known tag with an unknown value here, then a value of the
    // wrong size, then an unknown tag.
    EXPECT_EQ(set(0, 5, tag("pjst"), tag("huh?")), -9466);
    EXPECT_EQ(set(0, 5, tag("bold"), UInt16(1)), -9471);
    EXPECT_EQ(set(0, 5, tag("nope"), UInt8(1)), paramErr);
    UInt32 untouched = 77;
    EXPECT_EQ(WEGetOneAttribute(0, tag("cset"), &untouched, 4, we), noErr);
    EXPECT_EQ(untouched, 77u);
    EXPECT_EQ(WEGetModCount(we), 0);
    EXPECT_EQ(text(), "plain text\rsecond");
}

TEST_F(Attributes, ParagraphAttributes) {
    // The range covers two characters inside the first paragraph, but the whole paragraph is
    // centred, as offset 0 shows. The second one keeps the default.
    ASSERT_EQ(set(2, 4, tag("pjst"), tag("cent")), noErr);
    EXPECT_EQ(ruler(0).alignment, weCenter);
    EXPECT_EQ(ruler(12).alignment, 0);
    EXPECT_EQ(get<FourCharCode>(12, tag("pjst")), tag("deft"));
    // The user value, the flags and relative values change what they name.
    ASSERT_EQ(set(0, 0, tag("pusr"), SInt32(1234)), noErr);
    EXPECT_EQ(ruler(0).userValue, 1234);
    ASSERT_EQ(set(0, 0, tag("keep"), UInt8(1)), noErr);
    ASSERT_EQ(set(0, 0, tag("wido"), UInt8(1)), noErr);
    // "keep" is bit 1 and "wido" bit 8 of one field, so setting or clearing either must leave the
    // other alone.
    EXPECT_EQ(ruler(0).paraFlags, 1 | 8);
    ASSERT_EQ(set(0, 0, tag("keep"), UInt8(0)), noErr);
    EXPECT_EQ(ruler(0).paraFlags, 8);
    EXPECT_EQ(get<UInt8>(0, tag("wido")), 1);
    ASSERT_EQ(set(0, 0, tag("lein"), Fixed(10 << 16)), noErr);
    // A relative tag adds to what is there: 10 + 5 = 15. Each set is its own undo step, so one
    // undo goes back to 10, not to the start.
    ASSERT_EQ(set(0, 0, tag("+lei"), Fixed(5 << 16)), noErr);
    EXPECT_EQ(ruler(0).leftIndent, Fixed(15 << 16));
    ASSERT_EQ(WEUndo(we), noErr);
    EXPECT_EQ(ruler(0).leftIndent, Fixed(10 << 16));
    // An absolute and a relative value for the same indent cannot share a call.
    const FourCharCode twice[2] = {tag("lein"), tag("+lei")};
    const Fixed v[2] = {1, 2};
    const void* values[2] = {&v[0], &v[1]};
    const Size sizes[2] = {4, 4};
    EXPECT_EQ(WESetAttributes(0, 0, 2, twice, values, sizes, we), -9472);
}

// The language of a run: kept as a locale, read back as its text, and kept
// through undo, the clipboard's style scrap and the typing style.
TEST_F(Attributes, Languages) {
    // The buffer is filled with 'x' so that a missing terminator shows up as extra letters, and
    // strnlen keeps the scan within the size passed.
    auto language = [&](SInt32 offset, Size size = 32) {
        char text[32];
        std::memset(text, 'x', sizeof text);
        EXPECT_EQ(WEGetOneAttribute(offset, tag("lang"), text, size, we), noErr);
        return std::string(text, ::strnlen(text, std::size_t(size)));
    };
    // Without a size the terminating null is counted in; a size given by the caller is passed on
    // as it is.
    auto setlanguage = [&](SInt32 start, SInt32 end, const std::string& text, Size size = -1) {
        return WESetOneAttribute(start, end, tag("lang"), text.c_str(), size < 0 ? Size(text.size() + 1) : size, we);
    };
    EXPECT_EQ(language(0), "");
    ASSERT_EQ(setlanguage(0, 5, "de_CH"), noErr);
    EXPECT_EQ(language(0), "de_CH");
    EXPECT_EQ(language(6), "");
    // "de_CH" is five characters and a null, so 6 bytes are just enough. With 5 the read gives an
    // empty text and still no error.
    EXPECT_EQ(language(0, 6), "de_CH");
    EXPECT_EQ(language(0, 5), "");  // a buffer not larger than the name
    EXPECT_EQ(WEGetModCount(we), 1);
    // A text the platform does not know, or of 32 bytes or more, changes
    // nothing and is no error.
    for (const char* unknown : {"zz_ZZ", "de CH", "x", "deutsch"}) {
        SCOPED_TRACE(unknown);
        EXPECT_EQ(setlanguage(0, 5, unknown), noErr);
        EXPECT_EQ(language(0), "de_CH");
    }
    EXPECT_EQ(setlanguage(0, 5, "fr", 32), noErr);
    EXPECT_EQ(language(0), "de_CH");
    EXPECT_EQ(WEGetModCount(we), 1);
    // Setting part of the run splits it: offset 1 keeps the old language and 3 gets the new one.
    ASSERT_EQ(setlanguage(2, 5, "sh.La_YU"), noErr);
    EXPECT_EQ(language(1), "de_CH");
    EXPECT_EQ(language(3), "sh.La_YU");
    ASSERT_EQ(WEUndo(we), noErr);
    EXPECT_EQ(language(3), "de_CH");
    // The empty text takes the language away.
    ASSERT_EQ(setlanguage(0, 5, ""), noErr);
    EXPECT_EQ(language(0), "");
    ASSERT_EQ(WEUndo(we), noErr);
    EXPECT_EQ(language(0), "de_CH");

    // Copied and pasted: the style scrap carries it.
    WESetSelection(0, 5, we);
    ASSERT_EQ(WECopy(we), noErr);
    // The paste goes in at the end of the text, 17, so "plain" fills 17 to 21 and offset 18 lies
    // inside it.
    WESetSelection(17, 17, we);
    ASSERT_EQ(WEPaste(we), noErr);
    EXPECT_EQ(text(), "plain text\rsecondplain");
    EXPECT_EQ(language(18), "de_CH");
    // The typing style takes it on an empty selection.
    WESetSelection(22, 22, we);
    ASSERT_EQ(setlanguage(-1, -1, "ja_JP"), noErr);
    // Offset -2 reads the typing style, since no character carries the language yet. The key typed
    // next takes it into the text at 22.
    EXPECT_EQ(language(-2), "ja_JP");
    EXPECT_EQ(WEKey('x', 0, we), noErr);
    EXPECT_EQ(language(22), "ja_JP");
}

// These conversions report the errors that setting the "lang" attribute passes over: an unknown
// locale is paramErr and 32 bytes is a size error.
TEST(Languages, LocaleTextsAndTheirSizes) {
    // Starting at 7 proves that the empty text really stores 0.
    UInt32 locale = 7;
    EXPECT_EQ(_WESetLanguage("", 0, &locale), noErr);
    EXPECT_EQ(locale, 0u);
    EXPECT_EQ(_WESetLanguage(std::string(32, 'a').c_str(), 32, &locale), -9471);
    EXPECT_EQ(_WESetLanguage("en_US", 5, &locale), noErr);
    ASSERT_NE(locale, 0u);
    UInt32 again = 0;
    EXPECT_EQ(_WESetLanguage("en_US", 5, &again), noErr);
    // The same text must give the same number each time.
    EXPECT_EQ(again, locale);
    EXPECT_EQ(_WESetLanguage("qq", 2, &again), paramErr);
    char buffer[8] = "zzzzzzz";
    EXPECT_EQ(_WEGetLanguage(locale, buffer, 0), -9471);
    EXPECT_EQ(_WEGetLanguage(locale, buffer, 5), -9471);
    EXPECT_EQ(_WEGetLanguage(locale, buffer, 6), noErr);
    EXPECT_STREQ(buffer, "en_US");
    EXPECT_EQ(_WEGetLanguage(0, buffer, 8), noErr);
    EXPECT_STREQ(buffer, "");
}

// Bold set on an empty selection changes neither the text nor the count. It waits in the typing
// style until the typed character picks it up.
TEST_F(Attributes, TypingStyleOnAnEmptySelection) {
    WESetSelection(3, 3, we);
    ASSERT_EQ(set(-1, -1, tag("bold"), UInt8(1)), noErr);
    EXPECT_EQ(style(3).tsFace, 0);
    EXPECT_EQ(WEGetModCount(we), 0);
    EXPECT_EQ(get<UInt8>(-2, tag("bold")), 1);
    EXPECT_EQ(WEKey('x', 0, we), noErr);
    EXPECT_EQ(style(3).tsFace, bold);
}

TEST_F(Attributes, Matching) {
    ASSERT_EQ(set(0, 2, tag("bold"), UInt8(1)), noErr);
    const UInt8 yes = 1;
    Boolean matches[2], continuous;
    // A match needs the value somewhere in the range, not throughout: only 0 to 2 is bold, so it
    // matches but is not continuous.
    ASSERT_EQ(WEMatchAttributes(0, 4, tag("bold"), 1, 1, &yes, matches, &continuous, we), noErr);
    EXPECT_TRUE(matches[0]);
    EXPECT_FALSE(continuous);
    // Continuous means that the range is all alike, even where no value matches.
    ASSERT_EQ(WEMatchAttributes(5, 9, tag("bold"), 1, 1, &yes, matches, &continuous, we), noErr);
    EXPECT_FALSE(matches[0]);
    EXPECT_TRUE(continuous);
    // The indent goes on the second paragraph only, so a range over both is mixed. No values are
    // passed; continuity is answered without them.
    ASSERT_EQ(set(12, 12, tag("lein"), Fixed(10 << 16)), noErr);
    ASSERT_EQ(WEMatchAttributes(0, 17, tag("lein"), 4, 0, nullptr, matches, &continuous, we), noErr);
    EXPECT_FALSE(continuous);
    const FourCharCode unds[2] = {tag("deft"), tag("sngl")};
    ASSERT_EQ(WEMatchAttributes(0, 4, tag("unds"), 4, 2, unds, matches, &continuous, we), noErr);
    EXPECT_TRUE(matches[0]);
    EXPECT_FALSE(matches[1]);
    EXPECT_EQ(WEMatchAttributes(4, 2, tag("bold"), 1, 0, nullptr, matches, &continuous, we), paramErr);
}

} // namespace
