// Speech through espeak-ng into the mixer, and recognition through
// pocketsphinx on a JSGF grammar of the language model's phrases.
#include "platform/speech.h"

#include "platform/appleevents.h"
#include "platform/lazylibs.h"

#include "platform/appearance.h"
#include "platform/cfprefs.h"
#include "platform/events.h"
#include "platform/fonts.h"
#include "platform/menus.h"
#include "platform/quickdraw.h"
#include "platform/screen.h"
#include "platform/selfevents.h"
#include "platform/sound.h"
#include "platform/textutils.h"
#include "platform/windows.h"

#include <espeak-ng/speak_lib.h>
#include <pocketsphinx.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>

namespace {

// Turns text into samples and hands them to a sound channel, and turns captured samples into
// phrases sent to the player as events. On the speaking side, the first call that needs the
// synthesizer starts it; a channel only remembers voice, rate, pitch and input mode until
// SpeakBuffer synthesizes and queues the result. On the listening side, a system owns the decoder,
// and recognizers find it by the system's id. Samples pass through feed, finished speech waits in
// a queue, and SRIdle drains that queue and refreshes the feedback window. All state is in plain
// globals without locks, so calls must come from one thread.
constexpr OSType creator = FOUR_CHAR_CODE("espk");

// A voice's place in voicelist plus one is the id that callers hold, so the list must not be
// reordered or shortened once it is filled.
struct voiceentry {
    std::string name;
    std::string identifier;
    // Taken modulo 3 when the list is filled, so it is always one of kNeuter, kMale and kFemale.
    SInt16 gender;
};

// Set before the attempt, not after it: a failed start is not tried again, and later calls read
// the outcome from rate22.
bool started = false;
int rate22 = 0;
std::vector<voiceentry> voicelist;
// Where the callback puts its samples: the caller's own vector, set only while synthesize runs and
// null otherwise.
std::vector<short>* collecting = nullptr;

// espeak-ng calls this for each block of samples, and with a null block at the end. Returning 0
// lets the synthesis go on; 1 would stop it.
int collect(short* wav, int count, espeak_EVENT*) {
    if (wav && count > 0 && collecting) collecting->insert(collecting->end(), wav, wav + count);
    return 0;
}

bool start() {
    if (started) return rate22 > 0;
    started = true;
    if (!vellazy::available(vellazy::library::espeak_ng)) return false;
    // In this mode espeak-ng plays nothing itself: it gives the samples to the callback and
    // returns their rate, or an error below zero.
    rate22 = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
    if (rate22 <= 0) return false;
    espeak_SetSynthCallback(collect);
    // The languages first, then the variants, spoken on English.
    if (const espeak_VOICE** v = espeak_ListVoices(nullptr))
        for (; *v; ++v) voicelist.push_back({(*v)->name, (*v)->identifier, SInt16((*v)->gender % 3)});
    // A plain listing leaves the variants out; asking for the language "variant" lists them alone.
    espeak_VOICE spec{};
    spec.languages = "variant";
    if (const espeak_VOICE** v = espeak_ListVoices(&spec))
        for (; *v; ++v) {
            // A variant is loaded by its file name after a plus sign: an identifier ending in
            // "/f2" becomes "en+f2". One without a slash is used whole.
            const char* file = std::strrchr((*v)->identifier, '/');
            voicelist.push_back({(*v)->name, std::string("en+") + (file ? file + 1 : (*v)->identifier),
                                 SInt16((*v)->gender % 3)});
        }
    return true;
}

// What a speech channel keeps between calls. A rate or pitch of 0 means the voice's own, and sound
// stays null until the first SpeakBuffer.
struct channel {
    std::string identifier;
    int rate = 0;
    int pitch = 0;
    OSType mode = modeText;
    SndChannelPtr sound = nullptr;
};
std::map<SpeechChannel, channel> channels;
SpeechChannel nextchannel{1};

// Null for an unknown id. A map does not move its entries, so the pointer holds until that channel
// is erased.
channel* findchannel(SpeechChannel id) {
    auto it = channels.find(id);
    return it == channels.end() ? nullptr : &it->second;
}

// Mono samples at the synthesizer's rate as stereo frames at the mixer's,
// linearly interpolated (an even output frame of a 22,050 source is its
// source sample exactly).
std::vector<std::int16_t> tostereo(const std::vector<short>& mono, int rate) {
    std::vector<std::int16_t> out;
    // Without this a rate of 0 would make the step 0 and the frame count a division by zero.
    if (mono.empty() || rate <= 0) return out;
    // Source samples per output frame. With a step of 0.5, output frame 3 lies at 1.5 and is the
    // mean of source samples 1 and 2.
    const double step = double(rate) / velsound::outputrate;
    const size_t count = size_t(double(mono.size()) / step);
    out.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        const double at = double(i) * step;
        // Both neighbours are held to the last sample, so the frames past it repeat it rather than
        // read beyond the end.
        const size_t f = std::min(size_t(at), mono.size() - 1);
        const size_t g = std::min(f + 1, mono.size() - 1);
        const double t = at - double(f);
        // A weighted mean of two 16-bit samples lies between them, so the cast cannot overflow.
        const auto v = std::int16_t(std::lround(mono[f] * (1 - t) + mono[g] * t));
        out.push_back(v);
        out.push_back(v);
    }
    return out;
}

} // namespace

