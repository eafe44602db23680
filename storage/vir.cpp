#include "storage/vir.h"

#include "externals/externalservices.h"
#include "files/dialogs.h"
#include "files/projectfile.h"
#include "foundation/nomemory.h"
#include "platform/dialogs.h"
#include "platform/filesystem.h"
#include "platform/resources.h"
#include "platform/volumemarks.h"
#include "state/mainglobals.h"
#include "storage/byteorder.h"
#include "storage/dupe.h"
#include "storage/noted.h"
#include "storage/packing.h"
#include "storage/volumefacts.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <unordered_map>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// The writer of a cached record starts with this much room.
constexpr Size packroom = 10000;

virentry* find(starfile* sf, SInt32 id) { return sf->vir.find(UInt32(id)); }

void forget(starfile* sf, virentry* e) { sf->vir.remove(*e); }

// Frees an entry's record; the entry goes too unless the record survived
// (a record that could not be freed stays where it is).
OSErr drop(starfile* sf, virentry* e) {
    OSErr err = dump(e->record);
    if (!err || !IsValidHandle(e->record)) forget(sf, e);
    return err ? OSErr(errrecord) : OSErr(noErr);
}

UInt32 stamp() { return ++mainglobals.usestamp; }

std::uint64_t changetick = 0;  // the change clock

// An entry's record is as its file holds it (written, or its changes given up).
void unchanged(virentry* e) {
    e->changed = 0;
    e->changedfrom = e->changedat = 0;
}

// Reads and unpacks a stored record into a new handle.
OSErr load(starfile* sf, SInt32 id, Handle* record) {
    *record = {};
    HandleGuard h(NewHandle(Size(blocksizeof(sf, id))));
    if (!h) return errnomemory;
    if (OSErr err = readstar(sf, id, h.get())) return storeerror(err);
    if (unpackat(h.get(), starheadersize)) return errrecord;
    *record = h.release();
    return noErr;
}

// Packs a copy of a cached record and writes it.
OSErr write(starfile* sf, SInt32 id, Handle record) {
    HandleGuard copy(NewHandle(packroom));
    if (!copy) return errnomemory;
    if (fast(record, copy.get())) return errrecord;
    if (OSErr err = savestar(sf, id, copy.get())) return storeerror(err);
    sf->changed = 1;
    return noErr;
}

// Writes a changed entry's record (a copy, packed). A record that only the
// player's own bookkeeping changed keeps its stored form when it cannot be
// written: its changes are given up, and the failure is noted and told.
OSErr writeentry(starfile* sf, virentry* e) {
    if (OSErr err = write(sf, SInt32(e->id), e->record)) {
        if (e->changedat) return err;
        tellunsaved(sf, noteerr(err));
    } else {
        sf->uncommitted = std::max(sf->uncommitted, e->changedat);
    }
    unchanged(e);
    return noErr;
}

// The project refused the write of a command's change to the entry's record:
// that change, and every other change the running command made, is given up
// (WriteBackWatch::givenup), and each such record leaves the cache once its
// last user gives it back, so that it is read again as its file holds it.
void refuse(starfile* sf, virentry* refused, OSErr err) {
    const std::uint64_t since = WriteBackWatch::runningsince();
    for (auto& e : sf->vir) {
        if (!e.changed || (&e != refused && e.changedat <= since)) continue;
        if (e.changedat) {
            WriteBackWatch::givenup(err, e.changedat);
            e.dropped = true;
        }
        unchanged(&e);
    }
}

// A file opened for writing may have been locked since by another program:
// the file held open would still take the write, but what the running
// command changed is given up once the lock is found (droplocked). The lock
// is asked before a command's change to the record id is written, so that
// no record of a command is written while others of its changes are given
// up. The refusal when the record's own change was given up; 0 when it is
// to be written.
OSErr lockedbefore(starfile* sf, SInt32 id) {
    const virentry* e = find(sf, id);
    if (sf->readonly || !e || !e->changed || !e->changedat || !islocked(sf)) return noErr;
    const OSErr refusal = refusalof(sf);
    droplocked(sf);
    // Telling the user may have let the cache move: the entry is found again.
    e = find(sf, id);
    return e && e->changed ? OSErr(noErr) : refusal;
}

