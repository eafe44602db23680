// Movies in card windows: a movie written by the test (solid-colour frames),
// played modally and under a controller; clicks, removal with the window,
// the time texts and the result texts of movie errors.
#include "tests/card/cardworld.h"

#include "foundation/texthand.h"
#include "media/mediaservices.h"
#include "media/moviewindows.h"
#include "shell/utilities.h"
#include "commands/mediacommands.h"
#include "platform/clock.h"
#include "platform/movies/media.h"
#include "tests/support/testsupport.h"

#include <string>
#include <vector>

namespace {

using namespace cardtest;

constexpr int kWidth = 32, kHeight = 24, kFrames = 6;  // 40 units each: 240 units, 0.4 s
constexpr std::uint32_t kColours[kFrames] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                                             0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};

class MovieWindows : public CardWorld {
protected:
    void SetUp() override {
        CardWorld::SetUp();
        addhandler("One", "on startmovie p\r  global movieid\r  play movie p at 100,100 with controller\r"
                          "  put it into movieid\rend startmovie\r"
                          "on movieClick theMovie, theTime, theSpot\r  global clicked\r  put theMovie & \"|\" & theTime & \"|\" & theSpot into clicked\r"
                          "end movieClick\r");
        ASSERT_EQ(opentour(), 0);
        mainglobals.hasqt = 1;
        path = (dir / "colours.mov").string();
        auto w = velmovies::writer::create(path, kWidth, kHeight);
        ASSERT_TRUE(w);
        for (std::uint32_t c : kColours) {
            std::vector<std::uint32_t> pixels(size_t(kWidth) * kHeight, c);
            ASSERT_TRUE(w->addframe(pixels.data(), 40));
        }
        ASSERT_TRUE(w->finish());
    }
    void TearDown() override {
        dumpmoovs(mainglobals.curwind.window, 0);
        CardWorld::TearDown();
    }
    // The window's pixel at a point of the card.
    static std::uint32_t pixelat(SInt16 h, SInt16 v) {
        std::uint32_t pixel = 0;
        const Rect one{0, 0, 1, 1};
        GWorldPtr world{};
        EXPECT_EQ(NewGWorldFromPtr(&world, 32, &one, nullptr, nullptr, 0, reinterpret_cast<Ptr>(&pixel), 4), noErr);
        const Rect from{v, h, SInt16(v + 1), SInt16(h + 1)};
        CopyBits(GetPortBitMapForCopyBits(GetWindowPort(mainglobals.curwind.window)), GetPortBitMapForCopyBits(world),
                 &from, &one, srcCopy, nullptr);
        DisposeGWorld(world);
        return pixel & 0xFFFFFF;
    }
    static EventRecord clickat(SInt16 h, SInt16 v) {
        PortGuard guard(GetWindowPort(mainglobals.curwind.window));
        Point where{v, h};
        LocalToGlobal(&where);
        EventRecord e{};
        e.what = mouseDown;
        e.where = where;
        return e;
    }
    std::string path;
};

TEST_F(MovieWindows, TimeTexts) {
    struct {
        const char* text;
        long time;
        const char* back;
    } cases[] = {
        {"90", 1800, "00:00:03:00"},         // 90 frames are 3 seconds
        {"1:75", 2100, "00:00:03:15"},       // 1 s and 75 frames: 3 s 15 frames
        {"1:2:3:4", 3600 * 600 + 2 * 36000 + 3 * 600 + 80, "01:02:03:04"},
        {" 0 : 59 : 30 ", 36000, "00:01:00:00"},  // blanks skipped; carries
        {"0", 0, "00:00:00:00"},
    };
    for (const auto& c : cases) {
        long time = -1;
        EXPECT_EQ(stringtotimevalue(600, c.text, &time), 0) << c.text;
        EXPECT_EQ(time, c.time) << c.text;
        EXPECT_EQ(formatmovietime(time, 600), c.back) << c.text;
    }
    long time = 0;
    EXPECT_EQ(stringtotimevalue(600, "", &time), errmovietime);
    EXPECT_EQ(stringtotimevalue(600, "soon", &time), errmovietime);
    EXPECT_EQ(formatmovietime(12345, 0), "00:00:00:00");
    EXPECT_EQ(formatmovietime(25, 10), "00:00:02:00");  // a scale under 30 has no frames
}

