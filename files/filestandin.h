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
