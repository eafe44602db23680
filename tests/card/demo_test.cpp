// The demo project: built from its source by the player's own creation code,
// opened, its cards drawn (compared with golden screenshots) and its buttons
// clicked.
#include "tests/card/cardworld.h"

#include "platform/images.h"
#include "storage/fieldtext.h"
#include "tests/support/golden.h"
#include "tests/support/playerprocess.h"
#include "tools/makedemo/demobuilder.h"

#include <algorithm>
#include <fstream>
#include <span>
#include <sstream>

namespace {

using namespace cardtest;

class Demo : public CardWorld {
protected:
    void SetUp() override {
        CardWorld::SetUp();
        std::ifstream in(testsupport::sourcedir() / "demo" / "demo.txt", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        ASSERT_TRUE(demo::parse(text.str(), &source, &error)) << error;
        ASSERT_TRUE(demo::build(source, demopath(), &error)) << error;
    }
    std::filesystem::path demopath() const { return dir / "Demo.vl45"; }

    // Runs the player headless on a fresh copy of the demo, "Run.vl45" (or on
    // the project named, as it is), with the input steps and the statements,
    // each one argument after the options: all it printed, then "exit N".
    std::string runplayer(const std::string& steps, const std::vector<std::string>& statements,
                          const std::string& options = "", const std::string& project = "") {
        if (project.empty())
            std::filesystem::copy_file(demopath(), dir / "Run.vl45", std::filesystem::copy_options::overwrite_existing);
        std::ofstream(dir / "steps.txt") << steps;
        std::string command = "cd '" + dir.path().string() + "' && ASAN_OPTIONS=detect_leaks=0 '" +
                              testsupport::playerprogram().string() + "' --headless --quit " + options +
                              " --script steps.txt " + (project.empty() ? std::string("Run.vl45") : project);
        for (const std::string& st : statements) command += " '" + st + "'";
        return testsupport::runcommand(command + " 2>&1; echo \"exit $?\"");
    }
    // The pixels (0xRRGGBB) of a screenshot the player wrote into the test's
    // folder, row by row within left <= h < right, top <= v < bottom.
    std::vector<UInt32> shotpixels(const std::string& shot, int left, int top, int right, int bottom) const {
        images::PixelBuffer image;
        EXPECT_EQ(images::readpng(testsupport::readfile(dir / shot), image), noErr) << shot;
        std::vector<UInt32> out;
        for (int v = top; v < bottom && v < image.height; ++v)
            for (int h = left; h < right && h < image.width; ++h)
                out.push_back(image.pixels[std::size_t(v) * std::size_t(image.width) + std::size_t(h)] & 0xFFFFFF);
        return out;
    }

    // A screenshot the player wrote into the test's folder.
    images::PixelBuffer shot(const std::string& name) const {
        images::PixelBuffer image;
        EXPECT_EQ(images::readpng(testsupport::readfile(dir / name), image), noErr) << name;
        return image;
    }
    // The points (h, v) of a region where two screenshots differ.
    static std::vector<std::pair<int, int>> differ(const images::PixelBuffer& a, const images::PixelBuffer& b,
                                                   const Rect& region) {
        std::vector<std::pair<int, int>> points;
        if (a.width != b.width || a.height != b.height) return points;
        for (int v = region.top; v < region.bottom && v < a.height; ++v)
            for (int h = region.left; h < region.right && h < a.width; ++h)
                if ((a.at(h, v) & 0xFFFFFF) != (b.at(h, v) & 0xFFFFFF)) points.emplace_back(h, v);
        return points;
    }
    // The points (h, v) of a colour (0xRRGGBB) in a region of a screenshot.
    static std::vector<std::pair<int, int>> pointsof(const images::PixelBuffer& image, UInt32 colour,
                                                     const Rect& region) {
        std::vector<std::pair<int, int>> points;
        for (int v = region.top; v < region.bottom && v < image.height; ++v)
            for (int h = region.left; h < region.right && h < image.width; ++h)
                if ((image.at(h, v) & 0xFFFFFF) == colour) points.emplace_back(h, v);
        return points;
    }
    // The bounds of points; empty for none.
    static Rect bounds(const std::vector<std::pair<int, int>>& points) {
        if (points.empty()) return Rect{};
        Rect r{32767, 32767, -32768, -32768};
        for (auto [h, v] : points)
            r = Rect{SInt16(std::min<int>(r.top, v)), SInt16(std::min<int>(r.left, h)),
                     SInt16(std::max<int>(r.bottom, v + 1)), SInt16(std::max<int>(r.right, h + 1))};
        return r;
    }

    // Clicks at a point of the card (card coordinates).
    void click(int h, int v) {
        cardnavigation::mouseover(Point{SInt16(v), SInt16(h)});
        runedit(actionclick, SInt32((UInt32(UInt16(v)) << 16) | UInt16(h)), mainglobals.curwind.window);
    }

    // The text of a card field of the current card, by name.
    static std::string fieldtext(const std::string& name) {
        const windloc& w = mainglobals.curwind;
        for (Handle list : {w.cardspots, w.backspots}) {
            for (Size i = 0, n = entrycount<spot>(list); i < n; ++i) {
                spot s = loadentry<spot>(list, i);
                if (s.cls != 2 || !s.name) continue;
                if (std::string(reinterpret_cast<const char*>(deref(s.name)), std::size_t(GetHandleSize(s.name))) !=
                    name)
                    continue;
                Handle text;
                if (fieldtextcopy(&s, &text) || !text) return "";
                std::string out(reinterpret_cast<const char*>(deref(text)), std::size_t(GetHandleSize(text)));
                DisposeHandle(text);
                return out;
            }
        }
        return "<no field>";
    }

    static ::testing::AssertionResult looks(const std::string& name) {
        return testsupport::matchesgolden("card/" + name,
                                          testsupport::capture(GetWindowPort(mainglobals.curwind.window)),
                                          {.channel = 8, .differingfraction = 0.002});
    }

    demo::source source;
};

TEST_F(Demo, TheSourceNamesItsCardsAndBackgrounds) {
    ASSERT_EQ(source.cards.size(), 5u);
    EXPECT_EQ(source.backgrounds.size(), 2u);
    EXPECT_EQ(source.cards[1].background, "Pages");
    std::string error;
    demo::source bad;
    EXPECT_FALSE(demo::parse("card \"A\" background \"Nowhere\"\r", &bad, &error));
    EXPECT_TRUE(demo::parse("background \"B\"\ncard \"C\" background \"B\"\nbutton 200 \"X\" rect 1 2\n", &bad, &error))
        << error;
    EXPECT_FALSE(demo::build(bad, dir / "Bad.vl45", &error));
    EXPECT_EQ(error, "line 3: a number is wanted after rect");
    EXPECT_FALSE(demo::parse("window \"W\" size 3\r", &bad, &error));
    EXPECT_NE(error.find("line 1"), std::string::npos) << error;
}

// Names with letters beyond ASCII are keyed as the player keys the names it
// stores: a card and a background of the built project are found by them.
TEST_F(Demo, ItsAccentedNamesAreFoundByName) {
    demo::source accented;
    std::string error;
    ASSERT_TRUE(demo::parse("background \"B\xC3\xA9\"\ncard \"Caf\xC3\xA9\" background \"B\xC3\xA9\"\n"
                            "card \"Cafe\" background \"B\xC3\xA9\"\n",
                            &accented, &error))
        << error;
    ASSERT_TRUE(demo::build(accented, dir / "Accents.vl45", &error)) << error;
    EXPECT_EQ(runplayer("", {"put the number of card \"Caf\xC3\xA9\"", "put the number of card \"Cafe\"",
                             "put the short name of background \"B\xC3\xA9\""},
                        "--messages", "Accents.vl45"),
              "1\n2\nB\xC3\xA9\nexit 0\n");
}

// A part given an option it cannot show (a graphic's shadow, which the player
// would neither draw nor let a script read) is refused, naming its line; the
// parts that show it take it.
TEST_F(Demo, APartIsRefusedAnOptionItCannotShow) {
    struct Case {
        const char* part;
        const char* refusal;  // null: built
    };
    const Case cases[] = {
        {"graphic 100 shadow 3", "a graphic has no shadow"},
        {"graphic 101 corner 24 shadow 3", "a graphic has no shadow"},
        {"button 200 \"B\" shadow 2", nullptr},
        {"field 300 \"F\" shadow 2", nullptr},
        {"graphic 101 corner 24", nullptr},
        {"graphic 100 corner 24", "only a rounded rectangle graphic has corners"},
        {"button 200 \"B\" corner 24", "only a rounded rectangle graphic has corners"},
        {"graphic 107 arc 90 270", nullptr},
        {"graphic 102 arc 90 270", "only an arc graphic has an arc"},
        {"graphic 103 line 0 0 40 40", nullptr},
        {"graphic 100 line 0 0 40 40", "only a line graphic has a line"},
        {"graphic 104 points 0 0 40 0 20 30", nullptr},
        {"button 202 \"P\" points 0 0 40 0 20 30", nullptr},
        {"field 300 \"F\" points 0 0 40 0 20 30", "only a polygon graphic or button has points"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        demo::source part;
        std::string error;
        ASSERT_TRUE(demo::parse(std::string("background \"B\"\ncard \"C\" background \"B\"\n") + c.part + "\n",
                                &part, &error))
            << error;
        const bool built = demo::build(part, dir / "Part.vl45", &error);
        if (!c.refusal) {
            EXPECT_TRUE(built) << error;
        } else {
            EXPECT_FALSE(built);
            EXPECT_EQ(error, std::string("line 3: ") + c.refusal);
        }
        std::filesystem::remove(dir / "Part.vl45");
    }
}

// An arc of the source has the rectangle the player gives an arc: the
// bounds of its wedge within its oval.
TEST_F(Demo, AnArcsRectangleBoundsItsWedge) {
    demo::source arcs;
    std::string error;
    ASSERT_TRUE(demo::parse("window \"W\" rect 100 100 500 700\nbackground \"B\"\ncard \"C\" background \"B\"\n"
                            "graphic 107 rect 100 200 200 300 arc 0 90\n"
                            "graphic 107 rect 100 200 200 300 arc 90 180\n"
                            "graphic 107 rect 100 200 200 300 arc 180 270\n",
                            &arcs, &error))
        << error;
    ASSERT_TRUE(demo::build(arcs, dir / "Arcs.vl45", &error)) << error;
    EXPECT_EQ(runplayer("", {"put the rect of card graphic 1", "put the rect of card graphic 2",
                             "put the rect of card graphic 3"},
                        "--messages", "Arcs.vl45"),
              "250,100,300,150\n200,150,300,200\n200,100,300,200\nexit 0\n");
}

TEST_F(Demo, EveryCardLooksAsItShould) {
    ASSERT_EQ(open(demopath()), 0);
    EXPECT_EQ(windowname(), "Velmora Demo");
    const char* names[] = {"demo-1-welcome", "demo-2-graphics", "demo-3-buttons", "demo-4-fields", "demo-5-end"};
    for (int i = 0; i < 5; ++i) {
        if (i > 0) {
            ASSERT_EQ(go("next card"), 0);
        }
        EXPECT_EQ(mainglobals.curwind.cardpos, i + 1);
        EXPECT_TRUE(looks(names[i]));
    }
}

TEST_F(Demo, ItsButtonsGoBetweenCardsAndPutText) {
    ASSERT_EQ(open(demopath()), 0);
    click(250, 270);  // "Start the tour"
    EXPECT_EQ(mainglobals.curwind.cardpos, 2);
    click(450, 312);  // "Next" of the pages
    EXPECT_EQ(mainglobals.curwind.cardpos, 3);
    EXPECT_EQ(fieldtext("Output"), "Click a button above.");
    click(80, 78);  // "Say hello"
    EXPECT_EQ(fieldtext("Output"), "Hello from a plain button.");
    click(220, 78);  // "Push me"
    EXPECT_EQ(fieldtext("Output"), "The push button was pushed.");
    EXPECT_TRUE(looks("demo-3-buttons-pushed"));
    click(60, 312);  // "Back"
    EXPECT_EQ(mainglobals.curwind.cardpos, 2);
    click(250, 312);  // "Home"
    EXPECT_EQ(mainglobals.curwind.cardpos, 1);
    EXPECT_EQ(global("visits"), "5");
}

} // namespace

namespace {

// The player program itself runs the demo headless: a scripted click on
// "Start the tour" runs its "mouseUp" and the next card is shown.
TEST_F(Demo, ThePlayerRunsItHeadless) {
    const std::filesystem::path script = dir / "run.txt";
    std::ofstream(script) << "wait 30\nmove 600 600\nwait 10\nmove 610 600\nwait 30\nscreenshot welcome.png\n"
                             "click 512 390\nwait 30\nscreenshot tour.png\n";
    const std::filesystem::path player = testsupport::binarydir() / "app" / "velmoraplayer";
    const std::string out = testsupport::runcommand("cd '" + dir.path().string() + "' && ASAN_OPTIONS=detect_leaks=0 '" +
                                                    player.string() + "' --headless --quit --script run.txt Demo.vl45" +
                                                    " 2>&1; echo \"exit $?\"");
    EXPECT_EQ(out, "exit 0\n");
    for (const char* shot : {"welcome", "tour"}) {
        images::PixelBuffer image;
        std::vector<UInt8> bytes = testsupport::readfile(dir / (std::string(shot) + ".png"));
        ASSERT_EQ(images::readpng(bytes, image), noErr) << shot;
        EXPECT_TRUE(testsupport::matchesgolden(std::string("card/demo-player-") + shot, image,
                                               {.channel = 8, .differingfraction = 0.002}));
    }
}

// The thumb of a scrolling field's or list's bar is as long whenever the bar
// is drawn: as the card is first drawn, once the player scrolled it (the
// arrow clicked, the wheel turned), and as the card is drawn anew after going
// away and coming back. The demo's fourth card holds the scrolling field
// "Scrolling" (bar at 600-616 across, 180-270 down on the screen); its list
// "Fruit", made a scrolling list of twelve lines, has its bar at 736-752.
TEST_F(Demo, AScrollBarsThumbKeepsItsLengthThroughRedraws) {
    std::string lines;
    for (int i = 1; i <= 12; ++i) lines += (lines.empty() ? "" : " & return & ") + std::string("\"line ") + std::to_string(i) + "\"";
    const struct {
        const char* what;
        int bar;  // the bar's middle column on the screen
        std::vector<std::string> statements;
    } cases[] = {
        {"scrolling field", 608, {}},
        {"scrolling list", 744,
         {"set the style of card field \"Fruit\" to scrolling", "put " + lines + " into card field \"Fruit\""}},
    };
    const int top = 180, bottom = 270, arrow = 16;
    // The rows of the track, between the arrows, that the track's grey does
    // not fill: the thumb with its frame.
    auto thumb = [&](const images::PixelBuffer& image, int column) {
        int rows = 0;
        for (int v = top + arrow; v < bottom - arrow; ++v)
            rows += (image.pixels[std::size_t(v) * std::size_t(image.width) + std::size_t(column)] & 0xFFFFFF) != 0xDDDDDD;
        return rows;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bar = std::to_string(c.bar);
        // Each screenshot with the pointer away from the card.
        const std::string steps = "wait 30\nmove 900 700\nwait 5\nscreenshot drawn.png\nclick " + bar +
                                  " 262\nwait 10\nmove 900 700\nwait 5\nscreenshot clicked.png\nwheel " +
                                  std::to_string(c.bar - 60) +
                                  " 220 -3\nwait 10\nscreenshot wheeled.png\n"
                                  "click 316 432\nwait 30\nclick 708 432\nwait 30\nmove 900 700\nwait 5\n"
                                  "screenshot again.png\n";
        std::vector<std::string> statements{"go to card 4"};
        statements.insert(statements.end(), c.statements.begin(), c.statements.end());
        ASSERT_EQ(runplayer(steps, statements), "exit 0\n");
        std::vector<int> lengths;
        for (const char* shot : {"drawn", "clicked", "wheeled", "again"}) {
            images::PixelBuffer image;
            ASSERT_EQ(images::readpng(testsupport::readfile(dir / (std::string(shot) + ".png")), image), noErr) << shot;
            lengths.push_back(thumb(image, c.bar));
        }
        // The field shows six of its eight lines, the list six of twelve:
        // the thumb is more than the least one, a square of the bar's width.
        EXPECT_GT(lengths[0], arrow + 2);
        EXPECT_LT(lengths[0], bottom - top - 2 * arrow);
        EXPECT_EQ(lengths, std::vector<int>(4, lengths[0]));
    }
}

} // namespace

namespace {

// A field that the user scrolled keeps its scroll: as its card is left and
// shown again, and after the project is opened again, it reads the scroll it
// was left with and is drawn as a field given that scroll by a statement.
// Nothing else writes the card meanwhile: the demo's fourth card, its
// scrolling field "Scrolling" (on the screen 456-616 across, 180-270 down, its
// bar at 600-616) holding twenty lines, and handlers of the window (whose
// record is not the card's) that tell its scroll as the card is left and
// shown, are written once before the runs.
TEST_F(Demo, AFieldKeepsTheScrollTheUserGaveIt) {
    namespace fs = std::filesystem;
    std::string rows = "\"row 1\"";
    for (int i = 2; i <= 20; ++i) rows += " & return & \"row " + std::to_string(i) + "\"";
    // A handler of the window that puts the word and the field's scroll on the fourth card.
    auto handler = [](const std::string& message, const std::string& word) {
        return "\"on " + message + "\" & return & \"if the number of this card is 4 then put \" & quote & \"" + word +
               " \" & quote & \" & the scroll of card field 2\" & return & \"end " + message + "\"";
    };
    const std::string script = "set the script of this window to " + handler("closeCard", "left") + " & return & " +
                               handler("openCard", "shown");
    // Runs the player on the project with the input steps and statements: what
    // its message box showed.
    auto run = [&](const std::string& project, const std::string& steps, const std::vector<std::string>& statements) {
        return runplayer(steps, statements, "--messages", project);
    };
    ASSERT_EQ(run("Demo.vl45", "wait 1\n", {"go to card 4", "put " + rows + " into card field 2", script}),
              "left 0\nexit 0\n");
    // The scroll each "left" or "shown" line told, in order.
    auto told = [](const std::string& out, const std::string& word) {
        std::vector<int> values;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind(word + " ", 0) == 0) values.push_back(std::stoi(line.substr(word.size() + 1)));
        return values;
    };
    // The field's pixels in a screenshot.
    auto field = [&](const std::string& shot) {
        images::PixelBuffer image;
        EXPECT_EQ(images::readpng(testsupport::readfile(dir / shot), image), noErr) << shot;
        std::vector<UInt32> pixels;
        for (int v = 180; v < 270 && image.width > 0; ++v)
            for (int h = 456; h < 616; ++h)
                pixels.push_back(image.pixels[std::size_t(v) * std::size_t(image.width) + std::size_t(h)] & 0xFFFFFF);
        return pixels;
    };
    const std::string away = "move 900 700\nwait 5\n";
    const struct {
        const char* how;
        std::string steps;
        std::vector<std::string> statements;
    } cases[] = {
        {"its bar's down arrow clicked twice", "click 608 262\nwait 10\nclick 608 262\nwait 10\n", {}},
        {"its bar's track clicked below the thumb", "click 608 250\nwait 10\n", {}},
        {"its bar's thumb dragged", "drag 608 200 608 230\nwait 10\n", {}},
        {"the wheel turned over it", "wheel 520 220 -3\nwait 10\n", {}},
        {"page down typed in it", "click 470 190\nwait 5\nkey pagedown\nwait 10\n", {"set the textArrows to true"}},
        {"the down arrow typed in it past its last line shown",
         "click 470 190\nwait 5\nkey down\nkey down\nkey down\nkey down\n"
         "key down\nkey down\nkey down\nkey down\nwait 10\n",
         {"set the textArrows to true"}},
        {"a selection dragged past its bottom", "drag 470 190 470 300\nwait 10\n", {}},
        {"find", "wait 1\n", {"find \"18\" in card field 2"}},
        {"select", "wait 1\n", {"select line 18 of card field 2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        fs::copy_file(demopath(), dir / "Run.vl45", fs::copy_options::overwrite_existing);
        fs::copy_file(demopath(), dir / "Ref.vl45", fs::copy_options::overwrite_existing);
        // Scrolled, the card left with "Back" and shown again with "Next".
        std::vector<std::string> statements{"go to card 4"};
        statements.insert(statements.end(), c.statements.begin(), c.statements.end());
        const std::string out = run("Run.vl45",
                                    "wait 30\n" + c.steps + "click 316 432\nwait 30\nclick 708 432\nwait 30\n" + away +
                                        "screenshot again.png\n",
                                    statements);
        const std::vector<int> left = told(out, "left"), shown = told(out, "shown");
        ASSERT_EQ(left.size(), 2u) << out;
        ASSERT_EQ(shown.size(), 2u) << out;
        const int scroll = left[0];
        EXPECT_GT(scroll, 0) << out;
        EXPECT_EQ(shown[1], scroll) << out;
        // The project opened again.
        const std::string reopened =
            run("Run.vl45", "wait 30\n" + away + "screenshot reopened.png\n", {"go to card 4"});
        EXPECT_EQ(told(reopened, "shown"), std::vector<int>{scroll}) << reopened;
        // The same scroll set by a statement.
        const std::string set = "set the scroll of card field 2 to " + std::to_string(scroll);
        EXPECT_EQ(told(run("Ref.vl45", "wait 30\n" + away + "screenshot set.png\n", {"go to card 4", set}), "left"),
                  std::vector<int>{scroll});
        const std::vector<UInt32> expected = field("set.png");
        EXPECT_TRUE(field("again.png") == expected) << "drawn otherwise when shown again";
        EXPECT_TRUE(field("reopened.png") == expected) << "drawn otherwise after opening the project again";
    }
}

} // namespace

namespace {

// Leaving the open field sends "closeField" when the keys typed into it
// changed it, and "leaveField" when they only moved through it: the arrows
// move the insertion point, Enter and Tab leave the field, a key with the
// command key goes to the menus, and home, end and the page keys scroll a
// scrolling field while textArrows is on; every other key typed into the
// field changes it. The demo's fourth card holds the rectangle field "Lined"
// (on the screen 280-440 across, 180-270 down) and the scrolling field
// "Scrolling" (456-616 across); a handler of the window tells each message
// with the field it came from. A click at 360, 370 falls on no part.
TEST_F(Demo, LeavingAFieldTellsWhetherTheKeysChangedIt) {
    auto handler = [](const std::string& message) {
        return "\"on " + message + "\" & return & \"put \" & quote & \"" + message +
               " \" & quote & \" & the short name of the target\" & return & \"end " + message + "\"";
    };
    const std::string script =
        "set the script of this window to " + handler("closeField") + " & return & " + handler("leaveField");
    const std::string lined = "click 300 200\nwait 5\n", scrolling = "click 470 200\nwait 5\n",
                      away = "wait 5\nclick 360 370\nwait 5\n";
    const std::string arrows = "key left\nkey down\nkey right\nkey up\n";
    const struct {
        const char* how;
        std::string steps;
        const char* told;  // what the field said as it was left
    } cases[] = {
        {"the four arrows", lined + arrows + away, "leaveField Lined"},
        {"a character", lined + "type x\n" + away, "closeField Lined"},
        {"an arrow after a character", lined + "type x\nkey right\n" + away, "closeField Lined"},
        {"a character after an arrow", lined + "key right\ntype x\n" + away, "closeField Lined"},
        {"backspace after an arrow", lined + "key down\nkey backspace\n" + away, "closeField Lined"},
        {"the arrows, then Enter", lined + arrows + "key enter\nwait 5\n", "leaveField Lined"},
        {"a character, then Enter", lined + "type x\nkey enter\nwait 5\n", "closeField Lined"},
        {"the arrows, then Tab", lined + arrows + "key tab\nwait 5\n", "leaveField Lined"},
        {"the arrows, then Return, which is typed", lined + arrows + "key return\n" + away, "closeField Lined"},
        {"the arrows, then a key with the command key", lined + arrows + "key j cmd\n" + away, "leaveField Lined"},
        {"home and end in a field without a scroll bar", lined + "key home\nkey end\n" + away, "closeField Lined"},
        {"page down and home scrolling a scrolling field", scrolling + "key pagedown\nkey home\n" + away,
         "leaveField Scrolling"},
        {"the arrows in a scrolling field", scrolling + arrows + away, "leaveField Scrolling"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const std::string out =
            runplayer("wait 30\n" + c.steps, {"go to card 4", "set the textArrows to true", script}, "--messages");
        // The first line is the field the keys went into; a field Tab opened
        // may speak as the player quits.
        EXPECT_EQ(out.substr(0, out.find('\n')), c.told) << out;
        EXPECT_NE(out.find("exit 0\n"), std::string::npos) << out;
    }
}

} // namespace

namespace {

// What the screen shows while a card is painted and once the painting ends
// is what the card shows when it is drawn anew from the saved project. Each
// case paints a new card of the "Pages" background (its band across the top
// of the window, on the screen 256-768 across, 120-164 down), whose first
// drag outlines the bitmap (280-700 across, 180-400 down), and takes the
// screen at the end of its steps; the player saves the card as it quits, and
// a second run shows the card drawn from what was saved.
TEST_F(Demo, WhatIsPaintedShowsAsTheCardHoldsIt) {
    const std::string bitmap = "wait 30\ndrag 280 180 700 400\nwait 5\n";
    const struct {
        const char* how;
        const char* tool;
        std::string steps;
        Rect compared;  // on the screen
    } cases[] = {
        // Shift makes the line horizontal, from 320 to 400 across on row 220.
        {"a line drawn with shift", "line", bitmap + "drag 320 220 400 230 shift\nwait 5\nmove 900 700\nwait 5\n",
         Rect{210, 300, 230, 420}},
        // The band's rows above the bitmap are drawn again as they were.
        {"a pencil stroke, then a click in the message box", "pencil",
         bitmap + "drag 350 200 500 260\nwait 5\nclick 500 740\nwait 10\n", Rect{120, 256, 462, 768}},
        // Two diagonal squares lassoed and copied, pasted (centred on the
        // bitmap, 466-507 across, 267-308 down) over a black block: while it
        // floats, the pasted rectangle's unselected corner above the second
        // square shows the block beneath.
        {"a pasted lasso selection floating over black", "rectangle",
         bitmap + "drag 300 200 320 220\nwait 5\ndrag 322 222 342 242\nwait 5\ndrag 440 250 560 340\nwait 5\n"
                  "type choose lasso tool\nkey return\nwait 5\ndown 295 195\nmove 350 195\nmove 350 250\n"
                  "move 295 250\nwait 2\nup\nwait 5\ntype copy\nkey return\nwait 5\ntype paste\nkey return\n"
                  "wait 20\nmove 900 700\nwait 5\n",
         Rect{267, 486, 287, 508}},
    };
    auto pixels = [&](const std::string& shot, const Rect& r) {
        return shotpixels(shot, r.left, r.top, r.right, r.bottom);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        ASSERT_EQ(runplayer(c.steps + "screenshot painted.png\n",
                            {"go to card 2", "new card", std::string("choose ") + c.tool + " tool",
                             "set the penFore to 256", "set the fillFore to 256", "set the filled to true",
                             "show message box"}),
                  "exit 0\n");
        // The card as the project saved it, drawn by a second run.
        ASSERT_EQ(runplayer("wait 30\nscreenshot drawn.png\n", {"go to card 3"}, "", "Run.vl45"), "exit 0\n");
        const std::vector<UInt32> drawn = pixels("drawn.png", c.compared);
        EXPECT_TRUE(std::count(drawn.begin(), drawn.end(), 0u) > 0) << "nothing black was painted";
        EXPECT_TRUE(pixels("painted.png", c.compared) == drawn);
    }
}

} // namespace

namespace {

// A field that shows its lines keeps them while it is edited: the engine
// draws again only what a key or the mouse changed (or the whole text after a
// key), and the rules of those rows must come back with it, over a selection
// too. Each case edits the demo's rectangle field "Lined" (on the screen
// 280-440 across, 180-270 down) and is compared with the field drawn whole
// with the same text and selection: the keys leave the text and insertion
// point where a click put them, and a range dragged over is the range a
// statement selects.
TEST_F(Demo, AnEditedFieldKeepsItsLines) {
    // The field's pixels after the steps, with the statements run first.
    auto field = [&](const std::string& steps, const std::string& statement) {
        std::vector<std::string> statements{"go to card 4", "set the textArrows to true"};
        if (!statement.empty()) statements.push_back(statement);
        EXPECT_EQ(runplayer("wait 30\n" + steps + "move 900 700\nwait 5\nscreenshot shot.png\n", statements),
                  "exit 0\n");
        return shotpixels("shot.png", 280, 180, 440, 270);
    };
    const std::string click = "click 300 200\nwait 5\n";
    const struct {
        const char* how;
        std::string steps;
        std::string wholesteps, wholestatements;  // the field drawn whole
    } cases[] = {
        {"a character typed and taken back", click + "type x\nkey backspace\n", click, ""},
        {"a return typed and taken back", click + "key return\nkey backspace\n", click, ""},
        {"the insertion point moved and back", click + "key right\nkey left\n", click, ""},
        {"a range dragged over", "drag 290 190 330 218 steps 10\nwait 5\n", "", "select char 2 to 41 of card field 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        EXPECT_TRUE(field(c.steps, "") == field(c.wholesteps, c.wholestatements))
            << "drawn otherwise than the field drawn whole";
    }
}

} // namespace

namespace {

// A text graphic being typed into keeps showing its text as it grows by a
// line and shrinks back: the draw text tool's drag on a new card makes it
// one line high (on the screen from 600 across, its first line's letters at
// 601-614 across, 391-404 down), "ab" is typed, then a return and a
// backspace, and the letters are the same on the screen after each.
TEST_F(Demo, ATextGraphicKeepsShowingItsTextAsItsHeightFollowsIt) {
    ASSERT_EQ(runplayer("wait 30\ndrag 600 400 700 402\nwait 5\ntype ab\nwait 5\nscreenshot typed.png\n"
                        "key return\nwait 5\nscreenshot taller.png\nkey backspace\nwait 5\nscreenshot shorter.png\n",
                        {"go to card 2", "new card", "choose draw text tool"}),
              "exit 0\n");
    auto letters = [&](const std::string& shot) { return shotpixels(shot, 601, 391, 615, 405); };
    const std::vector<UInt32> typed = letters("typed.png");
    EXPECT_TRUE(std::count(typed.begin(), typed.end(), 0xFFFFFFu) < std::ptrdiff_t(typed.size())) << "no letters";
    EXPECT_TRUE(letters("taller.png") == typed) << "the letters went as the graphic grew";
    EXPECT_TRUE(letters("shorter.png") == typed) << "the letters went as the graphic shrank";
}

} // namespace

namespace {

// A click on a link in a field being edited goes to the link: released over
// it, the field hears "clickFieldObject" with the link's place, id, kind,
// target and text at once, and a second click on it within the double-click
// time (half a second) "doubleClickFieldObject"; let go of elsewhere, or
// beside the link, it hears nothing. The demo's rectangle field "Lined" (on
// the screen 280-440 across, 180-270 down) is given the text "ab go cd" with
// "go" a link to "x", which stands on its first line at 304-318 across.
TEST_F(Demo, AClickOnALinkInAFieldGoesToTheLink) {
    auto handler = [](const std::string& message) {
        return "\"on " + message + "\" & return & \"put the params\" & return & \"end " + message + "\"";
    };
    const std::string script = "set the script of card field 1 to " + handler("clickFieldObject") + " & return & " +
                               handler("doubleClickFieldObject");
    const std::string link = "set the rtfText of card field 1 to \"{\\rtf1 ab {\\field{\\*\\fldinst HYPERLINK \" & "
                             "quote & \"x\" & quote & \"}{\\fldrslt go}} cd\\par}\"";
    const struct {
        const char* how;
        const char* steps;
        const char* heard;
    } cases[] = {
        {"a click on the link", "click 310 190\n", "clickFieldObject \"1\",\"100\",\"HLnk\",\"x\",\"go\"\n"},
        {"a double click on the link", "click 310 190\nclick 310 190\n",
         "clickFieldObject \"1\",\"100\",\"HLnk\",\"x\",\"go\"\n"
         "doubleClickFieldObject \"1\",\"100\",\"HLnk\",\"x\",\"go\"\n"},
        {"two clicks on the link further apart", "click 310 190\nwait 40\nclick 310 190\n",
         "clickFieldObject \"1\",\"100\",\"HLnk\",\"x\",\"go\"\n"
         "clickFieldObject \"1\",\"100\",\"HLnk\",\"x\",\"go\"\n"},
        {"a press on the link let go of away from it", "drag 310 190 420 250\n", ""},
        {"a click beside the link", "click 290 190\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        EXPECT_EQ(runplayer("wait 30\n" + std::string(c.steps) + "wait 5\n",
                            {"go to card 4", "set the allowObjects of card field 1 to true", script, link}, "--messages"),
                  std::string(c.heard) + "exit 0\n");
    }
}

} // namespace

namespace {

// A click on an object of a locked field goes to the object before the field
// is tracked: a link let go of over it, or a picture, makes the field hear
// "clickFieldObject" with the object's place, id and kind (and a link's
// target and text), and the click ends there; a link let go of elsewhere, or
// a click beside the object, is the field's own click ("mouseUp"). The demo's
// rectangle field "Lined" (on the screen 280-440 across, 180-270 down) is
// locked with the text "ab go cd", "go" a link to "x" at 304-318 across on
// its first line; or with "abcd" and a copy of the card's first button after
// "ab", which stands on a line of its own (about 290-430 across, 200-220
// down).
TEST_F(Demo, AClickOnAnObjectOfALockedFieldGoesToTheObject) {
    const std::string script = "set the script of card field 1 to \"on clickFieldObject\" & return & \"put the "
                               "params\" & return & \"end clickFieldObject\" & return & \"on mouseUp\" & return & "
                               "\"put \" & quote & \"mouseUp\" & quote & return & \"end mouseUp\"";
    const std::vector<std::string> link{"set the rtfText of card field 1 to \"{\\rtf1 ab {\\field{\\*\\fldinst "
                                        "HYPERLINK \" & quote & \"x\" & quote & \"}{\\fldrslt go}} cd\\par}\""};
    const std::vector<std::string> picture{"choose pointer tool", "select button 1", "copy", "choose browse tool",
                                           "put \"abcd\" into card field 1", "select after char 2 of card field 1",
                                           "paste"};
    const struct {
        const char* how;
        const std::vector<std::string>& text;
        const char* steps;
        const char* heard;
    } cases[] = {
        {"a click on the link", link, "click 310 190\n", "clickFieldObject \"1\",\"100\",\"HLnk\",\"x\",\"go\"\n"},
        {"a press on the link let go of away from it", link, "drag 310 190 420 250\n", "mouseUp\n"},
        {"a click beside the link", link, "click 290 190\n", "mouseUp\n"},
        {"a click on the picture", picture, "click 360 210\n", "clickFieldObject \"1\",\"100\",\"PICT\"\n"},
        {"a click beside the picture", picture, "click 290 186\n", "mouseUp\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        std::vector<std::string> statements{"go to card 4", "set the allowObjects of card field 1 to true", script};
        statements.insert(statements.end(), c.text.begin(), c.text.end());
        statements.push_back("set the lockText of card field 1 to true");
        EXPECT_EQ(runplayer("wait 30\n" + std::string(c.steps) + "wait 5\n", statements, "--messages"),
                  std::string(c.heard) + "exit 0\n");
    }
}

} // namespace

namespace {

// Keys that delete a picture of a field keep it for undo: undone, the picture
// is back in its place with the text around it, however the keys reached it
// (the picture alone, a range holding it and then the character before, the
// character before it and then the picture). The demo's rectangle field
// "Lined" is given the text "abcd" with a picture (a copy of a button) after
// "ab"; Command-M tells the field's length, the character at 3 (1 for a
// picture) and whether its rich text holds a picture, and Command-Z undoes.
TEST_F(Demo, UndoingKeysThatDeletedAPictureBringsItBack) {
    const std::string menukey =
        "set the script of this card to \"on menuKey k\" & return & \"if k is \" & quote & \"z\" & quote & "
        "\" then undo\" & return & \"else put the number of chars of card field 1 && charToNum(char 3 of card field "
        "1) && (\" & quote & \"pict\" & quote & \" is in the rtfText of card field 1)\" & return & \"end menuKey\"";
    const struct {
        const char* how;
        const char* selection;
        const char* keys;
    } cases[] = {
        {"backspace after the picture", "select after char 3 of card field 1", "key backspace\n"},
        {"backspace over the picture and c, then over b", "select char 3 to 4 of card field 1",
         "key backspace\nkey backspace\n"},
        {"forward delete of b, the picture and c", "select after char 1 of card field 1",
         "key delete\nkey delete\nkey delete\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        EXPECT_EQ(runplayer("wait 30\n" + std::string(c.keys) + "key z cmd\nwait 3\nkey m cmd\n",
                            {"go to card 4", "set the allowObjects of card field 1 to true", menukey,
                             "choose pointer tool", "select button 1", "copy", "choose browse tool",
                             "put \"abcd\" into card field 1", "select after char 2 of card field 1", "paste",
                             c.selection},
                            "--messages"),
                  "5 1 true\nexit 0\n");
    }
}

} // namespace

namespace {

// Bringing the insertion point into view at the end of a right-aligned line
// that does not wrap keeps the field's left margin: the line's text stays
// where the field drew it instead of moving left into the margin. The demo's
// scrolling field "Scrolling" (on the screen 456-600 across the text, its
// first line 185-193 down) is given a line longer than it shows.
TEST_F(Demo, ARightAlignedLineThatDoesNotWrapKeepsItsMarginWhenTheCaretIsShown) {
    // The leftmost column of ink of the field's first line.
    auto firstink = [&](const std::vector<std::string>& statements) {
        std::vector<std::string> all{"go to card 4", "set the dontWrap of card field 2 to true",
                                     "set the textAlign of card field 2 to right",
                                     "put \"abcdefghijklmnopqrstuvwxyz0123456789\" into card field 2"};
        all.insert(all.end(), statements.begin(), statements.end());
        EXPECT_EQ(runplayer("wait 5\nmove 900 700\nwait 2\nscreenshot shot.png\n", all), "exit 0\n");
        images::PixelBuffer image;
        EXPECT_EQ(images::readpng(testsupport::readfile(dir / "shot.png"), image), noErr);
        for (int h = 457; h < 600 && image.width > 0; ++h)
            for (int v = 185; v < 194; ++v)
                if ((image.pixels[std::size_t(v) * std::size_t(image.width) + std::size_t(h)] & 0xFF) < 0x80) return h;
        return -1;
    };
    const int drawn = firstink({});
    ASSERT_GT(drawn, 0);
    EXPECT_EQ(firstink({"select after char 36 of card field 2", "type \"x\""}), drawn);
}

} // namespace

namespace {

// A selection dragged past the bottom of a scrolling field scrolls the field
// to its end, where its last line stands on the bottom margin: the scroll
// the field then reads is the largest it takes, as when a statement scrolls
// it as far as it goes. The demo's scrolling field "Scrolling" (on the screen
// 456-616 across, 180-270 down) holds more text than it shows.
TEST_F(Demo, ASelectionDraggedPastAFieldsEndScrollsItToItsEnd) {
    auto run = [&](const std::string& steps, const std::string& statement) {
        std::vector<std::string> statements{"go to card 4", "set the script of this card to \"on menuKey\" & return & "
                                                            "\"put the scroll of card field 2\" & return & \"end menuKey\""};
        if (!statement.empty()) statements.push_back(statement);
        return runplayer("wait 30\n" + steps + "key m cmd\n", statements, "--messages");
    };
    const std::string largest = run("", "set the scroll of card field 2 to 1000");
    ASSERT_NE(largest, "0\nexit 0\n");
    EXPECT_EQ(run("drag 470 200 470 300 steps 20\nwait 5\n", ""), largest);
}

} // namespace

namespace {

// find brings a match on a line the view does not show whole into it, and
// frames the word where the field draws it: the demo's fourth card holds the
// scrolling field "Scrolling" (on the screen 456-616 across, 180-270 down,
// its bar at 600-616), which shows six of its seven lines; "view" begins the
// seventh, whose top lies on the view's bottom edge. select of the found
// chunk then has nothing left to scroll.
TEST_F(Demo, FindShowsAndFramesAMatchOnALineTheViewCuts) {
    // Runs the player on a fresh copy with the statements: what its message
    // box showed; the screen as it quits, the pointer away, goes to the shot.
    auto run = [&](const std::vector<std::string>& statements, const std::string& shot) {
        std::vector<std::string> all{"go to card 4"};
        all.insert(all.end(), statements.begin(), statements.end());
        return runplayer("wait 5\nmove 900 700\nwait 5\n", all,
                         "--messages" + (shot.empty() ? std::string() : " --screenshot " + shot));
    };
    // The field's text area.
    const Rect area{181, 457, 269, 600};

    // The match's line begins inside the view, so the field keeps its scroll.
    ASSERT_EQ(run({"find \"view\"", "put the scroll of card field 2"}, "found.png"), "0\nexit 0\n");
    // The field without the frame, and with the word in white.
    ASSERT_EQ(run({}, "plain.png"), "exit 0\n");
    ASSERT_EQ(run({"set the textColor of char offset(\"view\", card field 2) to "
                        "offset(\"view\", card field 2) + 3 of card field 2 to 1"},
                  "blank.png"),
              "exit 0\n");
    const images::PixelBuffer found = shot("found.png"), plain = shot("plain.png"), blank = shot("blank.png");
    const std::vector<std::pair<int, int>> frame = differ(found, plain, area), word = differ(plain, blank, area);
    ASSERT_FALSE(frame.empty());
    // find drew a frame and nothing else: every changed point on its bounds' edge.
    const Rect f = bounds(frame);
    for (auto [h, v] : frame)
        ASSERT_TRUE(h == f.left || h == f.right - 1 || v == f.top || v == f.bottom - 1) << h << "," << v;
    // The match's line begins in the view's last rows and its letters lie
    // below them: the frame stands there, round the match's line, cut by
    // the view's bottom edge (not round a line the field shows whole).
    EXPECT_TRUE(word.empty());
    EXPECT_LE(area.bottom - f.top, 3);
}

} // namespace

namespace {

// A card is drawn in the colours it was composed in, whatever background
// colour its window erases with: a new project's window is grey (#DDDDDD),
// and a card drawn again after statements typed into the message box keeps
// that grey, as a field keeps its white. The new project's window shows its
// card on the screen from 242 across and 204 down; the new field takes its
// top-left corner.
TEST_F(Demo, ANewProjectsCardKeepsItsColoursWhenDrawnAgain) {
    const std::string steps =
        "wait 5\nscreenshot first.png\ntype new field\nkey return\nwait 5\ntype new card\nkey return\nwait 5\n"
        "screenshot second.png\ntype go to card 1\nkey return\nwait 5\nscreenshot back.png\n";
    ASSERT_EQ(runplayer(steps, {"new project \"Fresh\"", "show message box"}), "exit 0\n");
    const UInt32 grey = 0xDDDDDD, white = 0xFFFFFF;
    const struct {
        const char* shot;
        int h, v;
        UInt32 colour;
    } points[] = {
        {"first.png", 500, 400, grey},  {"second.png", 500, 400, grey}, {"second.png", 300, 250, grey},
        {"back.png", 500, 400, grey},   {"back.png", 300, 250, white},
    };
    for (const auto& p : points)
        EXPECT_EQ(shotpixels(p.shot, p.h, p.v, p.h + 1, p.v + 1), std::vector<UInt32>{p.colour})
            << p.shot << " at " << p.h << "," << p.v;
}

} // namespace

namespace {

// A background that follows its window's size fills the whole card area of a
// window without card scroll bars: the demo's white first card, its window
// made 612 by 442 (on the screen 256-868 across, 120-562 down), is white up
// to the window's right and bottom edges, with no grey strip beyond the card.
TEST_F(Demo, ABackgroundThatFollowsItsWindowFillsAWindowWithoutScrollBars) {
    EXPECT_EQ(runplayer("move 900 700\nwait 5\nscreenshot sized.png\n",
                        {"set the autoBackgroundSize of this background to true",
                         "set the rect of window 1 to 256,120,868,562",
                         "put the width of this background && the height of this background"},
                        "--messages"),
              "612 442\nexit 0\n");
    const std::vector<UInt32> right = shotpixels("sized.png", 840, 300, 868, 310),
                              below = shotpixels("sized.png", 300, 535, 700, 562);
    EXPECT_EQ(std::count(right.begin(), right.end(), 0xFFFFFFu), std::ptrdiff_t(right.size())) << "a strip at the right";
    EXPECT_EQ(std::count(below.begin(), below.end(), 0xFFFFFFu), std::ptrdiff_t(below.size())) << "a strip below";
}

} // namespace

namespace {

// A text dragged out of an open field over another field that takes it, then
// straight back into its own field, leaves no band on the other field: its
// pixels come back as the drag leaves it, and the field the drag began in
// shows none. Field 1 (on the screen 276-496 across, 250-350 down) holds the
// selection dragged; field 2 lies at 516-736.
TEST_F(Demo, ADragBackIntoItsOwnFieldTakesTheOtherFieldsBandAway) {
    const std::string steps = "screenshot before.png\ndown 294 260\nmove 300 262\nmove 450 262\nmove 586 300\nmove 587 301\n"
                              "screenshot over.png\nmove 330 320\nmove 331 320\nscreenshot back.png\n"
                              "move 700 400\nup\n";
    ASSERT_EQ(runplayer(steps, {"set the rect of card field 1 to 20,130,240,230",
                                "set the lockText of card field 1 to false", "put \"Hello World\" into card field 1",
                                "new field", "set the rect of card field 2 to 260,130,480,230",
                                "set the lockText of card field 2 to false", "put \"row 1\" into card field 2",
                                "set the allowDrop of card field 1 to true", "set the allowDrop of card field 2 to true",
                                "set the allowDragAndDrop to true", "set the allowDrag of card field 1 to true",
                                "select char 1 to 5 of card field 1"}),
              "exit 0\n");
    const UInt32 band = 0x99BBEE;
    const std::vector<UInt32> over = shotpixels("over.png", 516, 250, 736, 350),
                              back = shotpixels("back.png", 0, 0, 1024, 768);
    EXPECT_GT(std::count(over.begin(), over.end(), band), 0) << "no band over field 2";
    EXPECT_EQ(std::count(back.begin(), back.end(), band), 0) << "a band is left on the screen";
    EXPECT_TRUE(shotpixels("back.png", 516, 250, 736, 350) == shotpixels("before.png", 516, 250, 736, 350))
        << "field 2 did not come back as it was";
}

} // namespace

namespace {

// A filled polygon drawn with the paint tool is solid up to its frame: the
// demo's last card, a bitmap over 300-700 across and 400-460 down, the
// polygon's corners at 500,410, 560,410 and 530,450 (black fill, black
// frame), closed by a click near its first corner. Every row from its first
// black pixel to its last is black.
TEST_F(Demo, APaintedPolygonIsFilledUpToItsFrame) {
    ASSERT_EQ(runplayer("drag 300 400 700 460\nclick 500 410\nclick 560 410\nclick 530 450\nclick 502 412\n"
                        "move 100 700\nscreenshot polygon.png\n",
                        {"go card \"The End\"", "set the fillFore to 256", "choose polygon tool"}),
              "exit 0\n");
    const int left = 480, right = 580;
    int rows = 0;
    for (int v = 405; v < 456; ++v) {
        const std::vector<UInt32> row = shotpixels("polygon.png", left, v, right, v + 1);
        const auto first = std::find(row.begin(), row.end(), 0u);
        if (first == row.end()) continue;
        ++rows;
        const auto last = std::find(row.rbegin(), row.rend(), 0u).base();
        EXPECT_EQ(std::count(first, last, 0u), last - first) << "a gap on row " << v;
    }
    EXPECT_GE(rows, 40) << "no polygon was painted";
}

} // namespace

namespace {

// The upper-case hexadecimal digits of bytes, as rich text writes a picture.
std::string hexof(std::span<const UInt8> bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (UInt8 b : bytes) out += {digits[b >> 4], digits[b & 15]};
    return out;
}

// The demo's fourth card with its first field, "Lined", alone and large (on
// the screen 280-736 across, 180-420 down), taking objects, its text set
// from rich text.
std::vector<std::string> richfield(const std::string& rtf) {
    return {"go to card 4", "hide card field 2", "hide card field 3", "set the showLines of card field 1 to false",
            "set the rect of card field 1 to 24,60,480,300", "set the allowObjects of card field 1 to true",
            "set the rtfText of card field 1 to \"" + rtf + "\""};
}
constexpr Rect richfieldarea{181, 281, 419, 735};

// A picture in rich text shows at the size the text gives it (its size in
// twips, scaled by its scale in percent; a side the text gives no size for is
// the picture's own): a 100 by 40 blue image drawn in a field. The field
// keeps that size when its stored text is read again, in the same run or
// when the project is opened again, and its rich text gives the picture
// back at that size.
TEST_F(Demo, APictureInRichTextShowsAtTheSizeTheTextGivesIt) {
    images::PixelBuffer blue;
    blue.width = 100;
    blue.height = 40;
    blue.pixels.assign(100 * 40, 0xFF0000FF);
    std::vector<UInt8> png;
    ASSERT_EQ(images::writepng(blue, png), noErr);
    const struct {
        const char* words;
        int width, height;
    } cases[] = {
        {"", 100, 40},
        {"\\picwgoal2880\\pichgoal1440", 144, 72},
        {"\\picwgoal2880\\pichgoal1440\\picscalex50", 72, 72},
        {"\\picwgoal1200", 60, 40},
        {"\\picscaley150", 100, 60},
    };
    auto drawn = [&](const std::string& name) {
        const Rect r = bounds(pointsof(shot(name), 0x0000FF, richfieldarea));
        return std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        const std::vector<std::string> set =
            richfield(std::string("{\\rtf1 {\\pict\\pngblip") + c.words + " " + hexof(png) + "}\\par}");
        ASSERT_EQ(runplayer("", set, "--screenshot set.png"), "exit 0\n");
        EXPECT_EQ(drawn("set.png"), size) << "as the text was set";
        ASSERT_EQ(runplayer("", {"go to card 4"}, "--screenshot opened.png", "Run.vl45"), "exit 0\n");
        EXPECT_EQ(drawn("opened.png"), size) << "opened again";
        // The rich text the field gives back holds the picture as it is drawn.
        std::vector<std::string> again = set;
        again.push_back("set the rtfText of card field 1 to the rtfText of card field 1");
        ASSERT_EQ(runplayer("", again, "--screenshot again.png"), "exit 0\n");
        EXPECT_EQ(drawn("again.png"), size) << "set from its own rich text";
        EXPECT_EQ(runplayer("", {"go to card 4", "put \"\\picw100\\pich40\\picscalex\" & " + std::to_string(c.width) +
                                                     " & \"\\picscaley\" & " + std::to_string(c.height * 100 / 40) +
                                                     " is in the rtfText of card field 1"},
                            "--messages", "Run.vl45"),
                  "true\nexit 0\n");
    }
}

// A picture that declares its descent (a comment of kind 100: a marker, 0,
// the descent) stands that many pixels below the text's baseline, and one
// without stands on it: the field's text is A, a red 100 by 40 picture, B.
TEST_F(Demo, APictureThatDeclaresItsDescentReachesBelowTheBaseline) {
    auto picture = [](bool descent) {
        const Rect frame{0, 0, 40, 100};
        GWorldPtr world = nullptr;
        EXPECT_EQ(NewGWorld(&world, 32, &frame, nullptr, nullptr, 0), noErr);
        GrafPtr saved;
        GetPort(&saved);
        SetPort(world);
        const PicHandle p = OpenPicture(&frame);
        if (descent) {
            const UInt8 comment[] = {0x72, 0x70, 0x78, 0xB7, 0, 0, 0, 0, 0, 0, 0, 7};
            Handle data;
            EXPECT_EQ(PtrToHand(comment, &data, sizeof comment), noErr);
            PicComment(100, sizeof comment, data);
            DisposeHandle(data);
        }
        const RGBColor red{0xFFFF, 0, 0};
        RGBForeColor(&red);
        PaintRect(&frame);
        ClosePicture();
        SetPort(saved);
        DisposeGWorld(world);
        Size size = 0;
        const UInt8* bytes = derefreadsize(p, &size);
        std::vector<UInt8> out(bytes, bytes + size);
        KillPicture(p);
        return out;
    };
    for (const int descent : {0, 7}) {
        SCOPED_TRACE(descent);
        ASSERT_EQ(runplayer("", richfield("{\\rtf1 A{\\pict\\macpict " + hexof(picture(descent != 0)) + "}B\\par}"),
                            "--screenshot shot.png"),
                  "exit 0\n");
        const images::PixelBuffer image = shot("shot.png");
        const Rect red = bounds(pointsof(image, 0xFF0000, richfieldarea));
        ASSERT_LT(red.top, red.bottom);
        // The lowest row of the A's ink, left of the picture.
        int ink = -1;
        for (int v = red.top; v < red.bottom + 10; ++v)
            for (int h = richfieldarea.left; h < red.left; ++h)
                if ((image.at(h, v) & 0xFF) < 0x80) ink = v;
        EXPECT_EQ(red.bottom - (ink + 1), descent);
    }
}

// Grouped text is marked while groups are shown, by "show groups" or the
// showGroups property: a grey line two pixels thick under it, as wide as the
// text. The first line of the demo's field "Lined" (on the screen 280-440
// across, 180-270 down, its lines not shown) is made grouped and bold.
TEST_F(Demo, GroupedTextIsMarkedWhileGroupsAreShown) {
    const Rect area{181, 281, 269, 439};
    auto run = [&](const std::string& groups, const std::string& name) {
        std::vector<std::string> statements{"go to card 4", "set the showLines of card field 1 to false"};
        if (!groups.empty()) statements.push_back(groups);
        statements.push_back("set the textStyle of line 1 of card field 1 to \"group,bold\"");
        return runplayer("", statements, "--screenshot " + name);
    };
    ASSERT_EQ(run("", "hidden.png"), "exit 0\n");
    const images::PixelBuffer hidden = shot("hidden.png");
    // The first line's ink.
    const Rect text = bounds(pointsof(hidden, 0x000000, Rect{area.top, area.left, SInt16(area.top + 16), area.right}));
    ASSERT_LT(text.left, text.right);
    for (const char* groups : {"show groups", "set the showGroups to true"}) {
        SCOPED_TRACE(groups);
        ASSERT_EQ(run(groups, "shown.png"), "exit 0\n");
        const images::PixelBuffer shown = shot("shown.png");
        const std::vector<std::pair<int, int>> mark = differ(hidden, shown, area);
        ASSERT_FALSE(mark.empty()) << "no mark";
        const Rect r = bounds(mark);
        EXPECT_EQ(r.bottom - r.top, 2);
        EXPECT_GE(r.top, text.bottom - 4) << "the mark is not under the text";
        EXPECT_NEAR(r.left, text.left, 2);
        EXPECT_NEAR(r.right, text.right, 4);
        // Grey: every other point of the band black, the others white (over
        // a descender too).
        const int phase = (r.left + r.top + ((shown.at(r.left, r.top) & 0xFFFFFF) ? 1 : 0)) % 2;
        for (int v = r.top; v < r.bottom; ++v)
            for (int h = r.left; h < r.right; ++h)
                EXPECT_EQ(shown.at(h, v) & 0xFFFFFF, (h + v) % 2 == phase ? 0u : 0xFFFFFFu) << h << "," << v;
    }
}

// Where a drop from another program lands is judged by the shape of the
// part under it: a line graphic one pixel wide, listing every flavour, is
// hit up to three pixels away on either side; a hidden field takes the drop
// only while its window shows invisible parts. The card's point x,y lies at
// 100+x,100+y of the screen; the line runs down x 150 inside a wider
// rectangle, the hidden field covers 20,300 to 200,380.
TEST_F(Demo, DropTargetsAreHitByTheirShapes) {
    demo::source project;
    std::string error;
    ASSERT_TRUE(demo::parse("window \"W\" rect 100 100 500 600\nbackground \"B\"\ncard \"C\" background \"B\"\n"
                            "graphic 103 rect 20 130 280 170 line 150 20 150 280 penwidth 1\n"
                            "script\non mouseDrop\n  put \"line\"\nend mouseDrop\nend script\n"
                            "field 300 \"H\" rect 300 20 380 200\n"
                            "script\non mouseDrop\n  put \"field\"\nend mouseDrop\nend script\n",
                            &project, &error))
        << error;
    ASSERT_TRUE(demo::build(project, dir / "Drops.vl45", &error)) << error;
    const std::vector<std::string> setup = {
        "set the allowDragAndDrop to true", "set the allowFavoriteFlavors to true",
        "define \"favoriteFlavors\" of card graphic 1", "set the favoriteFlavors of card graphic 1 to \"****\"",
        "set the allowDrop of card graphic 1 to true", "set the allowDrop of card field 1 to true",
        "hide card field 1"};
    const struct {
        const char* at;
        bool shown;
        const char* printed;
    } rows[] = {
        {"247 200", false, "line\n"}, {"253 200", false, "line\n"}, {"246 200", false, ""},
        {"254 200", false, ""},       {"150 440", false, ""},       {"150 440", true, "field\n"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.at) + (r.shown ? " shown" : ""));
        std::vector<std::string> statements = setup;
        statements.push_back(std::string("set the showInvisibles of window 1 to ") + (r.shown ? "true" : "false"));
        std::filesystem::copy_file(dir / "Drops.vl45", dir / "Run.vl45", std::filesystem::copy_options::overwrite_existing);
        EXPECT_EQ(runplayer(std::string("move ") + r.at + "\ndroptext a\nwait 2\n", statements, "--messages", "Run.vl45"),
                  std::string(r.printed) + "exit 0\n");
    }
}

// Text another program drops into a field keeps what the player's fonts
// hold: Greek letters in Symbol, a dingbat in Zapf Dingbats, the rest in
// the field's own font; only what none holds becomes "?". Written out as
// UTF-8, the field gives the text back.
TEST_F(Demo, TextDroppedFromAnotherProgramKeepsWhatThePlayersFontsHold) {
    ASSERT_EQ(runplayer("wait 5\nmove 330 250\ndroptext \xC3\xA9 \xCE\xB1\xCE\xB2 \xE2\x9D\x84 \xE4\xB8\xAD\nwait 5\n",
                        {"go to card 4", "put empty into card field 1", "set the lockText of card field 1 to false",
                         "set the allowDrop of card field 1 to true", "set the allowDragAndDrop to true"}),
              "exit 0\n");
    std::string fonts = "put the textFont of char 1 of card field 1";
    for (int i = 2; i <= 8; ++i)
        fonts += " & \",\" & the textFont of char " + std::to_string(i) + " of card field 1";
    const std::string out = (dir / "out.txt").string();
    EXPECT_EQ(runplayer("", {"go to card 4", fonts, "export text of card field 1 to utf8 file \"" + out + "\""},
                        "--messages", "Run.vl45"),
              "Helvetica,Helvetica,Symbol,Symbol,Symbol,Zapf Dingbats,Zapf Dingbats,Helvetica\nexit 0\n");
    const std::vector<unsigned char> written = testsupport::readfile(out);
    EXPECT_EQ(std::string(written.begin(), written.end()),
              "\xEF\xBB\xBF\xC3\xA9 \xCE\xB1\xCE\xB2 \xE2\x9D\x84 ?");
}

} // namespace

namespace {

// The lines as one text expression of a script, joined by returns.
std::string scriptlines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) {
        if (!out.empty()) out += " & return & ";
        out += '"';
        for (char c : line) out += c == '"' ? std::string("\" & quote & \"") : std::string(1, c);
        out += '"';
    }
    return out;
}

// A part's property read or set while a part is being edited, from a
// menuKey handler of the current card: Command-M runs the action, Command-N
// the report. The text graphic "Graphics" of the demo's second card (on the
// screen 272-752 across, 128-160 down, on its background's band) is opened
// with the draw text tool by a click and given a "Q" after "Gr" before the
// action; "Z" is typed after it, unless the case says otherwise.
struct editingcase {
    const char* how;
    std::vector<std::string> action, report;
    const char* printed;
    bool typeafter = true;
};

class EditedPart : public Demo {
protected:
    std::string menukeys(const editingcase& c) {
        std::vector<std::string> lines{"on menuKey k", "if k is \"m\" then"};
        lines.insert(lines.end(), c.action.begin(), c.action.end());
        lines.push_back("else");
        lines.insert(lines.end(), c.report.begin(), c.report.end());
        lines.insert(lines.end(), {"end if", "end menuKey"});
        return "set the script of this card to " + scriptlines(lines);
    }
    // What the handlers printed, the text graphic edited; the screen is shot
    // before the report.
    std::string graphic(const editingcase& c) {
        return runplayer(std::string("wait 30\nclick 300 140\nwait 3\ntype Q\nkey m cmd\nwait 3\n") +
                             (c.typeafter ? "type Z\n" : "") + "wait 3\nscreenshot shot.png\nkey n cmd\nwait 3\n",
                         {"go to card 2", menukeys(c), "choose draw text tool"}, "--messages");
    }
    // The same with the demo's field "Copy" (card field 4 of the fourth card)
    // being edited, its insertion point after its text.
    std::string field(const editingcase& c) {
        return runplayer(std::string("wait 30\nkey m cmd\nwait 3\n") + (c.typeafter ? "type XYZ\n" : "") +
                             "key n cmd\nwait 3\n",
                         {"go to card 4", menukeys(c), "select after text of card field \"Copy\""}, "--messages");
    }
    // The background's band where the graphic stands shows nothing but the
    // band.
    void bandisbare() {
        const std::vector<UInt32> band = shotpixels("shot.png", 260, 124, 764, 162);
        ASSERT_FALSE(band.empty());
        EXPECT_EQ(std::count(band.begin(), band.end(), band.front()), std::ptrdiff_t(band.size()))
            << "something is drawn on the band";
    }
};

// Moving the part being edited ends its editing: the field is put away
// (what is typed after goes elsewhere), and the text graphic is put down at
// its new place, nothing of it left where it stood when "Z" is typed.
TEST_F(EditedPart, MovingItEndsItsEditing) {
    const editingcase fieldcase{"the field",
                                {"set the loc of card field \"Copy\" to 300,250"},
                                {"put the selectedField & \"|\" & card field \"Copy\" & \"|\" & the loc of card field "
                                 "\"Copy\""},
                                "||300,250\nexit 0\n"};
    EXPECT_EQ(field(fieldcase), fieldcase.printed);
    const editingcase graphiccase{"the text graphic",
                                  {"set the loc of card graphic 1 to 256,200"},
                                  {"choose browse tool",
                                   "put the textData of card graphic 1 & \"|\" & the loc of card graphic 1"},
                                  "GrQaphics|256,200\nexit 0\n"};
    EXPECT_EQ(graphic(graphiccase), graphiccase.printed);
    bandisbare();
}

// A text graphic being edited reads as the text being typed, and a part
// property set puts it down: what is typed after does not go into it.
TEST_F(EditedPart, ATextGraphicIsReadAsTypedAndPutDownByAPropertySet) {
    const editingcase cases[] = {
        {"its textData",
         {"put the textData of card graphic 1"},
         {"choose browse tool", "put the textData of card graphic 1"},
         "GrQaphics\nGrQZaphics\nexit 0\n"},
        {"another graphic's fillFore set",
         {"set the fillFore of card graphic 2 to 3"},
         {"choose browse tool", "put the textData of card graphic 1 & \"|\" & the fillFore of card graphic 2"},
         "GrQaphics|3\nexit 0\n"},
    };
    for (const editingcase& c : cases) {
        SCOPED_TRACE(c.how);
        EXPECT_EQ(graphic(c), c.printed);
    }
}

// The text style of a text graphic being edited is read from and set in the
// text being edited, over its selection, and stays when the editing ends; a
// style that makes the text taller makes the graphic taller.
TEST_F(EditedPart, ATextGraphicsStyleIsThatOfTheTextBeingEdited) {
    const editingcase cases[] = {
        {"its selection made italic",
         {"select text of card graphic 1", "set the textStyle of card graphic 1 to italic",
          "put the textStyle of card graphic 1"},
         {"choose browse tool", "put the textStyle of card graphic 1 & \"|\" & the textData of card graphic 1"},
         "italic\nitalic|GrQaphics\nexit 0\n",
         false},
        {"the insertion point made italic, then Z typed",
         {"set the textStyle of card graphic 1 to italic", "put the textStyle of card graphic 1"},
         {"choose browse tool", "put the textStyle of card graphic 1 & \"|\" & the textData of card graphic 1"},
         "italic\nmixed|GrQZaphics\nexit 0\n"},
        {"its selection made larger",
         {"put the height of card graphic 1 into h", "select text of card graphic 1",
          "set the textSize of card graphic 1 to 40",
          "put the textSize of card graphic 1 & \"|\" & (the height of card graphic 1 > h)"},
         {"choose browse tool", "put the textSize of card graphic 1 & \"|\" & the height of card graphic 1"},
         "40|true\n40|47\nexit 0\n",
         false},
    };
    for (const editingcase& c : cases) {
        SCOPED_TRACE(c.how);
        EXPECT_EQ(graphic(c), c.printed);
    }
}

} // namespace