TEST_F(MovieWindows, ErrorResultTexts) {
    const struct {
        OSErr error;
        SInt16 item;
    } cases[] = {{-2070, 88}, {-2079, 97}, {-2080, 106}, {-2081, 98}, {-2083, 100}, {-2084, 77},
                 {-2085, 101}, {-2087, 103}, {-2088, 77}, {-2089, 104}, {-2090, 105}, {-43, 77}};
    for (const auto& c : cases) {
        EXPECT_EQ(qterr(c.error), 0);
        EXPECT_EQ(result(), resulttext(c.item)) << c.error;
    }
    SetHandleSize(mainglobals.result, 0);
    EXPECT_EQ(qterr(0), 0);
    EXPECT_EQ(result(), "");
}

TEST_F(MovieWindows, ModalPlayRunsToTheEnd) {
    const UInt32 start = TickCount();
    ASSERT_EQ(run("play movie \"" + path + "\" at 100,100 keep picture"), 0);
    EXPECT_EQ(result(), "");
    EXPECT_GE(TickCount() - start, 24u);  // 240 units at 10 a tick
    EXPECT_EQ(moviecount(), 0);
    // The last frame stays where the box was centred.
    EXPECT_EQ(pixelat(100, 100), kColours[kFrames - 1] & 0xFFFFFF);
    EXPECT_EQ(pixelat(100 + kWidth, 100), pixelat(200, 200));  // nothing outside the box

    // A segment played backwards ends at its start; the from frame shows.
    ASSERT_EQ(run("play movie \"" + path + "\" within 0,0,64,48 from 2 to 4 speed -1 keep pict"), 0);
    EXPECT_EQ(pixelat(10, 10), kColours[1] & 0xFFFFFF);  // frames 2 to 4: 40 to 80 units

    // Shown at a time: one picture, no play.
    const UInt32 before = TickCount();
    ASSERT_EQ(run("play movie file \"" + path + "\" at 50,50 show \"4\""), 0);
    EXPECT_LE(TickCount() - before, 2u);
    EXPECT_EQ(pixelat(50, 50), kColours[2] & 0xFFFFFF);  // 4 frames of 30 a second: 80 units
}

TEST_F(MovieWindows, StatementErrors) {
    ASSERT_EQ(run("play movie \"" + (dir / "missing.mov").string() + "\""), 0);
    EXPECT_EQ(result(), resulttext(13));
    const struct {
        const char* options;
        OSErr error;
    } cases[] = {{"sideways", errsyntax},      {"very quick", errsyntax},   {"with film", errsyntax},
                 {"with controller and spin", errsyntax}, {"keep going", errsyntax},
                 {"show \"later\"", errmovietime}, {"from \":\"", errmovietime},
                 {"using \"region\"", errsyntax},  // no region value
                 {"using \"REGN\"", errsyntax},
                 {"using card 1", errnopart},  // an object that is not a part
                 {"using this window", errnopart}};
    for (const auto& c : cases)
        EXPECT_EQ(run("play movie \"" + path + "\" " + c.options), c.error) << c.options;
    mainglobals.hasqt = 0;
    ASSERT_EQ(run("play movie \"" + path + "\""), 0);
    EXPECT_EQ(result(), resulttext(36));
}

