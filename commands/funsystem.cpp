// diskSpace and version, exists, hasMemory and shell.
#include "commands/funforms.h"
#include "commands/sysfun.h"
#include "externals/launching.h"
#include "files/locate.h"
#include "files/paths.h"
#include "foundation/atom.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/eventqueue.h"
#include "foundation/nomemory.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "foundation/variables.h"
#include "foundation/version.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/textutils.h"
#include "render/renderservices.h"
#include "script/eval.h"
#include "script/hier.h"
#include "script/objread.h"
#include "script/operands.h"
#include "state/mainglobals.h"
#include "storage/star.h"
#include "storage/vir.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Carries out the functions that ask about the system around the player: free disk space and
// version, whether a thing exists, whether memory suffices, and the output of a shell command.
// Each fun method gets the atoms from the function's own word on, parses its operand itself,
// stores in count how many atoms it used and leaves the answer in value. Operands are read through
// scanobj, readobj or expression, and what those hand out is given back before the method goes on.
// The shell function also keeps events flowing while it waits, through queuearrivals and
// pipereader.
SInt16 answertext(const std::string& s, fred* value) { return charstonewfred(s.data(), UInt32(s.size()), value); }

// Copies the bytes out, so the fred can be disposed of right after the call. Zero bytes at the end
// are dropped while those inside the text stay, and a negative length counts as empty.
std::string valuetext(fred* v) {
    SInt32 n = 0;
    const UInt8* p = fredbytes(v, &n);
    std::string s(reinterpret_cast<const char*>(p), std::size_t(std::max<SInt32>(n, 0)));
    while (!s.empty() && s.back() == '\0') s.pop_back();
    return s;
}

std::string versionanswer(bool restricted, bool project, UInt32 format) {
    std::string s = restricted ? "Plugin " : "Velmora ";
    if (project) {
        char text[32];
        // The upper 16 bits are the major number and the lower 16 the minor, so 0x00030002 reads
        // "3.2". The lower half is taken as signed.
        std::snprintf(text, sizeof text, "%d.%d", int(format >> 16), int(SInt16(format & 0xFFFF)));
        return s + text;
    }
    return s + (restricted ? std::string("1.0") : std::string(velmoraversion) + " Player");
}

// What arrives while the shell waits for its command: each event is put on
// the internal queue as it comes, where the platform's own handlers (the
// wheel, contextual clicks) put theirs, so that the main loop takes them all
// later in the order they came. What one look brought in goes on together
// (a click's press and release). Updates are made, not arriving, and the
// internal queue's own wake-ups stay behind.
void queuearrivals(UInt32 sleep) {
    constexpr EventMask arriving = EventMask(everyEvent & ~updateMask);
    EventRecord event;
    // Only this first look may wait, for at most sleep ticks. The loop then drains with
    // GetNextEvent, which does not wait, so one call costs a single sleep however many events come
    // in.
    bool took = WaitNextEvent(arriving, &event, sleep, RgnHandle{});
    while (took && event.what != nullEvent) {
        if (event.what != keyUp || event.message != internalqueuewakeup)
            (void)PostEventToInternalQueue(&event);  // a node that cannot be had drops the event
        took = GetNextEvent(arriving, &event);
    }
}

// The output of a command the shell runs, read as a blocking read of a
// whole buffer reads it (until the buffer is full, the output ends or a read
// fails), but waiting in slices that take in what arrives meanwhile
// (queuearrivals) and answer what other programs ask of the player: the
// command may itself ask for the clipboard the player holds, and would wait
// for the player as the player waits for it.
struct pipereader {
    int fd;
    bool ended = false;

