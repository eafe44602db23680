// File types from name extensions, the system's facts about a file (type,
// creator, extension, kind text, content type), the guessing of text
// encodings and conversions between Unicode forms.
#pragma once

#include "platform/drag.h"
#include "platform/files.h"
#include "platform/mactypes.h"

// The type of an extension (length-prefixed, with its "."; any letter case)
// for a dropped or imported file, by the modifier keys of the current drag:
// HTML becomes styled text, with shift stays HTML, with control is plain
// text. 0 for an unknown extension.
OSType FileTypeFromExtension(ConstStr255Param extension);
OSType FileTypeFromExtensionWithKeys(ConstStr255Param extension, bool shift, bool control);
// The drag layer reports the modifier keys of the current drag here (none
// until it does).
using DragKeysProc = void (*)(DragRef drag, bool* shift, bool* control);
void SetDragKeysProc(DragKeysProc proc);
// The type of a name's extension (0 without a ".").
OSType FileExtensionToType(ConstStr255Param name);

// Type, creator, extension ("." and the extension, empty without one), kind
// text and content type of an item; every output is optional.
[[nodiscard]] OSErr FSTypeAndExtension(const FSRef* ref, OSType* type, OSType* creator, StringPtr extension, StringPtr kind,
                         StringPtr contenttype, Boolean flags);
[[nodiscard]] OSErr FSpTypeAndExtension(const FSSpec* spec, OSType* type, OSType* creator, StringPtr extension, StringPtr kind,
                          StringPtr contenttype, Boolean flags);

// Text encodings.
constexpr UInt32 kTextEncodingUTF8 = 0x08000100;
constexpr UInt32 kTextEncodingUTF16BE = 0x10000100;
constexpr UInt32 kTextEncodingUTF16LE = 0x14000100;
// The Unicode form of the bytes (byte-order marks removed), or 0 for Mac
// Roman, RTF and Word or PDF data turned into RTF.
UInt32 sniffEncoding(Handle data);

// Unicode forms: 0 UTF-16 (host order), 2 UTF-8, 3 UTF-32 (host order), 4
// UTF-16BE, 5 UTF-16LE, 6 UTF-32BE, 7 UTF-32LE. Converts the handle's bytes
// in place; on any failure it is left unchanged (-108 when memory is short,
// paramErr for malformed text or an unknown form).
[[nodiscard]] OSErr convertextencoding(Handle text, UInt32 fromform, UInt32 toform);

// The 'TEXT' of a dragged file's item: its HFS path (POSIX with option;
// several items' paths as lines), or, for a file dragged alone with command
// or control held, its contents (command: Mac Roman text, with shift a
// document's plain text; control: the bytes). -1852 for another flavor.
[[nodiscard]] OSErr translatehfsproc(DragRef drag, UInt32 item, FourCharCode flavor, Handle data);
