// Field and text-graphic text drawn by the text engine from stored text:
// every style run reaches the screen in its own colour.
#include "render/fields.h"
#include "render/graphics.h"
#include "storage/fieldtext.h"
#include "tests/render/renderfixture.h"
#include "appshell/startup.h"
#include "platform/images.h"
#include "tests/support/playerprocess.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace rendertest;

// Packed text of two runs: "plain " in black, "red" in red.
Handle tworuns() {
    const std::string text = "plain red";
    ScrpSTElement runs[2]{};
    for (ScrpSTElement& e : runs) {
        e.scrpFont = 21;
        e.scrpSize = 18;
        e.scrpHeight = 22;
        e.scrpAscent = 17;
    }
    runs[1].scrpStartChar = 6;
    runs[1].scrpColor = RGBColor{0xFFFF, 0, 0};
    Handle h = NewHandle(0);
    packtext(h, std::span<const UInt8>(reinterpret_cast<const UInt8*>(text.data()), text.size()), runs, 0, 0);
    return h;
}

TEST(FieldText, EveryStyleRunIsDrawnInItsColour) {
    CardWindow window(160, 60);
    spot field = part(300, rect(5, 5, 155, 55));
    field.contents = tworuns();
    window.erase();
    LowDrawField(&field, 0, Handle(), 0, 32);
    std::uint32_t red = 0, dark = 0;
    for (int v = 5; v < 55; ++v)
        for (int h = 5; h < 155; ++h) {
            const std::uint32_t p = window.pixel(h, v);
            red += p == 0xFF0000;
            dark += p == 0x000000;
        }
    EXPECT_GT(red, 20u);
    EXPECT_GT(dark, 20u);
    DisposeHandle(field.contents);
}

TEST(FieldText, LayoutOfStoredText) {
    CardWindow window(160, 60);
    spot field = part(300, rect(5, 5, 65, 55));
    field.contents = tworuns();
    parttextlayout wrapped, unwrapped;
    const Rect dest = rect(5, 5, 65, 55);
    ASSERT_TRUE(layoutparttext(field, dest, dest, true, false, &wrapped));
    ASSERT_TRUE(layoutparttext(field, dest, dest, false, false, &unwrapped));
    EXPECT_EQ(wrapped.lines, 2);
    EXPECT_EQ(unwrapped.lines, 1);
    EXPECT_EQ(wrapped.height, 2 * unwrapped.height);
    DisposeHandle(field.contents);
}

// Packed text of many paragraphs, each long enough to wrap.
Handle paragraphs(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "paragraph " + std::to_string(i) + " has words enough to wrap twice\r";
    ScrpSTElement run{};
    run.scrpFont = 21;
    run.scrpSize = 12;
    run.scrpHeight = 15;
    run.scrpAscent = 12;
    Handle h = NewHandle(0);
    packtext(h, std::span<const UInt8>(reinterpret_cast<const UInt8*>(text.data()), text.size()), {&run, 1}, 0, 0);
    return h;
}

// Laying out only what reaches the view draws what the whole layout draws,
// scrolled or not.
TEST(FieldText, TheVisibleLinesAloneDrawAsTheWholeText) {
    CardWindow window(160, 120);
    spot field = part(300, rect(5, 5, 155, 115));
    field.contents = paragraphs(1000);
    const Rect view = rect(5, 5, 155, 115);
    for (const int scroll : {0, 7, 300}) {
        Rect dest = view;
        OffsetRect(&dest, 0, SInt16(-scroll));
        std::vector<std::uint32_t> shown[2];
        parttextlayout layouts[2];
        for (int pass = 0; pass < 2; ++pass) {
            window.erase();
            layouts[pass].visibleonly = pass == 1;
            ASSERT_TRUE(layoutparttext(field, dest, view, true, true, &layouts[pass]));
            for (int v = 0; v < 120; ++v)
                for (int h = 0; h < 160; ++h) shown[pass].push_back(window.pixel(h, v));
        }
        EXPECT_EQ(shown[0], shown[1]) << "scrolled " << scroll;
        EXPECT_LT(layouts[1].lines, layouts[0].lines / 2) << "scrolled " << scroll;
        EXPECT_GT(layouts[1].height, scroll + 110) << "scrolled " << scroll;
    }
    DisposeHandle(field.contents);
}

