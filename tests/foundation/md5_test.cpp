/*
 * The MD5 routines are checked against known digests, against themselves when a message is fed in
 * pieces, and against the system's md5sum command. The piecewise path calls MD5Init once,
 * MD5Update for each piece and MD5Final last, after which the digest is read from the context.
 */
#include "foundation/md5.h"

#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

std::span<const UInt8> bytes(const std::string& s) {
    return {reinterpret_cast<const UInt8*>(s.data()), s.size()};
}

TEST(MD5, ReferenceSuite) {
    struct Case {
        const char* message;
        const char* digest;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    // The span only refers to the temporary string's bytes, which live until the end of this full
    // expression. Keeping the span longer would leave it dangling.
    for (const Case& c : cases) EXPECT_EQ(md5hex(bytes(c.message)), c.digest) << c.message;
}

TEST(MD5, ChunkedFeedingMatchesOneCall) {
    std::mt19937 random(1321);
    std::vector<UInt8> message(1000);
    for (UInt8& b : message) b = UInt8(random());
    const auto whole = md5digest(message);
    // The sizes lie around the 64-byte block, so pieces fall short of a block, fill it exactly or
    // run over it.
    for (UInt32 chunk : {1u, 63u, 64u, 65u}) {
        MD5Context context;
        MD5Init(&context);
        for (std::size_t at = 0; at < message.size(); at += chunk) {
            // The last piece may be shorter: in steps of 63, 15 pieces cover 945 bytes and 55
            // remain.
            UInt32 n = UInt32(std::min<std::size_t>(chunk, message.size() - at));
            MD5Update(&context, message.data() + at, n);
        }
        MD5Final(&context);
        EXPECT_TRUE(std::equal(whole.begin(), whole.end(), context.digest)) << "chunk " << chunk;
    }
}

TEST(MD5, AgreesWithMd5sumOnRandomInputs) {
    testsupport::TempDir dir;
    std::mt19937 random(42);
    // Lengths around the padding boundaries and a few larger ones.
    for (std::size_t length : {55u, 56u, 57u, 119u, 120u, 4095u, 100000u}) {
        // Padding takes at least 9 bytes, so 55 bytes just fill one block of 64, while 56 need a
        // second.
        std::vector<UInt8> message(length);
        for (UInt8& b : message) b = UInt8(random());
        testsupport::writefile(dir / "input", message);
        std::string output = testsupport::runcommand("md5sum '" + (dir / "input").string() + "'");
        ASSERT_GE(output.size(), 32u) << "md5sum did not run";
        EXPECT_EQ(md5hex(message), output.substr(0, 32)) << "length " << length;
    }
}

} // namespace
