// Sampled sounds: the header reader against damaged resources, the mixer's
// pitch, level and completions, and "play" over a project's 'snd ' resources
// (the queue of 20, the background sound, stop, the output volume, the idle
// step that frees finished sounds), and sound files queued and looping.
#include "tests/card/cardworld.h"

#include "foundation/namekey.h"
#include "media/sound.h"
#include "media/mediaservices.h"
#include "platform/clock.h"
#include "platform/sound.h"
#include "storage/records.h"
#include "storage/vir.h"
#include "tests/media/sinesound.h"
#include "tests/support/testsupport.h"

#include <chrono>
#include <cmath>
#include <thread>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace cardtest;

// The same in native order, as the player reads it after the byte-order
// conversion: only the header's five words change.
std::vector<UInt8> native(std::vector<UInt8> v) {
    auto swap = [&](size_t at, size_t n) { std::reverse(v.begin() + long(at), v.begin() + long(at + n)); };
    swap(0, 2);
    swap(2, 2);
    swap(4, 2);
    for (size_t at = 14; at < 34 && at + 4 <= v.size(); at += 4) swap(at, 4);
    return v;
}

TEST(SoundHeader, DamagedResourcesAreRefusedWithoutReadingPastThem) {
    const std::vector<UInt8> good = native(sinesound::resource(440, 22050, 100));
    struct Case {
        const char* what;
        std::function<void(std::vector<UInt8>&)> damage;
        OSErr expected;
    } cases[] = {
        {"intact", [](std::vector<UInt8>&) {}, noErr},
        {"samples cut short", [](std::vector<UInt8>& v) { v.resize(v.size() - 1); }, badFormat},
        {"header cut short", [](std::vector<UInt8>& v) { v.resize(30); }, badFormat},
        {"too many commands", [](std::vector<UInt8>& v) { v[4] = 0xFF; v[5] = 0x7F; }, badFormat},
        {"format 1", [](std::vector<UInt8>& v) { v[0] = 1; }, badFormat},
        {"frame count near 2^32", [](std::vector<UInt8>& v) { v[18] = v[19] = v[20] = v[21] = 0xFF; }, badFormat},
        {"compressed", [](std::vector<UInt8>& v) { v[34] = 0xFE; }, badFormat},
        {"samples elsewhere", [](std::vector<UInt8>& v) { v[14] = 1; }, badFormat},
        {"rate zero", [](std::vector<UInt8>& v) { std::fill(v.begin() + 22, v.begin() + 26, 0); }, badFormat},
        {"too short for a format", [](std::vector<UInt8>& v) { v.resize(4); }, badFormat},
    };
    for (const auto& c : cases) {
        std::vector<UInt8> v = good;
        c.damage(v);
        Size offset = -1;
        EXPECT_EQ(soundheaderoffset(v.data(), Size(v.size()), &offset), c.expected) << c.what;
        if (c.expected == noErr) {
            EXPECT_EQ(offset, 14) << c.what;
        }
    }
}

// The mixed frames of one channel playing the resource, with the frame at
// which its completion came.
struct mixed {
    std::vector<std::int16_t> left;
    long completedat = -1;
};

long completions = 0;
long framesmixed = 0;
long completedat = -1;
void oncompletion(SndChannelPtr, SndCommand*) {
    ++completions;
    completedat = framesmixed;
}

mixed playthrough(const std::vector<UInt8>& resource, Size total) {
    std::vector<UInt8> v = native(resource);
    Handle h;
    EXPECT_EQ(PtrToHand(v.data(), &h, Size(v.size())), noErr);
    SndChannelPtr channel = nullptr;
    EXPECT_EQ(SndNewChannel(&channel, sampledSynth, 0, oncompletion), noErr);
    SndCommand c;
    c.cmd = bufferCmd;
    c.sound = h;
    c.header = 14;
    EXPECT_EQ(SndDoCommand(channel, &c, true), noErr);
    DisposeHandle(h);  // the channel holds its own samples
    SndCommand back;
    back.cmd = callBackCmd;
    EXPECT_EQ(SndDoCommand(channel, &back, true), noErr);
    completions = 0;
    framesmixed = 0;
    completedat = -1;
    mixed out;
    std::vector<std::int16_t> buffer(2 * 735);
    while (framesmixed < total) {
        velsound::mix(buffer.data(), 735);
        for (int i = 0; i < 735; ++i) out.left.push_back(buffer[size_t(2 * i)]);
        framesmixed += 735;
    }
    out.completedat = completedat;
    EXPECT_EQ(SndDisposeChannel(channel, true), noErr);
    return out;
}

