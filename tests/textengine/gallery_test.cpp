// Golden images of a gallery record: faces, colours, alignments, borders,
// baseline shifts, strikethrough, and its selection active and inactive.
#include "wefixture.h"

#include "state/mainglobals.h"
#include "tests/support/golden.h"

namespace {

using wetest::Record;

// Builds one record that mixes every format the tests need, draws it into the offscreen world and
// compares the pixels with stored images or with a second drawing. build() has to run first in a
// test, because it throws away the record the base fixture made and lays out a new one through
// find() and para(). The tests then activate, select and update that record before capturing the
// world, so each picture depends on the order of those calls.
class Gallery : public Record {
protected:
    // The empty range s..s stands for the whole paragraph around s. Only the fields named in mode
    // are meant to take effect; the rest of the blank ruler is filler.
    void para(SInt32 s, UInt32 mode, void (*change)(WERuler&)) {
        WERuler r = blankruler();
        change(r);
        ASSERT_EQ(_WESetRulerRange(s, s, mode, &r, we), noErr);
    }
    // Returns the first match, so a word must not occur earlier inside another one: "red" is found
    // before "centred" and "bordered" only because the colour words come first. A missing word
    // gives -1.
    SInt32 find(const std::string& word) { return SInt32(text().find(word)); }
    void build() {
        WEDispose(we);
        // Top, left, bottom, right: the text wraps at 232 - 8 = 224 pixels, while the view reaches
        // further right, to 316.
        LongRect dest{8, 8, 8, 232}, view{4, 4, 236, 316};
        TextFont(21);
        TextSize(12);
        ASSERT_EQ(WENew(&dest, &view, 0, &we), noErr);
        settext("Plain bold italic underline outline shadow red blue\r"
                "centred line\r"
                "flush right\r"
                "full justification spreads the slop of this wrapped paragraph over its blanks\r"
                "raised and struck words\r"
                "a bordered paragraph\r"
                "last");
        // The copied first style only fills the structure with valid values; the mode flags pick
        // the face alone, so font, size and colour stay as they are.
        auto face = [&](const char* word, Style f) {
            const SInt32 s = find(word);
            WEStyle st = westyles(werec(we))[0].style;
            st.tsFace = f;
            ASSERT_EQ(_WESetStyleRange(s, s + SInt32(std::strlen(word)), weDoFace | weDoReplaceFace, &st, we), noErr);
        };
        face("bold", bold);
        face("italic", italic);
        face("underline", underline);
        face("outline", outline);
        face("shadow", shadow);
        auto colour = [&](const char* word, RGBColor c) {
            const SInt32 s = find(word);
            WEStyle st = westyles(werec(we))[0].style;
            st.tsColor = c;
            ASSERT_EQ(_WESetStyleRange(s, s + SInt32(std::strlen(word)), weDoColor, &st, we), noErr);
        };
        colour("red", RGBColor{0xDDDD, 0, 0});
        colour("blue", RGBColor{0, 0, 0xDDDD});
        {
            const SInt32 s = find("raised");
            WEStyle st = westyles(werec(we))[0].style;
            st.tsShift = 4;
            ASSERT_EQ(_WESetStyleRange(s, s + 6, weDoBaselineShift, &st, we), noErr);
            const SInt32 k = find("struck");
            // st still holds the shift of 4, but this call's mode covers the extra face alone, so
            // "struck" is not shifted.
            st.tsExtraFace = 1;
            ASSERT_EQ(_WESetStyleRange(k, k + 6, weDoExtraFace, &st, we), noErr);
        }
        para(find("centred"), weDoAlignment, [](WERuler& r) { r.alignment = weCenter; });
        para(find("flush right"), weDoAlignment, [](WERuler& r) { r.alignment = weFlushRight; });
        // Indents are 16.16 fixed point, so 10 << 16 is 10 pixels; the two together narrow the
        // lines from 224 to 204.
        para(find("full"), weDoAlignment | weDoLeftIndent | weDoRightIndent, [](WERuler& r) {
            r.alignment = weJustify;
            r.leftIndent = 10 << 16;
            r.rightIndent = 10 << 16;
        });
        para(find("a bordered"), weDoBorder | weDoSpaceAfter | weDoLeftIndent, [](WERuler& r) {
            r.border = 1;
            r.spaceAfter = 4 << 16;
            r.leftIndent = 20 << 16;
        });
        ASSERT_EQ(WECalText(we), noErr);
        check();
    }
};

TEST_F(Gallery, CentredLineStartsAtHalfItsSlop) {
    build();
    const SInt32 line = WEOffsetToLine(find("centred"), we);
    WEParaInfo p;
    WEGetParaInfo(find("centred"), &p, we);
    const SInt16 slop = welines(werec(we))[line].lineSlop;
    // The odd pixel goes to the left: a slop of 7 gives an indent of 4, and so does a slop of 8.
    EXPECT_EQ(_WECalcPenIndent(line, p.paraRuler, we), (slop + 1) / 2);
}

TEST_F(Gallery, Images) {
    build();
    WEActivate(we);
    // Offsets 11 to 65: the first paragraph from its third word on and the whole centred paragraph
    // with its return.
    WESetSelection(find("italic"), find("flush"), we);
    WEUpdate(RgnHandle(), we);
    EXPECT_TRUE(testsupport::matchesgolden("textengine/gallery-active", testsupport::capture(world)));
    WEFeatureFlag(weFOutlineHilite, weBitSet, we);
    WEDeactivate(we);
    EXPECT_TRUE(testsupport::matchesgolden("textengine/gallery-inactive", testsupport::capture(world)));
}

// Text drawn the modern way paints the selection behind the text; selection
// changes redraw the text instead of inverting it.
TEST_F(Gallery, SelectionBehindTheText) {
    // The setting is global to the process, so it is put back at the end. A failed ASSERT inside
    // build() leaves only build(), so the restoring line is still reached.
    const UInt32 saved = mainglobals.quartztext;
    mainglobals.quartztext = 1;
    build();
    WEActivate(we);
    WESetSelection(find("italic"), find("flush"), we);
    WEUpdate(RgnHandle(), we);
    const images::PixelBuffer first = testsupport::capture(world);
    EXPECT_TRUE(testsupport::matchesgolden("textengine/gallery-behind", first));
    // Moving the selection away and back redraws the same picture.
    WESetSelection(0, 0, we);
    // No WEUpdate follows, so the selection change itself has to bring the picture back.
    WESetSelection(find("italic"), find("flush"), we);
    EXPECT_TRUE(testsupport::matchesgolden("textengine/gallery-behind", testsupport::capture(world)));
    mainglobals.quartztext = saved;
}

} // namespace