    // Returns the bytes gathered, which may be fewer than size. A result of 0 can mean the end or
    // a failure, and ended tells them apart. It stays set, so later calls return 0 at once without
    // touching the descriptor.
    std::size_t read(char* buffer, std::size_t size) {
        std::size_t got = 0;
        while (got < size && !ended) {
            pollfd p{fd, POLLIN, 0};
            // Waits at most 20 milliseconds, so events are taken in about 50 times a second while
            // the command is silent.
            const int ready = ::poll(&p, 1, 20);
            if (ready == 0) {
                queuearrivals(0);
                continue;
            }
            if (ready < 0) break;  // a signal: the read fails, as a blocking one would
            const ssize_t n = ::read(fd, buffer + got, size - got);
            if (n < 0) break;
            if (n == 0) ended = true;
            got += std::size_t(n > 0 ? n : 0);
        }
        return got;
    }
};

} // namespace

// Serves both diskSpace and version, told apart by word. The first part only works out where an
// object reference would begin and whether a closing parenthesis is due. With a reference the
// answer concerns the named project, without one the current project's volume or the program's own
// version.
SInt16 fundisk(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    const bool the = atoms[0].token == tkthe;
    const int word = atoms[the ? 1 : 0].token;
    SInt32 c = 0;
    bool reference = false, paren = false;
    if (the) {
        // After "the" a parenthesis is refused. In "the F of x" the object begins at atom 3, while
        // plain "the F" uses up 2 atoms.
        if (atoms[2].token == tkleftparen) return errbadparen;
        reference = atoms[2].token == tkof;
        c = reference ? 3 : 2;
    } else if (atoms[1].token == tkleftparen) {
        if (atoms[2].token == tkrightparen) {
            c = 3;
        } else {
            c = 2;
            reference = paren = true;
        }
    } else if (atoms[1].token == tkof) {
        c = 2;
        reference = true;
    } else {
        c = 1;
        reference = paren = true;
    }
    starfile* project = mainglobals.curwind.proj;
    bool named = false;
    UInt32 format = 0;
    if (reference) {
        objread ref{};
        SInt32 used = 0;
        if (SInt16 err = scanobj(path, atoms + c, text, vars, &used, &ref)) return err;
        if (ref.kind != objproj) {
            writeobj(&ref);
            return errsyntax;
        }
        project = ref.location.proj;
        named = true;
        // The version and the volume are copied out before writeobj takes the reference back, and
        // the project pointer is not used after that. A null project gives 0 for both.
        format = project ? project->head.version : 0;
        const SInt16 volume = project ? project->vrefnum : 0;
        writeobj(&ref);
        c += used;
        if (paren) {
            if (atoms[c].token != tkrightparen) return errnoclose;
            ++c;
        }
        *count = c;
        if (word == tkversion) return answertext(versionanswer(mainglobals.curwind.plugin, true, format), value);
        FSVolumeInfo info{};
        if (FSGetVolumeInfo(volume, 0, nullptr, kFSVolInfoSizes, &info, nullptr, nullptr)) return errfilesystem;
        // The division is done on whole numbers before the conversion, so the answer is in full
        // kilobytes: 1048575 free bytes give 1023.
        return doubletonewfred(double(info.freeBytes / 1024), value);
    }
    *count = c;
    // Here named is false and format is 0, so the version answered is the program's and not a
    // project's.
    if (word == tkversion) return answertext(versionanswer(mainglobals.curwind.plugin, named, format), value);
    FSVolumeInfo info{};
    if (FSGetVolumeInfo(project ? project->vrefnum : -1, 0, nullptr, kFSVolInfoSizes, &info, nullptr, nullptr))
        return errfilesystem;
    return doubletonewfred(double(info.freeBytes / 1024), value);
}

