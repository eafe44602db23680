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
OSErr convertwordxmltortf(Handle data);
OSErr convertrtftoword(Handle rtf); // no writer of Word 97-2003 documents: always nothing
OSErr convertrtftowordxml(Handle rtf);
OSErr convertrtftohtml(Handle rtf);
OSErr convertrtftowebarchive(Handle rtf);
// The handle holds an RTFD package's POSIX path (UTF-8, no terminator needed).
OSErr convertrtfdtoword(Handle path);
OSErr convertrtfdtowordxml(Handle path);
OSErr convertrtfdtohtml(Handle path);
OSErr convertrtfdtowebarchive(Handle path);
// The HTML's RTF (its pictures as picture groups) in a new handle, which
// replaces *data (the old one is disposed of).
OSErr converthtmltortf(Handle* data);

// Package results.
OSErr converthtmltortfd(Handle data);
OSErr convertwordtortfd(Handle data);
OSErr convertwordxmltortfd(Handle data);
OSErr convertwebarchivedatatortfd(Handle data);
// The handle holds the HFS path of a web archive or PDF file (Mac Roman).
OSErr convertwebarchivetortfd(Handle path);
OSErr convertpdftortfd(Handle path);
// Relative references of the HTML resolve against base, a POSIX path (UTF-8).
OSErr converthtmlandbasetortfd(Handle html, Handle base);

// Plain-text results.
OSErr convertwordtotext(Handle data);
OSErr convertwordxmltotext(Handle data);
OSErr converthtmltotext(Handle data);
OSErr convertrtftotext(Handle data);
OSErr convertwebarchivetotext(Handle data);
OSErr convertpdftotext(Handle data);

// A new handle at *path with a free package path of the temporary folder (a
// name ending ".rtfd"; nothing is made there) in the text encoding, no
// terminator; for encoding 0 (Mac Roman) as an HFS path. *path stays null
// when no name can be had.
OSErr TempRTFDPathNameHFS(Handle* path, UInt32 encoding);

// Shows the system's animation effect (10: the poof) centred at a point of
// the screen whose vertical axis runs up from the main screen's bottom
// (horizontal in the high 16 bits, vertical in the low) at a size (width
// high, height low): 0.
OSErr showanimationeffect(SInt32 effect, SInt32 point, SInt32 size);
