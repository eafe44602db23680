// Small helpers of the foundation tests: length-prefixed strings and text
// handles from std::string and back.
#pragma once

#include "foundation/nomemory.h"

#include "platform/memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace testtext {

struct PStr {
    unsigned char s[256] = {};
    PStr() = default;
    explicit PStr(const std::string& text) {
        s[0] = static_cast<unsigned char>(text.size());
        std::memcpy(s + 1, text.data(), text.size());
    }
    std::string str() const { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }
    operator unsigned char*() { return s; }
};

inline std::string str(const unsigned char* p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

inline Handle make(const std::string& s) {
    Handle h;
    EXPECT_EQ(PtrToHand(s.data(), &h, static_cast<Size>(s.size())), noErr);
    return h;
}

inline std::string text(Handle h) {
    if (!deref(h)) return "<null>";
    return std::string(reinterpret_cast<const char*>(deref(h)), static_cast<size_t>(GetHandleSize(h)));
}

// Lifts any memory limit when the test ends, also when an expectation fails.
struct MemoryLimit {
    // A limit of 0 would mean none: at least one byte is always set.
    explicit MemoryLimit(std::uint64_t extra) {
        SetMemoryLimitForTesting(MemoryInUse() + extra > 0 ? MemoryInUse() + extra : 1);
        nomemoryreset();  // the memory check looks at once, not after 5000000 bytes
    }
    ~MemoryLimit() { SetMemoryLimitForTesting(0); }
};

} // namespace testtext
