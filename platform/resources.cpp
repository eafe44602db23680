// The Resource Manager over forks held in memory.
#include "platform/resources.h"

#include "platform/appresources.h"
#include "platform/atomicfile.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/resourcefork.h"
#include "platform/textutils.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <unordered_map>

namespace {

// The largest fork file read (as large as a fork kept in a sidecar).
constexpr std::size_t forklimit = std::size_t(1) << 30;

struct ResFile;

// A resource can have its bytes twice: data is the stored copy, and the handle's block is the one
// callers edit. While resChanged is set and the handle is loaded, the block is the newer; writing
// copies it back to data.
struct Res {
    // The file that owns this resource. Files are held by unique_ptr, so the pointer stays good
    // when the chain's vector grows.
    ResFile* file = nullptr;
    ResType type = 0;
    SInt16 id = 0;
    bool hasname = false;
    std::string name;
    UInt8 attributes = 0;
    std::vector<UInt8> data; // the bytes as stored in the file
    Handle handle;           // given out, or null
    bool loaded = false;     // the handle holds the bytes (not so after SetResLoad(false))
};

// One open fork. When it is written, writeback takes the bytes if set, otherwise the file at path;
// with neither, the changes stay in memory only.
struct ResFile {
    SInt16 refnum = 0;
    UInt16 attributes = 0;
    bool writable = false;
    bool dirty = false; // something to write at the next update
    std::filesystem::path path;
    ResourceWriteBack writeback;
    std::vector<std::unique_ptr<Res>> items;

    // Read-only either by the permission it was opened with or by the attribute bit, which
    // SetResFileAttrs can change while the file is open.
    bool readonly() const { return !writable || (attributes & mapReadOnly); }
};

// The state of the whole manager. Files are searched from the current one towards index 0, and
// current is a reference number, not an index, so it survives changes to the vector.
struct Chain {
    std::vector<std::unique_ptr<ResFile>> files; // bottom (the application) first
    SInt16 current = 0;
    SInt16 nextrefnum = 1;
    SInt16 application = 0;
    OSErr lasterror = noErr;
    bool resload = true;
    bool started = false;
    // Finds the resource behind a handle by the handle's id. The pointers do not own anything, so
    // an entry has to go before its Res is destroyed; forgethandle does that.
    std::unordered_map<UInt32, Res*> byhandle;

