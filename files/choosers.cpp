// The file choosers: the project chooser and what counts as a project file,
// the file, folder, volume and picture choosers of answer, the save dialog of
// ask file, their object filters and event procedure, and the chooser entry
// points for external code.
#include "files/dialogframe.h"
#include "files/dialogs.h"

#include "appshell/dispatch.h"
#include "files/locate.h"
#include "files/volumes.h"
#include "foundation/errors.h"
#include "foundation/namekey.h"
#include "foundation/texthand.h"
#include "platform/aliases.h"
#include "platform/cursors.h"
#include "platform/filesystem.h"
#include "platform/memory.h"
#include "platform/resourcefork.h"
#include "platform/screen.h"
#include "platform/textutils.h"
#include "platform/windows.h"
#include "script/prefvalues.h"
#include "shell/layering.h"
#include "state/mainglobals.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Runs the system's file choosers and turns what the user picks into names, volumes and folder
// numbers. The filters reduce an item to its Facts, follow an alias to its target and then test
// type and extension, so an alias shows when its target would. Callers leave the prompt, types and
// extensions in answerstate before chooserrun::run picks a dialog by kind; the entry points for
// external code do this and go through runanswer. A dialog is created, run, asked for its reply
// and disposed, in that order.
constexpr OSType projtypes[2] = {FOUR_CHAR_CODE("MDOx"), FOUR_CHAR_CODE("MDPx")};
// The commas on both sides of each entry make the search match whole extensions only: "proj" is
// looked up as ",proj," and found, while "pro" becomes ",pro," and is not.
constexpr const char* projextensions = ",vl45,vp45,proj,project,";

// The image types and extensions the picture chooser offers.
constexpr OSType imagetypes[] = {FOUR_CHAR_CODE("qtif"), FOUR_CHAR_CODE("PICT"), FOUR_CHAR_CODE("PNGf"),
                                 FOUR_CHAR_CODE("JPEG"), FOUR_CHAR_CODE("GIFf"), FOUR_CHAR_CODE("TIFF"),
                                 FOUR_CHAR_CODE("BMPf")};
// Navigation option bits the choosers give that our chooser does not act on.
constexpr UInt32 kNavAllowOpenPackages = 0x2000, kNavDontAddRecents = 0x4000;
// Set by BuildFileTypeList when it fills imageexts. Until then the string is empty, and isimage
// can go by the file type alone.
bool imagesbuilt = false;
std::string imageexts;

std::string lower(std::string s) {
    // LowercaseText takes a 16-bit length, so anything past 32767 bytes would stay as it is. An
    // empty string is passed by, as it has no text to change.
    if (!s.empty()) LowercaseText(s.data(), SInt16(std::min<std::size_t>(s.size(), 32767)));
    return s;
}

// The text after the last "." of a name, the dot included; empty without a dot.
std::string dotextension(const std::string& name) {
    // Only the last dot counts: "a.tar.gz" gives ".gz", and a name that begins with its only dot,
    // such as ".profile", is all extension.
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string fourcc(OSType t) {
    // The high byte is the first character, so the order does not depend on how the machine stores
    // numbers.
    const char s[4] = {char(t >> 24), char(t >> 16), char(t >> 8), char(t)};
    return std::string(s, 4);
}

// What a filter needs of an item: where it is, whether a folder, its type, alias flag and name.
struct Facts {
    std::string path;  // POSIX, UTF-8
    bool folder = false;
    bool alias = false;
    OSType type = 0;
    std::string name;  // Mac Roman
};

// Fills out and returns true only when all of it could be read. A name that cannot be written in
// Mac Roman makes it fail, and the filters then hide the item. On false some fields of out may
// already be set, so it must not be used.
bool factsof(const FSRef& ref, Facts* out) {
    FSCatalogInfo info;
    HFSUniStr255 uname;
    if (FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags | kFSCatInfoFinderInfo, &info, &uname, nullptr, nullptr))
        return false;
    Str255 name;
    if (!hfsunistr255tostring(&uname, name)) return false;
    if (FSRefPosixPath(&ref, &out->path)) return false;
    out->folder = info.nodeFlags & kFSNodeIsDirectoryMask;
    const UInt8* f = info.finderInfo;
    // The first four bytes of the Finder information are the file type, high byte first: 50 49 43
    // 54 in hex is PICT. For a folder the same bytes have another meaning, so there type is not to
    // be relied on; the filters return for a folder before they look at it.
    out->type = OSType(f[0]) << 24 | OSType(f[1]) << 16 | OSType(f[2]) << 8 | f[3];
    // Bytes 8 and 9 hold the Finder flags. A folder is not taken for an alias even if the bit is
    // set.
    out->alias = !out->folder && (UInt16(f[8] << 8 | f[9]) & kIsAlias);
    out->name = dialogframe::text(name);
    return true;
}