// Tries three readings in turn: a file or folder path, an object reference, then the name of a
// variable. Failing to find the thing answers false, while malformed syntax returns an error.
SInt16 funexists(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    if (atoms[1].token != tkleftparen) return errnoparen;
    SInt32 c = 2;
    if (atoms[2].token == tkfile || atoms[2].token == tkfolder) {
        const bool folder = atoms[2].token == tkfolder;
        c = 4;
        fred v{};
        SInt32 used = 0;
        if (SInt16 err = expression(path, atoms + c, text, vars, &used, &v)) return err;
        c += used;
        const std::string p = valuetext(&v);
        disposfred(&v);
        if (atoms[c].token != tkrightparen) return errnoclose;
        *count = c + 1;
        if (p.empty()) return booltonewfred(0, value);
        Handle h = NewHandle(Size(p.size()));
        if (!h) return errnomemory;
        HandleGuard guard(h);
        std::memcpy(deref(h), p.data(), p.size());
        Str255 name;
        SInt16 vref = 0;
        SInt32 dirid = 0;
        // A path that cannot be taken apart names nothing on disk, so it answers false and the
        // script runs on.
        if (decomposepath(h, name, &vref, &dirid)) return booltonewfred(0, value);
        return booltonewfred(folder ? isfolder(name, vref, dirid) : isfile(name, vref, dirid), value);
    }
    const UInt16 kind = whichobj(atoms + c, nullptr);
    if (kind != objnone) {
        objread ref{};
        SInt32 used = 0;
        // For these four kinds readobj gets no reference to fill, so there is none to hand back.
        // For the others writeobj must follow a successful read.
        const bool light = kind == objcard || kind == objback || kind == objwind || kind == objproj;
        const SInt16 err = readobj(path, atoms + c, text, vars, &used, light ? nullptr : &ref);
        // A record that cannot be read is no answer: the object may be there.
        if (recordunreadable(err)) return err;
        if (!light && !err) writeobj(&ref);
        if (!err) {
            if (atoms[c + used].token != tkrightparen) return errnoclose;
            *count = c + used + 1;
            return booltonewfred(1, value);
        }
    }
    // Reached when the operand was no object or could not be read as one. The scan finds the
    // parenthesis closing the function's own, starting at depth 1 because that one was opened
    // before c. In exists(a(b),c) the inner pair goes to depth 2 and back, and the comma counts
    // because it stands at depth 1.
    SInt32 depth = 1, i = c;
    bool comma = false;
    for (;; ++i) {
        const int t = atoms[i].token;
        if (atend(t)) return errbadparen;
        if (t == tkleftparen) ++depth;
        if (t == tkrightparen && --depth == 0) break;
        if (t == tkcomma && depth == 1) comma = true;
    }
    *count = i + 1;
    // One single atom between the parentheses may be a variable's name, and findvars returns 0
    // when it knows it. Longer operands that named nothing readable answer false below, unless a
    // comma shows more than one argument.
    if (i == c + 1) {
        varentry entry{};
        return booltonewfred(findvars(atoms + c, text, vars, &entry) == 0 ? 1 : 0, value);
    }
    if (comma) return errsyntax;
    return booltonewfred(0, value);
}

// Takes either an object, which is tested by really reading it, or a number of bytes.
SInt16 funhasmemory(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    SInt32 c = 0;
    bool paren = false;
    if (atoms[0].token == tkthe) {
        if (atoms[2].token != tkof) return errnoof;
        c = 3;
    } else {
        if (atoms[1].token != tkof && atoms[1].token != tkleftparen) return errnoparen;
        paren = atoms[1].token == tkleftparen;
        c = 2;
    }
    (void)cleanhier();
    // The clean-up of the hierarchy and the purge of the picture buffer come before the test, so
    // the answer reflects memory after both.
    purgepictbuffer();
    if (whichobj(atoms + c, nullptr) != objnone) {
        objread ref{};
        SInt32 used = 0;
        const SInt16 err = readobj(path, atoms + c, text, vars, &used, &ref);
        if (!err) {
            writeobj(&ref);
            c += used;
            if (paren) {
                if (atoms[c].token != tkrightparen) return errnoclose;
                ++c;
            }
            *count = c;
            return booltonewfred(1, value);
        }
        // Only a shortage of memory settles the answer as false. Any other read error falls
        // through, and the same atoms are evaluated as a number instead.
        if (err == errnomemory) {
            *count = c + used + (paren ? 1 : 0);
            return booltonewfred(0, value);
        }
    }
    fred v{};
    SInt32 used = 0;
    if (SInt16 err = expression(path, atoms + c, text, vars, &used, &v)) return err;
    double n = 0;
    const SInt16 err = fredtodouble(&v, &n);
    disposfred(&v);
    if (err) return err;
    c += used;
    if (paren) {
        if (atoms[c].token != tkrightparen) return errnoclose;
        ++c;
    }
    *count = c;
    // Written as a negated range so that a value that is not a number is caught too, since its
    // comparisons are false. Negative and oversized values become 2147483647, so -5 asks for that
    // many bytes, and the conversion to an integer stays in range.
    if (!(n >= 0 && n <= 2147483647.0)) n = 2147483647.0;
    return booltonewfred(nomemory(std::int64_t(n)) ? 0 : 1, value);
}