    // At exit the resources still loaded go back to the handle table, which
    // outlives the chain (see chain()), so nothing is left dangling.
    ~Chain() {
        for (auto& f : files)
            for (auto& r : f->items)
                if (r->handle && IsValidHandle(r->handle)) DisposeHandle(r->handle);
    }
};

SInt16 openbytes(Chain& c, std::span<const UInt8> bytes, bool writable, ResourceWriteBack writeback,
                 std::filesystem::path path);

Chain& chain() {
    // The handle table is made first so that it is destroyed after the chain.
    static const bool tablefirst = (HandleCount(), true);
    (void)tablefirst;
    // The started flag is separate from the static's own initialisation so that
    // ResetResourcesForTesting can have the application's fork opened again in the same object.
    static Chain c;
    if (!c.started) {
        c.started = true;
        // The application's fork is writable but has neither a write-back nor a path, so changes
        // to it last only as long as the chain.
        c.application = openbytes(c, appresources::bytes(), true, {}, {});
        c.lasterror = noErr;
    }
    return c;
}

OSErr& lasterror() {
    return chain().lasterror;
}

OSErr seterr(OSErr err) {
    return lasterror() = err;
}

ResFile* findfile(Chain& c, SInt16 refnum) {
    // 0 stands for the application's file, so every call that looks a file up through here accepts
    // it.
    if (refnum == 0) refnum = c.application;
    for (auto& f : c.files)
        if (f->refnum == refnum) return f.get();
    return nullptr;
}

// The open file with this reference number, or null with resFNotFound
// recorded.
ResFile* openfile(Chain& c, SInt16 refnum) {
    ResFile* f = findfile(c, refnum);
    if (!f) c.lasterror = resFNotFound;
    return f;
}

// Index in the chain of the current file; files from there down are searched.
long currentindex(Chain& c) {
    for (size_t i = 0; i < c.files.size(); ++i)
        if (c.files[i]->refnum == c.current) return long(i);
    return -1;
}

// Finds which resource a handle belongs to, or null for a plain handle. A disposed handle's entry
// is dropped here, so a later request makes a new handle.
Res* ownerof(Handle h) {
    Chain& c = chain();
    auto it = c.byhandle.find(h.id);
    if (it == c.byhandle.end()) return nullptr;
    if (!IsValidHandle(h)) { // disposed of behind our back: forget it
        it->second->handle = Handle{};
        c.byhandle.erase(it);
        return nullptr;
    }
    return it->second;
}

// Cuts the link in both directions but leaves the block itself alone; callers dispose of it or
// leave it to its new owner. The map entry goes first because it is found by the handle's id.
void forgethandle(Chain& c, Res& r) {
    if (r.handle) c.byhandle.erase(r.handle.id);
    r.handle = Handle{};
    r.loaded = false;
}

// The bytes a resource would be written with now.
const std::vector<UInt8>& currentbytes(Res& r, std::vector<UInt8>& scratch) {
    // Only a change that was announced counts: edits to a block without resChanged are not
    // written. The result refers to scratch or to r.data, so it must be used before either
    // changes.
    if ((r.attributes & resChanged) && r.loaded && IsValidHandle(r.handle)) {
        const UInt8* p = deref(r.handle);
        scratch.assign(p, p + GetHandleSize(r.handle));
        return scratch;
    }
    return r.data;
}

// Takes a snapshot of the file as it would be written now, without clearing any changed mark.
// GetResFileBytes relies on this to leave the file's state as it was.
ResourceForkContents contentsof(ResFile& f) {
    ResourceForkContents out;
    out.fileattributes = f.attributes;
    std::vector<UInt8> scratch;
    for (auto& r : f.items) {
        ResourceItem item;
        item.type = r->type;
        item.id = r->id;
        item.hasname = r->hasname;
        item.name = r->name;
        item.attributes = r->attributes;
        item.data = currentbytes(*r, scratch);
        out.items.push_back(std::move(item));
    }
    return out;
}

SInt16 openbytes(Chain& c, std::span<const UInt8> bytes, bool writable, ResourceWriteBack writeback,
                 std::filesystem::path path) {
    ResourceForkContents contents;
    // Parsing comes before the chain is touched, so a damaged fork leaves the open files and the
    // current file as they were.
    if (OSErr err = ParseResourceFork(bytes, contents)) {
        c.lasterror = err;
        return -1;
    }
    auto f = std::make_unique<ResFile>();
    // Reference numbers are positive and not in use.
    while (findfile(c, c.nextrefnum) || c.nextrefnum <= 0)
        c.nextrefnum = SInt16(c.nextrefnum <= 0 ? 1 : c.nextrefnum + 1);
    f->refnum = c.nextrefnum++;
    f->attributes = contents.fileattributes & ~mapChanged;
    f->writable = writable;
    f->writeback = std::move(writeback);
    f->path = std::move(path);
    for (ResourceItem& item : contents.items) {
        auto r = std::make_unique<Res>();
        r->file = f.get();
        r->type = item.type;
        r->id = item.id;
        r->hasname = item.hasname;
        r->name = std::move(item.name);
        r->attributes = item.attributes & ~resChanged;
        r->data = std::move(item.data);
        f->items.push_back(std::move(r));
    }
    c.current = f->refnum;
    // The new file goes on top and is current, so its resources are found before those of the same
    // type and id in older files.
    c.files.push_back(std::move(f));
    c.lasterror = noErr;
    return c.current;
}

bool namematches(const Res& r, ConstStr255Param name) {
    if (!r.hasname) return false;
    Str255 have;
    have[0] = UInt8(r.name.size());
    // The copy fits in a Str255 because names enter from length-prefixed strings and so have at
    // most 255 bytes.
    std::memcpy(have + 1, r.name.data(), r.name.size());
    // The two flags ask EqualString to ignore case but not diacritical marks.
    return EqualString(have, name, false, true);
}

// A handle for the resource, made when it has none.
Handle handlefor(Chain& c, Res& r) {
    // A resource has one handle at a time, so repeated requests give the same handle while it is
    // valid.
    if (r.handle && IsValidHandle(r.handle)) {
        if (c.resload && !r.loaded) LoadResource(r.handle);
        c.lasterror = noErr;
        return r.handle;
    }
    forgethandle(c, r);
    Handle h;
    if (c.resload) {
        if (PtrToHand(r.data.data(), &h, Size(r.data.size())) != noErr) {
            c.lasterror = memFullErr;
            return Handle{};
        }
    } else {
        // With loading off the caller gets an empty block, and loaded stays false until
        // LoadResource fills that same handle.
        h = NewHandle(0);
        if (!h) {
            c.lasterror = memFullErr;
            return Handle{};
        }
    }
    // Marks the block as belonging to a resource; DetachResource and RemoveResource clear the mark
    // when they give the handle away.
    HSetRBit(h);
    r.handle = h;
    r.loaded = c.resload;
    c.byhandle[h.id] = &r;
    c.lasterror = noErr;
    return h;
}

// Visits the resources in search order, from the current file down (only the
// current file when onlycurrent); stops when visit says so.
template <class Visit> void eachresource(Chain& c, bool onlycurrent, Visit visit) {
    // If no open file is current, top is -1 and nothing is visited. The test i >= 0 is needed for
    // the one-file case, where bottom is then -1 too.
    long top = currentindex(c);
    long bottom = onlycurrent ? top : 0;
    for (long i = top; i >= bottom && i >= 0; --i)
        for (auto& r : c.files[size_t(i)]->items)
            if (!visit(*r)) return;
}

// Visits the resources of a type in search order; stops when visit says so.
template <class Visit> void eachoftype(Chain& c, bool onlycurrent, ResType type, Visit visit) {
    // Resources of other types answer true without reaching visit, so only visit can stop the
    // walk.
    eachresource(c, onlycurrent, [&](Res& r) { return r.type != type || visit(r); });
}

// The first resource of a type in search order that match accepts.
template <class Match> Res* search(Chain& c, bool onlycurrent, ResType type, Match match) {
    Res* found = nullptr;
    eachoftype(c, onlycurrent, type, [&](Res& r) {
        if (match(r)) found = &r;
        return found == nullptr;
    });
    return found;
}

Handle get(bool onlycurrent, ResType type, SInt16 id) {
    Chain& c = chain();
    Res* r = search(c, onlycurrent, type, [id](const Res& x) { return x.id == id; });
    if (!r) {
        c.lasterror = resNotFound;
        return Handle{};
    }
    return handlefor(c, *r);
}

Handle getnamed(bool onlycurrent, ResType type, ConstStr255Param name) {
    Chain& c = chain();
    if (!name) {
        c.lasterror = paramErr;
        return Handle{};
    }
    Res* r = search(c, onlycurrent, type, [name](const Res& x) { return namematches(x, name); });
    if (!r) {
        c.lasterror = resNotFound;
        return Handle{};
    }
    return handlefor(c, *r);
}

SInt16 count(bool onlycurrent, ResType type) {
    Chain& c = chain();
    long n = 0;
    // Stops at 32767, the largest count that SInt16 can return.
    eachoftype(c, onlycurrent, type, [&n](Res&) { return ++n < 32767; });
    c.lasterror = noErr;
    return SInt16(n);
}

Handle getind(bool onlycurrent, ResType type, SInt16 index) {
    Chain& c = chain();
    long n = 0;
    // Counts through the matching type in search order, from 1 in the current file and on into the
    // files below. An index below 1 skips the search.
    Res* found = index >= 1 ? search(c, onlycurrent, type, [&](const Res&) { return ++n == index; }) : nullptr;
    if (!found) {
        c.lasterror = resNotFound;
        return Handle{};
    }
    return handlefor(c, *found);
}

// Lists each type once, at the place where the search first meets it, so the indexes of GetIndType
// change with the current file.
std::vector<ResType> typesof(Chain& c, bool onlycurrent) {
    std::vector<ResType> types;
    eachresource(c, onlycurrent, [&types](Res& r) {
        if (std::find(types.begin(), types.end(), r.type) == types.end()) types.push_back(r.type);
        return true;
    });
    return types;
}

void getindtype(bool onlycurrent, ResType* type, SInt16 index) {
    Chain& c = chain();
    std::vector<ResType> types = typesof(c, onlycurrent);
    *type = 0;
    if (index < 1 || size_t(index) > types.size()) {
        c.lasterror = resNotFound;
        return;
    }
    *type = types[size_t(index) - 1];
    c.lasterror = noErr;
}

SInt16 unique(bool onlycurrent, ResType type) {
    Chain& c = chain();
    // One flag for each non-negative id. The search for a free one starts at 128 and gives the
    // lowest: with 128 and 130 taken, the answer is 129.
    std::vector<bool> used(32768, false);
    eachoftype(c, onlycurrent, type, [&used](Res& r) {
        if (r.id >= 0) used[size_t(r.id)] = true;
        return true;
    });
    c.lasterror = noErr;
    for (int id = 128; id < 32768; ++id)
        if (!used[size_t(id)]) return SInt16(id);
    c.lasterror = addResFailed;
    return 0;
}

// Brings data up to date from the changed handles, then builds the fork and hands it over. A
// read-only or unchanged file gives noErr without writing. After a failure dirty stays set, so the
// next update tries again.
OSErr writefile(Chain& c, ResFile& f) {
    // Store changed handles' bytes first, then hand the fork over.
    for (auto& r : f.items) {
        if ((r->attributes & resChanged) && r->loaded && IsValidHandle(r->handle)) {
            std::vector<UInt8> scratch;
            r->data = currentbytes(*r, scratch);
            r->attributes &= ~resChanged;
            f.dirty = true;
        }
    }
    if (!f.dirty || f.readonly()) return noErr;
    std::vector<UInt8> bytes;
    ResourceForkContents contents = contentsof(f);
    if (OSErr err = WriteResourceFork(contents, bytes)) return err;
    OSErr err = noErr;
    if (f.writeback)
        err = f.writeback(bytes);
    else if (!f.path.empty())
        err = WriteFileAtomically(f.path, bytes);
    if (err == noErr) {
        f.dirty = false;
        f.attributes &= ~mapChanged;
    }
    (void)c;
    return err;
}

// Writes if asked, then disposes of the handles given out, then removes the file. The write must
// come first, since changed bytes may exist only in those handles.
void closefile(Chain& c, ResFile& f, bool write) {
    OSErr err = write ? writefile(c, f) : OSErr(noErr);
    for (auto& r : f.items) {
        if (r->handle && IsValidHandle(r->handle)) DisposeHandle(r->handle);
        forgethandle(c, *r);
    }
    auto it = std::find_if(c.files.begin(), c.files.end(), [&f](auto& p) { return p.get() == &f; });
    long index = it - c.files.begin();
    bool wascurrent = f.refnum == c.current;
    c.files.erase(it);
    if (wascurrent)
        c.current = c.files.empty() ? 0 : c.files[size_t(std::max(0L, index - 1))]->refnum;
    // Set last, so that the result of the write is what ResError reports after the close.
    c.lasterror = err;
}

// The resource of a handle, or null with the given error recorded.
Res* resourceof(Handle h, OSErr missing = resNotFound) {
    Res* r = ownerof(h);
    if (!r) seterr(missing);
    return r;
}

// Both marks are needed: dirty decides whether the next update writes, and mapChanged is what
// callers see in the file attributes.
void marked(ResFile& f) {
    f.dirty = true;
    f.attributes |= mapChanged;
}

} // namespace

