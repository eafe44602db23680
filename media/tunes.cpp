// Note tunes: tune texts read into events, a ring of 20 queued tunes played
// one after another on a channel of their own, and one looping tune. The
// completion of a tune only marks it done and raises a flag; the idle step
// frees it and starts the next.
#include "media/tunes.h"

#include "foundation/atom.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/fred.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "platform/clock.h"
#include "platform/memory.h"
#include "platform/music.h"
#include "platform/sound.h"
#include "script/eval.h"
#include "script/operands.h"
#include "state/mainglobals.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace {

// Tune texts are turned into event lists, rendered to sample frames and played on two channels,
// one for the queue and one for the loop. playtune parses the command, stores the events in a ring
// slot and starts the slot at the read index if nothing sounds. Each tune's frames are followed by
// a callback command, whose procedure marks the slot done and moves the read index. checktunes
// must then run to free the slot and start its successor, or to queue another pass of the loop.
constexpr int ringsize = 20;
// Counts the notes joined by plus signs; a twelfth note is parsed but not sounded.
constexpr int maxchord = 11;
constexpr int velocity = 100;

// The note index of each letter a-g within an octave.
constexpr int noteindex[7] = {12, 14, 3, 5, 7, 8, 10};

// One slot of the ring, in use from playtune until freeentry. Only the atomic member is touched by
// the completion procedure, so the vector is never freed there.
struct tuneentry {
    bool used = false;
    // Kept as events and rendered only when the tune reaches the head of the ring.
    std::vector<std::uint32_t> events;
    int instrument = 1;
    std::atomic<SInt16> done{0};
};

std::array<tuneentry, ringsize> tunetable;
// Slots in use, including tunes that have finished but that checktunes has not freed yet.
int tunetablcount = 0;
// The slot the next tune will fill; playtune alone advances it.
int tunetablwrite = 0;
// The slot being heard or next to be heard. The completion procedure advances it, so after a
// completion it already names the successor.
std::atomic<int> tunetablread{0};
// Raised by a completion and lowered by checktunes, which takes it as the sign that the channel is
// free for the next tune.
std::atomic<bool> tuneflagisup{false};
bool tuneplaying = false;  // the tune at the read index is being heard
SndChannelPtr queuetuneplayer = nullptr;

SndChannelPtr looptuneplayer = nullptr;
// The rendered loop, kept so that each pass can be queued again without rendering.
std::vector<std::int16_t> backtuneframes;
std::atomic<bool> looppassdone{false};

// A command that succeeds leaves an empty result; the handle itself stays allocated.
void emptyresult() {
    if (mainglobals.result) SetHandleSize(mainglobals.result, 0);
}

} // namespace

// Runs when the queue's channel reaches the callback command behind a tune's frames. param1
// carries the slot number that starthead put there. The read index wraps from 19 to 0. Freeing and
// rendering are left to checktunes, and a callback arriving with no tune counted is ignored.
void PtuneRTcallproc(SndChannelPtr, SndCommand* command) {
    if (tunetablcount <= 0) return;
    tuneflagisup.store(true);
    const int index = command->param1;
    if (index >= 0 && index < ringsize) tunetable[size_t(index)].done.store(1);
    tunetablread.store((tunetablread.load() + 1) % ringsize);
}

namespace {

void PtuneRTloopproc(SndChannelPtr, SndCommand*) { looppassdone.store(true); }

// Notes 32 to 95 lasting at most 2047 units fit a one-word event; others take the two-word form.
// Note 60 for 300 units is one word, but for 2400 units it is two. Callers have already limited
// the duration to 1 to 32767.
void addnote(std::vector<std::uint32_t>& out, int note, int duration) {
    if (note >= 32 && note <= 95 && duration <= 2047) {
        out.push_back(velmusic::noteevent(1, note, velocity, duration));
    } else {
        std::uint32_t two[2];
        velmusic::extendednote(1, note, velocity, duration, two);
        out.push_back(two[0]);
        out.push_back(two[1]);
    }
}

// Clearing done matters as much as clearing used: a slot left marked done would be freed by
// checktunes as soon as it was filled again.
void freeentry(tuneentry& e) {
    e.used = false;
    e.events.clear();
    e.events.shrink_to_fit();
    e.done.store(0);
}

// Renders the tune at the read index and queues it with its completion.
SInt16 starthead() {
    const int index = tunetablread.load();
    tuneentry& e = tunetable[size_t(index)];
    // A read index on an unused slot means nothing is waiting, which is no error.
    if (!e.used) return 0;
    std::vector<std::int16_t> frames;
    if (velmusic::render(e.events, e.instrument, &frames)) return 76;
    if (SndPlayFrames(queuetuneplayer, std::move(frames))) return 76;
    // The callback goes in behind the frames, so it fires after they have been played, not when
    // they are queued.
    SndCommand back;
    back.cmd = callBackCmd;
    back.param1 = SInt16(index);
    if (SndDoCommand(queuetuneplayer, &back, true)) return 76;
    tuneplaying = true;
    return 0;
}

// Queues one pass of the loop and a callback behind it. The callback raises looppassdone, on which
// checktunes calls this again, so the loop lasts only while the idle step runs.
void queueloop() {
    if (!looptuneplayer) return;
    (void)SndPlayFrames(looptuneplayer, backtuneframes);  // a live channel takes frames
    SndCommand back;
    back.cmd = callBackCmd;
    (void)SndDoCommand(looptuneplayer, &back, true);
}

} // namespace

