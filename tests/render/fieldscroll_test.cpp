// A long scrolling field of a card: its record (built from the stored text
// as the card builds it) selects a line far down, scrolls it into view, and
// the lines drawn are exactly those the view shows, each on its baseline;
// a small scroll (blit) and a large one (redraw) end in the same pixels.
#include "render/fields.h"
#include "storage/fieldtext.h"
#include "tests/render/renderfixture.h"
#include "tests/support/golden.h"
#include "textengine/weprivate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace rendertest;

constexpr SInt16 courier = 22;
constexpr int linecount = 40;

std::string longtext() {
    std::string text;
    for (int i = 1; i <= linecount; ++i) text += "line " + std::to_string(100 + i) + "\r";
    return text;
}

// The segments drawn by the last update: text offset and baseline.
struct drawn {
    SInt32 offset;
    SInt16 baseline;
};
std::vector<drawn>* recording = nullptr;

void recordingdraw(const void* text, SInt32 length, Fixed slop, JustStyleCode position,
                   WEReference we) {
    if (recording) {
        Point pen;
        GetPen(&pen);
        recording->push_back(
            {SInt32(static_cast<const UInt8*>(text) - derefread(WEGetText(we))), pen.v});
    }
    _WEStdDrawText(text, length, slop, position, we);
}

class LongField : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(window.error(), noErr);
        field = part(301, rect(10, 10, 170, 110));
        field.contents = packedtext(longtext(), courier, 10);
        const LongRect dest{10, 10, 110, 170}, view{10, 10, 110, 170};
        we = createwerec(&field, &dest, &view);
        ASSERT_TRUE(we);
        WESetPort(window.world(), we);
        WEFeatureFlag(weFAutoScroll, weBitSet, we);
        WEFeatureFlag(weFInhibitRedraw, weBitClear, we);
        WEFeatureFlag(weFInhibitRecal, weBitClear, we);
        ASSERT_EQ(WECalText(we), noErr);
        ASSERT_EQ(WECountLines(we), linecount);
        WEActivate(we);
        WEUpdate(RgnHandle(), we);
    }
    void TearDown() override {
        if (we) {
            std::string why;
            EXPECT_TRUE(wecheckinvariants(we, &why)) << why;
            WEDispose(we);
        }
        DisposeHandle(field.contents);
    }
    SInt32 at(int line) { return SInt32(longtext().find("line " + std::to_string(100 + line))); }
    // The lines an update draws, each checked against its baseline.
    std::vector<SInt32> drawnlines() {
        std::vector<drawn> segments;
        recording = &segments;
        const UInt32 hook = weprocref(&recordingdraw);
        WESetInfo(FOUR_CHAR_CODE("draw"), &hook, we);
        WEUpdate(RgnHandle(), we);
        const UInt32 standard = 0;
        WESetInfo(FOUR_CHAR_CODE("draw"), &standard, we);
        recording = nullptr;
        std::vector<SInt32> lines;
        const LongRect dest = werec(we)->destRect;
        for (const drawn& d : segments) {
            const SInt32 line = WEOffsetToLine(d.offset, we);
            const WELine l = welines(werec(we))[line];
            EXPECT_EQ(d.baseline, dest.top + l.lineOrigin + (l.lineAscent & 0x7FFF)) << line;
            lines.push_back(line);
        }
        return lines;
    }
    // The lines whose band meets the view.
    std::vector<SInt32> visiblelines() {
        std::vector<SInt32> lines;
        const LongRect dest = werec(we)->destRect, view = werec(we)->viewRect;
        for (SInt32 i = 0; i < WECountLines(we); ++i) {
            const SInt32 top = dest.top + welines(werec(we))[i].lineOrigin;
            const SInt32 bottom = dest.top + welines(werec(we))[i + 1].lineOrigin;
            if (bottom > view.top && top < view.bottom && bottom > top) lines.push_back(i);
        }
        return lines;
    }

    CardWindow window{200, 140};
    spot field{};
    WEReference we{};
};

TEST_F(LongField, SelectingALineFarDownScrollsItIntoView) {
    EXPECT_EQ(drawnlines(), visiblelines());
    EXPECT_EQ(drawnlines().front(), 0);
    const SInt32 start = at(30), end = at(31) - 1;
    WESetSelection(start, end, we);
    SInt32 s, e;
    WEGetSelection(&s, &e, we);
    EXPECT_EQ(s, start);
    EXPECT_EQ(e, end);
    // The moving end's line lies whole inside the view.
    LongPoint p;
    SInt16 height;
    WEGetPoint(end, 1, &p, &height, we);
    const LongRect view = werec(we)->viewRect;
    EXPECT_GE(p.v, view.top);
    EXPECT_LE(p.v + height, view.bottom);
    EXPECT_LT(werec(we)->destRect.top, view.top);
    const std::vector<SInt32> lines = drawnlines();
    EXPECT_EQ(lines, visiblelines());
    EXPECT_NE(std::find(lines.begin(), lines.end(), 29), lines.end()); // line 30 of the text
    EXPECT_EQ(std::find(lines.begin(), lines.end(), 0), lines.end());
    // The space inside the selected line shows in the highlight colour.
    RGBColor hilite;
    GetHiliteColor(&hilite);
    EXPECT_EQ(window.pixel(10 + 6 * 4 + 3, SInt16(p.v + height / 2)),
              (std::uint32_t(hilite.red >> 8) << 16) | (std::uint32_t(hilite.green >> 8) << 8) |
                  (hilite.blue >> 8));
}

TEST_F(LongField, SmallAndLargeScrollsEndInTheSamePixels) {
    const SInt16 lineheight = SInt16(WEGetHeight(0, 1, we));
    // A small scroll blits and draws the uncovered band; a large one redraws.
    WEScroll(0, -lineheight * 3, we);
    const std::vector<SInt32> afterblit = visiblelines();
    const auto blitted = testsupport::capture(window.world());
    WEScroll(0, lineheight * 3, we);
    WEScroll(0, -lineheight * 30, we);
    WEScroll(0, lineheight * 27, we);
    EXPECT_EQ(visiblelines(), afterblit);
    EXPECT_EQ(testsupport::capture(window.world()).pixels, blitted.pixels);
    EXPECT_EQ(drawnlines(), afterblit);
    EXPECT_EQ(testsupport::capture(window.world()).pixels, blitted.pixels);
    // Pinned scrolling stops at the text's bottom.
    WEPinScroll(0, -100000, we);
    const LongRect dest = werec(we)->destRect, view = werec(we)->viewRect;
    EXPECT_EQ(dest.bottom, view.bottom);
    EXPECT_EQ(drawnlines().back(), WECountLines(we) - 1);
}

} // namespace
