// The demo project: built from its source by the player's own creation code,
// opened, its cards drawn (compared with golden screenshots) and its buttons
// clicked.
#include "tests/card/cardworld.h"

#include "platform/images.h"
#include "storage/fieldtext.h"
#include "tests/support/golden.h"
#include "tests/support/playerprocess.h"
#include "tools/makedemo/demobuilder.h"

#include <fstream>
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
        std::ofstream(dir / "steps.txt") << "wait 30\nmove 900 700\nwait 5\nscreenshot drawn.png\n"
                                            "click " << bar << " 262\nwait 10\nmove 900 700\nwait 5\nscreenshot clicked.png\n"
                                            "wheel " << c.bar - 60 << " 220 -3\nwait 10\nscreenshot wheeled.png\n"
                                            "click 316 432\nwait 30\nclick 708 432\nwait 30\nmove 900 700\nwait 5\n"
                                            "screenshot again.png\n";
        std::filesystem::copy_file(demopath(), dir / "Run.vl45", std::filesystem::copy_options::overwrite_existing);
        std::string command = "cd '" + dir.path().string() + "' && ASAN_OPTIONS=detect_leaks=0 '" +
                              testsupport::playerprogram().string() +
                              "' --headless --quit --script steps.txt Run.vl45 'go to card 4'";
        for (const std::string& s : c.statements) command += " '" + s + "'";
        ASSERT_EQ(testsupport::runcommand(command + " 2>&1; echo \"exit $?\""), "exit 0\n");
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