// The count is zeroed first, so it is 0 when the synthesizer cannot start, and it is capped at the
// largest SInt16.
OSErr CountVoices(SInt16* count) {
    *count = 0;
    if (!start()) return synthOpenFailed;
    *count = SInt16(std::min<size_t>(voicelist.size(), 32767));
    return noErr;
}

OSErr GetIndVoice(SInt16 index, VoiceSpec* voice) {
    if (!start()) return synthOpenFailed;
    // The test for less than 1 comes first, since a negative index turned into size_t would be
    // huge.
    if (index < 1 || size_t(index) > voicelist.size()) return voiceNotFound;
    voice->creator = creator;
    voice->id = OSType(index);
    return noErr;
}

OSErr GetVoiceDescription(const VoiceSpec* voice, VoiceDescription* info) {
    if (!start()) return synthOpenFailed;
    // A voice made by another synthesizer carries another creator and is refused, whatever its id.
    if (!voice || voice->creator != creator || voice->id < 1 || voice->id > voicelist.size()) return voiceNotFound;
    const voiceentry& v = voicelist[voice->id - 1];
    info->voice = *voice;
    std::string name;
    if (!Utf8ToMacRoman(v.name, name, '?')) name = v.name;
    // A Str63 is a length byte and at most 63 characters, so a longer name is cut before it is
    // copied.
    name.resize(std::min<size_t>(name.size(), 63));
    info->name[0] = UInt8(name.size());
    std::memcpy(info->name + 1, name.data(), name.size());
    info->gender = v.gender;
    info->identifier = v.identifier;
    return noErr;
}

OSErr NewSpeechChannel(const VoiceSpec* voice, SpeechChannel* id) {
    *id = 0;
    if (!start()) return synthOpenFailed;
    VoiceSpec first{creator, 1};
    VoiceDescription info;
    // Looking up the description also checks the voice. The channel then keeps the identifier, the
    // string that synthesize loads, and not the index.
    if (OSErr err = GetVoiceDescription(voice ? voice : &first, &info)) return err;
    channel c;
    c.identifier = info.identifier;
    *id = issueid(nextchannel);
    channels[*id] = c;
    return noErr;
}

OSErr DisposeSpeechChannel(SpeechChannel id) {
    channel* c = findchannel(id);
    if (!c) return paramErr;
    // Nothing to dispose of when the channel has never spoken. This must come before the erase,
    // after which c points at nothing.
    if (c->sound) SndDisposeChannel(c->sound, true);
    channels.erase(id);
    return noErr;
}

OSErr SetSpeechRate(SpeechChannel id, Fixed rate) {
    channel* c = findchannel(id);
    if (!c) return paramErr;
    // Keeps the whole part of the 16.16 value: 180.5 becomes 180, and anything from 0 up to 1
    // becomes 0, the voice's own rate. The limits are applied later, in synthesize.
    c->rate = rate >> 16;
    return noErr;
}

OSErr SetSpeechPitch(SpeechChannel id, Fixed pitch) {
    channel* c = findchannel(id);
    if (!c) return paramErr;
    c->pitch = pitch >> 16;
    return noErr;
}

OSErr SetSpeechInfo(SpeechChannel id, OSType selector, const void* info) {
    channel* c = findchannel(id);
    if (!c) return paramErr;
    if (selector != soInputMode || !info) return paramErr;
    OSType mode;
    // Copied by bytes because the caller's pointer is untyped and need not be aligned.
    std::memcpy(&mode, info, sizeof mode);
    if (mode != modeText && mode != modePhonemes) return paramErr;
    c->mode = mode;
    return noErr;
}