namespace {

// Lines composed in the offscreen buffer reach the port unchanged.
TEST_F(Gallery, OffscreenDrawingGivesTheSamePixels) {
    build();
    WEActivate(we);
    WESetSelection(find("italic"), find("flush"), we);
    WEUpdate(RgnHandle(), we);
    const images::PixelBuffer direct = testsupport::capture(world);
    const Rect all{0, 0, 240, 320};
    // Wiping the port keeps pixels of the direct drawing from passing as the buffered result.
    EraseRect(&all);
    WEFeatureFlag(weFDrawOffscreen, weBitSet, we);
    WEUpdate(RgnHandle(), we);
    EXPECT_TRUE(werec(we)->offscreen);
    const images::PixelBuffer buffered = testsupport::capture(world);
    int differ = 0, first = -1;
    for (std::size_t i = 0; i < direct.pixels.size(); ++i)
        if (direct.pixels[i] != buffered.pixels[i]) {
            if (first < 0) first = int(i);
            ++differ;
        }
    // The index is split by the 320-pixel row: 1000 would be x 40, y 3.
    EXPECT_EQ(differ, 0) << "first at x " << first % 320 << " y " << first / 320;
    WEDeactivate(we);
    // The buffer lives only while the record is active; deactivating gives it up.
    EXPECT_FALSE(werec(we)->offscreen);
}

} // namespace
