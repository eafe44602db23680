// The file layer: the player's one set of file and folder operations. Each
// takes the item as an HFS path, a location (volume, folder ID, name) or a
// reference, and answers 0, 227 (a file-system error, the system's code kept
// in lastsyserr) or, where stated, the system's own code.
#pragma once

#include "foundation/errors.h"
#include "platform/cfurl.h"
#include "platform/files.h"
#include "platform/mactypes.h"

#include <string>

// The system's code behind the most recent 227 (written, never cleared).
extern SInt32 lastsyserr;

// --- path to reference ---------------------------------------------------------------------

// A new absolute URL of an HFS path (relative ones against the current
// directory) or of a POSIX path; 227 when none can be made.
[[nodiscard]] SInt16 hfspath2url(const char* path, CFURLRef* url);
[[nodiscard]] SInt16 posixpath2url(const char* path, CFURLRef* url);
// The reference of the item; 227 when no URL can be made, -43 when nothing is there.
[[nodiscard]] SInt16 hfspath2fsref(const char* path, FSRef* ref);
[[nodiscard]] SInt16 posixpath2fsref(const char* path, FSRef* ref);

// --- items named by an HFS path -------------------------------------------------------------

[[nodiscard]] SInt16 fscreatedir(const char* path);
[[nodiscard]] SInt16 fsdeletedir(const char* path);
[[nodiscard]] SInt16 fsdeletefile(const char* path);
[[nodiscard]] SInt16 fslockfile(const char* path);
[[nodiscard]] SInt16 fsunlockfile(const char* path);
[[nodiscard]] SInt16 fshidefile(const char* path);
// Shows or hides the item's name extension: the Finder flag its Finder
// information keeps. noErr, or the status of reading or writing that.
[[nodiscard]] OSStatus LSSetExtensionHiddenForRef(const FSRef* ref, Boolean hide);
// Changes only the letter case of a name: 0 and nothing changed when the two
// paths differ otherwise; a name held by another item gives 227 (-48).
[[nodiscard]] SInt16 fsrenamefile(const char* oldpath, const char* newpath);
// Copies both forks, type and creator. The copy is made beside the
// destination and renamed over it only when complete, so a failure leaves an
// existing destination as it was; a copy onto the same item does nothing.
[[nodiscard]] SInt16 fscopyfile(const char* source, const char* destination);
[[nodiscard]] SInt16 fsgetfilesize(const char* path, SInt32* size);
[[nodiscard]] SInt16 fsgetdiskfreespace(const char* path, SInt32* bytes);
[[nodiscard]] SInt16 fsgetfolderinfo(const char* path, SInt16* locked);
[[nodiscard]] SInt16 fsgetfileinfo(const char* path, SInt16* opendenied, SInt16* locked);
Boolean fsfileistype(const char* path, OSType type);

// --- items named by a location -------------------------------------------------------------

// Creates a file with type and creator ('????' for 0); -48 when it exists
// (the outputs then name the existing file); system codes.
[[nodiscard]] OSErr fscreatefile(SInt16 vref, SInt32 dirid, ConstStr255Param name, OSType type, OSType creator, FSSpec* spec,
                   FSRef* ref);
[[nodiscard]] OSErr fsoverwritefile(SInt16 vref, SInt32 dirid, ConstStr255Param name, OSType type, OSType creator, FSSpec* spec,
                      FSRef* ref);
[[nodiscard]] SInt16 fspdeletefile(SInt16 vref, SInt32 dirid, ConstStr255Param name);
// Creates a folder by a name or HFS path inside the folder; an existing
// folder counts as success, an existing file does not (227, -48).
[[nodiscard]] SInt16 fspcreatedir(SInt16 vref, SInt32 dirid, ConstStr255Param path, UInt32* nodeid, FSRef* ref);
// A data reference of a file in the folder that need not exist yet: an
// alias record (type 'alis'); -37 when the name cannot be made.
[[nodiscard]] OSErr fspcreatedataref(SInt16 vref, SInt32 dirid, ConstStr255Param name, Handle* dataref, OSType* type);
[[nodiscard]] SInt16 fspopenresfile(SInt16 vref, SInt32 dirid, ConstStr255Param name, SInt8 permission, SInt16* refnum);

// --- references and forks -------------------------------------------------------------------

[[nodiscard]] SInt16 fsrefopenfile(const FSRef* ref, SInt16* forkref);
[[nodiscard]] SInt16 fsrefdeletefile(const FSRef* ref);
[[nodiscard]] OSErr myFSOpenFork(const FSRef* ref, UniCharCount forknamelength, const UniChar* forkname, SInt8 permission,
                   SInt16* forkref);
[[nodiscard]] OSErr myFSCloseFork(SInt16 forkref);
// Copies count bytes from the start of one fork to the other: a short read
// is eofErr, a short write the write's code.
[[nodiscard]] OSErr fslowcopy(SInt16 source, SInt16 destination, SInt64 count);

// Deleting with the busy retry: the lock is cleared first; a busy file is
// tried 11 times 50 ms apart. 0 or 227.
[[nodiscard]] SInt16 fsdeleteref(const FSRef* ref);

// --- places by POSIX path, for the project store ---------------------------------------------

// The POSIX path of the item named by a volume, folder ID and name (Mac
// Roman; the name may be a relative HFS path); the item need not exist.
// fnfErr/dirNFErr for an unknown folder, bdNamErr for an empty name.
[[nodiscard]] OSErr fsitempath(SInt16 vref, SInt32 dirid, ConstStr255Param name, std::string* path);
// Volume and folder ID of a folder given by its POSIX path.
[[nodiscard]] OSErr fsfolderid(const std::string& folder, SInt16* vref, SInt32* dirid);
// What is at the place: 0 nothing, 1 a file, 2 a folder; for a file whether
// it is locked and its type and creator.
int fsiteminfo(SInt16 vref, SInt32 dirid, ConstStr255Param name, bool* locked, OSType* type, OSType* creator);
// Sets a file's type and creator and whether its extension is hidden.
[[nodiscard]] OSErr fssetfileinfo(SInt16 vref, SInt32 dirid, ConstStr255Param name, OSType type, OSType creator,
                    bool hideextension);
// Free bytes of the volume that holds the folder.
SInt64 fsfreebytes(SInt16 vref, SInt32 dirid);

// Whether a file's name extension is hidden: kept for the run only, since
// Linux keeps no such state.
bool fsextensionhidden(const std::string& path);
void fssetextensionhidden(const std::string& path, bool hide);
