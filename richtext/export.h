// The writers of exported documents and images.
#pragma once

#include "platform/mactypes.h"
#include "platform/refs.h"
#include "state/werec.h"

#include <string>
#include <vector>

// Writes the range of a record as a document of the format ('TEXT', 'utxt',
// 'UTF8', 'RTF ', 'RTFD', 'DOCX', 'HTML', 'weba', 'W8BN'; 'WDBN', 'OSIS',
// 'OXML' as 'TEXT') at the path. A single file is written beside the target
// and renamed over it when whole, so a failure keeps the old file; it is a
// new file of the format code as type, creator '????' (FSReplaceFile: a
// locked file there is unlocked first), except that an HTML document or web
// archive, and an RTFD package's TXT.rtf, are written into a file that is
// there (FSRewriteFile), which keeps its type and is not written when
// locked, or made with creator 0. Bit 2 of flags writes 'utxt' big-endian. Word 97-2003 is the RTF
// converted by the text services; Word XML, HTML and web archives are a
// temporary RTFD package (with its pictures) converted, the package removed
// afterwards. 0; 182 for a format this writer does not make; 186 when a
// package folder cannot be made; 13 when a locked file would be written
// into; 200 when the conversion gave nothing (for 'W8BN' when no converter
// writes Word 97-2003 documents); 211 without the text services; 37; or the
// system's error of writing. An end of -1 is the end of the text.
[[nodiscard]] SInt16 FSWESave(SInt32 start, SInt32 end, const std::string& path, UInt32 format, UInt32 flags, WEReference we);

// A world's pixels as an image file of the format ('PNGf', 'JPEG', 'TIFF',
// 'BMPf', 'GIFf', '8BPS', 'TPIC', 'qtif'; option: PNG interlace, TIFF
// PackBits, JPEG quality 0 .. 1024) into bytes; 226 when the format is not
// made here.
[[nodiscard]] SInt16 gworldtoimage(GWorldPtr world, UInt32 format, SInt32 option, std::vector<UInt8>* out);
// Bytes to a new file of the type ('????' for 0; creator '????'), a 'PICT'
// file with its 512-byte header first, written beside the target and renamed
// over it when whole (FSReplaceFile: a locked file there is unlocked first).
// 0, 227 when the path is empty (no file could be named), or 72 when the
// file cannot be written (the old one is kept).
[[nodiscard]] SInt16 newimagefile(const std::string& path, const UInt8* data, size_t size, UInt32 type);
// The picture as the clipboard's one 'PICT' flavor; 0.
SInt16 pictoscrap(PicHandle picture);
// Disposes of a record made for the moment to be exported.
void disposeexportrecord(WEReference we);
