// Sound, speech, listening, picture sequences and the poof in the player
// program, through its own event loop, as a user or a harness runs it:
// headless (the sound written to VELMORA_AUDIO_FILE), or in a window under
// Xvfb with SDL's disk audio driver as its device.
#include "platform/images.h"
#include "appshell/startup.h"
#include "platform/files.h"
#include "platform/movies/media.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "tests/support/golden.h"
#include "tests/media/sinesound.h"
#include "tests/media/touchtones.h"
#include "tests/support/playerprocess.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/testsupport.h"
#include "tests/support/xvfbserver.h"
#include "lazysonames.h"
#include "tools/makedemo/demobuilder.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <algorithm>
#include <cstddef>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Writes a movie of 16 by 16 pixels in one colour: frames of 1/15 s each.
void writemovie(const std::string& path, int frames) {
    auto w = velmovies::writer::create(path, 16, 16);
    ASSERT_TRUE(w);
    const std::vector<std::uint32_t> pixels(16 * 16, 0xFF336699);
    for (int i = 0; i < frames; ++i) ASSERT_TRUE(w->addframe(pixels.data(), 40));
    ASSERT_TRUE(w->finish());
}

class PlayerRuns : public ::testing::Test {
protected:
    void SetUp() override {
        prepareglobals(0, nullptr);
        projectbuilder::project p;
        projectbuilder::window w;
        w.id = 100;
        w.name = "Demo";
        w.backs = {{200, "", "", {}}};
        // The card says at the end whether speech is still queued, and what
        // it hears, which ends the run. "listenawhile" listens and runs on,
        // waiting, until a stretch of speech has come and half a second of
        // quiet has followed it.
        w.cards = {{300, "",
                    "on closeCard\r  put \"busy \" & speechBusy()\rend closeCard\r"
                    "on speechHeard p\r  put \"heard \" & p\r  quit\rend speechHeard\r"
                    "on listenawhile\r  start listening\r  put false into spoke\r  put 0 into quiet\r"
                    "  repeat until spoke and quiet >= 30\r    wait 1\r"
                    "    if the recognitionState is \"searching\" then\r      put true into spoke\r"
                    "      put 0 into quiet\r    else\r      add 1 to quiet\r    end if\r  end repeat\r"
                    "  put \"end\"\rend listenawhile\r",
                    0, {}, {}}};
        p.windows = {w};
        ASSERT_EQ(projectbuilder::write(dir / "Demo.vl45", p), noErr);
        releaseglobals();
    }
    // Runs the player on the project with the input steps (none: no input
    // script) and the statements (each quoted already): its standard output
    // and exit status. The options say how it runs: by default headless,
    // quitting once its steps are done. A run that does not end in a minute
    // is stopped (status 124).
    // Its standard error goes where errors says (nowhere by default).
    std::string run(const std::string& steps, const std::string& statements, const std::string& environment = "",
                    const std::string& options = "--headless --quit", const std::string& errors = " 2>/dev/null") {
        std::ofstream(dir / "steps.txt") << steps;
        const fs::path player = testsupport::binarydir() / "app" / "velmoraplayer";
        return testsupport::runcommand("cd '" + dir.path().string() + "' && " + environment +
                                       " ASAN_OPTIONS=detect_leaks=0 timeout 60 '" + player.string() + "' " +
                                       options + " --messages " + (steps.empty() ? "" : "--script steps.txt ") +
                                       "Demo.vl45 " + statements + errors + "; echo \"exit $?\"");
    }
#if defined(VELMORA_SPEECHLESS)
    // The environment of a player whose speech library (the synthesizer's,
    // or another by its file name) is the file given, found under the name
    // the player opens in place of the system's.
    std::string speechlibrary(const fs::path& file, const char* soname = VELMORA_SONAME_espeak_ng) {
        const fs::path folder = dir / file.stem();
        fs::create_directories(folder);
        fs::create_symlink(file, folder / soname);
        return "LD_LIBRARY_PATH='" + folder.string() + "'";
    }
#endif
    // The words spoken by espeak-ng into a raw 16-bit mono file at 16 kHz,
    // framed by half a second of silence before and a second after: "made"
    // when it was written.
    std::string spokenphrase(const std::string& words, const fs::path& raw) {
        const fs::path wav = dir / "phrase.wav";
        return testsupport::runcommand("espeak-ng -v en-us -w '" + wav.string() + "' '" + words + "' && sox '" +
                                       wav.string() + "' -r 16000 -c 1 -b 16 -e signed-integer -t raw '" +
                                       raw.string() + "' pad 0.5 1 && echo made");
    }
    // The environment of a player whose capture device (the input file of
    // SDL's disk driver) hears the words spoken; empty when they could not
    // be spoken.
    std::string hearing(const std::string& words) {
        const fs::path phrase = dir / "phrase.raw";
        if (spokenphrase(words, phrase) != "made\n") return {};
        return "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILEIN='" + phrase.string() + "' SDL_DISKAUDIOFILE='" +
               (dir / "unused.raw").string() + "'";
    }
    // Writes strip.png, a film of four cells of 10 by 10.
    void writestrip() {
        images::PixelBuffer strip;
        strip.width = 40;
        strip.height = 10;
        strip.pixels.assign(400, 0xFF336699);
        std::vector<UInt8> png;
        ASSERT_EQ(images::writepng(strip, png), noErr);
        std::ofstream(dir / "strip.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), long(png.size()));
    }
    // Writes the project anew with one card holding a button that says
    // "pressed" when clicked and a field that says what was typed into it
    // when Enter is pressed, and stops listening.
    void writecontrols() {
        projectbuilder::part button, field;
        button.id = 1;
        button.name = "Press";
        button.script = "on mouseUp\r  put \"pressed\"\rend mouseUp\r";
        field.cls = 2;
        field.id = 2;
        field.name = "Typed";
        field.script = "on enterInField\r  put \"typed \" & me\r  stop listening\rend enterInField\r";
        fs::remove(dir / "Demo.vl45");
        prepareglobals(0, nullptr);
        ASSERT_EQ(projectbuilder::write(dir / "Demo.vl45", projectbuilder::onecard({button, field})), noErr);
        releaseglobals();
    }
    // The statements that place that card's window, its content at 100,140
    // to 500,440 on the screen (away from the recognizer's feedback window at
    // the top right), and its button and field.
    static constexpr const char* controlplaces[] = {"set the rect of window 1 to 100,140,500,440",
                                                    "set the rect of button 1 to 20,20,140,50",
                                                    "set the rect of card field 1 to 20,80,300,200"};
    // Writes the project anew with one empty card and a 'snd ' resource
    // "hum": a quarter of a second of a sine at 523 Hz.
    void writesoundproject() {
        projectbuilder::project p = projectbuilder::onecard({});
        const std::vector<std::uint8_t> hum = sinesound::resource(523, 22050, 22050 / 4);
        p.resources = {{8000, "hum", FOUR_CHAR_CODE("snd "), std::string(hum.begin(), hum.end())}};
        fs::remove(dir / "Demo.vl45");
        prepareglobals(0, nullptr);
        ASSERT_EQ(projectbuilder::write(dir / "Demo.vl45", p), noErr);
        releaseglobals();
    }
    // Whether the samples from one second to another hold sound.
    static bool loudbetween(const std::vector<short>& left, double from, double to) {
        const std::size_t a = std::min(left.size(), std::size_t(from * 44100)),
                          b = std::min(left.size(), std::size_t(to * 44100));
        return std::any_of(left.begin() + long(a), left.begin() + long(b), [](short v) { return std::abs(int(v)) > 300; });
    }
    // The left channel of a raw 16-bit stereo file.
    static std::vector<short> leftchannel(const fs::path& path) {
        const std::vector<unsigned char> bytes = testsupport::readfile(path);
        std::vector<short> left;
        for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4) left.push_back(short(bytes[at] | bytes[at + 1] << 8));
        return left;
    }
    // Starts the player on Demo.vl45 in a window of its own on the X
    // display, its screen 640 by 480, with the statements; once it has
    // printed the line, *window is the X window it shows (empty when none).
    pid_t startinwindow(const std::string& display, const std::vector<std::string>& statements, const std::string& line,
                        int* out, std::string* window) {
        std::vector<std::string> arguments{"--screen", "640x480", "--messages", "Demo.vl45"};
        arguments.insert(arguments.end(), statements.begin(), statements.end());
        const pid_t pid = testsupport::startplayer(
            dir.path(), arguments, out,
            {{"DISPLAY", display}, {"VELMORA_HOST", "sdl"}, {"WAYLAND_DISPLAY", ""}, {"SDL_AUDIODRIVER", "dummy"}});
        window->clear();
        if (pid > 0 && testsupport::waitforline(*out, line) == line)
            *window = testsupport::runcommand("DISPLAY=" + display + " timeout 30 xdotool search --sync --pid " +
                                              std::to_string(pid) + " 2>/dev/null | head -1");
        while (!window->empty() && (window->back() == '\n' || window->back() == ' ')) window->pop_back();
        return pid;
    }
    // The square of 64 by 64 at h, v of a window's picture on the display,
    // row by row; empty when no picture could be taken.
    std::vector<UInt32> windowsquare(const std::string& display, const std::string& window, int h, int v) {
        const fs::path file = dir / "shot.png";
        fs::remove(file);
        testsupport::runcommand("DISPLAY=" + display + " import -window " + window + " png:'" + file.string() +
                                "' 2>/dev/null");
        images::PixelBuffer shot;
        std::vector<UInt32> pixels;
        if (!fs::exists(file) || images::readpng(testsupport::readfile(file), shot) != noErr || shot.width < 640)
            return pixels;
        for (int y = v; y < v + 64; ++y)
            for (int x = h; x < h + 64; ++x) pixels.push_back(shot.at(x, y) & 0xFFFFFF);
        return pixels;
    }
    testsupport::TempDir dir;
};

