/*
 * Checks SHA-256 and HMAC-SHA-256 against published examples and against the sha256sum command.
 * The one-call sha256 serves as the reference for the SHA256 object, which takes its message
 * through repeated update calls and gives the digest at finish. The lengths and chunk sizes crowd
 * around the 64-byte block, where buffering and padding change course.
 */
#include "foundation/sha256.h"

#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// A view that owns nothing, so the string must outlive it. Temporaries are fine when used within
// the same expression.
std::span<const UInt8> bytes(const std::string& s) {
    return {reinterpret_cast<const UInt8*>(s.data()), s.size()};
}

// Turns each pair of hex digits into one byte, "0a" giving 10. An odd digit at the end is dropped,
// and std::stoi throws on a pair that doesn't start with a hex digit.
std::string unhex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// FIPS 180-4 example messages.
TEST(SHA256, ReferenceSuite) {
    const struct {
        std::string message;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    // The length is printed instead of the message, as one of them is a million characters long.
    for (const auto& c : cases) EXPECT_EQ(digesthex(sha256(bytes(c.message))), c.digest) << c.message.size();
}

TEST(SHA256, ChunkedFeedingMatchesOneCall) {
    std::mt19937 random(180);
    std::vector<UInt8> message(1000);
    for (UInt8& b : message) b = UInt8(random());
    const auto whole = sha256(message);
    // Sizes on both sides of the 64-byte block make updates end just before, on and just after a
    // boundary. With 999, the second call brings a single byte.
    for (std::size_t chunk : {1u, 55u, 63u, 64u, 65u, 999u}) {
        // A new object for each chunk size, so no state is left from the digest before.
        SHA256 s;
        // The last piece is cut to what remains: with chunks of 64, fifteen full blocks leave 40
        // bytes. Without the limit, subspan would reach beyond the message.
        for (std::size_t at = 0; at < message.size(); at += chunk)
            s.update(std::span<const UInt8>(message).subspan(at, std::min(chunk, message.size() - at)));
        EXPECT_EQ(s.finish(), whole) << "chunk " << chunk;
    }
}

TEST(SHA256, AgreesWithSha256sumOnRandomInputs) {
    testsupport::TempDir dir;
    std::mt19937 random(256);
    // Lengths around the padding boundaries and a few larger ones.
    for (std::size_t length : {55u, 56u, 57u, 63u, 64u, 119u, 120u, 4095u, 100000u}) {
        // Padding adds one byte and an eight-byte length, so 55 bytes fill one block exactly (55 +
        // 1 + 8 = 64) and 56 need a second. In the same way, 119 fills two blocks and 120 spills
        // into a third.
        std::vector<UInt8> message(length);
        for (UInt8& b : message) b = UInt8(random());
        testsupport::writefile(dir / "input", message);
        const std::string output = testsupport::runcommand("sha256sum '" + (dir / "input").string() + "'");
        // Stops here if the command gave no digest, as substr would otherwise compare a
        // meaningless short text.
        ASSERT_GE(output.size(), 64u) << "sha256sum did not run";
        // sha256sum prints the file name after the digest, so only the first 64 characters count.
        EXPECT_EQ(digesthex(sha256(message)), output.substr(0, 64)) << "length " << length;
    }
}

// RFC 4231 test cases 1, 2, 3, 4, 6 and 7 (6 and 7 with a key longer than a block).
TEST(HMACSHA256, ReferenceSuite) {
    // HMAC fills a short key with zeros up to the 64-byte block, and first hashes a longer one
    // down to 32 bytes. The 4-byte and 131-byte keys cover both ways. The keys and messages are
    // std::string, so they can hold arbitrary byte values.
    const struct {
        std::string key, message;
        const char* digest;
    } cases[] = {
        {std::string(20, '\x0b'), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {std::string(20, '\xaa'), std::string(50, '\xdd'),
         "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {unhex("0102030405060708090a0b0c0d0e0f10111213141516171819"), std::string(50, '\xcd'),
         "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
        {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {std::string(131, '\xaa'),
         "This is a test using a larger than block-size key and a larger than block-size data. The key needs to "
         "be hashed before being used by the HMAC algorithm.",
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
    };
    for (const auto& c : cases) EXPECT_EQ(digesthex(hmacsha256(bytes(c.key), bytes(c.message))), c.digest) << c.message;
}

} // namespace