void link(starfile* sf) {
    sf->next = mainglobals.projlist;
    mainglobals.projlist = sf;
}

void unlink(starfile* sf) {
    // The global record is packed: its fields are read and written by name.
    if (mainglobals.projlist == sf) {
        mainglobals.projlist = sf->next;
    } else {
        for (starfile* p = mainglobals.projlist; p; p = p->next) {
            if (p->next == sf) {
                p->next = sf->next;
                break;
            }
        }
    }
    sf->next = nullptr;
}

// The name slot of a cached record of kind 4 to 8.
bool nameslot(Handle record, Handle* name) {
    const UInt8* p = deref(record);
    Size size = GetHandleSize(record);
    if (!p || size < 2) return false;
    Size offset;
    switch (loadrec<UInt16>(p)) {
    case kindwind: offset = 40; break;
    case kindmenu: offset = 18; break;
    case kindxres: offset = 6; break;
    case kindcard:
    case kindback: offset = 24; break;
    default: return false;
    }
    if (size < offset + 4) return false;
    *name = loadrec<Handle>(p + offset);
    return true;
}

} // namespace

OSErr storeerror(OSErr status) {
    switch (status) {
    case memFullErr: return errnomemory;
    case dskFulErr: return errnodiskroom;
    case vLckdErr:
    case wPrErr:
    case wrPermErr:
    case permErr: return errdisklocked;
    case fnfErr:
    case dirNFErr: return errcantopenproject;
    default: return status < 0 ? OSErr(errrecord) : status;
    }
}

bool writerefused(int err) { return err == errdisklocked || err == errcantopenproject; }

bool recordunreadable(int err) {
    return err == errbadid || err == errfilelength || err == errrecord || err == errnomemory;
}

OSErr flushvir(starfile* sf) {
    if (!sf) return errnoproject;
    if (OSErr err = storeerror(flushstar(sf))) {
        WriteBackWatch::tell(err, sf->uncommitted);
        // The file is gone from the project's path (another one replaced
        // it): nothing changed from now on reaches it, as the user is told.
        if (err == errcantopenproject) tellunsaved(sf, err);
        return err;
    }
    // A command's change is saved: a later loss is told again.
    if (sf->uncommitted) sf->unsavedtold = false;
    sf->uncommitted = 0;
    return noErr;
}

std::uint64_t changeclock() { return changetick; }

std::uint64_t ChangesAsOf::now() { return innermost ? innermost->moment_ : ++changetick; }

std::uint64_t changedat(starfile* sf, SInt32 id) {
    const virentry* e = sf ? find(sf, id) : nullptr;
    return e && e->changed ? e->changedat : 0;
}

OSErr openvir(SInt16 vrefnum, SInt32 dirid, ConstStr255Param name, starfile* sf) {
    if (!sf) return errnoproject;
    sf->changed = 0;
    sf->vir.clear();
    sf->resfork = 0;
    if (OSErr err = openstar(vrefnum, dirid, name, sf)) return storeerror(err);
    xinit(sf);
    link(sf);
    if (!sf->isapp && mainglobals.openresforks && sf != mainglobals.shareproj) doresources(sf, true);
    return noErr;
}

OSErr closevir(starfile* sf) {
    if (!sf) return errnoproject;
    // A change a command made that was never written is lost now.
    OSErr lost = noErr;
    for (const virentry& e : sf->vir)
        if (e.changed && e.changedat) lost = errrecord;
    while (!sf->vir.empty()) {
        if (drop(sf, &sf->vir[0])) return errrecord;
    }
    sf->vir.shrink_to_fit();
    OSErr err = flushstar(sf);
    OSErr closed = closestar(sf);
    if (!err) err = closed;
    err = storeerror(err);
    tellunsaved(sf, err ? err : lost);
    xdump(sf);
    unlink(sf);
    dropvolumefacts(sf);
    delete sf;
    return err;
}

