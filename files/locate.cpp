/*
 * Finds the file or folder a path text names and converts between paths, names and folder IDs. The
 * finding routines bring a path into HFS form and then use the disk, the folder list in
 * mainglobals.dirqueue and a question to the player, in an order that depends on the kind of path.
 * The type and creator wanted are shared through two pointers that setcodes must set before a
 * search. Throughout the searches a folder ID of 0 means nothing was found or chosen. A successful
 * search hands the item's folder to addir, and fsclose takes one use of it away again through
 * killdir.
 */
#include "files/locate.h"

#include "externals/externalservices.h"
#include "files/filelayer.h"
#include "files/paths.h"
#include "files/volumes.h"
#include "foundation/errors.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/filesystem.h"
#include "platform/memory.h"
#include "platform/navigation.h"
#include "platform/screen.h"
#include "platform/textutils.h"
#include "state/mainglobals.h"
#include "storage/star.h"

#include <cstring>

namespace {

// As the wanted creator, this value lets a file pass whatever its creator is.
constexpr OSType anyfile = FOUR_CHAR_CODE("****");

// The search requirement: the caller's type and creator words.
OSType* cktype = nullptr;
// Both pointers lead to the caller's own variables, which are read as the requirement and
// overwritten with the codes of the file found. They must still exist whenever qualifies or the
// filter runs.
OSType* ckcreator = nullptr;

// Finder information is stored high byte first, so it is put together byte by byte: 41 50 50 4C in
// hex gives 'APPL' on any processor. The type is at offset 0, the creator at 4 and the flags at 8.
UInt32 get32(const UInt8* p) { return UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3]; }
UInt16 get16(const UInt8* p) { return UInt16(p[0] << 8 | p[1]); }

// A null handle gives an empty text, and zero bytes at the end are dropped.
std::string textof(Handle h) {
    if (!h) return {};
    std::string t(reinterpret_cast<const char*>(derefread(h)), std::size_t(GetHandleSize(h)));
    while (!t.empty() && t.back() == '\0') t.pop_back();
    return t;
}

// Cuts at 255 bytes; the buffer must have room for the text and its length byte.
void setstr(StringPtr out, std::string_view text) {
    const std::size_t n = std::min<std::size_t>(text.size(), 255);
    out[0] = UInt8(n);
    std::memcpy(out + 1, text.data(), n);
}

// Only a view of the caller's bytes, without the length byte, so it must not outlive the string.
std::string_view view(ConstStr255Param s) { return {reinterpret_cast<const char*>(s + 1), s[0]}; }

// Compares from the last dot and minds upper and lower case: "Tool.app" matches, "Tool.APP" and
// "Tool.app.txt" do not.
bool packagename(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    const std::string_view ext = name.substr(dot);
    for (const char* e : {".app", ".bundle", ".pkg", ".plugin", ".rtfd", ".xcode", ".xcodeproj"})
        if (ext == e) return true;
    return false;
}

// The qualification test of a found item.
bool qualifies(const FSRef* ref) {
    FSCatalogInfo info;
    HFSUniStr255 name;
    if (FSGetCatalogInfo(ref, kFSCatInfoNodeFlags | kFSCatInfoFinderInfo, &info, &name, nullptr, nullptr))
        return false;
    // A folder passes only when it looks like an application or package; a plain folder never
    // does. The wanted type and creator play no part here and are left unchanged.
    if (info.nodeFlags & kFSNodeIsDirectoryMask) {
        std::string mac;
        // Characters outside Mac Roman become '?', which does not disturb the extension test.
        Utf16ToMacRoman(std::u16string_view(reinterpret_cast<const char16_t*>(name.unicode), name.length), mac, '?');
        return (get16(info.finderInfo + 8) & kHasBundle) || get32(info.finderInfo) == FOUR_CHAR_CODE("APPL") ||
               packagename(mac);
    }
    const OSType type = get32(info.finderInfo), creator = get32(info.finderInfo + 4);
    // A null pointer and a zero code both mean no requirement.
    const OSType wanttype = cktype ? *cktype : 0, wantcreator = ckcreator ? *ckcreator : 0;
    bool ok;
    // The any-file creator switches off the type test as well, unlike in PlocateMPthefilter.
    if (wantcreator == anyfile) {
        ok = true;
    } else {
        const bool creatorok = wantcreator == 0 || wantcreator == creator;
        // An alias to an application has the type 'adrp' and is accepted where 'APPL' is wanted.
        const bool typeok = wanttype == 0 || wanttype == type ||
                            (wanttype == FOUR_CHAR_CODE("APPL") && type == FOUR_CHAR_CODE("adrp"));
        ok = creatorok && typeok;
    }
    if (ok) {
        // The found codes replace the wanted ones, so another search needs its requirement set
        // afresh, or it would look for this very type and creator.
        if (cktype) *cktype = type;
        if (ckcreator) *ckcreator = creator;
    }
    return ok;
}