bool factsofpath(const std::string& path, Facts* out) {
    FSRef ref;
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr)) return false;
    return factsof(ref, out);
}

bool refofdesc(const AEDesc* item, FSRef* ref) {
    if (!item || item->descriptorType != typeFSRef || !item->dataHandle) return false;
    // The size is checked before the copy, so a descriptor holding fewer bytes than an FSRef is
    // refused and not read past its end.
    if (GetHandleSize(item->dataHandle) != Size(sizeof(FSRef))) return false;
    std::memcpy(ref, derefread(item->dataHandle), sizeof(FSRef));
    return true;
}

// The alias record an alias file keeps in its resource fork ('alis' 0).
bool aliasrecord(const std::string& path, FSAliasTarget* out) {
    FSSidecar sidecar;
    bool present = false;
    if (fsreadsidecar(path, &sidecar, &present) || !present || !sidecar.hasresourcefork) return false;
    ResourceForkContents fork;
    if (ParseResourceFork(sidecar.resourcefork, fork)) return false;
    for (const ResourceItem& r : fork.items)
        if (r.type == FOUR_CHAR_CODE("alis") && r.id == 0)
            return FSReadAliasRecord(r.data.data(), r.data.size(), out) == noErr;
    return false;
}

// Resolves an alias file without asking anyone; false when its target is not there.
bool resolved(const Facts& alias, Facts* target) {
    std::string path;
    bool isalias = false;
    if (FSResolveAliasPath(alias.path, &path, &isalias)) return false;
    return factsofpath(path, target);
}

// What a browser-list filter needs of an item, an alias replaced by its
// target: false when the item is hidden whatever it is; *folder for a folder
// (shown by every filter here).
bool browseritem(const AEDesc* item, Facts* f, bool* folder) {
    FSRef ref;
    if (!refofdesc(item, &ref) || !factsof(ref, f)) return false;
    *folder = f->folder;
    // A folder or an ordinary file is taken as it is. From here on the item is an alias, and *f
    // and *folder end up describing its target, so the callers test the target's type and name and
    // not the alias's own.
    if (f->folder || !f->alias) return true;
    Facts target;
    // An alias whose target cannot be found is hidden. NavLaunchServicesFilterProc does not use
    // this function, as it decides such a case from the stored record.
    if (!resolved(*f, &target)) return false;
    *folder = target.folder;
    *f = target;
    return true;
}

// One match is enough, by type or by extension. The type is made a four-character string to
// compare it with the names in answerstate::types.
bool typeorextension(OSType type, const std::string& name) {
    Str255 a, b;
    dialogframe::topascal(fourcc(type), a);
    // The loops stop at 3 types and 10 extensions even if the counts say more.
    for (int i = 0; i < std::min<int>(answerstate::typcount, 3); ++i)
        if (myequalstring(a, answerstate::types[i])) return true;
    // The dot stays on, so an entry of answerstate::extensions has to begin with one: ".txt" can
    // match "notes.txt", and "txt" cannot.
    const std::string ext = dotextension(name);
    if (ext.empty()) return false;
    dialogframe::topascal(ext, b);
    for (int i = 0; i < std::min<int>(answerstate::extensioncount, 10); ++i)
        if (myequalstring(b, answerstate::extensions[i])) return true;
    return false;
}

bool isimage(OSType type, const std::string& name) {
    if (std::find(std::begin(imagetypes), std::end(imagetypes), type) != std::end(imagetypes)) return true;
    const std::string ext = dotextension(name);
    // A name that ends in a dot has an extension of only ".", which leaves nothing to look up.
    if (ext.size() < 2) return false;
    return imageexts.find("," + lower(ext.substr(1)) + ",") != std::string::npos;
}

bool optionheld() {
    // Option counts if it was down at the event being handled or is down now, so letting go of it
    // while the chooser opens does not lose it.
    if (mainglobals.event.modifiers & optionKey) return true;
    return GetCurrentKeyModifiers() & optionKey;
}

} // namespace