OSErr getvir(starfile* sf, SInt32 id, Handle* record) {
    if (!sf) return errnoproject;
    if (virentry* e = find(sf, id)) {
        if (!record) return noErr;
        if (e->usecount == 0xFFFF) return errrecord;
        ++e->usecount;
        e->lastuse = stamp();
        sf->vir.touch(*e);
        *record = e->record;
        return noErr;
    }
    if (!record) return storeerror(getstar(sf, id, Handle{}));
    Handle h;
    if (OSErr err = load(sf, id, &h)) return err;
    try {
        sf->vir.add(virentry{UInt32(id), 1, 0, h, stamp()});
    } catch (const std::bad_alloc&) {
        (void)dump(h);  // the record is freed as far as it can be
        return errnomemory;
    }
    *record = h;
    if (sf->vir.size() > std::size_t(std::max<SInt32>(mainglobals.objectcache, 0))) cleanold(sf);
    return noErr;
}

OSErr changevir(starfile* sf, SInt32 id) {
    if (!sf) return errnoproject;
    virentry* e = find(sf, id);
    if (!e) return errnotcached;
    if (e->usecount == 0) return errrecord;
    e->changed = 1;
    if (const std::uint64_t when = ChangesAsOf::now()) {
        e->changedfrom = e->changedfrom ? std::min(e->changedfrom, when) : when;
        e->changedat = std::max(e->changedat, when);
    }
    return noErr;
}

OSErr putvir(starfile* sf, SInt32 id) {
    if (!sf) return errnoproject;
    virentry* e = find(sf, id);
    if (!e) return errnotcached;
    if (e->usecount == 0) return errrecord;
    if (e->usecount > 1 || !e->changed) {
        --e->usecount;
        // A record whose changes were given up is read again from its file.
        if (e->usecount == 0 && e->dropped) (void)drop(sf, e);  // one that cannot be freed stays
        return noErr;
    }
    // The last user gives back a changed record: it is written now.
    if (OSErr err = lockedbefore(sf, id)) {
        if ((e = find(sf, id))) {
            e->usecount = 0;
            (void)drop(sf, e);  // one that cannot be freed stays
        }
        return err;
    }
    if (!(e = find(sf, id))) return errnotcached;
    if (OSErr err = writeentry(sf, e)) {
        WriteBackWatch::tell(err, e->changedat);
        if (!writerefused(err)) return err;
        refuse(sf, e, err);
        e->usecount = 0;
        (void)drop(sf, e);  // one that cannot be freed stays
        return err;
    }
    e->usecount = 0;
    if (e->dropped) (void)drop(sf, e);  // one that cannot be freed stays
    return noErr;
}

OSErr savevir(starfile* sf, SInt32 id) {
    if (!sf) return errnoproject;
    virentry* e = find(sf, id);
    if (!e || !e->changed) return noErr;
    if (OSErr err = lockedbefore(sf, id)) return err;
    if (!(e = find(sf, id)) || !e->changed) return noErr;
    const OSErr err = writeentry(sf, e);
    if (writerefused(err)) refuse(sf, e, err);
    return err;
}

OSErr revertvir(starfile* sf, SInt32 id, Handle* record) {
    if (!sf) return errnoproject;
    virentry* e = find(sf, id);
    if (!e) return errnotcached;
    if (e->usecount != 1) return errrecord;
    if (!e->changed) return noErr;
    // The stored form is read first: a failure leaves the record as it was.
    Handle stored;
    if (OSErr err = load(sf, id, &stored)) return err;
    if (dump(e->record) && IsValidHandle(e->record)) {
        (void)dump(stored);  // the record is freed as far as it can be
        return errrecord;
    }
    *e = virentry{UInt32(id), 1, 0, stored, stamp(), 0, 0, false};
    sf->vir.touch(*e);
    *record = stored;
    return noErr;
}

