// Speech synthesis and recognition of the desktop layer.
//
// Synthesis: the voices of espeak-ng (its languages, then its variants on
// English, each with its name and gender), spoken into the sound mixer on a
// channel of its own. Speaking is synchronous to the mixer: a channel speaks
// while its samples are still queued there, so "busy system-wide" means busy
// in this process.
//
// Recognition: pocketsphinx with a JSGF grammar made from the phrases of the
// language model, fed from the capture device, which SRIdle reads (the
// player runs it from its sound idle step); each phrase heard is sent to the
// player as the speech-done event ('sprc' 'srsd'), which its event loop
// hands to the handler installed for it.
#pragma once

#include "platform/mactypes.h"
#include "platform/refs.h"
#include "platform/speechrefs.h"

#include <string>
#include <vector>

struct SRLanguageModelKind;
using SRLanguageModel = SlotId<SRLanguageModelKind>;

struct VoiceSpec {
    OSType creator = 0;
    OSType id = 0;  // 1-based index into the voice list
};

enum : SInt16 { kNeuter = 0, kMale = 1, kFemale = 2 };

struct VoiceDescription {
    VoiceSpec voice;
    Str63 name{};
    SInt16 gender = kNeuter;
    std::string identifier;  // what the synthesizer loads
};

enum : OSErr {
    voiceNotFound = -244,
    noSynthFound = -240,
    synthOpenFailed = -241,
    badInputText = -245,
    kSRNotAvailable = -5100,
    kSRCantAddPhrase = -5104,
    kSRBadParameter = -5110,
    kSRAlreadyListening = -5119,
    kSRNotListening = -5120,
    kSRPhraseTooLong = -5121,
};

// Input modes of SetSpeechInfo's 'inpt' selector.
constexpr OSType modeText = FOUR_CHAR_CODE("TEXT");
constexpr OSType modePhonemes = FOUR_CHAR_CODE("PHON");
constexpr OSType soInputMode = FOUR_CHAR_CODE("inpt");

// The number of voices; synthOpenFailed when the synthesizer cannot start.
[[nodiscard]] OSErr CountVoices(SInt16* count);
// Voice index (1 to the count); voiceNotFound outside.
[[nodiscard]] OSErr GetIndVoice(SInt16 index, VoiceSpec* voice);
[[nodiscard]] OSErr GetVoiceDescription(const VoiceSpec* voice, VoiceDescription* info);
// A channel speaking with the voice (null: the first voice).
[[nodiscard]] OSErr NewSpeechChannel(const VoiceSpec* voice, SpeechChannel* channel);
// Silences the channel at once and frees it.
OSErr DisposeSpeechChannel(SpeechChannel channel);
// Words per minute (16.16; 0 keeps the voice's own).
[[nodiscard]] OSErr SetSpeechRate(SpeechChannel channel, Fixed rate);
// The base pitch, 0-100 (16.16; 0 keeps the voice's own).
[[nodiscard]] OSErr SetSpeechPitch(SpeechChannel channel, Fixed pitch);
// soInputMode with a pointer to modeText or modePhonemes.
[[nodiscard]] OSErr SetSpeechInfo(SpeechChannel channel, OSType selector, const void* info);
// Speaks the Mac Roman text (copied): its samples go to the mixer now.
[[nodiscard]] OSErr SpeakBuffer(SpeechChannel channel, const void* text, Size length, SInt32 flags);
// The number of channels of this process still speaking.
SInt16 SpeechBusySystemWide();
// The phonemes of the Mac Roman text, as the phoneme input mode reads them.
[[nodiscard]] OSErr TextToPhonemes(SpeechChannel channel, const void* text, Size length, std::string* phonemes);

namespace velspeech {
// The samples the synthesizer makes of the text (UTF-8) with the voice, rate
// and pitch (0: the voice's own), mono at samplerate().
[[nodiscard]] OSErr synthesize(const std::string& identifier, const std::string& utf8, int rate, int pitch, bool phonemes,
                 std::vector<short>* samples);
int samplerate();
} // namespace velspeech