// "say" alone speaks: the request is started by the sound idle step of the
// event loop, its samples reach the audio file, and speechBusy falls to 0.
TEST_F(PlayerRuns, SayAloneSpeaksThroughTheEventLoop) {
    std::string steps;
    for (int i = 0; i < 50; ++i) steps += "wait 5\n";
    const fs::path audio = dir / "out.raw";
    EXPECT_EQ(run(steps, "'say \"Hello\"'", "VELMORA_AUDIO_FILE='" + audio.string() + "'"), "busy 0\nexit 0\n");
    ASSERT_TRUE(fs::exists(audio));
    const std::vector<unsigned char> bytes = testsupport::readfile(audio);
    int loud = 0;
    for (std::size_t at = 0; at + 2 <= bytes.size(); at += 2)
        if (std::abs(int(short(bytes[at] | bytes[at + 1] << 8))) > 1000) ++loud;
    EXPECT_GT(loud, 1000) << "the file holds no speech";
}

#if defined(VELMORA_SPEECHLESS)
// Without speech (no synthesizer in its library), every form of "say" puts
// "Speech is not available." into the result before it reads its words,
// and succeeds; the voices say the same and are none, and the speech
// manager is not there.
TEST_F(PlayerRuns, WithoutSpeechEveryFormOfSaySaysSo) {
    EXPECT_EQ(run("", "'put the hasTextToSpeechManager'"), "true\nbusy 0\nexit 0\n");
    std::string statements = " 'put the hasTextToSpeechManager'", expected = "false\n";
    for (const char* statement : {"say stop", "say stop all", "say \"hi\"", "say \"hi\" into x", "say \"hi\" loudly",
                                  "say \"hi\" using symbols", "get the voices"}) {
        statements += " '" + std::string(statement) + "' 'put the result'";
        expected += "Speech is not available.\n";
    }
    EXPECT_EQ(run("", statements + " 'put \"[\" & the voices & \"]\"'", speechlibrary(VELMORA_SPEECHLESS)),
              expected + "[]\nbusy 0\nexit 0\n");
}

// Without recognition (no recognizer in its library) the recognition
// state and the recognition manager say so, and opening it, by either
// property, puts "Speech recognition is not available." into the result and
// leaves it closed.
TEST_F(PlayerRuns, WithoutRecognitionItsPropertiesSaySo) {
    EXPECT_EQ(run("", "'put the hasSpeechRecognitionManager'"), "true\nbusy 0\nexit 0\n");
    EXPECT_EQ(run("",
                  "'put the hasSpeechRecognitionManager' "
                  "'put recognitionState()' 'set the allowRecognition to true' 'put the result' "
                  "'put the allowRecognition' 'set the recognitionPhrases to \"hello\"' 'put the result' "
                  "'put \"[\" & the recognitionPhrases & \"]\"' 'start listening' 'put the result'",
                  speechlibrary(VELMORA_SPEECHLESS, VELMORA_SONAME_pocketsphinx)),
              "false\nnot available\nSpeech recognition is not available.\nfalse\n"
              "Speech recognition is not available.\n[]\nSpeech recognition is not open.\nbusy 0\nexit 0\n");
}

