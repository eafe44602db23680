// Loading external code: ELF shared objects of this machine, from bytes held
// in memory (a project's resource) or from a file (a bundle's executable).
//
// The checks of outside bytes are plain functions: an ELF header must be a
// shared object of this machine's class, byte order and processor; a fat
// container (magic 0xcafebabe, big-endian, 20-byte architecture records)
// gives the slice of this processor, which must lie inside the data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace velcodeload {

// True when the bytes begin with the ELF header of a shared object (or
// position-independent executable) of this machine.
bool iselfforhere(const std::uint8_t* data, std::size_t size);
// True when the bytes are such a shared object whose program headers lie
// inside them, each naming a segment that lies inside them too, with at least
// one segment to load: what the loader maps is then all there.
bool segmentsinside(const std::uint8_t* data, std::size_t size);
// True when the bytes begin with the fat container's magic.
bool isfat(const std::uint8_t* data, std::size_t size);
// The slice of this processor in a fat container: true with its offset and
// size when the header, the record and the slice are within the data and
// its alignment (1 << align) does not pass the page size.
bool fatslice(const std::uint8_t* data, std::size_t size, std::size_t* offset, std::size_t* length);
// The processor type that fat containers name this machine by.
std::uint32_t fatcputype();

// A loaded module; null when loading failed.
struct module {
    void* handle = nullptr;
    explicit operator bool() const { return handle != nullptr; }
};

// Outcomes of loading.
enum class loadstatus { ok, notloadable, notlinked, nomain };

// Loads the bytes (a thin ELF object, or a fat container holding one) as a
// private module; lazy binding for resources, immediate for bundles. The
// entry point is the symbol `main`. The bytes must pass segmentsinside; the
// loader maps them from a memory file sealed at exactly their size.
loadstatus loadbytes(const std::uint8_t* data, std::size_t size, bool bindnow, module* out, void** entry);
// Reads the whole file and loads it as loadbytes does; notloadable also when
// it cannot be read or is no plain file (FSReadPlainFile).
loadstatus loadfile(const std::string& path, bool bindnow, module* out, void** entry);
void unload(module m);

} // namespace velcodeload
