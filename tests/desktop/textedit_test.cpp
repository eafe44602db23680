// TextEdit records driven by keys and scripted clicks: the text, the
// selection and the line starts they leave.
#include "tests/desktop/desktoptest.h"

#include "platform/events.h"
#include "platform/fonts.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/textedit.h"

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using desktoptest::Desktop;
using desktoptest::pt;
using desktoptest::rect;

// The top left corner of the window's content on the screen. Adding these turns a window-local
// point into the global one that scripted clicks take: local (10, 10) becomes (60, 90).
constexpr int contentleft = 50, contenttop = 80;

// Gives a test one active record in its own window. TearDown disposes whatever te holds, so a test
// that disposes the record itself must put a new one there before it ends.
class TextEdit : public Desktop {
protected:
    // The window's port is made current and its font set before TENew, since a new record takes
    // its text style from the current port. The layout tests measure with fonts::strike(0, 12, 0),
    // so font and size must agree with theirs.
    void SetUp() override {
        Desktop::SetUp();
        win = desktoptest::window(kDocumentWindowClass, kWindowStandardDocumentAttributes,
                                  rect(contentleft, contenttop, contentleft + 400, contenttop + 300), "text");
        SetPort(GetWindowPort(win));
        TextFont(0);
        TextSize(12);
        // Rect runs top, left, bottom, right: 280 pixels high and 200 wide. Later checks write
        // these numbers out, 200 as the wrapping width and 10 and 290 as the view's top and
        // bottom.
        Rect r{10, 10, 290, 210};
        te = TENew(&r, &r);
        ASSERT_TRUE(IsValidTE(te));
        TEActivate(te);
    }
    void TearDown() override {
        TEDispose(te);
        Desktop::TearDown();
    }
    void set(const std::string& text, SInt32 start, SInt32 end) {
        TESetText(text.data(), SInt32(text.size()), te);
        TESetSelect(start, end, te);
    }
    std::string text() const {
        Handle h = TEGetText(te);
        return std::string(reinterpret_cast<const char*>(derefread(h)), std::size_t(GetHandleSize(h)));
    }
    // Copies the starts, so a later layout can't change a list a test still holds. The last entry
    // is the text's length, not a line: "ab\rcd\r" has two lines and the starts {0, 3, 6}.
    std::vector<SInt32> starts() const {
        std::span<const SInt32> s = TEGetLineStarts(te);
        return {s.begin(), s.end()};
    }
    // The global point just right of the boundary at offset, mid-line.
    Point at(SInt32 offset) const {
        // TEGetPoint gives the top of the line in window coordinates, so half the line height is
        // added to land inside it. The extra pixel puts the point past the boundary and not on it.
        Point p = TEGetPoint(offset, te);
        SInt16 height = 0;
        TEGetStyle(nullptr, nullptr, nullptr, &height, nullptr, te);
        return pt(contentleft + p.h + 1, contenttop + p.v + height / 2);
    }
    // Plays the scripted input and hands each press to TEClick. Moves and releases are passed over
    // here because TEClick follows a drag itself. The port is set before GlobalToLocal, which
    // converts by the current port's origin.
    void run() {
        runscript([&](const EventRecord& e) {
            if (e.what != mouseDown) return;
            SetPort(GetWindowPort(win));
            Point local = e.where;
            GlobalToLocal(&local);
            TEClick(local, (e.modifiers & shiftKey) != 0, te);
        });
    }
    WindowRef win = 0;
    TEHandle te;
};

