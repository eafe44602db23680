// The record cache of an open project.
//
// Every reader of stored records goes through it: getvir takes a record
// (reading and unpacking it on first use), changevir marks it changed,
// putvir gives it back, exactly once per getvir. A record is shared by all
// its users through a use count; when the last user gives back a changed
// record, it is packed and written at once. Unused records stay cached up to
// the objectCache limit and are dropped least recently used first.
//
// The header and id table follow written records into the file with the
// next flushstar (storage/star.h), which the save command and closing call.
#pragma once

#include "platform/mactypes.h"
#include "storage/star.h"

#include <utility>

// Every call here answers an error number, never the system's code that the
// project file's store passes on (storeerror): a negative status would pass
// for one of the script engine's own and end a script without a word.
[[nodiscard]] OSErr openvir(SInt16 vrefnum, SInt32 dirid, ConstStr255Param name, starfile* sf);
// Frees every cached record (changes not written are lost: save first),
// flushes and closes the file, unlinks the project and deletes sf.
[[nodiscard]] OSErr closevir(starfile* sf);
// Takes a record; with a null out only tests that it exists (a cached
// record without counting a use). A record that cannot be read answers 100
// or 101 when the file is damaged, 105 when the system could not read it,
// 37 when memory ran out (recordunreadable); so do sizevir, namevir and
// revertvir.
[[nodiscard]] OSErr getvir(starfile* sf, SInt32 id, Handle* record);
[[nodiscard]] OSErr changevir(starfile* sf, SInt32 id);
// A changed record whose write fails stays taken and changed (the caller may
// try again, or take back its stored form with revertvir); the failure is
// also told to the running command's WriteBackWatch.
[[nodiscard]] OSErr putvir(starfile* sf, SInt32 id);
[[nodiscard]] OSErr savevir(starfile* sf, SInt32 id);
// Replaces a changed record taken once by its stored form; the caller uses
// the new record. On an error the old record stays, still changed.
[[nodiscard]] OSErr revertvir(starfile* sf, SInt32 id, Handle* record);
// Stores a new record and consumes the handle.
[[nodiscard]] OSErr addvir(starfile* sf, SInt32* id, Handle record);
[[nodiscard]] OSErr deletevir(starfile* sf, SInt32 id);
// Forgets all changes: no changed record is written when given back.
[[nodiscard]] OSErr clearvir(starfile* sf);
[[nodiscard]] OSErr testvir(starfile* sf, SInt32 id, UInt16* changed);
[[nodiscard]] OSErr sizevir(starfile* sf, SInt32 id, UInt32* size);
[[nodiscard]] OSErr namevir(starfile* sf, SInt32 id, StringPtr name);
// Writes what changed of the header and id table (flushstar), answering an
// error number as the calls above do. Every commit outside the store goes
// through it.
[[nodiscard]] OSErr flushvir(starfile* sf);
// A status of the project file's store as the error number its callers, and
// the scripts they run for, are told: the system's codes it passes on become
// 37 (memory ran out), 107 (the disk is full), 108 (the disk or file is
// locked), 70 (the file is gone) or 105 (any other failure to read or write
// it); an error number passes as it is.
[[nodiscard]] OSErr storeerror(OSErr status);
// Whether an error number says that a record could not be read (the
// project is damaged, its disk failed, memory ran out) rather than that
// what was asked for is not there.
bool recordunreadable(int err);
// Free one unused record: the least recently used, or the first in table order.
int cleanold(starfile* sf);
int killold(starfile* sf);
// 1 when the project cannot be written.
int islocked(starfile* sf);
// 1 when the volume has no room for bytes more; the user is told once per shortage.
int nodiskspace(starfile* sf, UInt32 bytes);
// Forgets every change of the project (clearvir) when it cannot be written:
// the project is locked, or its volume has no room for bytes more. The
// volume is asked only while there is a change to forget, so that the user
// is told of a full disk when a change is lost, not when nothing is.
void dropunwritable(starfile* sf, UInt32 bytes);

// The failures of putvir to write a changed record given back by its last
// user, seen while a command runs: code that gives records back after the
// change they hold was made can only note such a failure (noteerr), so the
// command that made the change answers it instead of success
// (commands/syscom.cpp). Watches nest: a failure goes to the innermost.
class WriteBackWatch {
public:
    WriteBackWatch() : outer_(std::exchange(innermost, this)) {}
    ~WriteBackWatch() { innermost = outer_; }
    WriteBackWatch(const WriteBackWatch&) = delete;
    WriteBackWatch& operator=(const WriteBackWatch&) = delete;
    // The error of the first write that failed while this watch was the innermost; 0 for none.
    OSErr failed() const { return failed_; }
    // Tells the innermost watch, if any, of a failed write.
    static void tell(OSErr err) {
        if (innermost && !innermost->failed_) innermost->failed_ = err;
    }

private:
    static inline WriteBackWatch* innermost = nullptr;
    WriteBackWatch* outer_;
    OSErr failed_ = noErr;
};

// A taken record, given back when the reference goes (a failure to write it
// back then is noted, shell/project.h noteerr; release gives it back with
// its status).
class RecordRef {
public:
    RecordRef() = default;
    ~RecordRef();
    RecordRef(const RecordRef&) = delete;
    RecordRef& operator=(const RecordRef&) = delete;
    RecordRef(RecordRef&& other) noexcept { *this = std::move(other); }
    RecordRef& operator=(RecordRef&& other) noexcept;

    [[nodiscard]] OSErr take(starfile* sf, SInt32 id);
    Handle get() const { return record_; }
    explicit operator bool() const { return bool(record_); }
    [[nodiscard]] OSErr changed() { return changevir(sf_, id_); }
    // Gives the record back now; the error of putvir.
    [[nodiscard]] OSErr release();

private:
    starfile* sf_ = nullptr;
    SInt32 id_ = 0;
    Handle record_;
};
