// User files: open file, read from file, write to file or console, close
// file, and closing them all when a script error stops scripts.
#include "media/userfiles.h"

#include "commands/mediacommands.h"
#include "commands/syscom.h"
#include "files/deletefolder.h"
#include "files/filelayer.h"
#include "files/locate.h"
#include "files/paths.h"
#include "foundation/atom.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/fred.h"
#include "foundation/misc.h"
#include "foundation/namekey.h"
#include "foundation/system.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "foundation/variables.h"
#include "media/animation.h"
#include "media/mediaservices.h"
#include "media/movierecording.h"
#include "media/movies.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "script/eval.h"
#include "script/operands.h"
#include "script/prefvalues.h"
#include "state/mainglobals.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Script commands open, read, write and close files through a fixed table of slots, each holding
// an open fork and its own read and write positions. A file must be opened first; the other
// commands then find its slot by the name text given at opening. Commands evaluate their arguments
// before looking up the file, so a faulty script is reported as a script error, while a file that
// is not open gives a result text. Closing a slot returns it to the free state.
constexpr int maxfiles = 20;

// The slot owns the name handle, and that handle alone tells whether the slot is in use; the fork
// number means nothing without it.
struct userfile {
    Handle name{};  // 0: a free slot
    SInt16 fork = 0;
    // Where the next plain "to file" write goes. At 0 that write first empties the file.
    UInt32 writepos = 0;
    // Separate from the write position: reading does not move where writing continues, nor the
    // reverse.
    UInt32 readpos = 0;
};

std::array<userfile, maxfiles> files;

void emptyresult() {
    if (mainglobals.result) SetHandleSize(mainglobals.result, 0);
}

std::string textof(Handle h) {
    return std::string(reinterpret_cast<const char*>(derefread(h)), size_t(GetHandleSize(h)));
}

// Evaluates an expression as a number and reports the atoms it took. The text is copied so that
// the handle can be released before parsing. Leading digits suffice, so "12 x" is 12, while empty
// text, text without a number, infinities and NaN are refused. positionof relies on that, since
// rounding a NaN has no defined result.
SInt16 evalnumber(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* used, double* out) {
    Handle h{};
    if (SInt16 err = exprhandle(path, atoms, text, vars, used, &h)) return err;
    const std::string s = textof(h);
    DisposeHandle(h);
    char* end = nullptr;
    *out = std::strtod(s.c_str(), &end);
    if (s.empty() || end == s.c_str() || !std::isfinite(*out)) return errnothandnumber;
    return 0;
}

// The slot opened under the name (same length, letters compared without
// regard to case), or null.
userfile* findfile(Handle name) {
    // Compares the name as the script wrote it, not the file it leads to, so another path to the
    // same file does not match.
    for (auto& f : files)
        if (f.name && equalhands(f.name, name)) return &f;
    return nullptr;
}

void closeslot(userfile& f) {
    (void)fsclose(f.fork);  // nothing can be reported when a close fails
    DisposeHandle(f.name);
    // Resetting the whole slot clears the name as well, which frees it for the next opening.
    f = {};
}

// A fork whose size cannot be read counts as empty, so reads from it deliver nothing.
SInt64 forksize(SInt16 fork) {
    SInt64 size = 0;
    if (FSGetForkSize(fork, &size)) return 0;
    return size;
}

// A position "at n": from the start, or |n| bytes before the end when n is
// negative (never before the start).
SInt64 positionof(double n, SInt64 size) {
    // The limit keeps rounding within 64 bits. In a file of 100 bytes, -10 gives 90, -200 gives 0
    // and 2.6 gives 3; a positive position may lie beyond the end.
    n = std::clamp(n, -1e15, 1e15);
    if (n < 0) return std::max<SInt64>(0, size - SInt64(std::llround(-n)));
    return SInt64(std::llround(n));
}