// --- the chain -----------------------------------------------------------------

SInt16 OpenResFileFromBytes(std::span<const UInt8> bytes, SInt8 permission,
                            ResourceWriteBack writeback) {
    Chain& c = chain();
    return openbytes(c, bytes, permission != fsRdPerm, std::move(writeback), {});
}

SInt16 OpenResFileFromPath(const std::filesystem::path& path, SInt8 permission) {
    Chain& c = chain();
    std::error_code ec;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(path, ec);
    if (ec) canonical = path;
    // A file that is already open is not read again: it becomes current and keeps its number and
    // its first permission. Forks opened from bytes have an empty path and never match.
    for (auto& f : c.files) {
        if (!f->path.empty() && f->path == canonical) {
            c.current = f->refnum;
            c.lasterror = noErr;
            return f->refnum;
        }
    }
    // Read as every file handed over is: without waiting on a pipe or a
    // device (refused), up to its size at the open.
    std::vector<UInt8> bytes;
    // Only a missing file and lack of memory keep their own error. A file over the limit counts as
    // an unreadable map, and other failures are reported as permErr.
    switch (const OSErr err = FSReadPlainFile(canonical.string(), forklimit, &bytes)) {
    case noErr:
        break;
    case fnfErr:
    case memFullErr:
        c.lasterror = err;
        return -1;
    case fsDataTooBigErr:
        c.lasterror = mapReadErr;
        return -1;
    default:
        c.lasterror = permErr;
        return -1;
    }
    return openbytes(c, bytes, permission != fsRdPerm, {}, canonical);
}