// Describes an item by volume, parent folder and name. The spec holds at most 63 bytes of the name
// while longname takes up to 255, so an 80-byte name is whole only in longname.
OSErr specofref(const FSRef* ref, FSSpec* spec, StringPtr longname) {
    FSCatalogInfo info;
    HFSUniStr255 name;
    if (OSErr err = FSGetCatalogInfo(ref, kFSCatInfoVolume | kFSCatInfoParentDirID, &info, &name, nullptr, nullptr))
        return err;
    std::string mac;
    // No substitute character is given here: a name that does not fit Mac Roman is refused, since
    // an altered name would not lead back to the item.
    if (!Utf16ToMacRoman(std::u16string_view(reinterpret_cast<const char16_t*>(name.unicode), name.length), mac))
        return bdNamErr;
    spec->vRefNum = info.volume;
    spec->parID = SInt32(info.parentDirID);
    const std::size_t n = std::min<std::size_t>(mac.size(), 63);
    spec->name[0] = UInt8(n);
    std::memcpy(spec->name + 1, mac.data(), n);
    if (longname) setstr(longname, mac);
    return noErr;
}

// The HFS path of the current window's project folder, ending in ':'.
std::string projectfolderpath() {
    // Without an open project the default volume and folder stand in.
    SInt16 vref = mainglobals.defvol;
    SInt32 dirid = mainglobals.defdir;
    if (const starfile* p = mainglobals.curwind.proj) {
        vref = p->vrefnum;
        dirid = p->parentdirid;
    }
    Handle h;
    if (newgetlongpath(reinterpret_cast<ConstStr255Param>("\0"), vref, dirid, &h, 0, nullptr)) return {};
    std::string t = textof(h);
    DisposeHandle(h);
    return t;
}

// A POSIX path text in its HFS form (Mac Roman); other texts unchanged.
std::string hfsform(const std::string& text) {
    // Only a leading '/' or '~' marks a POSIX path.
    if (text.empty() || (text[0] != '/' && text[0] != '~')) return text;
    Handle h;
    // If no handle can be made, the text goes back unconverted and the caller sees a path without
    // the HFS form.
    if (PtrToHand(text.data(), &h, Size(text.size()))) return text;
    // The conversion happens inside the handle, so the result is read from the same one.
    posix2hfs(h);
    std::string out = textof(h);
    DisposeHandle(h);
    return out;
}

// The events both questions answer while they are up: their own window's
// update, and an inter-application event (an open-documents event may come
// while the player asks) handed on at once.
void questionevent(NavCBRec* params) {
    EventRecord* e = params->event;
    if (e->what == updateEvt) {
        WindowRef w = params->window;
        if (!w) return;
        // BeginUpdate and EndUpdate are needed even if there is no dialog to draw: they clear the
        // update region, without which the same event would keep coming.
        BeginUpdate(w);
        if (DialogRef d = GetDialogFromWindow(w)) DrawDialog(d);
        EndUpdate(w);
    } else if (e->what == kHighLevelEvent) {
        mainglobals.gotopen = 1;
        (void)doapplevent(e);  // an event nobody takes is the sender's concern
    }
}

