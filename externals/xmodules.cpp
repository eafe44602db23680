// The externals of open projects: listing, loading, unloading, consent, and
// the shared resource routines that add and delete a project resource.
#include "externals/xmodules.h"
#include "externals/xrtn.h"

#include "externals/consent.h"
#include "externals/externalservices.h"
#include "externals/xlookup.h"
#include "files/dialogs.h"
#include "foundation/errors.h"
#include "foundation/namekey.h"
#include "foundation/nomemory.h"
#include "foundation/sha256.h"
#include "foundation/texthand.h"
#include "platform/memory.h"
#include "platform/textutils.h"
#include "state/mainglobals.h"
#include "storage/directory.h"
#include "storage/recfields.h"
#include "storage/records.h"
#include "storage/resbyteorder.h"
#include "storage/star.h"
#include "storage/vir.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

namespace {

// The floor for ids handed out by addres: an index whose nextid is still 0 gives its first new
// resource id 100.
constexpr UInt32 firstresourceid = 100;
// Added to totalstar's figure when addres asks whether the disk has room, so some room is asked
// for even when that figure is 0.
constexpr UInt32 diskestimate = 30000;

// One setting for all projects. Grant and refuse settle the matter before a project's own answer
// is looked at; only ask leads to a question.
xconsent consentmode = xconsent::ask;

// Functions and residents share a class, so a search in lowfind for a function can also find a
// resident.
UInt8 classofkind(UInt8 kind) { return kind == xkindcommand ? xclasscommand : xclassfunction; }

// The resource record's name and data handles; false when it is no resource.
bool resourceparts(Handle record, Handle* name, Handle* data) {
    // The size is tested before loadrec, so a record shorter than xresrec is never read past its
    // end.
    if (!record || recordkind(record) != kindxres || GetHandleSize(record) < Size(sizeof(xresrec))) return false;
    const xresrec x = loadrec<xresrec>(derefread(record));
    *name = x.name;
    *data = x.data;
    return true;
}

// True when the text handle holds the length-prefixed name, ignoring case.
bool namematches(Handle text, ConstStr255Param name) {
    const Size size = text ? GetHandleSize(text) : 0;
    if (size != name[0]) return false;
    // An empty name matches a missing or empty text handle, and returning here keeps a null handle
    // from being dereferenced.
    return size == 0 || equalchars(derefread(text), name + 1, SInt32(size));
}

// True when resource record id is named name (ignoring case).
bool recordnamed(starfile* project, UInt32 id, ConstStr255Param name) {
    // A record that cannot be taken counts as a different name, so searches pass over it instead
    // of stopping with an error.
    RecordRef r;
    if (r.take(project, SInt32(id)) != noErr) return false;
    Handle text, data;
    return resourceparts(r.get(), &text, &data) && namematches(text, name);
}

// Loads the code of a listed resource external; true when it is loaded.
bool loadentry(xentry* e, ConstStr255Param name) {
    (void)name;
    // This is where a resource external first needs consent: xinit lists externals without asking,
    // and the question waits until one is about to be loaded.
    if (!externalsallowed(e->project)) return false;
    RecordRef r;
    if (r.take(e->project, SInt32(e->record)) != noErr) return false;
    Handle text, data;
    if (!resourceparts(r.get(), &text, &data) || !data) return false;
    Size size = 0;
    const UInt8* bytes = derefreadsize(data, &size);
    velcodeload::module m;
    void* entry = nullptr;
    if (velcodeload::loadbytes(bytes, std::size_t(size), false, &m, &entry) != velcodeload::loadstatus::ok)
        return false;
    // A non-null code is what marks an entry as loaded: lowfind, farewell and xdump all test it.
    // It is set only after loadbytes succeeds, so a failed load leaves the entry unloaded and a
    // later lookup tries again.
    e->code = m.handle;
    e->module = m.handle;
    e->entry = entry;
    e->size = UInt32(size);
    return true;
}

void appendrecord(Handle* queue, const void* bytes, Size size) {
    if (!*queue) *queue = NewHandle(0);
    if (*queue) (void)PtrAndHand(bytes, *queue, size);  // short of memory the record is lost
}

// Compares whole records byte for byte, in steps of size, so a queue must hold records of one type
// only. It keeps an external from being queued, and later unloaded, twice.
bool queued(Handle queue, const void* bytes, Size size) {
    if (!queue) return false;
    const Size total = GetHandleSize(queue);
    for (Size at = 0; at + size <= total; at += size)
        if (std::memcmp(derefread(queue) + at, bytes, std::size_t(size)) == 0) return true;
    return false;
}

// A resident external is told it is going (2030, to it alone) and loses its
// event registrations.
void farewell(const xentry& e) {
    // A resident that was listed but never loaded has no code to receive the event.
    if (e.kind != xkindresident || !e.code) return;
    (void)sendxrtneventoxrtn(WindowRef(), 2030, nullptr, e.code);
    killxrtnevents(e.project, e.code);
}

// What decides what a project's externals run: the project file's path and,
// for every external code resource in directory order, its type, its name
// and its code.
std::vector<UInt8> projectfacts(starfile* project) {
    // Name and code are both part of the facts, so renaming, changing, adding or reordering
    // external resources alters them.
    consentfacts facts;
    facts.add(std::string("project")).add(project->path);
    xlist* list = xlistof(project);
    if (list)
        for (const xentry& e : list->entries) {
            RecordRef r;
            // A record that cannot be read is left out and the rest are still gathered.
            if (r.take(project, SInt32(e.record)) != noErr) continue;
            Handle text, data;
            if (!resourceparts(r.get(), &text, &data)) continue;
            Size namesize = 0, size = 0;
            // A missing name or data handle becomes an empty span, so each resource still adds its
            // three facts in the same order.
            const UInt8* name = text ? derefreadsize(text, &namesize) : nullptr;
            const UInt8* code = data ? derefreadsize(data, &size) : nullptr;
            facts.add(e.kind == xkindcommand    ? FOUR_CHAR_CODE("XCmd")
                      : e.kind == xkindfunction ? FOUR_CHAR_CODE("XFcn")
                                                : FOUR_CHAR_CODE("XRtn"));
            facts.add(std::span<const UInt8>(name, name ? std::size_t(namesize) : 0));
            facts.add(std::span<const UInt8>(code, code ? std::size_t(size) : 0));
        }
    return facts.take();
}

std::string projectname(starfile* project) {
    return std::string(reinterpret_cast<const char*>(project->name + 1), project->name[0]);
}

} // namespace