OSErr CreateResFileAtPath(const std::filesystem::path& path) {
    std::error_code ec;
    // An existing file with bytes in it is refused, while an empty one is filled with the empty
    // fork.
    if (std::filesystem::exists(path, ec) && std::filesystem::file_size(path, ec) > 0)
        return seterr(dupFNErr);
    std::vector<UInt8> bytes;
    (void)WriteResourceFork(ResourceForkContents{}, bytes);  // an empty map always fits
    return seterr(WriteFileAtomically(path, bytes));
}

OSErr GetResFileBytes(SInt16 refNum, std::vector<UInt8>& out) {
    Chain& c = chain();
    ResFile* f = openfile(c, refNum);
    if (!f) return resFNotFound;
    return seterr(WriteResourceFork(contentsof(*f), out));
}

void CloseResFile(SInt16 refNum) {
    Chain& c = chain();
    ResFile* f = openfile(c, refNum);
    if (!f) return;
    if (f->refnum == c.application) { // the application's resources stay open
        c.lasterror = noErr;
        return;
    }
    closefile(c, *f, true);
}

void UpdateResFile(SInt16 refNum) {
    Chain& c = chain();
    ResFile* f = openfile(c, refNum);
    if (!f) return;
    c.lasterror = writefile(c, *f);
}

