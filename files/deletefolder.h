// Deleting a folder with everything in it, and telling the desktop that a
// folder's contents changed. Deletion never follows a symbolic link (the link
// itself is deleted) and never enters another mounted volume (fBsyErr).
#pragma once

#include "platform/files.h"
#include "platform/mactypes.h"

[[nodiscard]] OSErr FSDeleteContainer(const FSRef* container);
[[nodiscard]] OSErr FSDeleteContainerContents(const FSRef* container);
struct FSDeleteContainerState {
    OSErr result = noErr;
    ItemCount count = 0;
    FSCatalogInfo info{};
    FSRef item{};
};
void FSDeleteContainerLevel(const FSRef* container, FSDeleteContainerState* state);
// The folder named by name in the folder, or the folder itself when the
// name is empty; dirNFErr when it is no folder.
[[nodiscard]] OSErr DeleteDirectory(SInt16 vref, SInt32 dirid, ConstStr255Param name);
struct DeleteLevelState {
    OSErr result = noErr;
    Str63 name{};
};
void DeleteLevel(SInt32 dirid, SInt16 vref, DeleteLevelState* state);

// Folder-changed notices: the folder is found (its error answered), and
// nothing else is needed on this desktop.
[[nodiscard]] OSStatus FNNotifyByFolderFSSpec(const FSSpec* folder);
[[nodiscard]] OSStatus FNNotifyByFolderPath(ConstStr255Param path);
[[nodiscard]] OSStatus FNNotifyByFolderID(SInt16 vref, SInt32 dirid);
[[nodiscard]] OSStatus FNNotifyByFileFSSpec(const FSSpec* file);
[[nodiscard]] OSStatus FNNotifyByFilePath(ConstStr255Param path);