TEST_F(TextEdit, KeysTable) {
    struct Case {
        const char* what;
        const char* text;  // '|' is a return
        SInt32 start, end;
        std::vector<std::pair<SInt16, UInt16>> keys;
        const char* after;
        SInt32 selstart, selend;
    };
    // Offsets count '|' as one character, so the second line of "abc|abc" starts at 4: offset 6 is
    // column 2, and up takes it to offset 2. Codes 28 to 31 are left, right, up and down; 8 and
    // 127 delete backward and forward.
    const Case cases[] = {
        {"typing inserts", "abc", 3, 3, {{'d', 0}, {'e', 0}}, "abcde", 5, 5},
        {"typing replaces the selection", "abcdef", 1, 4, {{'x', 0}}, "axef", 2, 2},
        {"backspace deletes before", "abc", 2, 2, {{8, 0}}, "ac", 1, 1},
        {"backspace at the start does nothing", "abc", 0, 0, {{8, 0}}, "abc", 0, 0},
        {"backspace deletes the selection", "abcdef", 1, 4, {{8, 0}}, "aef", 1, 1},
        {"option-backspace deletes a word", "one two", 7, 7, {{8, optionKey}}, "one ", 4, 4},
        {"forward delete", "abc", 0, 0, {{127, 0}}, "bc", 0, 0},
        {"left collapses a selection to its start", "abcdef", 1, 4, {{28, 0}}, "abcdef", 1, 1},
        {"right collapses to its end", "abcdef", 1, 4, {{29, 0}}, "abcdef", 4, 4},
        {"left and right move", "abc", 1, 1, {{29, 0}, {29, 0}, {29, 0}, {28, 0}}, "abc", 2, 2},
        {"shift-right extends", "abcdef", 1, 1, {{29, shiftKey}, {29, shiftKey}}, "abcdef", 1, 3},
        {"shift-left extends", "abcdef", 3, 3, {{28, shiftKey}}, "abcdef", 2, 3},
        {"option-left goes to the word's start", "one two three", 13, 13, {{28, optionKey}, {28, optionKey}},
         "one two three", 4, 4},
        {"option-right goes to the word's end", "one two three", 0, 0, {{29, optionKey}, {29, optionKey}},
         "one two three", 7, 7},
        {"command-right goes to the line's end", "abc|def", 4, 4, {{29, cmdKey}}, "abc|def", 7, 7},
        {"command-left to the line's start", "abc|def", 6, 6, {{28, cmdKey}}, "abc|def", 4, 4},
        {"up keeps the column", "abc|abc", 6, 6, {{30, 0}}, "abc|abc", 2, 2},
        {"down keeps the column", "abc|abc", 1, 1, {{31, 0}}, "abc|abc", 5, 5},
        {"down on the last line goes to the end", "abc|def", 5, 5, {{31, 0}}, "abc|def", 7, 7},
        {"command-up to the start", "abc|def", 6, 6, {{30, cmdKey}}, "abc|def", 0, 0},
        {"return and tab are typed", "ab", 1, 1, {{13, 0}, {9, 0}}, "a|\tb", 3, 3},
        {"other control characters are ignored", "ab", 1, 1, {{1, 0}, {27, 0}}, "ab", 1, 1},
    };
    // One record serves all the rows, so set replaces both text and selection before a row's keys
    // are typed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string start = c.text;
        for (char& ch : start)
            if (ch == '|') ch = '\r';
        std::string after = c.after;
        for (char& ch : after)
            if (ch == '|') ch = '\r';
        set(start, c.start, c.end);
        for (auto [key, modifiers] : c.keys) TEKeyModified(key, modifiers, te);
        EXPECT_EQ(text(), after);
        EXPECT_EQ(TEGetSelStart(te), c.selstart);
        EXPECT_EQ(TEGetSelEnd(te), c.selend);
    }
}

TEST_F(TextEdit, ReturnsMakeLines) {
    set("", 0, 0);
    EXPECT_EQ(TEGetLineCount(te), 0);
    for (char c : std::string("ab\rcd\r")) TEKey(SInt16(UInt8(c)), te);
    // The returns at 2 and 5 end the lines that start at 0 and 3. The 6 is the text's length,
    // which the line count below leaves out.
    EXPECT_EQ(starts(), (std::vector<SInt32>{0, 3, 6}));
    EXPECT_EQ(TEGetLineCount(te), 2);
    // The insertion point after the final return stands on a third line.
    SInt16 height = 0;
    TEGetStyle(nullptr, nullptr, nullptr, &height, nullptr, te);
    EXPECT_EQ(TEGetPoint(6, te).v, 10 + 2 * height);
}

