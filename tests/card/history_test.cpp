// The card history: the list primitives on damaged and long lists, the recent
// list as cards are shown, going back and forth, and push and pop.
#include "tests/card/cardworld.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace cardtest;

Handle text(const std::string& s) {
    Handle h;
    EXPECT_EQ(PtrToHand(s.data(), &h, Size(s.size())), noErr);
    return h;
}

std::string textof(Handle h) {
    return h ? std::string(reinterpret_cast<const char*>(deref(h)), std::size_t(GetHandleSize(h))) : "<null>";
}

// A list built from raw bytes.
Handle rawlist(std::initializer_list<UInt8> bytes) {
    Handle h = NewHandle(Size(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), deref(h));
    return h;
}

TEST(HistoryList, InsertAndCutKeepNewestFirst) {
    Handle list = NewHandle(0);
    for (const char* s : {"first", "second", ""}) {
        Handle t = text(s);
        handinsert(list, t);
        DisposeHandle(t);
    }
    EXPECT_EQ(GetHandleSize(list), Size(2 + 0 + 2 + 6 + 2 + 5));
    for (const char* want : {"", "second", "first"}) {
        Handle out;
        handcut(list, &out);
        EXPECT_EQ(textof(out), want);
        DisposeHandle(out);
    }
    Handle none;
    handcut(list, &none);
    EXPECT_FALSE(none);
    // Texts over 65535 bytes are not kept.
    Handle big = NewHandleClear(65536);
    handinsert(list, big);
    EXPECT_EQ(GetHandleSize(list), 0);
    DisposeHandle(big);
    DisposeHandle(list);
}

TEST(HistoryList, DamagedEntriesEmptyTheList) {
    const UInt16 toolong = 9;
    Handle list = rawlist({0, 0, 'a', 'b'});
    std::memcpy(deref(list), &toolong, 2);
    Handle out;
    handcut(list, &out);
    EXPECT_FALSE(out);
    EXPECT_EQ(GetHandleSize(list), 0);
    // A single stray byte is no entry either.
    Handle stray = rawlist({7});
    handcut(stray, &out);
    EXPECT_FALSE(out);
    EXPECT_EQ(GetHandleSize(stray), 0);
    DisposeHandle(list);
    DisposeHandle(stray);
}

TEST(HistoryList, ALongListLosesItsOldestEntryPerInsertion) {
    Handle list = NewHandle(0);
    Handle entry = text(std::string(98, 'x'));  // 100 bytes with its length word
    for (int i = 0; i < 101; ++i) {
        limitlist(list);
        handinsert(list, entry);
    }
    // Over the limit only once 101 entries were in: one went.
    EXPECT_EQ(GetHandleSize(list), 10100);
    limitlist(list);
    EXPECT_EQ(GetHandleSize(list), 10000);
    limitlist(list);
    EXPECT_EQ(GetHandleSize(list), 10000);
    DisposeHandle(entry);
    DisposeHandle(list);
}

class History : public CardWorld {};

TEST_F(History, EveryCardShownIsRecentOnce) {
    ASSERT_EQ(opentour(), 0);
    const std::string one = here();
    EXPECT_EQ(entries(mainglobals.recent), std::vector<std::string>{one});
    ASSERT_EQ(go("card 2"), 0);
    const std::string two = here();
    ASSERT_EQ(go("card 2"), 0);  // the same card again adds nothing
    EXPECT_EQ(entries(mainglobals.recent), (std::vector<std::string>{two, one}));
    EXPECT_NE(two.find("card ID 102 of window ID 100 of project \""), std::string::npos) << two;

    // The recent card is the newest entry, once there are two.
    Handle recent;
    getrecent(&recent);
    EXPECT_EQ(textof(recent), two);
    DisposeHandle(recent);

    // lockRecent (global or the window's flag) keeps cards out.
    mainglobals.lockrecent = 1;
    ASSERT_EQ(go("card 3"), 0);
    mainglobals.lockrecent = 0;
    windrec w = windowrecord(mainglobals.curwind);
    w.flags |= windlockrecent;
    storewindowrecord(mainglobals.curwind, w);
    ASSERT_EQ(go("card 4"), 0);
    EXPECT_EQ(entries(mainglobals.recent).size(), 2u);
}

TEST_F(History, BackAndForth) {
    ASSERT_EQ(opentour(), 0);
    // With one card visited going back does nothing.
    EXPECT_EQ(run("go back"), 0);
    EXPECT_EQ(mainglobals.curwind.cardpos, 1);
    EXPECT_EQ(entries(mainglobals.recent).size(), 1u);

    ASSERT_EQ(go("card 2"), 0);
    ASSERT_EQ(go("card 4"), 0);
    takelog();
    const struct {
        const char* statement;
        SInt32 cardpos;
        const char* log;
    } cases[] = {
        {"go back", 2, "closeCard Four;closeBackground B;openBackground A;openCard Two;"},
        {"go back", 1, "closeCard Two;openCard One;"},
        {"go back", 1, ""},
        {"go forth", 2, "closeCard One;openCard Two;"},
        {"go forth", 4, "closeCard Two;closeBackground A;openBackground B;openCard Four;"},
        {"go forth", 4, ""},
        {"go recent card", 2, "closeCard Four;closeBackground B;openBackground A;openCard Two;"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.statement), 0) << c.statement;
        EXPECT_EQ(mainglobals.curwind.cardpos, c.cardpos) << c.statement;
        EXPECT_EQ(takelog(), c.log) << c.statement;
    }
}

TEST_F(History, BackReturnsAcrossWindows) {
    ASSERT_EQ(opentour(), 0);
    ASSERT_EQ(go("card 3"), 0);
    ASSERT_EQ(go("window \"Second\""), 0);
    EXPECT_EQ(mainglobals.curwind.windid, 2);
    EXPECT_EQ(run("go back"), 0);
    EXPECT_EQ(mainglobals.curwind.windid, 1);
    EXPECT_EQ(mainglobals.curwind.cardpos, 3);
}

TEST_F(History, PushAndPop) {
    ASSERT_EQ(opentour(), 0);
    ASSERT_EQ(go("card 3"), 0);
    const std::string three = here();
    EXPECT_EQ(run("push card"), 0);
    EXPECT_EQ(run("push this card"), 0);
    ASSERT_EQ(go("card 5"), 0);
    EXPECT_EQ(entries(mainglobals.pushed), (std::vector<std::string>{three, three}));

    // pop card into a container only puts the description there.
    EXPECT_EQ(run("pop card into msg"), 0);
    EXPECT_EQ(textof(mainglobals.msgtext), three);
    EXPECT_EQ(mainglobals.curwind.cardpos, 5);

    EXPECT_EQ(run("pop card"), 0);
    EXPECT_EQ(mainglobals.curwind.cardpos, 3);
    // An empty push list: nothing happens.
    EXPECT_EQ(run("pop card"), 0);
    EXPECT_EQ(mainglobals.curwind.cardpos, 3);

    const struct {
        const char* statement;
        OSErr status;
    } errors[] = {
        {"pop", 2}, {"pop window", 2}, {"pop card to x", 2}, {"push card 2 now", 19},
    };
    for (const auto& e : errors) EXPECT_EQ(run(e.statement), e.status) << e.statement;

    // push recent card with only the current card in the list pushes nothing.
    SetHandleSize(mainglobals.recent, 0);
    SetHandleSize(mainglobals.pushed, 0);
    addrecent();
    EXPECT_EQ(run("push recent card"), 0);
    EXPECT_TRUE(entries(mainglobals.pushed).empty());
}

} // namespace
