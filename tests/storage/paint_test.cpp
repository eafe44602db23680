/*
 * Checks the row-wise compression of byte-per-pixel colour images and 1-bit images, both against
 * exact streams and by round trips. The helpers packed and unpacked copy byte vectors into
 * handles, call the functions of the chosen variant and copy the result back. packed also writes
 * the source back to its image argument, so an image has to be packed before it is compared with
 * its decoded stream. Other tests call the row coders directly, feed damaged streams to the
 * decoder or ask for images too large to hold.
 */
#include "storage/paint.h"

#include "platform/memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

using bytes = std::vector<UInt8>;

Handle handleof(const bytes& b) {
    Handle h = NewHandle(Size(b.size()));
    // An empty vector may return a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!b.empty()) std::memcpy(deref(h), b.data(), b.size());
    return h;
}

bytes bytesof(Handle h) {
    const UInt8* p = deref(h);
    return p ? bytes(p, p + GetHandleSize(h)) : bytes{};
}

// The corner is away from the origin, so sizes must come from differences of the edges: rectof(2,
// 16) is 10, 20, 12, 36. Rows plus 10 and width plus 20 have to fit in 16 bits.
Rect rectof(int rows, int width) { return Rect{10, 20, SInt16(10 + rows), SInt16(20 + width)}; }

enum variant { colour, mono };

// image goes in as the source and comes out as the packer left it, so the caller's vector changes.
bytes packed(variant v, const Rect& r, bytes& image) {
    HandleGuard source(handleof(image));
    HandleGuard out(v == colour ? packcolor(r, source.get()) : packimage(r, source.get()));
    EXPECT_TRUE(out);
    image = bytesof(source.get());  // packing clears the padding of the source
    return bytesof(out.get());
}

bytes unpacked(variant v, const Rect& r, const bytes& stream) {
    HandleGuard in(handleof(stream));
    HandleGuard out(v == colour ? unpackcolor(r, in.get()) : unpackimage(r, in.get()));
    EXPECT_TRUE(out);
    return bytesof(out.get());
}

TEST(Paint, RowLengths) {
    struct {
        int width;
        Size colourbytes, monobytes;
    } cases[] = {{1, 4, 2}, {4, 4, 2}, {5, 8, 2}, {16, 16, 2}, {17, 20, 4}, {0, 0, 0}};
    // Colour rows are rounded up to 4 bytes and 1-bit rows to 2: a width of 17 takes 20 and 4
    // bytes, a width of 0 takes none.
    for (auto c : cases) {
        EXPECT_EQ(colorrowbytes(rectof(1, c.width)), c.colourbytes) << c.width;
        EXPECT_EQ(imagerowbytes(rectof(1, c.width)), c.monobytes) << c.width;
    }
}

TEST(Paint, DocumentedStreams) {
    // A white 1-bit image: one fill opcode, then a repeat byte for the other rows.
    bytes two(2 * 2, 0x00), ten(10 * 2, 0x00);
    // 16 fills the first row with zeros, and 0x80 plus a count repeats the opcode: 0x81 covers one
    // more row, 0x89 nine more.
    EXPECT_EQ(packed(mono, rectof(2, 16), two), (bytes{16, 0x81}));
    EXPECT_EQ(packed(mono, rectof(10, 16), ten), (bytes{16, 0x89}));

    // 129 rows of one opcode: the first row whole, 0xFF and the operands of
    // 127 rows, then the opcode again.
    bytes image;
    for (int row = 0; row < 129; ++row) image.insert(image.end(), 4, UInt8(row));
    // In colour, 16 takes the fill byte as operand. 0xFF is 0x80 plus 127, the highest count a
    // repeat byte holds, so the last of the 129 rows needs a new opcode.
    bytes expected{16, 0, 0xFF};
    for (int row = 1; row <= 127; ++row) expected.push_back(UInt8(row));
    expected.insert(expected.end(), {16, 128});
    EXPECT_EQ(packed(colour, rectof(129, 4), image), expected);

    // The other 1-bit fills and the byte fill.
    bytes fills = {0xFF, 0xFF, 0xAA, 0xAA, 0x55, 0x55, 0xDD, 0xDD, 0x77, 0x77, 0x22, 0x22, 0x88, 0x88, 0x13, 0x13};
    // Opcodes 17 to 23 stand for the seven fixed fills in this order and take no operand. 0x13 is
    // none of them, so it is written as 24 and the byte itself.
    EXPECT_EQ(packed(mono, rectof(8, 16), fills), (bytes{17, 18, 19, 20, 21, 22, 23, 24, 0x13}));
    bytes pair = {1, 2, 1, 2, 1, 2, 1, 2};
    EXPECT_EQ(packed(colour, rectof(1, 8), pair), (bytes{17, 1, 2}));
}