TEST_F(TextEdit, WrappingOrReturnsOnly) {
    std::string words;
    for (int i = 0; i < 40; ++i) words += "word ";
    set(words, 0, 0);
    SInt32 wrapped = TEGetLineCount(te);
    EXPECT_GT(wrapped, 1);
    // Every line but the last fits the 200-pixel width.
    auto strike = fonts::strike(0, 12, 0);
    std::vector<SInt32> s = starts();
    // Line i runs from s[i] to s[i + 1], and the last entry is the text's end. The bound i + 2
    // therefore leaves out the final line, which ends with the text and not at a break.
    for (std::size_t i = 0; i + 2 < s.size(); ++i) {
        SInt32 w = 0;
        for (SInt32 k = s[i]; k < s[i + 1]; ++k)
            if (words[std::size_t(k)] != ' ') w += strike->advance(UInt8(words[std::size_t(k)]));
        EXPECT_LE(w, 200);
        EXPECT_EQ(words[std::size_t(s[i + 1] - 1)], ' ');  // lines break after blanks
    }
    // The text holds no return, so without wrapping it is a single line. Going back must give the
    // earlier count, which shows that the switch itself lays the text out again.
    TESetReturnsOnly(true, te);
    EXPECT_EQ(TEGetLineCount(te), 1);
    TESetReturnsOnly(false, te);
    EXPECT_EQ(TEGetLineCount(te), wrapped);
}

TEST_F(TextEdit, ClicksTable) {
    // Offsets in "alpha beta gamma": beta is 6..10.
    struct Press {
        SInt32 offset;
        UInt16 modifiers;
        SInt32 dragto;  // -1: no drag
        // Ticks that pass before the press: 60 keeps it apart from the one before, 0 makes the two
        // a double click.
        int wait;
    };
    struct Case {
        const char* what;
        std::vector<Press> presses;
        SInt32 selstart, selend;
    };
    // In the drag by words, the double click at 7 takes beta, 6 to 10, and the drag to 13 lands in
    // gamma, 11 to 16, so 6 to 16 is selected. The shift-click at 2 moves the start of the
    // selection 7 to 12 and keeps its end.
    const Case cases[] = {
        {"a click places the insertion point", {{7, 0, -1, 60}}, 7, 7},
        {"shift-click extends", {{7, 0, -1, 60}, {12, shiftKey, -1, 60}}, 7, 12},
        {"shift-click before the selection keeps its end", {{7, 0, -1, 60}, {12, shiftKey, -1, 60}, {2, shiftKey, -1, 60}},
         2, 12},
        {"dragging selects", {{3, 0, 8, 60}}, 3, 8},
        {"dragging backward selects", {{8, 0, 3, 60}}, 3, 8},
        {"a double click selects the word", {{7, 0, -1, 60}, {7, 0, -1, 0}}, 6, 10},
        {"double click and drag extends by words", {{7, 0, -1, 60}, {7, 0, 13, 0}}, 6, 16},
        {"two clicks far apart in time are two clicks", {{7, 0, -1, 60}, {7, 0, -1, 60}}, 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set("alpha beta gamma", 0, 0);
        host->wait(60);
        // The presses are only queued here, at points worked out from the layout set has just
        // made. They reach the record when run plays the script.
        for (const Press& p : c.presses) {
            host->wait(UInt32(p.wait));
            if (p.dragto < 0)
                host->click(at(p.offset), p.modifiers);
            else
                host->drag(at(p.offset), at(p.dragto), 4, p.modifiers);
        }
        run();
        EXPECT_EQ(TEGetSelStart(te), c.selstart);
        EXPECT_EQ(TEGetSelEnd(te), c.selend);
    }
}

TEST_F(TextEdit, CutCopyAndALongPaste) {
    set("hello world", 0, 5);
    TECopy(te);
    EXPECT_EQ(TEGetScrapLength(), 5);
    TESetSelect(11, 11, te);
    TEPaste(te);
    EXPECT_EQ(text(), "hello worldhello");
    TESetSelect(5, 11, te);
    TECut(te);
    EXPECT_EQ(text(), "hellohello");
    EXPECT_EQ(TEGetScrapLength(), 6);
    // A long paste into a wrapping record lays out as a whole layout does.
    std::string big;
    for (int i = 0; big.size() < 20000; ++i) big += (i % 7 == 0) ? "\r" : "lorem ipsum ";
    // Fills the scrap in place. The pointer is taken after SetHandleSize, since resizing may move
    // the block.
    Handle scrap = TEScrapHandle();
    SetHandleSize(scrap, Size(big.size()));
    std::memcpy(deref(scrap), big.data(), big.size());
    TESetSelect(5, 5, te);
    TEStylePaste(te);
    std::string expected = "hello" + big + "hello";
    EXPECT_EQ(text(), expected);
    EXPECT_EQ(TEGetSelStart(te), SInt32(5 + big.size()));
    auto strike = fonts::strike(0, 12, 0);
    std::span<const UInt8> bytes(reinterpret_cast<const UInt8*>(expected.data()), expected.size());
    // The paste went in between the two hellos. The record's line starts must equal those computed
    // from the whole text at once, 200 pixels wide with wrapping on.
    EXPECT_EQ(starts(), veltextedit::linestarts(strike->advances(), bytes, 200, true));
    // The scrap goes to the host's clipboard and back.
    TESetSelect(0, 5, te);
    TECopy(te);
    ASSERT_EQ(TEToScrap(), noErr);
    EXPECT_EQ(host->clipboardtext(), "hello");
    // In UTF-8 the accented letter takes two bytes. In the scrap it is the single Mac Roman byte
    // 0x8E, and the newline becomes a return, so ten bytes turn into 3 + 1 + 1 + 4 = 9.
    host->setclipboardtext("caf\xC3\xA9\nnext");
    ASSERT_EQ(TEFromScrap(), noErr);
    EXPECT_EQ(TEGetScrapLength(), 9);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(derefread(TEScrapHandle())), 9), "caf\x8E\rnext");
}

