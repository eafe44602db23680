// The movie function on a movie written by the test (solid-colour frames):
// reading and setting properties, the verbs, the errors, and the time
// callback in both directions, with a handler that removes its movie.
#include "tests/card/cardworld.h"

#include "commands/mediacommands.h"
#include "foundation/texthand.h"
#include "media/mediaservices.h"
#include "media/moviewindows.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/movies/media.h"
#include "platform/scrap.h"
#include "shell/utilities.h"
#include "tests/support/golden.h"
#include "tests/support/testsupport.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace cardtest;

// A second holds 600 units and a tick, a sixtieth of a second, 10. Times in scripts count
// thirtieths of a second in their last field, 20 units each, so the whole movie of 240 units reads
// as "00:00:00:12".
constexpr int kWidth = 32, kHeight = 24, kFrames = 6;  // 40 units each: 240 units, 0.4 s
// Each frame has a colour of its own, so one pixel read from the window tells which frame is
// showing. The high byte is masked off wherever a pixel is compared.
constexpr std::uint32_t kColours[kFrames] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                                             0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};

// Each test starts with a fresh card and one stopped movie at index 0 of the movie list. Scripts
// are run as statements, and their answers come back through globals that the added handlers fill.
class MovieFunction : public CardWorld {
protected:
    void SetUp() override {
        CardWorld::SetUp();
        // movieCallBack appends "id@time;" to the global calls, so the text shows both how often
        // it ran and at which times. It removes its own movie only after setremoving has run.
        // evalit leaves the value of an expression in out, where ask reads it.
        addhandler("One", "on movieCallBack theMovie, theTime\r  global calls, removing\r"
                          "  put theMovie & \"@\" & theTime & \";\" after calls\r"
                          "  if removing is true then get movie(theMovie, remove)\r"
                          "end movieCallBack\r"
                          "on setremoving\r  global removing\r  put true into removing\rend setremoving\r"
                          "on evalit e\r  global out\r  put value(e) into out\rend evalit\r");
        ASSERT_EQ(opentour(), 0);
        mainglobals.hasqt = 1;
        mainglobals.hasqtvr = 0;
        const std::string path = (dir / "colours.mov").string();
        auto w = velmovies::writer::create(path, kWidth, kHeight);
        ASSERT_TRUE(w);
        for (std::uint32_t c : kColours) {
            std::vector<std::uint32_t> pixels(size_t(kWidth) * kHeight, c);
            ASSERT_TRUE(w->addframe(pixels.data(), 40));
        }
        ASSERT_TRUE(w->finish());
        // The point is the centre of the picture: 32 by 24 around 100,100 gives the box
        // 84,88,116,112 that the tests expect.
        ASSERT_EQ(run("play movie \"" + path + "\" at 100,100 with controller"), 0);
        ASSERT_EQ(moviecount(), 1);
        // Kept as text because each call is put together as a statement with the id in it.
        id = std::to_string(getmovierec(0).movie);
        checkmovies(nullptr);
    }
    void TearDown() override {
        dumpmoovs(mainglobals.curwind.window, 0);
        CardWorld::TearDown();
    }
    // The value of an expression, through a global; the error in *err.
    std::string ask(const std::string& expression, OSErr* err = nullptr) {
        // The expression travels inside a quoted literal, which cannot hold a quote itself, so
        // each one becomes a join with the constant quote: a"b is sent as "a" & quote & "b".
        std::string literal = "\"";
        for (char ch : expression) literal += ch == '"' ? std::string("\" & quote & \"") : std::string(1, ch);
        literal += "\"";
        const OSErr e = run("evalit " + literal);
        // A caller that passes err judges the error itself; without it, an error fails the test
        // here.
        if (err) {
            *err = e;
        } else {
            EXPECT_EQ(e, 0) << expression;
        }
        return global("out");
    }
    std::string get(const std::string& property) { return ask("movie(" + id + ", get, " + property + ")"); }
    // Only a script error shows in the return value. A refusal that movie() answers as text, as it
    // does for an unknown id, still gives 0 here; use ask to see it.
    OSErr set(const std::string& rest) { return run("get movie(" + id + ", set, " + rest + ")"); }
    static std::uint32_t pixelat(SInt16 h, SInt16 v) {
        std::uint32_t pixel = 0;
        // The offscreen world is a single pixel laid over the local variable, 4 bytes to the row,
        // so CopyBits writes straight into it. The world has to be disposed of before the variable
        // goes out of scope.
        const Rect one{0, 0, 1, 1};
        GWorldPtr world{};
        EXPECT_EQ(NewGWorldFromPtr(&world, 32, &one, nullptr, nullptr, 0, reinterpret_cast<Ptr>(&pixel), 4), noErr);
        // A Rect is given as top, left, bottom, right, so v comes before h here although the
        // parameters run the other way.
        const Rect from{v, h, SInt16(v + 1), SInt16(h + 1)};
        CopyBits(GetPortBitMapForCopyBits(GetWindowPort(mainglobals.curwind.window)), GetPortBitMapForCopyBits(world),
                 &from, &one, srcCopy, nullptr);
        DisposeGWorld(world);
        return pixel & 0xFFFFFF;
    }
    // Each tick gets its own movie pass, so a movie at rate 1 moves on 10 units between passes.
    void passticks(int ticks) {
        for (int i = 0; i < ticks; ++i) {
            velevents::pump(1);
            checkmovies(nullptr);
        }
    }
    std::string id;
};