namespace velspeech {

// Starts the synthesizer if need be, since the rate is not known before that.
int samplerate() { return start() ? rate22 : 0; }

// The one place where text becomes samples. Samples are cleared first, so an early error leaves
// none. Rates are held to 80-450 words a minute and pitches to 100; zero or negative values select
// the defaults.
OSErr synthesize(const std::string& identifier, const std::string& utf8, int rate, int pitch, bool phonemes,
                 std::vector<short>* samples) {
    samples->clear();
    if (!start()) return synthOpenFailed;
    if (espeak_SetVoiceByName(identifier.c_str()) != EE_OK) return voiceNotFound;
    // A new voice brings its own rate and pitch back.
    espeak_SetParameter(espeakRATE, rate > 0 ? std::clamp(rate, 80, 450) : espeakRATE_NORMAL, 0);
    espeak_SetParameter(espeakPITCH, pitch > 0 ? std::clamp(pitch, 0, 100) : 50, 0);
    // Double square brackets mark phoneme mnemonics in espeak-ng's input; they are read as such
    // only with the espeakPHONEMES flag given below.
    std::string text = phonemes ? "[[" + utf8 + "]]" : utf8;
    collecting = samples;
    // The size counts the terminating zero byte, hence the one added to the text's length.
    const espeak_ERROR err = espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0,
                                          espeakCHARS_UTF8 | (phonemes ? espeakPHONEMES : 0), nullptr, nullptr);
    // Waits until the synthesizer is done before collecting is cleared, so that no late block is
    // lost.
    espeak_Synchronize();
    collecting = nullptr;
    if (err != EE_OK) return badInputText;
    return noErr;
}

} // namespace velspeech

OSErr SpeakBuffer(SpeechChannel id, const void* text, Size length, SInt32) {
    channel* c = findchannel(id);
    if (!c) return paramErr;
    if (length < 0) return paramErr;
    const std::string utf8 = MacRomanToUtf8(std::string_view(static_cast<const char*>(text), size_t(length)));
    std::vector<short> mono;
    // Synthesis comes before the old sound channel is touched: when it fails, what the channel was
    // saying goes on.
    if (OSErr err = velspeech::synthesize(c->identifier, utf8, c->rate, c->pitch, c->mode == modePhonemes, &mono))
        return err;
    // New speech replaces the old at once instead of queueing behind it.
    if (c->sound) SndDisposeChannel(c->sound, true);
    c->sound = nullptr;
    if (OSErr err = SndNewChannel(&c->sound, sampledSynth, 0, nullptr)) {
        // Left null on failure, so that SpeechBusySystemWide and DisposeSpeechChannel do not use a
        // channel that was never made.
        c->sound = nullptr;
        return err;
    }
    return SndPlayFrames(c->sound, tostereo(mono, rate22));
}

SInt16 SpeechBusySystemWide() {
    SInt16 busy = 0;
    // A sound channel outlives its speech, so having one is not enough: only queued frames count
    // as speaking.
    for (const auto& [id, c] : channels)
        if (c.sound && SndQueuedFrames(c.sound) > 0) ++busy;
    return busy;
}

OSErr TextToPhonemes(SpeechChannel id, const void* text, Size length, std::string* phonemes) {
    channel* c = findchannel(id);
    if (!c) return paramErr;
    phonemes->clear();
    if (!start()) return synthOpenFailed;
    if (espeak_SetVoiceByName(c->identifier.c_str()) != EE_OK) return voiceNotFound;
    const std::string utf8 = MacRomanToUtf8(std::string_view(static_cast<const char*>(text), size_t(length)));
    const void* cursor = utf8.c_str();
    // Each call takes one clause and moves the cursor past it; espeak-ng sets the cursor to null
    // when the text is used up.
    while (cursor) {
        const char* piece = espeak_TextToPhonemes(&cursor, espeakCHARS_UTF8, 0);
        if (!piece) break;
        // Clauses are joined by a space, with none at the front and none for a clause without
        // phonemes.
        if (!phonemes->empty() && *piece) *phonemes += ' ';
        *phonemes += piece;
    }
    std::string roman;
    // When the conversion fails, the text is returned as it came from the synthesizer.
    if (Utf8ToMacRoman(*phonemes, roman, '?')) *phonemes = roman;
    return noErr;
}

// --- recognition ---------------------------------------------------------------------