// The question naming the path whole; it opens at the location given (a
// POSIX path), else where its event procedure moves it or the chooser's own
// place.
void ask(std::string_view shown, StringPtr name, FSSpec* spec, NavEventUPP events, std::string location = {}) {
    // Zero is the sign for "nothing chosen" that callers test. It stays in place when the dialog
    // cannot be made, fails or is cancelled, and name is then left as it was.
    spec->parID = 0;
    InitCursor();
    NavDialogCreationOptions options;
    NavGetDefaultDialogCreationOptions(&options);
    options.message = "Where is " + std::string(shown) + "?";
    options.modality = kWindowModalityAppModal;
    options.defaultLocation = std::move(location);
    NavDialogRef d;
    if (NavCreateGetFileDialog(&options, nullptr, events, nullptr, nullptr, nullptr, &d)) return;
    NavReplyRecord reply;
    OSStatus err = NavDialogRun(d);
    if (!err) err = NavDialogGetReply(d, &reply);
    // The dialog is disposed before the error is looked at, so a failed run does not leave it
    // behind.
    NavDialogDispose(d);
    if (err) return;
    FSSpec chosen{};
    Str255 longname;
    // The selection must be turned into a spec before NavDisposeReply, because it lives in the
    // reply.
    const bool taken = reply.validRecord && !specofref(&reply.selection, &chosen, longname);
    NavDisposeReply(&reply);
    if (!taken) return;
    *spec = chosen;
    // The long name goes out separately because the spec's own name may be cut at 63 bytes.
    std::memcpy(name, longname, std::size_t(longname[0]) + 1);
}

} // namespace

void setcodes(OSType* type, OSType* creator) {
    cktype = type;
    ckcreator = creator;
}

// Returns 0 to accept a file and 255 to turn it away. It expects the Finder information to be
// filled in, leaves the wanted codes unchanged, and accepts 'adrp' for 'APPL' only when the alias
// flag is set too.
SInt16 PlocateMPthefilter(const FSCatalogInfo* info) {
    const OSType type = get32(info->finderInfo), creator = get32(info->finderInfo + 4);
    const OSType wanttype = cktype ? *cktype : 0, wantcreator = ckcreator ? *ckcreator : 0;
    if (wanttype && type != wanttype &&
        !(wanttype == FOUR_CHAR_CODE("APPL") && type == FOUR_CHAR_CODE("adrp") &&
          (get16(info->finderInfo + 8) & kIsAlias)))
        return 255;
    if (wantcreator && wantcreator != anyfile && wantcreator != creator) return 255;
    return 0;
}

// Returns 0 when an item was found and 1 when not. Folders are tried in list order, so the first
// one with a qualifying item wins, and the outputs are written only then.
SInt16 checkdirq(ConstStr255Param name, SInt16* vref, UInt32* dirid, Boolean) {
    const Handle q = mainglobals.dirqueue;
    const SInt32 n = q ? GetHandleSize(q) / SInt32(sizeof(folderuse)) : 0;
    for (SInt32 i = 0; i < n; ++i) {
        folderuse e;
        // Entries are copied out as bytes, so no pointer into the handle is kept across the file
        // calls below.
        std::memcpy(&e, derefread(q) + std::size_t(i) * sizeof e, sizeof e);
        FSRef ref;
        if (FSMakeFSRef(e.volume, SInt32(e.folder), name, &ref)) continue;
        if (!qualifies(&ref)) continue;
        FSCatalogInfo info;
        // The parent is asked of the item and not taken from the entry: a partial path such as
        // ":Pics:cat" leads to a folder below the listed one.
        if (FSGetCatalogInfo(&ref, kFSCatInfoVolume | kFSCatInfoParentDirID, &info, nullptr, nullptr, nullptr))
            continue;
        *vref = info.volume;
        *dirid = info.parentDirID;
        return 0;
    }
    return 1;
}

void askuser(Handle path, StringPtr name, FSSpec* spec) { ask(textof(path), name, spec, askusernaveventproc); }

void askusernaveventproc(NavEventCallbackMessage selector, NavCBRec* params, void*) {
    if (!params) return;
    if (selector == kNavCBStart) {
        InitCursor();
        // The chooser is moved to the default folder once it has started; a null data handle means
        // none is set.
        if (mainglobals.defaultfolder.dataHandle)
            (void)NavCustomControl(params->context, kNavCtlSetLocation, &mainglobals.defaultfolder);  // else where it opens
    } else if (selector == kNavCBEvent && params->event) {
        questionevent(params);
    }
}

