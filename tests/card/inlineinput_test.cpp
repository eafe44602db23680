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
#include "tests/support/playerprocess.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/testsupport.h"

#include <filesystem>
#include <fstream>
#include <string>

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

// The player run headless: a script's edit or restyling of a chunk of the
// open field while a composition is open there confirms the composition and
// acts on the chunk it names, offsets counted in the text with the composed
// bytes. "abc" is composed after "hello" of "hello world|two" (char 6 is its
// "a"), in a field of plain text and in one that allows objects. Shown: the
// text and the styles of chars 1 and 7.
TEST(InlineInputInThePlayer, AScriptsChangeOfAChunkConfirmsTheCompositionAndActsOnTheChunk) {
    const struct {
        const char* change;
        const char* shown;
        bool objectsonly;  // paragraph formats: a field that allows objects
    } cases[] = {
        {"put \"Q\" into char 1 of card field 1", "Qelloabc world|two/plain,plain", false},
        {"put \"Q\" before char 1 of card field 1", "Qhelloabc world|two/plain,plain", false},
        {"put \"Q\" after char 11 of card field 1", "helloabc woQrld|two/plain,plain", false},
        {"put \"Q\" into char 7 of card field 1", "helloaQc world|two/plain,plain", false},
        {"delete char 1 of card field 1", "elloabc world|two/plain,plain", false},
        {"delete char 6 to 8 of card field 1", "hello world|two/plain,plain", false},
        {"set the textStyle of char 1 of card field 1 to bold", "helloabc world|two/bold,plain", false},
        {"set the textStyle of char 7 to 8 of card field 1 to italic", "helloabc world|two/plain,italic", false},
        {"set the leftIndent of line 2 of card field 1 to 20\r"
         "  put the leftIndent of line 1 of card field 1 && the leftIndent of line 2 of card field 1",
         "0 20\nhelloabc world|two/plain,plain", true},
    };
    for (const bool objects : {false, true}) {
        SCOPED_TRACE(objects ? "allowing objects" : "plain text");
        // Key f1 gives the field its plain text again with the insertion
        // point after "hello"; key fN + 1 makes the change of row N and shows
        // the field.
        std::string script = "on functionKey n\r  if n is 1 then\r"
                             "    put \"hello world\" & return & \"two\" into card field 1\r"
                             "    set the textStyle of card field 1 to plain\r"
                             "    select after char 5 of card field 1\r    exit functionKey\r  end if\r";
        std::string steps;
        std::string expected;
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            if (cases[i].objectsonly && !objects) continue;
            script += "  if n is " + std::to_string(i + 2) + " then\r  " + cases[i].change + "\r  end if\r";
            steps += "key f1\ncompose 3 abc\nkey f" + std::to_string(i + 2) + "\n";
            expected += std::string(cases[i].shown) + "\n";
        }
        script += "  put replace(card field 1, return, \"|\") & \"/\" & the textStyle of char 1 of card field 1 & "
                  "\",\" & the textStyle of char 7 of card field 1\rend functionKey\r";
        testsupport::TempDir dir;
        prepareglobals(0, nullptr);
        ASSERT_EQ(pb::write(dir / "Compose.vl45", pb::onecard({pb::part{2, 1, "F", "", "", 300}}, script)), noErr);
        releaseglobals();
        std::ofstream(dir / "steps.txt") << steps;
        EXPECT_EQ(testsupport::runheadless(dir.path(),
                                           {"--messages", "--script", "steps.txt", "Compose.vl45",
                                            "set the rect of card field 1 to 20,20,300,120",
                                            std::string("set the allowObjects of card field 1 to ") +
                                                (objects ? "true" : "false"),
                                            "set the allowTextServices to true", "set the allowInline to true"}),
                  expected + "exit 0\n");
    }
}

} // namespace