SInt16 CurResFile() {
    Chain& c = chain();
    c.lasterror = noErr;
    return c.current;
}

void UseResFile(SInt16 refNum) {
    Chain& c = chain();
    ResFile* f = openfile(c, refNum);
    if (!f) return;
    // Stores the number of the file found, not the argument, because a refNum of 0 stands for the
    // application.
    c.current = f->refnum;
    c.lasterror = noErr;
}

OSErr GetTopResourceFile(SInt16* refNum) {
    Chain& c = chain();
    *refNum = 0;
    if (c.files.empty()) return c.lasterror = resFNotFound;
    *refNum = c.files.back()->refnum;
    return c.lasterror = noErr;
}

// Walks from the top of the chain down: the next file is the one opened before this one. The
// bottom file has none and gives resFNotFound, which ends a loop begun with GetTopResourceFile.
OSErr GetNextResourceFile(SInt16 refNum, SInt16* nextRefNum) {
    Chain& c = chain();
    *nextRefNum = 0;
    for (size_t i = 0; i < c.files.size(); ++i) {
        if (c.files[i]->refnum != refNum) continue;
        if (i == 0) return c.lasterror = resFNotFound;
        *nextRefNum = c.files[i - 1]->refnum;
        return c.lasterror = noErr;
    }
    return c.lasterror = resFNotFound;
}

SInt16 CountResFiles() {
    return SInt16(chain().files.size());
}

SInt16 ApplicationResFile() {
    return chain().application;
}

SInt16 GetResFileAttrs(SInt16 refNum) {
    Chain& c = chain();
    ResFile* f = openfile(c, refNum);
    if (!f) return 0;
    c.lasterror = noErr;
    return SInt16(f->attributes);
}

void SetResFileAttrs(SInt16 refNum, SInt16 attrs) {
    Chain& c = chain();
    ResFile* f = openfile(c, refNum);
    if (!f) return;
    f->attributes = UInt16(attrs);
    c.lasterror = noErr;
}

// --- finding -------------------------------------------------------------------

OSErr ResError() {
    return lasterror();
}

void SetResLoad(bool load) {
    // Affects later requests only; blocks already filled keep their bytes.
    chain().resload = load;
}

Handle GetResource(ResType type, SInt16 id) {
    return get(false, type, id);
}
Handle Get1Resource(ResType type, SInt16 id) {
    return get(true, type, id);
}
Handle GetNamedResource(ResType type, ConstStr255Param name) {
    return getnamed(false, type, name);
}
Handle Get1NamedResource(ResType type, ConstStr255Param name) {
    return getnamed(true, type, name);
}
SInt16 CountResources(ResType type) {
    return count(false, type);
}
SInt16 Count1Resources(ResType type) {
    return count(true, type);
}
Handle GetIndResource(ResType type, SInt16 index) {
    return getind(false, type, index);
}
Handle Get1IndResource(ResType type, SInt16 index) {
    return getind(true, type, index);
}
SInt16 UniqueID(ResType type) {
    return unique(false, type);
}
SInt16 Unique1ID(ResType type) {
    return unique(true, type);
}