// Does not move the chooser, because shortaskuser already gives the starting place in the dialog
// options.
void shortaskusernaveventproc(NavEventCallbackMessage selector, NavCBRec* params, void*) {
    if (!params) return;
    if (selector == kNavCBStart)
        InitCursor();
    else if (selector == kNavCBEvent && params->event)
        questionevent(params);
}

void shortaskuser(ConstStr255Param path, StringPtr name, FSSpec* spec) {
    ask(view(path), name, spec, shortaskusernaveventproc, defaultfolderlocation());
}

std::string defaultfolderlocation() {
    const AEDesc& d = mainglobals.defaultfolder;
    // A descriptor too small to hold an FSSpec is treated as no default folder, which keeps the
    // copy below within the handle.
    if (!d.dataHandle || GetHandleSize(d.dataHandle) < Size(sizeof(FSSpec))) return {};
    FSSpec folderid;
    std::memcpy(&folderid, derefread(d.dataHandle), sizeof folderid);
    std::string path;
    // The parent ID is taken as the folder itself; the name in the spec is not used.
    if (FSFolderPosixPath(folderid.vRefNum, UInt32(folderid.parID), &path)) return {};
    return path;
}

// For paths that fit a Pascal string. The outputs are written only on success, apart from the type
// and creator, which qualifies may change.
Boolean shortfindfile(ConstStr255Param path, StringPtr name, SInt16* vref, UInt32* dirid, OSType* type,
                      OSType* creator) {
    setcodes(type, creator);
    Str255 folder, leaf;
    shortsplitnames(path, folder, leaf);
    FSSpec spec{};
    Str255 found;
    // Starts as the name asked for and is replaced when the disk or the player supplies another.
    std::memcpy(found, leaf, std::size_t(leaf[0]) + 1);
    UInt32 folderid = 0;
    SInt16 volume = 0;
    // Only a full path to an existing folder goes this way. For "Disk:Pics:cat" the folder is
    // "Disk:Pics:"; ":Pics:cat", plain "cat" and paths to a folder that is gone are looked up in
    // the folder list.
    if (folder[0] && folder[1] != ':' && shortdirthere(folder, &folderid, &volume)) {
        FSRef ref;
        if (leaf[0] && FSMakeFSRef(volume, SInt32(folderid), leaf, &ref) == noErr && qualifies(&ref)) {
            specofref(&ref, &spec, found);
        } else {
            // The folder exists but holds no fitting item, so the player is asked at once, without
            // a look through the folder list.
            shortaskuser(path, found, &spec);
        }
    } else {
        SInt16 v = 0;
        UInt32 d = 0;
        Str255 whole;
        std::memcpy(whole, path, std::size_t(path[0]) + 1);
        // The whole path is tried against each listed folder, not just its last part.
        if (checkdirq(whole, &v, &d, true) == 0) {
            // The item found: its own name and folder.
            FSRef ref;
            spec.vRefNum = v;
            spec.parID = SInt32(d);
            // Reads the item's name as the disk has it. If this fails, the volume and folder set
            // above and the name asked for still stand.
            if (FSMakeFSRef(v, SInt32(d), leaf, &ref) == noErr) specofref(&ref, &spec, found);
        } else {
            shortaskuser(path, found, &spec);
        }
    }
    if (spec.parID == 0) return false;
    std::memcpy(name, found, std::size_t(found[0]) + 1);
    *vref = spec.vRefNum;
    *dirid = UInt32(spec.parID);
    addir(spec.vRefNum, UInt32(spec.parID));
    return true;
}

