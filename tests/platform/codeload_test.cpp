// The checks of external code bytes: ELF headers and fat containers.
#include "platform/codeload.h"

#include <gtest/gtest.h>

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using bytes = std::vector<std::uint8_t>;

// The header of a shared object of this machine.
bytes elfhere() {
    bytes b(sizeof(Elf64_Ehdr), 0);
    Elf64_Ehdr h{};
    std::memcpy(h.e_ident, ELFMAG, SELFMAG);
    h.e_ident[EI_CLASS] = ELFCLASS64;
    h.e_ident[EI_DATA] = ELFDATA2LSB;
    h.e_ident[EI_VERSION] = EV_CURRENT;
    h.e_type = ET_DYN;
#if defined(__aarch64__)
    h.e_machine = EM_AARCH64;
#else
    h.e_machine = EM_X86_64;
#endif
    h.e_ehsize = sizeof h;
    std::memcpy(b.data(), &h, sizeof h);
    return b;
}

void be32(bytes& b, std::size_t at, std::uint32_t v) {
    b[at] = std::uint8_t(v >> 24);
    b[at + 1] = std::uint8_t(v >> 16);
    b[at + 2] = std::uint8_t(v >> 8);
    b[at + 3] = std::uint8_t(v);
}

// A fat container of count records, the first for cpu at offset, size and
// alignment, padded to total bytes.
bytes fat(std::uint32_t count, std::uint32_t cpu, std::uint32_t offset, std::uint32_t size, std::uint32_t align,
          std::size_t total) {
    // Laid out at full length, then cut to total bytes.
    bytes b(std::max<std::size_t>(total, 28), 0);
    be32(b, 0, 0xcafebabe);
    be32(b, 4, count);
    if (total >= 28) {
        be32(b, 8, cpu);
        be32(b, 16, offset);
        be32(b, 20, size);
        be32(b, 24, align);
    }
    b.resize(total);
    return b;
}

TEST(CodeLoad, ElfHeaders) {
    const struct {
        const char* what;
        void (*change)(bytes&);
        bool ok;
    } cases[] = {
        {"a shared object of this machine", [](bytes&) {}, true},
        {"bad magic", [](bytes& b) { b[1] = 'X'; }, false},
        {"32-bit class", [](bytes& b) { b[EI_CLASS] = ELFCLASS32; }, false},
        {"big-endian", [](bytes& b) { b[EI_DATA] = ELFDATA2MSB; }, false},
        {"an executable", [](bytes& b) { b[16] = ET_EXEC; }, false},
        {"another processor", [](bytes& b) { b[18] = EM_PPC; b[19] = 0; }, false},
        {"cut short", [](bytes& b) { b.resize(20); }, false},
    };
    for (const auto& c : cases) {
        bytes b = elfhere();
        c.change(b);
        EXPECT_EQ(velcodeload::iselfforhere(b.data(), b.size()), c.ok) << c.what;
    }
}

// A header, then count program headers right behind it, the first a
// loadable segment of offset and length bytes in the file; total bytes in all.
bytes withsegment(std::uint64_t offset, std::uint64_t length, std::size_t total, std::uint16_t count = 1) {
    bytes b = elfhere();
    Elf64_Ehdr h;
    std::memcpy(&h, b.data(), sizeof h);
    h.e_phoff = sizeof h;
    h.e_phentsize = sizeof(Elf64_Phdr);
    h.e_phnum = count;
    std::memcpy(b.data(), &h, sizeof h);
    b.resize(std::max<std::size_t>(total, sizeof h + sizeof(Elf64_Phdr)), 0);
    Elf64_Phdr p{};
    p.p_type = PT_LOAD;
    p.p_offset = offset;
    p.p_filesz = length;
    p.p_memsz = length;
    std::memcpy(b.data() + sizeof h, &p, sizeof p);
    b.resize(total);
    return b;
}

