// External code cut short (a code resource holding the first part of a real
// object) is refused before the loader maps any of it: mapping segments past
// the end of the bytes would stop the player on its first touch of them.
#include "platform/codeload.h"

#include <gtest/gtest.h>

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

TEST(TruncatedCode, EveryCutOfARealObjectIsRefused) {
    std::ifstream in(VELMORA_TESTEXTERNAL, std::ios::binary);
    const std::vector<std::uint8_t> whole{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_GT(whole.size(), 4096u);
    velcodeload::module m;
    void* entry = nullptr;
    ASSERT_EQ(velcodeload::loadbytes(whole.data(), whole.size(), true, &m, &entry), velcodeload::loadstatus::ok);
    EXPECT_TRUE(entry);
    velcodeload::unload(m);
    // Where the segments' bytes end (what follows, the section table, the
    // loader never reads).
    Elf64_Ehdr h;
    std::memcpy(&h, whole.data(), sizeof h);
    std::size_t end = 0;
    for (std::size_t i = 0; i < h.e_phnum; ++i) {
        Elf64_Phdr p;
        std::memcpy(&p, whole.data() + h.e_phoff + i * sizeof p, sizeof p);
        end = std::max<std::size_t>(end, p.p_offset + p.p_filesz);
    }
    ASSERT_GT(end, 4096u);
    // The headers alone, half, all but the last byte, and cuts in between.
    std::vector<std::size_t> cuts = {64, 1024, end / 2, end - 1};
    for (std::size_t at = 4096; at < end; at += 4096) cuts.push_back(at);
    for (const std::size_t cut : cuts) {
        m = velcodeload::module{};
        entry = nullptr;
        EXPECT_EQ(velcodeload::loadbytes(whole.data(), cut, true, &m, &entry), velcodeload::loadstatus::notloadable)
            << cut << " of " << whole.size() << " bytes";
        EXPECT_FALSE(m);
        EXPECT_FALSE(entry);
    }
}

} // namespace