// Accepts a command, then optionally a timeout in ticks and the word raw, which may stand before
// or after the timeout but not on both sides. All arguments are parsed before consent is asked
// for, so a syntax error is reported even where the command would not run.
SInt16 funshell(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    if (atoms[1].token != tkleftparen) return errnoparen;
    SInt32 c = 2, used = 0;
    fred v{};
    if (SInt16 err = expression(path, atoms + c, text, vars, &used, &v)) return err;
    const std::string command = valuetext(&v);
    disposfred(&v);
    c += used;
    bool raw = false;
    SInt32 timeout = 1;
    if (atoms[c].token == tkcomma) {
        ++c;
        if (atoms[c].token == tkraw) {
            raw = true;
            ++c;
            if (atoms[c].token == tkcomma) ++c;
            else goto close;
        }
        if (SInt16 err = expression(path, atoms + c, text, vars, &used, &v)) return err;
        c += used;
        const SInt16 err = fredtolong(&v, &timeout);
        disposfred(&v);
        if (err) return err;
        if (atoms[c].token == tkcomma) {
            ++c;
            if (atoms[c].token != tkraw) return errsyntax;
            if (raw) return errnoclose;
            raw = true;
            ++c;
        }
    }
close:
    if (atoms[c].token != tkrightparen) return errnoclose;
    *count = c + 1;

    // The command is the project's own code: it runs only with the user's
    // consent to that code. Refused, it answers empty, and the result says why.
    if (!projectmaystart()) {
        // A refusal is not a script error: the call returns 0 with an empty text, and a script can
        // tell it from a silent command only by the result.
        if (stringtohand(resultstr(resultnotallowed), mainglobals.result)) return errnomemory;
        return answertext({}, value);
    }
    // Scripts hold MacRoman text and the shell gets UTF-8, so the command is converted here and
    // the output converted back below, with a question mark for characters that have no MacRoman
    // form.
    FILE* pipe = popen(MacRomanToUtf8(command).c_str(), "r");
    if (!pipe) return errnoprofiler;
    std::string output;
    // A timeout below 1 skips the reading and answers empty, though pclose still waits for the
    // command to end.
    if (timeout >= 1) {
        const UInt32 start = TickCount();
        char buffer[16384];
        pipereader reader{fileno(pipe)};
        while (true) {
            queuearrivals(1);
            std::size_t n = reader.read(buffer, sizeof buffer);
            if (n > 0) {
                // Once bytes have come, reading goes on until a read brings none, whatever the
                // timeout. The limit is compared only after an empty first read, and the tick
                // difference stays right when the counter wraps.
                do output.append(buffer, n);
                while ((n = reader.read(buffer, sizeof buffer)) > 0);
                break;
            }
            if (reader.ended || SInt32(TickCount() - start) >= timeout) break;
        }
    }
    pclose(pipe);
    std::string text8;
    Utf8ToMacRoman(output, text8, '?');
    // Script text ends its lines with a return, so line feeds are turned into returns unless raw
    // was asked for.
    if (!raw) std::replace(text8.begin(), text8.end(), '\n', '\r');
    return answertext(text8, value);
}