TEST(Paint, PaddingIsClearedBeforePacking) {
    // Width 5: rows of 8 bytes whose last three are padding.
    bytes image = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    bytes stream = packed(colour, rectof(2, 5), image);
    EXPECT_EQ(image, (bytes{1, 2, 3, 4, 5, 0, 0, 0, 9, 10, 11, 12, 13, 0, 0, 0}));
    EXPECT_EQ(unpacked(colour, rectof(2, 5), stream), image);

    // 1-bit width 12: the last four bits of each row.
    bytes mono1 = {0xFF, 0xFF, 0xAB, 0xCD};
    packed(mono, rectof(2, 12), mono1);
    EXPECT_EQ(mono1, (bytes{0xFF, 0xF0, 0xAB, 0xC0}));
}

TEST(Paint, RowIdenticalToOneThreeAboveIsOneByte) {
    bytes image;
    // The fourth row equals the first, three rows up. Values rising by 7 keep a plain fill or a
    // repeated pair from fitting, so the copy opcode, which is the distance itself, is left to
    // win.
    for (int base : {1, 40, 90, 1}) {
        for (int i = 0; i < 8; ++i) image.push_back(UInt8(base + i * 7));
    }
    bytes stream = packed(colour, rectof(4, 8), image);
    ASSERT_FALSE(stream.empty());
    EXPECT_EQ(stream.back(), 3);
    EXPECT_EQ(unpacked(colour, rectof(4, 8), stream), image);
}

TEST(Paint, ScoreTiesKeepThePreviousOpcode) {
    // Sixteen words: the row repeats one word but for its last; the row above
    // matches it everywhere but in its first and last word. Both scores are 26.
    const Size n = 32;
    bytes above(n), row(n);
    for (Size i = 0; i < n; i += 2) {
        row[i] = 3;
        row[i + 1] = 9;
    }
    row[30] = 4;
    above = row;
    above[0] = 77;
    above[31] = 78;
    // The two rows lie next to each other as in a real image, with first marking its start, where
    // looking at earlier rows has to stop.
    bytes image = above;
    image.insert(image.end(), row.begin(), row.end());
    ASSERT_EQ(corrhorx(row.data(), n), 26);
    ASSERT_EQ(corrverx(row.data(), above.data(), n), 26);
    bytes work(n), out(2 * n);
    const UInt8* first = image.data();
    const UInt8* second = image.data() + n;
    // With no previous opcode, given as -1, the tie goes to 18. When the row before used 19 or 27,
    // that opcode stays, which lets a repeat byte cover both rows.
    nextquick(work.data(), -1, second, first, out.data(), n);
    EXPECT_EQ(out[0], 18);
    nextquick(work.data(), 19, second, first, out.data(), n);
    EXPECT_EQ(out[0], 19);
    nextimage(work.data(), 27, second, first, out.data(), n);
    EXPECT_EQ(out[0], 27);
}

