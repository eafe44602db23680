// The filter list of a picture (alternate type 3): one-source image effects
// applied in order to the rendered picture. In memory, host byte order: a
// u16 count (at most 128), then the records one after another, each
//   u32 length (15 + name length + data length), u32 effect type,
//   u8 reserved (0), u8 enabled, the name (length byte and text),
//   u32 data length, the data (the effect's parameter atoms, as stored).
// Filters are numbered from 0. Every walk reads each stored length and
// checks it (at least 15, the name inside it, the record inside the list);
// the first record that fails ends the list as far as every lookup goes.
#pragma once

#include "platform/mactypes.h"

#include <string_view>

constexpr UInt16 maxfilters = 128;
constexpr Size filterheader = 15;

UInt16 countfilters(Handle list);
// Writes the count word and nothing else.
void setfiltercount(Handle list, UInt16 count);
// A new record; null when memory is short.
Handle flattenFilterInfo(OSType type, SInt16 enabled, ConstStr255Param name, Handle data);
// Reads a record held alone in a handle (outputs cleared first): 1 with the
// data copied into a new handle; 0 for a damaged record, one without data,
// or when the copy cannot be had.
[[nodiscard]] int unFlattenFilterInfo(Handle record, OSType* type, UInt8* reserved, UInt8* enabled, Str255 name,
                        UInt32* datalength, Handle* data);
// Appends a record, making the list when *list is null: 0, 220 when 128 are
// there, 37 when memory is short.
[[nodiscard]] SInt16 addfilter(Handle* list, Handle record);
// Replaces record index (appends at or beyond the count): 0, 220, or 37 with
// the list as it was.
[[nodiscard]] SInt16 setfilterbyidx(Handle* list, Handle record, SInt32 index);
// Removes record index: 0 (also for no list or an index out of range).
[[nodiscard]] SInt16 killfilterbyidx(Handle list, SInt32 index);
// Byte offset of record index (2 at or below 0; past the last for the count);
// 0 without a list, with no filters, or past the count.
Size getfilteroffsetbyidx(Handle list, SInt32 index);
// New handles holding a copy of a record; null when there is none.
Handle getfilterbyidx(Handle list, SInt32 index);
Handle getfilterbyname(Handle list, ConstStr255Param name);
// Index of the first record named so (case ignored): 1, or 0 with 65535.
int filternametoidx(Handle list, ConstStr255Param name, UInt16* index);
// The name of record index: 1, or 0 with an empty name.
int filteridxtoname(Handle list, SInt32 index, Str255 name);
int enablefilterbyidx(Handle list, SInt32 index, SInt16 flag);
int getfilterenablebyidx(Handle list, SInt32 index, SInt16* flag);
// Appends the names joined by "," (with withkey after key and "="), then a
// return; nothing at all without filters.
void getfilterstring(Handle text, bool withkey, std::string_view key, Handle list);
