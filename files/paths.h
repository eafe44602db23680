// Path texts: bare names, HFS paths (":" separated, relative when they begin
// with ":") and POSIX paths (beginning with "/" or "~"), turned into a
// location (volume, folder ID, name), an FSRef, an FSSpec or a URL,
// and converted between the two styles and between Mac Roman and UTF-8.
#pragma once

#include "platform/cfurl.h"
#include "platform/files.h"
#include "platform/mactypes.h"

#include <string>

// Splits a path text into the volume and folder ID of its folder and the
// name. A bare name is in the given folder, or the default folder when volume
// and folder are 0; a relative path is in the current project's folder. 0, 186
// (the folder does not exist), 227 (also for a sidecar's name, "._name",
// which names no item) or 237 (the name has no Mac Roman form).
// With url given, a new URL of the item on success.
[[nodiscard]] SInt16 decomposepath(Handle path, StringPtr name, SInt16* vref, SInt32* dirid, CFURLRef* url = nullptr);
// The item a script's path text names, found as decomposepath finds it
// (either path form, or a bare name): 0 with its reference, -43 when nothing
// is there, or decomposepath's code when the text names no folder.
[[nodiscard]] SInt16 scriptpathref(Handle path, FSRef* ref);
// The full HFS path of the item a script's path text names, made as
// decomposepath finds it (a bare name in the default folder, a relative path
// in the current project's folder, a POSIX path written in HFS style) with
// its last component whole, however long: the item and its folder need not
// exist. 0 (an empty text gives an empty path), or the code of finding the
// folder the text is taken from.
[[nodiscard]] SInt16 scripthfspath(Handle path, std::string* full);
// The POSIX path (UTF-8) of the item a script's path text names, found the
// same way: the item need not exist. A full path whose folder is missing is
// given as written (made absolute); empty when no path can be made.
std::string scriptposixpath(Handle path);

[[nodiscard]] OSErr FSMakeLongFSSpec(SInt16 vref, SInt32 dirid, Handle path, FSSpec* spec, void* unused, Boolean* flag1,
                       Boolean* flag2);
// A reference of the name in the folder; with volume and folder 0 the name
// must be a full path (or a path relative to the current directory).
[[nodiscard]] OSErr FSMakeFSRef(SInt16 vref, SInt32 dirid, ConstStr255Param name, FSRef* ref);
[[nodiscard]] OSErr FSMakePath(SInt16 vref, SInt32 dirid, ConstStr255Param name, UInt8* path, UInt32 maxsize);
[[nodiscard]] OSErr FSRefMakeFSSpec(const FSRef* ref, FSSpec* spec);
// The item's name (0; 37 no URL or empty; 237 no Mac Roman form, name empty).
[[nodiscard]] OSErr FSRefGetFileName(const FSRef* ref, StringPtr name);
// New handles holding the item's HFS path (a folder's ends in ":") or POSIX
// path (a folder's ends in "/"); 37 when none can be made.
[[nodiscard]] OSErr FSRefMakeHFSPath(const FSRef* ref, Handle* path);
[[nodiscard]] OSErr FSRefMakePOSIXPath(const FSRef* ref, Handle* path);
[[nodiscard]] SInt16 furltonewpath(CFURLRef url, Handle* path);
[[nodiscard]] OSErr FSPosixPathMakeFSSpec(const char* path, FSSpec* spec, Boolean* isfolder);
[[nodiscard]] OSErr FSHFSPathMakeFSSpec(const char* path, FSSpec* spec, Boolean* isfolder);

// Path styles and encodings of the converters.
enum : SInt16 { pathstyleposix = 0, pathstylehfs = 1 };
constexpr UInt32 encodingmacroman = 0;
constexpr UInt32 encodingutf8 = 0x08000100;
// Converts the path text in place; a text that cannot be converted whole is
// left as it was. A POSIX text's leading "~" is $HOME.
void convertPathTypeAndEncoding(Handle h, SInt16 fromstyle, UInt32 fromencoding, SInt16 tostyle,
                                UInt32 toencoding);
void posixutf2posixutf(Handle h);
void posix2posixutf(Handle h);
void posixutf2posix(Handle h);
void posix2posix(Handle h);
void posixutf2hfs(Handle h);
void posix2hfs(Handle h);
void hfs2posix(Handle h);
void hfs2posixutf(Handle h);

// Whether the text names a path: it holds a ":", or begins with "/" or "~/".
Boolean handispath(Handle text);
// Appends a return (13) / a NUL unless the text ends with one; 0 or 37.
[[nodiscard]] SInt16 crterminate(Handle h);
[[nodiscard]] SInt16 nullterminate(Handle h);
// The last "." of the path and 1 to 4 characters after it, not all digits;
// empty otherwise (and for paths over 8181 characters).
void grabpathextension(const char* path, char* extension);
// The last "." of the name and everything after it; empty without one or
// when the name ends with ".".
void grabfilextension(ConstStr255Param name, StringPtr extension);
