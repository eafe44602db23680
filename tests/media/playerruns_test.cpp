// Sound, speech, listening, picture sequences and the poof in the player
// program, through its own event loop, as a user or a harness runs it:
// headless (the sound written to VELMORA_AUDIO_FILE), or in a window under
// Xvfb with SDL's disk audio driver as its device.
#include "platform/images.h"
#include "appshell/startup.h"
#include "tests/media/touchtones.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/testsupport.h"
#include "tests/support/xvfbserver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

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
    std::string run(const std::string& steps, const std::string& statements, const std::string& environment = "",
                    const std::string& options = "--headless --quit") {
        std::ofstream(dir / "steps.txt") << steps;
        const fs::path player = testsupport::binarydir() / "app" / "velmoraplayer";
        return testsupport::runcommand("cd '" + dir.path().string() + "' && " + environment +
                                       " ASAN_OPTIONS=detect_leaks=0 timeout 60 '" + player.string() + "' " +
                                       options + " --messages " + (steps.empty() ? "" : "--script steps.txt ") +
                                       "Demo.vl45 " + statements + " 2>/dev/null; echo \"exit $?\"");
    }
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
    // The left channel of a raw 16-bit stereo file.
    static std::vector<short> leftchannel(const fs::path& path) {
        const std::vector<unsigned char> bytes = testsupport::readfile(path);
        std::vector<short> left;
        for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4) left.push_back(short(bytes[at] | bytes[at + 1] << 8));
        return left;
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

// A quit that arrives while a picture sequence plays is not lost: the play
// flushes the user's input only.
TEST_F(PlayerRuns, AQuitWhileAPictureSequencePlaysEndsThePlayer) {
    const std::string pics = (dir / "two.pics").string();
    ASSERT_EQ(run("", "'open pics \"" + pics + "\"' 'record pics' 'record pics' 'close pics'"), "busy 0\nexit 0\n");
    ASSERT_TRUE(fs::exists(pics));
    EXPECT_EQ(run("", "'play pics \"" + pics + "\"' 'put \"played\"'"), "played\nbusy 0\nexit 0\n");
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

} // namespace
