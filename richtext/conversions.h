// Document conversions of the text services: a handle's document bytes
// turned into another format in place by the glueone plug-in.
//
// Every function answers 0, 211 when the text services cannot be had, or the
// memory error of resizing the handle. A conversion that gives nothing (the
// input cannot be read, the result cannot be made) is no error: the answer
// is 0 and the handle keeps its input, so a caller tells success by what the
// handle holds. Results are, by kind:
// - data (RTF, Word XML, HTML, web archive): the handle's whole contents;
// - plain text: Mac Roman ("?" for what it cannot write), returns for line
//   ends, no terminator;
// - a package: the UTF-8 path of a new RTFD package folder (mode 0700, in
//   the player's private temporary folder) followed by one NUL.
#pragma once

#include "platform/mactypes.h"

// True when the handle now holds RTF; false leaves it as it was.
Boolean convertwordtortf(Handle data);
Boolean convertpdftortf(Handle data);

// Data results.
[[nodiscard]] OSErr convertwordxmltortf(Handle data);
[[nodiscard]] OSErr convertrtftoword(Handle rtf);
[[nodiscard]] OSErr convertrtftowordxml(Handle rtf);
[[nodiscard]] OSErr convertrtftohtml(Handle rtf);
[[nodiscard]] OSErr convertrtftowebarchive(Handle rtf);
// The handle holds an RTFD package's POSIX path (UTF-8, no terminator needed).
[[nodiscard]] OSErr convertrtfdtoword(Handle path);
[[nodiscard]] OSErr convertrtfdtowordxml(Handle path);
[[nodiscard]] OSErr convertrtfdtohtml(Handle path);
[[nodiscard]] OSErr convertrtfdtowebarchive(Handle path);
// The HTML's RTF (its pictures as picture groups) in a new handle, which
// replaces *data (the old one is disposed of).
[[nodiscard]] OSErr converthtmltortf(Handle* data);

// Package results.
[[nodiscard]] OSErr converthtmltortfd(Handle data);
[[nodiscard]] OSErr convertwordtortfd(Handle data);
[[nodiscard]] OSErr convertwordxmltortfd(Handle data);
[[nodiscard]] OSErr convertwebarchivedatatortfd(Handle data);
// The handle holds the HFS path of a web archive or PDF file (Mac Roman).
[[nodiscard]] OSErr convertwebarchivetortfd(Handle path);
[[nodiscard]] OSErr convertpdftortfd(Handle path);
// Relative references of the HTML resolve against base, a POSIX path (UTF-8).
[[nodiscard]] OSErr converthtmlandbasetortfd(Handle html, Handle base);

// Plain-text results.
[[nodiscard]] OSErr convertwordtotext(Handle data);
[[nodiscard]] OSErr convertwordxmltotext(Handle data);
[[nodiscard]] OSErr converthtmltotext(Handle data);
[[nodiscard]] OSErr convertrtftotext(Handle data);
[[nodiscard]] OSErr convertwebarchivetotext(Handle data);
[[nodiscard]] OSErr convertpdftotext(Handle data);

// A new handle at *path with a free package path of the temporary folder (a
// name ending ".rtfd"; nothing is made there) in the text encoding, no
// terminator; for encoding 0 (Mac Roman) as an HFS path. *path stays null
// when no name can be had.
[[nodiscard]] OSErr TempRTFDPathNameHFS(Handle* path, UInt32 encoding);

// Shows the system's animation effect (10: the poof) centred at a point of
// the screen whose vertical axis runs up from the main screen's bottom
// (horizontal in the high 16 bits, vertical in the low) at a size (width
// high, height low): 0.
[[nodiscard]] OSErr showanimationeffect(SInt32 effect, SInt32 point, SInt32 size);
