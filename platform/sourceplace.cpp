#include "platform/sourceplace.h"

#include <string_view>

namespace {
// The source tree is this file's path less its own place in the tree.
constexpr std::string_view self = __FILE__;
constexpr std::string_view selfplace = "platform/sourceplace.cpp";

std::string_view below(std::string_view file) {
    if (self.size() < selfplace.size() || self.substr(self.size() - selfplace.size()) != selfplace) return file;
    const std::string_view root = self.substr(0, self.size() - selfplace.size());
    return file.substr(0, root.size()) == root ? file.substr(root.size()) : file;
}
} // namespace

std::string sourceplace(const std::source_location& where) {
    std::string place(below(where.file_name()));
    place += ':';
    place += std::to_string(where.line());
    return place;
}
