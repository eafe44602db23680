// The text tool (fields opened quietly, "editText"), the editing glue of
// text records, and text graphics made, typed into and refitted.
#include "tests/card/authoringworld.h"

#include "card/fieldactivation.h"
#include "card/keys.h"
#include "card/textediting.h"
#include "card/textgraphics.h"
#include "platform/fonts.h"
#include "platform/quickdraw.h"
#include "storage/fieldtext.h"
#include "textengine/we.h"
#include "tests/support/playerprocess.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/testsupport.h"

#include <filesystem>
#include <fstream>

namespace {

using namespace authoring;

std::string recordtext(WEReference we) {
    Handle h = WEGetText(we);
    return std::string(reinterpret_cast<const char*>(derefread(h)), std::size_t(WEGetTextLength(we)));
}

class TextTools : public AuthoringWorld {
protected:
    void SetUp() override {
        AuthoringWorld::SetUp();
        pb::part locked{2, 1, "F1", "", "Hello there", 300};
        addhandler("One", "on fetch\r  global gotten\r  put card field 1 into gotten\rend fetch\r");
        opencard({locked}, {"openField", "editText", "closeField", "leaveField", "exitField", "newGraphic"});
        edit(0, [](spot& s) {
            s.rect = rc(10, 10, 60, 200);
            s.flags |= spotlocktext;
        });
        drawedit(&mainglobals.curwind, nullptr);
    }
    void TearDown() override {
        putdowngraph();
        (void)putdowntextfield();
        AuthoringWorld::TearDown();
    }
};

TEST_F(TextTools, TheTextToolEditsALockedFieldQuietly) {
    settool(tooltext);
    EXPECT_EQ(presses({{pt(30, 20)}}), 0);
    EXPECT_EQ(takelog(), "editText 1;");
    ASSERT_EQ(mainglobals.fieldidx, 0);
    EXPECT_EQ(mainglobals.fieldflag1278, 0);  // the locked field edits as unlocked
    const WEReference we = mainglobals.fieldwe;
    ASSERT_TRUE(we);
    WESetSelection(0, 0, we);
    // Typed through the card window's key handling.
    mainglobals.event.modifiers = 0;
    EXPECT_EQ(charcase('Z'), 0);
    EXPECT_EQ(mainglobals.fieldchanged, 1);
    // Closed without messages, the typed text stored in the part.
    EXPECT_EQ(putdowntextfield(), 0);
    EXPECT_EQ(mainglobals.fieldidx, -1);
    EXPECT_EQ(takelog(), "");
    EXPECT_EQ(run("fetch"), noErr);
    EXPECT_EQ(global("gotten"), "ZHello there");
    // The text tool on a button does nothing.
    EXPECT_EQ(textutil(cardparts(), 5, pt(30, 20), nullptr), 0);
}

TEST_F(TextTools, KeysAndInsertionsKeepTheRecordsSettings) {
    settool(tooltext);
    ASSERT_EQ(presses({{pt(30, 20)}}), 0);
    const WEReference we = mainglobals.fieldwe;
    ASSERT_TRUE(we);
    const struct {
        SInt16 feature;
        SInt16 before, after;
        std::function<void()> edit;
        const char* text;
    } cases[] = {
        // A key with auto-scroll off scrolls for itself and leaves it off.
        {weFAutoScroll, weBitClear, 0, [&] { wekey('x', we); }, "xHello there"},
        {weFAutoScroll, weBitSet, 1, [&] { wekey('y', we); }, "yxHello there"},
        // An insertion into a read-only record goes in; the record stays read-only.
        {weFReadOnly, weBitSet, 1, [&] { EXPECT_EQ(weinsert("ab", 2, we), noErr); }, "abyxHello there"},
        {weFReadOnly, weBitClear, 0, [&] { EXPECT_EQ(weinsert("c", 1, we), noErr); }, "cabyxHello there"},
        // Smart cut and paste is on after an insertion whatever it was.
        {weFIntCutAndPaste, weBitClear, 1, [&] { EXPECT_EQ(weinsert("d", 1, we), noErr); }, "dcabyxHello there"},
    };
    for (const auto& c : cases) {
        WEFeatureFlag(c.feature, c.before, we);
        WESetSelection(0, 0, we);
        SetWERecDirtyFlag(we, 0);
        c.edit();
        EXPECT_EQ(recordtext(we), c.text);
        EXPECT_EQ(WEFeatureFlag(c.feature, weBitTest, we), c.after) << c.text;
        EXPECT_EQ(GetWERecDirtyFlag(we), 1) << c.text;
    }
    // A null record is left alone.
    wekey('q', WEReference());
    EXPECT_EQ(weinsert("q", 1, WEReference()), noErr);
    wepaste(WEReference());
}

TEST_F(TextTools, TextGraphicsAreMadeTypedIntoAndRefitted) {
    settool(200);
    // A 5-pixel drag makes nothing.
    EXPECT_EQ(drag(pt(100, 150), pt(105, 150)), 0);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(takelog(), "");
    // A drag shorter than the widest character makes one that wide, one line high.
    TextFont(mainglobals.textfont);
    TextSize(mainglobals.textsize);
    TextFace(Style(mainglobals.textstyle));
    FontInfo font{};
    GetFontInfo(&font);
    ASSERT_GT(font.widMax, 10);
    mainglobals.showpen = 0;
    EXPECT_EQ(drag(pt(100, 150), pt(110, 150)), 0);
    ASSERT_EQ(count(), 2);
    spot g = part(1);
    EXPECT_EQ(g.style, 106);
    EXPECT_EQ(g.flags, 0x08100001u);
    EXPECT_EQ(g.rect.left, 100);
    EXPECT_EQ(g.rect.right, 100 + font.widMax);
    EXPECT_EQ(g.rect.top, 150 - font.ascent);
    EXPECT_EQ(g.rect.bottom, 150 + font.descent + font.leading);
    EXPECT_EQ(takelog(), "newGraphic 100;");
    ASSERT_EQ(mainglobals.graphidx, 1);
    ASSERT_TRUE(mainglobals.graphte);

    // Typing: a return adds a line, a backspace takes it away again.
    graphkey('a');
    const SInt16 oneline = SInt16(part(1).rect.bottom - part(1).rect.top);
    graphkey(13);
    graphkey('b');
    const SInt16 twolines = SInt16(part(1).rect.bottom - part(1).rect.top);
    EXPECT_GT(twolines, oneline);
    graphkey(8);
    graphkey(8);
    EXPECT_EQ(part(1).rect.bottom - part(1).rect.top, oneline);
    EXPECT_EQ(part(1).rect.right, 100 + font.widMax);  // the width stays

    // A click outside closes it; a click inside another opens that one.
    EXPECT_EQ(drag(pt(300, 300), pt(303, 300)), 0);
    EXPECT_EQ(mainglobals.graphidx, -1);
    EXPECT_EQ(click(pt(102, 148)), 0);
    EXPECT_EQ(mainglobals.graphidx, 1);
    EXPECT_EQ(count(), 2);
    putdowngraph();

    // Framed: taller than its text by the pen width and height.
    mainglobals.showpen = 1;
    mainglobals.penwidth = 2, mainglobals.penheight = 3;
    EXPECT_EQ(drag(pt(100, 250), pt(200, 250)), 0);
    ASSERT_EQ(count(), 3);
    ASSERT_EQ(mainglobals.graphidx, 2);
    graphkey('a');
    LongRect dest{};
    WEGetDestRect(&dest, WEReference(mainglobals.graphte));
    EXPECT_EQ(part(2).rect.bottom - part(2).rect.top, dest.bottom - dest.top + 5);
    takelog();
}


// The caret of an open text graphic blinks from the event loop's null
// events, and a pass with nothing else due sleeps no longer than its next blink.
TEST_F(TextTools, ATextGraphicsCaretBlinksFromTheEventLoop) {
    settool(200);
    mainglobals.showpen = 0;
    ASSERT_EQ(drag(pt(100, 150), pt(200, 150)), 0);
    ASSERT_EQ(mainglobals.graphidx, 1);
    const WEReference we(mainglobals.graphte);
    ASSERT_TRUE(WEIsActive(we));
    takelog();
    const bool seen = nullhandlerseen;
    nullhandlerseen = false;  // no "idle" due: only the caret is
    const auto lastblink = [&] { return derefas<WERec>(we)->caretTime; };
    looppass pass;
    const UInt32 before = lastblink();
    host->wait(GetCaretTime());
    // A pass may serve another event first.
    for (int n = 0; n < 4 && lastblink() == before; ++n) eventpass(pass);
    EXPECT_GT(lastblink(), before);
    // A pass after one without an event sleeps until the next blink.
    for (int n = 0; n < 4 && !pass.sleep; ++n) eventpass(pass);
    EXPECT_GT(pass.sleep, 0u);
    EXPECT_LE(pass.sleep, GetCaretTime());
    nullhandlerseen = seen;
}

// The player run headless: the text tool's click that opens a list field
// (plain text of the older form, one line a row) puts the insertion point
// where it lands, on any row, as a click in the open field does.
TEST(TextToolInThePlayer, TheClickThatOpensAListPlacesTheInsertionPoint) {
    testsupport::TempDir dir;
    prepareglobals(0, nullptr);
    pb::part list{2, 1, "L", "", "Apples\rPears\rPlums", 302};
    ASSERT_EQ(pb::write(dir / "List.orig",
                        pb::onecard({list}, "on menuKey\r  repeat with i = 1 to 3\r    put line i of card field 1\r"
                                            "  end repeat\rend menuKey\r")),
              noErr);
    releaseglobals();
    // The window's content at 100,100 on the screen; the field's rows from
    // 22 down: a click on the second row, left of its text.
    std::ofstream(dir / "steps.txt") << "wait 60\nclick 122 143\ntype #\nkey p cmd\n";
    for (const char* style : {"list", "scrollingList"}) {
        SCOPED_TRACE(style);
        std::filesystem::copy_file(dir / "List.orig", dir / "List.vl45",
                                   std::filesystem::copy_options::overwrite_existing);
        EXPECT_EQ(testsupport::runheadless(dir.path(), {"--messages", "--script", "steps.txt", "List.vl45",
                                                        "set the rect of window 1 to 100,100,500,400",
                                                        "set the rect of card field 1 to 20,20,160,110",
                                                        std::string("set the style of card field 1 to ") + style,
                                                        "choose text tool"}),
                  "Apples\n#Pears\nPlums\nexit 0\n");
    }
}

} // namespace
