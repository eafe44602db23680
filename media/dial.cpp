// The "dial" command: touch tones through the sound output, or a command to
// a modem on a serial port, which the main loop closes once the call's time
// has passed (checkdialing).
#include "commands/syscom.h"
#include "foundation/atom.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/fred.h"
#include "foundation/system.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "media/mediaservices.h"
#include "media/sound.h"
#include "platform/clock.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/serial.h"
#include "platform/sound.h"
#include "script/eval.h"
#include "script/operands.h"
#include "state/mainglobals.h"
#include "state/statrec.h"
#include "storage/byteorder.h"
#include "storage/resbyteorder.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

int dialport = -1;
struct termios originalattrs {};

// The dialing log goes to the console when word 17 of the settings asks.
void log(const std::string& line) {
    const Handle stat = mainglobals.stat;
    // A missing or short settings block means no log, instead of a read past its end.
    if (!stat || GetHandleSize(stat) < Size(sizeof(statrec))) return;
    SInt16 word;
    std::memcpy(&word, derefread(stat) + 2 * statSerial, 2);
    if (!word) return;
    std::string text = line;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    (void)WriteToConsole(text.c_str());
}

// The tone resource of a key ('snd ' 130-145), or -1 for a key without one.
int toneid(char key) {
    // The ids run in three groups: '7' gives 137, 'C' gives 142, and '*' and '#' take the last
    // two.
    if (key >= '0' && key <= '9') return 130 + (key - '0');
    if (key >= 'A' && key <= 'D') return 140 + (key - 'A');
    if (key == '*') return 144;
    if (key == '#') return 145;
    return -1;
}

// Lets the clock run while the tone sounds; the sink hears it.
void wait(UInt32 ticks) {
    Delay(ticks, nullptr);
    velsound::pump();
}

// Plays the keys in order and returns 0, or result text 22 when a tone cannot be loaded or played.
// With no sound channel to be had the command still succeeds, silently.
SInt16 tonedial(const std::string& number) {
    if (number.empty()) return 0;
    SndChannelPtr channel = nullptr;
    if (SndNewChannel(&channel, sampledSynth, 0, nullptr)) return 0;
    SInt16 status = 0;
    for (char ch : number) {
        const char key = char(std::toupper(static_cast<unsigned char>(ch)));
        // A comma is a pause of 60 ticks, about one second, with no tone.
        if (key == ',') {
            wait(60);
            continue;
        }
        const int id = toneid(key);
        // Punctuation such as the hyphen in 555-1234 is passed over without a pause.
        if (id < 0) continue;
        Handle tone = GetResource(FOUR_CHAR_CODE("snd "), SInt16(id));
        // The byte order is changed in a private copy, so the resource's own data keeps its stored
        // order. If copying fails, copy becomes null and the test below ends the dialing with text
        // 22.
        Handle copy = tone;
        if (tone && HandToHand(&copy)) copy = Handle();
        if (tone) ReleaseResource(tone);
        Size header = 0;
        if (copy) endianswapsnd2(copy, tonative);
        if (!copy || soundheaderoffset(derefread(copy), GetHandleSize(copy), &header)) {
            if (copy) DisposeHandle(copy);
            status = putresulttext(22);
            break;
        }
        SndCommand c;
        // Quiets the tone before this one, so that keys do not run into each other.
        c.cmd = quietCmd;
        (void)SndDoCommand(channel, &c, true);
        c.cmd = soundCmd;
        c.sound = copy;
        c.header = header;
        OSErr err = SndDoCommand(channel, &c, true);
        c.cmd = bufferCmd;
        if (!err) err = SndDoCommand(channel, &c, true);
        DisposeHandle(copy);  // the buffer command took its samples
        if (err) {
            // Leaves the loop, not the function, so that the channel is still disposed of below.
            status = putresulttext(22);
            break;
        }
        wait(10);
    }
    // The last tone is heard to its end before the channel goes.
    for (int i = 0; i < 120 && SndQueuedFrames(channel) > 0; ++i) wait(1);
    // The wait above gives up after 120 single ticks, about two seconds, so a stalled output
    // cannot hold the command for ever.
    SndDisposeChannel(channel, false);
    return status;
}