// The type and creator that the fileType property gives new files.
void filecodes(OSType* type, OSType* creator) {
    std::string codes = mainglobals.filetype ? textof(mainglobals.filetype) : std::string();
    // Cut or padded with spaces to exactly eight characters, so "TEXT" alone gives that type and a
    // creator of four spaces, and the indexing below stays in bounds.
    codes.resize(8, ' ');
    // The first character goes into the highest byte, the usual layout of a four-character code.
    auto four = [&](size_t at) {
        return OSType(UInt8(codes[at])) << 24 | OSType(UInt8(codes[at + 1])) << 16 |
               OSType(UInt8(codes[at + 2])) << 8 | OSType(UInt8(codes[at + 3]));
    };
    *type = four(0);
    *creator = four(4);
}

} // namespace

// Opens the named file, creating it when it does not exist. The slot is filled only at the very
// end, so a failure on the way leaves it free, and the guard releases the name.
SInt16 openfilex(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    // atoms[0] is "file".
    Handle name{};
    SInt32 used = 0;
    if (SInt16 err = exprhandle(path, atoms + 1, text, vars, &used, &name)) return err;
    HandleGuard nameguard(name);
    if (!atend(atoms[1 + used].token)) return errextrawords;
    userfile* slot = nullptr;
    // The free slot is sought before the disk is touched, so a full table cannot leave a newly
    // created file behind.
    for (auto& f : files)
        if (!f.name) {
            slot = &f;
            break;
        }
    if (!slot) return putresulttext(11);
    Str255 leaf{};
    SInt16 vref = 0;
    SInt32 dirid = 0;
    if (decomposepath(name, leaf, &vref, &dirid)) return putresulttext(10);
    FSRef ref;
    OSErr err = FSMakeFSRef(vref, dirid, leaf, &ref);
    SInt16 fork = 0;
    // Only a missing file is created; other errors in locating it are reported below.
    if (err == fnfErr) {
        OSType type, creator;
        filecodes(&type, &creator);
        FSSpec spec;
        // Nothing made (a name the folder does not take, a type and creator
        // that cannot be kept beside it): nothing is open, as the result says.
        if (fscreatefile(vref, dirid, leaf, type, creator, &spec, &ref) != noErr) return putresulttext(10);
        if (FSOpenFork(&ref, 0, nullptr, fsCurPerm, &fork)) return putresulttext(13);
        (void)FNNotifyByFolderID(vref, dirid);  // a notice nobody hears needs nothing more
    } else if (err == noErr) {
        // fsCurPerm takes whatever access is allowed, so a file open for reading only may get this
        // far and be refused when written.
        err = FSOpenFork(&ref, 0, nullptr, fsCurPerm, &fork);
        if (err == fBsyErr || err == opWrErr || err == permErr || err == wrPermErr) return putresulttext(resultfilebusy);
        if (err) return putresulttext(13);
    } else {
        return putresulttext(13);
    }
    FSCatalogInfo info{};
    if (FSGetCatalogInfo(&ref, kFSCatInfoVolume | kFSCatInfoParentDirID, &info, nullptr, nullptr, nullptr) == noErr)
        addir(info.volume, UInt32(info.parentDirID));
    slot->fork = fork;
    // Ownership of the name passes from the guard to the slot, which from now on counts as open;
    // closeslot disposes of it.
    slot->name = nameguard.release();
    // Both positions start at 0, so the first plain write replaces the old contents.
    slot->readpos = slot->writepos = 0;
    emptyresult();
    return 0;
}

// The name evaluated here is a separate handle from the one in the slot: the guard releases the
// first and closeslot the second.
SInt16 closefilex(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    Handle name{};
    SInt32 used = 0;
    if (SInt16 err = exprhandle(path, atoms + 1, text, vars, &used, &name)) return err;
    HandleGuard guard(name);
    if (!atend(atoms[1 + used].token)) return errextrawords;
    userfile* f = findfile(name);
    if (!f) return putresulttext(2);
    closeslot(*f);
    emptyresult();
    return 0;
}