std::vector<std::uint32_t> buildtunesequence(const std::vector<std::string>& texts, int quarter, int* polyphony) {
    std::vector<std::uint32_t> out;
    *polyphony = 1;
    // With no texts the sequence is note 60 for one quarter and a rest of the same length, before
    // the common ending.
    if (texts.empty()) {
        const int d = std::clamp(quarter, 1, 32767);
        addnote(out, 60, d);
        out.push_back(velmusic::restevent(d));
    }
    // Octave and duration carry over from note to note and from text to text, so "c5h d e" plays
    // all three as half notes in octave 5.
    int octave = 4;
    int duration = quarter;
    struct chordnote {
        bool rest = false;
        bool numbered = false;
        int value = 0;  // note index, or the MIDI number
        int octave = -1;
    };
    // Position within a word: before a note, after its letter or number, after an accidental,
    // after an octave digit, and after the duration, where the remaining characters are skipped up
    // to the next space.
    enum state { start, note, accidental, octaved, after };
    for (const std::string& text : texts) {
        std::vector<chordnote> chord;
        bool ignoring = false;  // a note past the chord's limit
        state s = start;
        // Writes the collected chord as note events with nothing between them, then one rest of
        // the same duration. A group that begins with a rest becomes a rest alone, and later rests
        // in a chord are passed over.
        auto emit = [&] {
            if (chord.empty()) return;
            // Division can bring a short note to 0 and a slow tempo can pass the upper limit; the
            // limited value is also what later notes inherit.
            duration = std::clamp(duration, 1, 32767);
            if (chord.front().rest) {
                out.push_back(velmusic::restevent(duration));
            } else {
                for (const chordnote& n : chord) {
                    if (n.rest) continue;
                    if (n.octave >= 0) octave = n.octave;
                    int midi;
                    if (n.numbered) {
                        // Numbers above 127 fall back to note 60, as do letters that would land
                        // above 127.
                        midi = n.value > 127 ? 60 : n.value;
                    } else {
                        // For c4 the index is 3 + 48 = 51, giving note 60; for a4 it is 12 + 48 =
                        // 60, giving note 69. Index 118 gives 127, the highest note.
                        const int index = n.value + 12 * octave;
                        midi = index >= 119 ? 60 : index + 9;
                    }
                    addnote(out, midi, duration);
                }
                out.push_back(velmusic::restevent(duration));
                *polyphony = std::max(*polyphony, int(chord.size()));
            }
            chord.clear();
        };
        auto begin = [&](chordnote n) {
            // Past the limit the note is not stored, and the flag keeps its accidental and octave
            // from changing the last stored note. Its duration still applies to the chord.
            ignoring = chord.size() >= maxchord;
            if (!ignoring) chord.push_back(n);
        };
        // The loop runs one step beyond the last character so that a note ending the text is
        // emitted too.
        for (size_t i = 0; i <= text.size(); ++i) {
            if (i == text.size()) {
                if (s != start) emit();
                break;
            }
            char c = char(std::tolower(UInt8(text[i])));
            if (c == '\r') c = ' ';
            // Characters outside this range, line feeds and tabs among them, vanish without ending
            // the word.
            if (c < ' ' || c > 'z') continue;
            if (c == ' ') {
                // A word ending in a plus sign leaves the state at start, so nothing is emitted
                // and "c+ e" still makes one chord.
                if (s != start) emit();
                s = start;
                continue;
            }
            switch (s) {
            case start:
                if (c >= 'a' && c <= 'g') {
                    begin({false, false, noteindex[c - 'a'], -1});
                    s = note;
                } else if (c == 'z') {
                    begin({true, false, 0, -1});
                    s = note;
                } else if (std::isdigit(UInt8(c))) {
                    int number = 0;
                    while (i < text.size() && std::isdigit(UInt8(text[i]))) {
                        // Capped while reading, so a long run of digits cannot overflow; the cap
                        // is far above 127 and ends as note 60.
                        number = std::min(number * 10 + (text[i] - '0'), 100000);
                        ++i;
                    }
                    // Steps back onto the last digit because the loop advances again.
                    --i;
                    begin({false, true, number, -1});
                    s = note;
                }
                break;
            case note:
            case accidental:
            case octaved: {
                chordnote* n = ignoring || chord.empty() ? nullptr : &chord.back();
                // Directly after a note the letter b is a flat, so "bb" is b flat.
                if (s == note && (c == '#' || c == 'b')) {
                    // An accidental after a numbered note is ignored.
                    if (n && !n->numbered && !n->rest) {
                        const int letter = n->value % 12;  // c 3, e 7, f 8
                        // There is no black key above e or below c and f, so those accidentals
                        // leave the note unchanged.
                        if (c == '#' && letter != 7) ++n->value;
                        if (c == 'b' && letter != 3 && letter != 8) --n->value;
                    }
                    s = accidental;
                } else if (s != octaved && std::isdigit(UInt8(c))) {
                    if (n) n->octave = c - '0';
                    s = octaved;
                } else if (c == '+') {
                    // Returns to start without emitting, so the next note joins the same chord.
                    s = start;
                } else {
                    int d = -1;
                    switch (c) {
                    case 'w': d = 4 * quarter; break;
                    case 'h': d = 2 * quarter; break;
                    case 'q': d = quarter; break;
                    case 'e': d = quarter / 2; break;
                    case 's': d = quarter / 4; break;
                    case 't': d = quarter / 8; break;
                    case 'x': d = quarter / 16; break;
                    default: break;
                    }
                    if (d >= 0) {
                        // With a quarter of 300 units, "q." lasts 450 and "q3" lasts 200. The
                        // extra character is consumed here.
                        if (i + 1 < text.size() && text[i + 1] == '.') {
                            d = d * 3 / 2;
                            ++i;
                        } else if (i + 1 < text.size() && text[i + 1] == '3') {
                            d = d * 2 / 3;
                            ++i;
                        }
                        duration = d;
                    }
                    // An unknown letter also ends the note, leaving the duration as it was.
                    s = after;
                }
                break;
            }
            case after: break;
            }
        }
    }
    out.push_back(velmusic::restevent(100));
    out.push_back(velmusic::endmarker);
    return out;
}

