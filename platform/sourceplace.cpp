#include "platform/sourceplace.h"

#include <array>
#include <string_view>

namespace {
// The tree's top folders: a place is written from the first of them in its
// path, whether the compiler was given the file by an absolute path or by one
// relative to the build folder ("../storage/star.cpp").
constexpr std::array<std::string_view, 24> tops = {
    "app/",     "appshell/", "bench/",      "card/",  "clipboard/", "commands/", "demo/",       "externals/", "files/",
    "foundation/", "fuzz/",    "host/",  "media/",     "platform/", "properties/", "render/",    "richtext/",
    "script/",  "shell/",      "state/", "storage/", "tests/",   "textengine/", "textservices/"};

bool istop(std::string_view rest) {
    for (std::string_view top : tops)
        if (rest.substr(0, top.size()) == top) return true;
    return false;
}

// The source tree is this file's path less its own place in the tree, when
// the compiler was given it whole.
constexpr std::string_view self = __FILE__;
constexpr std::string_view selfplace = "platform/sourceplace.cpp";

std::string_view below(std::string_view file) {
#ifdef VELMORA_SOURCE_ROOT
    // The build names the tree: a file under it is written from there.
    constexpr std::string_view tree = VELMORA_SOURCE_ROOT;
    if (file.substr(0, tree.size()) == tree) return file.substr(tree.size());
#endif
    if (self.size() > selfplace.size() && self.substr(self.size() - selfplace.size()) == selfplace && self[0] == '/') {
        const std::string_view root = self.substr(0, self.size() - selfplace.size());
        if (file.substr(0, root.size()) == root) return file.substr(root.size());
    }
    if (istop(file)) return file;
    for (std::size_t slash = file.find('/'); slash != std::string_view::npos; slash = file.find('/', slash + 1))
        if (istop(file.substr(slash + 1))) return file.substr(slash + 1);
    return file;
}
} // namespace

std::string sourceplace(const codeplace& where) {
    std::string place(below(where.file_name()));
    place += ':';
    place += std::to_string(where.line());
    return place;
}
