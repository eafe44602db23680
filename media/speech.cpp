// The speech queue of "say", the functions of speech and listening, and
// speech recognition for scripts.
//
// Requests wait in mainglobals.speechchan until nothing speaks; the idle
// step starts one, and drops it once the channel has gone quiet. Heard
// phrases come from the recogniser's idle call and reach the current card as
// "speechHeard".
#include "media/speech.h"

#include "commands/mediacommands.h"
#include "commands/sysinfo.h"
#include "foundation/atom.h"
#include "foundation/callbacks.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/fred.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "media/mediaservices.h"
#include "media/sound.h"
#include "platform/appleevents.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/speech.h"
#include "script/operands.h"
#include "script/path.h"
#include "state/mainglobals.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One request of the queue, kept in the handle mainglobals.speechchan.
struct speechrequest {
    VoiceSpec voice;
    // 0 until startrequest opens it; removerequest disposes of it only when it is set.
    SpeechChannel channel;
    // A private copy of the words, owned by the request until removerequest frees it.
    Handle text;
    // 1 from queueing until checkspeech tries to start the request.
    SInt16 pending;
    // Set when the start is tried. It marks the request that checkspeech may drop once all is
    // quiet and that a plain stop removes.
    SInt16 started;
    // 16.16 fixed point; 0 leaves the channel's own rate, and the same holds for pitch.
    Fixed rate;
    Fixed pitch;
    OSType mode;
};

// The records lie end to end in the handle, so its size gives their number; no handle yet means an
// empty queue.
Size requestcount() {
    const Handle h = mainglobals.speechchan;
    return h ? GetHandleSize(h) / Size(sizeof(speechrequest)) : 0;
}

// Returns a copy, so a change to it reaches the queue only through writerequest. The index must be
// below requestcount, as nothing is checked here.
speechrequest readrequest(Size i) {
    speechrequest r;
    std::memcpy(&r, derefread(mainglobals.speechchan) + i * Size(sizeof r), sizeof r);
    return r;
}

void writerequest(Size i, const speechrequest& r) {
    std::memcpy(deref(mainglobals.speechchan) + i * Size(sizeof r), &r, sizeof r);
}

// Disposes of the request's channel and text and takes it out of the queue.
void removerequest(Size i) {
    // Copied out first, because the move below overwrites the record.
    const speechrequest r = readrequest(i);
    // The channel goes before the text, since SpeakBuffer was given the text's own bytes.
    if (r.channel) (void)DisposeSpeechChannel(r.channel);
    if (r.text) DisposeHandle(r.text);
    const Size n = requestcount();
    UInt8* base = deref(mainglobals.speechchan);
    // Closes the gap: removing record 0 of 3 moves two records down, and removing the last moves
    // no bytes. The handle shrinks only afterwards, so nothing still needed is cut off.
    std::memmove(base + i * Size(sizeof r), base + (i + 1) * Size(sizeof r), size_t((n - i - 1) * Size(sizeof r)));
    SetHandleSize(mainglobals.speechchan, (n - 1) * Size(sizeof r));
    // The count that updateplaying and checksound test has to follow the records; it is kept from
    // going below 0.
    mainglobals.speechqueue = SInt16(std::max<Size>(0, mainglobals.speechqueue - 1));
}

