// The open and close message sequences of opening windows, going between
// cards, windows and projects, closing and quitting, with the stops when a
// handler goes elsewhere.
#include "tests/card/cardworld.h"

#include "externals/externalservices.h"
#include "platform/windows.h"

namespace {

using namespace cardtest;

// The tests compare the messages logged since the last takelog(), which also empties the log. A
// takelog() call whose result is dropped therefore discards the messages of opening Tour, so the
// next comparison holds just those of the step under test.
class Sequences : public CardWorld {};

// startUp and openProject go out before the first window's own messages, and the order runs from
// the outside in: project, window, background, card. The second window of the same project starts
// at openWindow.
TEST_F(Sequences, OpeningTheFirstWindowAfterLaunch) {
    ASSERT_EQ(opentour(), 0);
    EXPECT_EQ(takelog(), "startUp;openProject;openWindow Tour;openBackground A;openCard One;");
    EXPECT_EQ(mainglobals.windcount, 1);
    EXPECT_EQ(mainglobals.curwind.cardpos, 1);
    EXPECT_EQ(mainglobals.curwind.tool, 100);
    EXPECT_TRUE(IsWindowVisible(mainglobals.curwind.window));
    EXPECT_EQ(windowname(), "Tour");
    EXPECT_EQ(mainglobals.startup, 0);

    // A second window of the same project: no startUp, no openProject.
    ASSERT_EQ(run("open window \"Second\""), 0);
    EXPECT_EQ(takelog(), "openWindow Second;openBackground C;openCard TwoOne;");
    SInt32 found = 0;
    // Adding up the window ids checks which windows are listed without relying on their order: ids
    // 1 and 2 give 3 whichever comes first.
    for (SInt16 i = 0; i < mainglobals.windcount; ++i) found += derefas<windloc>(mainglobals.windlist)[i].windid;
    EXPECT_EQ(mainglobals.windcount, 2);
    EXPECT_EQ(found, 1 + 2);
}

// The background messages are sent just when the background changes. One, Two and Five lie on A,
// Three and Four on B, so going from One to Two sends card messages alone, while Two to Three
// closes A and opens B between them.
TEST_F(Sequences, GoingBetweenCards) {
    ASSERT_EQ(opentour(), 0);
    takelog();
    const struct {
        const char* words;
        SInt32 cardpos;
        const char* log;
    } cases[] = {
        {"next card", 2, "closeCard One;openCard Two;"},
        {"next card", 3, "closeCard Two;closeBackground A;openBackground B;openCard Three;"},
        {"prev card", 2, "closeCard Three;closeBackground B;openBackground A;openCard Two;"},
        {"last card", 5, "closeCard Two;openCard Five;"},
        {"first card", 1, "closeCard Five;openCard One;"},
        {"card \"Four\"", 4, "closeCard One;closeBackground A;openBackground B;openCard Four;"},
        {"card 3", 3, "closeCard Four;openCard Three;"},
        {"card id 105", 5, "closeCard Three;closeBackground B;openBackground A;openCard Five;"},
        {"this card", 5, ""},
        {"next card", 1, "closeCard Five;openCard One;"},
    };
    // The rows form one journey: each starts on the card where the row before ended, so they can't
    // be reordered or removed singly. The last "next card" starts on card 5 and wraps round to
    // card 1.
    for (const auto& c : cases) {
        EXPECT_EQ(go(c.words), 0) << c.words;
        EXPECT_EQ(mainglobals.curwind.cardpos, c.cardpos) << c.words;
        EXPECT_EQ(takelog(), c.log) << c.words;
    }
    // The window's records follow the card.
    EXPECT_EQ(mainglobals.curwind.cardid, 101);
    EXPECT_EQ(mainglobals.curwind.backid, 200);
    EXPECT_EQ(mainglobals.windcount, 1);
}

// These statements also run as one journey, so "go prev card" gives 2 because the row before it
// ended on card 3.
TEST_F(Sequences, ScriptsGoWithTheGoCommand) {
    ASSERT_EQ(opentour(), 0);
    takelog();
    const struct {
        const char* statement;
        SInt32 cardpos;
    } cases[] = {
        {"go next", 2},       {"go to last card", 5}, {"go first", 1},  {"go to card \"Three\"", 3},
        {"go prev card", 2},  {"go third card", 3},   {"go card 4", 4}, {"go to this card", 4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.statement), 0) << c.statement;
        EXPECT_EQ(mainglobals.curwind.cardpos, c.cardpos) << c.statement;
    }
    // The window has five cards, so card 9 can't be found: the statement returns an error and the
    // window stays on card 4, where the last row left it.
    EXPECT_EQ(run("go to card 9"), 51);
    EXPECT_EQ(mainglobals.curwind.cardpos, 4);
}