// --- the project chooser ---------------------------------------------------------------------------

Boolean isprojectfile(OSType type, ConstStr255Param name) {
    if (type == projtypes[0] || type == projtypes[1]) return true;
    const std::string ext = dotextension(dialogframe::text(name));
    if (ext.empty()) return false;
    return std::strstr(projextensions, lower("," + ext.substr(1) + ",").c_str()) != nullptr;
}

Boolean myProjectsFilterProc(const AEDesc* item, const NavFileOrFolderInfo*, void*, NavFilterModes mode) {
    // The filters judge only the items of the browser list. For other uses, such as the chooser's
    // menus of locations, they let everything through.
    if (mode != kNavFilteringBrowserList) return true;
    Facts f;
    bool folder = false;
    if (!browseritem(item, &f, &folder)) return false;
    // Folders stay, also those reached through an alias, so that the user can open them and look
    // inside.
    if (folder) return true;
    Str255 name;
    dialogframe::topascal(f.name, name);
    return isprojectfile(f.type, name);
}

namespace {
// Creates the chooser without running it. On success the dialog belongs to the caller, who must
// dispose it.
OSStatus projectchooser(ConstStr255Param prompt, bool previews, NavDialogRef* out) {
    NavDialogCreationOptions options;
    NavGetDefaultDialogCreationOptions(&options);
    options.clientName = "Velmora";
    if (prompt) options.message = dialogframe::text(prompt);
    options.modality = kWindowModalityAppModal;
    const bool option = optionheld();
    options.optionFlags = kNavNoTypePopup | kNavDontAutoTranslate | (previews ? UInt32(kNavAllowPreviews) : 0u);
    // With option held the project filter is left out and packages can be picked and opened, so
    // every file can be chosen.
    if (option) options.optionFlags |= kNavSupportPackages | kNavAllowOpenPackages;
    options.defaultLocation = defaultfolderlocation();
    return NavCreateGetFileDialog(&options, nullptr, naveventproc, nullptr, option ? nullptr : myProjectsFilterProc,
                                  nullptr, out);
}
} // namespace

// Hands the whole reply to the caller, who disposes it with NavDisposeReply. The dialog is
// disposed whether or not the run succeeded, and the reply is asked for only after a run without
// error.
OSStatus myNavGetProjectDialogReply(ConstStr255Param prompt, NavReplyRecord* reply) {
    NavDialogRef d;
    if (OSStatus err = projectchooser(prompt, true, &d)) return err;
    OSStatus err = NavDialogRun(d);
    if (!err) err = NavDialogGetReply(d, reply);
    NavDialogDispose(d);
    return err;
}

OSStatus myNavGetProjectDialog(ConstStr255Param prompt, StringPtr name, FSSpec* fsspec, FSRef* ref) {
    NavDialogRef d;
    if (OSStatus err = projectchooser(prompt, false, &d)) return err;
    NavReplyRecord reply;
    OSStatus err = NavDialogRun(d);
    if (!err) err = NavDialogGetReply(d, &reply);
    NavDialogDispose(d);
    if (err || !reply.validRecord) {
        NavDisposeReply(&reply);
        return err;
    }
    // The reference is copied out first, because the reply's contents are gone once it is
    // disposed.
    const FSRef chosen = reply.selection;
    NavDisposeReply(&reply);
    // ref and name may be null when the caller does not want them. They are filled one after the
    // other, so an error further down can leave ref already set.
    if (ref) *ref = chosen;
    FSCatalogInfo info;
    HFSUniStr255 uname;
    err = FSGetCatalogInfo(&chosen, kFSCatInfoNone, &info, &uname, fsspec, nullptr);
    if (err) return err;
    // The file was chosen, but its name has no Mac Roman form and cannot be given back as a Pascal
    // string, so this is an error of its own.
    if (name && !hfsunistr255tostring(&uname, name)) return errnotmacroman;
    return noErr;
}

// --- the event procedure and the filters of the choosers ------------------------------------------------

void naveventproc(NavEventCallbackMessage selector, NavCBRec* params, void*) {
    if (selector != kNavCBEvent || !params || !params->event) return;
    EventRecord* e = params->event;
    if (e->what == mouseUp) {
        InitCursor();
    } else if (e->what == updateEvt) {
        WindowRef w = WindowRef(e->message);
        if (DialogRef d = GetDialogFromWindow(w)) {
            BeginUpdate(w);
            DrawDialog(d);
            EndUpdate(w);
        } else {
            updatewindow(w, 0);
        }
    }
}