// Returns 0 with the item's name and reference, or 1. A missing item leads to the question, so
// this can wait on the player.
SInt16 checkfullpath(Handle path, StringPtr name, FSRef* ref) {
    std::string text = hfsform(textof(path));
    // A text without a colon is a bare name, not a path, and is refused without asking.
    if (text.find(':') == std::string::npos) return 1;
    // With the project in "Disk:Game:", ":Pics:cat" becomes "Disk:Game:Pics:cat". The first colon
    // is dropped because the folder path already ends in one.
    if (text[0] == ':') text = projectfolderpath() + text.substr(1);
    FSRef found;
    if (hfspath2fsref(text.c_str(), &found)) {
        FSSpec spec{};
        Str255 chosen;
        askuser(path, chosen, &spec);
        if (spec.parID == 0) return 1;
        // A chosen name over 63 bytes is cut in the spec and may not be found that way, so the
        // full name is tried next.
        if (FSpMakeFSRef(&spec, &found)) {
            // A long name: the chosen item by its long name.
            if (FSMakeFSRef(spec.vRefNum, spec.parID, chosen, &found)) return 1;
        }
    }
    if (ref) *ref = found;
    return FSRefGetFileName(&found, name) == 0 ? 0 : 1;
}

// Sorts paths into three kinds: those relative to the project, those short enough for
// shortfindfile, and long ones. ref may be null; the other pointers are required.
Boolean findfile(Handle path, StringPtr name, SInt16* vref, UInt32* dirid, OSType* type, OSType* creator,
                 FSRef* ref) {
    if (!path || !IsValidHandle(path) || GetHandleSize(path) <= 0 || !name || !vref || !dirid || !type || !creator)
        return false;
    // Must come before any search below, since qualifies reads its requirement through these
    // pointers.
    setcodes(type, creator);
    const std::string given = textof(path);
    if (given.empty()) return false;
    const std::string text = hfsform(given);
    FSSpec spec{};
    Str255 found{};
    if (text[0] == ':') {
        Handle full;
        const std::string whole = projectfolderpath() + text.substr(1);
        if (PtrToHand(whole.data(), &full, Size(whole.size()))) return false;
        FSRef item;
        const SInt16 resolved = checkfullpath(full, found, &item);
        DisposeHandle(full);
        if (resolved == 0) specofref(&item, &spec, nullptr);
        else askuser(path, found, &spec);
    } else if (text.size() < 256 && !pathHasLongComponent(text.c_str())) {
        Str255 p;
        setstr(p, text);
        if (!shortfindfile(p, name, vref, dirid, type, creator)) return false;
        FSRef made;
        if (ref && FSMakeFSRef(*vref, SInt32(*dirid), name, &made) == noErr) *ref = made;
        return true;
    } else {
        const std::size_t colon = text.rfind(':');
        // The last part of the path goes into the caller's name at once, because the folder-list
        // search below uses it.
        setstr(name, colon == std::string::npos ? text : text.substr(colon + 1));
        std::memcpy(found, name, std::size_t(name[0]) + 1);
        FSRef item;
        Handle h;
        bool done = false;
        if (colon != std::string::npos && PtrToHand(text.data(), &h, Size(text.size())) == noErr) {
            done = checkfullpath(h, found, &item) == 0 && specofref(&item, &spec, nullptr) == noErr;
            DisposeHandle(h);
        }
        if (!done) {
            SInt16 v;
            UInt32 d;
            // Only the last part is looked for in the listed folders, as the long path itself did
            // not lead to an item.
            if (checkdirq(name, &v, &d, true) == 0) {
                spec.vRefNum = v;
                spec.parID = SInt32(d);
            } else {
                askuser(path, found, &spec);
            }
        }
    }
    if (spec.parID == 0) return false;
    if (found[0]) std::memcpy(name, found, std::size_t(found[0]) + 1);
    *vref = spec.vRefNum;
    *dirid = UInt32(spec.parID);
    // Made from the final name and folder. If that fails, *ref keeps what it held while the search
    // still counts as successful.
    if (ref) {
        FSRef made;
        if (FSMakeFSRef(spec.vRefNum, spec.parID, name, &made) == noErr) *ref = made;
    }
    addir(spec.vRefNum, UInt32(spec.parID));
    return true;
}

// --- the folder list --------------------------------------------------------------------------

