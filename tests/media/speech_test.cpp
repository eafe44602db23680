// Speech: the voices, the samples "say" puts into the mixer against what the
// synthesizer's own command line writes, the queue of requests (speechBusy,
// say stop), and recognition of a spoken phrase fed through SDL's disk
// capture, with the phrases, listening and the state texts.
#include "tests/card/cardworld.h"

#include "externals/externalservices.h"
#include "foundation/fred.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "media/mediaservices.h"
#include "media/sound.h"
#include "media/speech.h"
#include "platform/appleevents.h"
#include "platform/cfprefs.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/selfevents.h"
#include "platform/sound.h"
#include "platform/speech.h"
#include "tests/support/testsupport.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace cardtest;

const char* const voice = "English (America)";

std::vector<char> readfile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The 16-bit samples of a canonical WAV file (after its 44-byte header).
std::vector<short> wavsamples(const std::string& path) {
    const std::vector<char> bytes = readfile(path);
    std::vector<short> out;
    for (size_t at = 44; at + 2 <= bytes.size(); at += 2) {
        short v;
        std::memcpy(&v, bytes.data() + at, 2);
        out.push_back(v);
    }
    return out;
}

std::vector<short> espeakcli(const std::filesystem::path& dir, const std::string& voicename, int rate,
                             const std::string& text) {
    const std::string wav = (dir / "cli.wav").string();
    const std::string command = "espeak-ng -v '" + voicename + "' -s " + std::to_string(rate) + " -w '" + wav +
                                "' '" + text + "'";
    if (std::system(command.c_str()) != 0) return {};
    return wavsamples(wav);
}

std::string textof(fred* v) {
    Handle h{};
    EXPECT_EQ(fredtonewh(v, &h), 0);
    disposfred(v);
    std::string s(reinterpret_cast<const char*>(derefread(h)), size_t(GetHandleSize(h)));
    DisposeHandle(h);
    return s;
}

std::string zero(int word) {
    zerocall call;
    call.word = word;
    fred v{};
    EXPECT_EQ(zerospeech(call, &v), 0);
    return textof(&v);
}

fred textfred(const std::string& s) {
    fred v{};
    Handle h{};
    EXPECT_EQ(PtrToHand(s.data(), &h, Size(s.size())), noErr);
    EXPECT_EQ(handtonewfred(h, &v), 0);
    DisposeHandle(h);
    return v;
}

SInt16 say(const std::string& text, const std::string& name = voice, Fixed rate = 0, SInt16 gender = 2) {
    fred v = textfred(text);
    Str255 n{};
    n[0] = UInt8(name.size());
    std::memcpy(n + 1, name.data(), name.size());
    const SInt16 err = sayfred(&v, gender, n, rate, 0, FOUR_CHAR_CODE("TEXT"));
    disposfred(&v);
    return err;
}

class Speech : public CardWorld {
protected:
    void SetUp() override {
        CardWorld::SetUp();
        velclock::setmode(velclock::Mode::manual);
        addhandler("One", "on speechHeard p\r  global heard\r  put p after heard\rend speechHeard\r"
                          "on forgetheard\r  global heard\r  put empty into heard\rend forgetheard\r");
        ASSERT_EQ(opentour(), 0);
        mainglobals.hasspeech = 1;
        mainglobals.hasrecog = 1;
        // Without listening modes the recognizer hears all it is given.
        mainglobals.allowlistenmodes = 0;
    }
    void TearDown() override {
        stopspeech(1);
        if (mainglobals.recogsystem) (void)closespeechrecog();
        mainglobals.allowrecog = 0;
        if (mainglobals.speechchan) DisposeHandle(mainglobals.speechchan);
        mainglobals.speechchan = Handle();
        closesoundchannel(0);
        closesoundchannel(1);
        velevents::setkey(0x35, false);
        prefs::resetfortesting();
        velappleevents::resetself();
        CardWorld::TearDown();
    }
    // The sound idle step, then the high-level events it sent handled as the
    // event loop handles them.
    static void idle(UInt32 ticks) {
        for (UInt32 t = 0; t < ticks; t += 5) {
            velclock::advance(5);
            checksound(0);
            EventRecord event{};
            while (GetNextEvent(highLevelEventMask, &event)) (void)doapplevent(&event);
        }
    }
    // Opens recognition as setting allowRecognition does.
    void openrecognition() {
        ASSERT_EQ(initspeechrecog(), 1) << result();
        mainglobals.allowrecog = 1;
    }
};

