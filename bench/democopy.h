// The build's demo project copied into a folder, with its Finder
// information: the player writes a project it opens, and the build's own
// stays as the build made it.
#pragma once

#include <filesystem>

namespace benchdemo {

inline std::filesystem::path copy(const std::filesystem::path& demo, const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    fs::create_directories(folder);
    const fs::path sidecar = demo.parent_path() / ("._" + demo.filename().string());
    if (fs::exists(sidecar)) fs::copy_file(sidecar, folder / sidecar.filename(), fs::copy_options::overwrite_existing);
    fs::copy_file(demo, folder / demo.filename(), fs::copy_options::overwrite_existing);
    return folder / demo.filename();
}

} // namespace benchdemo
