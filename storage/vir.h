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

#include <cstdint>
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
// Marks a taken record changed, at the change clock's next tick (or the
// moment a ChangesAsOf gives).
[[nodiscard]] OSErr changevir(starfile* sf, SInt32 id);
// A changed record whose write fails stays taken and changed (the caller may
// try again, or take back its stored form with revertvir); the failure is
// also told to the WriteBackWatch of the command that made the change. A
// write the project refuses (108: it cannot be written; 70: another file is
// at its path) is given up instead, with every other change the running
// command made (WriteBackWatch::givenup): the record is given back all the
// same, and each such record leaves the cache once its last user gives it
// back, so that it is read again as its file holds it. A
// record that only the player's own bookkeeping changed (ChangesAsOf(0))
// and that cannot be written keeps its stored form, which still reads: its
// changes are given up, the failure is noted and told to the user
// (tellunsaved), and the write answers success. Before a command's change
// is written, a project opened for writing is asked whether it was locked
// since (islocked): a lock found then gives up that command's changes
// (droplocked), none of them written, and a record whose change was given
// up answers the refusal (108, or 70), leaving the cache as above.
[[nodiscard]] OSErr putvir(starfile* sf, SInt32 id);
// Writes a changed record and keeps it taken; a write the project refuses,
// or a lock found first, is given up as putvir says (the record leaves the
// cache once given back).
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
// through it. A commit that fails is told to the WriteBackWatch of the last
// command whose change it was to commit; one that finds another file at the
// project's path (70) is told to the user too (tellunsaved).
[[nodiscard]] OSErr flushvir(starfile* sf);
// A status of the project file's store as the error number its callers, and
// the scripts they run for, are told: the system's codes it passes on become
// 37 (memory ran out), 107 (the disk is full), 108 (the disk or file is
// locked), 70 (the file is gone) or 105 (any other failure to read or write
// it); an error number passes as it is.
[[nodiscard]] OSErr storeerror(OSErr status);
// Whether an error number says that the project refused a write: it cannot
// be written (108) or another file is at its path (70). A later attempt
// fares no better.
bool writerefused(int err);
// Whether an error number says that a record could not be read (the
// project is damaged, its disk failed, memory ran out) rather than that
// what was asked for is not there.
bool recordunreadable(int err);
// Free one unused record: the least recently used, or the first in table order.
int cleanold(starfile* sf);
int killold(starfile* sf);
// 1 when the project cannot be written: opened read-only, a locked volume or
// file, or another file at its path.
int islocked(starfile* sf);
// The error a change fails with that a project cannot take (islocked): 70
// when another file is at its path, else 108; 0 when it can be written.
OSErr refusalof(starfile* sf);
// 1 when the volume has no room for bytes more; the user is told once per shortage.
int nodiskspace(starfile* sf, UInt32 bytes);
// Forgets every change of the project when it cannot be written: the
// project is locked, or its volume has no room for bytes more. The volume is
// asked only while there is a change to forget, so that the user is told of
// a full disk when a change is lost, not when nothing is; while there is
// one, whether the project's path still leads to its file is asked at once,
// not when what was learned of the volume runs out. For want of room,
// each change a command made fails it with 107 (WriteBackWatch::givenup: the
// command that made it, or the one running now, whose write gives it up) and
// its record leaves the cache once given back, so that it is read again as
// its file holds it; the player's own bookkeeping is dropped, and the
// project's changed flag cleared (clearvir). A locked project is as
// droplocked says.
void dropunwritable(starfile* sf, UInt32 bytes);
// Forgets the changes a locked project cannot take. Opened for reading only,
// it takes none (clearvir: its changes live in memory only). A file that
// another one replaced at the project's path (files/projectfile.h
// fsforkatpath) takes none either: every change is given up as
// dropunwritable says, with 70, and the user is told (tellunsaved). Opened for
// writing and found locked since (another program made the file read-only),
// it still takes what commands changed before the one running when the lock
// was found, through the file it holds open (as far as the file takes it);
// the rest is given up: each such record fails the command that changed it
// with 108 (or the one running now, as dropunwritable says) and leaves the
// cache once it is given back, the player's own bookkeeping is dropped, and
// the user is told (tellunsaved).
void droplocked(starfile* sf);
// Tells the user, once until a command's change to the project is committed
// again, that changes to it could not be saved, with the error's text; the message
// names the project, goes to standard error too, and unanswered (a headless
// run) fails the run (files/dialogs.h domessage). Nothing for 0.
void tellunsaved(starfile* sf, OSErr err);