// The synthesizer carries state from one utterance to the next, so the
// samples equal the command line's for the first utterance of the process:
// this test speaks first (the sound tests before it speak nothing). Later
// utterances are held to the voice and rate by their length.
TEST_F(Speech, SayPutsTheSynthesizersOwnSamplesIntoTheMixer) {
    const std::string text = "go to the next card";
    struct Case {
        const char* voicename;  // as the command line takes it
        const char* scriptname; // as "say ... with" names it
        int rate;
        bool exact;
    } cases[] = {{"English (America)", "english (AMERICA)", 260, true}, {"en+Annie", "Annie", 120, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scriptname);
        const std::vector<short> cli = espeakcli(dir.path(), c.voicename, c.rate, text);
        ASSERT_GT(cli.size(), 10000u);
        const std::string out = (dir / "out.raw").string();
        std::remove(out.c_str());
        velsound::setoutputfile(out);
        ASSERT_EQ(say(text, c.scriptname, Fixed(c.rate) << 16), 0);
        EXPECT_EQ(result(), "");
        idle(400);
        velsound::setoutputfile("");
        EXPECT_EQ(mainglobals.speechqueue, 0);
        const std::vector<char> bytes = readfile(out);
        std::vector<short> left;
        for (size_t at = 0; at + 4 <= bytes.size(); at += 4) {
            short v;
            std::memcpy(&v, bytes.data() + at, 2);
            left.push_back(v);
        }
        // The mixer runs at twice the synthesizer's rate: every other frame
        // is a sample of its own. Find where speaking began and ended.
        auto firstsound = [](const std::vector<short>& v) {
            size_t i = 0;
            while (i < v.size() && std::abs(v[i]) < 64) ++i;
            return i;
        };
        auto lastsound = [](const std::vector<short>& v) {
            size_t i = v.size();
            while (i > 0 && std::abs(v[i - 1]) < 64) --i;
            return i;
        };
        const size_t first = firstsound(left), clifirst = firstsound(cli);
        ASSERT_LT(first, left.size());
        const double spoken = double(lastsound(left) - first) / 2, clispoken = double(lastsound(cli) - clifirst);
        EXPECT_NEAR(spoken / clispoken, 1.0, 0.02);
        if (!c.exact) continue;
        bool matched = false;
        for (long start = long(first) - 2 * long(clifirst) - 2; start <= long(first) - 2 * long(clifirst) + 1 && !matched;
             ++start) {
            if (start < 0) continue;
            size_t same = 0, i = 0;
            for (; i < cli.size() && size_t(start) + 2 * i < left.size(); ++i)
                if (left[size_t(start) + 2 * i] == cli[i]) ++same;
            // The command line adds silence at the end; everything spoken matches.
            matched = same == i && i > cli.size() * 3 / 4;
        }
        EXPECT_TRUE(matched);
    }
}

TEST_F(Speech, VoicesHaveNamesAndBothGenders) {
    const std::string voices = zero(tkvoices);
    EXPECT_NE(voices.find(std::string("\r") + voice + "\r"), std::string::npos);
    SInt16 count = 0;
    ASSERT_EQ(CountVoices(&count), noErr);
    int genders[3] = {0, 0, 0};
    for (SInt16 i = 1; i <= count; ++i) {
        VoiceSpec v;
        VoiceDescription d;
        ASSERT_EQ(GetIndVoice(i, &v), noErr);
        ASSERT_EQ(GetVoiceDescription(&v, &d), noErr);
        ++genders[d.gender];
    }
    EXPECT_GT(genders[kMale], 0);
    EXPECT_GT(genders[kFemale], 0);
    VoiceSpec v;
    EXPECT_EQ(GetIndVoice(SInt16(count + 1), &v), voiceNotFound);

    // Without speech the list is empty and the result says so.
    mainglobals.hasspeech = 0;
    EXPECT_EQ(zero(tkvoices), "");
    EXPECT_EQ(result(), resulttext(43));
}

