// What the shell asks of the file layer: special folders, folder paths, the
// list of mounted volumes and the upkeep of dialogs.
#pragma once

#include "platform/mactypes.h"

// Domains and selectors of FindFolder.
enum : SInt16 { kOnSystemDisk = -32768, kOnAppropriateDisk = -32767, kUserDomain = -32763 };
enum : OSType {
    kTemporaryFolderType = FOUR_CHAR_CODE("utmp"),
    kDesktopFolderType = FOUR_CHAR_CODE("desk"),
    kUsersFolderType = FOUR_CHAR_CODE("usrs"),
    kMovieDocumentsFolderType = FOUR_CHAR_CODE("mdoc"),
    kMusicDocumentsFolderType = 0xB5646F63,  // "µdoc" in Mac Roman
    kDocumentsFolderType = FOUR_CHAR_CODE("docs"),
    kPictureDocumentsFolderType = FOUR_CHAR_CODE("pdoc"),
};
// The volume and folder ID of a special folder; fnfErr when it does not exist
// (and cannot be made when create is set).
OSErr FindFolder(SInt16 domain, OSType folderType, Boolean create, SInt16* volume, SInt32* folder);
// The path of a folder (the volume name first, each part followed by ':')
// into a length-prefixed string of at most length characters.
void getpath(StringPtr buffer, SInt16 length, SInt16 volume, SInt32 folder);
// Rebuilds mainglobals.volumelist; 37 when memory is short.
OSErr buildvolumelist();
// A volume was mounted or unmounted: its name ("Unknown" when it has none).
OSErr addVolumeToList(SInt16 volume, StringPtr name);
SInt16 removeVolumeFromList(SInt16 volume, StringPtr name);
// Disposes of closed modeless dialogs and finished progress dialogs.
void checkdialogs();
