// The export command's side of exporting: paths of script texts, the card
// drawn into pictures and worlds, and a record saved to a path text.
#pragma once

#include "platform/mactypes.h"
#include "platform/refs.h"
#include "richtext/export.h"  // WEReference

#include <string>

struct atom;
struct hier;
struct spot;

// "from POINT to POINT" after "from": the rectangle the two points span
// (the smaller coordinates top-left) cut by *rect, into *rect. 7 without
// "to", 66 when the cut is empty, or the points' errors.
[[nodiscard]] SInt16 fromtorect(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, Rect* rect);

// The file a path text of a script names, as a POSIX path (scriptposixpath):
// a path of either form as decomposepath finds it, a bare name a file in the
// default folder (desktop: in the desktop folder, mainglobals.desktopvol and
// desktopdir). Empty when no file can be named so: *failure (when given) then
// has decomposepath's code (186 when the folder is not there), or 227.
std::string exportpath(const std::string& macroman, bool desktop, SInt16* failure = nullptr);

// The whole record to a path text (as exportpath with the desktop): always
// 0; a failure leaves result text 110 with the error number in the result.
SInt16 wewritefiletopath(WEReference we, Handle path, UInt32 format, const char* footer);

// The current card's rectangle drawn as on screen into a new picture, or
// into a new world of the depth (the caller disposes of either). 0 or 37.
[[nodiscard]] SInt16 cardtopict(PicHandle* picture, const Rect& rect, bool transparent);
[[nodiscard]] SInt16 cardtogworld(GWorldPtr* world, const Rect& rect, SInt16 depth, bool transparent);

// A copy of the part's picture: its picture data stored in the project, or
// the picture file its path names (another image format imported). 0 with
// no picture when the part has none; else the reader's error, and when the
// file is no picture and cannot be imported result text 14 too.
[[nodiscard]] SInt16 getpdpict(const spot* part, PicHandle* picture);