TEST_F(Speech, RequestsSpeakOneAfterAnotherAndStop) {
    ASSERT_EQ(say("one"), 0);
    ASSERT_EQ(say("two"), 0);
    EXPECT_EQ(zero(tkspeechbusy), "2");
    EXPECT_EQ(SpeechBusySystemWide(), 1);
    idle(10);
    EXPECT_EQ(zero(tkspeechbusy), "2");
    // "one" lasts under a second.
    int seen1 = 0;
    for (int i = 0; i < 200 && mainglobals.speechqueue > 0; ++i) {
        idle(5);
        if (mainglobals.speechqueue == 1) ++seen1;
    }
    EXPECT_GT(seen1, 0);
    EXPECT_EQ(zero(tkspeechbusy), "0");
    EXPECT_EQ(soundisplaying(), 0);

    // say stop silences the one speaking; the next starts at the idle step.
    ASSERT_EQ(say("a longer sentence that goes on for a while"), 0);
    ASSERT_EQ(say("the next one"), 0);
    idle(10);
    EXPECT_EQ(SpeechBusySystemWide(), 1);
    stopspeech(0);
    EXPECT_EQ(mainglobals.speechqueue, 1);
    EXPECT_EQ(SpeechBusySystemWide(), 0);
    idle(5);
    EXPECT_EQ(SpeechBusySystemWide(), 1);
    ASSERT_EQ(say("third"), 0);
    stopspeech(1);
    EXPECT_EQ(mainglobals.speechqueue, 0);
    EXPECT_EQ(SpeechBusySystemWide(), 0);
}

TEST_F(Speech, AVoiceThatIsNotThereGivesResult44) {
    struct Case {
        const char* name;
        SInt16 gender;
        bool found;
    } cases[] = {{"No Such Voice", 2, false}, {"", 2, true}, {"", 1, true}, {"annie", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetHandleSize(mainglobals.result, 0);
        const SInt16 queued = mainglobals.speechqueue;
        ASSERT_EQ(say("hello", c.name, 0, c.gender), 0);
        EXPECT_EQ(result(), c.found ? "" : resulttext(44));
        EXPECT_EQ(mainglobals.speechqueue, queued + (c.found ? 1 : 0));
    }
}

TEST_F(Speech, PhrasesAndStates) {
    EXPECT_EQ(zero(tkrecogstate), "not open");
    Handle h{};
    buildphrases(&h);
    EXPECT_EQ(GetHandleSize(h), 0);
    DisposeHandle(h);
    openrecognition();
    buildphrases(&h);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(derefread(h)), size_t(GetHandleSize(h))), "close all windows");
    DisposeHandle(h);

    struct Case {
        std::string phrases;
        std::string readback;
        std::string result;
    } cases[] = {
        {"go to the next card\r\r\rsay \"yes\"\r", "go to the next card\rsay \"yes\"", ""},
        {std::string(256, 'a'), "go to the next card\rsay \"yes\"", resulttext(14)},
        {"zzqxv wbbly", "go to the next card\rsay \"yes\"", resulttext(62)},
    };
    for (const Case& c : cases) {
        SetHandleSize(mainglobals.result, 0);
        fred v = textfred(c.phrases);
        EXPECT_EQ(setphrases(&v), 0);
        disposfred(&v);
        EXPECT_EQ(result(), c.result);
        buildphrases(&h);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(derefread(h)), size_t(GetHandleSize(h))), c.readback);
        DisposeHandle(h);
    }

    EXPECT_EQ(zero(tkrecogstate), "not listening");
    EXPECT_EQ(run("start listening"), 0);
    EXPECT_EQ(mainglobals.listening, 1);
    EXPECT_EQ(zero(tkrecogstate), "waiting");
    EXPECT_EQ(run("start listening now"), 19);
    EXPECT_EQ(run("stop listening"), 0);
    EXPECT_EQ(mainglobals.listening, 0);
    mainglobals.hasrecog = 0;
    EXPECT_EQ(zero(tkrecogstate), "not available");
    mainglobals.hasrecog = 1;
    mainglobals.allowrecog = 0;
    SetHandleSize(mainglobals.result, 0);
    EXPECT_EQ(run("start listening"), 0);
    EXPECT_EQ(result(), resulttext(63));
    mainglobals.allowrecog = 1;
}