// --- recognition ---------------------------------------------------------------------
namespace velspeech {
// Whether recognition can be had here: its libraries open (the first ask
// opens them) and its acoustic model and dictionary are there.
bool recognitionavailable();
} // namespace velspeech
// Opens the recogniser (its acoustic model and dictionary); kSRNotAvailable
// when they are missing.
[[nodiscard]] OSErr SROpenRecognitionSystem(SRRecognitionSystem* system);
[[nodiscard]] OSErr SRCloseRecognitionSystem(SRRecognitionSystem system);
[[nodiscard]] OSErr SRNewRecognizer(SRRecognitionSystem system, SRRecognizer* recognizer);
// A new empty language model under the name.
[[nodiscard]] OSErr SRNewLanguageModel(SRRecognitionSystem system, SRLanguageModel* model, const std::string& name);
// Adds a phrase (at most 255 characters, Mac Roman).
[[nodiscard]] OSErr SRAddText(SRLanguageModel model, const std::string& phrase);
// The model's phrases become the recognizer's grammar (the model stays the caller's).
[[nodiscard]] OSErr SRSetLanguageModel(SRRecognizer recognizer, SRLanguageModel model);
// The phrases of the recognizer's model, in order.
[[nodiscard]] OSErr SRGetLanguageModelPhrases(SRRecognizer recognizer, std::vector<std::string>* phrases);
// Releases a recognizer, a language model or a result (declared below).
[[nodiscard]] OSErr SRReleaseObject(SRRecognizer object);
[[nodiscard]] OSErr SRReleaseObject(SRLanguageModel object);
// Opens the capture device at 16 kHz and listens; kSRAlreadyListening.
[[nodiscard]] OSErr SRStartListening(SRRecognizer recognizer);
// kSRNotListening when it was not listening.
[[nodiscard]] OSErr SRStopListening(SRRecognizer recognizer);
// Status bits: 1 idle, 2 searching (speech under way), 4 waiting for speech.
[[nodiscard]] OSErr SRGetRecognizerStatus(SRRecognizer recognizer, UInt32* status);
// A phrase heard whole: the result object that the speech-done event carries.
struct SRRecognitionResultKind;
using SRRecognitionResult = SlotId<SRRecognitionResultKind>;
[[nodiscard]] OSErr SRReleaseObject(SRRecognitionResult object);

// The speech-done event: its status ('ksst', a short, 0 when a phrase was
// heard) and its result ('kspr', of type 'tspr': the result object's id).
constexpr FourCharCode kAESpeechSuite = FOUR_CHAR_CODE("sprc");
constexpr FourCharCode kAESpeechDone = FOUR_CHAR_CODE("srsd");
constexpr FourCharCode keySRSpeechStatus = FOUR_CHAR_CODE("ksst");
constexpr FourCharCode keySRRecognizer = FOUR_CHAR_CODE("krec");
constexpr FourCharCode keySRSpeechResult = FOUR_CHAR_CODE("kspr");
constexpr FourCharCode typeSRSpeechResult = FOUR_CHAR_CODE("tspr");
constexpr FourCharCode typeSRRecognizer = FOUR_CHAR_CODE("trec");
// A result's text (Mac Roman, without a terminator).
constexpr OSType kSRTEXTFormat = FOUR_CHAR_CODE("TEXT");

// The recognition system's feedback and listening modes ('fbwn', a short):
// 0 neither (the recognizer listens to everything while it listens), 1 the
// user's listening method, 2 that and the feedback window. The listening
// method is the user's setting of the preference domain "org.velmora.speech":
// "listeningMethod" "key" (the default: it hears only while the listening
// key, "listeningKey", a key code, Escape by default, is held down) or
// "keyword" (a phrase counts only after the keyword, "keyword", "computer" by
// default, which is left out of what is heard). The feedback window, a small
// window at the screen's top right while the recognizer listens, says how to
// speak, that it listens, and the last phrase heard.
constexpr OSType kSRFeedbackAndListeningModes = FOUR_CHAR_CODE("fbwn");
enum : SInt16 { kNoFeedbackNoListenModes = 0, kNoFeedbackHasListenModes = 1, kHasFeedbackHasListenModes = 2 };

// Copies a property of an object into data; size holds the room on entry and
// the bytes copied on return (a longer value is cut to the room): a result's
// text (kSRTEXTFormat), a system's modes (kSRFeedbackAndListeningModes).
// kSRBadParameter for an unknown object or property.
[[nodiscard]] OSErr SRGetProperty(SRRecognitionSystem object, OSType property, void* data, Size* size);
[[nodiscard]] OSErr SRGetProperty(SRRecognitionResult object, OSType property, void* data, Size* size);
// Sets a property: a system's modes (a short of 0, 1 or 2; they apply from
// the next SRStartListening). kSRBadParameter for anything else.
[[nodiscard]] OSErr SRSetProperty(SRRecognitionSystem object, OSType property, const void* data, Size size);
// Reads what was captured since the last call; each phrase heard whole
// becomes a result object sent as the speech-done event to the player itself
// (velappleevents::sendself), in the order heard, so that its handler runs
// from the event loop and never inside another handler. Phrases wait in the
// recognizer while the player's queue of such events is full (the oldest of
// 64 goes). The handler releases the result (SRReleaseObject); results left
// unreleased go, the oldest first, once 256 are kept.
void SRIdle();
// Feeds 16-bit mono samples at 16 kHz to the listening recognizer as if
// captured (heard phrases come from the next SRIdle).
void SRFeedSamples(const short* samples, Size count);

namespace velspeech {
// The feedback window while it shows (else null), and its lines (tests).
WindowRef feedbackwindow();
std::vector<std::string> feedbacklines();
} // namespace velspeech
