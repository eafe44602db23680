// File URLs of the platform layer: a reference-counted object holding an
// absolute (or relative) POSIX path in UTF-8 and whether it names a folder.
// HFS-style paths ("Volume:folder:name", relative ":folder:name") map onto
// the mounted volumes; "/" and ":" swap inside names. "~" is $HOME where a
// path text is converted (platform/files does that, not the URL).
#pragma once

#include "platform/cfnumber.h"
#include "platform/cfstring.h"
#include "platform/files.h"

#include <string>

struct CFURLObject;
using CFURLRef = const CFURLObject*;

using CFURLPathStyle = CFIndex;
enum : CFURLPathStyle { kCFURLPOSIXPathStyle = 0, kCFURLHFSPathStyle = 1 };

CFTypeID CFURLGetTypeID();

// A URL of a path text in either style; a relative path gives a relative URL
// (see CFURLCopyAbsoluteURL). Null when the text is empty or an HFS path
// names no mounted volume.
CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef alloc, CFStringRef path, CFURLPathStyle style,
                                       Boolean isDirectory);
// A URL from its text ("file:///a/b%20c", or a plain absolute path), UTF-8.
CFURLRef CFURLCreateWithBytes(CFAllocatorRef alloc, const UInt8* bytes, CFIndex length, CFStringEncoding encoding,
                              CFURLRef base);
// Made absolute against the process's current directory.
CFURLRef CFURLCopyAbsoluteURL(CFURLRef url);
CFURLRef CFURLCreateFromFSRef(CFAllocatorRef alloc, const FSRef* ref);
// The reference of the item the URL names (names looked up exactly, then
// without regard to case); false when there is none.
Boolean CFURLGetFSRef(CFURLRef url, FSRef* ref);
// The path in either style (HFS: the volume name first; no trailing ":").
CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle style);
CFStringRef CFURLCopyLastPathComponent(CFURLRef url);
CFURLRef CFURLCreateCopyDeletingLastPathComponent(CFAllocatorRef alloc, CFURLRef url);
CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef alloc, CFURLRef url, CFStringRef component,
                                              Boolean isDirectory);
Boolean CFURLHasDirectoryPath(CFURLRef url);
// The URL text ("file:///..." with percent escapes) as a new string.
CFStringRef CFURLGetStringCopy(CFURLRef url);
// The URL's text bytes (UTF-8, escaped): the length; copies at most bufferLength.
CFIndex CFURLGetBytes(CFURLRef url, UInt8* buffer, CFIndex bufferLength);

// The POSIX path (UTF-8) of a URL, and a URL of one.
std::string CFURLPosixPath(CFURLRef url);
CFURLRef CFURLCreateWithPosixPath(const std::string& path, bool isDirectory);
