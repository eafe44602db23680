// Inline input replayed without an input method: the text-services events
// built by hand and handed to the engine's one entry.
#include "wefixture.h"

#include "platform/appleevents.h"
#include "textengine/wehooks.h"

namespace {

using wetest::Record;

// Drives inline input by building text-services events, passing them to WEHandleTSMEvent and
// checking the text, the input area, the selection and the reply. Each event carries the record's
// id, which ties it to the record under test. update() sends composed text with its confirmed
// length and hilite ranges, and later events in a test act on the area that update() left behind.
// The reply is shared by the whole fixture and is disposed of and created anew before another
// answer is read from it.
struct range {
    SInt32 start, end;
    SInt16 style;
};

class Inline : public Record {
protected:
    // The feature flag belongs to a record, so it is set last, on the one that make(300) leaves in
    // place.
    void SetUp() override {
        Record::SetUp();
        make(300);
        WEFeatureFlag(weFUndo, weBitSet, we);
    }
    // The reply goes first, while the base fixture is still up. In tests that never made one it is
    // still in its zeroed state.
    void TearDown() override {
        AEDisposeDesc(&reply);
        Record::TearDown();
    }
    // The caller owns the returned event and has to dispose of it.
    AppleEvent event(AEEventID id, AEEventClass cls = FOUR_CHAR_CODE("tsvc")) {
        AppleEvent e{};
        const AEAddressDesc target{typeNull, Handle()};
        EXPECT_EQ(AECreateAppleEvent(cls, id, &target, -1, 0, &e), noErr);
        const SInt32 ref = SInt32(we.id);
        EXPECT_EQ(AEPutParamPtr(&e, FOUR_CHAR_CODE("refc"), typeSInt32, &ref, sizeof ref), noErr);
        return e;
    }
    // Packs the ranges as a 2-byte count and then 10 bytes each: start, end, style. Two ranges
    // take 22 bytes, the second with its start at 12, end at 16 and style at 20. The fields are
    // copied one by one because the struct may be padded to more than 10 bytes.
    static std::vector<UInt8> rangebytes(const std::vector<range>& ranges) {
        std::vector<UInt8> out(2 + 10 * ranges.size());
        const SInt16 n = SInt16(ranges.size());
        std::memcpy(out.data(), &n, 2);
        for (std::size_t i = 0; i < ranges.size(); ++i) {
            std::memcpy(out.data() + 2 + 10 * i, &ranges[i].start, 4);
            std::memcpy(out.data() + 6 + 10 * i, &ranges[i].end, 4);
            std::memcpy(out.data() + 10 + 10 * i, &ranges[i].style, 2);
        }
        return out;
    }
    // fixed is the number of leading bytes that are confirmed: 0 leaves all of the text composed,
    // and -1 confirms the whole of it. Without ranges the parameter is left out of the event
    // rather than sent empty.
    OSErr update(const std::string& text, SInt32 fixed, const std::vector<range>& ranges = {}) {
        AppleEvent e = event(FOUR_CHAR_CODE("updt"));
        EXPECT_EQ(AEPutParamPtr(&e, FOUR_CHAR_CODE("kdat"), typeChar, text.data(), Size(text.size())), noErr);
        EXPECT_EQ(AEPutParamPtr(&e, FOUR_CHAR_CODE("fixl"), typeSInt32, &fixed, sizeof fixed), noErr);
        if (!ranges.empty()) {
            const std::vector<UInt8> bytes = rangebytes(ranges);
            EXPECT_EQ(AEPutParamPtr(&e, FOUR_CHAR_CODE("hrng"), FOUR_CHAR_CODE("tray"), bytes.data(), Size(bytes.size())), noErr);
        }
        AEDisposeDesc(&reply);
        newreply();
        const OSErr err = WEHandleTSMEvent(&e, &reply);
        AEDisposeDesc(&e);
        return err;
    }
    // Overwrites the descriptor without disposing of it, so a caller that already holds a reply
    // must dispose of it first.
    void newreply() {
        const AEAddressDesc target{typeNull, Handle()};
        EXPECT_EQ(AECreateAppleEvent(FOUR_CHAR_CODE("aevt"), FOUR_CHAR_CODE("ansr"), &target, -1, 0, &reply), noErr);
    }
    SInt16 hilite(SInt32 offset) {
        WERunAttributes run;
        _WEGetExtRunInfo(offset, &run, we);
        return run.runAttrs.tsTSMHilite;
    }
    // Both ends are -1 while nothing is being composed.
    std::pair<SInt32, SInt32> area() { return {werec(we)->inputAreaStart, werec(we)->inputAreaEnd}; }
    std::pair<SInt32, SInt32> selection() {
        SInt32 s, e;
        WEGetSelection(&s, &e, we);
        return {s, e};
    }
    AppleEvent reply{};
};

TEST_F(Inline, UnconfirmedTextAtTheCaret) {
    settext("abcd");
    WESetSelection(2, 2, we);
    // Ranges count from the start of the composed text, here offset 2. The first marks 2..5 with
    // style 2; the empty one with style 1 places the caret at 2 + 3 = 5.
    ASSERT_EQ(update("xyz", 0, {{0, 3, 2}, {3, 3, 1}}), noErr);
    EXPECT_EQ(text(), "abxyzcd");
    EXPECT_EQ(area(), std::make_pair(2, 5));
    EXPECT_EQ(selection(), std::make_pair(5, 5));
    EXPECT_EQ(hilite(2), 2);
    EXPECT_EQ(hilite(4), 2);
    // Offset 5 is the "c" after the area, which must stay unmarked.
    EXPECT_EQ(hilite(5), 0);
    // A second update replaces the whole unconfirmed text.
    ASSERT_EQ(update("XY", 0, {{0, 2, 4}, {1, 1, 1}}), noErr);
    EXPECT_EQ(text(), "abXYcd");
    EXPECT_EQ(area(), std::make_pair(2, 4));
    // The caret range 1..1 puts it inside the composed text, at 2 + 1.
    EXPECT_EQ(selection(), std::make_pair(3, 3));
    EXPECT_EQ(hilite(2), 4);
    check();
}

TEST_F(Inline, AFullConfirmationUndoesWithWhatWasTypedBefore) {
    settext("ab");
    WESetSelection(2, 2, we);
    ASSERT_EQ(WEKey('c', 0, we), noErr);
    ASSERT_EQ(update("xy", 0, {{0, 2, 2}}), noErr);
    ASSERT_EQ(update("XYZ", -1), noErr);
    EXPECT_EQ(text(), "abcXYZ");
    EXPECT_EQ(area(), std::make_pair(-1, -1));
    EXPECT_EQ(selection(), std::make_pair(6, 6));
    // One undo removes the confirmed text together with the "c" typed before it; the intermediate
    // "xy" does not come back as a step of its own.
    ASSERT_EQ(WEUndo(we), noErr);
    EXPECT_EQ(text(), "ab");
    check();
}

TEST_F(Inline, ConfirmingReplacesTheSelection) {
    settext("hello world");
    WESetSelection(0, 5, we);
    // Confirmed at once with no composition before it, so the text takes the place of the
    // selection and no area remains.
    ASSERT_EQ(update("bye", -1), noErr);
    EXPECT_EQ(text(), "bye world");
    EXPECT_EQ(area(), std::make_pair(-1, -1));
    ASSERT_EQ(WEUndo(we), noErr);
    EXPECT_EQ(text(), "hello world");
}

TEST_F(Inline, APartialConfirmationMovesTheAreasStart) {
    settext("");
    // The first two bytes are confirmed and the area shrinks to 2..4. The range 0..2 counts from
    // the unconfirmed part, so it marks offsets 2 and 3 and not "ab".
    ASSERT_EQ(update("abcd", 2, {{0, 2, 3}}), noErr);
    EXPECT_EQ(text(), "abcd");
    EXPECT_EQ(area(), std::make_pair(2, 4));
    EXPECT_EQ(hilite(2), 3);
    EXPECT_EQ(hilite(1), 0);
}

TEST_F(Inline, PositionsAndOffsets) {
    settext("abcdef");
    WESetSelection(3, 3, we);
    // Before any input: no area.
    {
        AppleEvent e = event(FOUR_CHAR_CODE("st2p"));
        const SInt32 offset = 0;
        EXPECT_EQ(AEPutParamPtr(&e, FOUR_CHAR_CODE("ofst"), typeSInt32, &offset, sizeof offset), noErr);
        EXPECT_EQ(WEHandleTSMEvent(&e, &reply), -1800);
        AEDisposeDesc(&e);
    }
    ASSERT_EQ(update("xyz", 0), noErr);  // the area is 3..6
    struct p2stcase {
        const char* name;
        // Vertical before horizontal, as in the points of the table below.
        Point where;
        SInt16 region;
        // Counted from the area's start in region 3 and from the text's start in region 2: at 6
        // pixels a character, 26 falls in character 4, which is 4 - 3 = 1, and 8 falls in
        // character 1. A negative value means that the offset is not checked.
        SInt32 offset;
    };
    // 6 pixels a character: 'y' (offset 4) spans 24..30.
    const p2stcase cases[] = {
        {"in the composed text: relative to the area", Point{5, 26}, 3, 1},
        {"in the text before it", Point{5, 8}, 2, 1},
        {"outside the view", Point{300, 400}, 1, -2},
    };
    for (const p2stcase& c : cases) {
        SCOPED_TRACE(c.name);
        AppleEvent e = event(FOUR_CHAR_CODE("p2st"));
        EXPECT_EQ(AEPutParamPtr(&e, FOUR_CHAR_CODE("cpos"), typeQDPoint, &c.where, sizeof c.where), noErr);
        AEDisposeDesc(&reply);
        newreply();
        ASSERT_EQ(WEHandleTSMEvent(&e, &reply), noErr);
        AEDisposeDesc(&e);
        SInt16 region = 0;
        SInt32 offset = 0;
        DescType type;
        Size actual;
        ASSERT_EQ(AEGetParamPtr(&reply, FOUR_CHAR_CODE("rgnc"), typeSInt16, &type, &region, 2, &actual), noErr);
        ASSERT_EQ(AEGetParamPtr(&reply, FOUR_CHAR_CODE("ofst"), typeSInt32, &type, &offset, 4, &actual), noErr);
        EXPECT_EQ(region, c.region);
        if (c.offset >= 0) {
            EXPECT_EQ(offset, c.offset);
        }
    }
    struct st2pcase {
        SInt32 offset;
        OSErr result;
        SInt16 h;
    };
    // Offsets are relative to the area 3..6: 0 lies at 3 * 6 = 18 pixels and 2 at 5 * 6 = 30. The
    // area's length, 3, is already refused, as is -1.
    const st2pcase positions[] = {{0, noErr, 18}, {2, noErr, 30}, {3, -1800, 0}, {-1, -1800, 0}};
    for (const st2pcase& c : positions) {
        SCOPED_TRACE(c.offset);
        AppleEvent e = event(FOUR_CHAR_CODE("st2p"));
        EXPECT_EQ(AEPutParamPtr(&e, FOUR_CHAR_CODE("ofst"), typeSInt32, &c.offset, sizeof c.offset), noErr);
        AEDisposeDesc(&reply);
        newreply();
        EXPECT_EQ(WEHandleTSMEvent(&e, &reply), c.result);
        AEDisposeDesc(&e);
        // Only a successful query has a position to read from the reply.
        if (c.result) continue;
        Point where{};
        DescType type;
        Size actual;
        ASSERT_EQ(AEGetParamPtr(&reply, FOUR_CHAR_CODE("gpos"), typeQDPoint, &type, &where, sizeof where, &actual),
                  noErr);
        EXPECT_EQ(where.h, c.h);
        SInt16 size = 0;
        ASSERT_EQ(AEGetParamPtr(&reply, FOUR_CHAR_CODE("ktps"), typeSInt16, &type, &size, 2, &actual), noErr);
        EXPECT_EQ(size, 10);
    }
    // Scrolled out of the view: -1801.
    LongRect view{0, 0, 240, 20};
    // The view is now 20 pixels wide, and offset 1 of the area lies at 4 * 6 = 24, valid but out
    // of sight. It gets a different error from an offset outside the area.
    WESetViewRect(&view, we);
    AppleEvent e = event(FOUR_CHAR_CODE("st2p"));
    const SInt32 offset = 1;
    EXPECT_EQ(AEPutParamPtr(&e, FOUR_CHAR_CODE("ofst"), typeSInt32, &offset, sizeof offset), noErr);
    EXPECT_EQ(WEHandleTSMEvent(&e, &reply), -1801);
    AEDisposeDesc(&e);
}

TEST_F(Inline, SelectedTextOtherClassesAndReadOnly) {
    settext("hello world");
    WESetSelection(6, 11, we);
    AppleEvent e = event(FOUR_CHAR_CODE("gtxt"));
    newreply();
    ASSERT_EQ(WEHandleTSMEvent(&e, &reply), noErr);
    AEDisposeDesc(&e);
    char buffer[16] = {};
    DescType type;
    Size actual = 0;
    ASSERT_EQ(AEGetParamPtr(&reply, FOUR_CHAR_CODE("kdat"), typeChar, &type, buffer, sizeof buffer, &actual), noErr);
    // The length comes from the reply, not from a terminating zero.
    EXPECT_EQ(std::string(buffer, std::size_t(actual)), "world");
    // The event id is a known one, but the class is not, and the class alone is enough for the
    // event to be declined.
    e = event(FOUR_CHAR_CODE("updt"), FOUR_CHAR_CODE("misc"));
    EXPECT_EQ(WEHandleTSMEvent(&e, &reply), -1708);
    AEDisposeDesc(&e);
    WEFeatureFlag(weFReadOnly, weBitSet, we);
    // The update is refused before it touches the text.
    EXPECT_EQ(update("x", -1), weReadOnlyErr);
    EXPECT_EQ(text(), "hello world");
}

TEST_F(Inline, WithoutAutoScrollAnUpdateNeverScrolls) {
    std::string lines;
    for (int i = 0; i < 60; ++i) lines += "line\r";
    settext(lines);
    LongRect view{0, 0, 40, 300};
    WESetViewRect(&view, we);
    WESetSelection(SInt32(lines.size()), SInt32(lines.size()), we);
    LongRect before;
    // Taken after the caret was placed, so any scrolling done by that is already included.
    WEGetDestRect(&before, we);
    WEFeatureFlag(weFAutoScroll, weBitClear, we);
    ASSERT_EQ(update("abc", 0), noErr);
    LongRect after;
    WEGetDestRect(&after, we);
    EXPECT_EQ(after.top, before.top);
    // The update must also leave the flag as it found it, still off.
    EXPECT_EQ(WEFeatureFlag(weFAutoScroll, weBitTest, we), 0);
    // With it on, the update scrolls the composed text into view.
    WEFeatureFlag(weFAutoScroll, weBitSet, we);
    ASSERT_EQ(update("abcd", 0), noErr);
    WEGetDestRect(&after, we);
    // Scrolling down to the caret moves the text up, so the top of its rectangle gets smaller.
    EXPECT_LT(after.top, before.top);
}

} // namespace