// Writes the command to the port, trying up to three times, and leaves the port open on success.
// An attempt counts only when one write takes the whole command; otherwise the port gets its old
// attributes back and errnomodem is returned.
SInt16 modemdial(const std::string& command) {
    const UInt32 control = mainglobals.serialcontrol;
    const std::string path = velserial::finddevice((control & 0x20000) != 0, log);
    if (path.empty()) return errnomodem;
    const int fd = velserial::openport(path, control, &originalattrs, log);
    if (fd < 0) return errnomodem;
    bool written = false;
    for (int attempt = 1; attempt <= 3 && !written; ++attempt) {
        log("Dialing Modem: Attempt #" + std::to_string(attempt) + "...\n");
        const ssize_t n = write(fd, command.data(), command.size());
        if (n < 0) {
            log(std::string("Error writing to device - ") + std::strerror(errno) + "(" + std::to_string(errno) +
                ").\n");
            continue;
        }
        Str255 shown{};
        // The length byte of a Str255 holds at most 255, so a longer command is shortened in the
        // log only.
        shown[0] = UInt8(std::min<size_t>(command.size(), 255));
        std::memcpy(shown + 1, command.data(), shown[0]);
        log("Wrote " + std::to_string(n) + " bytes: \"" + LogString(shown) + "\"\n");
        written = size_t(n) == command.size();
    }
    if (!written) {
        velserial::closeport(fd, originalattrs, log);
        return errnomodem;
    }
    dialport = fd;
    const UInt32 commas = UInt32(std::count(command.begin(), command.end(), ','));
    // The time to hang up allows 120 ticks for each comma: "9,,555" adds 240 ticks, about four
    // seconds, to the set dialing time.
    mainglobals.dialing = TickCount() + UInt32(mainglobals.dialingtime) + 120 * commas;
    return 0;
}

// Gives an empty string when the value cannot be converted to text.
std::string texttostring(fred* value) {
    Handle h{};
    if (fredtonewh(value, &h)) return {};
    std::string s(reinterpret_cast<const char*>(derefread(h)), size_t(GetHandleSize(h)));
    DisposeHandle(h);
    return s;
}

} // namespace

SInt16 comdial(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    atom* a = atoms + 1;
    fred number{};
    SInt32 used = 0;
    if (SInt16 err = expression(path, a, text, vars, &used, &number)) return err;
    std::string digits = texttostring(&number);
    disposfred(&number);
    a += used;
    if (atend(a->token)) {
        // The limit of 255 characters applies to tones only; the modem gets the whole number.
        digits.resize(std::min<size_t>(digits.size(), 255));
        return tonedial(digits);
    }
    if (a->token != tkwith || a[1].token != tkmodem) return errsyntax;
    a += 2;
    std::string command;
    if (!atend(a->token)) {
        fred value{};
        if (SInt16 err = expression(path, a, text, vars, &used, &value)) return err;
        command = texttostring(&value);
        disposfred(&value);
        a += used;
        if (!atend(a->token)) return errsyntax;
    } else {
        // Without an expression after "with modem", item 2 of string list 1005 is the command's
        // beginning.
        Str255 s{};
        GetIndString(s, 1005, 2);
        command.assign(reinterpret_cast<const char*>(s + 1), s[0]);
    }
    // The number goes last: "ATDT" with 5551234 becomes ATDT5551234, and bit 0x10000 of the serial
    // settings adds a return.
    command += digits;
    if (mainglobals.serialcontrol & 0x10000) command += '\r';
    // The earlier port must be closed first, because modemdial overwrites both dialport and the
    // saved attributes needed to restore it.
    if (mainglobals.dialing) checkdialing(1, TickCount());  // one call at a time
    return modemdial(command);
}

void checkdialing(SInt16 force, UInt32 now) {
    if (!mainglobals.dialing) return;
    // The signed difference stays right when the tick counter wraps: with the end at 100 and now
    // at 0xFFFFFFF0 it is -116, so the call goes on.
    if (!force && SInt32(now - mainglobals.dialing) < 0) return;
    if (dialport >= 0) velserial::closeport(dialport, originalattrs, log);
    dialport = -1;
    mainglobals.dialing = 0;
}
