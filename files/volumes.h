// The list of mounted volumes (mainglobals.volumelist) and the small
// file-system routines the file layer, the path conversions and the file
// search share.
#pragma once

#include "platform/cfstring.h"
#include "platform/files.h"
#include "platform/mactypes.h"

struct fred;

// One entry of mainglobals.volumelist.
#pragma pack(push, 2)
struct volumeentry {
    SInt16 volume;
    SInt16 locked;
    Str255 name;
};
#pragma pack(pop)
static_assert(sizeof(volumeentry) == 260);

// Rebuilds the list from every mounted volume; 37 when memory is short.
[[nodiscard]] OSErr buildvolumelist();
// A volume was mounted: appended with its name ("Unknown" when it has none
// or cannot be read); 1 when it was read, else 0.
[[nodiscard]] OSErr addVolumeToList(SInt16 volume, StringPtr name);
// A volume was unmounted: 1 and its name when it was listed, else 0 and "Unknown".
SInt16 removeVolumeFromList(SInt16 volume, StringPtr name);
// Appends the names of the listed volumes, separated by returns; 0, or
// non-zero when memory runs short.
[[nodiscard]] SInt16 buildvolumes(Handle text);
// Whether the volume is locked; a volume that cannot be read counts as locked.
Boolean isvolocked(SInt16 volume);
// Ejects the volume; when a process holds it, the result names it and 0 is answered.
[[nodiscard]] OSErr UnmountAndEject(SInt16 volume);

[[nodiscard]] OSErr decomposefsref(const FSRef* ref, StringPtr name, SInt16* volume, UInt32* parent);
// Replaces the path text by its target's when it ends in an alias (a
// symbolic link, or a file marked as an alias whose target is readable).
void resolvepath(Handle path);
SInt16 countresfiles();
[[nodiscard]] OSErr hideFileExtension(const FSSpec* spec, Boolean hide);
[[nodiscard]] OSErr MakeCanonFSSpec(FSSpec* spec);
// Whether a component of the path is longer than 31 characters.
Boolean pathHasLongComponent(const char* path);
[[nodiscard]] OSErr FSPathMakeFSSpec(const UInt8* path, FSSpec* spec, Boolean* isfolder);
[[nodiscard]] OSErr HFSNameGetUnicodeName(ConstStr255Param name, TextEncoding encoding, HFSUniStr255* unicode);
[[nodiscard]] OSErr stringtounistr255(ConstStr255Param name, HFSUniStr255* unicode);
// A name of eight hexadecimal digits of the counter that is free in the folder.
[[nodiscard]] OSErr GenerateUniqueHFSUniStr(UInt32* counter, const FSRef* folder, HFSUniStr255* name);
Boolean FSRefValid(const FSRef* ref);
void appendchar(unsigned char c, unsigned char* string);
// The string's Mac Roman text into the value: 0; 237 when it does not
// convert; 37 when memory runs short.
[[nodiscard]] SInt16 CFStringtofred(CFStringRef string, fred* value);