namespace {

constexpr int capturerate = 16000;

// Owns the decoder and the configuration it was made from; both are freed in
// SRCloseRecognitionSystem. Every recognizer of the system uses this one decoder.
struct recogsystem {
    ps_decoder_t* decoder = nullptr;
    cmd_ln_t* config = nullptr;
    SInt16 modes = kNoFeedbackNoListenModes;
};
// How the user speaks to a recognizer whose system has listening modes.
struct method {
    // With key false and keyword empty, as by default, everything heard counts.
    bool key = false;       // only while the listening key is held
    UInt8 keycode = 0x35;   // Escape
    std::string keyword;    // else: each phrase after the keyword
};
// Refers to its system by id, not by pointer, and keeps its own copy of the phrases, so a language
// model can be changed or released without touching it.
struct recognizer {
    SRRecognitionSystem system = 0;
    std::vector<std::string> phrases;
    bool listening = false;
    // Whether the last block fed was speech; the change from true to false is what ends a phrase.
    bool inspeech = false;
    // True while the decoder accepted the grammar. Without it no utterance is open, and feed drops
    // the samples.
    bool grammar = false;
    method how;
    std::string lastheard;
};
struct languagemodel {
    std::string name;
    std::vector<std::string> phrases;
};

std::map<SRRecognitionSystem, recogsystem> systems;
std::map<SRRecognizer, recognizer> recognizers;
std::map<SRLanguageModel, languagemodel> models;
UInt32 nextobject = 1;
// Phrases heard and not yet sent (SRIdle sends them while the player's
// queue of its own events has room): at most this many, the oldest going.
constexpr std::size_t mostpending = 64;
std::deque<std::string> pending;
// Result objects, the text heard. An event that no handler takes leaves its
// result: beyond this many the oldest goes (ids rise, so the first).
constexpr std::size_t mostresults = 256;
std::map<SRRecognitionResult, std::string> results;

// Systems, recognizers, language models and results take their ids from one
// count, each as an id of its own kind.
template <class Id> Id newobject() {
    // Zero stands for no object, so the count steps over it should it ever wrap round.
    if (nextobject == 0) nextobject = 1;
    return Id(nextobject++);
}

std::string modeldir() {
    // The variable replaces the default directory only when it is set and not empty.
    if (const char* p = std::getenv("VELMORA_SPEECH_MODEL"); p && *p) return p;
    return "/usr/share/pocketsphinx/model/en-us";
}
std::string acousticmodel() { return modeldir() + "/en-us"; }
std::string dictionary() { return modeldir() + "/cmudict-en-us.dict"; }

// A phrase as the grammar's words: lower case, letters, digits and
// apostrophes, words split at everything else.
std::string grammarwords(const std::string& phrase) {
    // "Open File-2!" becomes "open file 2". The same form is used to build the grammar and to
    // compare what was heard, so a change here alters both sides alike.
    std::string out, word;
    auto flush = [&] {
        if (word.empty()) return;
        if (!out.empty()) out += ' ';
        out += word;
        word.clear();
    };
    // Read as unsigned because isalnum is undefined for negative values, which Mac Roman letters
    // above 127 would be in a signed char.
    for (unsigned char ch : phrase) {
        if (std::isalnum(ch) || ch == '\'')
            word += char(std::tolower(ch));
        else
            flush();
    }
    // The last word has no separator after it to push it out.
    flush();
    return out;
}

// The first listening recognizer in the map, the one that gets the samples. Null also tells the
// callers that the capture device can be closed.
recognizer* listener() {
    for (auto& [id, r] : recognizers)
        if (r.listening) return &r;
    return nullptr;
}

ps_decoder_t* decoderof(const recognizer& r) {
    auto it = systems.find(r.system);
    return it == systems.end() ? nullptr : it->second.decoder;
}

SInt16 modesof(const recognizer& r) {
    auto it = systems.find(r.system);
    return it == systems.end() ? SInt16(kNoFeedbackNoListenModes) : it->second.modes;
}

// The user's listening method, read from the preferences when listening
// starts on a system with listening modes.
method usermethod() {
    constexpr const char* domain = "org.velmora.speech";
    method m;
    // A missing setting and one of another type both read as empty text, which selects the
    // default.
    const auto text = [&](const char* key) {
        const auto v = prefs::get(domain, key);
        return v && v->kind == prefs::Value::string ? v->bytes : std::string();
    };
    // A KeyMap has 128 bits, so a code outside 0-127 is ignored and Escape stays.
    if (const auto code = prefs::get(domain, "listeningKey");
        code && code->kind == prefs::Value::integer && code->number >= 0 && code->number < 128)
        m.keycode = UInt8(code->number);
    if (text("listeningMethod") == "keyword") {
        // Brought to the grammar's form, since finish compares it with the decoder's words. A
        // keyword of nothing but punctuation comes out empty and gives way to "computer".
        m.keyword = grammarwords(text("keyword"));
        if (m.keyword.empty()) m.keyword = "computer";
    } else {
        // Any method other than "keyword", a missing one included, means the key.
        m.key = true;
    }
    return m;
}

bool keyheld(UInt8 code) {
    KeyMap keys;
    GetKeys(keys);
    // One bit for each key: Escape, 0x35 or 53, is bit 5 of byte 6.
    return (keys[code / 8] >> (code % 8)) & 1;
}

// The recognizer's grammar: its phrases, after the keyword when it has one.
bool setgrammar(recognizer& r) {
    ps_decoder_t* d = decoderof(r);
    if (!d) return false;
    std::string alternatives;
    // The phrases "Yes" and "Go home" give "( yes ) | ( go home )". The brackets keep the words of
    // one phrase together.
    for (const std::string& p : r.phrases) alternatives += (alternatives.empty() ? "( " : " | ( ") + grammarwords(p) + " )";
    std::string jsgf = "#JSGF V1.0;\ngrammar velmora;\npublic <phrase> = ";
    // A rule needs a body, and <VOID> is the JSGF rule that nothing can match.
    if (alternatives.empty())
        jsgf += "<VOID>;\n";
    else if (!r.how.keyword.empty())
        // The keyword may be missing, so that a phrase said without it is
        // told apart (and dropped) rather than taken for one said with it.
        jsgf += "[ " + r.how.keyword + " ] ( " + alternatives + " );\n";
    else
        jsgf += alternatives + ";\n";
    // Words outside the dictionary make the grammar fail.
    return ps_set_jsgf_string(d, "velmora", jsgf.c_str()) == 0 && ps_set_search(d, "velmora") == 0;
}

// The stretch of speech under way is over: its hypothesis, the keyword left
// out, matched back to the phrase as the script wrote it.
void finish(recognizer& r, ps_decoder_t* d) {
    // The utterance is closed first because the hypothesis is final only then.
    ps_end_utt(d);
    int32 score = 0;
    if (const char* hyp = ps_get_hyp(d, &score); hyp && *hyp) {
        std::string heard = hyp;
        bool keep = true;
        // With the keyword "computer", "computer open file" loses its first nine characters and
        // becomes "open file"; "open file" alone is dropped. The space in the test keeps a longer
        // word that merely begins with the keyword from passing.
        if (!r.how.keyword.empty()) {
            keep = heard.rfind(r.how.keyword + " ", 0) == 0;
            if (keep) heard.erase(0, r.how.keyword.size() + 1);
        }
        // The first phrase with the same words wins, so of "Stop!" and "stop" the one added
        // earlier is reported. Without a match the decoder's own words are kept.
        for (const std::string& p : r.phrases)
            if (grammarwords(p) == heard) {
                heard = p;
                break;
            }
        if (keep) {
            if (pending.size() >= mostpending) pending.pop_front();
            pending.push_back(heard);
            r.lastheard = heard;
        }
    }
    // The decoder takes samples only within an utterance, so the next one is opened at once.
    ps_start_utt(d);
    r.inspeech = false;
}

// Sends samples through the decoder; a stretch of speech that ended gives its
// phrase. Listening by key, samples count only while the key is held, and
// letting it go ends what was being said.
void feed(recognizer& r, const short* samples, Size count) {
    ps_decoder_t* d = decoderof(r);
    if (!d || !r.grammar) return;
    // The key is polled, not followed by events, so this has to run even with no samples for a
    // release to be noticed.
    if (r.how.key && !keyheld(r.how.keycode)) {
        if (r.inspeech) finish(r, d);
        return;
    }
    // Blocks of 512 samples, 32 ms at 16 kHz, let the end of speech be seen inside a long buffer,
    // so two phrases in one buffer come out as two.
    for (Size at = 0; at < count; at += 512) {
        const Size n = std::min<Size>(512, count - at);
        ps_process_raw(d, samples + at, size_t(n), FALSE, FALSE);
        const bool in = ps_get_in_speech(d) != 0;
        // Only the step from speech to silence ends a phrase; finish clears the flag itself.
        if (r.inspeech && !in)
            finish(r, d);
        else
            r.inspeech = in;
    }
}

// --- the feedback window ---------------------------------------------------------------

struct feedbackstate {
    WindowRef window{};
    // The text as last drawn, kept to tell whether a redraw is needed.
    std::vector<std::string> lines;
};

feedbackstate& feedback() {
    static feedbackstate f;
    return f;
}

std::string keyname(UInt8 code) {
    switch (code) {
    case 0x35: return "Esc";
    case 0x31: return "the space bar";
    case 0x30: return "Tab";
    default: return "the listening key";
    }
}

// What the window says about the recognizer: how to speak or that it hears,
// then the last phrase heard (Mac Roman).
std::vector<std::string> feedbackof(const recognizer& r) {
    // The last byte is the ellipsis in Mac Roman.
    const std::string hearing = "Listening\xC9";
    std::vector<std::string> lines;
    if (r.how.key)
        lines.push_back(keyheld(r.how.keycode) ? hearing : "Hold " + keyname(r.how.keycode) + " to speak");
    else if (!r.how.keyword.empty())
        lines.push_back(r.inspeech ? hearing : "Say \"" + r.how.keyword + "\" first");
    else
        lines.push_back(hearing);
    // An empty second line is still added, so the window keeps its height once a phrase is heard.
    lines.push_back(r.lastheard.empty() ? std::string() : "Heard: " + r.lastheard.substr(0, 200));
    return lines;
}

// Harmless to repeat: updatefeedback calls it on each idle step while no window is wanted.
void hidefeedback() {
    feedbackstate& f = feedback();
    if (f.window) DisposeWindow(f.window);
    f.window = WindowRef();
    f.lines.clear();
}

void drawfeedback(const std::vector<std::string>& lines) {
    feedbackstate& f = feedback();
    SInt16 font = 0, size = 0;
    Style face = 0;
    if (GetThemeFont(kThemeSmallSystemFont, 0, &font, &size, &face) != noErr) font = 0, size = 10;
    // With a font size of 10 a line is 14 high, and two lines make a window 34 high.
    const SInt16 width = 200, lineheight = SInt16(size + 4), height = SInt16(lineheight * SInt16(lines.size()) + 6);
    if (!f.window) {
        const Rect start{0, 0, height, width};
        if (CreateNewWindow(kHelpWindowClass, kWindowNoAttributes, &start, &f.window) != noErr) {
            f.window = WindowRef();
            // The stored lines are left alone and the window stays null, so the next update tries
            // again.
            return;
        }
        MoveWindow(f.window, SInt16(velscreen::width() - width - 8), SInt16(GetMBarHeight() + 8), false);
        ShowWindow(f.window);
    }
    PortGuard guard(GetWindowPort(f.window));
    TextFont(font);
    TextSize(size);
    const Rect local{0, 0, height, width};
    const RGBColor pale{0xEEEE, 0xF4F4, 0xFFFF}, black{0, 0, 0};
    // Painting the whole ground first wipes the earlier text, as the window is redrawn and not
    // made anew.
    RGBForeColor(&pale);
    PaintRect(&local);
    RGBForeColor(&black);
    FrameRect(&local);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // A line too wide loses characters from its end until it fits 188, the width less 6 on
        // either side.
        SInt16 length = SInt16(std::min<std::size_t>(line.size(), 255));
        while (length > 0 && TextWidth(line.data(), 0, length) > width - 12) --length;
        MoveTo(6, SInt16(3 + lineheight * SInt16(i + 1) - 4));
        DrawText(line.data(), 0, length);
    }
    // Puts the drawing on the screen now rather than when the port is next flushed.
    QDFlushPortBuffer(GetWindowPort(f.window), RgnHandle());
    f.lines = lines;
}