TEST_F(MovieFunction, SetThenGet) {
    // The rows share one movie and run in order, so each starts from what the earlier ones left.
    // The rows that only read come first because they check the starting values. Later, "left, 0"
    // moves the box from 84,88,116,112 to 0,88,32,112 with its size kept, and topLeft then moves
    // that one to 10,20,42,44. A current time past the end is cut to 12 thirtieths, while a
    // callback time of 1:15 is kept as given.
    const struct {
        const char* set;  // null: only read
        const char* property;
        const char* value;
    } cases[] = {
        {nullptr, "duration", "00:00:00:12"},
        {nullptr, "rect", "84,88,116,112"},
        {nullptr, "loc", "100,100"},
        {nullptr, "width", "32"},
        {nullptr, "playRate", "0.00"},
        {nullptr, "isQTVRMovie", "false"},
        {nullptr, "showBorder", "true"},
        {nullptr, "allowCallbacks", "false"},
        {nullptr, "volume", "256"},
        {"rotation, 400", "rotation", "40"},
        {"rotation, -30", "rotation", "-30"},
        {"volume, 4352", "volume", "256"},
        {"volume, 4095", "volume", "4095"},
        {"quad, \"0,0,0,0,0,0,0,0\"", "quad", "0,0,0,0,0,0,0,0"},
        {"quad, \"10,10,50,10,50,40,10,40\"", "quad", "10,10,50,10,50,40,10,40"},
        {"showBorder, false", "showBorder", "false"},
        {"showStepButtons, false", "showStepButtons", "false"},
        {"showStepButtons, true", "showStepButtons", "true"},
        {"showSpeakerButton, false", "showBorder", "false"},  // bits apart
        {"playRate, 1.5", "playRate", "1.50"},
        {"playRate, 0", "playRate", "0.00"},
        {"loopIsPalindrome, true", "looping", "true"},
        {"loopIsPalindrome, true", "loopIsPalindrome", "true"},
        {"looping, false", "looping", "false"},
        {"currentTime, \"4\"", "currentTime", "00:00:00:04"},
        {"currentTime, \"9:00\"", "currentTime", "00:00:00:12"},  // limited to the duration
        {"editSelection, \"2\", \"5\"", "editSelection", "00:00:00:02,00:00:00:05"},
        {"callbackTime, \"1:15\"", "callbackTime", "00:00:01:15"},
        {"playsInBackground, true", "playsInBackground", "true"},
        {"editable, true", "editable", "true"},
        {"left, 0", "rect", "0,88,32,112"},
        {"topLeft, \"10,20\"", "rect", "10,20,42,44"},
        {"rect, \"0,0,64,48\"", "height", "48"},
        {"showController, false", "showController", "false"},
    };
    for (const auto& c : cases) {
        if (c.set) {
            EXPECT_EQ(set(c.set), 0) << c.set;
        }
        EXPECT_EQ(get(c.property), c.value) << (c.set ? c.set : "") << " / " << c.property;
    }
    // The record keeps the rotation and the box the list holds.
    EXPECT_EQ(getmovierec(0).box.bottom, 48);
}

