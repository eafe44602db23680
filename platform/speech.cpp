// Speech through espeak-ng into the mixer, and recognition through
// pocketsphinx on a JSGF grammar of the language model's phrases.
#include "platform/speech.h"

#include "platform/appleevents.h"
#include "platform/lazylibs.h"

#include "platform/sound.h"
#include "platform/textutils.h"

#include <espeak-ng/speak_lib.h>
#include <pocketsphinx.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

namespace {

constexpr OSType creator = FOUR_CHAR_CODE("espk");

struct voiceentry {
    std::string name;
    std::string identifier;
    SInt16 gender;
};

bool started = false;
int rate22 = 0;
std::vector<voiceentry> voicelist;
std::vector<short>* collecting = nullptr;

int collect(short* wav, int count, espeak_EVENT*) {
    if (wav && count > 0 && collecting) collecting->insert(collecting->end(), wav, wav + count);
    return 0;
}

bool start() {
    if (started) return rate22 > 0;
    started = true;
    if (!vellazy::available(vellazy::library::espeak_ng)) return false;
    rate22 = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
    if (rate22 <= 0) return false;
    espeak_SetSynthCallback(collect);
    // The languages first, then the variants, spoken on English.
    if (const espeak_VOICE** v = espeak_ListVoices(nullptr))
        for (; *v; ++v) voicelist.push_back({(*v)->name, (*v)->identifier, SInt16((*v)->gender % 3)});
    espeak_VOICE spec{};
    spec.languages = "variant";
    if (const espeak_VOICE** v = espeak_ListVoices(&spec))
        for (; *v; ++v) {
            const char* file = std::strrchr((*v)->identifier, '/');
            voicelist.push_back({(*v)->name, std::string("en+") + (file ? file + 1 : (*v)->identifier),
                                 SInt16((*v)->gender % 3)});
        }
    return true;
}

struct channel {
    std::string identifier;
    int rate = 0;
    int pitch = 0;
    OSType mode = modeText;
    SndChannelPtr sound = nullptr;
};
std::map<SpeechChannel, channel> channels;
SpeechChannel nextchannel = 1;

channel* findchannel(SpeechChannel id) {
    auto it = channels.find(id);
    return it == channels.end() ? nullptr : &it->second;
}

// Mono samples at the synthesizer's rate as stereo frames at the mixer's,
// linearly interpolated (an even output frame of a 22,050 source is its
// source sample exactly).
std::vector<std::int16_t> tostereo(const std::vector<short>& mono, int rate) {
    std::vector<std::int16_t> out;
    if (mono.empty() || rate <= 0) return out;
    const double step = double(rate) / velsound::outputrate;
    const size_t count = size_t(double(mono.size()) / step);
    out.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        const double at = double(i) * step;
        const size_t f = std::min(size_t(at), mono.size() - 1);
        const size_t g = std::min(f + 1, mono.size() - 1);
        const double t = at - double(f);
        const auto v = std::int16_t(std::lround(mono[f] * (1 - t) + mono[g] * t));
        out.push_back(v);
        out.push_back(v);
    }
    return out;
}

} // namespace

OSErr CountVoices(SInt16* count) {
    *count = 0;
    if (!start()) return synthOpenFailed;
    *count = SInt16(std::min<size_t>(voicelist.size(), 32767));
    return noErr;
}

OSErr GetIndVoice(SInt16 index, VoiceSpec* voice) {
    if (!start()) return synthOpenFailed;
    if (index < 1 || size_t(index) > voicelist.size()) return voiceNotFound;
    voice->creator = creator;
    voice->id = OSType(index);
    return noErr;
}