SInt16 CountTypes() {
    Chain& c = chain();
    c.lasterror = noErr;
    return SInt16(typesof(c, false).size());
}
SInt16 Count1Types() {
    Chain& c = chain();
    c.lasterror = noErr;
    return SInt16(typesof(c, true).size());
}
void GetIndType(ResType* type, SInt16 index) {
    getindtype(false, type, index);
}
void Get1IndType(ResType* type, SInt16 index) {
    getindtype(true, type, index);
}

// --- one resource ----------------------------------------------------------------

void LoadResource(Handle h) {
    Res* r = resourceof(h);
    if (!r) return;
    // A loaded block is left alone, since copying data again would lose edits not yet written.
    if (!r->loaded) {
        SetHandleSize(h, Size(r->data.size()));
        if (MemError() != noErr) {
            seterr(memFullErr);
            return;
        }
        // The block is dereferenced after the resize, so that the pointer is to the block at its
        // new size. An empty resource has nothing to copy.
        if (!r->data.empty()) std::memcpy(deref(h), r->data.data(), r->data.size());
        r->loaded = true;
    }
    seterr(noErr);
}

void ReleaseResource(Handle h) {
    Res* r = resourceof(h);
    if (!r) return;
    // A changed resource is refused, because its newest bytes are in the handle and would be lost
    // with it. Otherwise data still has them, and a later request makes a new handle.
    if (r->attributes & resChanged) {
        seterr(resAttrErr);
        return;
    }
    Chain& c = chain();
    forgethandle(c, *r);
    DisposeHandle(h);
    seterr(noErr);
}

void DetachResource(Handle h) {
    Res* r = resourceof(h);
    if (!r) return;
    if (r->attributes & resChanged) {
        seterr(resAttrErr);
        return;
    }
    Chain& c = chain();
    // The bytes are fetched while the handle is still tied to its resource; once forgotten,
    // LoadResource could no longer find them.
    if (!r->loaded) LoadResource(h);
    forgethandle(c, *r);
    HClrRBit(h);
    seterr(noErr);
}

void GetResInfo(Handle h, SInt16* id, ResType* type, StringPtr name) {
    Res* r = resourceof(h);
    if (!r) return;
    if (id) *id = r->id;
    if (type) *type = r->type;
    if (name) {
        name[0] = UInt8(r->name.size());
        std::memcpy(name + 1, r->name.data(), r->name.size());
    }
    seterr(noErr);
}

void SetResInfo(Handle h, SInt16 id, ConstStr255Param name) {
    Res* r = resourceof(h);
    if (!r) return;
    if (r->attributes & resProtected) {
        seterr(resAttrErr);
        return;
    }
    r->id = id;
    // A null name keeps the present one, while an empty string takes the name away.
    if (name) {
        r->hasname = name[0] > 0;
        r->name.assign(reinterpret_cast<const char*>(name + 1), name[0]);
    }
    marked(*r->file);
    seterr(noErr);
}

SInt16 GetResAttrs(Handle h) {
    Res* r = resourceof(h);
    if (!r) return 0;
    seterr(noErr);
    return r->attributes;
}

void SetResAttrs(Handle h, SInt16 attrs) {
    Res* r = resourceof(h);
    if (!r) return;
    r->attributes = UInt8(attrs);
    seterr(noErr);
}

SInt16 HomeResFile(Handle h) {
    Res* r = resourceof(h);
    if (!r) return -1;
    seterr(noErr);
    return r->file->refnum;
}

SInt32 GetResourceSizeOnDisk(Handle h) {
    Res* r = resourceof(h);
    if (!r) return -1;
    seterr(noErr);
    // The size of the stored copy. Edits to the handle do not show here until they are written; a
    // resource just added gives 0.
    return SInt32(r->data.size());
}

SInt32 SizeResource(Handle h) {
    return GetResourceSizeOnDisk(h);
}

SInt32 GetMaxResourceSize(Handle h) {
    Res* r = resourceof(h);
    if (!r) return -1;
    seterr(noErr);
    SInt32 ondisk = SInt32(r->data.size());
    // The larger of the stored size and the block's: 100 bytes stored and a block grown to 140
    // give 140. An unloaded block is not asked, as it does not hold the resource yet.
    return r->loaded ? std::max(ondisk, GetHandleSize(h)) : ondisk;
}

// --- changing ----------------------------------------------------------------------