// The change clock: each change a command makes to a record (changevir),
// and each record added or deleted, takes its next tick, so that a write or
// commit that fails later is charged to the command that made the change
// (WriteBackWatch), not to whichever command happens to write it.
std::uint64_t changeclock();

// Changes marked while one lives are not the running command's own: the
// player's own bookkeeping (a part's stored form brought up to date by
// drawing, controls put away: moment 0, nobody's change), or changes that
// only follow earlier ones (a card's copy of its background's field texts,
// its directory entry: the moment of those). A failure to write them is
// charged to whoever made the changes they follow, if anyone. They nest.
class ChangesAsOf {
public:
    explicit ChangesAsOf(std::uint64_t moment) : outer_(std::exchange(innermost, this)), moment_(moment) {}
    ~ChangesAsOf() { innermost = outer_; }
    ChangesAsOf(const ChangesAsOf&) = delete;
    ChangesAsOf& operator=(const ChangesAsOf&) = delete;
    // The moment a change made now takes: the innermost one's, else the clock's next tick.
    static std::uint64_t now();

private:
    static inline ChangesAsOf* innermost = nullptr;
    ChangesAsOf* outer_;
    std::uint64_t moment_;
};
// The moment of the last change a command made to a cached record not yet
// written; 0 when none (not cached, unchanged, or changed only by the
// player's own bookkeeping).
std::uint64_t changedat(starfile* sf, SInt32 id);

// The failures to write or commit a change, seen while a command runs: code
// that gives records back after the change they hold was made can only note
// such a failure (noteerr), so the command that made the change answers it
// instead of success (commands/syscom.cpp). A failure goes to the innermost
// running command that began before the change was made; a change made
// before every running command (by one that has ended, or by the player
// itself) fails none of them: it is told where its write is made.
class WriteBackWatch {
public:
    WriteBackWatch() : outer_(std::exchange(innermost, this)), since_(changeclock()) {}
    ~WriteBackWatch() { innermost = outer_; }
    WriteBackWatch(const WriteBackWatch&) = delete;
    WriteBackWatch& operator=(const WriteBackWatch&) = delete;
    // The error of the first failure told to this watch; 0 for none.
    OSErr failed() const { return failed_; }
    // Tells the command that made the change of moment when (changeclock)
    // that its write or commit failed.
    static void tell(OSErr err, std::uint64_t when) {
        if (WriteBackWatch* w = madeby(when)) w->fail(err);
    }
    // Tells that the change of moment when was given up instead of written
    // (the project cannot take it, dropunwritable): the command that made
    // it when it still runs, else the innermost running command, whose write
    // gave it up. A change of the player's own (moment 0) fails none.
    static void givenup(OSErr err, std::uint64_t when) {
        if (when == 0) return;
        WriteBackWatch* w = madeby(when);
        if (!w) w = innermost;
        if (w) w->fail(err);
    }
    // True when a running command has failed with err: it answers the
    // failure itself, so no note need tell it again.
    static bool answered(OSErr err) {
        for (const WriteBackWatch* w = innermost; w; w = w->outer_)
            if (w->failed_ == err) return true;
        return false;
    }
    // The change clock when the innermost running command began (the clock
    // now when none runs).
    static std::uint64_t runningsince() { return innermost ? innermost->since_ : changeclock(); }

private:
    // The innermost running command that began before the change of moment
    // when; null when none did.
    static WriteBackWatch* madeby(std::uint64_t when) {
        for (WriteBackWatch* w = innermost; w && when > 0; w = w->outer_)
            if (when > w->since_) return w;
        return nullptr;
    }
    void fail(OSErr err) {
        if (!failed_) failed_ = err;
    }

    static inline WriteBackWatch* innermost = nullptr;
    WriteBackWatch* outer_;
    std::uint64_t since_;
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