// Null for a null project, before xinit has run and after xdump. Callers take null to mean that
// the project can have no externals.
xlist* xlistof(starfile* project) { return project ? static_cast<xlist*>(project->externals) : nullptr; }

// The match is exact, case included. 0 means the type is no external, which xinit skips and
// loadxcmd refuses.
UInt8 xkindoftype(OSType type) {
    if (type == FOUR_CHAR_CODE("XCmd")) return xkindcommand;
    if (type == FOUR_CHAR_CODE("XFcn")) return xkindfunction;
    if (type == FOUR_CHAR_CODE("XRtn")) return xkindresident;
    return 0;
}

void setexternalconsent(xconsent mode) { consentmode = mode; }

// Decides in order: the global mode, the answer held in the list, a kept answer, and last a
// question to the user. The list's consent is 0 while undecided, 1 when granted and -1 when
// refused. It goes away with the list in xdump, so a reopened project is decided afresh.
bool externalsallowed(starfile* project) {
    xlist* list = xlistof(project);
    if (!list) return false;
    if (consentmode == xconsent::grant) return true;
    if (consentmode == xconsent::refuse) return false;
    if (list->consent) return list->consent > 0;
    consentsubject subject;
    subject.key = "externals " + project->path;
    // One answer for all of the project's own code: its external code, the
    // commands of the shell function, and every program and document it
    // launches (externals/launching.h).
    subject.question = "The project \"" + projectname(project) +
                       "\" wants to run code of its own: its external code, shell commands, or programs and "
                       "documents it launches. Let it run?";
    subject.facts = projectfacts(project);
    const std::optional<bool> kept = keptconsent(subject);
    const bool granted = kept ? *kept : askconsent(subject);
    list->consent = granted ? 1 : -1;
    return granted;
}

