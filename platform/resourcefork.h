// The classic resource fork layout, read from and written to bytes.
//
// A fork is a 16-byte header (data offset, map offset, data length, map
// length; big-endian), the data area (each resource a u32 length and its
// bytes) and the map: a copy of the header, 6 reserved bytes, the file
// attributes, the offsets of the type list and the name list, the type list
// (count - 1, then per type: code, count - 1, offset of its reference list),
// the reference lists (12 bytes per resource: id, name offset or -1,
// attributes and a 24-bit data offset, 4 reserved bytes) and the name list
// (length-prefixed names).
//
// Plain functions without global state: the Resource Manager and the
// resource compiler both build on them.
#pragma once

#include "platform/mactypes.h"

#include <span>
#include <string>
#include <vector>

// Resource attributes (one byte per resource).
enum : UInt8 {
    resSysRefBit = 0x80,
    resSysHeap = 0x40,
    resPurgeable = 0x20,
    resLocked = 0x10,
    resProtected = 0x08,
    resPreload = 0x04,
    resChanged = 0x02,
};

// Resource file attributes (one 16-bit word in the map).
enum : UInt16 {
    mapReadOnly = 0x80,
    mapCompact = 0x40,
    mapChanged = 0x20,
};

struct ResourceItem {
    ResType type = 0;
    SInt16 id = 0;
    bool hasname = false;
    std::string name; // Mac Roman, at most 255 bytes
    UInt8 attributes = 0;
    std::vector<UInt8> data;
};

struct ResourceForkContents {
    UInt16 fileattributes = 0;
    // Grouped by type in the order the types first appear; within a type in
    // the order of the reference list.
    std::vector<ResourceItem> items;
};

// Reads a whole fork. An empty byte range is a fork without resources.
// Every offset, count and length is checked against the bytes: a damaged
// fork gives mapReadErr and leaves out untouched.
[[nodiscard]] OSErr ParseResourceFork(std::span<const UInt8> bytes, ResourceForkContents& out);

// Writes a fork that ParseResourceFork reads back to the same contents. Items
// of one type are written together, types in the order they first appear.
// The changed bit of the attributes is not stored. Fails with paramErr when
// the fork cannot be laid out (more than 32767 types or resources of a type,
// a name list past 32767 bytes, or a data area past 16 MB).
[[nodiscard]] OSErr WriteResourceFork(const ResourceForkContents& contents, std::vector<UInt8>& out);