// Takes "from file", a name, an optional "at" and then "for" or "until". The bytes go into "it"
// through handtoit, and the read position moves only once that has succeeded.
SInt16 comread(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    atom* a = atoms + 1;
    if (a->token != tkfrom) return errnofrom;
    ++a;
    if (a->token != tkfile) return errnodataorfile;
    ++a;
    Handle name{};
    SInt32 used = 0;
    if (SInt16 err = exprhandle(path, a, text, vars, &used, &name)) return err;
    HandleGuard nameguard(name);
    a += used;
    bool at = false;
    double where = 0;
    if (a->token == tkat) {
        if (SInt16 err = evalnumber(path, a + 1, text, vars, &used, &where)) return err;
        at = true;
        a += 1 + used;
    }
    // The three ways to end a read: after a number of bytes, at the end of the file, or after a
    // given character.
    enum { forcount, toend, tochar } mode;
    double count = 0;
    int stop = -1;
    if (a->token == tkfor) {
        if (SInt16 err = evalnumber(path, a + 1, text, vars, &used, &count)) return err;
        if (count < 0) return errsyntax;
        mode = forcount;
        a += 1 + used;
    } else if (a->token == tkuntil && (a[1].token == tkend || a[1].token == tkeof)) {
        // The words end and eof are caught before the general case, which would evaluate them as
        // an expression.
        mode = toend;
        a += 2;
    } else if (a->token == tkuntil) {
        Handle c{};
        if (SInt16 err = exprhandle(path, a + 1, text, vars, &used, &c)) return err;
        const Size length = GetHandleSize(c);
        // The byte is taken before the handle is disposed of; the length is checked afterwards so
        // that the error path leaks nothing.
        if (length == 1) stop = derefread(c)[0];
        DisposeHandle(c);
        if (length != 1) return errnotonechar;
        mode = tochar;
        a += 1 + used;
    } else {
        return errnountil;
    }
    if (!atend(a->token)) return errextrawords;
    userfile* f = findfile(name);
    if (!f) return putresulttext(2);
    const SInt64 size = forksize(f->fork);
    // A position given with "at" replaces the remembered one, and later reads carry on from there.
    SInt64 mark = at ? positionof(where, size) : SInt64(f->readpos);
    std::vector<UInt8> data;
    OSErr err = noErr;
    ByteCount got = 0;
    if (mode == forcount || mode == toend) {
        // The count is capped before conversion and then limited to what is left: in a file of 100
        // bytes, 20 bytes from position 90 become 10. A position beyond the end gives 0, never a
        // negative size.
        SInt64 want = mode == forcount ? SInt64(std::min(count, 2e9)) : size - mark;
        want = std::max<SInt64>(0, std::min(want, size - mark));
        Handle room = NewHandle(Size(want) * 2);  // the memory check of twice the bytes
        if (!room && want) return errnomemory;
        DisposeHandle(room);
        data.resize(size_t(want));
        if (want) err = FSReadFork(f->fork, fsFromStart, mark, ByteCount(want), data.data(), &got);
        // Keeps only the bytes that arrived, since a read may fall short.
        data.resize(size_t(got));
    } else {
        // One byte at a time up to and including the character; NUL never
        // matches, so it reads to the end.
        SInt64 at2 = mark;
        while (at2 < size) {
            UInt8 byte = 0;
            ByteCount one = 0;
            err = FSReadFork(f->fork, fsFromStart, at2, 1, &byte, &one);
            if (err || one != 1) break;
            data.push_back(byte);
            ++at2;
            // Tested after the byte is stored, so the character itself belongs to the text and the
            // next read starts behind it.
            if (stop != 0 && byte == stop) break;
        }
        got = ByteCount(data.size());
    }
    // Reaching the end of the file is not a failure; the bytes read before it are delivered.
    if (err && err != eofErr) return 0;  // a failed read leaves "it" as it was
    Handle out{};
    if (PtrToHand(data.data(), &out, Size(data.size())) != noErr) return errnomemory;
    const SInt16 status = handtoit(out, vars);
    DisposeHandle(out);
    if (status) return status;
    // Advances by the bytes received, not those asked for, so nothing is skipped after a short
    // read.
    f->readpos = UInt32(mark + SInt64(got));
    return 0;
}