TEST(Mixer, PitchLevelAndCompletionFollowTheSound) {
    // Half a second of 440 Hz at 22,050 frames a second, amplitude 100 of 127.
    const mixed m = playthrough(sinesound::resource(440, 22050, 11025), 44100);
    EXPECT_EQ(completions, 1);
    // The completion comes once the half second has been mixed, in the block
    // that reaches its end.
    EXPECT_GE(m.completedat, 22050 - 735);
    EXPECT_LE(m.completedat, 22050 + 735);
    int crossings = 0, peak = 0;
    for (size_t i = 1; i < 22050; ++i) {
        if ((m.left[i - 1] < 0) != (m.left[i] < 0)) ++crossings;
        peak = std::max(peak, std::abs(int(m.left[i])));
    }
    EXPECT_NEAR(crossings / 2.0 / 0.5, 440, 4);
    EXPECT_NEAR(peak, 100 * 256, 300);
    // Silence after it.
    for (size_t i = 23000; i < 44100; ++i) ASSERT_EQ(m.left[i], 0) << i;
}

TEST(Mixer, OutputVolumeScalesEachSide) {
    ASSERT_EQ(SetDefaultOutputVolume(0x00800000), noErr);  // left half, right off
    std::vector<UInt8> v = native(sinesound::resource(100, 22050, 2205));
    Handle h;
    ASSERT_EQ(PtrToHand(v.data(), &h, Size(v.size())), noErr);
    SndChannelPtr channel = nullptr;
    ASSERT_EQ(SndNewChannel(&channel, sampledSynth, 0, nullptr), noErr);
    SndCommand c;
    c.cmd = bufferCmd;
    c.sound = h;
    c.header = 14;
    ASSERT_EQ(SndDoCommand(channel, &c, true), noErr);
    std::vector<std::int16_t> buffer(2 * 4410);
    velsound::mix(buffer.data(), 4410);
    int left = 0, right = 0;
    for (size_t i = 0; i < 4410; ++i) {
        left = std::max(left, std::abs(int(buffer[2 * i])));
        right = std::max(right, std::abs(int(buffer[2 * i + 1])));
    }
    EXPECT_NEAR(left, 50 * 256, 200);
    EXPECT_EQ(right, 0);
    ASSERT_EQ(SetDefaultOutputVolume(0x01000100), noErr);
    SndDisposeChannel(channel, true);
    DisposeHandle(h);
    // A damaged header is refused when it is queued.
    std::vector<UInt8> cut = native(sinesound::resource(100, 22050, 2205));
    cut.resize(cut.size() - 10);
    ASSERT_EQ(PtrToHand(cut.data(), &h, Size(cut.size())), noErr);
    ASSERT_EQ(SndNewChannel(&channel, sampledSynth, 0, nullptr), noErr);
    c.sound = h;
    EXPECT_EQ(SndDoCommand(channel, &c, true), badFormat);
    SndDisposeChannel(channel, true);
    DisposeHandle(h);
}

