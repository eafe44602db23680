// ELF checks, fat slices and loading modules from memory through a memory
// file, so that code never needs a path of its own on disk.
#include "platform/codeload.h"
#include "platform/files.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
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
// A bundle's code file is read whole; past this it is no external.
constexpr std::size_t codelimit = std::size_t(1) << 30;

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

int newmemoryfile() {
    constexpr unsigned flags = MFD_CLOEXEC | MFD_ALLOW_SEALING;
#ifdef MFD_EXEC
    int fd = memfd_create("velmora-external", flags | MFD_EXEC);
    if (fd >= 0) return fd;
#endif
    return memfd_create("velmora-external", flags);
}

// A memory file holding exactly the bytes, sealed so that nothing can change
// its size or contents any more: the loader maps what was checked. -1 when
// it cannot be made so.
int sealedmemoryfile(const std::uint8_t* data, std::size_t size) {
    const int fd = newmemoryfile();
    if (fd < 0) return -1;
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n = write(fd, data + written, size - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            close(fd);
            return -1;
        }
        written += std::size_t(n);
    }
    struct stat st{};
    if (fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0 ||
        fstat(fd, &st) != 0 || std::uint64_t(st.st_size) != size) {
        close(fd);
        return -1;
    }
    return fd;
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

bool segmentsinside(const std::uint8_t* data, std::size_t size) {
    if (!iselfforhere(data, size)) return false;
    using header = std::conditional_t<sizeof(void*) == 8, Elf64_Ehdr, Elf32_Ehdr>;
    using program = std::conditional_t<sizeof(void*) == 8, Elf64_Phdr, Elf32_Phdr>;
    header h;
    std::memcpy(&h, data, sizeof h);
    if (h.e_phnum == 0 || h.e_phnum == PN_XNUM || h.e_phentsize != sizeof(program)) return false;
    const std::uint64_t table = h.e_phoff;
    if (table > size || (size - table) / sizeof(program) < h.e_phnum) return false;
    bool loads = false;
    for (std::size_t i = 0; i < h.e_phnum; ++i) {
        program p;
        std::memcpy(&p, data + table + i * sizeof(program), sizeof p);
        // Every segment's bytes in the file, whatever its type: the loader
        // reads the headers, the dynamic table and the notes from them too.
        const std::uint64_t offset = p.p_offset, length = p.p_filesz;
        if (offset > size || length > size - offset) return false;
        if (p.p_type == PT_LOAD) {
            if (p.p_memsz < p.p_filesz) return false;
            loads = true;
        }
    }
    return loads;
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
    if (!segmentsinside(data, size)) return loadstatus::notloadable;
    const int fd = sealedmemoryfile(data, size);
    if (fd < 0) return loadstatus::notloadable;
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
    std::vector<std::uint8_t> bytes;
    if (FSReadPlainFile(path, codelimit, &bytes) != noErr) return loadstatus::notloadable;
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