void killdir(SInt16 vref, UInt32 dirid) {
    const Handle q = mainglobals.dirqueue;
    const SInt32 n = q ? GetHandleSize(q) / SInt32(sizeof(folderuse)) : 0;
    for (SInt32 i = 0; i < n; ++i) {
        folderuse e;
        std::memcpy(&e, derefread(q) + std::size_t(i) * sizeof e, sizeof e);
        // Volume and folder must both match, as folder IDs are unique only within a volume.
        if (e.volume != vref || e.folder != dirid) continue;
        // The last use removes the entry; a folder with 2 uses stays in the list with 1.
        if (e.uses <= 1) {
            qdelete(q, SInt16(i), SInt16(sizeof e));
        } else {
            --e.uses;
            // e is a copy, so the lowered count has to be written back.
            std::memcpy(deref(q) + std::size_t(i) * sizeof e, &e, sizeof e);
        }
        // Leaves at once: one call takes away one use, and after a deletion n no longer fits the
        // list.
        return;
    }
}

OSErr fsclose(SInt16 forkref) {
    FSRef ref;
    FSCatalogInfo info;
    // The folder is looked up while the fork is open, because afterwards its number no longer
    // leads to the file. The fork is closed even if the lookup fails.
    if (FSGetForkRef(forkref, &ref) == noErr &&
        FSGetCatalogInfo(&ref, kFSCatInfoVolume | kFSCatInfoParentDirID, &info, nullptr, nullptr, nullptr) == noErr)
        killdir(info.volume, info.parentDirID);
    return myFSCloseFork(forkref);
}

OSErr flushfile(SInt16 forkref) { return FSFlushFork(forkref); }

// --- paths and names ----------------------------------------------------------------------------

void getpath(StringPtr buffer, SInt16 length, SInt16 volume, SInt32 folder) {
    // Cleared first, so each early return leaves an empty string.
    buffer[0] = 0;
    std::string path;
    if (FSFolderPosixPath(volume, UInt32(folder), &path)) return;
    const fsvolume* v = fsvolumeofpath(path);
    if (!v) return;
    std::vector<std::string> names;
    std::string mac;
    if (!FSNameFromDisk(v->name, &mac)) mac.clear();
    names.push_back(mac);
    // What remains starts with '/', so the walk begins at 1. A volume at "/Volumes/Disk" with the
    // path "/Volumes/Disk/a/b" leaves "/a/b" and gives Disk, a and b.
    const std::string rest = path.substr(v->mountpoint == "/" ? 0 : v->mountpoint.size());
    std::size_t i = 1;
    while (i < rest.size()) {
        std::size_t j = rest.find('/', i);
        if (j == std::string::npos) j = rest.size();
        if (!FSNameFromDisk(rest.substr(i, j - i), &mac)) mac = "?";
        names.push_back(mac);
        i = j + 1;
    }
    std::size_t room = length > 1 ? std::size_t(length - 1) : 0;
    room = std::min<std::size_t>(room, 255);
    std::string out;
    for (const std::string& n : names) {
        // Only whole names with their colon are added. With length 8 there is room for 7: "Disk:"
        // takes 5, "a:" takes 2, and "b:" is left off, giving "Disk:a:".
        if (n.size() + 1 > room) break;
        out += n + ":";
        room -= n.size() + 1;
    }
    setstr(buffer, out);
}

// Gives the full HFS path of an item in a folder, also for an item that does not exist. Either
// output may be null.
SInt16 newgetlongpath(ConstStr255Param name, SInt16 vref, SInt32 dirid, Handle* path, long, CFURLRef* url) {
    static const UInt8 empty[1] = {0};
    if (!name) name = empty;
    Handle text;
    FSRef ref;
    bool made = false;
    // Names of 1 to 63 bytes are tried on disk first. A longer, empty or missing one takes the way
    // below, where the folder's path is made and the name added as it stands.
    if (name[0] >= 1 && name[0] <= 63 && FSMakeFSRef(vref, dirid, name, &ref) == noErr) {
        if (OSErr err = FSRefMakeHFSPath(&ref, &text)) return err;
        made = true;
    }
    if (!made) {
        FSSpec folder{};
        folder.vRefNum = vref;
        folder.parID = dirid;
        if (MakeCanonFSSpec(&folder)) return errfilesystem;
        FSRef folderref;
        if (FSpMakeFSRef(&folder, &folderref) &&
            FSMakeFSRef(vref, dirid, empty, &folderref))  // the root folder itself
            return errfilesystem;
        if (OSErr err = FSRefMakeHFSPath(&folderref, &text)) return err;
        // Nothing is put between the two, so this counts on the folder's path ending in ':'.
        if (name[0] && PtrAndHand(name + 1, text, name[0])) {
            DisposeHandle(text);
            return errnomemory;
        }
    }
    SInt16 result = 0;
    if (url) {
        const std::string t = textof(text);
        // A failed URL does not hold back the path: the caller then gets an error and still owns
        // the handle in *path.
        result = hfspath2url(t.c_str(), url);
    }
    if (path) *path = text;
    else DisposeHandle(text);
    return result;
}