OSErr GetVoiceDescription(const VoiceSpec* voice, VoiceDescription* info) {
    if (!start()) return synthOpenFailed;
    if (!voice || voice->creator != creator || voice->id < 1 || voice->id > voicelist.size()) return voiceNotFound;
    const voiceentry& v = voicelist[voice->id - 1];
    info->voice = *voice;
    std::string name;
    if (!Utf8ToMacRoman(v.name, name, '?')) name = v.name;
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
    if (OSErr err = GetVoiceDescription(voice ? voice : &first, &info)) return err;
    channel c;
    c.identifier = info.identifier;
    if (nextchannel == 0) nextchannel = 1;
    *id = nextchannel++;
    channels[*id] = c;
    return noErr;
}

OSErr DisposeSpeechChannel(SpeechChannel id) {
    channel* c = findchannel(id);
    if (!c) return paramErr;
    if (c->sound) SndDisposeChannel(c->sound, true);
    channels.erase(id);
    return noErr;
}

OSErr SetSpeechRate(SpeechChannel id, Fixed rate) {
    channel* c = findchannel(id);
    if (!c) return paramErr;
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
    std::memcpy(&mode, info, sizeof mode);
    if (mode != modeText && mode != modePhonemes) return paramErr;
    c->mode = mode;
    return noErr;
}

namespace velspeech {

int samplerate() { return start() ? rate22 : 0; }

OSErr synthesize(const std::string& identifier, const std::string& utf8, int rate, int pitch, bool phonemes,
                 std::vector<short>* samples) {
    samples->clear();
    if (!start()) return synthOpenFailed;
    if (espeak_SetVoiceByName(identifier.c_str()) != EE_OK) return voiceNotFound;
    // A new voice brings its own rate and pitch back.
    espeak_SetParameter(espeakRATE, rate > 0 ? std::clamp(rate, 80, 450) : espeakRATE_NORMAL, 0);
    espeak_SetParameter(espeakPITCH, pitch > 0 ? std::clamp(pitch, 0, 100) : 50, 0);
    std::string text = phonemes ? "[[" + utf8 + "]]" : utf8;
    collecting = samples;
    const espeak_ERROR err = espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0,
                                          espeakCHARS_UTF8 | (phonemes ? espeakPHONEMES : 0), nullptr, nullptr);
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
    if (OSErr err = velspeech::synthesize(c->identifier, utf8, c->rate, c->pitch, c->mode == modePhonemes, &mono))
        return err;
    if (c->sound) SndDisposeChannel(c->sound, true);
    c->sound = nullptr;
    if (OSErr err = SndNewChannel(&c->sound, sampledSynth, 0, nullptr)) {
        c->sound = nullptr;
        return err;
    }
    return SndPlayFrames(c->sound, tostereo(mono, rate22));
}

SInt16 SpeechBusySystemWide() {
    SInt16 busy = 0;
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
    while (cursor) {
        const char* piece = espeak_TextToPhonemes(&cursor, espeakCHARS_UTF8, 0);
        if (!piece) break;
        if (!phonemes->empty() && *piece) *phonemes += ' ';
        *phonemes += piece;
    }
    std::string roman;
    if (Utf8ToMacRoman(*phonemes, roman, '?')) *phonemes = roman;
    return noErr;
}

// --- recognition ---------------------------------------------------------------------

