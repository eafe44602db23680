// The Resource Manager: a chain of open resource files searched from the
// current file down to the application's own resources at the bottom.
//
// A resource file here is a fork held in memory: opened from bytes (with an
// optional function that takes the bytes back when the file is updated) or
// from a file path (updated by an atomic rewrite of that file). The
// application's resources, compiled into the player, are opened the first
// time any call needs the chain.
//
// Resources are our Handles, marked as resources (HSetRBit). A handle given
// out stays the resource's until ReleaseResource, DetachResource,
// RemoveResource or the file's closing; asking again gives the same handle.
// ResError() reports the result of the last call.
#pragma once

#include "platform/files.h"
#include "platform/mactypes.h"

#include <filesystem>
#include <functional>
#include <span>
#include <vector>


// Takes the bytes of a changed fork when its file is updated or closed.
using ResourceWriteBack = std::function<OSErr(std::span<const UInt8>)>;

// --- the chain of open files -----------------------------------------------

// Opens a fork given as bytes (copied). With write permission and a
// write-back function, UpdateResFile and CloseResFile hand it the new bytes
// when anything changed. The new file becomes the current one. A damaged fork
// gives mapReadErr and -1.
SInt16 OpenResFileFromBytes(std::span<const UInt8> bytes, SInt8 permission,
                            ResourceWriteBack writeback = {});
// Opens the fork stored in a file (the whole file is the fork). A missing file
// gives fnfErr; an empty file is a fork without resources. A path already open
// gives its reference number again and makes it current.
SInt16 OpenResFileFromPath(const std::filesystem::path& path, SInt8 permission);
// Creates an empty fork file (dupFNErr when the file exists and holds a fork).
[[nodiscard]] OSErr CreateResFileAtPath(const std::filesystem::path& path);
// The current fork's bytes as they would be written now, changes included.
[[nodiscard]] OSErr GetResFileBytes(SInt16 refNum, std::vector<UInt8>& out);

void CloseResFile(SInt16 refNum);
void UpdateResFile(SInt16 refNum);
SInt16 CurResFile();
// 0 names the application's resources (they stand in for the system file);
// an unknown number gives resFNotFound and changes nothing.
void UseResFile(SInt16 refNum);
// The top file of the chain and the one below a file (resFNotFound past the bottom).
[[nodiscard]] OSErr GetTopResourceFile(SInt16* refNum);
[[nodiscard]] OSErr GetNextResourceFile(SInt16 refNum, SInt16* nextRefNum);
// Number of open resource files.
SInt16 CountResFiles();
// The reference number of the application's own resources.
SInt16 ApplicationResFile();
SInt16 GetResFileAttrs(SInt16 refNum);
void SetResFileAttrs(SInt16 refNum, SInt16 attrs);

// --- finding resources -------------------------------------------------------

[[nodiscard]] OSErr ResError();
void SetResLoad(bool load);
// Search the current file and those below it.
Handle GetResource(ResType type, SInt16 id);
Handle GetNamedResource(ResType type, ConstStr255Param name);
SInt16 CountResources(ResType type);
Handle GetIndResource(ResType type, SInt16 index); // 1-based
SInt16 CountTypes();
void GetIndType(ResType* type, SInt16 index);
// Search the current file only.
Handle Get1Resource(ResType type, SInt16 id);
Handle Get1NamedResource(ResType type, ConstStr255Param name);
SInt16 Count1Resources(ResType type);
Handle Get1IndResource(ResType type, SInt16 index);
SInt16 Count1Types();
void Get1IndType(ResType* type, SInt16 index);
// An ID of the type used by no open file (UniqueID) or the current file
// (Unique1ID); never below 128.
SInt16 UniqueID(ResType type);
SInt16 Unique1ID(ResType type);

// --- one resource ------------------------------------------------------------

void LoadResource(Handle h); // fills a handle got while SetResLoad(false)
// Both refuse a resource changed and not yet written (resAttrErr), so that
// no change is lost by accident.
void ReleaseResource(Handle h); // disposes of the handle
void DetachResource(Handle h);  // the handle becomes the caller's plain handle
void GetResInfo(Handle h, SInt16* id, ResType* type, StringPtr name);
void SetResInfo(Handle h, SInt16 id, ConstStr255Param name); // null name keeps it
SInt16 GetResAttrs(Handle h);
void SetResAttrs(Handle h, SInt16 attrs);
SInt16 HomeResFile(Handle h); // -1 when the handle is no resource
SInt32 GetResourceSizeOnDisk(Handle h);
SInt32 SizeResource(Handle h);
SInt32 GetMaxResourceSize(Handle h);

// --- changing a file -----------------------------------------------------------

// Makes h a resource of the current file (addResFailed when it already is
// one, or the file is read-only).
void AddResource(Handle h, ResType type, SInt16 id, ConstStr255Param name);
void ChangedResource(Handle h);
void WriteResource(Handle h);  // stores a changed resource's bytes into its file
void RemoveResource(Handle h); // from the current file; the handle becomes the caller's

// --- strings -------------------------------------------------------------------

// Item index (1-based) of the 'STR#' resource id; empty when either is missing.
void GetIndString(Str255 out, SInt16 strListID, SInt16 index);
// The 'STR ' resource id (a handle holding a length-prefixed string).
Handle GetString(SInt16 stringID);

// Closes every file and opens the application's resources again.
void ResetResourcesForTesting();
