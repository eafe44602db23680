// Builders of in-memory records for the storage tests, and a deep textual
// description of a record that two records compare equal by.
#pragma once

#include "platform/memory.h"
#include "storage/records.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace fixtures {

using bytes = std::vector<UInt8>;

Handle handleof(const bytes& b);
Handle text(const std::string& s);
bytes bytesof(Handle h);
// A script: the text followed by a 24-byte tail of the words 1 to 12.
Handle script(const std::string& s);
Handle props(std::initializer_list<std::pair<std::string, std::string>> entries);
Handle alts(std::initializer_list<std::pair<UInt32, bytes>> entries);
Handle list(const std::vector<spot>& parts);
Handle record(const void* fixed, Size size, const bytes& directory = {});
template <class T> Handle record(const T& fixed, const bytes& directory = {}) {
    return record(&fixed, sizeof fixed, directory);
}
spot part(UInt16 style, UInt16 cls, UInt32 id);
// Packed field text: no style runs, the text, and a tail.
bytes packedtext(const std::string& s);
// Stored big-endian bytes from a compact hex text ("00 01 AB ...").
bytes hex(const char* text);

// Native-order words and longs as bytes.
bytes words(std::initializer_list<UInt16> values);
bytes longs(std::initializer_list<UInt32> values);

// Every field, slot content and nested list of a record, as text.
std::string describe(Handle record);
std::string describespots(Handle list);

// Rich records of every kind: nested groups, fields, bitmaps, polygons, user
// properties, alternate data of every converted type, field objects in
// styled-text streams. The caller disposes them with dump.
Handle richrecord(UInt16 kind);
// A styled-text stream with one record holding items of several types, a
// field object among them (native order).
bytes stream();

} // namespace fixtures