// Used when extensions were given. Unlike the other filters it can show an alias whose target is
// not there: if the target's volume is not mounted, the stored record decides, as the file may
// well be on it.
Boolean NavLaunchServicesFilterProc(const AEDesc* item, const NavFileOrFolderInfo*, void*, NavFilterModes mode) {
    if (mode != kNavFilteringBrowserList) return true;
    FSRef ref;
    Facts f;
    if (!refofdesc(item, &ref) || !factsof(ref, &f)) return false;
    if (f.folder) return true;
    if (!f.alias) return typeorextension(f.type, f.name);
    FSAliasTarget stored;
    if (!aliasrecord(f.path, &stored)) return false;
    Facts target;
    if (resolved(f, &target)) return target.folder || typeorextension(target.type, target.name);
    // The target is not there: when its volume is mounted it is gone; else
    // decide by what the alias remembers of it.
    Str255 volume;
    // A volume's name with a colon after it is its root folder as a path, which shortdirthere can
    // look up. Only the fact that it is there is used, not the numbers it gives back.
    dialogframe::topascal(stored.volumename + ":", volume);
    UInt32 dirid = 0;
    SInt16 vref = 0;
    if (shortdirthere(volume, &dirid, &vref)) return false;
    // An HFS path that ends in a colon names a folder, so the item is shown like other folders.
    const bool folder = !stored.hfspath.empty() && stored.hfspath.back() == ':';
    if (folder) return true;
    // The type of the file is not known here, so 0 is passed and the name's extension has to
    // decide.
    return typeorextension(0, stored.filename);
}

Boolean myImagesFilterProc(const AEDesc* item, const NavFileOrFolderInfo*, void*, NavFilterModes mode) {
    if (mode != kNavFilteringBrowserList) return true;
    Facts f;
    bool folder = false;
    if (!browseritem(item, &f, &folder)) return false;
    if (folder) return true;
    return isimage(f.type, f.name);
}

// Sets the prompt as the text of item 11 when called with item -1 and a valid dialog. Whatever the
// item, it is returned unchanged.
SInt16 PcomaRTplaceprompt(SInt16 item, DialogRef dialog) {
    if (item == -1 && IsValidDialog(dialog)) SetDialogItemText(dialog, 11, answerstate::with);
    return item;
}

OSErr BuildFileTypeList() {
    if (imagesbuilt) return 0;
    // In the same form as projextensions, with a comma before and after each entry, and in lower
    // case, as isimage lowers the extension before it looks.
    imageexts = ",pict,pct,pic,png,jpg,jpeg,gif,tif,tiff,bmp,";
    imagesbuilt = true;
    return 0;
}

// --- running the choosers --------------------------------------------------------------------------

