// File Manager of the desktop layer, on a Linux disk.
//
// Volumes are mount points (/proc/self/mountinfo): the root is volume -1,
// the others -2, -3 ... in the order they are first seen; a path belongs to
// the deepest volume that holds it. Folders and files get node IDs from a
// per-run table of (device, inode), each volume's root being 2 and its parent
// 1; an FSRef holds the volume, the node ID and the (device, inode), and is
// valid while the node's last known path still names that node.
//
// Names are Mac Roman inside and UTF-8 on disk, with ":" and "/" swapped
// (a "/" in a name is stored as ":"). A name is looked up exactly first, then
// without regard to case. Finder information (type, creator, flags) and the
// resource fork live in an AppleDouble sidecar "._name" beside the file; a
// file without one has the type its extension gives and creator '????'.
// Sidecars follow the file through rename and delete and never show as items.
#pragma once

#include "platform/mactypes.h"

#include <string>
#include <string_view>
#include <vector>

using ByteCount = std::uint64_t;
using ItemCount = std::uint64_t;
using UniCharCount = std::uint64_t;
using TextEncoding = UInt32;

// A file named by volume, parent folder id and name (70 bytes).
#pragma pack(push, 2)
struct FSSpec {
    SInt16 vRefNum;
    SInt32 parID;
    Str63 name;
};
#pragma pack(pop)
static_assert(sizeof(FSSpec) == 70);

// A file name of at most 255 UTF-16 units, as the catalog gives it.
struct HFSUniStr255 {
    UInt16 length;
    UniChar unicode[255];
};
static_assert(sizeof(HFSUniStr255) == 512);

// A reference to an existing file or folder (80 bytes, opaque).
struct FSRef {
    UInt8 hidden[80];
};
static_assert(sizeof(FSRef) == 80);

// Finder information of a file (16 bytes).
#pragma pack(push, 2)
struct FileInfo {
    OSType fileType;
    OSType fileCreator;
    UInt16 finderFlags;
    Point location;
    UInt16 reservedField;
};
#pragma pack(pop)
static_assert(sizeof(FileInfo) == 16);

// More status codes of the file system.
enum : OSErr {
    gfpErr = -52,
    volOffLinErr = -53,
    afpAccessDenied = -5000,
    errFSForkNotFound = -1409,
    errFSForkExists = -1421,
    errFSNoMoreItems = -1417,
    notAFileErr = -1302,
    diffVolErr = -1303,
    errFSBadFSRef = -1401,
    errFSNameTooLong = -1404,
    errFSMissingName = -1411,
    fsDataTooBigErr = -1310,
    coreFoundationUnknownErr = -4960,
};

// Node flags and Finder flags.
enum : UInt16 {
    kFSNodeLockedMask = 0x0001,
    kFSNodeIsDirectoryMask = 0x0010,
};
enum : UInt16 {
    kIsOnDesk = 0x0001,
    kHasBeenInited = 0x0100,
    kHasCustomIcon = 0x0400,
    kHasBundle = 0x2000,
    kIsInvisible = 0x4000,
    kIsAlias = 0x8000,
};

// Which fields of FSCatalogInfo a call reads or writes.
enum : UInt32 {
    kFSCatInfoNone = 0,
    kFSCatInfoNodeFlags = 0x00000002,
    kFSCatInfoVolume = 0x00000004,
    kFSCatInfoParentDirID = 0x00000008,
    kFSCatInfoNodeID = 0x00000010,
    kFSCatInfoFinderInfo = 0x00000800,
    kFSCatInfoDataSizes = 0x00004000,
    kFSCatInfoRsrcSizes = 0x00008000,
    kFSCatInfoGettableInfo = 0x0003FFFF,
    kFSCatInfoSettableInfo = kFSCatInfoNodeFlags | kFSCatInfoFinderInfo,
};

struct FSCatalogInfo {
    UInt16 nodeFlags = 0;
    SInt16 volume = 0;
    UInt32 parentDirID = 0;
    UInt32 nodeID = 0;
    UInt8 finderInfo[16] = {};  // FileInfo, big-endian as stored
    UInt64 dataLogicalSize = 0;
    UInt64 rsrcLogicalSize = 0;
};