// Without the movie library (no calls of FFmpeg's in its place) the movie
// commands say that movies are not available, not that the file is
// missing, and succeed: playing, recording, playing a sound through it.
TEST_F(PlayerRuns, WithoutTheMovieLibraryMovieCommandsSaySo) {
    const std::string movie = (dir / "two.mov").string();
    ASSERT_NO_FATAL_FAILURE(writemovie(movie, 2));
    std::string statements, expected;
    for (const std::string& statement :
         {"play movie \"" + movie + "\"", "play movie \"" + movie + "\" with controller",
          "open movie file \"" + (dir / "rec.mov").string() + "\"", std::string("record movie"),
          std::string("close movie"), "play using quickTime \"" + movie + "\""}) {
        statements += " '" + statement + "' 'put the result'";
        expected += "Movies are not available.\n";
    }
    EXPECT_EQ(run("", statements, speechlibrary(VELMORA_SPEECHLESS, VELMORA_SONAME_avformat)),
              expected + "busy 0\nexit 0\n");
    EXPECT_FALSE(fs::exists(dir / "rec.mov"));
}

// A speech system that fails to turn a text into phonemes ends "say ...
// into" with error 154, whose text names the system's error on standard
// error as the alert shows it.
TEST_F(PlayerRuns, AFailedPhonemeConversionNamesTheSystemsError) {
    EXPECT_EQ(run("", "'say \"hi\" into x' 'put \"not here\"'", speechlibrary(VELMORA_REFUSINGSPEECH), "--headless --quit",
                  " 2>&1 >/dev/null"),
              "velmoraplayer: Velscript Error Number 154: The speech could not be written (system error -244).\n"
              "exit 1\n");
}
#endif