OSErr addvir(starfile* sf, SInt32* id, Handle record) {
    if (!sf) return errnoproject;
    if (pack(record)) {
        (void)dump(record);  // the record is freed as far as it can be
        return errrecord;
    }
    HandleGuard packed(record);
    if (endianswapackedstarLtoB(record)) return errrecord;
    if (OSErr err = addstar(sf, id, record)) return storeerror(err);
    sf->changed = 1;
    sf->uncommitted = std::max(sf->uncommitted, ChangesAsOf::now());
    return noErr;
}

OSErr deletevir(starfile* sf, SInt32 id) {
    if (!sf) return errnoproject;
    if (virentry* e = find(sf, id)) {
        if (e->usecount > 0) return errrecord;
        if (drop(sf, e)) return errrecord;
    }
    OSErr err = delstar(sf, id);
    sf->changed = 1;
    if (!err) sf->uncommitted = std::max(sf->uncommitted, ChangesAsOf::now());
    return storeerror(err);
}

OSErr clearvir(starfile* sf) {
    if (!sf) return errnoproject;
    for (auto& e : sf->vir) unchanged(&e);
    sf->changed = 0;
    sf->uncommitted = 0;
    return noErr;
}

OSErr testvir(starfile* sf, SInt32 id, UInt16* changed) {
    if (!sf) return errnoproject;
    virentry* e = find(sf, id);
    if (!e) return errnotcached;
    *changed = e->changed;
    return noErr;
}

OSErr sizevir(starfile* sf, SInt32 id, UInt32* size) {
    if (!sf) return errnoproject;
    if (virentry* e = find(sf, id)) {
        *size = getsize(e->record);
        return noErr;
    }
    return storeerror(sizestar(sf, id, size));
}

OSErr namevir(starfile* sf, SInt32 id, StringPtr name) {
    if (!sf) return errnoproject;
    name[0] = 0;
    if (virentry* e = find(sf, id)) {
        Handle text;
        if (!nameslot(e->record, &text)) return errrecord;
        Size length = std::min<Size>(GetHandleSize(text), 255);
        if (length > 0) std::memcpy(name + 1, deref(text), size_t(length));
        name[0] = UInt8(length);
        return noErr;
    }
    // A stored record ends with its name blob {u32 length, text, pad}: the
    // high half of the length is the last zero word before the text.
    UInt8 buffer[260];
    UInt32 length;
    if (OSErr err = namestar(sf, id, buffer, &length)) return storeerror(err);
    Size first = 260 - Size(std::min<UInt32>(length, 260));
    first += first & 1;
    auto wordat = [&](Size at) { return (buffer[at] << 8) | buffer[at + 1]; };
    if (first > 258 || wordat(258) == 0) return noErr;
    for (Size at = 256; at >= first; at -= 2) {
        if (wordat(at) != 0) continue;
        if (at + 4 > 260) return noErr;
        Size count = std::min<Size>(buffer[at + 3], 260 - (at + 4));
        std::memcpy(name + 1, buffer + at + 4, size_t(count));
        name[0] = UInt8(count);
        return noErr;
    }
    return noErr;
}

int cleanold(starfile* sf) {
    virentry* oldest = sf->vir.oldestunused();
    if (!oldest) return 0;
    // A record that cannot be freed stays; the caller stops asking.
    return drop(sf, oldest) ? 0 : 1;
}

namespace {
// While memory is short the memory check frees the oldest unused record of
// each open project.
[[maybe_unused]] const bool recordspurged = addmemorypurge([] {
    bool freed = false;
    for (starfile* sf = mainglobals.projlist; sf; sf = sf->next) freed |= cleanold(sf) != 0;
    return freed;
});
} // namespace

int killold(starfile* sf) {
    for (auto& e : sf->vir) {
        if (e.usecount != 0) continue;
        return drop(sf, &e) ? 0 : 1;
    }
    return 0;
}

bool (*starvolumeprobe)(const starfile* sf, volumeanswer* answer) = nullptr;