// Volume facts.
enum : UInt16 { kFSVolFlagHardwareLockedMask = 0x0080, kFSVolFlagSoftwareLockedMask = 0x8000 };
enum : UInt32 { kFSVolInfoNone = 0, kFSVolInfoSizes = 0x0004, kFSVolInfoFlags = 0x0400 };
struct FSVolumeInfo {
    UInt16 flags = 0;
    UInt64 totalBytes = 0;
    UInt64 freeBytes = 0;
};

// File permissions.
enum : SInt8 { fsCurPerm = 0, fsRdPerm = 1, fsWrPerm = 2, fsRdWrPerm = 3 };

// Positioning modes of fork reads and writes.
enum : UInt16 { fsAtMark = 0, fsFromStart = 1, fsFromLEOF = 2, fsFromMark = 3 };

// --- errors and names ----------------------------------------------------------

// The status code of a host failure. ENOENT gives notfound (fnfErr, or
// dirNFErr where a folder was looked for); EACCES/EPERM give denied (permErr
// when a fork was opened, afpAccessDenied for catalog changes).
[[nodiscard]] OSErr FSErrorFromErrno(int error, OSErr notfound = fnfErr, OSErr denied = permErr);

// A Mac Roman name as its UTF-8 name on disk ("/" becomes ":"); false for an
// empty name, "." or "..", or a name holding a NUL.
bool FSNameToDisk(std::string_view macroman, std::string* disk);
// A name on disk (UTF-8, NFD or NFC) in Mac Roman (":" becomes "/"); false when
// a character has no Mac Roman form.
bool FSNameFromDisk(std::string_view disk, std::string* macroman);
// Whether a name on disk is a sidecar ("._" + a name), never shown as an item.
bool FSIsSidecarName(std::string_view disk);
// The sidecar path of an item's path.
std::string FSSidecarPath(const std::string& path);
// The entry of the folder named like name (UTF-8): the exact name when it is
// there, else the one entry that equals it without regard to case. fnfErr
// when there is none, dirNFErr when the folder cannot be read, bdNamErr for a
// sidecar's name, which names no item: the resolvers below pass that on, so
// that no path or reference of an item, existing or to be made, is a sidecar.
[[nodiscard]] OSErr FSLookupName(const std::string& folder, const std::string& name, std::string* actual);

// Whether a POSIX path (absolute, or from the current directory) leads to the
// player's own configuration folder or into it (links followed), where the
// preferences, the consent records and their key live. The File Manager
// makes no reference of such an item, resolves no path to it and opens no
// file in it (permErr), and WriteFileAtomically writes none: no file command
// of a script reads or writes there. The player's own stores write there
// with WritePrivateFileAtomically.
bool FSIsPrivatePath(const std::string& path);

// --- references ------------------------------------------------------------------

// The reference of the item at an absolute POSIX path (UTF-8), looked up
// component by component (exact, then case-folded); symbolic links inside
// the path are followed, a link at its end is the item itself.
[[nodiscard]] OSErr FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory);
// The POSIX path (UTF-8) of a reference into a buffer of maxPathSize bytes.
[[nodiscard]] OSErr FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize);
// The same into a string; fnfErr for a reference that no longer names its node.
[[nodiscard]] OSErr FSRefPosixPath(const FSRef* ref, std::string* path);
// The folder path of a volume and folder ID (2 the volume's root).
[[nodiscard]] OSErr FSFolderPosixPath(SInt16 vRefNum, UInt32 dirID, std::string* path);
// Volume and node ID of a POSIX path's item (registering it in the node table).
[[nodiscard]] OSErr FSPosixPathIdentity(const std::string& path, SInt16* vRefNum, UInt32* nodeID);
[[nodiscard]] OSErr FSCompareFSRefs(const FSRef* a, const FSRef* b);
// A reference of the name (Mac Roman; an empty name is the folder itself) in
// the folder; the name may be a relative HFS path (":a:b"). fnfErr when missing.
[[nodiscard]] OSErr FSMakeFSRefPlain(SInt16 vRefNum, SInt32 dirID, ConstStr255Param name, FSRef* ref);
// The FSSpec of a name in a folder (the name may be a partial HFS path, or a
// full one with volume and folder 0): 0 when the item exists, fnfErr with the
// FSSpec filled when only the last component is missing, dirNFErr/nsvErr when
// the folder is missing.
[[nodiscard]] OSErr FSMakeFSSpec(SInt16 vRefNum, SInt32 dirID, ConstStr255Param name, FSSpec* spec);
[[nodiscard]] OSErr FSpMakeFSRef(const FSSpec* spec, FSRef* ref);
[[nodiscard]] OSErr FSMakeFSRefUnicode(const FSRef* parent, UniCharCount nameLength, const UniChar* name,
                         TextEncoding hint, FSRef* ref);