void AddResource(Handle h, ResType type, SInt16 id, ConstStr255Param name) {
    Chain& c = chain();
    ResFile* f = findfile(c, c.current);
    // The handle must be valid and not already a resource, since each handle id maps to one
    // resource. The current file must accept changes.
    if (!h || !IsValidHandle(h) || ownerof(h) || !f || f->readonly()) {
        c.lasterror = addResFailed;
        return;
    }
    auto r = std::make_unique<Res>();
    r->file = f;
    r->type = type;
    r->id = id;
    if (name && name[0] > 0) {
        r->hasname = true;
        r->name.assign(reinterpret_cast<const char*>(name + 1), name[0]);
    }
    // Marked changed from the start, because data is still empty and the bytes are only in the
    // caller's handle until the first write.
    r->attributes = resChanged;
    r->handle = h;
    r->loaded = true;
    HSetRBit(h);
    c.byhandle[h.id] = r.get();
    f->items.push_back(std::move(r));
    marked(*f);
    c.lasterror = noErr;
}

void ChangedResource(Handle h) {
    Res* r = resourceof(h);
    if (!r) return;
    if (r->attributes & resProtected) {
        seterr(resAttrErr);
        return;
    }
    r->attributes |= resChanged;
    marked(*r->file);
    seterr(noErr);
}

void WriteResource(Handle h) {
    Res* r = resourceof(h);
    if (!r) return;
    if ((r->attributes & resChanged) && r->loaded) {
        if (r->file->readonly()) {
            seterr(wrPermErr);
            return;
        }
        std::vector<UInt8> scratch;
        // Copies the block into data only; the file itself is written by the next UpdateResFile or
        // CloseResFile.
        r->data = currentbytes(*r, scratch);
        r->attributes &= ~resChanged;
        r->file->dirty = true;
    }
    seterr(noErr);
}

void RemoveResource(Handle h) {
    Chain& c = chain();
    Res* r = ownerof(h);
    // Only the current file may lose a resource, even if the handle was found in a file further
    // down.
    if (!r || r->file->refnum != c.current || (r->attributes & resProtected) ||
        r->file->readonly()) {
        c.lasterror = rmvResFailed;
        return;
    }
    // The file is kept in a reference because erasing the item destroys r, and the file must still
    // be marked afterwards. The handle is not disposed of; it becomes the caller's plain block.
    ResFile& f = *r->file;
    forgethandle(c, *r);
    HClrRBit(h);
    f.items.erase(
        std::find_if(f.items.begin(), f.items.end(), [r](auto& p) { return p.get() == r; }));
    marked(f);
    c.lasterror = noErr;
}

// --- strings -------------------------------------------------------------------------

void GetIndString(Str255 out, SInt16 strListID, SInt16 index) {
    // Set first, so that each early return below leaves an empty string.
    out[0] = 0;
    Handle h = GetResource(FOUR_CHAR_CODE("STR#"), strListID);
    if (!h) return;
    // Needed when loading is switched off, where GetResource may give an empty block.
    LoadResource(h);
    const UInt8* p = deref(h);
    const size_t size = size_t(GetHandleSize(h));
    if (!p || size < 2 || index < 1) return;
    const size_t items = (size_t(p[0]) << 8) | p[1];
    if (size_t(index) > items) return;
    size_t at = 2;
    // Steps over the earlier strings by their length bytes. With "abc" and "hi" the first is at 2,
    // so index 2 starts at 2 + 1 + 3 = 6. The test inside keeps p[at] within the block if the
    // count claims too much.
    for (SInt16 i = 1; i < index; ++i) {
        if (at >= size) return;
        at += 1 + size_t(p[at]);
    }
    // The whole string must lie in the block. In that example 6 + 1 + 2 = 9 is the size of the
    // block, so it just fits.
    if (at >= size || at + 1 + p[at] > size) return;
    std::memcpy(out, p + at, 1 + size_t(p[at]));
}

Handle GetString(SInt16 stringID) {
    return GetResource(FOUR_CHAR_CODE("STR "), stringID);
}

void ResetResourcesForTesting() {
    // Closes the files from the top without writing them, resets the numbering and loading, then
    // clears started so that the last call opens the application's fork afresh. Handles given out
    // earlier are disposed of and must not be used again.
    Chain& c = chain();
    while (!c.files.empty()) closefile(c, *c.files.back(), false);
    c.byhandle.clear();
    c.nextrefnum = 1;
    c.resload = true;
    c.started = false;
    chain();
}
