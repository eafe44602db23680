// Note tunes: tune texts as event tables (octaves, chords, dotted and triplet
// durations, accidentals, numbers, the extended events of notes outside 32-95
// and of long durations), their pitches rendered by the synthesizer, and the
// tune queue of "play instrument".
#include "media/tunes.h"

#include "media/mediaservices.h"
#include "media/sound.h"
#include "platform/clock.h"
#include "platform/music.h"
#include "platform/sound.h"
#include "tests/card/cardworld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace cardtest;

struct heard {
    int pitch;
    long start;
    long duration;
    bool operator==(const heard&) const = default;
};

std::vector<heard> notesof(const std::vector<std::string>& texts, int quarter, int* polyphony = nullptr) {
    int p = 0;
    const auto events = buildtunesequence(texts, quarter, &p);
    if (polyphony) *polyphony = p;
    std::vector<heard> out;
    for (const auto& n : velmusic::readevents(events, nullptr)) out.push_back({n.pitch, n.start, n.duration});
    return out;
}

TEST(TuneText, NotesChordsDurationsAndAccidentals) {
    const struct Case {
        const char* text;
        int quarter;
        std::vector<heard> notes;
        int polyphony;
    } cases[] = {
        {"c4q d e f g2h a", 300,
         {{60, 0, 300}, {62, 300, 300}, {64, 600, 300}, {65, 900, 300}, {43, 1200, 600}, {45, 1800, 600}}, 1},
        {"c+e+g", 300, {{60, 0, 300}, {64, 0, 300}, {67, 0, 300}}, 3},
        {"cq. d", 300, {{60, 0, 450}, {62, 450, 450}}, 1},
        {"cq3", 300, {{60, 0, 200}}, 1},
        {"e# cb bb f#", 300, {{64, 0, 300}, {60, 300, 300}, {70, 600, 300}, {66, 900, 300}}, 1},
        {"64 64# 200", 300, {{64, 0, 300}, {64, 300, 300}, {60, 600, 300}}, 1},
        {"c z d", 300, {{60, 0, 300}, {62, 600, 300}}, 1},
        {"C\rD", 600, {{60, 0, 600}, {62, 600, 600}}, 1},
        {"ce cs ct cx cw", 300, {{60, 0, 150}, {60, 150, 75}, {60, 225, 37}, {60, 262, 18}, {60, 280, 1200}}, 1},
        // Outside 32-95 and above 2047 units: the extended event keeps them.
        {"20 120 c9 c1", 300, {{20, 0, 300}, {120, 300, 300}, {120, 600, 300}, {24, 900, 300}}, 1},
        {"cw", 600, {{60, 0, 2400}}, 1},
        {"cw", 10000, {{60, 0, 32767}}, 1},
        {"", 300, {}, 1},
    };
    for (const auto& c : cases) {
        int polyphony = 0;
        EXPECT_EQ(notesof({c.text}, c.quarter, &polyphony), c.notes) << c.text;
        EXPECT_EQ(polyphony, c.polyphony) << c.text;
    }
    // Octave and duration carry over from one text to the next.
    EXPECT_EQ(notesof({"c5h", "d"}, 300), (std::vector<heard>{{72, 0, 600}, {74, 600, 600}}));
    // No text: one middle C and a rest of a quarter.
    EXPECT_EQ(notesof({}, 300), (std::vector<heard>{{60, 0, 300}}));
    // A chord keeps 11 notes.
    int polyphony = 0;
    EXPECT_EQ(notesof({"c+d+e+f+g+a+b+c5+d+e+f+g"}, 300, &polyphony).size(), 11u);
    EXPECT_EQ(polyphony, 11);
}

TEST(TuneText, EventWords) {
    int polyphony = 0;
    const auto events = buildtunesequence({"c 100"}, 300, &polyphony);
    const std::vector<std::uint32_t> expected = {
        0x20000000u | 1u << 24 | 28u << 18 | 100u << 11 | 300u, 300u,
        0x90000000u | 1u << 16 | 100u, 0x80000000u | 100u << 22 | 300u, 300u,
        100u, 0x60000000u,
    };
    EXPECT_EQ(events, expected);
}