[[nodiscard]] OSErr FSGetCatalogInfo(const FSRef* ref, UInt32 whichInfo, FSCatalogInfo* info, HFSUniStr255* outName,
                       FSSpec* spec, FSRef* parentRef);
// Sets the locked flag (the write bits: lock clears them all, unlock gives the
// owner's back) and the Finder information (kept in the sidecar).
[[nodiscard]] OSErr FSSetCatalogInfo(const FSRef* ref, UInt32 whichInfo, const FSCatalogInfo* info);
[[nodiscard]] OSErr FSCreateFileUnicode(const FSRef* parent, UniCharCount nameLength, const UniChar* name, UInt32 whichInfo,
                          const FSCatalogInfo* info, FSRef* newRef, FSSpec* newSpec);
[[nodiscard]] OSErr FSCreateDirectoryUnicode(const FSRef* parent, UniCharCount nameLength, const UniChar* name,
                               UInt32 whichInfo, const FSCatalogInfo* info, FSRef* newRef, FSSpec* newSpec,
                               UInt32* newDirID);
// Deletes a file (with its sidecar) or an empty folder; a symbolic link is
// deleted itself. fBsyErr for a folder that is not empty, fLckdErr for a
// locked file.
[[nodiscard]] OSErr FSDeleteObject(const FSRef* ref);
// Renames in place. A name that differs only in letter case is a case change
// of the same item; dupFNErr when another item holds the name.
[[nodiscard]] OSErr FSRenameUnicode(const FSRef* ref, UniCharCount nameLength, const UniChar* name, TextEncoding hint,
                      FSRef* newRef);
// Whether the reference still names an item.
bool FSRefIsValidNode(const FSRef* ref);

// --- forks -----------------------------------------------------------------------

// The data fork has the empty name, the resource fork "RESOURCE_FORK".
[[nodiscard]] OSErr FSGetDataForkName(HFSUniStr255* name);
[[nodiscard]] OSErr FSGetResourceForkName(HFSUniStr255* name);
// Opens a fork: 1 read, 3 read and write (0 read and write when allowed, else
// read). opWrErr when this process has the fork open for writing already.
[[nodiscard]] OSErr FSOpenFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName, SInt8 permissions,
                 SInt16* forkRefNum);
[[nodiscard]] OSErr FSReadFork(SInt16 forkRefNum, UInt16 positionMode, SInt64 positionOffset, ByteCount requestCount,
                 void* buffer, ByteCount* actualCount);
[[nodiscard]] OSErr FSWriteFork(SInt16 forkRefNum, UInt16 positionMode, SInt64 positionOffset, ByteCount requestCount,
                  const void* buffer, ByteCount* actualCount);
[[nodiscard]] OSErr FSGetForkSize(SInt16 forkRefNum, SInt64* forkSize);
// Copies count bytes from the start of one data fork to the start of another
// inside the system (copy_file_range); unimpErr where that cannot be done (a
// resource fork), eofErr when the source ends early.
[[nodiscard]] OSErr FSCopyDataForks(SInt16 source, SInt16 destination, SInt64 count);
[[nodiscard]] OSErr FSSetForkSize(SInt16 forkRefNum, UInt16 positionMode, SInt64 positionOffset);
// Flushes to disk (fsync); a resource fork's sidecar is rewritten.
[[nodiscard]] OSErr FSFlushFork(SInt16 forkRefNum);
[[nodiscard]] OSErr FSCloseFork(SInt16 forkRefNum);
// The reference of the file whose fork is open.
[[nodiscard]] OSErr FSGetForkRef(SInt16 forkRefNum, FSRef* ref);

// Opens the item at a POSIX path as a plain file without waiting on it:
// open(2)'s flags (O_RDONLY, O_RDWR, O_NOFOLLOW ...), close-on-exec. A named
// pipe, socket, device or folder is refused with notAFileErr (a pipe would
// wait for its other end, a device may never end). The descriptor, or -1
// with the status in *err.
int FSOpenPlainFile(const std::string& path, int flags, OSErr* err);
// Reads a whole plain file (as FSOpenPlainFile opens it, with the extra open
// flags): no more than its size at the open, fsDataTooBigErr past limit
// bytes, memFullErr without memory.
[[nodiscard]] OSErr FSReadPlainFile(const std::string& path, std::size_t limit, std::vector<UInt8>* out, int flags = 0);

