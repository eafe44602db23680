// Stand-in: the file layer's path handling and file location replace this header and its .cpp.
#pragma once

#include "platform/mactypes.h"

#include <string>

// Splits a path (POSIX, or colon-separated) into the volume and folder ID of
// its folder and the file name; 0, or 227 when the folder does not exist or
// the name is empty or too long.
OSErr decomposepath(const char* path, SInt16* vref, SInt32* dirid, Str255 name);
// Locates a project file from a path or a plain name: the path itself, or
// the name in the folders of the open projects, the remembered folders and
// the default folder; the exact name first, then one that differs in case.
// Non-zero when found. Nobody is asked where a missing file is.
int findfile(const char* path, SInt16* vref, SInt32* dirid, Str255 name);
// The same for names of fewer than 256 characters without long components.
int shortfindfile(const char* path, SInt16* vref, SInt32* dirid, Str255 name);
// Resolves links inside the path text in place.
void resolvepath(Handle path);
// A path beginning with ':' as a POSIX path in the folder of the current
// window's project (its colons become slashes); any other path, or any path
// when no project is current, as it is.
std::string projectrelative(const std::string& path);
// Whether the text names a path rather than a plain file name.
int handispath(Handle text);
// Whether a component of the path is longer than 31 characters.
int pathHasLongComponent(const char* path);
