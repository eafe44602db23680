// The file identity of an open project, its data fork and its resource fork.
//
// Every read and write of an open project's data fork goes through the fork
// calls below, at the record's running position (starfile::position,
// counted from the start of the fork). They answer 0, or 227 with the
// system's code in lastsyserr.
#pragma once

#include "platform/cfurl.h"
#include "platform/files.h"
#include "platform/mactypes.h"

#include <cstddef>
#include <sys/types.h>

struct starfile;

// Completes the record's identity: reference, URL, folder, name, their
// handles and the short copies (the name cut to 31 characters, the path to
// 87). path (HFS, POSIX or a name in the default folder) names the file when
// the record holds neither a valid reference nor a URL; without it the
// record's path or name does. The position goes back to 0. 0, or 227 when
// nothing identifies the file.
[[nodiscard]] SInt16 fsinit(const char* path, starfile* project);

// Opens the data fork of the file the URL names for reading and writing
// (read only with the second form), keeps the reference and the URL
// (retained) and completes the identity. 227 when the URL names no file
// (lastsyserr untouched) or the fork cannot be opened.
[[nodiscard]] SInt16 furlopenstar(CFURLRef url, starfile* project);
[[nodiscard]] SInt16 furlopenreadonlystar(CFURLRef url, starfile* project);
// The same from a reference, which must name a file; the URL is made from it.
[[nodiscard]] SInt16 fsrefopenstar(const FSRef* ref, starfile* project);

// Reads count bytes at the position and moves it past the bytes read. An
// I/O error is tried again at once, 50 attempts in all.
[[nodiscard]] SInt16 fsreadstar(starfile* project, void* buffer, std::size_t count);
// Writes count bytes at the position and moves it past the bytes written,
// also when the write fails.
[[nodiscard]] SInt16 fswritestar(starfile* project, const void* buffer, std::size_t count);
// Writes what the system holds of the fork to the disk.
[[nodiscard]] SInt16 fsflushstar(starfile* project);
// Sets the fork's length.
[[nodiscard]] SInt16 fssetendofile(starfile* project, SInt64 length);
// The fork's length: 0x7FFFFFFF when it is 2^31 bytes or more in 32 bits;
// exact in 64 bits (the store's own files may be longer).
[[nodiscard]] SInt16 fsgetendofile(starfile* project, SInt32* length);
[[nodiscard]] SInt16 fsgetendofile(starfile* project, SInt64* length);
// Whether the project's path still leads to the file its data fork is open
// on (the same device and node): false once another program replaced the
// file at the path (a save that writes a new file and renames it over the
// old one), moved it or deleted it. True when there is no path or fork to
// compare, or the path cannot be looked at.
bool fsforkatpath(const starfile* project);
// Closes the data fork (nothing to close is success) and releases the name
// and path handles and the URL; a failure leaves the record as it was. The
// resource fork is not touched.
[[nodiscard]] SInt16 fsclosestar(starfile* project);

// For tests: the system read, write and sync the fork calls use (pread,
// pwrite and fdatasync when null).
extern ssize_t (*starforkread)(int fd, void* buffer, std::size_t count, off_t at);
extern ssize_t (*starforkwrite)(int fd, const void* buffer, std::size_t count, off_t at);
extern int (*starforksync)(int fd);

// With opening set, opens the project's resource fork (read and write, else
// read only; none when neither works) and makes it current; a fork it opens
// brings the project's fonts, and the native controls of the project's open
// windows are made again with its resources. With opening clear, closes it.
// Nothing for a project that is an application.
SInt16 doresources(starfile* project, bool opening);
// Whether the resource file number differs from the number of open resource files.
Boolean canclosefile(SInt16 refnum);