// Shows, redraws or hides the window for the recognizer listening now.
void updatefeedback() {
    // Polled from SRIdle as well as called on each change of state, because the key and the speech
    // flag change without a call from the player.
    recognizer* r = listener();
    if (!r || modesof(*r) != kHasFeedbackHasListenModes) {
        hidefeedback();
        return;
    }
    std::vector<std::string> lines = feedbackof(*r);
    // Drawing only when the text differs avoids repainting at every idle step.
    if (!feedback().window || lines != feedback().lines) drawfeedback(lines);
}

// Sends the player the speech-done event of a phrase heard: its status 0,
// the recognizer and a new result object holding the phrase (a hypothesis is
// plain words; a match is the phrase as it was given). Nothing is made when
// the event cannot be sent.
OSErr sendheard(SRRecognizer from, const std::string& phrase) {
    // The id is needed before the event is built. If sending fails it is simply never used again.
    const auto result = newobject<SRRecognitionResult>();
    AppleEvent event{};
    const SInt16 status = 0;
    OSErr err = AECreateAppleEvent(kAESpeechSuite, kAESpeechDone, nullptr, 0, 0, &event);
    // The first error skips the remaining steps, and the event is disposed of either way.
    if (!err) err = AEPutParamPtr(&event, keySRSpeechStatus, typeSInt16, &status, sizeof status);
    if (!err) err = AEPutParamPtr(&event, keySRRecognizer, typeSRRecognizer, &from, sizeof from);
    if (!err) err = AEPutParamPtr(&event, keySRSpeechResult, typeSRSpeechResult, &result, sizeof result);
    if (!err) err = velappleevents::sendself(event);
    (void)AEDisposeDesc(&event);
    if (err) return err;
    if (results.size() >= mostresults) results.erase(results.begin());
    // Stored only once the event is accepted, yet before its handler can run from the event loop
    // and ask for the text.
    results[result] = phrase;
    return noErr;
}

} // namespace

