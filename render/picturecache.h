// The picture cache: recently decoded pictures of graphics and image wells,
// one process-wide array of entries in mainglobals.pictbuffers (a missing
// handle is an empty cache), kept in the order they were added, stamped with
// mainglobals.usestamp on every use and dropped least recently used first.
#pragma once

#include "platform/mactypes.h"
#include "shell/offscreen.h"
#include "storage/records.h"

// Kinds of entry.
enum : UInt32 {
    pictkinddata = 1,   // picture data of the project: picture is the object's entry 2 (not owned)
    pictkindimage = 2,  // rendered: image holds it, filters applied
    pictkindfile = 3,   // picture read from a file, owned by the entry
};

struct pictbuffer {
    UInt32 kind;
    Rect frame;       // the picture's frame
    Handle key;       // the key text (no length byte, at most 255 characters)
    Handle picture;   // kinds 1 and 3
    tempbuffer image; // kind 2
    SInt32 stamp;     // mainglobals.usestamp at the last use
};

// The object's key, built with owner (the object's ID): a picture by path
// is its path (cut to 255, trailing NULs dropped); picture data in the
// project the decimal texts of its size, its handle and the owner, joined by
// ":". 1, or 0 when the object has neither.
int get_id_from_spot(const spot* part, Str255 key, UInt32 owner);
// Index of the object's entry (restamped and copied out), or -1.
SInt16 findpictbuffer(const spot* part, pictbuffer* out);
// Drops the object's entry when there is one.
void killpictbuffer(const spot* part);
// Releases entry index and closes the gap.
void killonepict(SInt16 index);
// The number of entries.
SInt16 countpictbuffers();
// Appends a stamped entry (the cache takes its handles) and drops the least
// recently used one when the cache is over mainglobals.pictcache; the index
// of the new entry afterwards.
SInt16 addpictbuffer(pictbuffer* entry);
// For a picture moving to another object: the entry keyed with oldowner, or
// -1. Without a window (windowopen false) the entry is dropped; with rekey
// it is keyed with newowner and restamped.
SInt16 swapictbuffer(const spot* part, UInt32 oldowner, UInt32 newowner, SInt16 rekey, bool windowopen);
// Unlocks the pixels of every rendered image: 1, or 0 without a cache.
int movepicts();

// Renders the object's picture or finds it in the cache (render/picturedraw.cpp):
// 1 with the entry copied out, 0 (and sometimes a result text) on failure.
[[nodiscard]] int getcachepicture(spot* part, pictbuffer* out);
