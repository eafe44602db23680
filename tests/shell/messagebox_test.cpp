/*
 * Drives the one-line message box of a started shell. Text goes in through drawmessage, through
 * keys and clicks given to runmess, or straight into the msgtext handle; the tests read back
 * msgtext, the TextEdit record msgte and the flag msgselect. While msgselect is 1 the line is only
 * shown and the next typed character replaces it; at 0 it is being edited at a caret. Later tests
 * run typed lines as script and find the result in the same box.
 */
#include "shell/messagebox.h"

#include "foundation/fred.h"
#include "platform/memory.h"
#include "platform/palettes.h"
#include "platform/quickdraw.h"
#include "platform/textedit.h"
#include "platform/windows.h"
#include "script/path.h"
#include "appshell/dispatch.h"
#include "appshell/eventloop.h"
#include "state/mainglobals.h"
#include "tests/shell/shellfixture.h"

#include <gtest/gtest.h>

namespace {

class MessageBox : public shelltest::Shell {
protected:
    // The base set-up has to come first. If start does not return 1, the fatal assertion keeps the
    // test body from running on globals that were never filled.
    void SetUp() override {
        Shell::SetUp();
        ASSERT_EQ(start(), 1);
    }
    // Wraps the text in a value, which is disposed again here, and hands it to drawmessage; a
    // nonzero tostatus sends it to the status line instead of the box. A failed assertion in here
    // leaves only this helper, not the test that called it.
    void show(const std::string& text, UInt16 tostatus = 0) {
        fred value{};
        ASSERT_EQ(charstonewfred(text.data(), UInt32(text.size()), &value), 0);
        drawmessage(&value, tostatus);
        disposfred(&value);
    }
    // The cast keeps a byte above 0x7F from reaching runmess as a negative, sign-extended number
    // where char is signed.
    void type(const std::string& keys) {
        for (char c : keys) runmess(actionkey, UInt8(c));
    }
    std::string contents() { return shelltest::text(mainglobals.msgtext); }
    TEHandle line() { return mainglobals.msgte; }
};

TEST_F(MessageBox, ShowsTheFirstLineOfAValue) {
    struct Case {
        std::string value, shown;
        SInt16 select;  // msgselect afterwards
    };
    // Only the text before the first return is shown, so a value that starts with a return shows
    // an empty line. Of these cases, just a find with nothing between its quotes, in either letter
    // case, goes straight to editing.
    const Case cases[] = {
        {"one\rtwo\rthree", "one", 1},
        {"\rtwo", "", 1},
        {"42", "42", 1},
        {"find \"\"", "find \"\"", 0},
        {"FiNd \"\"", "FiNd \"\"", 0},
        {"find \"x\"", "find \"x\"", 1},
    };
    for (const Case& c : cases) {
        show(c.value);
        EXPECT_EQ(contents(), c.shown);
        EXPECT_EQ(mainglobals.msgselect, c.select) << c.value;
        if (!c.select) {
            // Ready to type the pattern between the quotes.
            EXPECT_TRUE(TEIsActive(line()));
            // In find "" the word takes offsets 0 to 3, the space 4 and the first quote 5, so a
            // caret at 6 stands between the quotes.
            EXPECT_EQ(TEGetSelStart(line()), 6);
            EXPECT_EQ(TEGetSelEnd(line()), 6);
        }
    }
    EXPECT_TRUE(IsWindowVisible(mainglobals.msgwind));
}

// The start makes two palettes: 256 tolerant entries of the standard 8-bit
// colours and 2 of the 1-bit ones; each a palette, not the colour table it
// was made from.
TEST_F(MessageBox, TheStartMakesTheTwoPalettes) {
    const struct {
        PaletteHandle palette;
        SInt16 depth, entries;
    } cases[] = {{PaletteHandle(mainglobals.palette), 8, 256}, {mainglobals.smallpalette, 1, 2}};
    for (const auto& c : cases) {
        ASSERT_TRUE(c.palette) << c.entries;
        EXPECT_EQ(GetHandleSize(c.palette), paletteHeaderSize + c.entries * Size(sizeof(ColorInfo))) << c.entries;
        EXPECT_EQ(derefas<Palette>(c.palette)->pmEntries, c.entries);
        const CTabHandle table = GetCTable(c.depth);
        ASSERT_TRUE(table);
        for (SInt16 i = 0; i < c.entries; ++i) {
            RGBColor colour{};
            GetEntryColor(c.palette, i, &colour);
            EXPECT_EQ(colour, derefas<ColorTable>(table)->ctTable[i].rgb) << c.entries << " " << i;
            // The tolerance starts at -1 so that a GetEntryUsage that wrote nothing could not pass
            // for the expected 0.
            SInt16 usage = 0, tolerance = -1;
            GetEntryUsage(c.palette, i, &usage, &tolerance);
            EXPECT_EQ(usage, pmTolerant) << c.entries << " " << i;
            EXPECT_EQ(tolerance, 0) << c.entries << " " << i;
        }
        DisposeCTable(table);
    }
}

TEST_F(MessageBox, TheStatusLineKeepsTheContents) {
    show("kept");
    // A Pascal string keeps its length in byte 0, so of the 300 characters at most 255 can be
    // held.
    show(std::string(300, 'x') + "\rmore", 1);
    EXPECT_EQ(mainglobals.msgstatus[0], 255);
    EXPECT_EQ(contents(), "kept");
}

TEST_F(MessageBox, TypingReplacesAShownLineButArrowsWaitForAClick) {
    show("hello");
    type("\x1C");  // left arrow: nothing yet
    EXPECT_EQ(mainglobals.msgselect, 1);
    EXPECT_EQ(contents(), "hello");
    type("ab");
    EXPECT_EQ(contents(), "ab");
    // The literal is split because c is a hex digit and would otherwise be read as part of the
    // escape. From ab with the caret at 2, the arrow moves it to 1, c gives acb and backspace
    // gives ab again, with the caret still at 1.
    type("\x1C" "c\x08");  // left, type, backspace
    EXPECT_EQ(contents(), "ab");
    // One more arrow takes the caret from 1 to 0, so X goes in front.
    type("\x1C" "X");
    EXPECT_EQ(contents(), "Xab");
    EXPECT_EQ(mainglobals.msgselect, 0);
}

TEST_F(MessageBox, AClickPlacesTheCaret) {
    show("abcdef");
    // A Point is vertical first: 10 down, 2 across. The click ends the state in which typing
    // replaces the line, which is why the underscore is inserted and abcdef stays.
    runmess(actionclick, pointparam(Point{10, 2}));  // left of the text
    EXPECT_EQ(mainglobals.msgselect, 0);
    EXPECT_EQ(TEGetSelStart(line()), 0);
    type("_");
    EXPECT_EQ(contents(), "_abcdef");
}

TEST_F(MessageBox, ADoubleClickSelectsAWord) {
    show("hello world");
    // Offset 8 is the r of world, a word that runs from 6 to 11. Both clicks use the same point,
    // as a double click needs.
    Point p = TEGetPoint(8, line());
    Point inside{SInt16(p.v + 4), SInt16(p.h + 1)};
    runmess(actionclick, pointparam(inside));
    runmess(actionclick, pointparam(inside));
    EXPECT_EQ(TEGetSelStart(line()), 6);
    EXPECT_EQ(TEGetSelEnd(line()), 11);
    type("there");
    EXPECT_EQ(contents(), "hello there");
}

TEST_F(MessageBox, TheLineSeesTextPutIntoTheMessageBox) {
    show("abc");
    const std::string put = "a longer line";
    // This changes the text behind TextEdit's back: the record last knew 3 characters. The click
    // must pick up the new length, or the caret would stop short of 13.
    ASSERT_EQ(PtrToXHand(put.data(), mainglobals.msgtext, Size(put.size())), noErr);
    runmess(actionclick, pointparam(Point{10, 1000}));  // right of the text: its end
    EXPECT_EQ(TEGetSelStart(line()), SInt32(put.size()));
    type("!");
    EXPECT_EQ(contents(), put + "!");
}

TEST_F(MessageBox, TheLineHoldsAtMost32000Characters) {
    show("");
    std::string full(32000, 'x');
    ASSERT_EQ(PtrToXHand(full.data(), mainglobals.msgtext, Size(full.size())), noErr);
    runmess(actionclick, pointparam(Point{10, 14}));
    TESetSelect(32000, 32000, line());
    type("y");  // one too many: a beep
    EXPECT_EQ(contents().size(), 32000u);
    // Two arrows take the caret from 32000 to 31998, and forward delete removes the character
    // after it, leaving 31999 with the caret in place.
    type("\x1C\x1C\x7F");  // the arrows and forward delete go through too
    EXPECT_EQ(contents().size(), 31999u);
    EXPECT_EQ(TEGetSelStart(line()), 31998);
    TESetSelect(32000, 32000, line());
    type("q");  // room for one again
    type("\x08");  // backspace always goes through
    EXPECT_EQ(contents().size(), 31999u);
    // Ten characters go and one comes: 31999 - 10 + 1 = 31990.
    TESetSelect(0, 10, line());
    type("z");  // replacing a selection keeps it within the limit
    EXPECT_EQ(contents().size(), 31990u);
}

TEST_F(MessageBox, ReturnRunsTheLine) {
    openwindow();
    show("");
    type("put 3 + 4\r");  // a statement
    EXPECT_EQ(contents(), "7");
    type("2 * 5\x03");  // an expression, with enter; typing replaced the line
    EXPECT_EQ(contents(), "10");
}

// The lines typed into the box share their variables (the global ones):
// what one line puts into a variable, or into "it", the next line reads, as
// an expression or in a statement; scripts see them as globals.
TEST_F(MessageBox, LinesKeepTheirVariables) {
    openwindow();
    show("");
    type("put 5 into x\r");
    type("put x\r");
    EXPECT_EQ(contents(), "5");
    type("x * 2\r");
    EXPECT_EQ(contents(), "10");
    // None of the lines since the first changed x, so it is still 5 here and "it" becomes 6.
    type("get x + 1\r");
    type("it\r");
    EXPECT_EQ(contents(), "6");
    type("ask \"Name?\" with \"Ada\"\r");  // answered at once headless: OK
    type("put it\r");
    EXPECT_EQ(contents(), "Ada");
    Handle statement = NewHandle(0);
    const std::string text = "global x\rput x + 100";
    EXPECT_EQ(PtrAndHand(text.data(), statement, Size(text.size())), noErr);
    Handle body = statement;
    // The script declares x global to reach the box's variable, still 5, hence 105.
    EXPECT_EQ(handlesendlong(body), 0);
    DisposeHandle(statement);
    EXPECT_EQ(contents(), "105");
}

TEST_F(MessageBox, PutWithoutAContainerShowsTheValue) {
    openwindow();
    Handle statement = NewHandle(0);
    const std::string text = "put 6 * 7";
    EXPECT_EQ(PtrAndHand(text.data(), statement, Size(text.size())), noErr);
    // The statement goes to the card window directly, without passing through the box as typed
    // keys, and its value still ends up in msgtext.
    EXPECT_EQ(cardsendlong(statement, 2, mainglobals.curwind.window), 0);
    DisposeHandle(statement);
    EXPECT_EQ(contents(), "42");
    EXPECT_TRUE(IsWindowVisible(mainglobals.msgwind));
}

TEST_F(MessageBox, ItsCloseBoxOnlyHidesIt) {
    showmes();
    ASSERT_TRUE(IsWindowVisible(mainglobals.msgwind));
    Rect box;
    ASSERT_EQ(GetWindowBounds(mainglobals.msgwind, kWindowCloseBoxRgn, &box), noErr);
    // The click enters at the host, in the middle of the close box, so it travels through the
    // event loop rather than straight to runmess.
    host->click(Point{SInt16((box.top + box.bottom) / 2), SInt16((box.left + box.right) / 2)});
    looppass pass;
    // At most six passes, fewer once the host has finished; the extra pass below runs in either
    // case.
    for (int i = 0; i < 6 && !host->finished(); ++i) eventpass(pass);
    eventpass(pass);
    EXPECT_FALSE(IsWindowVisible(mainglobals.msgwind));
    // The window must outlive its closing, since mainglobals.msgwind goes on pointing to it.
    EXPECT_TRUE(IsValidWindowPtr(mainglobals.msgwind));
}

} // namespace