TEST_F(MovieFunction, Errors) {
    // These mistakes stop the script with an error code, unlike the unknown movies below, which
    // answer a text. The rect row has equal left and right edges, so its width is zero; the two
    // errnoclose rows have a word where the closing parenthesis should be.
    const struct {
        const char* call;
        OSErr error;
    } cases[] = {
        {"movie(ID, spin)", errsyntax},
        {"movie(ID, get, colour)", errsyntax},
        {"movie(ID, set, duration, 5)", errcantset},
        {"movie(ID, set, isDone, true)", errcantset},
        {"movie(ID, set, name, \"x\")", errcantset},
        {"movie(ID, set, rect, \"10,10,10,40\")", erremptyrect},
        {"movie(ID, set, width, 0)", erremptyrect},
        {"movie(ID, get, rotation extra)", errnoclose},
        {"movie(ID, start now)", errnoclose},
        {"movie(ID, set, quad, \"1,2,3,4,5,6\")", errsyntax},
        {"movie(ID, set, clip, \"region\")", errsyntax},
        {"movie(ID, set, currentTime, \"soon\")", errmovietime},
        {"movie(ID, set, looping, \"often\")", errnotboolean},
    };
    for (const auto& c : cases) {
        std::string call = c.call;
        // The first "ID" gives way to the real id. Every row must contain it, since replace throws
        // when find comes back with npos.
        call.replace(call.find("ID"), 2, id);
        OSErr err = 0;
        ask(call, &err);
        EXPECT_EQ(err, c.error) << c.call;
    }
    // Nothing was changed by the refused settings.
    EXPECT_EQ(get("rect"), "84,88,116,112");
    EXPECT_EQ(get("quad"), "0,0,0,0,0,0,0,0");
}

TEST_F(MovieFunction, UnknownMoviesAndPanoramaVerbs) {
    // No error is raised for an unknown id: ask is called without err, so it also checks that the
    // script ran through.
    EXPECT_EQ(ask("movie(99999, get, rotation)"), "Invalid movie reference");
    EXPECT_EQ(ask("movie(99999, set, rotation, 5)"), "Invalid movie reference");
    // Without panoramas the panorama verbs and properties answer a result text.
    const char* calls[] = {"nudge, left", "trigger, 3", "get, panAngle", "set, swingSpeed, 4", "get, swingDirection"};
    for (const char* c : calls) EXPECT_EQ(ask("movie(" + id + ", " + c + ")"), resulttext(69)) << c;
    // The movie is still no panorama, so with the flag on the same calls are refused again, but
    // with a different text.
    mainglobals.hasqtvr = 1;
    for (const char* c : calls) EXPECT_EQ(ask("movie(" + id + ", " + c + ")"), resulttext(68)) << c;
}

