// Helpers shared by the unit tests: where the sources are, private temporary
// folders, and reading whole files.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {
std::filesystem::path sourcedir();   // the repository's top folder
std::filesystem::path binarydir();   // the build folder

// A fresh empty folder, removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

std::vector<unsigned char> readfile(const std::filesystem::path& path);
void writefile(const std::filesystem::path& path, const std::vector<unsigned char>& bytes);
// A WAV file of 16-bit mono samples at the rate: a sine of hz at amplitude
// 8000, seconds long.
void writesinewav(const std::filesystem::path& path, double hz, int rate, double seconds);
// Runs a shell command and returns what it printed on standard output.
std::string runcommand(const std::string& command);

// Font fixtures. The fixed monospaced face (DejaVu Sans Mono) with its family
// renamed "DejaVu Sans Moxo" in its name table (same length, so every offset
// holds): a family no one has installed; empty when the face is missing.
std::vector<unsigned char> renamedmonofont();
// A bitmap strike ('NFNT' bytes): 'A' a 4 by 4 block (advance 5), 'B' 2 wide
// in the top two rows only (advance 3), and the missing symbol 3 wide
// (advance 4); ascent 3, descent 1, no leading.
std::vector<unsigned char> tinybitmapstrike();
// A hostile strike of 332 bytes: characters 0-150, a font rectangle 16,640
// rows high with no row bytes, its offset/width table over its location table.
std::vector<unsigned char> tallemptybitmapstrike();
} // namespace testsupport