// Asks for one bundle, apart from the project's own consent: a project allowed to run its
// resources must still be allowed each bundle. The facts include the code bytes themselves, so the
// answer concerns exactly what loadxcmd then loads.
bool bundleallowed(starfile* project, const std::string& bundle, OSType type, const std::string& executable,
                   std::span<const UInt8> code) {
    if (!project || !xlistof(project)) return false;
    if (consentmode == xconsent::grant) return true;
    if (consentmode == xconsent::refuse) return false;
    consentsubject subject;
    subject.key = "externals " + project->path + " bundle " + bundle;
    std::string shown;
    // The question is shown in Mac Roman, with '?' for characters it lacks. The key and the facts
    // keep the bundle path as given, so two paths that look alike in the question remain distinct.
    Utf8ToMacRoman(bundle, shown, '?');
    subject.question = "The project \"" + projectname(project) + "\" wants to load the external code \"" + shown +
                       "\". Let it run?";
    subject.facts = consentfacts()
                        .add(std::string("bundle"))
                        .add(project->path)
                        .add(bundle)
                        .add(type)
                        .add(executable)
                        .add(code)
                        .take();
    // A bundle refused in this run is not asked for again until the next.
    static std::set<std::string> refused;
    // The digest makes the refusal specific to these facts: the same bundle with different code is
    // a new case and may be asked about again.
    const std::string asked = subject.key + " " + digesthex(sha256(subject.facts));
    if (refused.count(asked)) return false;
    const std::optional<bool> kept = keptconsent(subject);
    const bool granted = kept ? *kept : askconsent(subject);
    if (!granted) refused.insert(asked);
    return granted;
}

// Lists the project's external resources from its index; no code is loaded and no consent asked
// here. Call it once per opening, since it attaches a new list without looking for an old one.
void xinit(starfile* project) {
    if (!project) return;
    fillcarbonprocs();
    auto* list = new xlist;
    // Attached before the index is read, so a project whose index cannot be taken still has an
    // empty list and can load bundles.
    project->externals = list;
    RecordRef index;
    if (index.take(project, resourceindex) != noErr) return;
    book b;
    // Index entries count from 1, and the first non-zero answer from getbook ends the walk.
    for (SInt32 n = 1; getbook(project, index.get(), n, &b) == 0; ++n) {
        const UInt8 kind = xkindoftype(b.type);
        if (!kind) continue;
        xentry e;
        e.kind = kind;
        e.klass = classofkind(kind);
        e.key = b.namekey;
        e.record = b.record;
        e.project = project;
        list->entries.push_back(e);
    }
    loadedexternals += SInt32(list->entries.size());
}

// Takes a copy and cannot clear the module in the caller's entry, so the caller must drop or
// forget that entry afterwards; releasing it again would unload the same module twice.
void xrelease(const xentry& e) {
    if (e.kind < xkindcommand || e.kind > xkindresident) return;
    if (e.module) velcodeload::unload(velcodeload::module{e.module});
}

// Sets a resource external aside for unloading later, when its code may still be running. An entry
// already queued gives noErr and gets no second farewell.
OSErr condemnaway(const xentry& e) {
    if (queued(mainglobals.condemned, &e, sizeof e)) return noErr;
    if (!mainglobals.condemned) mainglobals.condemned = NewHandle(0);
    if (!mainglobals.condemned) return errnomemory;
    const Size size = GetHandleSize(mainglobals.condemned);
    // Room is made before the farewell, so when memory is short the external is neither told that
    // it is going nor queued.
    SetHandleSize(mainglobals.condemned, size + Size(sizeof e));
    if (MemError()) return errnomemory;
    farewell(e);
    std::memcpy(deref(mainglobals.condemned) + size, &e, sizeof e);
    return noErr;
}

// Unloads what xdump set aside while external code was running. Call it only when no external is
// in progress, or code still to be returned to would vanish.
void killcondemnedaways() {
    for (Handle* queue : {&mainglobals.condemned, &mainglobals.condemned2}) {
        if (!*queue) continue;
        // The two queues hold records of different sizes, so each is walked with its own step.
        // Reading an xentry at the start of an xbundle relies on entry being the first member of
        // xbundle.
        const Size step = queue == &mainglobals.condemned ? Size(sizeof(xentry)) : Size(sizeof(xbundle));
        const Size total = GetHandleSize(*queue);
        for (Size at = 0; at + step <= total; at += step) xrelease(loadrec<xentry>(derefread(*queue) + at));
        DisposeHandle(*queue);
        *queue = Handle();
    }
}