TEST_F(MovieFunction, StartStopAndPictures) {
    EXPECT_EQ(ask("movie(" + id + ", start)"), "");
    passticks(10);  // 100 units: the third frame
    EXPECT_EQ(get("playRate"), "1.00");
    // 100 units at 20 to the thirtieth make 5; the third frame covers units 80 to 120.
    EXPECT_EQ(get("currentTime"), "00:00:00:05");
    EXPECT_EQ(pixelat(100, 100), kColours[2] & 0xFFFFFF);
    EXPECT_EQ(ask("movie(" + id + ", stop)"), "");
    passticks(3);
    EXPECT_EQ(get("currentTime"), "00:00:00:05");
    // Stopped at 100 of 240 units, the movie has not reached its end.
    EXPECT_EQ(get("isDone"), "false");

    // The picture at the time goes to the clipboard at the box's size.
    EXPECT_EQ(ask("movie(" + id + ", copy)"), "");
    ScrapRef scrap{};
    EXPECT_EQ(GetCurrentScrap(&scrap), noErr);
    Size size = 0;
    ASSERT_EQ(GetScrapFlavorSize(scrap, FOUR_CHAR_CODE("PICT"), &size), noErr);
    // A picture starts with a 2-byte size and an 8-byte frame, so more than 10 bytes means that it
    // holds drawing as well.
    EXPECT_GT(size, 10);
    // With a path it is a picture file: the 512-byte header, then the same picture.
    const std::filesystem::path file = dir.path() / "frame.pict";
    EXPECT_EQ(ask("movie(" + id + ", copy, \"" + file.string() + "\")"), "");
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(SInt64(std::filesystem::file_size(file)), SInt64(size) + 512);

    // A quad places the picture on its points.
    ASSERT_EQ(set("quad, \"0,0,64,0,64,48,0,48\""), 0);
    // 60,40 lies outside the movie's box, so the frame's colour can be there only because of the
    // quad.
    EXPECT_EQ(pixelat(60, 40), kColours[2] & 0xFFFFFF);
    // The all-zero quad is the value a movie starts with. It is put back so that the rotation is
    // checked on the box again, at its centre, which stays covered at a quarter turn.
    ASSERT_EQ(set("quad, \"0,0,0,0,0,0,0,0\""), 0);
    ASSERT_EQ(set("rotation, 90"), 0);
    EXPECT_EQ(pixelat(100, 100), kColours[2] & 0xFFFFFF);
}

TEST_F(MovieFunction, CallbacksFireOncePerArmingBothWays) {
    ASSERT_EQ(set("callbackTime, \"6\""), 0);  // 120 units
    ASSERT_EQ(set("allowCallbacks, true"), 0);
    EXPECT_EQ(get("allowCallbacks"), "true");
    ASSERT_EQ(set("allowCallbacks, true"), 0);  // the same value again: no second arming
    EXPECT_EQ(ask("movie(" + id + ", start)"), "");
    // 30 ticks are 300 units, more than the 240 of the movie, so it stands at its end afterwards
    // and the backward run can start from there.
    passticks(30);  // to the end: past 120 once
    EXPECT_EQ(global("calls"), id + "@00:00:00:06;");
    // Backwards over the time after arming it again.
    ASSERT_EQ(set("callbackTime, \"6\""), 0);
    // A rate other than zero sets the movie going without a start. From 240 units back to 0 it
    // crosses 120 a second time, which adds the second entry.
    ASSERT_EQ(set("playRate, -1"), 0);
    passticks(30);
    EXPECT_EQ(global("calls"), id + "@00:00:00:06;" + id + "@00:00:00:06;");
    // Switched off: no more.
    ASSERT_EQ(set("allowCallbacks, false"), 0);
    ASSERT_EQ(set("callbackTime, \"3\""), 0);
    // The movie is back at its beginning, so playing forwards crosses the new time at 60 units;
    // the unchanged text shows that a time set while callbacks are off calls nothing.
    ASSERT_EQ(set("playRate, 1"), 0);
    passticks(30);
    EXPECT_EQ(global("calls"), id + "@00:00:00:06;" + id + "@00:00:00:06;");
}