SInt16 playtune(hier* path, atom* atoms, const UInt8* text, Handle vars, bool forever) {
    // atoms[0] is "instrument".
    atom* a = atoms + 1;
    // Evaluates the expression at the current atom as a number and moves past it. Leading digits
    // are enough, so "12 x" counts as 12; empty text, text without a number and infinities are
    // errors.
    auto number = [&](double* out) -> SInt16 {
        fred value{};
        SInt32 used = 0;
        if (SInt16 err = expression(path, a, text, vars, &used, &value)) return err;
        Handle h{};
        SInt16 err = fredtonewh(&value, &h);
        disposfred(&value);
        if (err) return err;
        const std::string s(reinterpret_cast<const char*>(derefread(h)), size_t(GetHandleSize(h)));
        DisposeHandle(h);
        char* end = nullptr;
        *out = std::strtod(s.c_str(), &end);
        if (s.empty() || end == s.c_str() || !std::isfinite(*out)) return errnothandnumber;
        a += used;
        return 0;
    };
    double n = 0;
    if (SInt16 err = number(&n)) return err;
    // The upper cap keeps the conversion to int in range; anything that large is refused below as
    // being over 128.
    const int instrument = !(n > 0) ? 1 : n >= 0x40000 ? 0x3FFFF : int(n);
    if (atend(a->token)) return errsyntax;
    int quarter = 300;
    if (a->token == tktempo) {
        ++a;
        double t = 0;
        if (SInt16 err = number(&t)) return err;
        // At 600 units a second a minute has 36000, so tempo 120 gives a quarter of 300. The cap
        // keeps a tiny tempo from overflowing the later multiplications.
        quarter = t > 0 ? int(std::min(36000 / t, 1e6)) : 300;
    }
    std::vector<std::string> texts;
    while (!atend(a->token)) {
        fred value{};
        SInt32 used = 0;
        if (SInt16 err = expression(path, a, text, vars, &used, &value)) return err;
        Handle h{};
        SInt16 err = fredtonewh(&value, &h);
        disposfred(&value);
        if (err) return err;
        texts.emplace_back(reinterpret_cast<const char*>(derefread(h)), size_t(GetHandleSize(h)));
        DisposeHandle(h);
        // An expression that used no atoms would keep this loop from ever ending.
        if (used <= 0) return errsyntax;
        a += used;
    }
    int polyphony = 1;
    std::vector<std::uint32_t> events = buildtunesequence(texts, quarter, &polyphony);
    if (instrument > 128) return putresulttext(87);  // no such General MIDI instrument
    if (!velmusic::available()) return putresulttext(76);
    if (forever) {
        if (!looptuneplayer && SndNewChannel(&looptuneplayer, sampledSynth, 0, PtuneRTloopproc)) return putresulttext(76);
        // Rendered before the flush, so a failed rendering leaves the loop already playing
        // undisturbed.
        std::vector<std::int16_t> frames;
        if (velmusic::render(events, instrument, &frames)) return putresulttext(76);
        SndCommand flush;
        flush.cmd = flushCmd;
        (void)SndDoCommand(looptuneplayer, &flush, true);
        backtuneframes = std::move(frames);
        queueloop();
        emptyresult();
        return 0;
    }
    if (!queuetuneplayer) {
        // A new channel starts with an empty ring and both indices at the same slot.
        if (SndNewChannel(&queuetuneplayer, sampledSynth, 0, PtuneRTcallproc)) return putresulttext(76);
        for (auto& e : tunetable) freeentry(e);
        tunetablcount = tunetablwrite = 0;
        tunetablread.store(0);
    }
    // Finished tunes count until checktunes frees them, so the ring can be full while fewer than
    // twenty remain to be heard.
    if (tunetablcount >= ringsize) return putresulttext(20);
    tuneentry& e = tunetable[size_t(tunetablwrite)];
    e.used = true;
    e.events = std::move(events);
    e.instrument = instrument;
    e.done.store(0);
    ++tunetablcount;
    tunetablwrite = (tunetablwrite + 1) % ringsize;
    // While a tune sounds, the new one only waits in its slot; its turn comes through checktunes.
    if (!tuneplaying) {
        if (SInt16 item = starthead()) return putresulttext(item);
    }
    emptyresult();
    // If the previous tune ended since the last idle step, this frees it and starts the new one at
    // once.
    checktunes();
    return 0;
}

