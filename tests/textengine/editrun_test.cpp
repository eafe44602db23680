// An editing session replayed headless on the text of the demo's "Lined"
// field (Helvetica 12 in 160 by 90 pixels): a click, typing, a double click
// on a word, cut, paste elsewhere and undo, each step with the text,
// selection and change count it leaves, and golden images along the way.
#include "platform/scrap.h"
#include "storage/resbyteorder.h"
#include "tests/support/golden.h"
#include "wefixture.h"

#include <functional>

namespace {

// Tests begin with an active record holding the three-line text, with undo and intelligent cut and
// paste switched on. The member time is a simulated clock passed to WEClick, so the spacing of
// clicks does not depend on the machine's speed.
class EditRun : public wetest::Record {
protected:
    void SetUp() override {
        Record::SetUp();
        registerflavorconverters();
        // Emptied so that the paste step can find nothing but what the cut step put there.
        EXPECT_EQ(ClearCurrentScrap(), noErr);
        // The base fixture's record is replaced by one 90 high and 160 wide, and the area is
        // painted white first so that the golden images hold no trace of it.
        WEDispose(we);
        const Rect white{0, 0, 240, 320};
        EraseRect(&white);
        TextFont(21);
        TextSize(12);
        LongRect dest{4, 4, 94, 164}, view{4, 4, 94, 164};
        ASSERT_EQ(WENew(&dest, &view, 0, &we), noErr);
        WEFeatureFlag(weFUndo, weBitSet, we);
        WEFeatureFlag(weFIntCutAndPaste, weBitSet, we);
        settext("A rectangle field\rshows its lines\rwhen asked to.");
        WEActivate(we);
        WEUpdate(RgnHandle(), we);
    }
    // A click on the left half of the character at offset.
    void clickat(SInt32 offset) {
        LongPoint lp;
        SInt16 height;
        WEGetPoint(offset, 1, &lp, &height, we);
        // Aims at half the line's height and one pixel right of the character's left edge, which
        // puts the insertion point before the character.
        WEClick(Point{SInt16(lp.v + height / 2), SInt16(lp.h + 1)}, 0, time, we);
        time += 2;
    }
    SInt32 find(const std::string& word) { return SInt32(text().find(word)); }
    UInt32 time = 1000;
};

TEST_F(EditRun, ClickTypeSelectCutPasteUndo) {
    struct step {
        const char* name;
        std::function<void()> act;
        const char* text;
        SInt32 selStart, selEnd, mods;
        const char* golden;
    };
    // Steps build on one another. Typing five characters counts as one change. Cutting "lines" at
    // 33 to 38 also takes the space before it, leaving 32; pasting at 38 adds a space after the
    // word, so 6 characters end at 44. Undo brings back both selection 38 and change count 2.
    const step steps[] = {
        {"click after field", [&] { clickat(find("field") + 5); }, "A rectangle field\rshows its lines\rwhen asked to.",
         17, 17, 0, nullptr},
        {"type", [&] { for (char c : std::string(" here")) EXPECT_EQ(WEKey(SInt16(UInt8(c)), 0, we), noErr); },
         "A rectangle field here\rshows its lines\rwhen asked to.", 22, 22, 1, "textengine/editrun-typed"},
        {"double-click lines", [&] {
             const SInt32 at = find("lines") + 2;
             clickat(at);
             // The first click passes time T and leaves T + 2; going back one makes the second
             // click arrive at T + 1.
             time -= 1;
             clickat(at);
         },
         "A rectangle field here\rshows its lines\rwhen asked to.", 33, 38, 1, "textengine/editrun-word"},
        {"cut", [&] { ASSERT_EQ(WECut(we), noErr); }, "A rectangle field here\rshows its\rwhen asked to.", 32, 32, 2,
         nullptr},
        {"click before asked", [&] { clickat(find("asked")); }, "A rectangle field here\rshows its\rwhen asked to.", 38,
         38, 2, nullptr},
        {"paste", [&] { ASSERT_EQ(WEPaste(we), noErr); }, "A rectangle field here\rshows its\rwhen lines asked to.",
         44, 44, 3, "textengine/editrun-pasted"},
        {"undo", [&] { ASSERT_EQ(WEUndo(we), noErr); }, "A rectangle field here\rshows its\rwhen asked to.", 38, 38, 2,
         nullptr},
    };
    for (const step& s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        check();
        EXPECT_EQ(text(), s.text);
        SInt32 a, b;
        WEGetSelection(&a, &b, we);
        EXPECT_EQ(std::make_pair(a, b), std::make_pair(s.selStart, s.selEnd));
        EXPECT_EQ(WEGetModCount(we), s.mods);
        if (s.golden) {
            EXPECT_TRUE(testsupport::matchesgolden(s.golden, testsupport::capture(world)));
        }
    }
}

} // namespace
