// Clicks replayed headless (the button is up, so tracking takes one step):
// single, double, triple and shift clicks.
#include "platform/events.h"
#include "wefixture.h"

namespace {

class Click : public wetest::Record {
protected:
    void SetUp() override {
        Record::SetUp();
        make(600);
        settext("one two three\rfour five");
    }
    // A click on the left half of character column, line 0 or 1.
    void click(SInt32 column, SInt32 line, UInt16 modifiers, UInt32 time) {
        const Point p{SInt16(line * height() + 2), SInt16(column * 6 + 1)};
        WEClick(p, modifiers, time, we);
        check();
    }
    std::pair<SInt32, SInt32> selection() {
        SInt32 s, e;
        WEGetSelection(&s, &e, we);
        return {s, e};
    }
};

TEST_F(Click, Table) {
    const UInt32 dbl = GetDblTime();
    struct step {
        SInt32 column, line;
        UInt16 modifiers;
        UInt32 time;
        SInt32 selStart, selEnd;
        UInt16 count;
    };
    const std::vector<std::vector<step>> rows = {
        {{5, 0, 0, 1000, 5, 5, 0}},
        {{5, 0, 0, 1000, 5, 5, 0}, {5, 0, 0, 1001, 4, 7, 1}},                          // double: the word
        {{5, 0, 0, 1000, 5, 5, 0}, {5, 0, 0, 1001, 4, 7, 1}, {5, 0, 0, 1002, 0, 14, 2}},  // triple: the paragraph
        {{5, 0, 0, 1000, 5, 5, 0}, {5, 0, 0, 1000 + dbl + 1, 5, 5, 0}},                // too slow: two single clicks
        {{5, 0, 0, 1000, 5, 5, 0}, {6, 0, 0, 1001, 6, 6, 0}},                          // elsewhere: a single click
        {{5, 0, 0, 1000, 5, 5, 0}, {10, 0, 0x200, 5000, 5, 10, 0}},                    // shift extends
        {{10, 0, 0, 1000, 10, 10, 0}, {2, 0, 0x200, 5000, 2, 10, 0}},                  // backwards
        {{5, 0, 0, 1000, 5, 5, 0}, {5, 0, 0, 1001, 4, 7, 1}, {10, 0, 0x200, 5000, 4, 13, 1}},  // by words
        {{5, 0, 0, 1000, 5, 5, 0}, {2, 1, 0x200, 5000, 5, 16, 0}},                     // onto the next line
    };
    for (std::size_t r = 0; r < rows.size(); ++r) {
        WESetSelection(0, 0, we);
        werec(we)->clickTime = 0;
        werec(we)->clickOffset = -1;
        for (const step& c : rows[r]) {
            click(c.column, c.line, c.modifiers, c.time);
            EXPECT_EQ(selection(), std::make_pair(c.selStart, c.selEnd)) << "row " << r;
            EXPECT_EQ(WEGetClickCount(we), c.count) << "row " << r;
        }
    }
}

TEST_F(Click, InsideTheSelectionWithoutADragPlacesTheCaret) {
    WEFeatureFlag(weFDragAndDrop, weBitSet, we);
    WESetSelection(4, 7, we);
    click(5, 0, 0, 1000);
    EXPECT_EQ(selection(), std::make_pair(5, 5));
    EXPECT_FALSE(WEDraggedToTrash(DragRef()));
}

} // namespace