TEST_F(TextEdit, TextChangedBehindItsBackIsLaidOutAgain) {
    Handle shared = NewHandle(0);
    TEUseTextHandle(shared, te);
    set("ab\rcd", 5, 5);
    EXPECT_EQ(TEGetText(te), shared);
    // Cuts the text to "ab" without telling the record. The queries below must notice: with the
    // return gone one line is left, and the insertion point at 5 is pulled back to the new end, 2.
    SetHandleSize(shared, 2);
    EXPECT_EQ(TEGetLineCount(te), 1);
    EXPECT_EQ(TEGetSelStart(te), 2);
    TEDispose(te);
    EXPECT_TRUE(IsValidHandle(shared));  // the caller's handle stays
    DisposeHandle(shared);
    Rect r{0, 0, 20, 20};
    te = TENew(&r, &r);
}

TEST_F(TextEdit, TheCaretBlinksAndDisposedRecordsAreGone) {
    set("abc", 1, 1);
    EXPECT_TRUE(TECaretShown(te));
    host->wait(GetCaretTime() + 1);
    // The wait above is only queued; time passes when the script is played. TEIdle then finds the
    // caret time gone by and turns the caret off.
    runscript([](const EventRecord&) {});
    TEIdle(te);
    EXPECT_FALSE(TECaretShown(te));
    TEDeactivate(te);
    EXPECT_FALSE(TECaretShown(te));
    TEHandle old = te;
    TEDispose(te);
    EXPECT_FALSE(IsValidTE(old));
    TEKey('x', old);
    EXPECT_EQ(TEGetLength(old), 0);
    Rect r{0, 0, 20, 20};
    te = TENew(&r, &r);
    // If the new record got the old handle's value, the stale handle would be valid again and
    // reach the wrong record.
    EXPECT_NE(te, old);
    EXPECT_FALSE(IsValidTE(old));
}

} // namespace

namespace {

long piecesdrawn = 0;
// Stands in as the draw hook, so it draws the piece as well as counting it. The count is a global
// because a plain function can't capture one.
void countpieces(SInt16 first, SInt16 count, const UInt8* text) {
    ++piecesdrawn;
    DrawText(text, first, count);
}

// A key typed at the end of a long text in view draws its line and no more.
TEST_F(TextEdit, TypingRedrawsTheChangedLinesOnly) {
    std::string text;
    for (int i = 0; text.size() < 3000; ++i) text += (i % 12 == 11) ? "\r" : "some words ";
    set(text, SInt32(text.size()), SInt32(text.size()));
    TESetDrawHook(countpieces, te);
    // Brings the end of the text into view, as the two checks below confirm. With the caret out of
    // view, the key would prove nothing about drawing.
    TESelView(te);
    Point caret = TEGetPoint(TEGetSelStart(te), te);
    EXPECT_GE(caret.v, 10);
    EXPECT_LT(caret.v, 290);
    // Cleared after the scrolling, so that its drawing isn't counted against the key.
    piecesdrawn = 0;
    TEKey('a', te);
    EXPECT_GE(piecesdrawn, 1);
    EXPECT_LE(piecesdrawn, 3);
}

} // namespace

