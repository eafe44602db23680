// listKey on a scrolling list field of the first card of Tour: type-ahead
// within and after 90 ticks, backspace, the arrows and the paging keys; and
// in the player, the list drawn as it changed.
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/keyboard.h"
#include "platform/timemanager.h"
#include "platform/lists.h"
#include "render/spot.h"
#include "appshell/startup.h"
#include "platform/images.h"
#include "tests/card/cardworld.h"
#include "tests/support/playerprocess.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class ListKey : public cardtest::CardWorld {
protected:
    void SetUp() override {
        cardtest::CardWorld::SetUp();
        velclock::setmode(velclock::Mode::manual);
        tour.windows[0].cards[0].parts = {{2, 1, "Choices", "", "", 303}, {2, 2, "Plain", "", "", 302},
                                          {2, 3, "Text", "", "", 300}};
        addhandler("One", "on clickList\r  global log\r  put \"clickList;\" after log\rend clickList\r");
        ASSERT_EQ(opentour(), 0);
        takelog();
        const Rect view{0, 0, 48, 100};  // three rows of 16 fully shown
        const ListBounds bounds{0, 0, 0, 1};
        list = LNew(&view, &bounds, Point{16, 100}, nullptr, mainglobals.curwind.window, false, false, false, true);
        ASSERT_TRUE(list);
        const char* rows[] = {"", "apple", "abacus", "abbey", "banana", "cherry", "citrus", "date"};
        for (const char* r : rows) {
            const SInt32 row = LAddRow(1, 32767, list);
            LSetCell(r, SInt16(std::strlen(r)), Cell{row, 0}, list);
        }
        // The fields show the list where they lie: three rows inside their frame.
        for (Size i : {0, 1}) {
            spot s = getspot(mainglobals.curwind.cardspots, i);
            s.textrec = list.id;
            s.rect = Rect{0, 0, 50, 120};
            putspot(mainglobals.curwind.cardspots, i, s);
        }
    }
    void TearDown() override {
        for (Size i : {0, 1}) {
            spot s = getspot(mainglobals.curwind.cardspots, i);
            s.textrec = 0;
            putspot(mainglobals.curwind.cardspots, i, s);
        }
        LDispose(list);
        velclock::setmode(velclock::Mode::real);
        cardtest::CardWorld::TearDown();
    }
    SInt32 selected() {
        Cell c{};
        return LGetSelect(true, &c, list) ? c.v : -1;
    }
    SInt32 top() {
        ListBounds visible;
        GetListVisibleCells(list, &visible);
        return visible.top;
    }
    ListHandle list = 0;
};

TEST_F(ListKey, TypeAheadWithinNinetyTicks) {
    struct step {
        const char* key;
        UInt32 after;  // ticks since the last key
        SInt32 row;
    };
    const step steps[] = {
        {"a", 100, 1},  // apple
        {"b", 10, 2},   // abacus
        {"b", 10, 3},   // abbey
        {"c", 91, 5},   // a new search: cherry
        {"i", 90, 6},   // still the same one: citrus
        {"numToChar(8)", 5, 5},  // back to "c"
        {"numToChar(8)", 5, 1},  // nothing typed: the first row that is not empty
    };
    for (const step& s : steps) {
        velclock::advance(s.after);
        const bool literal = std::strlen(s.key) == 1;
        EXPECT_EQ(run(std::string("listKey card field 1, ") + (literal ? "\"" : "") + s.key + (literal ? "\"" : "")), 0)
            << s.key;
        EXPECT_EQ(selected(), s.row) << s.key;
    }
    // No match: the selection stays and nothing more is sent.
    takelog();
    EXPECT_EQ(run("listKey card field 1, \"z\""), 0);
    EXPECT_EQ(selected(), 1);
    EXPECT_EQ(takelog(), "");
}

