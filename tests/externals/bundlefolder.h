// Bundle folders for the externals tests: the Info.plist that names the
// external's type and executable, and that executable in Contents/Linux.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace bundlefolder {

inline std::string plist(const std::string& type, const std::string& executable) {
    return "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n<dict>\n"
           "  <key>VLExternalType</key>\n  <string>" + type + "</string>\n"
           "  <key>CFBundleExecutable</key>\n  <string>" + executable + "</string>\n</dict>\n</plist>\n";
}

// The bundle folder at path with the code as its executable (none when the
// executable's name or the code is empty).
inline std::filesystem::path make(const std::filesystem::path& path, const std::string& type,
                                  const std::string& executable, const std::filesystem::path& code) {
    namespace fs = std::filesystem;
    fs::create_directories(path / "Contents" / "Linux");
    std::ofstream(path / "Contents" / "Info.plist") << plist(type, executable);
    if (!executable.empty() && !code.empty())
        fs::copy_file(code, path / "Contents" / "Linux" / executable, fs::copy_options::overwrite_existing);
    return path;
}

} // namespace bundlefolder