namespace {

constexpr int capturerate = 16000;

struct recogsystem {
    ps_decoder_t* decoder = nullptr;
    cmd_ln_t* config = nullptr;
};
struct recognizer {
    SRRecognitionSystem system = 0;
    std::vector<std::string> phrases;
    bool listening = false;
    bool inspeech = false;
    bool grammar = false;
};
struct languagemodel {
    std::string name;
    std::vector<std::string> phrases;
};

std::map<UInt32, recogsystem> systems;
std::map<UInt32, recognizer> recognizers;
std::map<UInt32, languagemodel> models;
UInt32 nextobject = 1;
std::vector<std::string> pending;  // heard while feeding, sent by SRIdle
std::map<UInt32, std::string> results;  // result objects: the text heard

UInt32 newobject() {
    if (nextobject == 0) nextobject = 1;
    return nextobject++;
}

std::string modeldir() {
    if (const char* p = std::getenv("VELMORA_SPEECH_MODEL"); p && *p) return p;
    return "/usr/share/pocketsphinx/model/en-us";
}

// A phrase as the grammar's words: lower case, letters, digits and
// apostrophes, words split at everything else.
std::string grammarwords(const std::string& phrase) {
    std::string out, word;
    auto flush = [&] {
        if (word.empty()) return;
        if (!out.empty()) out += ' ';
        out += word;
        word.clear();
    };
    for (unsigned char ch : phrase) {
        if (std::isalnum(ch) || ch == '\'')
            word += char(std::tolower(ch));
        else
            flush();
    }
    flush();
    return out;
}

recognizer* listener() {
    for (auto& [id, r] : recognizers)
        if (r.listening) return &r;
    return nullptr;
}

ps_decoder_t* decoderof(const recognizer& r) {
    auto it = systems.find(r.system);
    return it == systems.end() ? nullptr : it->second.decoder;
}

// Sends samples through the decoder; a stretch of speech that ended gives its
// hypothesis, matched back to the phrase as the script wrote it.
void feed(recognizer& r, const short* samples, Size count) {
    ps_decoder_t* d = decoderof(r);
    if (!d || !r.grammar) return;
    for (Size at = 0; at < count; at += 512) {
        const Size n = std::min<Size>(512, count - at);
        ps_process_raw(d, samples + at, size_t(n), FALSE, FALSE);
        const bool in = ps_get_in_speech(d) != 0;
        if (r.inspeech && !in) {
            ps_end_utt(d);
            int32 score = 0;
            if (const char* hyp = ps_get_hyp(d, &score); hyp && *hyp) {
                std::string heard = hyp;
                for (const std::string& p : r.phrases)
                    if (grammarwords(p) == heard) {
                        heard = p;
                        break;
                    }
                pending.push_back(heard);
            }
            ps_start_utt(d);
        }
        r.inspeech = in;
    }
}

} // namespace

OSErr SROpenRecognitionSystem(SRRecognitionSystem* system) {
    *system = 0;
    if (!vellazy::available({vellazy::library::pocketsphinx, vellazy::library::sphinxbase})) return kSRNotAvailable;
    const std::string dir = modeldir();
    const std::string hmm = dir + "/en-us", dict = dir + "/cmudict-en-us.dict";
    cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.c_str(), "-dict", dict.c_str(), "-logfn",
                                   "/dev/null", nullptr);
    if (!config) return kSRNotAvailable;
    ps_decoder_t* decoder = ps_init(config);
    if (!decoder) {
        cmd_ln_free_r(config);
        return kSRNotAvailable;
    }
    *system = newobject();
    systems[*system] = {decoder, config};
    return noErr;
}

OSErr SRCloseRecognitionSystem(SRRecognitionSystem system) {
    auto it = systems.find(system);
    if (it == systems.end()) return kSRBadParameter;
    for (auto r = recognizers.begin(); r != recognizers.end();)
        r = r->second.system == system ? recognizers.erase(r) : std::next(r);
    ps_free(it->second.decoder);
    cmd_ln_free_r(it->second.config);
    systems.erase(it);
    if (!listener()) velsound::closecapture();
    return noErr;
}

OSErr SRNewRecognizer(SRRecognitionSystem system, SRRecognizer* id) {
    *id = 0;
    if (!systems.count(system)) return kSRBadParameter;
    *id = newobject();
    recognizers[*id].system = system;
    return noErr;
}

OSErr SRNewLanguageModel(SRRecognitionSystem system, SRLanguageModel* model, const std::string& name) {
    *model = 0;
    if (!systems.count(system)) return kSRBadParameter;
    *model = newobject();
    models[*model].name = name;
    return noErr;
}