// The synthesizer's text at 16 kHz, framed by silence: what the recognizer hears.
std::vector<short> spoken16k(const std::string& text) {
    VoiceDescription d;
    VoiceSpec v{FOUR_CHAR_CODE("espk"), 1};
    SInt16 count = 0;
    EXPECT_EQ(CountVoices(&count), noErr);
    for (SInt16 i = 1; i <= count; ++i) {
        EXPECT_EQ(GetIndVoice(i, &v), noErr);
        EXPECT_EQ(GetVoiceDescription(&v, &d), noErr);
        if (std::string(reinterpret_cast<const char*>(d.name + 1), d.name[0]) == voice) break;
    }
    std::vector<short> spoken;
    EXPECT_EQ(velspeech::synthesize(d.identifier, text, 0, 0, false, &spoken), noErr);
    const double step = double(velspeech::samplerate()) / 16000;
    std::vector<short> input(8000, 0);
    for (size_t i = 0; spoken.size() > 1 && double(i) * step < double(spoken.size() - 1); ++i) {
        const double at = double(i) * step;
        const size_t f = size_t(at);
        const double t = at - double(f);
        input.push_back(short(spoken[f] * (1 - t) + spoken[f + 1] * t));
    }
    input.resize(input.size() + 16000, 0);
    return input;
}

TEST_F(Speech, APhraseSpokenIntoTheCaptureDeviceIsHeard) {
    // The synthesizer's "go to the next card", at 16 kHz, framed by silence,
    // is the input file of SDL's disk driver.
    const std::vector<short> input = spoken16k("go to the next card");
    const std::string in = (dir / "in.raw").string();
    {
        std::ofstream f(in, std::ios::binary);
        f.write(reinterpret_cast<const char*>(input.data()), std::streamsize(input.size() * 2));
    }
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILEIN", in.c_str(), 1);
    setenv("SDL_DISKAUDIOFILE", (dir / "sdlout.raw").string().c_str(), 1);

    openrecognition();
    fred phrases = textfred("close all windows\rgo to the next card\ropen the box");
    ASSERT_EQ(setphrases(&phrases), 0);
    disposfred(&phrases);
    ASSERT_EQ(run("start listening"), 0);
    // The disk driver reads its file in real time.
    for (int i = 0; i < 100 && global("heard") == "<none>"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        idle(5);
    }
    EXPECT_EQ(global("heard"), "go to the next card");
    EXPECT_EQ(run("stop listening"), 0);
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILEIN");
    unsetenv("SDL_DISKAUDIOFILE");
}

// A phrase heard reaches the card through the speech-done event, quotes and
// all: the grammar hears the words, the card gets the phrase as written.
TEST_F(Speech, AHeardPhraseArrivesAsTheSpeechDoneEvent) {
    openrecognition();
    fred phrases = textfred("close all windows\rsay \"yes\"\ropen the box");
    ASSERT_EQ(setphrases(&phrases), 0);
    disposfred(&phrases);
    ASSERT_EQ(run("start listening"), 0);
    const std::vector<short> input = spoken16k("say yes");
    SRFeedSamples(input.data(), Size(input.size()));
    idle(5);
    EXPECT_EQ(global("heard"), "say \"yes\"");
    EXPECT_EQ(run("stop listening"), 0);
}