TEST_F(Sequences, GoingToTheCurrentCardSendsNothingAndResetsTheTool) {
    ASSERT_EQ(opentour(), 0);
    takelog();
    mainglobals.curwind.tool = 601;
    // curwind is a copy of the window's entry, so a change made to it is also stored with putwind;
    // otherwise the two would differ on the tool.
    putwind(mainglobals.curwind.window, &mainglobals.curwind);
    EXPECT_EQ(go("card 1"), 0);
    EXPECT_EQ(takelog(), "");
    EXPECT_EQ(mainglobals.curwind.tool, 100);
    // Another card keeps the tool.
    mainglobals.curwind.tool = 601;
    putwind(mainglobals.curwind.window, &mainglobals.curwind);
    EXPECT_EQ(go("card 2"), 0);
    EXPECT_EQ(mainglobals.curwind.tool, 601);
}

TEST_F(Sequences, GoingToAnotherWindowReplacesTheCurrentOne) {
    ASSERT_EQ(opentour(), 0);
    takelog();
    // The window and the card stamp are noted before the go, because it replaces curwind with the
    // record of the new window.
    const WindowRef before = mainglobals.curwind.window;
    const UInt32 cardstamp = mainglobals.curwind.cardstamp;
    EXPECT_EQ(go("card 2 of window \"Second\""), 0);
    EXPECT_EQ(takelog(), "closeCard One;closeBackground A;closeWindow Tour;openWindow Second;openBackground C;"
                         "openCard TwoTwo;");
    EXPECT_EQ(mainglobals.windcount, 1);
    EXPECT_FALSE(IsValidWindowPtr(before));
    EXPECT_NE(mainglobals.curwind.cardstamp, cardstamp);
    EXPECT_EQ(mainglobals.curwind.windid, 2);
    // The list's one entry and curwind must name the same new window, with nothing left of the
    // closed one.
    EXPECT_EQ(derefas<windloc>(mainglobals.windlist)[0].window, mainglobals.curwind.window);
    EXPECT_EQ(windowname(), "Second");
}

TEST_F(Sequences, GoingToAnotherProject) {
    ASSERT_EQ(opentour(), 0);
    takelog();
    const std::string far = "card \"Farther\" of project \"" + otherpath().string() + "\"";
    EXPECT_EQ(go(far), 0);
    // The old project is closed completely before the new one opens, so closeProject comes ahead
    // of openProject.
    EXPECT_EQ(takelog(), "closeCard One;closeBackground A;closeWindow Tour;closeProject;openProject;openWindow Far;"
                         "openBackground D;openCard Farther;");
    EXPECT_EQ(mainglobals.windcount, 1);
    EXPECT_EQ(mainglobals.curwind.cardpos, 2);
    // Tour was closed with its last window.
    int projects = 0;
    for (starfile* p = mainglobals.projlist; p; p = p->next) ++projects;
    EXPECT_EQ(projects, 1);
}

// The go to Two is still running when Two's openCard handler goes to Four. The inner go sends its
// whole sequence, from closeCard Two to openCard Four, and the outer one then returns statmoved
// instead of 0 and sends nothing more.
TEST_F(Sequences, AHandlerThatGoesElsewhereStopsTheSequence) {
    addtohandler("Two", "openCard", "  go to card 4");
    ASSERT_EQ(opentour(), 0);
    takelog();
    EXPECT_EQ(go("next card"), statmoved);
    EXPECT_EQ(takelog(), "closeCard One;openCard Two;closeCard Two;closeBackground A;openBackground B;openCard Four;");
    EXPECT_EQ(mainglobals.curwind.cardpos, 4);
    // The go command counts it as done.
    EXPECT_EQ(run("go to card 2"), 0);
    EXPECT_EQ(mainglobals.curwind.cardpos, 4);
}

// The handler runs before any card has been announced. The log therefore has closeCard One and
// closeBackground A without their open messages, as the handler's go leaves a card that was
// already current.
TEST_F(Sequences, OpenWindowStopsWhenOpenWindowGoesElsewhere) {
    addtohandler("Tour", "openWindow", "  go to card 3");
    write();
    EXPECT_EQ(open(tourpath()), 0);  // lowopen counts the stop as done while a window is open
    EXPECT_EQ(takelog(), "startUp;openProject;openWindow Tour;closeCard One;closeBackground A;openBackground B;"
                         "openCard Three;");
    EXPECT_EQ(mainglobals.curwind.cardpos, 3);
}

TEST_F(Sequences, ACloseCardHandlerThatGoesElsewhereKeepsTheWindowOpen) {
    // The global lets the handler go elsewhere once. Its own go sends closeCard to One again, and
    // that second call finds went filled and does nothing; this is why closeCard One is logged
    // twice.
    addtohandler("One", "closeCard", "  global went\r  if went is empty then\r    put 1 into went\r    go to card 2\r  end if");
    ASSERT_EQ(opentour(), 0);
    takelog();
    EXPECT_EQ(closewindow(), statmoved);
    EXPECT_EQ(mainglobals.windcount, 1);
    EXPECT_EQ(mainglobals.curwind.cardpos, 2);
    EXPECT_EQ(takelog(), "quitVelmora;closeCard One;closeCard One;openCard Two;");
}