OSErr SRAddText(SRLanguageModel model, const std::string& phrase) {
    auto it = models.find(model);
    if (it == models.end()) return kSRBadParameter;
    if (phrase.size() > 255) return kSRPhraseTooLong;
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
    std::string jsgf = "#JSGF V1.0;\ngrammar velmora;\npublic <phrase> = ";
    bool first = true;
    for (const std::string& p : m->second.phrases) {
        jsgf += first ? "" : " | ";
        jsgf += "( " + grammarwords(p) + " )";
        first = false;
    }
    jsgf += first ? "<VOID>;\n" : ";\n";
    // Words outside the dictionary make the grammar fail.
    if (ps_set_jsgf_string(d, "velmora", jsgf.c_str()) != 0 || ps_set_search(d, "velmora") != 0)
        return kSRCantAddPhrase;
    r->second.phrases = m->second.phrases;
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

OSErr SRReleaseObject(UInt32 object) {
    if (models.erase(object) || results.erase(object)) return noErr;
    auto r = recognizers.find(object);
    if (r == recognizers.end()) return kSRBadParameter;
    if (r->second.listening) (void)SRStopListening(object);  // it stops before it goes
    recognizers.erase(object);
    return noErr;
}

OSErr SRStartListening(SRRecognizer id) {
    auto r = recognizers.find(id);
    if (r == recognizers.end()) return kSRBadParameter;
    if (r->second.listening) return kSRAlreadyListening;
    ps_decoder_t* d = decoderof(r->second);
    if (!d) return kSRBadParameter;
    // Without a capture device it listens to what SRFeedSamples gives.
    (void)velsound::opencapture(capturerate);
    r->second.listening = true;
    r->second.inspeech = false;
    if (r->second.grammar) ps_start_utt(d);
    return noErr;
}

OSErr SRStopListening(SRRecognizer id) {
    auto r = recognizers.find(id);
    if (r == recognizers.end()) return kSRBadParameter;
    if (!r->second.listening) return kSRNotListening;
    r->second.listening = false;
    if (ps_decoder_t* d = decoderof(r->second); d && r->second.grammar) ps_end_utt(d);
    if (!listener()) velsound::closecapture();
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
    if (recognizer* r = listener()) feed(*r, samples, count);
}

OSErr SRGetProperty(UInt32 object, OSType property, void* data, Size* size) {
    auto r = results.find(object);
    if (r == results.end() || property != kSRTEXTFormat || !size || *size < 0) return kSRBadParameter;
    const Size n = std::min<Size>(*size, Size(r->second.size()));
    if (n) std::memcpy(data, r->second.data(), size_t(n));
    *size = n;
    return noErr;
}

void SRIdle() {
    SRRecognizer from = 0;
    if (recognizer* r = listener()) {
        std::vector<short> captured;
        velsound::readcapture(&captured);
        if (!captured.empty()) feed(*r, captured.data(), Size(captured.size()));
    }
    for (auto& [id, r] : recognizers)
        if (r.listening) from = id;
    // A hypothesis is plain words; a match is the phrase as it was given.
    std::vector<std::string> heard;
    heard.swap(pending);
    for (const std::string& phrase : heard) {
        const SRRecognitionResult result = newobject();
        results[result] = phrase;
        AppleEvent event{}, reply{};
        const SInt16 status = 0;
        if (AECreateAppleEvent(kAESpeechSuite, kAESpeechDone, nullptr, 0, 0, &event) == noErr &&
            AEPutParamPtr(&event, keySRSpeechStatus, typeSInt16, &status, sizeof status) == noErr &&
            AEPutParamPtr(&event, keySRRecognizer, typeSRRecognizer, &from, sizeof from) == noErr &&
            AEPutParamPtr(&event, keySRSpeechResult, typeSRSpeechResult, &result, sizeof result) == noErr &&
            AECreateAppleEvent(FOUR_CHAR_CODE("aevt"), FOUR_CHAR_CODE("ansr"), nullptr, 0, 0, &reply) == noErr)
            (void)AEDispatchEvent(&event, &reply);
        (void)AEDisposeDesc(&reply);
        (void)AEDisposeDesc(&event);
        results.erase(result);
    }
}