namespace {

// The facts of each open project, by its record.
std::unordered_map<const starfile*, volumefacts>& factstable() {
    static std::unordered_map<const starfile*, volumefacts> table;
    return table;
}

// How long what was learned of a volume is kept without a reason to ask again:
// long enough that going from card to card asks the system once in a while,
// short enough that another program filling the disk is seen soon.
constexpr std::int64_t volumefactslife = 2'000'000'000;  // ns

std::int64_t steadynow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool asksystem(const starfile* sf, volumeanswer* answer) {
    struct statvfs volume;
    if (::fstatvfs(sf->fd, &volume) != 0) return false;
    // Locked: a read-only volume, a file this process may not write, or a
    // locked file (no write permission for anyone, or immutable), which root
    // could write but nobody else could.
    struct stat st;
    if (::fstat(sf->fd, &st) != 0) return false;
    answer->locked = (volume.f_flag & ST_RDONLY) || ::access(sf->path.c_str(), W_OK) != 0 || fslocked(sf->path, st);
    answer->gone = !fsforkatpath(sf);
    answer->freebytes = std::uint64_t(volume.f_bavail) * volume.f_frsize;
    return true;
}

// Asks the system about the project's volume and keeps the answer; false
// when it cannot be asked (nothing is kept then).
bool learn(starfile* sf) {
    volumefacts& v = volumefactsof(sf);
    volumeanswer answer;
    v.known = starvolumeprobe ? starvolumeprobe(sf, &answer) : asksystem(sf, &answer);
    if (!v.known) return false;
    v.locked = answer.locked;
    v.gone = answer.gone;
    v.freebytes = answer.freebytes;
    v.checkedat = steadynow();
    v.mark = FSVolumeMarks();
    v.fd = sf->fd;
    v.path = sf->path;
    return true;
}

// The facts stand, and were learned for this file (a record freed without
// closevir may leave its facts to another at the same address).
bool factsstand(const starfile* sf) {
    const volumefacts& v = volumefactsof(sf);
    return v.fd == sf->fd && v.path == sf->path && volumefactsstand(v, steadynow(), FSVolumeMarks());
}

} // namespace

volumefacts& volumefactsof(const starfile* sf) { return factstable()[sf]; }

void forgetvolumefacts(const starfile* sf) {
    auto found = factstable().find(sf);
    if (found != factstable().end()) found->second.known = false;
}

void dropvolumefacts(const starfile* sf) { factstable().erase(sf); }

bool volumefactsstand(const volumefacts& facts, std::int64_t now, unsigned mark) {
    return facts.known && facts.mark == mark && now >= facts.checkedat &&
           now - facts.checkedat < volumefactslife;
}

bool volumeroomstands(const volumefacts& facts, UInt32 bytes) { return std::uint64_t(bytes) * 4 <= facts.freebytes; }

namespace {
// A file opened for writing is found locked: the changes made from the
// command running now on are the first it does not take.
int lockfound(starfile* sf) {
    if (!sf->lockseen) {
        sf->lockseen = true;
        sf->lockedsince = WriteBackWatch::runningsince();
    }
    return 1;
}
} // namespace

int islocked(starfile* sf) {
    if (sf->readonly) return 1;
    // A volume that cannot be asked is taken as locked: nothing is written to it.
    if (!factsstand(sf) && !learn(sf)) return lockfound(sf);
    if (volumefactsof(sf).locked || volumefactsof(sf).gone) return lockfound(sf);
    sf->lockseen = false;
    return 0;
}

OSErr refusalof(starfile* sf) {
    if (!islocked(sf)) return noErr;
    return sf->readonly || !volumefactsof(sf).gone ? OSErr(errdisklocked) : OSErr(errcantopenproject);
}

