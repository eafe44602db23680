// A temporary RTFD package folder for the RTF tests, with the file record
// of a file inside it (so the reader finds attachments there); removed
// afterwards.
#pragma once

#include "platform/files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

struct Package {
    std::string path;
    FSSpec spec{};
    Package() {
        char dir[] = "/tmp/rtfdXXXXXX";
        path = mkdtemp(dir);
        SInt16 volume = 0;
        UInt32 node = 0;
        EXPECT_EQ(FSPosixPathIdentity(path, &volume, &node), noErr);
        spec.vRefNum = volume;
        spec.parID = SInt32(node);
    }
    ~Package() { std::system(("rm -rf '" + path + "'").c_str()); }
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;
    void put(const std::string& name, const std::vector<UInt8>& bytes) const {
        std::ofstream(path + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    bool has(const std::string& name) const { return access((path + "/" + name).c_str(), F_OK) == 0; }
    std::vector<UInt8> get(const std::string& name) const {
        std::ifstream in(path + "/" + name, std::ios::binary);
        return std::vector<UInt8>(std::istreambuf_iterator<char>(in), {});
    }
};
