// A drop on a pointer-tool card window asks the card's "mouseDrop" handler
// first: its verdict words, its result and its errors decide whether the
// drop is taken before any built-in action.
#include "tests/script/enginefixture.h"

#include "clipboard/draghandlers.h"
#include "clipboard/dragstate.h"
#include "platform/drag.h"
#include "shell/windowlist.h"

#include <string>

namespace {

// Each test gives the card a mouseDrop script, carries a drag holding the two bytes "hi" into the
// card window and drops it, then looks at the receive handler's answer and at the globals the drop
// leaves. SetUp makes the window a pointer-tool one with messages unlocked, since the card is
// asked only then. The tracking calls must come before the receive call. The drag state is shared
// by the whole process, so it is reset before and after each test.
class DropProtocol : public EngineTest {
protected:
    DragRef drag;
    void SetUp() override {
        EngineTest::SetUp();
        veldrag::reset();
        windloc w;
        ASSERT_TRUE(getwind(standinworld::window(), &w));
        w.tool = 601;
        ASSERT_TRUE(putwind(standinworld::window(), &w));
        mainglobals.allowautoflavors = 1;
        mainglobals.lockmessages = 0;
        ASSERT_EQ(NewDrag(&drag), noErr);
        ASSERT_EQ(AddDragItemFlavor(drag, DragItemRef(1), FOUR_CHAR_CODE("TEXT"), "hi", 2, 0), noErr);
    }
    void TearDown() override {
        DisposeDrag(drag);
        clearDragVars();
        veldrag::reset();
        EngineTest::TearDown();
    }
    // Tracks the drag into the card window and drops it there.
    OSErr drop(const std::string& script) {
        standinworld::setscript(hiercard, script.c_str());
        const WindowRef window = standinworld::window();
        (void)MyDefaultTrackingHandler(kDragTrackingEnterHandler, window, nullptr, drag);
        (void)MyDefaultTrackingHandler(kDragTrackingEnterWindow, window, nullptr, drag);
        return MyDefaultReceiveHandler(window, nullptr, drag);
    }
};

TEST_F(DropProtocol, VerdictsOfTheCardsHandler) {
    struct row {
        const char* handler;
        OSErr answer;
    } rows[] = {
        {"on mouseDrop\rignore drop\rend mouseDrop\r", noErr},
        {"on mouseDrop\rignore\rend mouseDrop\r", noErr},
        {"on mouseDrop\rreturn true\rend mouseDrop\r", noErr},
        {"on mouseDrop\rrefuse drop\rend mouseDrop\r", dragNotAcceptedErr},
        {"on mouseDrop\rexit to top\rend mouseDrop\r", dragNotAcceptedErr},
    };
    // All rows drop the same drag on the same window, so a row that left state behind would
    // disturb the next one.
    for (const row& r : rows) {
        EXPECT_EQ(drop(r.handler), r.answer) << r.handler;
        // Every drop ends with the drag state cleared.
        EXPECT_EQ(mainglobals.dropping, 0) << r.handler;
        EXPECT_EQ(mainglobals.dropflag3128, 0) << r.handler;
        EXPECT_FALSE(mainglobals.curdrag) << r.handler;
        EXPECT_EQ(gDrag.targetidx, -1) << r.handler;
    }
}

TEST_F(DropProtocol, AScriptErrorRefusesTheDrop) {
    EXPECT_EQ(drop("on mouseDrop\rthrow 321\rend mouseDrop\r"), dragNotAcceptedErr);
    EXPECT_EQ(mainglobals.dropping, 0);
}

TEST_F(DropProtocol, VerdictWordsOutsideADropEndNothing) {
    standinworld::setscript(hiercard, "on test\rglobal n\rignore drop\rput 1 into n\rend test\r");
    // The statement after the verdict word must still run: n becomes 1 and the message ends
    // without an error.
    EXPECT_EQ(send("test"), 0);
    EXPECT_EQ(global("n"), "1");
}

TEST_F(DropProtocol, OtherToolsRefuseWithoutAsking) {
    windloc w;
    ASSERT_TRUE(getwind(standinworld::window(), &w));
    // This replaces the 601 from SetUp. The handler would accept the drop if it ran, so both the
    // refusal and the unset global show that it was not asked.
    w.tool = 700;
    ASSERT_TRUE(putwind(standinworld::window(), &w));
    EXPECT_EQ(drop("on mouseDrop\rglobal asked\rput 1 into asked\rignore drop\rend mouseDrop\r"),
              dragNotAcceptedErr);
    EXPECT_EQ(global("asked"), "<none>");
}

} // namespace
