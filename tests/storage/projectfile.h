// A project file in a private folder, for the container and cache tests.
#pragma once

#include "files/filelayer.h"
#include "storage/star.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace fixtures {

struct projectfile {
    testsupport::TempDir dir;
    SInt16 vref = 0;
    SInt32 dirid = 0;
    Str255 name{};
    std::string path;

    explicit projectfile(const std::string& leaf = "test.vl45") {
        EXPECT_EQ(fsfolderid(dir.path().string(), &vref, &dirid), noErr);
        name[0] = UInt8(leaf.size());
        std::memcpy(name + 1, leaf.data(), leaf.size());
        path = (dir.path() / leaf).string();
    }

    OSErr create() const { return createstar(vref, dirid, name); }

    // Opens the file into a new record; null when it fails (the error in err).
    std::unique_ptr<starfile> open(OSErr* err = nullptr) const {
        auto sf = std::make_unique<starfile>();
        OSErr result = openstar(vref, dirid, name, sf.get());
        if (err) *err = result;
        if (result) return nullptr;
        return sf;
    }

    OSErr verify() const { return verifystar(vref, dirid, name); }
};

// Raw record data that no byte-order conversion touches (its first byte is
// not a record kind in either byte order).
inline std::vector<UInt8> payload(unsigned seed, std::size_t length) {
    std::vector<UInt8> b(length);
    for (std::size_t i = 0; i < length; ++i) b[i] = UInt8(seed * 131 + i * 7 + (i >> 8));
    if (!b.empty()) b[0] = 0xFF;
    return b;
}

} // namespace fixtures