TEST(Device, SdlsDiskDriverHearsWhatIsMixed) {
    testsupport::TempDir dir;
    const std::string path = (dir / "device.raw").string();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    ASSERT_TRUE(velsound::opendevice());
    std::vector<UInt8> v = native(sinesound::resource(440, 22050, 22050 / 2));
    Handle h;
    ASSERT_EQ(PtrToHand(v.data(), &h, Size(v.size())), noErr);
    SndChannelPtr channel = nullptr;
    ASSERT_EQ(SndNewChannel(&channel, sampledSynth, 0, oncompletion), noErr);
    SndCommand c;
    c.cmd = bufferCmd;
    c.sound = h;
    c.header = 14;
    ASSERT_EQ(SndDoCommand(channel, &c, true), noErr);
    SndCommand back;
    back.cmd = callBackCmd;
    ASSERT_EQ(SndDoCommand(channel, &back, true), noErr);
    completions = 0;
    // The device takes the output at its own pace; the player tops it up.
    for (int i = 0; i < 200 && completions == 0; ++i) {
        velsound::pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(completions, 1);
    velsound::closedevice();
    SndDisposeChannel(channel, true);
    DisposeHandle(h);
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t frames = bytes.size() / 4;
    size_t first = 0;
    auto left = [&](size_t i) {
        int16_t x;
        std::memcpy(&x, bytes.data() + 4 * i, 2);
        return x;
    };
    while (first < frames && left(first) == 0) ++first;
    ASSERT_GE(frames, first + 11025);
    int crossings = 0;
    for (size_t i = first + 1; i < first + 11025; ++i)
        if ((left(i - 1) < 0) != (left(i) < 0)) ++crossings;
    EXPECT_NEAR(crossings / 2.0 / 0.25, 440, 8);
}

class Play : public CardWorld {
protected:
    void SetUp() override {
        CardWorld::SetUp();
        velclock::setmode(velclock::Mode::manual);
        write();
        starfile* sf = pb::openproject(tourpath());
        ASSERT_TRUE(sf);
        addsound(sf, 8000, "beep", sinesound::resource(440, 22050, 2205));
        addsound(sf, 8001, "long", sinesound::resource(440, 22050, 22050 * 5));
        std::vector<UInt8> cut = sinesound::resource(440, 22050, 2205);
        cut.resize(cut.size() - 100);
        addsound(sf, 8002, "damaged", cut);
        EXPECT_EQ(flushstar(sf), noErr);
        EXPECT_EQ(closevir(sf), noErr);
        ASSERT_EQ(open(tourpath()), 0);
    }
    void TearDown() override {
        closesoundchannel(0);
        closesoundchannel(1);
        CardWorld::TearDown();
    }

    static void addsound(starfile* sf, UInt32 resid, const std::string& name, const std::vector<UInt8>& data) {
        EXPECT_EQ(pb::addresource(sf, {resid, name, FOUR_CHAR_CODE("snd "), std::string(data.begin(), data.end())}),
                  noErr);
    }

    static std::string sound() { return answer(soundname); }
    // The text a function of the sound module answers.
    static std::string answer(SInt16 (*function)(fred*)) {
        fred v{};
        EXPECT_EQ(function(&v), 0);
        Handle h{};
        EXPECT_EQ(fredtonewh(&v, &h), 0);
        disposfred(&v);
        std::string s(reinterpret_cast<const char*>(derefread(h)), size_t(GetHandleSize(h)));
        DisposeHandle(h);
        return s;
    }
    // Lets the clock run and the idle step free what finished.
    static void idle(UInt32 ticks) {
        for (UInt32 t = 0; t < ticks; t += 5) {
            velclock::advance(5);
            checksound(0);
        }
    }
};

TEST_F(Play, TwentyQueueAndTheTwentyFirstWaitsForTheIdleStep) {
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(run("play \"beep\""), 0);
        ASSERT_EQ(result(), "") << i;
    }
    EXPECT_EQ(currentsoundstate().queued, 20);
    EXPECT_EQ(soundisplaying(), 1);
    EXPECT_EQ(run("play \"BEEP\""), 0);
    EXPECT_EQ(result(), resulttext(20));
    EXPECT_EQ(sound(), "beep");
    // Each beep lasts a tenth of a second: the first few are heard and freed.
    idle(30);
    const int left = currentsoundstate().queued;
    EXPECT_LT(left, 20);
    EXPECT_GT(left, 0);
    EXPECT_EQ(run("play \"beep\""), 0);
    EXPECT_EQ(result(), "");
    // All heard: the ring is empty, the shared channel gone.
    idle(300);
    EXPECT_EQ(currentsoundstate().queued, 0);
    EXPECT_FALSE(currentsoundstate().channel);
    EXPECT_EQ(soundisplaying(), 0);
    EXPECT_EQ(sound(), "done");
}