bool velspeech::recognitionavailable() {
    if (!vellazy::available({vellazy::library::pocketsphinx, vellazy::library::sphinxbase})) return false;
    std::error_code ec;
    // The error code forms do not throw: a path that cannot be examined counts as missing.
    return std::filesystem::is_directory(acousticmodel(), ec) && std::filesystem::is_regular_file(dictionary(), ec);
}

OSErr SROpenRecognitionSystem(SRRecognitionSystem* system) {
    *system = 0;
    if (!velspeech::recognitionavailable()) return kSRNotAvailable;
    const std::string hmm = acousticmodel(), dict = dictionary();
    cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.c_str(), "-dict", dict.c_str(), "-logfn",
                                   "/dev/null", nullptr);
    if (!config) return kSRNotAvailable;
    ps_decoder_t* decoder = ps_init(config);
    if (!decoder) {
        // Without a decoder no system is recorded, so nothing else would free the configuration.
        cmd_ln_free_r(config);
        return kSRNotAvailable;
    }
    *system = newobject<SRRecognitionSystem>();
    systems[*system] = {decoder, config};
    return noErr;
}

OSErr SRCloseRecognitionSystem(SRRecognitionSystem system) {
    auto it = systems.find(system);
    if (it == systems.end()) return kSRBadParameter;
    // The system's recognizers go first, while others stay. Erasing returns the next entry, so the
    // loop does not step from one that is gone.
    for (auto r = recognizers.begin(); r != recognizers.end();)
        r = r->second.system == system ? recognizers.erase(r) : std::next(r);
    ps_free(it->second.decoder);
    cmd_ln_free_r(it->second.config);
    systems.erase(it);
    // The capture device is shared: it closes only when no recognizer of another system is still
    // listening.
    if (!listener()) velsound::closecapture();
    updatefeedback();
    return noErr;
}