TEST(Paint, CodedLines) {
    // In a short code the high digit counts literals and the low digit the zeros before them: 0x12
    // 5 is two zeros and a 5. 0x88 announces eight literals, and 0x00 leaves the rest of the row
    // zero.
    struct {
        bytes difference;
        bytes code;
    } cases[] = {
        {bytes(8, 0), {0x00}},
        {{0, 0, 5, 0, 0, 0, 0, 7}, {0x12, 5, 0x14, 7}},
        {{1, 2, 3, 4, 5, 6, 7, 8}, {0x88, 1, 2, 3, 4, 5, 6, 7, 8}},
        {{4, 0, 0, 0}, {0x10, 4, 0x00}},
    };
    for (auto& c : cases) {
        bytes out(c.difference.size() * 2 + 4);
        Size n = Size(c.difference.size());
        out.resize(size_t(codelinex(c.difference.data(), out.data(), n)));
        EXPECT_EQ(out, c.code);
        // The row is filled with 0xEE so that zeros in the result must have been written by the
        // decoder. Its return value is the number of code bytes used, which tells where the next
        // row's code starts.
        bytes row(c.difference.size(), 0xEE);
        EXPECT_EQ(uncodelinex(c.code.data(), Size(c.code.size()), row.data(), n), Size(c.code.size()));
        EXPECT_EQ(row, c.difference);
    }
    // Zero runs of 16 or more and literal runs of 8 or more take the long form.
    bytes d(72, 0);
    // Long zero runs are 0xC0 plus the count: 0xD0 is 16 and 0xF5 is the 53 zeros from 17 to 69.
    // 0x81 is one literal, and 0x00 covers the last byte.
    d[16] = 9;
    d[70] = 1;
    bytes out(160);
    out.resize(size_t(codelinex(d.data(), out.data(), 72)));
    EXPECT_EQ(out, (bytes{0xD0, 0x81, 9, 0xF5, 0x81, 1, 0x00}));
    bytes far(72, 0);
    // Seventy zeros exceed the 63 that one code holds, so they are split into 0xFF for 63 and 0xC7
    // for 7.
    far[70] = 1;
    out.assign(160, 0);
    out.resize(size_t(codelinex(far.data(), out.data(), 72)));
    EXPECT_EQ(out, (bytes{0xFF, 0xC7, 0x81, 1, 0x00}));
}

TEST(Paint, DecodingDamagedStreamsStaysInsideTheImage) {
    // Rows the stream does not supply stay zero. In the case of the overlong literal run, six
    // literals of 1 meet a four-byte row: the running sum gives 1, 2, 3, 4, the two left over are
    // read and dropped, and 16, 3 still fills the second row.
    struct {
        const char* what;
        bytes stream;
        bytes image;  // two colour rows of four bytes
    } cases[] = {
        {"unknown opcode skipped, later rows move up", {30, 16, 7}, {7, 7, 7, 7, 0, 0, 0, 0}},
        {"copy from above the first row", {5, 16, 2}, {0, 0, 0, 0, 2, 2, 2, 2}},
        {"literal cut short", {0, 1, 2}, bytes(8, 0)},
        {"repeat before any opcode", {0x82, 16, 1}, {1, 1, 1, 1, 0, 0, 0, 0}},
        {"coded line running out", {18, 0x14}, bytes(8, 0)},
        {"literal run past the row end", {18, 0x86, 1, 1, 1, 1, 1, 1, 16, 3}, {1, 2, 3, 4, 3, 3, 3, 3}},
        {"difference from a row that is not there", {20, 0x40, 1, 2, 3, 4}, {1, 2, 3, 4, 0, 0, 0, 0}},
        {"empty stream", {}, bytes(8, 0)},
    };
    for (auto& c : cases) EXPECT_EQ(unpacked(colour, rectof(2, 4), c.stream), c.image) << c.what;
}