TEST_F(MovieFunction, RemoveInsideTheCallbackHandler) {
    ASSERT_EQ(run("setremoving"), 0);
    // 3 thirtieths are 60 units, about 6 ticks in, well within the 30 that the loop allows.
    ASSERT_EQ(set("callbackTime, \"3\""), 0);
    ASSERT_EQ(set("allowCallbacks, true"), 0);
    ASSERT_EQ(ask("movie(" + id + ", start)"), "");
    // Run the ticks by hand until the handler has run.
    for (int i = 0; i < 30 && global("calls") == "<none>"; ++i) {
        // The loop ends on the very pass that ran the handler. One pass more would drop the dead
        // record, and the checks below need it still in the list.
        velevents::pump(1);
        checkmovies(nullptr);
    }
    EXPECT_EQ(global("calls").substr(0, id.size()), id);
    // Marked dead, still listed until the next pass; its id is gone for scripts.
    ASSERT_EQ(moviecount(), 1);
    // The handler removed the movie while checkmovies was still working on it, so the record is
    // only marked. busy must be back at 0 by now.
    EXPECT_EQ(getmovierec(0).dead, 1);
    EXPECT_EQ(getmovierec(0).busy, 0);
    EXPECT_EQ(get("rotation"), "Invalid movie reference");
    checkmovies(nullptr);
    EXPECT_EQ(moviecount(), 0);
}

TEST_F(MovieFunction, ControllerLooks) {
    // Stopped at the start, then playing at the third frame with its
    // speaker button hidden, then turned by a quarter.
    const auto looks = [](const std::string& name) {
        // Small drawing differences are let through: up to 8 in a colour channel, and a differing
        // fraction of 0.002.
        return testsupport::matchesgolden("media/" + name,
                                          testsupport::capture(GetWindowPort(mainglobals.curwind.window)),
                                          {.channel = 8, .differingfraction = 0.002});
    };
    EXPECT_TRUE(looks("controller-stopped"));
    // The box grows to 128 by 96, four times the movie's size each way, and the later pictures are
    // taken at that size.
    ASSERT_EQ(set("rect, \"60,60,188,156\""), 0);
    ASSERT_EQ(ask("movie(" + id + ", start)"), "");
    // 100 units in, the third frame is showing, so the picture does not hang on a frame boundary.
    passticks(10);
    EXPECT_TRUE(looks("controller-playing"));
    ASSERT_EQ(set("rotation, 90"), 0);
    EXPECT_TRUE(looks("controller-rotated"));
}