void checktunes() {
    // Done slots are freed first, since the count decides below whether anything is left to play.
    for (auto& e : tunetable) {
        if (e.used && e.done.load()) {
            freeentry(e);
            --tunetablcount;
        }
    }
    if (queuetuneplayer) {
        // The read index already points past the finished tune, so the slot tested below is its
        // successor.
        if (tuneflagisup.load()) tuneplaying = false;
        if (tunetablcount <= 0) {
            tunetablcount = tunetablwrite = 0;
            tunetablread.store(0);
            tuneplaying = false;
        } else if (tuneflagisup.load() && tunetable[size_t(tunetablread.load())].used) {
            (void)starthead();  // a tune that cannot be rendered now waits for the next step
        }
        tuneflagisup.store(false);
    }
    // Reads and lowers the flag in one step, so a completion arriving meanwhile is kept for the
    // next call.
    if (looppassdone.exchange(false)) queueloop();
}

void stoptunes() {
    // With no tune counted, the queue's channel stays open for later use.
    if (tunetablcount > 0 && queuetuneplayer) {
        SndCommand flush;
        flush.cmd = flushCmd;
        (void)SndDoCommand(queuetuneplayer, &flush, true);
        SndDisposeChannel(queuetuneplayer, true);
        queuetuneplayer = nullptr;
        // The ring is emptied only after the channel is gone and ten ticks have passed, so marks
        // made by a late completion are wiped with the rest.
        Delay(10, nullptr);
        for (auto& e : tunetable) freeentry(e);
        tunetablcount = tunetablwrite = 0;
        tunetablread.store(0);
        tuneplaying = false;
        tuneflagisup.store(false);
    }
    if (looptuneplayer) {
        SndDisposeChannel(looptuneplayer, true);
        looptuneplayer = nullptr;
        backtuneframes.clear();
        // A flag left up would make checktunes queue a second pass into the channel of the next
        // loop.
        looppassdone.store(false);
    }
}

int queuedtunes() { return tunetablcount; }

// Goes by the channel, which stays open from the first looping tune until stoptunes.
bool loopingtune() { return looptuneplayer != nullptr; }

SndChannelPtr looptunechannel() { return looptuneplayer; }
