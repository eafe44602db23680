/*
 * Checks that the resource fork parser and writer agree with a fork assembled by hand and with
 * each other. The hand-built bytes pin down the on-disk layout without relying on the writer, so a
 * mistake shared by both directions would still show. The same bytes then serve as the sound
 * original that the damage test patches or cuts short. Parsing and writing both fill an output
 * argument and return an error code, and the tests also check what happens to contents that were
 * already in that output.
 */
#include "platform/resourcefork.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<UInt8> bytesof(const std::string& s) {
    return {s.begin(), s.end()};
}

// Big-endian byte writer for hand-built forks.
struct Builder {
    // The bytes written so far. The calls append to it and return the builder, so its size is also
    // the offset of the next field.
    std::vector<UInt8> b;
    Builder& u8(unsigned v) {
        b.push_back(UInt8(v));
        return *this;
    }
    // High byte first. u8 keeps the low eight bits, so u16(0x1234) appends 0x12 and then 0x34.
    Builder& u16(unsigned v) { return u8(v >> 8).u8(v); }
    Builder& u32(unsigned long v) { return u16(unsigned(v >> 16)).u16(unsigned(v)); }
    Builder& text(const std::string& s) {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    Builder& zeros(size_t n) {
        b.insert(b.end(), n, 0);
        return *this;
    }
};

// A fork laid out by hand: data at 16, map right after it.
//   'STR ' 128 "Hello" -> "\x02hi" (purgeable), 'STR ' -1 -> "", 'ICON' 5 -> "abc"
std::vector<UInt8> handbuilt() {
    Builder data;
    // A four-byte length precedes the bytes of a resource, so the first takes 4 + 3 = 7 bytes, the
    // empty one 4, and the third starts at 11.
    data.u32(3).text("\x02hi").u32(0).u32(3).text("abc"); // offsets 0, 7, 11
    const unsigned datalen = unsigned(data.b.size());     // 18
    // Map: 28-byte header, type list at 28 (2 + 2 * 8 = 18 bytes), ref lists
    // (3 * 12 = 36), names.
    Builder map;
    // 88 bytes, which makes the whole fork 16 + 18 + 88 = 122. These sums must follow when a type,
    // resource or name is added.
    const unsigned maplen = 28 + 18 + 36 + 6;
    map.u32(16).u32(16 + datalen).u32(datalen).u32(maplen); // header copy
    map.zeros(6).u16(0x0040 /*compact*/).u16(28).u16(28 + 18 + 36);
    // Counts are stored less one: 1 here means two types, and the 0 after "ICON" means one
    // resource.
    map.u16(1);                      // two types
    map.text("STR ").u16(1).u16(18); // two resources, refs at type list + 18
    // Reference lists are found from the start of the type list: 18 bytes of types, then two
    // 12-byte references of 'STR ' before this one.
    map.text("ICON").u16(0).u16(18 + 24);
    map.u16(128).u16(0).u8(0x20).u8(0).u8(0).u8(0).u32(0);      // named, purgeable, data 0
    // 0xFFFF stands for id -1 in the first field and for "no name" in the second.
    map.u16(0xFFFF).u16(0xFFFF).u8(0).u8(0).u8(0).u8(7).u32(0); // id -1, no name, data 7
    map.u16(5).u16(0xFFFF).u8(0).u8(0).u8(0).u8(11).u32(0);     // data 11
    map.u8(5).text("Hello");
    Builder fork;
    fork.u32(16).u32(16 + datalen).u32(datalen).u32(maplen);
    fork.b.insert(fork.b.end(), data.b.begin(), data.b.end());
    fork.b.insert(fork.b.end(), map.b.begin(), map.b.end());
    return fork.b;
}

TEST(ResourceFork, ReadsAHandBuiltFork) {
    ResourceForkContents c;
    ASSERT_EQ(ParseResourceFork(handbuilt(), c), noErr);
    EXPECT_EQ(c.fileattributes, 0x0040);
    ASSERT_EQ(c.items.size(), 3u);
    EXPECT_EQ(c.items[0].type, FOUR_CHAR_CODE("STR "));
    EXPECT_EQ(c.items[0].id, 128);
    EXPECT_TRUE(c.items[0].hasname);
    EXPECT_EQ(c.items[0].name, "Hello");
    EXPECT_EQ(c.items[0].attributes, resPurgeable);
    EXPECT_EQ(c.items[0].data, bytesof("\x02hi"));
    EXPECT_EQ(c.items[1].id, -1);
    EXPECT_FALSE(c.items[1].hasname);
    EXPECT_TRUE(c.items[1].data.empty());
    EXPECT_EQ(c.items[2].type, FOUR_CHAR_CODE("ICON"));
    EXPECT_EQ(c.items[2].data, bytesof("abc"));
}

TEST(ResourceFork, WritingAndReadingGiveTheSameContents) {
    ResourceForkContents c;
    c.fileattributes = 0x0080;
    c.items.push_back(
        {FOUR_CHAR_CODE("TEXT"), 1000, true, "Read me", resPreload, bytesof("some text")});
    // 70000 bytes do not fit a 16-bit length, so this item fails if a size is cut to two bytes.
    c.items.push_back({FOUR_CHAR_CODE("PICT"), 128, false, "", 0, std::vector<UInt8>(70000, 0xAB)});
    c.items.push_back(
        {FOUR_CHAR_CODE("TEXT"), -5, true, "", resProtected | resChanged, {}}); // empty name
    // 255 is the longest name its length byte can express.
    c.items.push_back({FOUR_CHAR_CODE("TEXT"), 1001, true, std::string(255, 'n'), 0, bytesof("x")});

    std::vector<UInt8> bytes;
    ASSERT_EQ(WriteResourceFork(c, bytes), noErr);
    ResourceForkContents back;
    ASSERT_EQ(ParseResourceFork(bytes, back), noErr);
    EXPECT_EQ(back.fileattributes, 0x0080);
    // Items come back grouped by type; the changed bit is not stored.
    ASSERT_EQ(back.items.size(), 4u);
    // Types keep the order in which they first appear: the three TEXT items (0, 2, 3) come first,
    // then PICT (1).
    const int order[] = {0, 2, 3, 1};
    for (int i = 0; i < 4; ++i) {
        const ResourceItem& want = c.items[size_t(order[i])];
        const ResourceItem& got = back.items[size_t(i)];
        EXPECT_EQ(got.type, want.type);
        EXPECT_EQ(got.id, want.id);
        EXPECT_EQ(got.hasname, want.hasname);
        EXPECT_EQ(got.name, want.name);
        EXPECT_EQ(got.attributes, UInt8(want.attributes & ~resChanged));
        EXPECT_EQ(got.data, want.data);
    }
    // A second pass writes the same bytes.
    std::vector<UInt8> again;
    ASSERT_EQ(WriteResourceFork(back, again), noErr);
    EXPECT_EQ(again, bytes);

    // The hand-built fork survives a round trip too.
    ResourceForkContents hand;
    ASSERT_EQ(ParseResourceFork(handbuilt(), hand), noErr);
    // Both outputs still hold earlier results, so this also shows that they are replaced, not
    // appended to: back had four items and must end with three.
    ASSERT_EQ(WriteResourceFork(hand, again), noErr);
    ASSERT_EQ(ParseResourceFork(again, back), noErr);
    EXPECT_EQ(back.items.size(), 3u);
    EXPECT_EQ(back.items[0].name, "Hello");
}

TEST(ResourceFork, EmptyForksAreValid) {
    ResourceForkContents c;
    // A leftover item, so that an output the parser does not clear would be noticed.
    c.items.push_back({FOUR_CHAR_CODE("TEXT"), 1, false, "", 0, {}});
    ASSERT_EQ(ParseResourceFork({}, c), noErr);
    EXPECT_TRUE(c.items.empty());
    std::vector<UInt8> bytes;
    ASSERT_EQ(WriteResourceFork(ResourceForkContents{}, bytes), noErr);
    c.items.push_back({});
    ASSERT_EQ(ParseResourceFork(bytes, c), noErr);
    EXPECT_TRUE(c.items.empty());
}

TEST(ResourceFork, DamagedForksGiveAnErrorAndLeaveTheOutputAlone) {
    const std::vector<UInt8> good = handbuilt();
    const size_t map = 16 + 18;    // where the map starts
    const size_t types = map + 28; // the type list
    struct Damage {
        const char* name;
        // Counted from the start of the whole fork, not of the map.
        size_t at;
        std::vector<UInt8> bytes;
    } damages[] = {
        {"data offset past the end", 0, {0x7F, 0, 0, 0}},
        {"map offset past the end", 4, {0, 0, 0x10, 0}},
        {"data length too large", 8, {0, 0, 1, 0}},
        {"map length too large", 12, {0, 0, 1, 0}},
        {"map length too small", 12, {0, 0, 0, 20}},
        {"type list offset outside the map", map + 24, {0x7F, 0}},
        {"type count too large", types, {0x01, 0}},
        {"reference count too large", types + 2 + 4, {0x00, 0x40}},
        {"reference list outside the map", types + 2 + 6, {0x7F, 0}},
        {"name offset outside the name list", types + 18 + 2, {0x00, 0x30}},
        {"negative name offset", types + 18 + 2, {0x80, 0x00}},
        {"data offset of a resource outside the data", types + 18 + 5, {0, 0, 0x40}},
        {"resource length past the data", 16, {0, 0, 0, 0x40}},
        {"name runs past the map", types + 18 + 36, {0xFF}},
    };
    for (const Damage& d : damages) {
        std::vector<UInt8> bytes = good;
        // Overwrites in place, so the length stays at 122 and the patched field is the one thing
        // wrong.
        std::copy(d.bytes.begin(), d.bytes.end(), bytes.begin() + long(d.at));
        ResourceForkContents c;
        // A marker value: it must still be there after the parser has failed.
        c.fileattributes = 0x1234;
        EXPECT_EQ(ParseResourceFork(bytes, c), mapReadErr) << d.name;
        EXPECT_EQ(c.fileattributes, 0x1234) << d.name;
    }
    // Starts at 1 because zero bytes are a valid empty fork. The map ends with the last byte, so
    // any shorter prefix cuts into it.
    for (size_t n = 1; n < good.size(); ++n) {
        ResourceForkContents c;
        EXPECT_EQ(ParseResourceFork(std::span(good.data(), n), c), mapReadErr)
            << "truncated to " << n;
    }
}

} // namespace