TEST_F(Play, ResultsOfSoundsThatCannotPlay) {
    const struct {
        const char* statement;
        OSErr status;
        int item;  // result text, 0 for empty
    } cases[] = {
        {"play \"nothing\"", 0, 21},
        {"play \"damaged\"", 0, 22},
        {"play file \"x.aiff\"", 0, 36},
        {"play sound using quickTime file \"x.aiff\"", 0, 36},
        {"play using \"x\"", 2, -1},
        {"play \"beep\"", 0, 0},
    };
    for (const auto& c : cases) {
        if (mainglobals.result) SetHandleSize(mainglobals.result, 0);
        EXPECT_EQ(run(c.statement), c.status) << c.statement;
        if (c.item >= 0) {
            EXPECT_EQ(result(), c.item ? resulttext(SInt16(c.item)) : "") << c.statement;
        }
    }
    mainglobals.hasfileplay = 0;
    EXPECT_EQ(run("play file \"x.aiff\""), 0);
    EXPECT_EQ(result(), resulttext(7));
    // With the output volume off nothing is queued.
    closesoundchannel(0);
    ASSERT_EQ(SetDefaultOutputVolume(0), noErr);
    EXPECT_EQ(run("play \"beep\""), 0);
    EXPECT_EQ(result(), resulttext(23));
    EXPECT_EQ(currentsoundstate().queued, 0);
    ASSERT_EQ(SetDefaultOutputVolume(0x01000100), noErr);
}

TEST_F(Play, TheBackgroundSoundLoopsUnnamed) {
    // The loop keeps the idle step running (it pumps the output), while the
    // function "sound" says "done".
    ASSERT_EQ(run("play forever \"beep\""), 0);
    EXPECT_TRUE(currentsoundstate().background);
    EXPECT_EQ(soundisplaying(), 1);
    EXPECT_EQ(sound(), "done");
    // A second background sound changes nothing, and the first keeps
    // looping for longer than it lasts.
    ASSERT_EQ(run("play forever \"long\""), 0);
    velclock::advance(120);
    checksound(0);
    EXPECT_TRUE(currentsoundstate().background);
    // "play stop" with any other word stops the background sound alone.
    ASSERT_EQ(run("play \"long\""), 0);
    ASSERT_EQ(run("play stop foo"), 0);
    EXPECT_FALSE(currentsoundstate().background);
    EXPECT_EQ(currentsoundstate().queued, 1);
    EXPECT_EQ(sound(), "long");
}

TEST_F(Play, StopChoosesWhatItSilences) {
    const struct {
        const char* statement;
        bool queuedkept;
    } cases[] = {
        {"play stop", false},
        {"play stop resources", false},
        {"play stop file", true},
        {"play stop quickTime", true},
        {"play stop instrument", true},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(run("play \"long\""), 0);
        ASSERT_EQ(run("play forever \"beep\""), 0);
        ASSERT_EQ(run(c.statement), 0) << c.statement;
        EXPECT_EQ(currentsoundstate().queued > 0, c.queuedkept) << c.statement;
        EXPECT_FALSE(currentsoundstate().background) << c.statement;
        closesoundchannel(0);
        closesoundchannel(1);
    }
}

