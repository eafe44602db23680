// What the shell asks of the file layer: special folders, and (through the
// headers below) folder paths, the list of mounted volumes and the upkeep of
// dialogs.
#pragma once

#include "files/dialogs.h"
#include "files/locate.h"
#include "files/volumes.h"
#include "platform/mactypes.h"

#include <string>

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
// (and cannot be made when create is set). Temporary items are the player's
// private temporary folder; the others are the user's folders under $HOME.
[[nodiscard]] OSErr FindFolder(SInt16 domain, OSType folderType, Boolean create, SInt16* volume, SInt32* folder);
// The user's home folder: $HOME when it is an absolute path, else the one of
// the user's entry in the password database.
std::string userhomefolder();