// length tells whether the item exists: it stays 0 for one that does and is the size of the full
// text for one that does not. "Disk:Game:" with a missing "cat" gives 13.
SInt16 getlongpath(ConstStr255Param name, SInt16 vref, SInt32 dirid, Handle* path, SInt32* length) {
    if (length) *length = 0;
    FSRef ref;
    const bool exists = name && name[0] && FSMakeFSRef(vref, dirid, name, &ref) == noErr;
    Handle text;
    // A missing item is left out of this call and added below, so that its length can be reported.
    // Errors other than lack of memory become errfilesystem.
    if (SInt16 err = newgetlongpath(exists ? name : reinterpret_cast<ConstStr255Param>("\0"), vref, dirid, &text, 0,
                                    nullptr))
        return err == errnomemory ? errnomemory : errfilesystem;
    if (!exists && name && name[0]) {
        if (PtrAndHand(name + 1, text, name[0])) {
            DisposeHandle(text);
            return errnomemory;
        }
        if (length) *length = GetHandleSize(text);
    }
    if (path) *path = text;
    else DisposeHandle(text);
    return 0;
}

// Gives the name the disk has for the item, as bytes without a length byte. The item must exist,
// and the caller owns the handle.
SInt16 getlongname(ConstStr255Param name, SInt16 vref, SInt32 dirid, Handle* out, SInt32* length) {
    FSRef ref;
    if (FSMakeFSRef(vref, dirid, name, &ref)) return errfilesystem;
    Str255 longname;
    if (SInt16 err = FSRefGetFileName(&ref, longname)) return err;
    Handle h;
    if (PtrToHand(longname + 1, &h, longname[0])) return errnomemory;
    *out = h;
    if (length) *length = longname[0];
    return 0;
}

// Splits after the last colon, which stays with the folder: "Disk:Pics:cat" gives "Disk:Pics:" and
// "cat". The caller owns both handles, and the folder may already be set when making the name
// fails.
OSErr splitnames(Handle path, Handle* folder, Handle* name) {
    const std::string text(path ? std::string(reinterpret_cast<const char*>(derefread(path)),
                                              std::size_t(GetHandleSize(path)))
                                : std::string());
    const std::size_t colon = text.rfind(':');
    const std::string leaf = colon == std::string::npos ? text : text.substr(colon + 1);
    if (folder) {
        *folder = Handle();
        // Without a colon the folder stays a null handle and the whole text is the name.
        if (colon != std::string::npos)
            if (OSErr err = PtrToHand(text.data(), folder, Size(colon + 1))) return err;
    }
    if (name)
        if (OSErr err = PtrToHand(leaf.data(), name, Size(leaf.size()))) return err;
    return noErr;
}

SInt16 shortsplitnames(ConstStr255Param path, StringPtr folder, StringPtr name) {
    std::string_view text = view(path);
    const std::size_t colon = text.rfind(':');
    auto cut = [](std::string_view s) {
        // The length 2 is given outright because the set contains a zero byte, at which a plain C
        // string would end. Each part is cut at its first return or zero.
        const std::size_t stop = s.find_first_of(std::string_view("\r\0", 2));
        return stop == std::string_view::npos ? s : s.substr(0, stop);
    };
    if (colon == std::string_view::npos) {
        folder[0] = 0;
        setstr(name, cut(text));
    } else {
        setstr(folder, cut(text.substr(0, colon + 1)));
        setstr(name, cut(text.substr(colon + 1)));
    }
    // The length of the name, so 0 tells that the path ends in a colon.
    return name[0];
}

