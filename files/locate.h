// Locating files that may have moved: the path as given, the remembered
// folders (mainglobals.dirqueue), then the user ("Where is ...?"); and the
// path and name routines that go with the search. Paths are HFS paths; a
// POSIX path (beginning with "/" or "~") is taken in its HFS form.
#pragma once

#include "foundation/misc.h"
#include "platform/cfurl.h"
#include "platform/files.h"
#include "platform/mactypes.h"
#include "platform/navigation.h"

#include <string>

// An entry of the remembered folder list.
using folderuse = dirqueueentry;

// Finds a file (a folder when it is a package) by path or name; type and
// creator are the requirement (0 any; creator '****' anything; 'APPL' also
// finds 'adrp') and receive what was found. True when found.
Boolean findfile(Handle path, StringPtr name, SInt16* vref, UInt32* dirid, OSType* type, OSType* creator,
                 FSRef* ref = nullptr);
Boolean shortfindfile(ConstStr255Param path, StringPtr name, SInt16* vref, UInt32* dirid, OSType* type,
                      OSType* creator);
// The remembered folders searched for the name (or relative path): 0 found, 1 not.
SInt16 checkdirq(ConstStr255Param name, SInt16* vref, UInt32* dirid, Boolean admitfolders);
// 0 when the path names an item (its reference and name out), else 1 after asking.
[[nodiscard]] SInt16 checkfullpath(Handle path, StringPtr name, FSRef* ref);
// "Where is <path>?": the FSSpec's folder ID stays 0 when nothing was chosen.
void askuser(Handle path, StringPtr name, FSSpec* spec);
void shortaskuser(ConstStr255Param path, StringPtr name, FSSpec* spec);
// The choosers' event procedures of those questions (callback slots 294 and
// 456): on start the arrow cursor (and, for askuser, the default folder);
// then their window's updates and inter-application events.
void askusernaveventproc(NavEventCallbackMessage selector, NavCBRec* params, void* data);
void shortaskusernaveventproc(NavEventCallbackMessage selector, NavCBRec* params, void* data);
// Where the choosers open: the default folder's POSIX path, empty when none is set.
std::string defaultfolderlocation();
void setcodes(OSType* type, OSType* creator);
// The chooser filter of the search requirement: 255 leaves a file out, 0 keeps it.
SInt16 PlocateMPthefilter(const FSCatalogInfo* info);

// Closes a fork after counting one use less of its file's folder.
[[nodiscard]] OSErr fsclose(SInt16 forkref);
void killdir(SInt16 vref, UInt32 dirid);
[[nodiscard]] OSErr flushfile(SInt16 forkref);

// The folder's path: the volume name and each folder name, each followed by
// ':', cut at the first name that does not fit in length - 1 characters.
void getpath(StringPtr buffer, SInt16 length, SInt16 volume, SInt32 folder);
// The full HFS path of an item that need not exist (new handle; 227 when the
// folder is missing); with url, a new URL of it.
[[nodiscard]] SInt16 newgetlongpath(ConstStr255Param name, SInt16 vref, SInt32 dirid, Handle* path, long unused, CFURLRef* url);
[[nodiscard]] SInt16 getlongpath(ConstStr255Param name, SInt16 vref, SInt32 dirid, Handle* path, SInt32* length);
// The long name of an item as a new handle (227 missing, 37 no URL, 237 no Mac Roman form).
[[nodiscard]] SInt16 getlongname(ConstStr255Param name, SInt16 vref, SInt32 dirid, Handle* out, SInt32* length);
[[nodiscard]] OSErr splitnames(Handle path, Handle* folder, Handle* name);
SInt16 shortsplitnames(ConstStr255Param path, StringPtr folder, StringPtr name);
Boolean dirthere(Handle path, UInt32* dirid, SInt16* vref);
Boolean shortdirthere(ConstStr255Param path, UInt32* dirid, SInt16* vref);
Boolean isfolder(ConstStr255Param name, SInt16 vref, SInt32 dirid);
Boolean isfile(ConstStr255Param name, SInt16 vref, SInt32 dirid);
Boolean FSpIsPackage(const FSSpec* spec, UInt32* parent);
Boolean FSRefIsPackage(const FSRef* ref);