// The player run headless: a run's text background colour fills the cells
// of its characters when its ink is not the "or" ink; a colour given alone
// brings the copy ink with it.
TEST(FieldTextInThePlayer, ARunsBackgroundColourFillsItsCells) {
    testsupport::TempDir dir;
    prepareglobals(0, nullptr);
    projectbuilder::part field;
    field.cls = 2;
    field.id = 1;
    field.text = "some text here";
    ASSERT_EQ(projectbuilder::write(dir / "Colours.orig", projectbuilder::onecard({field})), noErr);
    releaseglobals();
    const struct {
        const char* ink;  // none: the colour alone
        bool filled;
    } cases[] = {{"", true}, {"srcCopy", true}, {"srcOr", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("ink ") + c.ink);
        std::filesystem::copy_file(dir / "Colours.orig", dir / "Colours.vl45",
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove(dir / "shot.png");
        std::vector<std::string> arguments = {"--screenshot", "shot.png", "Colours.vl45",
                                              "set the rect of window 1 to 100,100,500,400",
                                              "set the rect of card field 1 to 10,10,300,60",
                                              "set the textBGColor of char 1 to 9 of card field 1 to 36"};
        if (*c.ink) arguments.push_back(std::string("set the textInk of char 1 to 9 of card field 1 to ") + c.ink);
        ASSERT_EQ(testsupport::runheadless(dir.path(), arguments), "exit 0\n");
        images::PixelBuffer shot;
        ASSERT_EQ(images::readpng(testsupport::readfile(dir / "shot.png"), shot), noErr);
        int red = 0;
        for (int v = 110; v < 160; ++v)
            for (int h = 110; h < 400; ++h) red += (shot.at(h, v) & 0xFFFFFF) == 0xFF0000;
        if (c.filled) {
            EXPECT_GT(red, 300);  // the cells of "some text", less what the glyphs cover
        } else {
            EXPECT_EQ(red, 0);
        }
    }
}

// The player run headless: a field already drawn is drawn again with the
// player's new tab size, or its own, as one drawn after the change is.
TEST(FieldTextInThePlayer, TheTabSizeRedrawsTheFields) {
    testsupport::TempDir dir;
    prepareglobals(0, nullptr);
    projectbuilder::part field;
    field.cls = 2;
    field.id = 1;
    ASSERT_EQ(projectbuilder::write(dir / "Tabs.orig", projectbuilder::onecard({field})), noErr);
    releaseglobals();
    const std::vector<std::string> before = {"set the rect of card field 1 to 10,10,300,40",
                                             "set the allowTabs of card field 1 to true"};
    const std::string text = "put \"a\" & tab & \"b\" into card field 1";
    auto shot = [&](std::vector<std::string> statements) {
        std::filesystem::copy_file(dir / "Tabs.orig", dir / "Tabs.vl45",
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove(dir / "shot.png");
        statements.insert(statements.begin(), {"--screenshot", "shot.png", "Tabs.vl45"});
        EXPECT_EQ(testsupport::runheadless(dir.path(), statements), "exit 0\n");
        images::PixelBuffer pixels;
        EXPECT_EQ(images::readpng(testsupport::readfile(dir / "shot.png"), pixels), noErr);
        return pixels.pixels;
    };
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> all = before;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    const auto first = shot(with({"set the tabSize to 50", text}));
    const auto after = shot(with({text, "set the tabSize to 50"}));
    const auto own = shot(with({text, "set the tabSize of card field 1 to 50"}));
    const auto plain = shot(with({text}));
    EXPECT_TRUE(after == first);
    EXPECT_TRUE(own == first);
    EXPECT_FALSE(plain == first);
}

// The player run headless: the settings of a document read as a field's
// rtfText (its information, page and default tab) are the field's, written
// out again with its text and kept in the saved project, through changes of
// the text, until another document replaces them. Each step is a run of its
// own on the project the one before saved.
TEST(FieldTextInThePlayer, TheDocumentSettingsOfRichTextStayWithTheField) {
    testsupport::TempDir dir;
    prepareglobals(0, nullptr);
    const projectbuilder::part field{2, 1, "F", "", "", 300};
    ASSERT_EQ(projectbuilder::write(dir / "Settings.vl45", projectbuilder::onecard({field})), noErr);
    releaseglobals();
    const struct {
        const char* what;
        const char* statement;
        std::string settings;  // the rtfText from its information group to its first paragraph
        const char* tabsize;
    } steps[] = {
        {"a document with settings",
         "set the rtfText of card field 1 to \"{\\rtf1\\mac{\\info{\\title My Title}{\\author Ann}}"
         "\\paperw12240\\paperh15840\\margl1800\\margr1800\\margt1440\\margb1440\\gutter360\\pgnstart3"
         "\\deftab360 Hello}\"",
         "{\\info{\\title My Title}\n{\\author Ann}\n}\n\\paperw12240\\paperh15840\\margl1800\\margr1800"
         "\\margt1440\\margb1440\\gutter360\\pgnstart3\\deftab360\n",
         "18"},
        {"the saved project", "",
         "{\\info{\\title My Title}\n{\\author Ann}\n}\n\\paperw12240\\paperh15840\\margl1800\\margr1800"
         "\\margt1440\\margb1440\\gutter360\\pgnstart3\\deftab360\n",
         "18"},
        {"its text changed", "put \"Bye\" into card field 1",
         "{\\info{\\title My Title}\n{\\author Ann}\n}\n\\paperw12240\\paperh15840\\margl1800\\margr1800"
         "\\margt1440\\margb1440\\gutter360\\pgnstart3\\deftab360\n",
         "18"},
        // A document without settings has the reader's page, and leaves the
        // field its tab width.
        {"another document", "set the rtfText of card field 1 to \"{\\rtf1\\mac Plain}\"",
         "{\\info}\n\\paperw12240\\paperh15840\\margl1080\\margr1080\\margt1080\\margb1080\\deftab360\n", "18"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        std::vector<std::string> arguments = {"--messages", "Settings.vl45"};
        if (*step.statement) arguments.push_back(step.statement);
        arguments.push_back("put the rtfText of card field 1");
        arguments.push_back("put the tabSize of card field 1");
        const std::string printed = testsupport::runheadless(dir.path(), arguments);
        const std::size_t from = printed.find("{\\info"), to = printed.find("{\\pard");
        ASSERT_LT(from, to) << printed;
        EXPECT_EQ(printed.substr(from, to - from), step.settings);
        EXPECT_NE(printed.find("\\tx360\\tx720\\tx1080"), std::string::npos) << printed;
        EXPECT_EQ(printed.substr(printed.rfind('}') + 1), std::string("\n") + step.tabsize + "\nexit 0\n");
    }
}

// The player run headless on a project whose stored style scrap was damaged
// by hand: the field shows its text in the style its contents keep, reads
// its styles and types into its text; a run that changes nothing leaves the
// file as it was, and one that types stores the text with sound styles.
TEST(FieldTextInThePlayer, AFieldWhoseStoredStylesCannotBeReadKeepsItsText) {
    testsupport::TempDir dir;
    prepareglobals(0, nullptr);
    const projectbuilder::part field{2, 1, "F", "", "Hello styled world", 300};
    ASSERT_EQ(projectbuilder::write(dir / "Styled.vl45",
                                    projectbuilder::onecard({field}, "on menuKey\r  put card field 1\rend menuKey\r")),
              noErr);
    releaseglobals();
    // The first run stores the styles as the engine's streams: the style
    // scrap is the first "list" of the file.
    ASSERT_EQ(testsupport::runheadless(dir.path(), {"Styled.vl45", "set the rect of window 1 to 100,100,500,400",
                                                    "set the rect of card field 1 to 20,20,160,110",
                                                    "set the textStyle of char 1 to 5 of card field 1 to bold"}),
              "exit 0\n");
    const std::vector<unsigned char> sound = testsupport::readfile(dir / "Styled.vl45");
    const std::string list = "list";
    const auto found = std::search(sound.begin(), sound.end(), list.begin(), list.end());
    ASSERT_NE(found, sound.end());
    const std::size_t scrap = std::size_t(found - sound.begin());
    const struct {
        const char* damage;
        std::size_t at;  // from the "list" tag
        UInt32 word;
    } damages[] = {
        {"a count of records past its end", 4, 0x7FFFFFFF},
        {"a record of no known kind", 12, FOUR_CHAR_CODE("xxxx")},
        {"a font name before its encoding", 28, FOUR_CHAR_CODE("zzzz")},
    };
    const std::vector<std::string> reads = {"--messages", "--screenshot", "shot.png", "Damaged.vl45",
                                            "put the length of card field 1",
                                            "put the textStyle of char 7 to 12 of card field 1",
                                            "put the textFont of char 7 of card field 1"};
    for (const auto& d : damages) {
        SCOPED_TRACE(d.damage);
        std::vector<unsigned char> damaged = sound;
        for (int i = 0; i < 4; ++i) damaged[scrap + d.at + std::size_t(i)] = UInt8(d.word >> (24 - 8 * i));
        testsupport::writefile(dir / "Damaged.vl45", damaged);
        EXPECT_EQ(testsupport::runheadless(dir.path(), reads), "18\nbold\nChicago\nexit 0\n");
        EXPECT_TRUE(testsupport::readfile(dir / "Damaged.vl45") == damaged);
        // Shown: ink inside the field's frame (its content at 120,120 on the screen).
        images::PixelBuffer shot;
        ASSERT_EQ(images::readpng(testsupport::readfile(dir / "shot.png"), shot), noErr);
        int ink = 0;
        for (int v = 123; v < 207; ++v)
            for (int h = 123; h < 257; ++h) ink += (shot.at(h, v) & 0xFFFFFF) == 0;
        EXPECT_GT(ink, 100);
        std::ofstream(dir / "steps.txt") << "wait 60\nclick 250 200\ntype XY\nkey p cmd\n";
        EXPECT_EQ(testsupport::runheadless(dir.path(), {"--messages", "--script", "steps.txt", "Damaged.vl45"}),
                  "Hello styled worldXY\nexit 0\n");
        EXPECT_EQ(testsupport::runheadless(dir.path(), reads), "20\nbold\nChicago\nexit 0\n");
    }
}

} // namespace