// Writes a value to the console or an open file. An explicit "at" decides the position; without it
// "after" appends and "to" continues from the last write.
SInt16 comwrite(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    Handle value{};
    SInt32 used = 0;
    if (SInt16 err = exprhandle(path, atoms + 1, text, vars, &used, &value)) return err;
    HandleGuard valueguard(value);
    atom* a = atoms + 1 + used;
    const bool after = a->token == tkafter;
    if (a->token != tkto && !after) return errnotoorafter;
    ++a;
    // The console needs no opening and has no position, so it is handled before any file name is
    // read.
    if (a->token == tkconsole) {
        if (!atend(a[1].token)) return errextrawords;
        std::string line = textof(value);
        (void)WriteToConsole(line.c_str());  // a line the console cannot take is lost
        return 0;
    }
    if (a->token != tkfile) return errnodataorfile;
    Handle name{};
    if (SInt16 err = exprhandle(path, a + 1, text, vars, &used, &name)) return err;
    HandleGuard nameguard(name);
    a += 1 + used;
    // The value none means no "at" was given, which leaves the choice to the words "to" and
    // "after".
    enum { none, start, end, number } at = none;
    double where = 0;
    if (a->token == tkat) {
        if (a[1].token == tkstart) {
            at = start;
            a += 2;
        } else if (a[1].token == tkend || a[1].token == tkeof) {
            at = end;
            a += 2;
        } else {
            if (SInt16 err = evalnumber(path, a + 1, text, vars, &used, &where)) return err;
            at = number;
            a += 1 + used;
        }
    }
    if (!atend(a->token)) return errextrawords;
    userfile* f = findfile(name);
    if (!f) return putresulttext(2);
    const SInt64 size = forksize(f->fork);
    SInt64 position = 0;
    OSErr err = noErr;
    switch (at) {
    // Writing at the start overwrites in place and leaves the bytes beyond the new text, unlike a
    // first plain write.
    case start: position = 0; break;
    case end: position = size; break;
    case number: position = positionof(where, size); break;
    case none:
        if (after) {
            position = size;
        } else {
            position = f->writepos;
            // After opening, writing "abc" empties the file and sets the position to 3; writing
            // "de" then goes to 3 and leaves 5. The read position is untouched, and comread finds
            // nothing if it now lies past the end.
            if (position == 0) err = FSSetForkSize(f->fork, fsFromStart, 0);
        }
        break;
    }
    ByteCount written = 0;
    const Size length = GetHandleSize(value);
    // Skipped if emptying the file failed, so that error reaches the checks below. An empty value
    // writes nothing, though the file may already have been emptied.
    if (!err && length) err = FSWriteFork(f->fork, fsFromStart, position, ByteCount(length), derefread(value), &written);
    // Locked volumes, locked files and missing write permission share one result text; other
    // failures are turned into a text by error code.
    if (err == wPrErr || err == fLckdErr || err == vLckdErr || err == wrPermErr) return putresulttext(34);
    if (err) return resultfilesystemerr(err);
    // Set after writes with "at" or "after" too, so a following plain write continues behind them.
    f->writepos = UInt32(position + SInt64(written));
    return 0;
}

// Besides the slots in use, this ends a movie recording in progress and closes the pictures, so it
// covers more than files opened by scripts.
void closealluserfiles() {
    for (auto& f : files)
        if (f.name) closeslot(f);
    if (movierecording()) (void)lowclosemovie(1);  // nothing can be told of a failure here
    (void)closepics(0, nullptr);
}

// Counts named slots, the same test of use that openfilex applies when it looks for a free one.
int openuserfiles() {
    return int(std::count_if(files.begin(), files.end(), [](const userfile& f) { return f.name != Handle(); }));
}

// Passes on the atoms from the word after "close", so each handler finds its own keyword at index
// 0 and its argument at 1. Words other than file and print go to the movie forms.
SInt16 closemedia(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    atom* a = atoms + 1;
    switch (a->token) {
    case tkfile: return closefilex(path, a, text, vars);
    case tkprint:
        closebatchprintsession();
        return 0;
    default: return closemovieforms(path, a, text, vars);
    }
}
