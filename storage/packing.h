// Packing of records: the in-memory form (a fixed part whose handle slots
// hold further data) to and from the stored form (the fixed part, any
// directory list, then one blob {u32 length, bytes, pad to even} per present
// slot in the kind's order). Native byte order here; storage/byteorder.h
// converts the stored form to and from the file's big-endian.
//
// Always-present slots are always written: a null handle in one is stored as
// an empty blob (an empty list for a part or item list), so the blobs behind
// it stay in place. In the stored fixed part a slot only says whether its
// blob follows; this system writes 0x01010101 for a present blob (the same
// bytes in either byte order, so files do not depend on the host) and 0 for
// an absent one. Run-time words (a field's live text record, a button's
// native control) are stored as 0.
#pragma once

#include "platform/mactypes.h"

// The stored slot value of a present blob.
constexpr UInt32 storedslot = 0x01010101;

// The record's stored form in the same handle; every handle the record owned
// is disposed (the record is gone). 105 for an unknown kind; a memory error
// leaves the record as it was.
[[nodiscard]] OSErr pack(Handle record);
// Turns a stored record into its in-memory form in the same handle. 105 for
// an unknown kind or a malformed list; on any error the handle is left as it
// was and nothing is kept.
[[nodiscard]] OSErr unpack(Handle record);
// unpack of a stored record that begins start bytes into the handle (what
// lies in front is dropped): on success the in-memory form is at the
// handle's start; on an error the handle is left as it was.
[[nodiscard]] OSErr unpackat(Handle record, Size start);
// Writes the stored form of the record into destination, leaving the record
// in use (only malformed user-property entries are removed from it).
[[nodiscard]] OSErr fast(Handle record, Handle destination);
// Memory size of the record with everything it owns; 0 for null or unknown.
UInt32 getsize(Handle record);

// Blob primitives. offset is the first free byte, capacity the handle's size.
[[nodiscard]] OSErr packobj(Handle record, Size* offset, Size* capacity, Handle data);
[[nodiscard]] OSErr unpackobj(Handle record, Size* offset, Handle* out);
[[nodiscard]] OSErr fastone(Handle destination, Size* offset, Size* capacity, Handle source);
[[nodiscard]] OSErr fastobj(Handle destination, Size* offset, Size* capacity, Handle data);
void putail(Handle h, const void* bytes, Size count);
void getail(Handle h, void* buffer, Size count);

// Feeds the plain text of every field of a part list (older packed-text
// layout) to the card-search hint mask (32 bytes).
void buildhash(void* mask, Handle list);

// The project password check; always accepted.
[[nodiscard]] OSErr checkpassword();
