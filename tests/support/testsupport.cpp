#include "tests/support/testsupport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

namespace testsupport {

fs::path sourcedir() {
    if (const char* dir = std::getenv("VELMORA_SOURCE_DIR")) return dir;
    return fs::path(__FILE__).parent_path().parent_path().parent_path();
}

namespace {
// The working folder when the program started: tests change it later (the
// script runner does), so nothing is found relative to the folder of the moment.
const fs::path startfolder = fs::current_path();
} // namespace

fs::path binarydir() {
    static const fs::path dir = [] {
        if (const char* set = std::getenv("VELMORA_BINARY_DIR"); set && *set) return startfolder / set;
        // Run by hand: the build folder is the nearest one above this program with a CMake cache.
        std::error_code ec;
        const fs::path self = fs::read_symlink("/proc/self/exe", ec);
        for (fs::path p = self.parent_path(); !ec && !p.empty() && p != p.root_path(); p = p.parent_path())
            if (fs::exists(p / "CMakeCache.txt", ec)) return p;
        return startfolder;
    }();
    return dir;
}

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "velmora-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::vector<unsigned char> readfile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writefile(const fs::path& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void writesinewav(const fs::path& path, double hz, int rate, double seconds) {
    const auto frames = static_cast<std::uint32_t>(rate * seconds);
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + frames * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate) * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(frames * 2);
    for (std::uint32_t i = 0; i < frames; ++i)
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * hz * i / rate))));
}

std::string runcommand(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    pclose(pipe);
    return output;
}

std::vector<unsigned char> tallemptybitmapstrike() {
    std::vector<unsigned char> bytes(332, 0);
    bytes[1] = 0x90;            // font type
    bytes[5] = 150;             // last character
    bytes[14] = 0x41;           // rectangle height 16,640
    bytes[17] = 5;              // the offset/width table at byte 26
    return bytes;
}

} // namespace testsupport

namespace testsupport {

std::vector<unsigned char> renamedmonofont() {
    std::vector<unsigned char> bytes = readfile("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
    auto replace = [&](const std::vector<unsigned char>& from, const std::vector<unsigned char>& to) {
        for (auto it = std::search(bytes.begin(), bytes.end(), from.begin(), from.end()); it != bytes.end();
             it = std::search(it + std::ptrdiff_t(from.size()), bytes.end(), from.begin(), from.end()))
            std::copy(to.begin(), to.end(), it);
    };
    const std::string a = "DejaVu Sans Mono", b = "DejaVu Sans Moxo";
    std::vector<unsigned char> wa, wb;
    for (size_t i = 0; i < a.size(); ++i) {
        wa.push_back(0), wa.push_back((unsigned char)a[i]);
        wb.push_back(0), wb.push_back((unsigned char)b[i]);
    }
    replace(std::vector<unsigned char>(a.begin(), a.end()), std::vector<unsigned char>(b.begin(), b.end()));
    replace(wa, wb);
    return bytes;
}

std::vector<unsigned char> tinybitmapstrike() {
    return {
        0x90, 0x00,  // font type
        0, 'A', 0, 'B',  // first and last character
        0, 5, 0, 0, 0, 0,  // widest, kern, nDescent
        0, 9, 0, 4,  // strike width and height
        0, 13,  // the offset/width table 13 words on
        0, 3, 0, 1, 0, 0,  // ascent, descent, leading
        0, 1,  // one word per row
        // A in bits 0-3, B in 4-5 (top rows), the missing symbol in 6-8.
        0xFF, 0x80, 0xFF, 0x80, 0xF3, 0x80, 0xF3, 0x80,
        0, 0, 0, 4, 0, 6, 0, 9,  // locations
        0, 5, 0, 3, 0, 4, 0xFF, 0xFF,  // offsets and widths
    };
}

} // namespace testsupport