std::string pascal(const UInt8* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

bool sameignoringcase(const std::string& a, const std::string& b) {
    // The sizes are compared first because std::equal reads as many characters of b as a has. The
    // casts are needed because tolower does not accept negative values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Starts the request: its channel, rate, pitch and input mode, then the
// speaking itself. false when any of them fails.
bool startrequest(speechrequest& r) {
    // On a later failure the channel stays in r; the caller stores r back, and removerequest then
    // disposes of it.
    if (NewSpeechChannel(&r.voice, &r.channel)) return false;
    if (r.rate && SetSpeechRate(r.channel, r.rate)) return false;
    if (r.pitch && SetSpeechPitch(r.channel, r.pitch)) return false;
    if (SetSpeechInfo(r.channel, soInputMode, &r.mode)) return false;
    return SpeakBuffer(r.channel, derefread(r.text), GetHandleSize(r.text), 0) == noErr;
}

} // namespace

bool speechavailable() {
    // Only synthOpenFailed counts as no speech here. Any other error of CountVoices lets the
    // command go on, and sayfred then finds no voice and answers with result text 44.
    SInt16 count = 0;
    return mainglobals.hasspeech && CountVoices(&count) != synthOpenFailed;
}

// Picks a voice and appends a request to the queue without speaking. The text is copied first, so
// the caller keeps and disposes of its own value.
SInt16 sayfred(fred* text, SInt16 gender, ConstStr255Param voicename, Fixed rate, Fixed pitch, OSType mode) {
    Handle copy{};
    if (SInt16 err = fredtonewh(text, &copy)) return err;
    SInt16 count = 0;
    VoiceSpec chosen{};
    bool found = false;
    if (CountVoices(&count) == noErr) {
        const std::string wanted = voicename ? pascal(voicename) : std::string();
        for (SInt16 i = 1; i <= count && !found; ++i) {
            VoiceSpec v;
            VoiceDescription d;
            // A voice that cannot be read ends the search, so the ones after it are not
            // considered.
            if (GetIndVoice(i, &v) || GetVoiceDescription(&v, &d)) break;
            // A given name decides alone, whatever the gender; with an empty name the first voice
            // of the wanted gender is taken.
            if (wanted.empty() ? d.gender == gender : sameignoringcase(pascal(d.name), wanted)) {
                chosen = v;
                found = true;
            }
        }
    }
    if (!found) {
        DisposeHandle(copy);
        return putresulttext(44);
    }
    // The queue's handle is made on first use and then kept, even when the queue runs empty.
    if (!mainglobals.speechchan) mainglobals.speechchan = NewHandle(0);
    if (!mainglobals.speechchan) {
        DisposeHandle(copy);
        return errnomemory;
    }
    // Starts out pending, with no channel. The copy belongs to the request once it is written
    // below; until then each failing exit disposes of it.
    const speechrequest r{chosen, 0, copy, 1, 0, rate, pitch, mode};
    const Size n = requestcount();
    // The queue grows before anything is written or counted, so a failed growth adds neither a
    // record nor a count.
    SetHandleSize(mainglobals.speechchan, (n + 1) * Size(sizeof r));
    if (MemError()) {
        DisposeHandle(copy);
        return errnomemory;
    }
    writerequest(n, r);
    ++mainglobals.speechqueue;
    // The sound idle step starts the request: it runs while anything plays.
    updateplaying();
    return 0;
}

// One idle step of the queue. A request goes from pending to started when the system is quiet, and
// is removed at a later quiet moment. The busy test covers the whole system, so speech from
// elsewhere also holds requests back.
void checkspeech() {
    if (!mainglobals.speechchan || requestcount() == 0) return;
    for (Size i = 0; i < requestcount(); ++i) {
        speechrequest r = readrequest(i);
        if (r.started && SpeechBusySystemWide() == 0) {
            // The removal shifts the records behind this index, so the step ends here; the next
            // request starts on a following call.
            removerequest(i);
            return;
        }
        if (r.pending && SpeechBusySystemWide() == 0) {
            r.pending = 0;
            r.started = 1;
            const bool ok = startrequest(r);
            // Stored even when the start failed: the channel opened in the local copy must be in
            // the queue for removerequest to find it.
            writerequest(i, r);
            if (!ok) {
                removerequest(i);
                return;
            }
        }
    }
}

void stopspeech(SInt16 all) {
    // Runs from the end so that each removal shifts only records already visited. Going forward,
    // the record after a removed one would be skipped.
    for (Size i = requestcount(); i-- > 0;) {
        const speechrequest r = readrequest(i);
        if (all || r.started) removerequest(i);
    }
    updateplaying();
}

// --- functions ------------------------------------------------------------------------

namespace {

// Passes the text through a handle with its explicit size, and disposes of that handle whether or
// not the value could be made.
SInt16 textvalue(const std::string& s, fred* value) {
    Handle h{};
    if (PtrToHand(s.data(), &h, Size(s.size()))) return errnomemory;
    const SInt16 err = handtonewfred(h, value);
    DisposeHandle(h);
    return err;
}

// The voices one a line; without text-to-speech (none started, or its
// synthesizer cannot start here) empty, with result text 43.
SInt16 voicesvalue(fred* value) {
    SInt16 count = 0;
    // Stricter than speechavailable: any error of CountVoices counts as no voices here.
    if (!mainglobals.hasspeech || CountVoices(&count) != noErr) {
        if (SInt16 err = putresulttext(43)) return err;
        return textonewfred("", value);
    }
    std::string lines;
    for (SInt16 i = 1; i <= count; ++i) {
        VoiceSpec v;
        VoiceDescription d;
        // An unreadable voice ends the list, which keeps the names gathered so far.
        if (GetIndVoice(i, &v) || GetVoiceDescription(&v, &d)) break;
        if (i > 1) lines += '\r';
        lines += pascal(d.name);
    }
    return textvalue(lines, value);
}

} // namespace

SInt16 zerospeech(const zerocall& call, fred* value) {
    switch (call.word) {
    case tkvoices: return voicesvalue(value);
    case tkspeechbusy:
        // Runs the queue first so that a request that has just finished is not counted. The answer
        // is the number of requests, the speaking one included, not just 0 or 1.
        checkspeech();
        return longtonewfred(mainglobals.hasspeech ? mainglobals.speechqueue : 0, value);
    case tkrecogstate: {
        std::string state;
        if (SInt16 err = getrecogstate(&state)) return err;
        return textvalue(state, value);
    }
    case tksounddevices: {
        Handle lines = NewHandle(0);
        if (!lines) return errnomemory;
        SInt16 err = buildevices(lines);
        // The lines are copied into a string of the handle's size, so the handle can be disposed
        // of on success and on failure alike.
        if (!err) err = textvalue(std::string(reinterpret_cast<const char*>(derefread(lines)), size_t(GetHandleSize(lines))), value);
        DisposeHandle(lines);
        return err;
    }
    default: return textonewfred("", value);
    }
}

// --- recognition ------------------------------------------------------------------------

namespace {

// Shared by the first model and by those setphrases makes.
const std::string modelname = "<Velmora Speech Recognizer>";

// Installing and removing the handler must name the same procedure, so both take it from here.
AEEventHandlerProcPtr speechdoneproc() { return procof<callbacks::speechdone>(); }

// Takes back a partly finished opening, in the reverse order of its making. An id of 0 means that
// step was not reached and is passed over.
void undoopen(SRRecognitionSystem system, SRRecognizer recognizer, bool installed) {
    if (installed) (void)AERemoveEventHandler(kAESpeechSuite, kAESpeechDone, speechdoneproc(), false);
    if (recognizer) (void)SRReleaseObject(recognizer);
    if (system) (void)SRCloseRecognitionSystem(system);
    mainglobals.recognizer = 0;
    mainglobals.recogsystem = 0;
}

} // namespace

bool recognitionavailable() { return mainglobals.hasrecog && velspeech::recognitionavailable(); }

// Answers 1 when the recognizer is ready, else 0 with result text 60 (not available) or 61 (a step
// failed).
SInt16 initspeechrecog() {
    if (!recognitionavailable()) {
        (void)putresulttext(60);
        return 0;
    }
    SRRecognitionSystem system = 0;
    SRRecognizer recognizer = 0;
    SRLanguageModel model = 0;
    bool installed = false;
    // With allowListeningModes the user's listening method and the feedback
    // window apply; without, the recognizer hears everything while it listens.
    const SInt16 modes = mainglobals.allowlistenmodes ? kHasFeedbackHasListenModes : kNoFeedbackNoListenModes;
    // Each step needs the ids made before it, so the chain stops at the first failure. The
    // handler's success is noted on the way, because undoopen must remove it only if it was
    // installed.
    bool ok = SROpenRecognitionSystem(&system) == noErr &&
              SRSetProperty(system, kSRFeedbackAndListeningModes, &modes, sizeof modes) == noErr &&
              SRNewRecognizer(system, &recognizer) == noErr &&
              (installed = AEInstallEventHandler(kAESpeechSuite, kAESpeechDone, speechdoneproc(), 0, false) == noErr) &&
              SRNewLanguageModel(system, &model, modelname) == noErr &&
              SRAddText(model, "close all windows") == noErr && SRSetLanguageModel(recognizer, model) == noErr;
    // Released on success as well: this reference belongs to the function, and the model has been
    // handed to the recognizer by then.
    if (model) (void)SRReleaseObject(model);
    if (!ok) {
        undoopen(system, recognizer, installed);
        (void)putresulttext(61);
        return 0;
    }
    mainglobals.recogsystem = system;
    mainglobals.recognizer = recognizer;
    // The recognizer is ready but silent; comlisten turns listening on.
    mainglobals.listening = 0;
    updateplaying();
    return 1;
}

// Goes from the inside out: listening stops, the recognizer is released, then the system is
// closed. Answers 1 only when the system was open and closed without error.
SInt16 closespeechrecog() {
    if (!recognitionavailable()) {
        (void)putresulttext(60);
        return 0;
    }
    if (mainglobals.recognizer) {
        const OSErr err = SRStopListening(mainglobals.recognizer);
        // Not listening is what was wanted, so that error passes. Any other leaves the recognizer
        // and the flag as they were, and a later call can try again.
        if (err && err != kSRNotListening) return 0;
        mainglobals.listening = 0;
        updateplaying();
        if (SRReleaseObject(mainglobals.recognizer)) return 0;
        mainglobals.recognizer = 0;
    }
    // The global is cleared before the close, so it holds no system id even if closing fails.
    const SRRecognitionSystem system = mainglobals.recogsystem;
    mainglobals.recogsystem = 0;
    return system && SRCloseRecognitionSystem(system) == noErr ? 1 : 0;
}

// Builds a new model beside the one in use and hands it over only after each line was accepted. An
// error before that leaves the old phrases in force.
SInt16 setphrases(fred* value) {
    if (!recognitionavailable()) return putresulttext(60);
    const SRRecognizer recognizer = mainglobals.recognizer;
    // The flag stays set while the recognizer pauses; restart reads it to know whether to resume,
    // and runs on each way out from here.
    if (mainglobals.listening) (void)SRStopListening(recognizer);
    auto restart = [&] {
        if (mainglobals.listening) (void)SRStartListening(recognizer);
    };
    SRLanguageModel model = 0;
    if (SRNewLanguageModel(mainglobals.recogsystem, &model, modelname)) {
        restart();
        return putresulttext(62);
    }
    Handle text{};
    if (SInt16 err = fredtonewh(value, &text)) {
        (void)SRReleaseObject(model);
        restart();
        return err;
    }
    const std::string all(reinterpret_cast<const char*>(derefread(text)), size_t(GetHandleSize(text)));
    DisposeHandle(text);
    size_t at = 0;
    // Splits at returns: "a\rb" gives a from 0 and b from 2, then at becomes 4 and passes the size
    // of 3. An empty text makes one empty line, which is skipped.
    while (at <= all.size()) {
        size_t end = all.find('\r', at);
        if (end == std::string::npos) end = all.size();
        const std::string line = all.substr(at, end - at);
        at = end + 1;
        if (line.empty()) continue;
        SInt16 item = 0;
        // A phrase of more than 255 bytes gets its own result text, 14; a phrase the model refuses
        // gives 62. Either one abandons the whole new model.
        if (line.size() > 255)
            item = 14;
        else if (SRAddText(model, line))
            item = 62;
        if (item) {
            (void)SRReleaseObject(model);
            restart();
            return putresulttext(item);
        }
    }
    const OSErr err = SRSetLanguageModel(recognizer, model);
    (void)SRReleaseObject(model);
    restart();
    return err ? putresulttext(62) : 0;
}

void buildphrases(Handle* out) {
    *out = NewHandle(0);
    // Without a usable recognizer the caller still gets a handle, an empty one; a handle of 0 is
    // left to mean no memory.
    if (!*out || !mainglobals.allowrecog || !mainglobals.recognizer) return;
    std::vector<std::string> phrases;
    if (SRGetLanguageModelPhrases(mainglobals.recognizer, &phrases)) return;
    std::string lines;
    for (size_t i = 0; i < phrases.size(); ++i) {
        // The return stands between phrases only, so the list does not end with one and setphrases
        // can read it back.
        if (i) lines += '\r';
        lines += phrases[i].substr(0, 255);
    }
    // The handle is given up on failure, so the caller sees 0 rather than an empty list.
    if (PtrAndHand(lines.data(), *out, Size(lines.size()))) {
        DisposeHandle(*out);
        *out = Handle();
    }
}

SInt16 phrasestonewfred(fred* f) {
    Handle h;
    buildphrases(&h);
    if (!h) return errnomemory;
    // The handle is passed on to the value, so it is not disposed of here as it is in textvalue.
    ownhandle(f, h);
    return 0;
}

// Handles both the start and the stop form: any first word other than start is taken as stop.
SInt16 comlisten(hier*, atom* atoms, const UInt8*, Handle) {
    const bool start = atoms[0].token == tkstart;
    if (atoms[1].token != tklistening) return errsyntax;
    if (!atend(atoms[2].token)) return errextrawords;
    if (!mainglobals.allowrecog || !mainglobals.recognizer) return putresulttext(63);
    // Asking for the state already held calls nothing and still succeeds.
    if (start && !mainglobals.listening) {
        const OSErr err = SRStartListening(mainglobals.recognizer);
        // Already listening counts as success and brings the flag back in step. Another error
        // leaves the flag as it was, and the command still returns 0.
        if (err == noErr || err == kSRAlreadyListening) mainglobals.listening = 1;
    } else if (!start && mainglobals.listening) {
        const OSErr err = SRStopListening(mainglobals.recognizer);
        if (err == noErr || err == kSRNotListening) mainglobals.listening = 0;
    }
    // While it listens the idle step reads the capture device.
    updateplaying();
    return 0;
}

// Chooses the text by number: the first condition that fails gives 1, 2 or 3, and a listening
// recognizer is described by its status bits. No bit set, or a failed status call, gives
// "unknown".
SInt16 getrecogstate(std::string* text) {
    SInt16 item = 0;
    if (!recognitionavailable())
        item = 1;
    else if (!mainglobals.allowrecog || !mainglobals.recognizer)
        item = 2;
    else if (!mainglobals.listening)
        item = 3;
    else {
        UInt32 status = 0;
        if (SRGetRecognizerStatus(mainglobals.recognizer, &status) == noErr)
            for (int bit = 0; bit <= 4; ++bit)
                if (status & (1u << bit)) {
                    // The lowest set bit wins: bit 0 gives 5 and bit 4 gives 9; with bits 1 and 3
                    // both set the answer is 6.
                    item = SInt16(5 + bit);
                    break;
                }
    }
    if (!item) {
        *text = "unknown";
        return 0;
    }
    Str255 s{};
    GetIndString(s, 1008, item);
    *text = pascal(s);
    return 0;
}

// Turns a finished recognition into a message for the current card. A status other than 0 carries
// no phrase and ends without a message or an error.
OSErr speechdone(const AppleEvent* event, AppleEvent*, SRefCon) {
    SInt16 status = 0;
    DescType type = 0;
    Size got = 0;
    if (OSErr err = AEGetParamPtr(event, keySRSpeechStatus, typeSInt16, &type, &status, sizeof status, &got))
        return err;
    if (status != 0) return noErr;
    SRRecognitionResult result = 0;
    if (OSErr err = AEGetParamPtr(event, keySRSpeechResult, typeSRSpeechResult, &type, &result, sizeof result, &got))
        return err;
    char text[255];
    // Goes in as the room in the buffer and comes back as the length of the phrase; the text has
    // no closing zero, so the loop below relies on this length.
    Size length = sizeof text;
    // An id that names no result (another program's event) sends nothing.
    if (OSErr err = SRGetProperty(result, kSRTEXTFormat, text, &length)) return err;
    // A quote inside the phrase would end the literal early: it goes in as
    // the constant quote, so the handler receives the phrase unchanged.
    std::string message = "speechHeard \"";
    // For the phrase say "hi" the message becomes speechHeard "say " & quote & "hi" & quote & "",
    // with an empty literal at the end.
    for (Size i = 0; i < length; ++i) {
        if (text[i] == '"')
            message += "\" & quote & \"";
        else
            message += text[i];
    }
    message += '"';
    (void)SRReleaseObject(result);
    Handle h{};
    // The message can pass 255 bytes, since the phrase alone may fill the buffer and each quote
    // grows, so it travels in a handle rather than a Pascal string.
    if (PtrToHand(message.data(), &h, Size(message.size()))) return errnomemory;
    const OSErr err = cardsendlong(h, 0, mainglobals.curwind.window);
    DisposeHandle(h);
    return err;
}

void checkrecognition() {
    // Phrases are not returned here: they arrive through speechdone, the handler installed by
    // initspeechrecog.
    if (!mainglobals.recognizer) return;
    SRIdle();
}