namespace {

// Any run of keys leaves the line starts a whole layout of the text gives,
// and the selection within the text.
TEST_F(TextEdit, RandomKeysKeepTheLayoutWhole) {
    // The seed is fixed and mt19937 gives the same numbers on every platform, so a failure comes
    // back with the same keys. Picking by remainder keeps that; the library's distributions may
    // differ between implementations.
    std::mt19937 random(11);
    const std::vector<std::pair<SInt16, UInt16>> keys = {
        {'a', 0},      {'b', 0},        {' ', 0},        {' ', 0},         {13, 0},         {8, 0},
        {127, 0},      {28, 0},         {29, shiftKey},  {30, 0},          {31, shiftKey},  {28, optionKey},
        {8, optionKey}, {29, cmdKey},   {'w', 0},        {'i', 0},         {'d', 0},        {'e', 0},
    };
    auto strike = fonts::strike(0, 12, 0);
    for (bool returnsonly : {false, true}) {
        TESetReturnsOnly(returnsonly, te);
        set("", 0, 0);
        for (int i = 0; i < 3000; ++i) {
            auto [key, modifiers] = keys[random() % keys.size()];
            TEKeyModified(key, modifiers, te);
        }
        std::string t = text();
        std::span<const UInt8> bytes(reinterpret_cast<const UInt8*>(t.data()), t.size());
        // The record got its layout key by key, while linestarts takes the finished text in one
        // go. A start left stale by an edit shows up here as a difference.
        EXPECT_EQ(starts(), veltextedit::linestarts(strike->advances(), bytes, 200, !returnsonly));
        EXPECT_LE(TEGetSelStart(te), TEGetSelEnd(te));
        EXPECT_LE(TEGetSelEnd(te), SInt32(t.size()));
    }
}

} // namespace

namespace {

// The selection is drawn inverted, to the right edge where it goes on past
// a line's end.
TEST_F(TextEdit, TheSelectionIsDrawnInverted) {
    set("ab\rcd", 0, 5);
    Rect all{10, 10, 290, 210};
    TEUpdate(&all, te);
    // The drawing is in the port's buffer until this flush, and screenpixel reads the screen.
    QDFlushPortBuffer(GetWindowPort(win), RgnHandle());
    SInt16 height = 0;
    TEGetStyle(nullptr, nullptr, nullptr, &height, nullptr, te);
    auto pixel = [&](int h, int line) {
        return desktoptest::screenpixel(contentleft + h, contenttop + 10 + line * height + height / 2);
    };
    EXPECT_EQ(pixel(200, 0), 0x000000u);  // past "ab" and its return
    EXPECT_EQ(pixel(200, 1), 0xFFFFFFu);  // past "cd", the text's end
    TEDeactivate(te);
    QDFlushPortBuffer(GetWindowPort(win), RgnHandle());
    EXPECT_EQ(pixel(200, 0), 0xFFFFFFu);
}

} // namespace

namespace {

TEST_F(TextEdit, DraggingBelowTheViewScrollsWithAutoView) {
    std::string text;
    for (int i = 0; i < 60; ++i) text += "line " + std::to_string(i) + "\r";
    set(text, 0, 0);
    TEAutoView(true, te);
    host->down(at(2));
    host->move(pt(contentleft + 100, contenttop + 300));  // below the view (bottom 290)
    // The mouse stays still below the view while these ticks pass, so the scrolling has to come
    // from time held there and not from movement.
    for (int i = 0; i < 4; ++i) host->wait(1);
    host->up();
    run();
    EXPECT_LT(TEGetDestRect(te).top, 10);
    EXPECT_EQ(TEGetSelStart(te), 2);
    // The selection reaches the last line shown.
    SInt16 height = 0;
    TEGetStyle(nullptr, nullptr, nullptr, &height, nullptr, te);
    SInt32 lastshown = (290 - TEGetDestRect(te).top) / height;
    EXPECT_GE(TEGetSelEnd(te), TEGetLineStarts(te)[std::size_t(lastshown - 1)]);
}

} // namespace