TEST_F(Sequences, QuittingWithTheLastWindow) {
    ASSERT_EQ(opentour(), 0);
    takelog();
    // The status starts at -1 so that a close that returns without throwing isn't taken for an end
    // with status 0.
    int status = -1;
    try {
        (void)closewindow();  // closing the last window ends the player: it throws
    } catch (const ended& e) {
        status = e.status;
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(takelog(), "quitVelmora;closeCard One;closeBackground A;closeWindow Tour;closeProject;");
    EXPECT_EQ(mainglobals.windcount, 0);
}

// A cancelled quit counts as done: closewindow returns 0, not statmoved, and no close message
// follows quitVelmora.
TEST_F(Sequences, AQuitVelmoraHandlerCancelsTheQuit) {
    addtohandler("project", "quitVelmora", "  exit to velmora");
    ASSERT_EQ(opentour(), 0);
    takelog();
    EXPECT_EQ(closewindow(), 0);
    EXPECT_EQ(takelog(), "quitVelmora;");
    EXPECT_EQ(mainglobals.windcount, 1);
    EXPECT_TRUE(IsWindowVisible(mainglobals.curwind.window));
}

// Choosing Quit (the quit request) when a handler cancels: cancelled once,
// and the player goes on. The handler gives in after 20 tries, so that a
// player that asks again and again ends instead of running for ever.
TEST_F(Sequences, ACancelledQuitRequestIsCancelledOnce) {
    addtohandler("project", "quitVelmora", "  global tries\r  add 1 to tries\r  if tries < 20 then exit to velmora");
    ASSERT_EQ(opentour(), 0);
    takelog();
    EventRecord quit{};
    quit.what = kHighLevelEvent;
    quit.message = FOUR_CHAR_CODE("aevt");
    // A high-level event carries its event class in message and its event ID in where. The ID is
    // split in two: "quit" is 0x71756974, so v takes 0x7175 and h takes 0x6974.
    quit.where.v = SInt16(FOUR_CHAR_CODE("quit") >> 16);
    quit.where.h = SInt16(FOUR_CHAR_CODE("quit") & 0xFFFF);
    // This variable hides the exception type of the same name, which is why the catch below has to
    // write "struct ended".
    int ended = 0;
    try {
        EXPECT_EQ(doapplevent(&quit), noErr);
    } catch (const struct ended&) {
        ended = 1;
    }
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(takelog(), "quitVelmora;");
    EXPECT_EQ(mainglobals.windcount, 1);
}

TEST_F(Sequences, CloseProjectOnlyWithTheProjectsLastWindow) {
    ASSERT_EQ(opentour(), 0);
    ASSERT_EQ(run("open window \"Second\""), 0);
    // The statement ran in Tour's card; the front window becomes current as
    // its activation would make it.
    ASSERT_TRUE(getwind(FrontWindow(), &mainglobals.curwind));
    EXPECT_EQ(windowname(), "Second");
    takelog();
    // Tour is still open, so closing Second returns normally and sends neither quitVelmora nor
    // closeProject; Tour then becomes the current window.
    EXPECT_EQ(closewindow(), 0);
    EXPECT_EQ(takelog(), "closeCard TwoOne;closeBackground C;closeWindow Second;");
    EXPECT_EQ(mainglobals.windcount, 1);
    EXPECT_EQ(windowname(), "Tour");
    EXPECT_THROW((void)closewindow(), ended);
    EXPECT_EQ(takelog(), "quitVelmora;closeCard One;closeBackground A;closeWindow Tour;closeProject;");
}

// Locking the messages silences the handlers but not the moves: the window, the card and the list
// of recent cards change as usual.
TEST_F(Sequences, LockedMessagesStillChangeTheCard) {
    ASSERT_EQ(opentour(), 0);
    takelog();
    mainglobals.lockmessages = 1;
    EXPECT_EQ(go("card 3"), 0);
    EXPECT_EQ(go("window \"Second\""), 0);
    mainglobals.lockmessages = 0;
    EXPECT_EQ(takelog(), "");
    EXPECT_EQ(mainglobals.curwind.windid, 2);
    // The places visited are card One, card Three and the card in Second, so at least three
    // entries are expected, with the newest at index 0.
    ASSERT_GE(entries(mainglobals.recent).size(), 3u);
    EXPECT_EQ(entries(mainglobals.recent)[0], here());
}

TEST_F(Sequences, ReopeningAWindowOnAnotherCardMovesIt) {
    ASSERT_EQ(opentour(), 0);
    ASSERT_EQ(run("open window \"Second\""), 0);
    takelog();
    // Window 1 is open on card 1: opening it at card 4 leaves One and opens Four.
    ASSERT_EQ(run("open card 4 of window \"Tour\""), 0);
    EXPECT_EQ(takelog(), "closeCard One;closeBackground A;openBackground B;openCard Four;");
    // Tour becomes current again although Second was opened after it, and the count stays at 2
    // because its window is used again.
    EXPECT_EQ(mainglobals.curwind.windid, 1);
    EXPECT_EQ(mainglobals.curwind.cardpos, 4);
    EXPECT_EQ(mainglobals.windcount, 2);
    // Already there: nothing is sent.
    ASSERT_EQ(run("open card 4 of window \"Tour\""), 0);
    EXPECT_EQ(takelog(), "");
}

} // namespace
