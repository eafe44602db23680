/*
 * Exercises a byte-stuffing codec that turns a record of arbitrary bytes into a frame whose only
 * zero is its last byte. cobsframe and cobsunframe handle whole records, while COBSEncode and
 * COBSDecode work in pieces and keep their position and state in the caller's variables. Fixed
 * cases pin the exact stuffed bytes, and random records check the round trip and that piecewise
 * calls agree with the whole-record ones.
 */
#include "foundation/cobs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<UInt8>;

Bytes stuffed(const Bytes& record) {
    Bytes frame = cobsframe(record);
    EXPECT_EQ(frame.back(), 0);
    frame.pop_back();
    return frame;
}

Bytes repeated(std::size_t n, UInt8 b) { return Bytes(n, b); }

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST(COBS, StuffedForms) {
    struct Case {
        const char* what;
        Bytes record;
        Bytes stuffed;
    };
    // The stuffed form covers the record plus one implied zero at its end, which decoding drops.
    // So one zero becomes 0xE0, the code for two zeros, and 15 zeros take 0xDF for themselves and
    // 0x01 for the implied one. Code 0x02 means one data byte and a zero, 0xE1 one data byte and
    // two zeros, and 0xD0 means 207 data bytes with no zero after them.
    const Case cases[] = {
        {"empty record", {}, {0x01}},
        {"one zero", {0x00}, {0xE0}},
        {"two zeros then data", {0x00, 0x00, 0x41}, {0xE0, 0x02, 0x41}},
        {"three zeros then data", {0x00, 0x00, 0x00, 0x41}, {0xD3, 0x02, 0x41}},
        {"zero then data", {0x00, 0x41}, {0x01, 0x02, 0x41}},
        {"data then zero", {0x41, 0x00}, {0xE1, 0x41}},
        {"data, zero, data", {0x41, 0x00, 0x42}, {0x02, 0x41, 0x02, 0x42}},
        {"207 data bytes", repeated(207, 0x41), join({{0xD0}, repeated(207, 0x41), {0x01}})},
        {"15 zeros", repeated(15, 0), {0xDF, 0x01}},
        {"16 zeros", repeated(16, 0), {0xDF, 0xE0}},
        {"31 data bytes and a zero", join({repeated(31, 7), {0}}), join({{0x20}, repeated(31, 7), {0x01}})},
        {"30 data bytes and two zeros", join({repeated(30, 7), {0, 0}}), join({{0xFE}, repeated(30, 7), {0x01}})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stuffed(c.record), c.stuffed) << c.what;
        EXPECT_EQ(cobsunframe(cobsframe(c.record)), c.record) << c.what;
    }
}

Bytes randomrecord(std::mt19937& random, std::size_t length) {
    // Mostly zeros and a few other values, so that pairs, runs and long data
    // blocks all occur.
    Bytes record(length);
    std::uniform_int_distribution<int> pick(0, 9);
    for (UInt8& b : record) {
        int r = pick(random);
        // Picks 0 to 3 give a zero, 4 to 7 a non-zero byte, and 8 or 9 any byte, zero included.
        b = r < 4 ? 0 : r < 8 ? UInt8(1 + random() % 255) : UInt8(random());
    }
    return record;
}

TEST(COBS, RandomRecordsRoundTripWithoutZerosInside) {
    std::mt19937 random(2002);
    for (int i = 0; i < 300; ++i) {
        Bytes record = randomrecord(random, random() % 700);
        if (i % 3 == 0)  // long non-zero stretches
            for (UInt8& b : record) b = b ? b : 0x55;
        Bytes frame = cobsframe(record);
        // cobsmaxsize does not count the closing zero, hence the + 1.
        ASSERT_LE(frame.size(), cobsmaxsize(record.size()) + 1);
        for (std::size_t k = 0; k + 1 < frame.size(); ++k) ASSERT_NE(frame[k], 0);
        ASSERT_EQ(cobsunframe(frame), record);
    }
}

TEST(COBS, EncodingInChunksContinuesTheFrame) {
    std::mt19937 random(7);
    for (int i = 0; i < 50; ++i) {
        Bytes record = randomrecord(random, 1 + random() % 500);
        Bytes out(cobsmaxsize(record.size()));
        UInt8* at = out.data();
        // A null code pointer starts a new frame. After that, at and code must be handed on
        // unchanged, because a later chunk may extend the block an earlier one began.
        UInt8* code = nullptr;
        for (std::size_t k = 0; k < record.size();) {
            UInt32 n = UInt32(std::min<std::size_t>(1 + random() % 5, record.size() - k));
            COBSEncode(record.data() + k, n, &at, &code);
            k += n;
        }
        out.resize(std::size_t(at - out.data()));
        EXPECT_EQ(out, stuffed(record));
    }
}

TEST(COBS, DecodingByteByByteWithAStateWord) {
    std::mt19937 random(11);
    for (int i = 0; i < 100; ++i) {
        Bytes record = randomrecord(random, random() % 600);
        Bytes frame = cobsframe(record);
        // One input byte per call, and an output that grows one byte at a time.
        Bytes out(record.size() + 16);
        const UInt8* in = frame.data();
        UInt8* at = out.data();
        UInt16 state = 0;
        int done = 0;
        int calls = 0;
        // Output may still be pending when the input is used up, so the loop goes on with an input
        // count of 0 until done is set. The limit on calls stops a decoder that makes no progress.
        while (!done) {
            ASSERT_NE(in, nullptr);
            ASSERT_LT(calls++, 10000);
            UInt32 inputcount = in < frame.data() + frame.size() ? 1 : 0;
            UInt32 room = UInt32(std::min<std::ptrdiff_t>(1, out.data() + out.size() - at));
            done = COBSDecode(&in, inputcount, &at, room, &state);
        }
        EXPECT_EQ(state, 0);
        EXPECT_EQ(in, frame.data() + frame.size());
        EXPECT_EQ(Bytes(out.data(), at), record);
    }
}

TEST(COBS, OutputFullOrInputShortReturnsAndResumes) {
    Bytes record = join({repeated(5, 0x41), repeated(9, 0), {0x42}});
    Bytes frame = cobsframe(record);
    Bytes out(record.size());
    const UInt8* in = frame.data();
    UInt8* at = out.data();
    UInt16 state = 0;
    // Room for three bytes only: stops with the rest pending.
    EXPECT_EQ(COBSDecode(&in, UInt32(frame.size()), &at, 3, &state), 0);
    EXPECT_EQ(at, out.data() + 3);
    EXPECT_NE(state, 0);
    UInt32 left = UInt32(frame.data() + frame.size() - in);
    // The record has 5 + 9 + 1 = 15 bytes, so exactly 12 places are left for the 12 missing bytes:
    // the implied zero must not need one.
    EXPECT_EQ(COBSDecode(&in, left, &at, UInt32(out.data() + out.size() - at), &state), 1);
    EXPECT_EQ(out, record);
}

TEST(COBS, InvalidCodesNullTheInput) {
    for (UInt8 bad : {0xD1, 0xD2, 0xFF}) {
        Bytes stream = {0x02, 0x41, bad, 0x41, 0x00};
        Bytes out(16);
        const UInt8* in = stream.data();
        UInt8* at = out.data();
        EXPECT_EQ(COBSDecode(&in, UInt32(stream.size()), &at, UInt32(out.size()), nullptr), 0);
        EXPECT_EQ(in, nullptr) << int(bad);
        EXPECT_FALSE(cobsunframe(stream).has_value());
    }
    // A frame without its end is not a record either.
    EXPECT_FALSE(cobsunframe(Bytes{0x03, 0x41}).has_value());
}

} // namespace
