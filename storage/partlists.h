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
OSErr packspot(Handle list);
OSErr unpackspot(Handle list);
OSErr packprop(Handle list);
OSErr unpackprop(Handle list);
OSErr packalt(Handle list);
OSErr unpackalt(Handle list);
OSErr packiota(Handle object);
OSErr unpackiota(Handle object);
OSErr packlegacyiota(Handle object);
OSErr unpacklegacyiota(Handle object);

// --- appended as one blob, the list left in use -------------------------
OSErr fastspot(Handle destination, Size* offset, Size* capacity, Handle list);
OSErr fastprop(Handle destination, Size* offset, Size* capacity, Handle list);
OSErr fastalt(Handle destination, Size* offset, Size* capacity, Handle list);

// --- alternate data ------------------------------------------------------
Handle getaltdata(Handle list, UInt32 type);
void setaltdata(Handle list, Handle data, UInt32 type);
void deletealt(Handle list, UInt32 type);
Size countalttype(Handle list, UInt32 type);
Size numberalthandles(Handle list);
// destination becomes a copy whose entries own copies of the data (an entry
// whose data could not be copied gets none); the first memory error.
OSErr copyalt(Handle list, Handle destination);
// destination becomes a copy of the well-formed entries, with own texts; on
// a memory error it holds the entries copied so far (its caller frees them).
OSErr copyprop(Handle list, Handle destination);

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
OSErr packbits(Handle bitmap, const Rect& rect, UInt16 colour, Handle* out);
OSErr unpackbits(Handle packed, const Rect& rect, UInt16 colour, Handle* out);