TEST_F(ListKey, ArrowsAndPagingKeysOfAScrollingList) {
    const struct {
        int key;
        SInt32 row, top;
        const char* log;
    } steps[] = {
        {31, 0, 0, "clickList;"},  // down with nothing selected: the first row
        {31, 1, 0, "clickList;"},
        {30, 0, 0, "clickList;"},
        {30, 0, 0, "clickList;"},  // up at the first row: nothing, but sent
        {4, 0, 5, ""},             // end: the last three rows shown
        {1, 0, 0, ""},             // home
        {12, 0, 3, ""},            // page down by the three rows shown
        {11, 0, 0, ""},
        {29, 1, 0, "clickList;"},  // right arrow as down
        {28, 0, 0, "clickList;"},
        {30, 0, 0, "clickList;"},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(run("listKey card field 1, numToChar(" + std::to_string(s.key) + ")"), 0) << s.key;
        EXPECT_EQ(selected(), s.row) << s.key;
        EXPECT_EQ(top(), s.top) << s.key;
        EXPECT_EQ(takelog(), s.log) << s.key;
    }
    // A down arrow to a row below the shown ones scrolls it into view.
    ASSERT_EQ(run("listKey card field 1, \"d\""), 0);
    EXPECT_EQ(selected(), 7);
    EXPECT_EQ(top(), 5);
}

// The down arrow held for 250 milliseconds (15 ticks): one move, then one
// more after 10 ticks held and after every 2 ticks more, until it is let go.
TEST_F(ListKey, AHeldArrowRepeats) {
    velevents::setkey(kVKDownArrow, true);
    TMTask release{};
    release.tmAddr = [](TMTask*) { velevents::setkey(kVKDownArrow, false); };
    InsTime(&release);
    PrimeTime(&release, 250);
    const UInt32 before = TickCount();
    EXPECT_EQ(run("listKey card field 1, numToChar(31)"), 0);
    RmvTime(&release);
    EXPECT_EQ(selected(), 3);  // rows 0, 1, 2 and 3: at 0, 10, 12 and 14 ticks
    EXPECT_EQ(TickCount() - before, 15u);
    EXPECT_EQ(takelog(), "clickList;clickList;clickList;clickList;");
}

TEST_F(ListKey, WhatEndsQuietlyAndTheComma) {
    const struct {
        const char* statement;
        OSErr status;
        SInt32 row;
    } cases[] = {
        {"listKey card field 2, numToChar(31)", 0, -1},  // no navigation in a plain list
        {"listKey card field 3, \"a\"", 0, -1},          // not a list field
        {"listKey card field 9, \"a\"", 0, -1},          // no such field
        {"listKey card field 1, empty", 0, -1},
        {"listKey card field 1 \"a\"", 39, -1},
        {"listKey card field 2, \"ch\"", 0, 5},          // only the first character counts
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.statement), c.status) << c.statement;
        EXPECT_EQ(selected(), c.row) << c.statement;
    }
}

// A list shows what listKey did at once, also when the statement is typed
// into the message box, whose port is the current one: the field is drawn in
// its own window. The screen is looked at on the row that was selected.
TEST(ListKeyInThePlayer, TheListShowsTheRowSelected) {
    testsupport::TempDir dir;
    prepareglobals(0, nullptr);
    ASSERT_EQ(projectbuilder::write(dir / "List.vl45",
                                    projectbuilder::onecard({{2, 1, "L", "", "one\rtwo\rthree\rfour\rfive\rsix\rseven\r"
                                                                             "eight\rnine\rten\releven\rtwelve", 303}})),
              noErr);
    releaseglobals();
    const fs::path shot = dir / "shot.png";
    std::ofstream(dir / "steps.txt") << "type listKey card field 1, \"t\"\nkey return\nscreenshot " << shot.string()
                                     << "\ntype put the hilitedLines of card field 1\nkey return\n";
    const std::string out = testsupport::runheadless(
        dir.path(), {"--messages", "--script", "steps.txt", "List.vl45", "set the rect of card field 1 to 20,20,200,120",
                     "show msg", "put the left of this window & \",\" & the top of this window"});
    SInt32 left = 0, top = 0;
    ASSERT_EQ(std::sscanf(out.c_str(), "%d,%d\n2\nexit 0\n", &left, &top), 2) << out;
    images::PixelBuffer screen;
    ASSERT_EQ(images::readpng(testsupport::readfile(shot), screen), noErr);
    // The highlight's pixels in the list, and the highest of them: on the
    // second row, "two", not on the first.
    int n = 0;
    SInt32 highest = 1000;
    for (SInt32 v = 21; v < 119; ++v)
        for (SInt32 h = 22; h < 180; ++h) {
            const UInt32 c = screen.at(left + h, top + v);
            if ((c & 0xFF) > 0xA0 && ((c >> 16) & 0xFF) < 0x80) ++n, highest = std::min(highest, v);
        }
    EXPECT_GT(n, 1000) << "the row selected is not shown so";
    EXPECT_GT(highest, 30);
    EXPECT_LT(highest, 45);
}

} // namespace
