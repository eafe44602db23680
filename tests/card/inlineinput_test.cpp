// Inline input in an open field, replayed headless: the host's input method
// composes and confirms through the text-services document of the field's
// record, whose events reach the engine's installed handlers.
#include "tests/card/headlessworld.h"

#include "card/tools.h"
#include "host/headless.h"
#include "platform/appleevents.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/textservices.h"
#include "render/spot.h"
#include "textengine/we.h"
#include "textengine/wehooks.h"
#include "textengine/weprivate.h"

namespace {

using namespace cardtest;

Point pt(int h, int v) { return Point{SInt16(v), SInt16(h)}; }

class InlineInput : public HeadlessCardWorld {
protected:
    void SetUp() override {
        HeadlessCardWorld::SetUp();
        mainglobals.allowtsm = 1;
        ASSERT_EQ(WEInstallTSMHandlers(), noErr);
        tour.windows[0].cards[0].parts.push_back(pb::part{2, 1, "F", "", "abcd", 300});
        ASSERT_EQ(opentour(), 0);
        spot s = getspot(mainglobals.curwind.cardspots, 0);
        s.rect = Rect{10, 10, 110, 300};
        s.flags &= ~(spotlocktext | spotdontwrap);
        putspot(mainglobals.curwind.cardspots, 0, s);
        // Opened with a click past its text; the caret goes after "ab".
        host->click(toglobal(pt(250, 90)));
        host->pump(0);
        ASSERT_EQ(handletools(pt(250, 90), pt(250, 90), 0), 0);
        run();
        ASSERT_TRUE(mainglobals.fieldwe);
        we = mainglobals.fieldwe;
        ASSERT_TRUE(werec(we)->tsmDocument);
        ASSERT_EQ(veltextservices::activedocument(), werec(we)->tsmDocument);
        WESetSelection(2, 2, we);
    }
    void TearDown() override {
        EXPECT_EQ(WERemoveTSMHandlers(), noErr);
        mainglobals.allowtsm = 0;
        HeadlessCardWorld::TearDown();
    }
    void run() {
        while (!host->finished()) host->pump(0);
    }
    std::string text() {
        Handle h = WEGetText(we);
        return std::string(reinterpret_cast<const char*>(derefread(h)), std::size_t(GetHandleSize(h)));
    }
    std::pair<SInt32, SInt32> area() { return {werec(we)->inputAreaStart, werec(we)->inputAreaEnd}; }
    std::pair<SInt32, SInt32> selection() {
        SInt32 s, e;
        WEGetSelection(&s, &e, we);
        return {s, e};
    }
    SInt16 hilite(SInt32 offset) {
        WERunAttributes run;
        _WEGetExtRunInfo(offset, &run, we);
        return run.runAttrs.tsTSMHilite;
    }
    // A 'p2st' or 'st2p' event of the field's document, dispatched as the
    // input method sends it.
    OSErr ask(AEEventID id, AEKeyword key, DescType type, const void* data, Size size, AppleEvent* reply) {
        AppleEvent e{};
        const AEAddressDesc self{typeNull, Handle()};
        EXPECT_EQ(AECreateAppleEvent(FOUR_CHAR_CODE("tsvc"), id, &self, -1, 0, &e), noErr);
        EXPECT_EQ(AECreateAppleEvent(FOUR_CHAR_CODE("aevt"), FOUR_CHAR_CODE("ansr"), &self, -1, 0, reply), noErr);
        const SInt32 ref = SInt32(we.id);
        EXPECT_EQ(AEPutParamPtr(&e, FOUR_CHAR_CODE("refc"), typeSInt32, &ref, sizeof ref), noErr);
        EXPECT_EQ(AEPutParamPtr(&e, key, type, data, size), noErr);
        const OSErr err = AEDispatchEvent(&e, reply);
        AEDisposeDesc(&e);
        return err;
    }

    WEReference we;
};

TEST_F(InlineInput, ThreeUnconfirmedBytesAtTheCaret) {
    host->compose("xyz", 3);
    run();
    EXPECT_EQ(text(), "abxyzcd");
    EXPECT_EQ(area(), std::make_pair(2, 5));
    EXPECT_EQ(selection(), std::make_pair(5, 5));
    for (SInt32 offset : {2, 3, 4}) EXPECT_EQ(hilite(offset), 2) << offset;
    EXPECT_EQ(hilite(5), 0);
}

TEST_F(InlineInput, AConfirmationUndoesWithWhatWasTypedBefore) {
    ASSERT_EQ(WEKey('q', 0, we), noErr);
    std::string error;
    ASSERT_TRUE(host->load("compose 1 st\ncompose 2 stu\ncommit STU\n", ".", &error)) << error;
    run();
    EXPECT_EQ(text(), "abqSTUcd");
    EXPECT_EQ(area(), std::make_pair(-1, -1));
    EXPECT_EQ(selection(), std::make_pair(6, 6));
    EXPECT_EQ(hilite(3), 0);
    ASSERT_EQ(WEUndo(we), noErr);
    EXPECT_EQ(text(), "abcd");
}

TEST_F(InlineInput, AnUpdateReplacesTheUnconfirmedTextAndAnotherEditConfirmsIt) {
    host->compose("xyz", 3);
    host->compose("w", 0);
    run();
    EXPECT_EQ(text(), "abwcd");
    EXPECT_EQ(area(), std::make_pair(2, 3));
    EXPECT_EQ(selection(), std::make_pair(2, 2));
    // Any other edit confirms the running input first.
    WEStopInlineSession(we);
    EXPECT_EQ(area(), std::make_pair(-1, -1));
    EXPECT_EQ(text(), "abwcd");
    EXPECT_FALSE(veltextservices::composing());
}

TEST_F(InlineInput, PositionsAndOffsetsOfTheArea) {
    AppleEvent reply{};
    SInt32 offset = 0;
    // Nothing composed yet.
    EXPECT_EQ(ask(FOUR_CHAR_CODE("st2p"), FOUR_CHAR_CODE("ofst"), typeSInt32, &offset, 4, &reply), -1800);
    AEDisposeDesc(&reply);
    host->compose("xyz", 3);
    run();
    LongPoint p;
    SInt16 height;
    WEGetPoint(4, 1, &p, &height, we);
    Point global = toglobal(Point{SInt16(p.v + height / 2), SInt16(p.h + 1)});
    ASSERT_EQ(ask(FOUR_CHAR_CODE("p2st"), FOUR_CHAR_CODE("cpos"), typeQDPoint, &global, sizeof global, &reply), noErr);
    DescType type;
    Size size;
    SInt16 region = 0;
    EXPECT_EQ(AEGetParamPtr(&reply, FOUR_CHAR_CODE("rgnc"), typeSInt16, &type, &region, 2, &size), noErr);
    EXPECT_EQ(AEGetParamPtr(&reply, FOUR_CHAR_CODE("ofst"), typeSInt32, &type, &offset, 4, &size), noErr);
    EXPECT_EQ(region, 3);
    EXPECT_EQ(offset, 2);  // 'z', third of the area
    AEDisposeDesc(&reply);
    offset = 7;  // past the area
    EXPECT_EQ(ask(FOUR_CHAR_CODE("st2p"), FOUR_CHAR_CODE("ofst"), typeSInt32, &offset, 4, &reply), -1800);
    AEDisposeDesc(&reply);
}

} // namespace