// A sound file (a movie without pictures): 440 Hz at a quarter of full
// level, mono 16-bit at 44,100 frames a second, one second.
std::string writesine(const std::filesystem::path& folder) {
    const std::string path = (folder / "sine.wav").string();
    std::vector<std::int16_t> samples(44100);
    // The crest is 8192, a quarter of 32768; the volume test's ranges are built around it.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = std::int16_t(std::lround(8192.0 * std::sin(2 * 3.141592653589793 * 440.0 * double(i) / 44100.0)));
    std::ofstream out(path, std::ios::binary);
    // The numbers go out in the machine's own byte order, which matches the file format only on a
    // little-endian machine.
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const std::uint32_t bytes = std::uint32_t(samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's header make 36, plus 88,200 bytes of samples.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    // A format chunk of 16 bytes: plain PCM, one channel, 44,100 frames a second, 88,200 bytes a
    // second, 2 bytes a frame, 16 bits a sample.
    u32(16);
    u16(1);
    u16(1);
    u32(44100);
    u32(88200);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    out.write(reinterpret_cast<const char*>(samples.data()), bytes);
    // The stream is closed as the function returns, so the file is complete before a caller plays
    // it.
    return path;
}

// The loudest sample of the next frames the mixer plays.
int peak(Size frames) {
    // The mixer writes two channels, so there are two samples to a frame. Each call also uses up
    // the frames it asks for, so a second call hears what comes after the first.
    std::vector<std::int16_t> out(size_t(frames) * 2);
    velsound::mix(out.data(), frames);
    int most = 0;
    for (std::int16_t v : out) most = std::max(most, std::abs(int(v)));
    return most;
}

TEST_F(MovieFunction, TheSoundTrackPlaysAtTheVolume) {
    ASSERT_EQ(run("play movie \"" + writesine(dir.path()) + "\" with invisible controller"), 0);
    // The fixture's silent movie keeps index 0, which puts the sound at index 1.
    ASSERT_EQ(moviecount(), 2);
    const std::string sound = std::to_string(getmovierec(1).movie);
    checkmovies(nullptr);
    (void)peak(44100 * 2);  // whatever played before
    EXPECT_EQ(peak(4410), 0);
    // Volume 256 plays the file at its own level, a crest near 8192, and 128 at half of that, near
    // 4096. 4352 follows 128 in the list, so its loud result shows that it was taken as 256 and
    // not just ignored.
    const struct {
        const char* volume;
        int low, high;  // the peak's range
    } cases[] = {{"256", 7800, 8400}, {"128", 3900, 4200}, {"4352", 7800, 8400}, {"0", 0, 0}};
    for (const auto& c : cases) {
        ASSERT_EQ(run("get movie(" + sound + ", set, volume, " + c.volume + ")"), 0);
        // Every case measures the same first tenth of a second, 44 waves of the tone, and the
        // one-second file cannot run out over the cases.
        ASSERT_EQ(run("get movie(" + sound + ", set, currentTime, 0)"), 0);
        ASSERT_EQ(run("get movie(" + sound + ", start)"), 0);
        const int p = peak(4410);
        EXPECT_GE(p, c.low) << c.volume;
        EXPECT_LE(p, c.high) << c.volume;
    }
    // Stopped: silence.
    ASSERT_EQ(run("get movie(" + sound + ", set, volume, 256)"), 0);
    ASSERT_EQ(run("get movie(" + sound + ", start)"), 0);
    // 441 frames are a hundredth of a second, over four waves, enough to meet a crest.
    EXPECT_GT(peak(441), 7000);
    ASSERT_EQ(run("get movie(" + sound + ", stop)"), 0);
    // The very next frames must be silent: nothing already queued may play on after the stop.
    EXPECT_EQ(peak(4410), 0);
}

TEST_F(MovieFunction, CursorOverMovies) {
    const movierec r = getmovierec(0);
    // Starts at a value the call should not give, so the 0 below must have been written by it.
    SInt16 cursor = -1;
    // A Point is given as v, then h, hence the top or bottom edge before the left or right one.
    const Point inside{SInt16(r.box.top + 2), SInt16(r.box.left + 2)};
    const Point bar{SInt16(r.box.bottom + 3), SInt16(r.box.left + 2)};
    const Point barend{SInt16(r.box.bottom + 3), SInt16(r.box.right - 5)};  // under the scroll bar's width
    const Point outside{SInt16(r.box.top - 5), SInt16(r.box.left - 5)};
    const WindowRef w = mainglobals.curwind.window;
    EXPECT_TRUE(movieundercursor(inside, w, &cursor));
    EXPECT_EQ(cursor, 0);
    EXPECT_TRUE(movieundercursor(bar, w, &cursor));
    EXPECT_FALSE(movieundercursor(barend, w, &cursor));
    EXPECT_FALSE(movieundercursor(outside, w, &cursor));
    // r is a copy, so a changed record has to be put back into the list before movieundercursor
    // can see its cursor.
    movierec c = r;
    c.cursor = 128;
    putmovierec(0, c);
    EXPECT_TRUE(movieundercursor(inside, w, &cursor));
    EXPECT_EQ(cursor, 128);
    // A hidden controller's bar is no part of the movie.
    ASSERT_EQ(set("showController, false"), 0);
    // The same point counted as part of the movie above while the controller was showing.
    EXPECT_FALSE(movieundercursor(bar, w, &cursor));
    // Hot windows.
    EXPECT_TRUE(hotmovie(w, WindowRef()));
    EXPECT_TRUE(hotmovie(w, w));
    EXPECT_TRUE(hotmovie(w, WindowRef(0x20fff)));  // the current card window
}

} // namespace