// For tests: data-fork writes fail with dskFulErr once this many more bytes
// have been written (negative: never).
void SetForkWriteLimitForTesting(SInt64 bytes);

// --- sidecars and resource files ---------------------------------------------------

// The Finder information and resource fork kept beside a file. A damaged
// sidecar gives mapReadErr.
struct FSSidecar {
    bool hasfinderinfo = false;
    UInt8 finderinfo[32] = {};
    bool hasresourcefork = false;
    std::vector<UInt8> resourcefork;
};
[[nodiscard]] OSErr FSReadSidecarBytes(const UInt8* bytes, std::size_t size, FSSidecar* out);
std::vector<UInt8> FSWriteSidecarBytes(const FSSidecar& sidecar);
// The type a name gives ('MDOx' for projects, from the extension otherwise,
// '????' when unknown).
OSType FSDefaultFileType(std::string_view macroname);
namespace velfiles {
// The image format a name's extension names, among those a graphics importer
// reads (0 when none).
OSType imagetype(std::string_view name);
} // namespace velfiles
// Gives a file an empty resource fork in its sidecar: errFSForkExists when it
// has one.
[[nodiscard]] OSErr FSCreateResourceFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName, UInt32 flags);
// Opens a file's resource fork (from its sidecar) as a resource file; with
// write permission, changes are written back to the sidecar atomically.
[[nodiscard]] OSErr FSOpenResourceFile(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName,
                         SInt8 permissions, SInt16* refNum);

// --- volumes -------------------------------------------------------------------------

struct FSMountedVolume {
    SInt16 vRefNum = 0;
    std::string mountpoint;  // absolute, UTF-8
    std::string name;        // UTF-8
    std::string fstype;
    std::string source;
    bool readonly = false;
};
// Volume information by reference (volume != 0) or by index from 1 (volume 0):
// nsvErr past the last. The name is the root's setting for the root volume,
// the mount point's last component otherwise.
[[nodiscard]] OSErr FSGetVolumeInfo(SInt16 volume, ItemCount volumeIndex, SInt16* actualVolume, UInt32 whichInfo,
                      FSVolumeInfo* info, HFSUniStr255* volumeName, FSRef* rootDirectory);
// The volumes now mounted, in reference order.
std::vector<FSMountedVolume> FSMountedVolumes();
// Reads the mount table again: the volumes mounted and unmounted since the
// last reading (the root is always there).
void FSCheckVolumeChanges(std::vector<SInt16>* mounted, std::vector<SInt16>* unmounted);
// Reads the mount table again when the system says it changed, and sends a
// volume-mounted or volume-unmounted event (kEventClassVolume, the reference
// as direct object) for each change. The event pump calls it; the first call
// starts watching the table (platform/wakeups), so that a change wakes the
// event loop's wait, and the table is read only when it changed.
void FSDeliverVolumeEvents();
// How many times the system's mount table was read (tests and benchmarks).
std::size_t FSMountTableReads();
// Mount table text in the form of /proc/self/mountinfo instead of the
// system's (empty: the system's again).
void SetMountTableForTesting(const std::string& mountinfo);
// The name of the root volume ("Linux" unless set).
void SetRootVolumeName(const std::string& utf8name);
// The real mounts of a mountinfo text: the root, and every mount whose type is
// no pseudo file system.
std::vector<FSMountedVolume> FSParseMountTable(std::string_view mountinfo);
// Ejects a volume: UDisks2 (udisksctl) when present, else umount. A busy
// volume gives fBsyErr and the process using it in *holder (its pid, else 0).
[[nodiscard]] OSErr FSEjectVolume(SInt16 vRefNum, SInt32* holder);

// --- the private temporary folder ----------------------------------------------------

// The player's own temporary folder: mode 0700, one per run, under
// $XDG_RUNTIME_DIR or the temporary directory (whichever first is a folder
// no other user can change), removed at exit. A path that no longer leads to
// the folder made (it went, or another took its place) gets a new folder.
const std::string& FSTemporaryFolder();
// Opens the file name of that folder (open's flags; a new file is the user's
// alone), never through a symbolic link: a descriptor, or -1 with errno set.
int FSOpenTemporaryFile(const char* name, int flags);
