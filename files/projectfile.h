// The file identity of an open project and its resource fork.
#pragma once

#include "platform/mactypes.h"

struct starfile;

// Fills the record's identity (path, folder, name, their handles) from a
// path text (HFS, POSIX or a name in the default folder), or completes it
// from what the record already names when path is null. 0, or 227 when
// nothing identifies the file.
SInt16 fsinit(const char* path, starfile* project);
// With opening set, opens the project's resource fork (read and write, else
// read only; none when neither works) and makes it current; with opening
// clear, closes it. Nothing for a project that is an application.
SInt16 doresources(starfile* project, bool opening);
// Whether the resource file number differs from the number of open resource files.
Boolean canclosefile(SInt16 refnum);