TEST(CodeLoad, EverySegmentLiesInsideTheBytes) {
    constexpr std::size_t headers = sizeof(Elf64_Ehdr) + sizeof(Elf64_Phdr);
    const struct {
        const char* what;
        bytes data;
        bool ok;
    } cases[] = {
        {"one segment over the whole file", withsegment(0, 4096, 4096), true},
        {"the segment ends at the last byte", withsegment(4000, 96, 4096), true},
        {"the segment runs one byte past the end", withsegment(4000, 97, 4096), false},
        {"the segment lies past the end", withsegment(8192, 16, 4096), false},
        {"the length wraps around", withsegment(16, ~std::uint64_t(0) - 8, 4096), false},
        {"the program headers are cut off", withsegment(0, 16, headers - 1), false},
        {"more program headers than the bytes hold", withsegment(0, 16, headers, 2), false},
        {"no program headers", withsegment(0, 16, headers, 0), false},
        {"the file cut in half", withsegment(0, 4096, 2048), false},
    };
    for (const auto& c : cases) EXPECT_EQ(velcodeload::segmentsinside(c.data.data(), c.data.size()), c.ok) << c.what;
    // Memory smaller than the file's part of a segment.
    bytes b = withsegment(0, 4096, 4096);
    Elf64_Phdr p;
    std::memcpy(&p, b.data() + sizeof(Elf64_Ehdr), sizeof p);
    p.p_memsz = p.p_filesz - 1;
    std::memcpy(b.data() + sizeof(Elf64_Ehdr), &p, sizeof p);
    EXPECT_FALSE(velcodeload::segmentsinside(b.data(), b.size()));
    // Any segment counts, not only the loadable ones: the loader reads the
    // dynamic table and the notes from the file too.
    b = withsegment(0, 4096, 4096);
    p.p_type = PT_DYNAMIC;
    p.p_offset = 4000;
    p.p_filesz = p.p_memsz = 200;
    b.resize(b.size() + sizeof p);
    Elf64_Ehdr h;
    std::memcpy(&h, b.data(), sizeof h);
    h.e_phnum = 2;
    std::memcpy(b.data(), &h, sizeof h);
    std::memcpy(b.data() + headers, &p, sizeof p);
    b.resize(4096);
    EXPECT_FALSE(velcodeload::segmentsinside(b.data(), b.size()));
}

TEST(CodeLoad, FatSlices) {
    const std::uint32_t here = velcodeload::fatcputype();
    const struct {
        const char* what;
        bytes data;
        bool ok;
    } cases[] = {
        {"one slice of this processor", fat(1, here, 64, 100, 3, 164), true},
        {"too short for its header", fat(1, here, 64, 100, 3, 7), false},
        {"no records", fat(0, here, 64, 100, 3, 164), false},
        {"more records than the data holds", fat(9, here, 64, 100, 3, 164), false},
        {"the slice runs past the end", fat(1, here, 64, 101, 3, 164), false},
        {"the offset lies past the end", fat(1, here, 0xFFFFFFF0u, 100, 3, 164), false},
        {"alignment beyond a page", fat(1, here, 64, 100, 20, 164), false},
        {"alignment beyond the word", fat(1, here, 64, 100, 40, 164), false},
        {"another processor only", fat(1, here ^ 0x55, 64, 100, 3, 164), false},
    };
    for (const auto& c : cases) {
        std::size_t offset = 0, length = 0;
        EXPECT_EQ(velcodeload::fatslice(c.data.data(), c.data.size(), &offset, &length), c.ok) << c.what;
        if (c.ok) {
            EXPECT_EQ(offset, 64u);
            EXPECT_EQ(length, 100u);
        }
    }
}

TEST(CodeLoad, LoadingRefusesWhatIsNoCodeOfThisMachine) {
    velcodeload::module m;
    void* entry = nullptr;
    bytes junk(256, 0x41);
    EXPECT_EQ(velcodeload::loadbytes(junk.data(), junk.size(), false, &m, &entry), velcodeload::loadstatus::notloadable);
    // A fat container whose slice is no ELF object.
    bytes f = fat(1, velcodeload::fatcputype(), 64, 100, 3, 164);
    EXPECT_EQ(velcodeload::loadbytes(f.data(), f.size(), false, &m, &entry), velcodeload::loadstatus::notloadable);
    // A valid header with nothing behind it: no program headers, nothing to map.
    bytes h = elfhere();
    EXPECT_EQ(velcodeload::loadbytes(h.data(), h.size(), false, &m, &entry), velcodeload::loadstatus::notloadable);
    EXPECT_FALSE(m);
    EXPECT_EQ(velcodeload::loadfile("/nonexistent/external.so", true, &m, &entry), velcodeload::loadstatus::notloadable);
}

} // namespace
