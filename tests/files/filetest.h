// Helpers of the file layer's tests: HFS paths of temporary items, Pascal
// strings and handles of text.
#pragma once

#include "files/paths.h"
#include "platform/memory.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace filetest {

inline Handle texthandle(const std::string& text) {
    Handle h;
    EXPECT_EQ(PtrToHand(text.data(), &h, Size(text.size())), noErr);
    return h;
}

inline std::string textof(Handle h) {
    if (!h) return {};
    return std::string(reinterpret_cast<const char*>(derefread(h)), std::size_t(GetHandleSize(h)));
}

// The HFS path (Mac Roman) of a POSIX path.
inline std::string hfs(const std::filesystem::path& path) {
    Handle h = texthandle(path.string());
    posixutf2hfs(h);
    std::string out = textof(h);
    DisposeHandle(h);
    return out;
}

struct pstring {
    Str255 s{};
    explicit pstring(const std::string& text) {
        s[0] = UInt8(std::min<std::size_t>(text.size(), 255));
        std::memcpy(s + 1, text.data(), s[0]);
    }
    operator const unsigned char*() const { return s; }
};

inline std::string str(ConstStr255Param s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

} // namespace filetest
