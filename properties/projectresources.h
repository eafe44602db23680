// The project's own resources found by name or number (the project, then the
// shared project), the default and object cursors chosen by word or 'CURS'
// resource, and picture paths followed through alias files.
#pragma once

#include "foundation/fred.h"
#include "platform/mactypes.h"
#include "storage/star.h"

// The first resource of the type in the project's resource directory with
// the name (compared without regard to case; key is its name key) or, with
// name null, the number. 1 found (its ID in id), 0 not found, or a negative
// record status when the directory or a record cannot be read. A 'CURS'
// resource becomes the current cursor, or with cursor given a new handle of
// its 68 bytes; one shorter than 68 bytes is not a cursor (-105).
[[nodiscard]] SInt16 lowrez(starfile* project, OSType type, ConstStr255Param name, UInt32 numberorkey, SInt32* id, Handle* cursor);
// By the text: a number when it reads as an integer, else a name; the
// project, then the shared project. 0 found, 1 not found, 105 unreadable.
[[nodiscard]] SInt16 findrez(starfile* project, OSType type, ConstStr255Param text, SInt32* id);
// As findrez, a 'CURS' resource copied into a new handle in cursor.
[[nodiscard]] SInt16 findefaultcursrez(starfile* project, OSType type, ConstStr255Param text, SInt32* id, Handle* cursor);
// Sets the default cursor (which 1) or the object cursor (which 0) from the
// value: a number (0 none) or name of a 'CURS' resource, "none", "empty",
// "arrow", "watch" or "busy". 0 (a missing resource leaves result text 15),
// 37 or 105.
[[nodiscard]] SInt16 findefaultcurs(fred* value, SInt16 which);
// Replaces the path text by its target's HFS path when it names an alias
// file: 0, or 227 when it names nothing.
[[nodiscard]] SInt16 resolvenamethrualias(Handle path);