// With listening modes (allowListeningModes) the user's listening method
// applies: by default a phrase counts only while the listening key (Escape)
// is held, and letting it go ends it; with the method "keyword" only a phrase
// said after the keyword counts, and the keyword is not part of it. The
// feedback window shows while the recognizer listens, says how to speak and
// what it heard last, and goes when listening stops.
TEST_F(Speech, ListeningModesAndTheFeedbackWindow) {
    mainglobals.allowlistenmodes = 1;
    openrecognition();
    fred phrases = textfred("close all windows\ropen the box");
    ASSERT_EQ(setphrases(&phrases), 0);
    disposfred(&phrases);
    const std::vector<short> box = spoken16k("open the box");
    const std::vector<short> keyed = spoken16k("computer open the box");
    auto hear = [&](const std::vector<short>& samples) {
        ASSERT_EQ(run("forgetheard"), 0);
        SRFeedSamples(samples.data(), Size(samples.size()));
        idle(5);
    };
    using lines = std::vector<std::string>;

    ASSERT_EQ(run("start listening"), 0);
    ASSERT_TRUE(velspeech::feedbackwindow());
    EXPECT_EQ(velspeech::feedbacklines(), (lines{"Hold Esc to speak", ""}));
    hear(box);
    EXPECT_EQ(global("heard"), "") << "heard without the key";
    velevents::setkey(0x35, true);
    idle(5);
    EXPECT_EQ(velspeech::feedbacklines(), (lines{"Listening\xC9", ""}));
    hear(box);
    EXPECT_EQ(global("heard"), "open the box");
    EXPECT_EQ(velspeech::feedbacklines(), (lines{"Listening\xC9", "Heard: open the box"}));
    // Letting the key go in the middle of a phrase ends it there.
    ASSERT_EQ(run("forgetheard"), 0);
    SRFeedSamples(box.data(), Size(box.size() - 16000));
    velevents::setkey(0x35, false);
    idle(5);
    EXPECT_EQ(global("heard"), "open the box");
    EXPECT_EQ(velspeech::feedbacklines()[0], "Hold Esc to speak");
    EXPECT_EQ(run("stop listening"), 0);
    EXPECT_FALSE(velspeech::feedbackwindow());

    prefs::Value keyword;
    keyword.kind = prefs::Value::string;
    keyword.bytes = "keyword";
    prefs::set("org.velmora.speech", "listeningMethod", keyword);
    ASSERT_EQ(run("start listening"), 0);
    EXPECT_EQ(velspeech::feedbacklines(), (lines{"Say \"computer\" first", ""}));
    hear(box);
    EXPECT_EQ(global("heard"), "") << "heard without the keyword";
    hear(keyed);
    EXPECT_EQ(global("heard"), "open the box");
    EXPECT_EQ(run("stop listening"), 0);
    EXPECT_EQ(closespeechrecog(), 1);
    mainglobals.allowrecog = 0;

    // Without listening modes: no window, and everything is heard.
    mainglobals.allowlistenmodes = 0;
    openrecognition();
    fred again = textfred("close all windows\ropen the box");
    ASSERT_EQ(setphrases(&again), 0);
    disposfred(&again);
    ASSERT_EQ(run("start listening"), 0);
    EXPECT_FALSE(velspeech::feedbackwindow());
    hear(box);
    EXPECT_EQ(global("heard"), "open the box");
    EXPECT_EQ(run("stop listening"), 0);
}

// What the handler makes of the event's parameters.
TEST_F(Speech, TheSpeechDoneHandlerReadsStatusThenResult) {
    openrecognition();
    struct Case {
        const char* name;
        bool status;
        SInt16 value;
        DescType resulttype;  // 0: no result parameter
        OSErr answer;
    };
    const SRRecognitionResult none(0x7fff0000);
    const Case cases[] = {
        {"a non-zero status sends nothing", true, -1, typeSRSpeechResult, noErr},
        {"a non-zero status needs no result", true, 1, 0, noErr},
        {"no status", false, 0, typeSRSpeechResult, errAEDescNotFound},
        {"status 0 without a result", true, 0, 0, errAEDescNotFound},
        {"a result that is not one", true, 0, FOUR_CHAR_CODE("alis"), errAECoercionFail},
        {"an id that names no result", true, 0, typeSRSpeechResult, kSRBadParameter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppleEvent event{}, reply{};
        ASSERT_EQ(AECreateAppleEvent(kAESpeechSuite, kAESpeechDone, nullptr, 0, 0, &event), noErr);
        if (c.status) {
            ASSERT_EQ(AEPutParamPtr(&event, keySRSpeechStatus, typeSInt16, &c.value, 2), noErr);
        }
        if (c.resulttype) {
            ASSERT_EQ(AEPutParamPtr(&event, keySRSpeechResult, c.resulttype, &none, 4), noErr);
        }
        EXPECT_EQ(AEDispatchEvent(&event, &reply), c.answer);
        EXPECT_EQ(global("heard"), "<none>");
        AEDisposeDesc(&event);
        AEDisposeDesc(&reply);
    }
}

} // namespace