// Takes a path in either form and succeeds only for an existing folder, giving its own ID rather
// than its parent's. Both outputs are 0 on failure.
Boolean dirthere(Handle path, UInt32* dirid, SInt16* vref) {
    *dirid = 0;
    *vref = 0;
    const std::string text = hfsform(textof(path));
    if (text.empty()) return false;
    CFURLRef url = nullptr;
    if (hfspath2url(text.c_str(), &url)) return false;
    FSRef ref;
    const bool found = CFURLGetFSRef(url, &ref);
    // Released before the result is tested, so the failing exits do not leak the URL.
    CFRelease(url);
    FSCatalogInfo info;
    if (!found || FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags | kFSCatInfoNodeID | kFSCatInfoVolume, &info, nullptr,
                                   nullptr, nullptr) ||
        !(info.nodeFlags & kFSNodeIsDirectoryMask))
        return false;
    *dirid = info.nodeID;
    *vref = info.volume;
    return true;
}

// Takes an HFS path only, and leaves both outputs untouched on failure, unlike dirthere.
Boolean shortdirthere(ConstStr255Param path, UInt32* dirid, SInt16* vref) {
    FSRef ref;
    if (FSMakeFSRef(0, 0, path, &ref)) return false;
    FSCatalogInfo info;
    if (FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags | kFSCatInfoNodeID | kFSCatInfoVolume, &info, nullptr, nullptr,
                         nullptr) ||
        !(info.nodeFlags & kFSNodeIsDirectoryMask))
        return false;
    *dirid = info.nodeID;
    *vref = info.volume;
    return true;
}

namespace {

// Gives 0 for nothing there or unreadable, 1 for a file and 2 for a folder.
int kindof(ConstStr255Param name, SInt16 vref, SInt32 dirid) {
    FSRef ref;
    if (FSMakeFSRef(vref, dirid, name, &ref) || !FSRefValid(&ref)) return 0;
    FSCatalogInfo info;
    if (FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr)) return 0;
    return info.nodeFlags & kFSNodeIsDirectoryMask ? 2 : 1;
}

} // namespace

// An item that is missing is neither a folder nor a file, so a false answer here does not prove
// that there is a file.
Boolean isfolder(ConstStr255Param name, SInt16 vref, SInt32 dirid) { return kindof(name, vref, dirid) == 2; }
Boolean isfile(ConstStr255Param name, SInt16 vref, SInt32 dirid) { return kindof(name, vref, dirid) == 1; }

Boolean FSpIsPackage(const FSSpec* spec, UInt32* parent) {
    FSRef ref;
    if (FSpMakeFSRef(spec, &ref)) return false;
    FSCatalogInfo info;
    if (FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags | kFSCatInfoFinderInfo | kFSCatInfoParentDirID, &info, nullptr,
                         nullptr, nullptr) ||
        !(info.nodeFlags & kFSNodeIsDirectoryMask))
        return false;
    // Either the bundle flag or a known extension is enough. The extension comes from the spec's
    // name, whereas FSRefIsPackage reads the full name from disk.
    if (!(get16(info.finderInfo + 8) & kHasBundle) && !packagename(view(spec->name))) return false;
    // Written only when the answer is true.
    if (parent) *parent = info.parentDirID;
    return true;
}

Boolean FSRefIsPackage(const FSRef* ref) {
    FSCatalogInfo info;
    HFSUniStr255 name;
    if (FSGetCatalogInfo(ref, kFSCatInfoNodeFlags | kFSCatInfoFinderInfo, &info, &name, nullptr, nullptr) ||
        !(info.nodeFlags & kFSNodeIsDirectoryMask))
        return false;
    std::string mac;
    Utf16ToMacRoman(std::u16string_view(reinterpret_cast<const char16_t*>(name.unicode), name.length), mac, '?');
    return (get16(info.finderInfo + 8) & kHasBundle) || packagename(mac);
}