namespace chooserrun {

// Kinds 1 to 4 of answer: 1 when an item was chosen and decomposed.
SInt16 run(SInt16 kind, SInt16 count, ConstStr255Param b1, ConstStr255Param b2, ConstStr255Param b3, SInt32 h,
           SInt32 v, StringPtr name, SInt16* volume, SInt32* folder) {
    dialogframe::Frame frame;
    mainglobals.saveextension = 0;
    mainglobals.withoutcancel = 0;
    NavDialogCreationOptions options;
    NavGetDefaultDialogCreationOptions(&options);
    options.message = dialogframe::text(answerstate::with);
    // h and v are the wanted middle, moved 211 left and 130 up to give the corner the chooser
    // needs: 512 and 384 become 301 and 254. If either is -1 the system's own place is kept.
    if (h != -1 && v != -1 && kind != 4) options.location = Point{SInt16(v - 130), SInt16(h - 211)};
    options.defaultLocation = defaultfolderlocation();
    NavDialogRef d;
    OSStatus err = paramErr;
    NavTypeList typelist;
    bool typed = false;
    switch (kind) {
    case 1: {
        options.optionFlags = kNavNoTypePopup | kNavDontAutoTranslate | kNavAllowPreviews | kNavSupportPackages;
        ConstStr255Param given[3] = {b1, b2, b3};
        // Extensions cannot be given in a type list, so with any of them the types go to
        // answerstate as well and a filter tests both. Without them the system's own type list
        // does the work and no filter is needed.
        if (answerstate::extensioncount > 0) {
            // The count can be -1 for no types, which becomes 0 here, and it is held to the 3
            // names that there are.
            answerstate::typcount = std::min<SInt16>(std::max<SInt16>(count, 0), 3);
            for (int i = 0; i < answerstate::typcount; ++i) pstrcpy(answerstate::types[i], given[i]);
            err = NavCreateGetFileDialog(&options, nullptr, naveventproc, nullptr, NavLaunchServicesFilterProc,
                                         nullptr, &d);
        } else {
            typelist.componentSignature = mainglobals.creator;
            for (int i = 0; i < std::min<int>(count, 3); ++i) {
                if (!given[i]) continue;
                std::string t = dialogframe::text(given[i]);
                // A file type has exactly four characters: "TXT" is filled up with a space, and a
                // longer name is cut.
                t.resize(4, ' ');
                typelist.osTypes.push_back(OSType(UInt8(t[0])) << 24 | OSType(UInt8(t[1])) << 16 |
                                           OSType(UInt8(t[2])) << 8 | UInt8(t[3]));
                typed = true;
            }
            // An empty type list is not passed on; with nullptr the chooser shows files of every
            // type.
            err = NavCreateGetFileDialog(&options, typed ? &typelist : nullptr, naveventproc, nullptr, nullptr,
                                         nullptr, &d);
        }
        break;
    }
    case 2:
        options.optionFlags = (options.optionFlags & ~kNavAllowMultipleFiles) | kNavDontAddRecents;
        err = NavCreateChooseFolderDialog(&options, naveventproc, nullptr, nullptr, &d);
        break;
    case 3:
        options.optionFlags |= kNavDontAddRecents;
        err = NavCreateChooseVolumeDialog(&options, naveventproc, nullptr, nullptr, &d);
        break;
    case 4:
        (void)BuildFileTypeList();  // without the list the chooser offers every type
        options.optionFlags |= kNavNoTypePopup | kNavDontAutoTranslate | kNavAllowPreviews | kNavPreserveSaveFileExtension;
        options.clientName = "Velmora Player";
        options.modality = kWindowModalityAppModal;
        options.location = Point{-1, -1};
        err = NavCreateGetFileDialog(&options, nullptr, naveventproc, nullptr, myImagesFilterProc, nullptr, &d);
        break;
    default:
        return 0;
    }
    if (err) return 0;
    NavReplyRecord reply;
    err = NavDialogRun(d);
    if (!err) err = NavDialogGetReply(d, &reply);
    NavDialogDispose(d);
    SInt16 chosen = 0;
    if (!err && reply.validRecord) {
        UInt32 parent = 0;
        // Splits the chosen item into its name, volume and parent folder. If that fails the answer
        // stays 0, as if nothing had been chosen.
        if (decomposefsref(&reply.selection, name, volume, &parent) == noErr) {
            *folder = SInt32(parent);
            chosen = 1;
            Facts f;
            // When the item picked in the file chooser is itself an alias file, the result says
            // so; the name and folder given back are those of the alias.
            if (kind == 1 && factsof(reply.selection, &f) && f.alias && mainglobals.result)
                (void)stringtohand(resultstr(resultaliaschosen), mainglobals.result);  // short: the result keeps its text
        }
    }
    NavDisposeReply(&reply);
    return chosen;
}

} // namespace chooserrun

// Runs the save dialog with options, event procedure and file type from the caller, and finishes
// the save itself with NavCompleteSave. The caller's options are changed on the way: modality and
// default location are set here.
OSStatus myNavPutFile(NavDialogCreationOptions* options, NavReplyRecord* reply, NavEventUPP eventproc,
                      OSType filetype, OSType creator) {
    options->modality = kWindowModalityAppModal;
    options->defaultLocation = defaultfolderlocation();
    NavDialogRef d;
    if (OSStatus err = NavCreatePutFileDialog(options, filetype, creator, eventproc, nullptr, &d)) return err;
    // saveextension asks for a starting state: 1 shows the extension, 2 hides it, and any other
    // value leaves the dialog's own choice. Taking 1 off gives the false or true the call expects.
    if (mainglobals.saveextension == 1 || mainglobals.saveextension == 2)
        NavDialogSetSaveFileExtensionHidden(d, mainglobals.saveextension - 1);
    OSStatus err = NavDialogRun(d);
    if (!err) err = NavDialogGetReply(d, reply);
    if (!err) err = NavCompleteSave(reply, 0);
    // The state is read from the dialog, so this comes before the dispose. It is reported after a
    // cancel or an error too.
    if (mainglobals.result)  // short of memory the result keeps its earlier text
        (void)stringtohand(resultstr(NavDialogGetSaveFileExtensionHidden(d) ? resultextensionhidden : resultextensionshown),
                           mainglobals.result);
    // The wish holds for one save only, so the next dialog starts without it.
    mainglobals.saveextension = 0;
    NavDialogDispose(d);
    return err;
}

