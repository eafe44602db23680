// Part lists, user-property lists, alternate-data lists and field objects:
// their packers and unpackers, the writers that store a list without
// disturbing it, the alternate-data accessors and the memory measures.
//
// In memory: a part list is n 98-byte `spot` entries (layer order); a
// user-property list n 12-byte {key, name, value} entries; an alternate-data
// list n 8-byte {type, data} entries. Stored: the entries, then the blobs of
// each entry in order, then a u16 entry count as the last two bytes.
#pragma once

#include "platform/mactypes.h"
#include "storage/records.h"

// --- in place ------------------------------------------------------------
[[nodiscard]] OSErr packspot(Handle list);
[[nodiscard]] OSErr unpackspot(Handle list);
[[nodiscard]] OSErr packprop(Handle list);
[[nodiscard]] OSErr unpackprop(Handle list);
[[nodiscard]] OSErr packalt(Handle list);
[[nodiscard]] OSErr unpackalt(Handle list);
[[nodiscard]] OSErr packiota(Handle object);
[[nodiscard]] OSErr unpackiota(Handle object);
[[nodiscard]] OSErr packlegacyiota(Handle object);
[[nodiscard]] OSErr unpacklegacyiota(Handle object);

// --- appended as one blob, the list left in use -------------------------
[[nodiscard]] OSErr fastspot(Handle destination, Size* offset, Size* capacity, Handle list);
[[nodiscard]] OSErr fastprop(Handle destination, Size* offset, Size* capacity, Handle list);
[[nodiscard]] OSErr fastalt(Handle destination, Size* offset, Size* capacity, Handle list);

// --- alternate data ------------------------------------------------------
Handle getaltdata(Handle list, UInt32 type);
void setaltdata(Handle list, Handle data, UInt32 type);
void deletealt(Handle list, UInt32 type);
Size countalttype(Handle list, UInt32 type);
Size numberalthandles(Handle list);
// destination becomes a copy whose entries own copies of the data (an entry
// whose data could not be copied gets none); the first memory error.
[[nodiscard]] OSErr copyalt(Handle list, Handle destination);
// destination becomes a copy of the well-formed entries, with own texts; on
// a memory error it holds the entries copied so far (its caller frees them).
[[nodiscard]] OSErr copyprop(Handle list, Handle destination);

// --- memory measures ------------------------------------------------------
UInt32 sizealt(Handle list);
// Removes malformed entries (no name, or a name but no value) as it goes.
UInt32 sizeprop(Handle list);
enum : int { sizeunselected = 0, sizeselected = 1, sizeall = 2 };
UInt32 sizespot(Handle list, int mode);
UInt32 size1spot(Handle list, Size index);

// The defaults of a new part; style, class, ID, rectangle and class words are
// the creator's.
void defaultspot(spot* part);

// Paint images: compressed or expanded by the 8-bit codec when colour is
// non-zero, else by the 1-bit codec; -108 when the codec gives nothing.
[[nodiscard]] OSErr packbits(Handle bitmap, const Rect& rect, UInt16 colour, Handle* out);
[[nodiscard]] OSErr unpackbits(Handle packed, const Rect& rect, UInt16 colour, Handle* out);
