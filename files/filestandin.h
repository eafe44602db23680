// The few services of the file layer that project storage calls before that
// layer exists: where an item named by volume, folder ID and name lives, the
// message dialog, and the debug log.
#pragma once

#include "platform/mactypes.h"

#include <string>

// Stand-in: the file layer's path handling replaces this. The POSIX path of
// the item named by a volume, a folder ID and a name (Mac Roman, turned into
// UTF-8; a '/' in the name becomes ':'); fnfErr for an unknown folder,
// bdNamErr for an empty name.
OSErr fsitempath(SInt16 vref, SInt32 dirid, ConstStr255Param name, std::string* path);

// Stand-in: the file layer's folder table replaces this. Volume and folder ID
// of a folder given by its POSIX path; the root is folder 2 of volume -1.
OSErr fsfolderid(const std::string& folder, SInt16* vref, SInt32* dirid);

// Stand-in: the message dialog of the file layer replaces this. Shows item
// of string list; here it only counts the calls (see fsmessagecount).
void domessage(SInt16 list, SInt16 item, SInt16 icon);
int fsmessagecount();

// Stand-in: the file layer's resource forks replace this. With opening set,
// opens the project's resource fork and activates its fonts; nothing yet.
struct starfile;
void doresources(starfile* project, bool opening);

// Writes the message and a line feed to the standard error output.
void VLDebugMsg(ConstStr255Param message);


// Stand-in: the file layer's catalog queries replace this. What is at the
// place: 0 nothing, 1 a file, 2 a folder; for a file, whether it is locked
// (not writable) and its type and creator, taken from its extension.
int fsiteminfo(SInt16 vref, SInt32 dirid, ConstStr255Param name, bool* locked, OSType* type, OSType* creator);

// Stand-in: the file layer's Finder information replaces this. Sets a file's
// type and creator and whether its extension is hidden; nothing is stored yet.
OSErr fssetfileinfo(SInt16 vref, SInt32 dirid, ConstStr255Param name, OSType type, OSType creator,
                    bool hideextension);

// Stand-in: the file layer replaces this. Creates a folder (an existing
// folder counts as success).
OSErr fscreatedir(SInt16 vref, SInt32 dirid, ConstStr255Param name);

// Stand-in: the file layer's volume queries replace this. Free bytes of the
// volume that holds the folder.
SInt64 fsfreebytes(SInt16 vref, SInt32 dirid);
