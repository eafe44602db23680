// ELF checks, fat slices and loading modules from memory through a memory
// file, so that code never needs a path of its own on disk.
#include "platform/codeload.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace velcodeload {

namespace {

std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

constexpr std::uint32_t fatmagic = 0xcafebabe;
constexpr std::size_t fatheader = 8;
constexpr std::size_t fatrecord = 20;

std::uint16_t elfmachine() {
#if defined(__x86_64__)
    return EM_X86_64;
#elif defined(__aarch64__)
    return EM_AARCH64;
#elif defined(__i386__)
    return EM_386;
#elif defined(__arm__)
    return EM_ARM;
#else
    return EM_NONE;
#endif
}

int memoryfile() {
#ifdef MFD_EXEC
    int fd = memfd_create("velmora-external", MFD_CLOEXEC | MFD_EXEC);
    if (fd >= 0) return fd;
#endif
    return memfd_create("velmora-external", MFD_CLOEXEC);
}

} // namespace

std::uint32_t fatcputype() {
    constexpr std::uint32_t abi64 = 0x01000000;
#if defined(__x86_64__)
    return abi64 | 7;
#elif defined(__aarch64__)
    return abi64 | 12;
#elif defined(__i386__)
    return 7;
#elif defined(__arm__)
    return 12;
#else
    return 0;
#endif
}

bool iselfforhere(const std::uint8_t* data, std::size_t size) {
    if (!data || size < EI_NIDENT || std::memcmp(data, ELFMAG, SELFMAG) != 0) return false;
    constexpr unsigned char cls = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
    if (data[EI_CLASS] != cls || data[EI_VERSION] != EV_CURRENT) return false;
    const unsigned char order = std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;
    if (data[EI_DATA] != order) return false;
    using header = std::conditional_t<sizeof(void*) == 8, Elf64_Ehdr, Elf32_Ehdr>;
    if (size < sizeof(header)) return false;
    header h;
    std::memcpy(&h, data, sizeof h);
    return h.e_type == ET_DYN && h.e_machine == elfmachine() && h.e_ehsize >= sizeof(header);
}

bool isfat(const std::uint8_t* data, std::size_t size) { return data && size >= 4 && be32(data) == fatmagic; }

bool fatslice(const std::uint8_t* data, std::size_t size, std::size_t* offset, std::size_t* length) {
    if (!data || !offset || !length || size < fatheader || be32(data) != fatmagic) return false;
    const std::uint32_t count = be32(data + 4);
    if (count == 0 || std::uint64_t(count) * fatrecord + fatheader > size) return false;
    const std::uint32_t want = fatcputype();
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* r = data + fatheader + std::size_t(i) * fatrecord;
        if (be32(r) != want) continue;
        const std::uint64_t off = be32(r + 8), len = be32(r + 12), align = be32(r + 16);
        if (align >= 32 || (std::uint64_t(1) << align) > std::uint64_t(getpagesize())) return false;
        if (len == 0 || len > size || off > size || off + len > size) return false;
        *offset = std::size_t(off);
        *length = std::size_t(len);
        return true;
    }
    return false;
}

namespace {
// The memory file of each loaded module, by its loader handle.
std::unordered_multimap<void*, int>& openfiles() {
    static std::unordered_multimap<void*, int> files;
    return files;
}
} // namespace

loadstatus loadbytes(const std::uint8_t* data, std::size_t size, bool bindnow, module* out, void** entry) {
    *out = module{};
    *entry = nullptr;
    if (isfat(data, size)) {
        std::size_t off = 0, len = 0;
        if (!fatslice(data, size, &off, &len)) return loadstatus::notloadable;
        data += off;
        size = len;
    }
    if (!iselfforhere(data, size)) return loadstatus::notloadable;
    const int fd = memoryfile();
    if (fd < 0) return loadstatus::notloadable;
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n = write(fd, data + written, size - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            close(fd);
            return loadstatus::notloadable;
        }
        written += std::size_t(n);
    }
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    void* handle = dlopen(path, (bindnow ? RTLD_NOW : RTLD_LAZY) | RTLD_LOCAL);
    if (!handle) {
        close(fd);
        return loadstatus::notlinked;
    }
    void* symbol = dlsym(handle, "main");
    if (!symbol) {
        dlclose(handle);
        close(fd);
        return loadstatus::nomain;
    }
    // The file stays open while the code is loaded: the loader knows a module
    // by its path, and a later memory file given the same descriptor number
    // would otherwise be taken for this one.
    openfiles().emplace(handle, fd);
    out->handle = handle;
    *entry = symbol;
    return loadstatus::ok;
}

loadstatus loadfile(const std::string& path, bool bindnow, module* out, void** entry) {
    *out = module{};
    *entry = nullptr;
    std::ifstream in(path, std::ios::binary);
    if (!in) return loadstatus::notloadable;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return loadstatus::notloadable;
    return loadbytes(bytes.data(), bytes.size(), bindnow, out, entry);
}

void unload(module m) {
    if (!m.handle) return;
    dlclose(m.handle);
    auto& files = openfiles();
    if (auto it = files.find(m.handle); it != files.end()) {
        close(it->second);
        files.erase(it);
    }
}

} // namespace velcodeload