// A sound that nothing else plays along with is heard from its first sample
// on, as the clock passes: the beep, and each key dialled, the first one too
// (its tone sounds until the next key's, ten ticks later).
TEST_F(PlayerRuns, SoundsAloneAreHeardFromTheirStart) {
    struct Case {
        const char* statement;
        double hz;         // a tone of this pitch
        const char* keys;  // or these keys, one every ten ticks
    } cases[] = {{"'beep'", 880, ""}, {"'dial \"12\"'", 0, "12"}, {"'dial \"9#\"'", 0, "9#"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        const fs::path audio = dir / "out.raw";
        fs::remove(audio);
        EXPECT_EQ(run("wait 30\n", c.statement, "VELMORA_AUDIO_FILE='" + audio.string() + "'"), "busy 0\nexit 0\n");
        const std::vector<short> left = fs::exists(audio) ? leftchannel(audio) : std::vector<short>();
        std::size_t start = 0;
        while (start < left.size() && left[start] == 0) ++start;
        if (start + 4410 >= left.size()) {
            ADD_FAILURE() << "nothing was heard";
            continue;
        }
        if (c.hz > 0) {
            int crossings = 0;
            for (std::size_t i = start + 1; i < start + 4410; ++i)
                if ((left[i - 1] < 0) != (left[i] < 0)) ++crossings;
            EXPECT_NEAR(crossings / 2.0 / 0.1, c.hz, 20);
            continue;
        }
        std::string heard;
        for (std::size_t at = start; at + 4500 <= left.size(); at += 7350) heard += touchtones::keyat(left, at + 500, 4000);
        while (!heard.empty() && heard.back() == ' ') heard.pop_back();
        EXPECT_EQ(heard, c.keys);
    }
}

// Cut and copy with nothing for them to take (an object tool, nothing
// selected) beep, as paste with nothing to paste does; with an object
// selected they take it and are quiet.
TEST_F(PlayerRuns, EditCommandsWithNothingToTakeBeep) {
    const struct {
        const char* statements;
        bool heard;
    } cases[] = {
        {"'choose pointer tool' 'cut'", true},
        {"'choose pointer tool' 'copy'", true},
        {"'choose pointer tool' 'paste'", true},
        {"'new button' 'choose pointer tool' 'select last card button' 'copy'", false},
        {"'new button' 'choose pointer tool' 'select last card button' 'cut'", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statements);
        const fs::path audio = dir / "out.raw";
        fs::remove(audio);
        EXPECT_EQ(run("wait 30\n", c.statements, "VELMORA_AUDIO_FILE='" + audio.string() + "'"), "busy 0\nexit 0\n");
        const std::vector<short> left = fs::exists(audio) ? leftchannel(audio) : std::vector<short>();
        EXPECT_EQ(std::any_of(left.begin(), left.end(), [](short v) { return v != 0; }), c.heard);
    }
}

// The looping forms play on by themselves: a headless run with input steps
// writes them to the audio file all through its four seconds, each pass
// after the other (a 'snd ' resource, a tune, a sound file).
TEST_F(PlayerRuns, LoopingSoundsAreHeardHeadlessUntilTheRunEnds) {
    writesoundproject();
    testsupport::writesinewav(dir / "tone.wav", 880, 22050, 0.5);
    const char* statements[] = {"'play forever \"hum\"'", "'play forever instrument 74 \"c d\"'",
                                "'play forever file \"tone.wav\"'"};
    for (const char* statement : statements) {
        SCOPED_TRACE(statement);
        const fs::path audio = dir / "out.raw";
        fs::remove(audio);
        EXPECT_EQ(run("wait 240\n", statement, "VELMORA_AUDIO_FILE='" + audio.string() + "'"), "exit 0\n");
        const std::vector<short> left = fs::exists(audio) ? leftchannel(audio) : std::vector<short>();
        if (left.size() < std::size_t(44100 * 4)) {
            ADD_FAILURE() << "four seconds were not heard, only " << left.size() << " frames";
            continue;
        }
        // Every quarter of a second holds sound.
        std::string quiet;
        for (double at = 0; at < 4; at += 0.25)
            if (!loudbetween(left, at, at + 0.25)) quiet += std::to_string(at) + " ";
        EXPECT_EQ(quiet, "") << "silent quarters from these seconds on";
    }
}

// A film's up sound plays as each pass starts, its down sound after the
// pause frame, without holding the film up: a film of four frames a second
// played twice over, its quarter-second sounds heard at 0 and 1 s (up), or
// at 0 and after the second frame (up, then down).
TEST_F(PlayerRuns, AFilmPlaysItsSoundsAsItsPassesGo) {
    writesoundproject();
    ASSERT_NO_FATAL_FAILURE(writestrip());
    const struct {
        const char* options;
        std::vector<std::pair<double, double>> loud, quiet;  // seconds
    } cases[] = {
        {"repeat 2 times sound up \"hum\"", {{0, 0.2}, {1.0, 1.2}}, {{0.4, 0.9}, {1.4, 1.9}}},
        {"sound up \"hum\" pause 2 sound down \"hum\"", {{0, 0.2}, {0.5, 0.7}}, {{0.3, 0.45}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        const fs::path audio = dir / "out.raw";
        fs::remove(audio);
        EXPECT_EQ(run("", std::string("'open film file \"strip.png\" using 10,10' 'play film \"strip.png\" frame 1 to 4 "
                                      "wait 15 ticks ") + c.options + "' 'put the result'",
                      "VELMORA_AUDIO_FILE='" + audio.string() + "'"),
                  "\nexit 0\n");
        const std::vector<short> left = fs::exists(audio) ? leftchannel(audio) : std::vector<short>();
        for (const auto& [from, to] : c.loud) EXPECT_TRUE(loudbetween(left, from, to)) << "silent from " << from;
        for (const auto& [from, to] : c.quiet) EXPECT_FALSE(loudbetween(left, from, to)) << "heard from " << from;
    }
}

// In a window the sound goes to the audio device, SDL's disk driver here:
// "say" alone speaks into it, without a "play" before it to open it. The
// request ends once its samples are in the device's queue, and the driver
// writes what it takes from there to its file.
TEST_F(PlayerRuns, SayAloneSpeaksThroughTheDeviceInAWindow) {
    testsupport::XvfbServer server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb cannot start here";
    const fs::path audio = dir / "device.raw";
    const std::string environment = "DISPLAY='" + server.display() +
                                    "' VELMORA_HOST=sdl WAYLAND_DISPLAY= VELMORA_AUDIO= SDL_AUDIODRIVER=disk "
                                    "SDL_DISKAUDIOFILE='" + audio.string() + "'";
    EXPECT_EQ(run("", "'say \"hello there, this is the player speaking\"' 'wait until speechBusy() = 0' 'quit'",
                  environment, ""),
              "busy 0\nexit 0\n");
    ASSERT_TRUE(fs::exists(audio)) << "the device was never opened";
    int loud = 0;
    for (short v : leftchannel(audio))
        if (std::abs(int(v)) > 1000) ++loud;
    EXPECT_GT(loud, 2000) << "the device heard no speech";
}

// The recognizer listens with nothing else playing: a phrase spoken into the
// capture device (the input file of SDL's disk driver: espeak-ng's words at
// 16 kHz, framed by silence) arrives as "speechHeard", whose handler quits.
// The headless player left open runs on real time, as the driver does.
TEST_F(PlayerRuns, AListeningPlayerHearsAPhraseWithNothingPlaying) {
    const std::string environment = hearing("go to the next card");
    ASSERT_FALSE(environment.empty());
    // Without listening modes the recognizer hears everything, no key held.
    EXPECT_EQ(run("",
                  "'set the allowListeningModes to false' "
                  "'set the recognitionPhrases to \"close all windows\" & return & \"go to the next card\"' "
                  "'start listening'",
                  environment, "--headless"),
              "heard go to the next card\nbusy 0\nexit 0\n");
}

// A phrase heard while a handler runs (here one that waits, so that the
// sound idle step runs inside it) reaches "speechHeard" after that handler
// has ended, from the event loop, never in the middle of it.
TEST_F(PlayerRuns, APhraseHeardWhileAHandlerRunsArrivesAfterIt) {
    const std::string environment = hearing("go to the next card");
    ASSERT_FALSE(environment.empty());
    EXPECT_EQ(run("",
                  "'set the allowListeningModes to false' "
                  "'set the recognitionPhrases to \"close all windows\" & return & \"go to the next card\"' "
                  "'listenawhile'",
                  environment, "--headless"),
              "end\nheard go to the next card\nbusy 0\nexit 0\n");
}

// The recognizer's feedback window floats over the card window without
// taking its activation: while the player listens (listening modes on, as by
// default, so that the window shows) and after the field's handler has
// stopped listening, the card window is drawn as when nothing listens, its
// title and text not dimmed, a click presses its button and keys typed reach
// its field.
TEST_F(PlayerRuns, ListeningLeavesTheCardWindowItsClicksAndKeys) {
    const std::string press = "click 180 175\nwait 10\n", away = "move 600 700\nwait 10\n";
    const std::string steps = "wait 30\n" + away + press + away + "screenshot listening.png\n" +
                              "click 200 260\ntype hi\nkey enter\nwait 10\n" + press + away + "screenshot after.png\n";
    const struct {
        const char* name;
        const char* statements;
    } cases[] = {
        {"not listening", ""},
        {"listening", " 'set the recognitionPhrases to \"open the door\"' 'start listening'"},
    };
    std::map<std::string, images::PixelBuffer> alone;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writecontrols();
        std::string places;
        for (const char* statement : controlplaces) places += std::string(" '") + statement + "'";
        EXPECT_EQ(run(steps, places + c.statements), "pressed\ntyped hi\npressed\nexit 0\n");
        for (const std::string shot : {"listening", "after"}) {
            SCOPED_TRACE(shot);
            images::PixelBuffer image;
            ASSERT_EQ(images::readpng(testsupport::readfile(dir / (shot + ".png")), image), noErr);
            fs::remove(dir / (shot + ".png"));
            if (!alone.contains(shot)) {
                alone[shot] = image;
                continue;
            }
            const images::PixelBuffer& expected = alone[shot];
            ASSERT_EQ(image.width, expected.width);
            ASSERT_EQ(image.height, expected.height);
            // The window with its frame and title bar looks as without listening.
            int differing = 0;
            for (int v = 110; v < 442; ++v)
                for (int h = 98; h < 502; ++h)
                    if ((image.at(h, v) & 0xFFFFFF) != (expected.at(h, v) & 0xFFFFFF)) ++differing;
            EXPECT_EQ(differing, 0) << "the card window is drawn otherwise than when nothing listens";
        }
    }
}

// The same in a window under Xvfb, the clicks and keys coming from the X
// server (sent by xdotool): while the player listens and after it stops,
// the button and the field get them. Each step waits for the line its
// handler writes.
TEST_F(PlayerRuns, ListeningLeavesTheCardWindowItsClicksAndKeysInAWindow) {
    if (testsupport::runcommand("command -v xdotool 2>/dev/null").empty())
        GTEST_FAIL() << "xdotool is needed (tools/setup.sh installs it)";
    testsupport::XvfbServer server("1280x1024x24");
    if (server.display().empty()) GTEST_SKIP() << "Xvfb cannot start here";
    writecontrols();
    std::vector<std::string> arguments{"--messages", "Demo.vl45"};
    arguments.insert(arguments.end(), std::begin(controlplaces), std::end(controlplaces));
    arguments.insert(arguments.end(),
                     {"set the recognitionPhrases to \"open the door\"", "start listening", "put \"ready\""});
    int out = -1;
    const pid_t pid = testsupport::startplayer(dir.path(), arguments, &out,
                                               {{"DISPLAY", server.display()},
                                                {"VELMORA_HOST", "sdl"},
                                                {"WAYLAND_DISPLAY", ""},
                                                {"SDL_AUDIODRIVER", "dummy"}});
    ASSERT_GT(pid, 0);
    const std::string x = "DISPLAY=" + server.display() + " timeout 30 xdotool ";
    std::string id;
    if (testsupport::waitforline(out, "ready") == "ready")
        id = testsupport::runcommand(x + "search --sync --pid " + std::to_string(pid) + " 2>/dev/null | head -1");
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    if (!id.empty()) {
        // The window shows the screen pixel for pixel: its points are the screen's.
        const std::string press = "mousemove --window " + id + " 180 175 click 1";
        testsupport::runcommand(x + press + " 2>/dev/null");
        EXPECT_EQ(testsupport::waitforline(out, "pressed", 20), "pressed") << "the click did not reach the button";
        testsupport::runcommand(x + "mousemove --window " + id + " 200 260 click 1 2>/dev/null");
        testsupport::runcommand(x + "windowfocus --sync " + id + " type hi 2>/dev/null");
        testsupport::runcommand(x + "key --window " + id + " KP_Enter 2>/dev/null");
        EXPECT_EQ(testsupport::waitforline(out, "typed", 20), "typed hi") << "the keys did not reach the field";
        testsupport::runcommand(x + press + " 2>/dev/null");
        EXPECT_EQ(testsupport::waitforline(out, "pressed", 20), "pressed") << "after listening";
    }
    ::kill(pid, SIGTERM);
    EXPECT_EQ(testsupport::ending(pid, 60), "exit 0");
    ::close(out);
    ASSERT_FALSE(id.empty()) << "the player's window did not appear";
}

// A quit that arrives while a picture sequence plays is not lost: the play
// flushes the user's input only. A picture sequence or a film played until
// a click that ends by itself plays to its end; one repeated forever is
// ended by a click of the input steps, and once the steps have run out the
// run ends, since none can come.
TEST_F(PlayerRuns, AQuitWhileAPictureSequencePlaysEndsThePlayer) {
    const std::string pics = (dir / "two.pics").string();
    ASSERT_EQ(run("", "'open pics \"" + pics + "\"' 'record pics' 'record pics' 'close pics'"), "busy 0\nexit 0\n");
    ASSERT_TRUE(fs::exists(pics));
    ASSERT_NO_FATAL_FAILURE(writestrip());
    const std::string playpics = "'play pics \"" + pics + "\"", playfilm =
        "'open film file \"strip.png\" using 10,10' 'play film \"strip.png\" frame 1 to 4";
    const char* played = "played\nbusy 0\nexit 0\n";
    const char* ended = "velmoraplayer: A script waits for the user after the last input step: the run ends.\nexit 1\n";
    const struct {
        const std::string& play;
        const char* options;
        const char* steps;
        const char* out;
    } cases[] = {
        {playpics, "", "", played},
        {playpics, " until click", "", played},
        {playpics, " slow repeat 3 until mouse", "", played},
        {playpics, " repeat forever until click", "wait 30\nclick 300 300\n", played},
        {playpics, " repeat forever until click", "", ended},
        {playfilm, " repeat 2 until click", "", played},
        {playfilm, " repeat forever until click", "wait 30\nclick 300 300\n", played},
        {playfilm, " repeat forever until click", "", ended},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.play + c.options + " after " + c.steps);
        EXPECT_EQ(run(c.steps, c.play + c.options + "' 'put \"played\"'", "", "--headless --quit", " 2>&1"), c.out);
    }
}

// A picture sequence or a movie still being recorded when the player ends
// is written out with every frame recorded, as "close" would write it,
// whether the run's statements end or the script quits.
TEST_F(PlayerRuns, RecordingsLeftOpenAreWrittenWhenThePlayerEnds) {
    const char* endings[] = {"", " 'quit'"};
    for (const char* ending : endings) {
        SCOPED_TRACE(ending);
        const fs::path pics = dir / "open.pics", movie = dir / "open.mov";
        fs::remove(pics);
        fs::remove(dir / "._open.pics");
        fs::remove(movie);
        EXPECT_EQ(run("", "'open pics \"" + pics.string() + "\"' 'open movie \"" + movie.string() +
                              "\"' 'record pics' 'record movie' 'record pics' 'record movie'" + ending),
                  "busy 0\nexit 0\n");
        prepareglobals(0, nullptr);
        const std::vector<UInt8> bytes = testsupport::readfile(dir / "._open.pics");
        FSSidecar side;
        SInt16 frames = -1;
        if (FSReadSidecarBytes(bytes.data(), bytes.size(), &side) == noErr) {
            const SInt16 saved = CurResFile();
            const SInt16 ref = OpenResFileFromBytes(side.resourcefork, fsRdPerm);
            if (ref != -1) {
                frames = Count1Resources(FOUR_CHAR_CODE("PICT"));
                EXPECT_TRUE(Get1Resource(FOUR_CHAR_CODE("PICT"), 129));
                CloseResFile(ref);
            }
            UseResFile(saved);
        }
        releaseglobals();
        EXPECT_EQ(frames, 2) << "the sequence's frames";
        const std::vector<unsigned char> made = testsupport::readfile(movie);
        EXPECT_NE(std::string(made.begin(), made.end()).find("moov"), std::string::npos) << "the movie";
    }
}

// Each frame of a picture sequence or a movie recorded from the demo holds
// what the card shows in the recording rectangle, background parts and then
// card parts: the cover's banner on the first card, the band, title and
// graphics of the second, pixel for pixel as the screen shows them (the
// demo's card area lies at 256,120 on the screen).
TEST_F(PlayerRuns, RecordedFramesHoldWhatTheCardShows) {
    {
        std::ifstream in(testsupport::sourcedir() / "demo" / "demo.txt", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        demo::source source;
        std::string error;
        ASSERT_TRUE(demo::parse(text.str(), &source, &error)) << error;
        prepareglobals(0, nullptr);
        fs::remove(dir / "Demo.vl45");
        const bool built = demo::build(source, dir / "Demo.vl45", &error);
        releaseglobals();
        ASSERT_TRUE(built) << error;
    }
    const std::string pics = (dir / "s.pics").string(), movie = (dir / "s.mov").string();
    const std::string at = " at 10,20,210,320";  // 200 wide, 300 high, off the card's corner
    ASSERT_EQ(run("",
                  "'open pics \"" + pics + "\"" + at + "' 'open movie \"" + movie + "\"" + at +
                      "' 'record pics' 'record movie' 'go card \"Graphics\"' 'record pics' 'record movie'"
                      " 'close pics' 'close movie'",
                  "", "--headless --quit --screenshot graphics.png"),
              "exit 0\n");
    ASSERT_EQ(run("", "", "", "--headless --quit --screenshot welcome.png"), "exit 0\n");
    constexpr int left = 256 + 10, top = 120 + 20, width = 200, height = 300;
    std::vector<images::PixelBuffer> shown;
    for (const char* shot : {"welcome.png", "graphics.png"}) {
        images::PixelBuffer screen, area;
        ASSERT_EQ(images::readpng(testsupport::readfile(dir / shot), screen), noErr) << shot;
        area.width = width;
        area.height = height;
        for (int v = 0; v < height; ++v)
            for (int h = 0; h < width; ++h) area.pixels.push_back(screen.at(left + h, top + v) & 0xFFFFFF);
        shown.push_back(area);
    }
    // The number of pixels of a frame that differ from what the card showed.
    auto differing = [&](const images::PixelBuffer& frame, std::size_t card) {
        int count = 0;
        for (std::size_t i = 0; i < shown[card].pixels.size(); ++i)
            if (i >= frame.pixels.size() || (frame.pixels[i] & 0xFFFFFF) != shown[card].pixels[i]) ++count;
        return count;
    };
    ASSERT_NE(differing(shown[0], 1), 0) << "the two cards look alike there";

    // The sequence's frames: 'PICT' 128 and 129 of the sidecar's resource fork.
    prepareglobals(0, nullptr);
    {
        const std::vector<UInt8> bytes = testsupport::readfile(dir / "._s.pics");
        FSSidecar side;
        ASSERT_EQ(FSReadSidecarBytes(bytes.data(), bytes.size(), &side), noErr);
        const SInt16 saved = CurResFile();
        const SInt16 ref = OpenResFileFromBytes(side.resourcefork, fsRdPerm);
        ASSERT_NE(ref, -1);
        for (SInt16 card = 0; card < 2; ++card) {
            const Handle h = Get1Resource(FOUR_CHAR_CODE("PICT"), SInt16(128 + card));
            ASSERT_TRUE(h) << card;
            const Rect bounds{0, 0, height, width};
            GWorldPtr world{};
            ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
            {
                PortGuard guard(world);
                DrawPicture(PicHandle(h), &bounds);
            }
            EXPECT_EQ(differing(testsupport::capture(world), std::size_t(card)), 0) << "picture frame " << card + 1;
            DisposeGWorld(world);
        }
        CloseResFile(ref);
        UseResFile(saved);
    }
    releaseglobals();

    // The movie's frames.
    std::unique_ptr<velmovies::reader> reader = velmovies::reader::open(movie);
    ASSERT_TRUE(reader);
    for (std::size_t card = 0; card < 2; ++card) {
        images::PixelBuffer frame;
        frame.width = width;
        frame.height = height;
        long time = 0;
        ASSERT_TRUE(reader->nextframe(&frame.pixels, &time)) << "movie frame " << card + 1;
        EXPECT_EQ(differing(frame, card), 0) << "movie frame " << card + 1;
    }
}

// A modal movie plays its segment, the part between "from" and "to", from
// its first pass on, and at the rate its words give: the ticks a play of a
// two-second movie takes.
TEST_F(PlayerRuns, AModalMoviePlaysItsSegmentAtItsRate) {
    const std::string movie = (dir / "two.mov").string();
    ASSERT_NO_FATAL_FAILURE(writemovie(movie, 30));
    const struct {
        const char* options;
        int ticks;
    } cases[] = {
        {"", 120},           {"slow", 160},           {"very slow", 240},
        {"very fast", 60},   {"from 30 to 45", 30},   {"from 30", 60},
        {"to 45", 90},       {"from 30 to 45 repeat 2 times", 60}, {"speed -1 from 30", 60},
    };
    std::string statements;
    for (const auto& c : cases)
        statements += " 'do \"put the ticks into t\" & return & \"play movie\" && quote & \"" + movie +
                      "\" & quote && \"" + c.options + "\" & return & \"put the ticks - t\"'";
    std::istringstream out(run("", statements));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        std::string line;
        ASSERT_TRUE(std::getline(out, line));
        EXPECT_NEAR(std::atoi(line.c_str()), c.ticks, 2) << line;
    }
}

// A movie recording closed after no frames leaves a file without a movie
// in it, and says nothing of it; one frame makes a movie.
TEST_F(PlayerRuns, ARecordingOfNoFramesKeepsNoMovie) {
    const struct {
        int frames;
        bool movie;
    } cases[] = {{0, false}, {1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        const fs::path movie = dir / "rec.mov";
        fs::remove(movie);
        std::string statements = "'open movie file \"" + movie.string() + "\"'";
        for (int i = 0; i < c.frames; ++i) statements += " 'record movie'";
        EXPECT_EQ(run("", statements + " 'close movie' 'put \"closed:\" & the result'"), "closed:\nbusy 0\nexit 0\n");
        const std::vector<unsigned char> bytes = testsupport::readfile(movie);
        ASSERT_FALSE(bytes.empty());
        const std::string text(bytes.begin(), bytes.end());
        EXPECT_EQ(text.find("moov") != std::string::npos, c.movie);
    }
}

// A movie under a controller takes the clicks the event loop offers it
// while movieIdle is true: its controller's play button starts it, and a
// click in its box sends "movieClick" to the card, neither reaching the
// card as a click. With movieIdle false (as at start) the card has them.
TEST_F(PlayerRuns, AControllerMovieTakesClicksWhileMovieIdleIsTrue) {
    const std::string movie = (dir / "two.mov").string();
    ASSERT_NO_FATAL_FAILURE(writemovie(movie, 30));
    fs::remove(dir / "Demo.vl45");
    prepareglobals(0, nullptr);
    ASSERT_EQ(projectbuilder::write(dir / "Demo.vl45",
                                    projectbuilder::onecard({}, "on mouseUp\r  put \"mouseUp\"\rend mouseUp\r"
                                                                "on movieClick m, t, p\r  put \"movieClick\" && (t > \"00:00:00:00\") && p\r"
                                                                "end movieClick\r")),
              noErr);
    releaseglobals();
    // The card's content lies at 100,140 on the screen; the movie's box at
    // 20,20 to 84,84 in it, the controller's bar under it, its play button
    // at its left end.
    const std::string steps = "wait 5\nclick 124 228\nwait 30\nclick 150 190\nwait 5\n";
    const std::string statements = std::string("'set the rect of window 1 to 100,140,500,440' ") +
                                   "'play movie \"" + movie + "\" with controller within 20,20,84,84'";
    EXPECT_EQ(run(steps, statements), "mouseUp\nmouseUp\nexit 0\n");
    EXPECT_EQ(run(steps, "'set movieIdle to true' " + statements), "movieClick true 30,30\nexit 0\n");
}

// A modal play, from its file to its end: a movie named alone is found in
// the folder of the current window's project; a poster or a frame shown
// goes when the play ends, the card drawn again under the box, unless the
// picture is kept; a play until a click ends at a click of the input steps,
// and once they have ended with a quit the run ends, as a failure, instead
// of waiting for a click that cannot come.
TEST_F(PlayerRuns, AModalMovieIsFoundShownAndEnded) {
    ASSERT_NO_FATAL_FAILURE(writemovie((dir / "inproj.mov").string(), 30));
    // The first click on the card plays the movie named with the options
    // given; the result is said as the card closes, at the end of the run
    // (a put into the message box at once would draw the card again).
    fs::remove(dir / "Demo.vl45");
    prepareglobals(0, nullptr);
    ASSERT_EQ(projectbuilder::write(dir / "Demo.vl45",
                                    projectbuilder::onecard({}, "on playit n, o\r  global gname, gopts\r"
                                                                "  put n into gname\r  put o into gopts\rend playit\r"
                                                                "on mouseUp\r  global gname, gopts, gresult\r"
                                                                "  if gname is empty then exit mouseUp\r"
                                                                "  put gname into n\r  put empty into gname\r"
                                                                "  do \"play movie\" && quote & n & quote && gopts\r"
                                                                "  put the result into gresult\rend mouseUp\r"
                                                                "on closeCard\r  global gresult\r"
                                                                "  put \"[\" & gresult & \"]\"\rend closeCard\r")),
              noErr);
    releaseglobals();
    fs::create_directories(dir / "home");
    const std::string home = "HOME='" + (dir / "home").string() + "'";
    // The card's content lies at 100,140 on the screen; the box at 20,20 to
    // 84,84 in it; the click at 300,300 lies outside it.
    const std::string click = "wait 5\nclick 300 300\n", shot = "wait 2\nscreenshot shot.png\n";
    const struct {
        const char* name;  // a bare name, or a path in the project's folder
        const char* options;
        const char* steps;  // after the click that plays
        const char* out;
        int frame;  // the movie's picture on the screen afterwards: 1 yes, 0 no, -1 not looked at
    } cases[] = {
        {"inproj.mov", "keep picture", "", "[]\nexit 0\n", 1},
        {":inproj.mov", "show poster", "", "[]\nexit 0\n", 0},
        {":inproj.mov", "show 30", "", "[]\nexit 0\n", 0},
        {":inproj.mov", "show poster keep picture", "", "[]\nexit 0\n", 1},
        {":inproj.mov", "repeat forever until click", "wait 30\nclick 300 300\n", "[]\nexit 0\n", 0},
        {":inproj.mov", "until click", "", "[]\nexit 0\n", -1},
        {":inproj.mov", "repeat forever until click", "",
         "velmoraplayer: A script waits for the user after the last input step: the run ends.\nexit 1\n", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.options);
        fs::remove(dir / "shot.png");
        EXPECT_EQ(run(click + c.steps + (c.frame >= 0 ? shot : ""),
                      std::string("'set the rect of window 1 to 100,140,500,440' 'playit \"") + c.name + "\", \"" +
                          c.options + " within 20,20,84,84\"'",
                      home, "--headless --quit", " 2>&1"),
                  c.out);
        if (c.frame < 0) continue;
        images::PixelBuffer screen;
        ASSERT_EQ(images::readpng(testsupport::readfile(dir / "shot.png"), screen), noErr);
        int shown = 0;
        for (int v = 160; v < 224; ++v)
            for (int h = 120; h < 184; ++h) shown += (screen.at(h, v) & 0xFFFFFF) == 0x336699;
        if (c.frame) EXPECT_EQ(shown, 64 * 64);
        else EXPECT_EQ(shown, 0);
    }
}

// In a window, a movie played without a controller is seen while it plays
// (the player shows what it draws though its handler holds the event
// loop), and the card is drawn again under it once it has ended.
TEST_F(PlayerRuns, AModalMovieIsSeenInAWindowWhileItPlays) {
    if (testsupport::runcommand("command -v import 2>/dev/null").empty())
        GTEST_FAIL() << "ImageMagick's import is needed (tools/setup.sh installs it)";
    testsupport::XvfbServer server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb cannot start here";
    const std::string movie = (dir / "two.mov").string();
    ASSERT_NO_FATAL_FAILURE(writemovie(movie, 30));
    int out = -1;
    std::string id;
    const pid_t pid = startinwindow(server.display(),
                                    {"set the rect of window 1 to 100,100,500,400",
                                     "do \"put \" & quote & \"playing\" & quote & return & \"play movie \" & quote & \"" +
                                         movie + "\" & quote & \" repeat 3 times within 20,20,84,84\" & return & "
                                                 "\"put \" & quote & \"played\" & quote"},
                                    "playing", &out, &id);
    ASSERT_GT(pid, 0);
    // How much of the movie's box (64 by 64 at 120,120 of the screen) shows
    // the movie's colour.
    auto shown = [&] {
        const std::vector<UInt32> square = windowsquare(server.display(), id, 120, 120);
        return int(std::count(square.begin(), square.end(), 0x336699u));
    };
    // Looks while the movie plays, until the handler writes its line.
    int most = 0;
    bool played = false;
    for (int i = 0; i < 600 && !id.empty() && !played; ++i) {
        pollfd p{out, POLLIN, 0};
        played = ::poll(&p, 1, 0) > 0;
        if (!played) most = std::max(most, shown());
    }
    EXPECT_EQ(most, 64 * 64);
    EXPECT_EQ(testsupport::waitforline(out, "played"), "played");
    // The card comes back under the box as the loop goes on.
    int after = id.empty() ? -1 : shown();
    for (int i = 0; i < 100 && after > 0; ++i) after = shown();
    EXPECT_EQ(after, 0);
    ::kill(pid, SIGTERM);
    EXPECT_EQ(testsupport::ending(pid, 30), "exit 0");
    ::close(out);
}

// Movies show no panoramas in this player: it says it has no panorama
// manager, and the panorama verbs and properties of the movie function
// answer that panoramas are not available (not that the movie is no
// panorama); the read-only properties, panorama words among them, cannot be
// set all the same.
TEST_F(PlayerRuns, PanoramaVerbsAnswerThatPanoramasAreNotAvailable) {
    const std::string movie = (dir / "plain.mov").string();
    ASSERT_NO_FATAL_FAILURE(writemovie(movie, 1));
    fs::remove(dir / "Demo.vl45");
    prepareglobals(0, nullptr);
    ASSERT_EQ(projectbuilder::write(dir / "Demo.vl45",
                                    projectbuilder::onecard({}, "on scriptError e\r  put \"error\" && e\rend scriptError\r"
                                                                "on openmovie f\r  global m\r  play movie f with controller\r"
                                                                "  put it into m\rend openmovie\r"
                                                                "on movieof c\r  global m\r  do \"put movie(m, \" & c & \")\"\r"
                                                                "end movieof\r")),
              noErr);
    releaseglobals();
    // A run ends at its first script error, with status 1.
    const struct {
        const char* call;
        const char* answer;
    } cases[] = {
        {"nudge, left", "Panoramas are not available.\nexit 0"},
        {"get, panAngle", "Panoramas are not available.\nexit 0"},
        {"set, panAngle, 10", "Panoramas are not available.\nexit 0"},
        {"set, duration, 1", "error 65\nexit 1"},
        {"set, currentNodeName, 1", "error 65\nexit 1"},
        {"set, currentNodeType, 1", "error 65\nexit 1"},
        {"set, visibleHotSpots, 1", "error 65\nexit 1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run("", "'put the hasQTVRMgr' 'openmovie \"" + movie + "\"' 'movieof \"" + c.call + "\"'"),
                  std::string("false\n") + c.answer + "\n")
            << c.call;
}

// "play poof" shows a cloud of the size asked for on the screen for a moment;
// it is gone a second later.
TEST_F(PlayerRuns, ThePoofShowsOnTheScreenAndGoes) {
    const std::string steps = "wait 1\n"
                              "screenshot during.png\n"
                              "wait 60\n"
                              "screenshot after.png\n";
    EXPECT_EQ(run(steps, "'play poof at 100,100 using 64'"), "busy 0\nexit 0\n");
    images::PixelBuffer during, after;
    ASSERT_EQ(images::readpng(testsupport::readfile(dir / "during.png"), during), noErr);
    ASSERT_EQ(images::readpng(testsupport::readfile(dir / "after.png"), after), noErr);
    ASSERT_EQ(during.width, after.width);
    ASSERT_EQ(during.height, after.height);
    int changed = 0, left = during.width, top = during.height, right = -1, bottom = -1;
    for (int v = 0; v < during.height; ++v)
        for (int h = 0; h < during.width; ++h)
            if ((during.at(h, v) & 0xFFFFFF) != (after.at(h, v) & 0xFFFFFF)) {
                ++changed;
                left = std::min(left, h), right = std::max(right, h);
                top = std::min(top, v), bottom = std::max(bottom, v);
            }
    EXPECT_GT(changed, 400) << "no cloud";
    EXPECT_LE(right - left + 1, 64);
    EXPECT_LE(bottom - top + 1, 64);
}

// In a window under Xvfb the poof goes on while the handler that played it
// waits: the X server shows the card whole again before the wait is over.
// Each look at the window is compared with the window once the handler has
// ended.
TEST_F(PlayerRuns, ThePoofGoesOnThroughAWaitInAWindow) {
    if (testsupport::runcommand("command -v import 2>/dev/null").empty())
        GTEST_FAIL() << "ImageMagick's import is needed (tools/setup.sh installs it)";
    testsupport::XvfbServer server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb cannot start here";
    int out = -1;
    std::string id;
    const pid_t pid = startinwindow(server.display(),
                                    {"set the rect of window 1 to 100,100,500,400",
                                     "do \"put \" & quote & \"poofing\" & quote & return & \"play poof at 100,100 using 64\" & "
                                     "return & \"wait 120\" & return & \"put \" & quote & \"waited\" & quote"},
                                    "poofing", &out, &id);
    ASSERT_GT(pid, 0);
    // The cloud's box on the screen: 64 by 64 about the card's 100,100.
    auto box = [&] { return windowsquare(server.display(), id, 168, 168); };
    // Looks while the handler waits, until it writes its line.
    std::vector<std::vector<UInt32>> during;
    bool waited = false;
    for (int i = 0; i < 600 && !id.empty() && !waited; ++i) {
        pollfd p{out, POLLIN, 0};
        waited = ::poll(&p, 1, 0) > 0;
        if (!waited) during.push_back(box());
    }
    if (waited) {
        EXPECT_EQ(testsupport::waitforline(out, "waited"), "waited");
    }
    const std::vector<UInt32> after = id.empty() ? std::vector<UInt32>() : box();
    ::kill(pid, SIGTERM);
    EXPECT_EQ(testsupport::ending(pid, 30), "exit 0");
    ::close(out);
    ASSERT_FALSE(id.empty()) << "the player's window did not appear";
    ASSERT_TRUE(waited) << "the handler did not end";
    ASSERT_FALSE(after.empty());
    EXPECT_TRUE(std::find(during.begin(), during.end(), after) != during.end())
        << "the cloud stood through the wait (" << during.size() << " looks)";
}

} // namespace