// The strongest MIDI pitch of the frames between two times (s).
int strongestpitch(const std::vector<std::int16_t>& stereo, double from, double to) {
    const size_t a = size_t(from * 44100), b = std::min(size_t(to * 44100), stereo.size() / 2);
    int best = 0;
    double bestpower = -1;
    for (int midi = 12; midi <= 120; ++midi) {
        const double hz = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
        const double w = 2 * M_PI * hz / 44100;
        double re = 0, im = 0;
        for (size_t i = a; i < b; ++i) {
            const double x = stereo[2 * i];
            re += x * std::cos(w * double(i));
            im += x * std::sin(w * double(i));
        }
        const double power = re * re + im * im;
        if (power > bestpower) {
            bestpower = power;
            best = midi;
        }
    }
    return best;
}

TEST(TuneRendering, PitchesComeOutOfTheSynthesizer) {
    ASSERT_TRUE(velmusic::available());
    int polyphony = 0;
    // Half notes at the quarter of 300 units: 1 s each. Flute (74) has a
    // strong fundamental.
    const auto events = buildtunesequence({"c4h d e f g 28 100"}, 300, &polyphony);
    std::vector<std::int16_t> frames;
    ASSERT_EQ(velmusic::render(events, 74, &frames), noErr);
    const int expected[] = {60, 62, 64, 65, 67, 28, 100};
    for (int i = 0; i < 7; ++i) {
        const int pitch = strongestpitch(frames, i + 0.3, i + 0.8);
        // The lowest note may sound strongest an octave up.
        if (expected[i] == 28)
            EXPECT_TRUE(pitch == 28 || pitch == 40) << pitch;
        else
            EXPECT_EQ(pitch, expected[i]) << i;
    }
}

class PlayTune : public CardWorld {
protected:
    void SetUp() override {
        CardWorld::SetUp();
        velclock::setmode(velclock::Mode::manual);
        ASSERT_EQ(opentour(), 0);
    }
    void TearDown() override {
        run("play stop");
        closesoundchannel(0);
        closesoundchannel(1);
        CardWorld::TearDown();
    }
    static std::string sound() {
        fred v{};
        EXPECT_EQ(soundname(&v), 0);
        Handle h{};
        EXPECT_EQ(fredtonewh(&v, &h), 0);
        disposfred(&v);
        std::string s(reinterpret_cast<const char*>(derefread(h)), size_t(GetHandleSize(h)));
        DisposeHandle(h);
        return s;
    }
    static void idle(UInt32 ticks) {
        for (UInt32 t = 0; t < ticks; t += 5) {
            velclock::advance(5);
            checksound(0);
        }
    }
};

TEST_F(PlayTune, TunesQueueAndFinishInTheIdleStep) {
    // Two tunes of half a second each (tempo 120: quarters of 300 units).
    ASSERT_EQ(run("play instrument 1 tempo 120 \"c\""), 0);
    EXPECT_EQ(result(), "");
    ASSERT_EQ(run("play instrument 1 \"e\""), 0);
    EXPECT_EQ(queuedtunes(), 2);
    EXPECT_EQ(soundisplaying(), 1);
    EXPECT_EQ(sound(), "Tune Player");
    idle(45);  // the first is heard, the second plays
    EXPECT_EQ(queuedtunes(), 1);
    idle(60);
    EXPECT_EQ(queuedtunes(), 0);
    EXPECT_EQ(sound(), "done");
    // The looping tune keeps the idle step running, and plays on past its
    // length.
    ASSERT_EQ(run("play forever instrument 1 \"c\""), 0);
    EXPECT_EQ(soundisplaying(), 1);
    idle(120);
    EXPECT_TRUE(loopingtune());
    EXPECT_EQ(run("play stop instrument"), 0);
    EXPECT_FALSE(loopingtune());
}

TEST_F(PlayTune, RefusalsAndStops) {
    EXPECT_EQ(run("play instrument 1"), 2);
    ASSERT_EQ(run("play instrument 200 \"c\""), 0);
    EXPECT_EQ(result(), resulttext(87));
    for (int i = 0; i < 20; ++i) ASSERT_EQ(run("play instrument 1 \"c\""), 0);
    ASSERT_EQ(run("play instrument 1 \"c\""), 0);
    EXPECT_EQ(result(), resulttext(20));
    EXPECT_EQ(queuedtunes(), 20);
    // "play stop resources" leaves tunes, "play stop instrument" ends them.
    ASSERT_EQ(run("play stop resources"), 0);
    EXPECT_EQ(queuedtunes(), 20);
    ASSERT_EQ(run("play stop instrument"), 0);
    EXPECT_EQ(queuedtunes(), 0);
}

} // namespace