TEST(Paint, RefusesImagesItCannotHold) {
    HandleGuard small(NewHandle(10));
    EXPECT_FALSE(HandleGuard(packcolor(rectof(4, 8), small.get())));  // 32 bytes needed
    HandleGuard stream(handleof({17, 0xFF}));
    EXPECT_FALSE(HandleGuard(unpackcolor(Rect{-30000, -30000, 30000, 30000}, stream.get())));
    // The edges differ by 65535, more than 16 bits hold with a sign. At 8192 bytes a row the image
    // would take 536862720 bytes, which fits a signed 32-bit size and must be refused all the
    // same.
    EXPECT_FALSE(HandleGuard(unpackimage(Rect{-32768, -32768, 32767, 32767}, stream.get())));
    // An empty rectangle is an empty image.
    HandleGuard none(unpackcolor(Rect{5, 5, 5, 50}, stream.get()));
    // A null result means refusal, so an empty image has to be a real handle of size 0.
    ASSERT_TRUE(none);
    EXPECT_EQ(GetHandleSize(none.get()), 0);
}

// Rows made to reach every opcode: noise, fills, pairs, copies from up to 15
// rows above, small changes to the row above or two above, gradients.
bytes structured(std::mt19937& rng, Size rows, Size n) {
    bytes image(size_t(rows * n));
    for (Size r = 0; r < rows; ++r) {
        UInt8* row = image.data() + r * n;
        switch (rng() % 7) {
        case 0:
            for (Size i = 0; i < n; ++i) row[i] = UInt8(rng());
            break;
        case 1: {
            static const UInt8 fills[] = {0x00, 0xFF, 0xAA, 0x55, 0xDD, 0x77, 0x22, 0x88};
            std::memset(row, rng() % 3 ? fills[rng() % 8] : int(rng() % 256), size_t(n));
            break;
        }
        case 2:
            for (Size i = 0; i < n; ++i) row[i] = UInt8(i % 2 ? 0x3C : 0xC3);
            break;
        case 3:
            // When the distance reaches above the first row nothing is copied, and the row keeps
            // the zeros the vector started with.
            if (Size k = 1 + Size(rng() % 15); k <= r) std::memcpy(row, row - k * n, size_t(n));
            break;
        case 4:
        case 5:
            if (Size k = 1 + (rng() % 7 == 5); k <= r) {
                std::memcpy(row, row - k * n, size_t(n));
                // Changes up to three bytes. The XOR value is 1 to 255, so a single change always
                // alters its byte.
                for (int changes = int(rng() % 4); changes > 0; --changes) row[rng() % n] ^= UInt8(1 + rng() % 255);
            }
            break;
        default:
            // Runs of equal bytes, which difference well horizontally.
            for (Size i = 0; i < n;) {
                // Runs are 4 to 14 bytes long and even, cut off at the row's end.
                Size run = std::min<Size>(n - i, 4 + 2 * Size(rng() % 6));
                std::memset(row + i, int(rng() % 256), size_t(run));
                i += run;
            }
            break;
        }
    }
    return image;
}

TEST(Paint, RandomImagesRoundTrip) {
    // The fixed seed gives the same images on each run, so a failure can be repeated.
    std::mt19937 rng(1234);
    // 130 and 200 rows go beyond what one repeat byte covers, and widths such as 5, 17 and 33
    // leave padding to clear.
    const std::pair<int, int> sizes[] = {{1, 1}, {3, 5}, {40, 17}, {64, 64}, {130, 33}, {200, 100}, {7, 300}};
    for (auto [rows, width] : sizes) {
        for (variant v : {colour, mono}) {
            Rect r = rectof(rows, width);
            Size n = v == colour ? colorrowbytes(r) : imagerowbytes(r);
            for (int trial = 0; trial < 4; ++trial) {
                bytes image = structured(rng, rows, n);
                // Must run before the comparison: random rows have noise in their padding, and
                // packed replaces image with the cleared form the decoder returns.
                bytes stream = packed(v, r, image);
                EXPECT_EQ(unpacked(v, r, stream), image) << rows << "x" << width << " variant " << v;
            }
        }
    }
}

} // namespace