OSErr SRNewRecognizer(SRRecognitionSystem system, SRRecognizer* id) {
    *id = 0;
    if (!systems.count(system)) return kSRBadParameter;
    *id = newobject<SRRecognizer>();
    recognizers[*id].system = system;
    return noErr;
}

OSErr SRNewLanguageModel(SRRecognitionSystem system, SRLanguageModel* model, const std::string& name) {
    *model = 0;
    if (!systems.count(system)) return kSRBadParameter;
    *model = newobject<SRLanguageModel>();
    models[*model].name = name;
    return noErr;
}

// Adds to the model only. Recognizers copied its phrases in SRSetLanguageModel and do not see the
// addition until that is called again.
OSErr SRAddText(SRLanguageModel model, const std::string& phrase) {
    auto it = models.find(model);
    if (it == models.end()) return kSRBadParameter;
    if (phrase.size() > 255) return kSRPhraseTooLong;
    // A phrase without a letter, digit or apostrophe would be an empty alternative in the grammar.
    if (grammarwords(phrase).empty()) return kSRCantAddPhrase;
    it->second.phrases.push_back(phrase);
    return noErr;
}

OSErr SRSetLanguageModel(SRRecognizer id, SRLanguageModel model) {
    auto r = recognizers.find(id);
    auto m = models.find(model);
    if (r == recognizers.end() || m == models.end()) return kSRBadParameter;
    ps_decoder_t* d = decoderof(r->second);
    if (!d) return kSRBadParameter;
    // setgrammar builds from the recognizer's own phrases, so the new ones go in first and the old
    // list is put back if the decoder refuses them.
    const std::vector<std::string> before = r->second.phrases;
    r->second.phrases = m->second.phrases;
    if (!setgrammar(r->second)) {
        r->second.phrases = before;
        return kSRCantAddPhrase;
    }
    r->second.grammar = true;
    if (r->second.listening) {
        r->second.inspeech = false;
        ps_start_utt(d);
    }
    return noErr;
}

OSErr SRGetLanguageModelPhrases(SRRecognizer id, std::vector<std::string>* phrases) {
    auto r = recognizers.find(id);
    if (r == recognizers.end()) return kSRBadParameter;
    *phrases = r->second.phrases;
    return noErr;
}

OSErr SRReleaseObject(SRLanguageModel object) { return models.erase(object) ? OSErr(noErr) : OSErr(kSRBadParameter); }

OSErr SRReleaseObject(SRRecognitionResult object) { return results.erase(object) ? OSErr(noErr) : OSErr(kSRBadParameter); }

OSErr SRReleaseObject(SRRecognizer object) {
    auto r = recognizers.find(object);
    if (r == recognizers.end()) return kSRBadParameter;
    if (r->second.listening) (void)SRStopListening(object);  // it stops before it goes
    recognizers.erase(object);
    updatefeedback();
    return noErr;
}