// Gives up the project's externals when it goes away. Loaded code is told and unloaded at once,
// unless an external is running: then the one that caused this may be among them, and the
// unloading is left to killcondemnedaways.
void xdump(starfile* project) {
    xlist* list = xlistof(project);
    if (!list) return;
    for (const xentry& e : list->entries) {
        if (!e.code) continue;
        if (mainglobals.inexternal) {
            (void)condemnaway(e);
            continue;
        }
        // The farewell must come first, since a resident handles the event in the very code that
        // xrelease unloads.
        farewell(e);
        xrelease(e);
    }
    for (const xbundle& b : list->bundles) {
        if (!b.entry.code) continue;
        if (mainglobals.inexternal) {
            if (queued(mainglobals.condemned2, &b, sizeof b)) continue;
            farewell(b.entry);
            // The queue receives a copy of the bytes, so it stays usable after the list is deleted
            // below.
            appendrecord(&mainglobals.condemned2, &b, sizeof b);
            continue;
        }
        farewell(b.entry);
        xrelease(b.entry);
    }
    // Takes back what xinit added for resources and loadxcmd for bundles, loaded or not, so that
    // senders can stop looking once the count reaches 0.
    loadedexternals -= SInt32(list->entries.size() + list->bundles.size());
    delete list;
    project->externals = nullptr;
}

// Finds a resource external by name and class, loading its code on first use; returns 1 with a
// copy in out, or 0. Bundles are not searched here.
int lowfind(ConstStr255Param name, UInt32 key, starfile* project, UInt8 klass, xentry* out) {
    xlist* list = xlistof(project);
    if (!list) return 0;
    // By reference, so that loadentry fills in the list's own entry: the first call loads the
    // code, and the next finds code set and just copies the entry.
    for (xentry& e : list->entries) {
        // The cheap key and class tests come first; the record is read only for a likely match,
        // because different names may share a key.
        if (e.key != key || e.klass != klass || !recordnamed(project, e.record, name)) continue;
        if (e.kind < xkindcommand || e.kind > xkindresident || e.code) {
            *out = e;
            return 1;
        }
        // A refused consent or failed load looks to the caller like no such external; later
        // entries of the same name are not tried.
        if (!loadentry(&e, name)) return 0;
        *out = e;
        return 1;
    }
    return 0;
}

OSErr loadxcmd(starfile* project, const std::string& bundle, std::span<const UInt8> code, const char* name,
               OSType type) {
    const UInt8 kind = xkindoftype(type);
    if (!kind || !project || !xlistof(project)) return errnotexternal;
    Str31 pname{};
    // The name is cut to the 31 characters a Str31 holds, so longer names that differ only after
    // that count as the same external.
    pname[0] = UInt8(std::min<std::size_t>(std::strlen(name), 31));
    std::memcpy(pname + 1, name, pname[0]);
    // Every open project is searched, and only kind and name are compared, not the folder. A match
    // ends with noErr before consent is asked, and the loaded code stays in use.
    for (starfile* p = mainglobals.projlist; p; p = p->next) {
        xlist* l = xlistof(p);
        if (!l) continue;
        for (const xbundle& b : l->bundles) {
            if (b.entry.kind != kind || !myequalstring(b.name, pname)) continue;
            static const char loaded[] =
                "That external is already loaded! You must quit VL first before you can debug a new version.";
            if (mainglobals.result) (void)doinsert(loaded, SInt32(sizeof loaded - 1), mainglobals.result, 0, SInt32(GetHandleSize(mainglobals.result)));
            return noErr;
        }
    }
    // Consent comes before loadbytes, so nothing of a refused bundle is loaded.
    if (!bundleallowed(project, bundle, type, name, code)) return errrestrictedcommand;
    velcodeload::module m;
    void* entry = nullptr;
    switch (velcodeload::loadbytes(code.data(), code.size(), true, &m, &entry)) {
    case velcodeload::loadstatus::ok: break;
    case velcodeload::loadstatus::notloadable: return errnotloadable;
    case velcodeload::loadstatus::notlinked: return errnotlinked;
    case velcodeload::loadstatus::nomain: return errnoentry;
    }
    xbundle b;
    b.entry.kind = kind;
    b.entry.klass = classofkind(kind);
    getkey(pname, &b.entry.key);
    b.entry.code = m.handle;
    b.entry.project = project;
    b.entry.entry = entry;
    b.entry.bundlemark = 0xFFFFFFFF;
    b.entry.module = m.handle;
    std::memcpy(b.name, pname, sizeof b.name);
    xlistof(project)->bundles.push_back(b);
    ++loadedexternals;
    if (mainglobals.result) {
        std::string text(reinterpret_cast<const char*>(pname + 1), pname[0]);
        text += '\r';
        // Appends the type's four bytes, highest first: for XCmd the shifts 24, 16, 8 and 0 give
        // X, C, m and d, and the result reads as the name, a return and XCmd.
        for (int shift = 24; shift >= 0; shift -= 8) text += char((type >> shift) & 0xFF);
        (void)doinsert(text.data(), SInt32(text.size()), mainglobals.result, 0, SInt32(GetHandleSize(mainglobals.result)));
    }
    return noErr;
}