// --- entry points for external code ----------------------------------------------------------------

namespace {
// The common way of the entry points below. It collects the answer in variables of its own, so
// each output may be null, and volume and folder keep their values when nothing is chosen. On a
// cancel name receives the text for a cancelled dialog. The chooser gets -1 for both coordinates,
// and the card's hilites are switched off while it is up.
SInt16 externalchooser(SInt16 kind, SInt16 count, ConstStr255Param t1, ConstStr255Param t2, ConstStr255Param t3,
                       StringPtr name, SInt16* volume, SInt32* folder, ConstStr255Param prompt) {
    pstrcpy(answerstate::with, prompt ? prompt : reinterpret_cast<ConstStr255Param>("\0"));
    dialogframe::hilitecard(0);
    Str255 chosen{};
    SInt16 vol = 0;
    SInt32 dir = 0;
    const SInt16 ok = runanswer(kind, count, t1, t2, t3, -1, -1, chosen, &vol, &dir);
    dialogframe::hilitecard(1);
    if (!ok) {
        answerstate::with[0] = 0;
        if (name) pstrcpy(name, resultstr(resultcancelled));
        return 0;
    }
    if (name) pstrcpy(name, chosen);
    if (volume) *volume = vol;
    if (folder) *folder = dir;
    return ok;
}
// Counts up to the first null or empty name, so a type after a gap is not used: "TEXT", "", "PICT"
// counts 1. With none the answer is -1, which the file chooser treats as no types.
SInt16 typecount(ConstStr255Param t1, ConstStr255Param t2, ConstStr255Param t3) {
    SInt16 n = 0;
    for (ConstStr255Param t : {t1, t2, t3}) {
        if (!t || !t[0]) break;
        ++n;
    }
    return n ? n : -1;
}
} // namespace

SInt16 xanswerfile(ConstStr255Param prompt, ConstStr255Param type1, ConstStr255Param type2, ConstStr255Param type3,
                   StringPtr name, SInt16* volume, SInt32* folder) {
    return externalchooser(1, typecount(type1, type2, type3), type1, type2, type3, name, volume, folder, prompt);
}

SInt16 xanswerfilelong(ConstStr255Param prompt, ConstStr255Param type1, ConstStr255Param type2,
                       ConstStr255Param type3, ConstStr255Param ext1, ConstStr255Param ext2, ConstStr255Param ext3,
                       StringPtr name, SInt16* volume, SInt32* folder) {
    answerstate::extensioncount = 0;
    // Empty extensions are skipped and the others move up, so here, unlike with the types, a gap
    // does no harm. The count grows with each copy and always gives the next free place.
    for (ConstStr255Param e : {ext1, ext2, ext3})
        if (e && e[0]) pstrcpy(answerstate::extensions[answerstate::extensioncount++], e);
    const SInt16 ok =
        externalchooser(1, typecount(type1, type2, type3), type1, type2, type3, name, volume, folder, prompt);
    // Put back to 0 after the run, as the count alone decides which way the file chooser works,
    // and a later call without extensions must not find these.
    answerstate::extensioncount = 0;
    return ok;
}

SInt16 xanswerfolder(ConstStr255Param prompt, StringPtr name, SInt16* volume, SInt32* folder) {
    // Kind 2 is the folder chooser; it takes no types, so the count is 0 and the names are null.
    return externalchooser(2, 0, nullptr, nullptr, nullptr, name, volume, folder, prompt);
}

SInt16 xanswervolume(ConstStr255Param prompt, StringPtr name) {
    // Kind 3 is the volume chooser. Only the name is given back, so the volume and folder outputs
    // are null.
    return externalchooser(3, 0, nullptr, nullptr, nullptr, name, nullptr, nullptr, prompt);
}