OSErr SRStartListening(SRRecognizer id) {
    auto r = recognizers.find(id);
    if (r == recognizers.end()) return kSRBadParameter;
    if (r->second.listening) return kSRAlreadyListening;
    ps_decoder_t* d = decoderof(r->second);
    if (!d) return kSRBadParameter;
    // The listening method of the system's modes; the grammar follows it.
    const method how = modesof(r->second) == kNoFeedbackNoListenModes ? method{} : usermethod();
    // The keyword is the only part of the method that the grammar contains, so a change of key
    // alone needs no rebuild.
    if (r->second.grammar && how.keyword != r->second.how.keyword) {
        // Stored before the rebuild because setgrammar reads the keyword from here.
        r->second.how = how;
        if (!setgrammar(r->second)) r->second.grammar = false;
    }
    r->second.how = how;
    // Without a capture device it listens to what SRFeedSamples gives.
    (void)velsound::opencapture(capturerate);
    r->second.listening = true;
    r->second.inspeech = false;
    r->second.lastheard.clear();
    // feed needs an open utterance. Without a grammar there is nothing to search, and
    // SRSetLanguageModel opens one when it supplies it.
    if (r->second.grammar) ps_start_utt(d);
    updatefeedback();
    return noErr;
}

OSErr SRStopListening(SRRecognizer id) {
    auto r = recognizers.find(id);
    if (r == recognizers.end()) return kSRBadParameter;
    if (!r->second.listening) return kSRNotListening;
    // Cleared before listener is asked below; otherwise this recognizer would count and keep the
    // capture device open.
    r->second.listening = false;
    // The hypothesis is not read, so a phrase cut off by stopping is dropped. Phrases already
    // waiting remain for SRIdle.
    if (ps_decoder_t* d = decoderof(r->second); d && r->second.grammar) ps_end_utt(d);
    if (!listener()) velsound::closecapture();
    updatefeedback();
    return noErr;
}

OSErr SRGetRecognizerStatus(SRRecognizer id, UInt32* status) {
    auto r = recognizers.find(id);
    if (r == recognizers.end()) return kSRBadParameter;
    if (!r->second.listening)
        *status = 1;
    else
        *status = r->second.inspeech ? 2 : 4;
    return noErr;
}

void SRFeedSamples(const short* samples, Size count) {
    // With no recognizer listening the samples are dropped, not kept.
    if (recognizer* r = listener()) feed(*r, samples, count);
}

OSErr SRSetProperty(SRRecognitionSystem object, OSType property, const void* data, Size size) {
    // The size must be exactly that of a short, and the range is checked before storing, so the
    // stored modes are always 0, 1 or 2.
    auto it = systems.find(object);
    if (it == systems.end() || property != kSRFeedbackAndListeningModes || !data || size != Size(sizeof(SInt16)))
        return kSRBadParameter;
    SInt16 modes;
    std::memcpy(&modes, data, sizeof modes);
    if (modes < kNoFeedbackNoListenModes || modes > kHasFeedbackHasListenModes) return kSRBadParameter;
    it->second.modes = modes;
    return noErr;
}

OSErr SRGetProperty(SRRecognitionSystem object, OSType property, void* data, Size* size) {
    auto it = systems.find(object);
    // Room for less than a short is refused, since half a number would be of no use.
    if (it == systems.end() || property != kSRFeedbackAndListeningModes || !size || *size < Size(sizeof(SInt16)))
        return kSRBadParameter;
    std::memcpy(data, &it->second.modes, sizeof(SInt16));
    *size = sizeof(SInt16);
    return noErr;
}

OSErr SRGetProperty(SRRecognitionResult object, OSType property, void* data, Size* size) {
    auto r = results.find(object);
    if (r == results.end() || property != kSRTEXTFormat || !size || *size < 0) return kSRBadParameter;
    // A text of 10 characters with room for 4 gives its first 4 and a size of 4. With no room,
    // data is not touched.
    const Size n = std::min<Size>(*size, Size(r->second.size()));
    if (n) std::memcpy(data, r->second.data(), size_t(n));
    *size = n;
    return noErr;
}

// Feeding comes before sending, so a phrase that ends in this call's samples can go out in the
// same call. A phrase leaves the queue only after it was sent; the first failure stops the loop,
// and the rest wait in order.
void SRIdle() {
    SRRecognizer from = 0;
    if (recognizer* r = listener()) {
        std::vector<short> captured;
        velsound::readcapture(&captured);
        // Also without samples: the listening key let go ends the speech.
        feed(*r, captured.data(), Size(captured.size()));
    }
    for (auto& [id, r] : recognizers)
        if (r.listening) from = id;
    // Each phrase goes to the player as the speech-done event, which its
    // event loop hands to the handler between the player's own handlers.
    while (!pending.empty() && sendheard(from, pending.front()) == noErr) pending.pop_front();
    // Comes last so that the window shows a phrase finished in this same call.
    updatefeedback();
}

namespace velspeech {
WindowRef feedbackwindow() { return feedback().window; }
std::vector<std::string> feedbacklines() { return feedback().lines; }
} // namespace velspeech