// Returns the position, counted from 1, of the first resource with this type and name, or -1. The
// key is compared first so that few records need reading.
SInt32 nametoindex(starfile* project, Handle index, OSType type, ConstStr255Param name) {
    UInt32 key = 0;
    getkey(name, &key);
    book b;
    for (SInt32 n = 1; getbook(project, index, n, &b) == 0; ++n)
        if (b.type == type && b.namekey == key && recordnamed(project, b.record, name)) return n;
    return -1;
}

// The same walk by id; the type must match too, so an id held by a resource of another type is
// passed over.
SInt32 idtoindex(starfile* project, Handle index, OSType type, UInt32 id) {
    book b;
    for (SInt32 n = 1; getbook(project, index, n, &b) == 0; ++n)
        if (b.type == type && b.id == id) return n;
    return -1;
}

// Adds a named resource and returns its id, or 0 on any failure; ids start at 100, so 0 cannot be
// mistaken for one. The caller keeps its data handle: the record gets its own.
UInt32 addres(OSType type, ConstStr255Param name, Handle data, starfile* project) {
    if (!project || !data) return 0;
    const Size size = GetHandleSize(data);
    if (nomemory(std::int64_t(size) * 3) || islocked(project)) return 0;
    UInt32 estimate = 0;
    // A failed estimate is not fatal; the disk check then goes by the fixed allowance alone.
    if (totalstar(project, 20, &estimate) != noErr) estimate = 0;
    if (nodiskspace(project, estimate + diskestimate)) return 0;
    Handle text, bytes;
    if (ptrtonewh(name + 1, name[0], &text)) return 0;
    if (handtonewh(data, &bytes)) {
        DisposeHandle(text);
        return 0;
    }
    // Works on the new handle, so the caller's data keeps its byte order.
    endianswapimportedxres(bytes, type, 1);
    xresrec x{};
    x.kind = kindxres;
    x.name = text;
    x.data = bytes;
    Handle record;
    if (PtrToHand(&x, &record, sizeof x) != noErr) {
        DisposeHandle(text);
        DisposeHandle(bytes);
        return 0;
    }
    SInt32 recordid = 0;
    // The record is stored before the index is touched, because the index entry needs the record
    // id that addvir supplies.
    if (addvir(project, &recordid, record) != noErr) return 0;
    RecordRef index;
    if (index.take(project, resourceindex) != noErr) return 0;
    librec l = loadrec<librec>(derefread(index.get()));
    // With nextid 0 the id is 100 and nextid becomes 101, so the next resource gets 101. Ids come
    // from this counter and not from the count, so deleting a resource does not free its id.
    const UInt32 id = std::max(UInt32(l.nextid), UInt32(firstresourceid));  // copies: the record is packed
    UInt32 key = 0;
    getkey(name, &key);
    if (addutil(project, index.get(), SInt32(l.count), book{UInt32(recordid), id, key, type}) != noErr) return 0;
    // Read again because addutil has worked on the index since the first copy; storing that older
    // copy could undo its changes.
    l = loadrec<librec>(derefread(index.get()));
    ++l.count;
    l.nextid = id + 1;
    storerec(deref(index.get()), l);
    if (bumprack(project, index.get()) != noErr || index.changed() != noErr || index.release() != noErr) return 0;
    (void)flushvir(project);  // the record is written; a failed flush is met again at the next save
    return id;
}

// Deletes the first resource with this type and name: its record, then its index entry, then one
// from the count.
OSErr delres(OSType type, ConstStr255Param name, starfile* project) {
    RecordRef index;
    if (OSErr err = index.take(project, resourceindex)) return err;
    const SInt32 n = nametoindex(project, index.get(), type, name);
    // A resource that is not there counts as deleted, so callers need not check first.
    if (n < 0) return noErr;
    book b;
    if (getbook(project, index.get(), n, &b) != 0) return errrecord;
    if (OSErr err = deletevir(project, SInt32(b.record))) return err;
    if (int err = deletebook(project, index.get(), n)) return OSErr(err == 1 ? errrecord : err);
    librec l = loadrec<librec>(derefread(index.get()));
    // The count is unsigned in effect: the test keeps a count of 0 from going below it.
    if (l.count) --l.count;
    storerec(deref(index.get()), l);
    if (OSErr err = index.changed()) return err;
    if (OSErr err = index.release()) return err;
    // Here a failed flush is reported to the caller, where addres ignores it.
    return flushvir(project);
}
