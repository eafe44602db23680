// Sound, speech, picture sequences and the poof in the player program run
// headless, through its own event loop, as a user or a harness runs it.
#include "platform/images.h"
#include "appshell/startup.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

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
        // The card says at the end whether speech is still queued.
        w.cards = {{300, "", "on closeCard\r  put \"busy \" & speechBusy()\rend closeCard\r", 0, {}, {}}};
        p.windows = {w};
        ASSERT_EQ(projectbuilder::write(dir / "Demo.vl45", p), noErr);
        releaseglobals();
    }
    // Runs the player headless on the project with the input steps (none:
    // no input script) and the statements (each quoted already): its
    // standard output and exit status. A run that does not end in a minute
    // is stopped (status 124).
    std::string run(const std::string& steps, const std::string& statements, const std::string& environment = "") {
        std::ofstream(dir / "steps.txt") << steps;
        const fs::path player = testsupport::binarydir() / "app" / "velmoraplayer";
        return testsupport::runcommand("cd '" + dir.path().string() + "' && " + environment +
                                       " ASAN_OPTIONS=detect_leaks=0 timeout 60 '" + player.string() +
                                       "' --headless --quit --messages " +
                                       (steps.empty() ? "" : "--script steps.txt ") + "Demo.vl45 " + statements +
                                       " 2>/dev/null; echo \"exit $?\"");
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
