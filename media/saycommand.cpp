// The say command: speech requests with their voice, rate, pitch and input
// mode, and the stopping of speech.
#include "commands/mediacommands.h"
#include "commands/putting.h"
#include "commands/syscom.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/nomemory.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "media/mediaservices.h"
#include "media/speech.h"
#include "platform/dialogs.h"
#include "platform/memory.h"
#include "platform/speech.h"
#include "script/chunks.h"
#include "script/eval.h"
#include "script/objread.h"
#include "script/operands.h"
#include "state/mainglobals.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The system's error number as the first parameter of the error text: 154.
SInt16 phonemesfailed(OSErr err) {
    const std::string number = std::to_string(err);
    // A Pascal string needs its length in the first byte: error -241 is stored as 4 followed by
    // the four characters.
    Str255 reason{};
    reason[0] = UInt8(number.size());
    std::memcpy(reason + 1, number.data(), number.size());
    ParamText(reason, nullptr, nullptr, nullptr);
    return errnophonemes;
}

// say text into container: the phonemes of the text, by the first voice.
SInt16 sayinto(hier* path, atom* atoms, const UInt8* text, Handle vars, fred* said) {
    Handle words{};
    if (SInt16 err = fredtotexthand(said, &words)) return err;
    HandleGuard held(words);
    // Zero bytes at the end of the words are not part of the text to convert, so only the length
    // is shortened; the handle keeps its size.
    Size length = GetHandleSize(words);
    while (length > 0 && derefread(words)[length - 1] == 0) --length;
    // Asks for three bytes per byte of text before the container is looked up or a channel opened.
    // The product is taken in 64 bits so that a long text cannot overflow it.
    if (nomemory(3 * std::int64_t(length))) return errnomemory;
    objread r{};
    SInt32 used = 0;
    // Once destination has succeeded, r has to be given back: each error return below calls
    // writeobj, and on success pututil receives it.
    if (SInt16 err = destination(path, atoms, text, vars, &used, &r, 1, 0)) return err;
    if (!atend(atoms[used].token)) {
        writeobj(&r);
        return errextrawords;
    }
    VoiceSpec voice;
    SpeechChannel channel{};
    std::string phonemes;
    OSErr err = GetIndVoice(1, &voice);
    // Each step runs only if the one before it succeeded, so err holds the first failure and a
    // channel is disposed of only if it was opened.
    if (!err) err = NewSpeechChannel(&voice, &channel);
    if (!err) {
        err = TextToPhonemes(channel, derefread(words), length, &phonemes);
        const OSErr closed = DisposeSpeechChannel(channel);
        // The channel is closed even after a failed conversion, but an error from closing counts
        // only when the conversion itself worked.
        if (!err) err = closed;
    }
    if (err) {
        writeobj(&r);
        return phonemesfailed(err);
    }
    fred value{};
    if (SInt16 e = charstonewfred(phonemes.data(), UInt32(phonemes.size()), &value)) {
        writeobj(&r);
        return e;
    }
    return pututil(&r, &value, putinto);
}

} // namespace

SInt16 comsay(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    // Without speech the script is not stopped: the reason goes into the result and the command
    // succeeds, unless the result cannot be stored.
    if (!speechavailable()) return stringtohand(resultstr(resultnospeech), mainglobals.result) ? errnomemory : 0;
    atom* a = atoms + 1;
    // Plain "stop" passes 0, which removes only requests already started; "stop all" passes 1 and
    // empties the queue.
    if (a->token == tkstop) {
        ++a;
        const bool all = a->token == tkall;
        if (all) ++a;
        if (!atend(a->token)) return errextrawords;
        stopspeech(all ? 1 : 0);
        return 0;
    }
    fred said{};
    SInt32 used = 0;
    if (SInt16 err = expression(path, a, text, vars, &used, &said)) return err;
    a += used;
    // This form has to follow the expression directly. It speaks nothing and takes no voice, rate
    // or pitch, since sayinto accepts no words after the container.
    if (a->token == tkinto) {
        const SInt16 status = sayinto(path, a + 1, text, vars, &said);
        disposfred(&said);
        return status;
    }
    // With no "with" clause sayfred looks for the first voice of gender 2, because the name is
    // empty. A rate or pitch left at 0 is not set on the channel.
    SInt16 gender = 2;
    Str255 voice;
    voice[0] = 0;
    SInt32 rate = 0, pitch = 0;
    OSType mode = FOUR_CHAR_CODE("TEXT");
    SInt16 status = 0;
    // The clauses may come in any order, and a repeated one replaces the earlier value. The first
    // error ends the loop and nothing is queued.
    while (!status && !atend(a->token)) {
        const int t = a->token;
        if (t == tkpitch) {
            SInt32 n = 0;
            status = exprlong(path, a + 1, text, vars, &used, &n);
            // Held to 1 to 98: a given 0 becomes 1, so it is not mistaken for a pitch left out.
            pitch = std::clamp<SInt32>(n, 1, 98);
            a += 1 + used;
        } else if (t == tkat) {
            SInt32 n = 0;
            status = exprlong(path, a + 1, text, vars, &used, &n);
            rate = std::clamp<SInt32>(n, 5, 1000);
            a += 1 + used;
            // Leaves before the unit is looked at, since its checks could replace this error with
            // their own.
            if (status) break;
            // The unit may be "wpm", "words per minute" or missing; the number means the same in
            // each case.
            if (a->token == tkwpm) {
                ++a;
            } else if (a->token == tkwords) {
                if ((++a)->token != tkper) status = errnoper;
                else if ((++a)->token != tkminute) status = errnominute;
                else ++a;
            }
        } else if (t == tkusing) {
            ++a;
            if (a->token == tktext) mode = FOUR_CHAR_CODE("TEXT");
            else if (a->token == tkphonemes) mode = FOUR_CHAR_CODE("PHON");
            else status = errnousing;
            ++a;
        } else if (t == tkwith) {
            ++a;
            if (a->token == tkmale || a->token == tkneuter || a->token == tkfemale) {
                // The numbers are those compared with the gender in a voice's description: 0
                // neuter, 1 male, 2 female.
                gender = a->token == tkmale ? 1 : a->token == tkneuter ? 0 : 2;
                ++a;
            } else {
                std::string name;
                status = exprname(path, a, text, vars, &used, &name);
                a += used;
                // A voice name that is not empty makes sayfred ignore the gender. It is cut to 255
                // bytes, the most a Pascal string holds.
                voice[0] = UInt8(std::min<std::size_t>(name.size(), 255));
                std::memcpy(voice + 1, name.data(), voice[0]);
            }
            if (a->token == tkvoice) ++a;
        } else {
            status = errsyntax;
        }
    }
    // Fixed keeps the whole part in the upper 16 bits, so a rate of 200 becomes 0x00C80000. The
    // limit of 1000 fits there.
    if (!status) status = sayfred(&said, gender, voice, Fixed(rate) << 16, Fixed(pitch) << 16, mode);
    disposfred(&said);
    return status;
}