TEST_F(MovieWindows, ControllerMovie) {
    ASSERT_EQ(run("startmovie \"" + path + "\""), 0);
    const std::string id = global("movieid");
    ASSERT_EQ(moviecount(), 1);
    movierec r = getmovierec(0);
    EXPECT_EQ(id, std::to_string(r.movie));
    EXPECT_EQ(r.pending, 1);
    EXPECT_EQ(r.window, mainglobals.curwind.window);
    EXPECT_EQ(r.box.left, 100 - kWidth / 2);
    EXPECT_EQ(r.box.top, 100 - kHeight / 2);

    // The first pass draws it stopped at its start.
    EXPECT_EQ(checkmovies(nullptr), 0);
    EXPECT_EQ(getmovierec(0).pending, 0);
    EXPECT_EQ(pixelat(100, 100), kColours[0] & 0xFFFFFF);
    moviestate* m = findmovie(r.movie);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(movierate(m), 0);

    // A click in the box sends movieClick with the time and the offset.
    setmovietime(m, 90);
    EventRecord click = clickat(SInt16(r.box.left + 5), SInt16(r.box.top + 7));
    EXPECT_EQ(checkmovies(&click), 1);
    EXPECT_EQ(global("clicked"), id + "|00:00:00:04|5,7");
    // The controller's bar takes the click (it starts the movie) without
    // movieClick; a click elsewhere is left to the card.
        click = clickat(SInt16(r.box.left + 4), SInt16(r.box.bottom + 5));
    const std::string before = global("clicked");
    EXPECT_EQ(checkmovies(&click), 1);
    EXPECT_EQ(global("clicked"), before);
    EXPECT_NE(movierate(m), 0);
    click = clickat(5, 5);
    EXPECT_EQ(checkmovies(&click), 0);

    // Hidden controllers take no clicks.
    showhidecontrollers(0);
    click = clickat(SInt16(r.box.left + 5), SInt16(r.box.top + 7));
    EXPECT_EQ(checkmovies(&click), 0);
    showhidecontrollers(1);

    // Closing the window's movies empties the list.
    dumpmoovs(mainglobals.curwind.window, 1);
    EXPECT_EQ(moviecount(), 0);
    EXPECT_EQ(findmovie(r.movie), nullptr);
}

TEST_F(MovieWindows, ControllerMoviePlaysOnceOrLoops) {
    ASSERT_EQ(run("play movie \"" + path + "\" with controller and start"), 0);
    ASSERT_EQ(run("play movie \"" + path + "\" with invisible controller and loop"), 0);
    ASSERT_EQ(moviecount(), 2);
    const movierec once = getmovierec(0), looping = getmovierec(1);
    EXPECT_EQ(checkmovies(nullptr), 0);
    moviestate* a = findmovie(once.movie);
    moviestate* b = findmovie(looping.movie);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(movierate(a), 0x10000);
    for (int i = 0; i < 40; ++i) {  // 400 units: past the end of both
        velevents::pump(1);
        checkmovies(nullptr);
    }
    EXPECT_EQ(movierate(a), 0);
    EXPECT_EQ(movietime(a), movieduration(a));
    EXPECT_EQ(movierate(b), 0x10000);
    EXPECT_LT(movietime(b), movieduration(b));

    // A removed record goes at the next pass.
    movierec r = getmovierec(0);
    r.dead = 1;
    putmovierec(0, r);
    checkmovies(nullptr);
    ASSERT_EQ(moviecount(), 1);
    EXPECT_EQ(getmovierec(0).movie, looping.movie);
    EXPECT_EQ(findmovie(once.movie), nullptr);
}

} // namespace

namespace {

TEST_F(MovieWindows, WindowLosingHighlightStopsItsMovies) {
    ASSERT_EQ(run("play movie \"" + path + "\" with controller and loop"), 0);
    checkmovies(nullptr);
    moviestate* m = findmovie(getmovierec(0).movie);
    ASSERT_NE(m, nullptr);
    EXPECT_NE(movierate(m), 0);
    const WindowRef window = mainglobals.curwind.window;
    const bool was = IsWindowHilited(window);
    HiliteWindow(window, false);
    hilitemoovs(window);
    EXPECT_EQ(movierate(m), 0);
    HiliteWindow(window, was);
}

} // namespace