// Sound files play through the movie layer: queued one after another (20 at
// most), or one looping; "sound" and "filePlayTime" follow the head.
TEST_F(Play, SoundFilesQueueLoopAndStop) {
    const std::string wav = (dir / "tone.wav").string();
    testsupport::writesinewav(wav, 440, 22050, 0.5);
    const std::string notamovie = (dir / "notes.txt").string();
    std::ofstream(notamovie) << "not a movie";
    auto playtime = [] { return answer(getmoovfileplaytime); };

    const SInt16 hadqt = mainglobals.hasqt;
    mainglobals.hasqt = 1;
    const struct {
        const char* statement;
        OSErr status;
        int item;  // result text, 0 for empty, -1 not looked at
    } missing[] = {
        {"play file \"x.aiff\"", 0, 37},
        {"play sound using quickTime file \"x.aiff\"", errnullhandle, -1},
        {"play using quickTime \"x.aiff\"", errnullhandle, -1},
    };
    for (const auto& c : missing) {
        EXPECT_EQ(run(c.statement), c.status) << c.statement;
        if (c.item >= 0) {
            EXPECT_EQ(result(), c.item ? resulttext(SInt16(c.item)) : "") << c.statement;
        }
    }

    ASSERT_EQ(run("play file \"" + wav + "\""), 0);
    EXPECT_EQ(result(), "");
    ASSERT_EQ(run("play using quickTime \"" + wav + "\""), 0);
    EXPECT_EQ(currentsoundstate().files, 2);
    EXPECT_EQ(soundisplaying(), 1);
    EXPECT_EQ(sound(), "tone.wav");
    EXPECT_EQ(playtime(), "00:00:00:00");
    idle(15);
    EXPECT_GT(playtime(), "00:00:00:00");
    EXPECT_LT(playtime(), "00:00:00:15");
    idle(30);  // past the first file's half second: the second is the head
    EXPECT_EQ(currentsoundstate().files, 1);
    EXPECT_LT(playtime(), "00:00:00:15");
    idle(45);
    EXPECT_EQ(currentsoundstate().files, 0);
    EXPECT_EQ(sound(), "done");
    EXPECT_EQ(playtime(), "");

    // Twenty files queue; the twenty-first waits.
    for (int i = 0; i < 20; ++i) ASSERT_EQ(run("play file \"" + wav + "\""), 0);
    EXPECT_EQ(result(), "");
    EXPECT_EQ(run("play file \"" + wav + "\""), 0);
    EXPECT_EQ(result(), resulttext(20));
    ASSERT_EQ(run("play stop quickTime"), 0);
    EXPECT_EQ(currentsoundstate().files, 0);

    // The looping file plays on past its end, alone, until a stop reaches it.
    ASSERT_EQ(run("play forever file \"" + wav + "\""), 0);
    EXPECT_EQ(run("play forever using quickTime \"" + wav + "\""), 0);
    EXPECT_EQ(result(), resulttext(20));
    idle(90);
    EXPECT_EQ(sound(), "tone.wav");
    EXPECT_NE(playtime(), "");
    EXPECT_EQ(soundisplaying(), 1);
    ASSERT_EQ(run("play stop resources"), 0);
    EXPECT_EQ(sound(), "tone.wav");
    ASSERT_EQ(run("play stop file"), 0);
    EXPECT_EQ(sound(), "done");
    EXPECT_EQ(soundisplaying(), 0);

    EXPECT_EQ(run("play file \"" + notamovie + "\""), 0);
    EXPECT_EQ(result(), resulttext(13));
    EXPECT_EQ(currentsoundstate().files, 0);
    mainglobals.hasqt = hadqt;
}

TEST_F(Play, TheSinkWritesWhatPlaysOnTheClock) {
    const std::string path = (dir / "out.raw").string();
    velsound::setoutputfile(path);
    idle(10);  // the sink starts from now
    std::remove(path.c_str());
    ASSERT_EQ(run("play \"long\""), 0);
    idle(60);
    velsound::setoutputfile("");
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), size_t(4 * 44100 * 0.9));
    int crossings = 0;
    int16_t last = 0;
    const size_t frames = 44100 / 2;
    for (size_t i = 0; i < frames; ++i) {
        int16_t left;
        std::memcpy(&left, bytes.data() + 4 * i, 2);
        if (i && (last < 0) != (left < 0)) ++crossings;
        last = left;
    }
    EXPECT_NEAR(crossings / 2.0 / 0.5, 440, 4);
}

} // namespace