int nodiskspace(starfile* sf, UInt32 bytes) {
    // Kept facts answer only while the room asked for is far below the room
    // last seen; nearer the edge the system is asked every time. A volume
    // that cannot be asked is taken as full: nothing is written to it.
    bool room = false;
    if (factsstand(sf) && volumeroomstands(volumefactsof(sf), bytes))
        room = true;
    else if (learn(sf))
        room = bytes < volumefactsof(sf).freebytes;
    if (room) {
        sf->diskfullreported = 0;
        return 0;
    }
    if (!sf->diskfullreported) {
        sf->diskfullreported = 1;
        // The message names the project whose changes are dropped.
        ParamText(sf->name, nullptr, nullptr, nullptr);
        domessage(1000, 11, 0);
    }
    return 1;
}

namespace {
// Gives up the changes of the cached records that the project cannot take
// (err says why), but for those a command made up to the moment kept (0:
// none kept). A command's change fails the command (WriteBackWatch::givenup)
// and its record leaves the cache once given back; the player's own
// bookkeeping is dropped. True when a command's change was given up.
bool giveup(starfile* sf, OSErr err, std::uint64_t kept) {
    bool given = false;
    for (auto& e : sf->vir) {
        if (!e.changed) continue;
        if (e.changedfrom && e.changedfrom <= kept) continue;
        if (e.changedat) {
            WriteBackWatch::givenup(err, e.changedat);
            e.dropped = true;
            given = true;
        }
        unchanged(&e);
    }
    return given;
}
} // namespace

void dropunwritable(starfile* sf, UInt32 bytes) {
    const bool changes =
        sf->changed || std::any_of(sf->vir.begin(), sf->vir.end(), [](const virentry& e) { return e.changed != 0; });
    // A file replaced at the project's path is seen before a change would
    // go to the one held open, not when what was learned of it runs out.
    if (changes && !fsforkatpath(sf)) forgetvolumefacts(sf);
    if (islocked(sf)) {
        droplocked(sf);
        return;
    }
    // The user was told of the full disk (nodiskspace), once per shortage.
    if (changes && nodiskspace(sf, bytes)) {
        (void)giveup(sf, errnodiskroom, 0);
        (void)clearvir(sf);  // sf is a project: nothing fails
    }
}

void droplocked(starfile* sf) {
    if (!islocked(sf)) return;
    if (sf->readonly) {
        (void)clearvir(sf);  // sf is a project: nothing fails
        return;
    }
    if (volumefactsof(sf).gone) {
        // Another file is at the project's path: nothing changed goes to the
        // one held open, which no one opens again, nor over the new one.
        const bool given = giveup(sf, errcantopenproject, 0);
        (void)clearvir(sf);  // sf is a project: nothing fails
        if (given) tellunsaved(sf, errcantopenproject);
        return;
    }
    // A command's change made while the file still took writes is written.
    if (giveup(sf, errdisklocked, sf->lockedsince)) tellunsaved(sf, errdisklocked);
}

void tellunsaved(starfile* sf, OSErr err) {
    if (!err || !sf || sf->unsavedtold) return;
    sf->unsavedtold = true;
    const std::string meaning = storagemeaning(err);
    Str255 why;
    why[0] = UInt8(std::min<std::size_t>(meaning.size(), 255));
    std::memcpy(why + 1, meaning.data(), why[0]);
    // The message names the project whose changes are lost, and why.
    ParamText(sf->name, why, nullptr, nullptr);
    domessage(1000, 14, 0);
}

RecordRef::~RecordRef() { noteerr(release()); }

RecordRef& RecordRef::operator=(RecordRef&& other) noexcept {
    if (this != &other) {
        noteerr(release());
        sf_ = std::exchange(other.sf_, nullptr);
        id_ = other.id_;
        record_ = std::exchange(other.record_, Handle{});
    }
    return *this;
}

OSErr RecordRef::take(starfile* sf, SInt32 id) {
    noteerr(release());
    Handle record;
    if (OSErr err = getvir(sf, id, &record)) return err;
    sf_ = sf;
    id_ = id;
    record_ = record;
    return noErr;
}

OSErr RecordRef::release() {
    if (!record_) return noErr;
    record_ = {};
    return putvir(std::exchange(sf_, nullptr), id_);
}
