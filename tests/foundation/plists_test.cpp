// Property lists turned into their text form: binary lists are rewritten,
// text lists stay, and damaged lists leave the handle as it was.
#include "foundation/plists.h"
#include "platform/memory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using bytes = std::vector<unsigned char>;

// A binary list of the objects (each its encoded bytes), the top object
// first, with one-byte offsets and references.
bytes binarylist(const std::vector<bytes>& objects, int top = 0) {
    bytes b = {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    std::vector<unsigned char> offsets;
    for (const bytes& o : objects) {
        // The offset is noted before the object is appended, so it is the object's first byte.
        // With one-byte offsets, everything up to the table must stay below 256 bytes; the first
        // object is at 8, right after the signature.
        offsets.push_back(UInt8(b.size()));
        b.insert(b.end(), o.begin(), o.end());
    }
    const std::size_t table = b.size();
    b.insert(b.end(), offsets.begin(), offsets.end());
    // The list ends with a 32-byte trailer. Bytes 6 and 7 give the sizes of an offset and a
    // reference. The object count, top object and table position follow as eight-byte numbers with
    // the high byte first, so setting their last bytes (15, 23 and 31) is enough for values below
    // 256.
    bytes trailer(32, 0);
    trailer[6] = 1;
    trailer[7] = 1;
    trailer[15] = UInt8(objects.size());
    trailer[23] = UInt8(top);
    trailer[31] = UInt8(table);
    b.insert(b.end(), trailer.begin(), trailer.end());
    return b;
}

bytes ascii(const std::string& s) {
    bytes b(s.size() + 1);
    // The marker's high half, 5, means an ASCII string and its low half holds the length: "name"
    // starts with 0x54. This works up to 14 characters, as a low half of 15 says that the length
    // follows in a separate integer.
    b[0] = UInt8(0x50 | s.size());
    for (std::size_t i = 0; i < s.size(); ++i) b[i + 1] = UInt8(s[i]);
    return b;
}

// Result of one conversion: the error, the handle's bytes afterwards and the length reported. The
// text is filled in on failure too, so a test can check that the input survived.
struct converted {
    OSErr err;
    std::string text;
    Size length;
};

converted convert(const bytes& in) {
    Handle h{};
    EXPECT_EQ(PtrToHand(in.data(), &h, Size(in.size())), noErr);
    Size length = -1;
    // Braced initializers run from left to right, so the conversion has already set length when
    // the last one copies it. With parentheses or another field order, the -1 could be copied
    // instead.
    converted out{convertbinaryplist(h, &length), {}, length};
    // The same handle is read back, as the conversion works in place.
    out.text.assign(reinterpret_cast<const char*>(derefread(h)), std::size_t(GetHandleSize(h)));
    DisposeHandle(h);
    return out;
}

const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";

TEST(PropertyLists, BinaryListsBecomeText) {
    // {"name": "A<B", "n": 5, "list": [true, 1.5, "é"], "raw": <01 02 03>}
    const std::vector<bytes> objects = {
        {0xD4, 1, 3, 5, 10, 2, 4, 6, 11},          // 0 dict
        ascii("name"),                              // 1
        ascii("A<B"),                               // 2
        ascii("n"),                                 // 3
        {0x10, 5},                                  // 4
        ascii("list"),                              // 5
        {0xA3, 7, 8, 9},                            // 6
        {0x09},                                     // 7
        {0x23, 0x3F, 0xF8, 0, 0, 0, 0, 0, 0},       // 8  1.5
        {0x61, 0x00, 0xE9},                         // 9  "é" as UTF-16
        ascii("raw"),                               // 10
        {0x43, 1, 2, 3},                            // 11
    };
    // The dictionary marker 0xD4 announces four pairs: first all the key references (1, 3, 5, 10),
    // then all the value references (2, 4, 6, 11). The text must pair them up again as name with
    // "A<B", n with 5, and so on.
    const converted c = convert(binarylist(objects));
    ASSERT_EQ(c.err, noErr);
    EXPECT_EQ(c.text, head +
                          "<dict>\n"
                          "\t<key>name</key>\n\t<string>A&lt;B</string>\n"
                          "\t<key>n</key>\n\t<integer>5</integer>\n"
                          "\t<key>list</key>\n\t<array>\n\t\t<true/>\n\t\t<real>1.5</real>\n"
                          "\t\t<string>\xC3\xA9</string>\n\t</array>\n"
                          "\t<key>raw</key>\n\t<data>AQID</data>\n"
                          "</dict>\n</plist>\n");
    // The reported length is the size of the new text, not of the binary input.
    EXPECT_EQ(c.length, Size(c.text.size()));
}

TEST(PropertyLists, TextListsStayAndOtherDataIsRefused) {
    const std::string xml = head + "<string>x</string>\n</plist>\n";
    // Input that is already text counts as success and must come back byte for byte.
    const converted same = convert(bytes(xml.begin(), xml.end()));
    EXPECT_EQ(same.err, noErr);
    EXPECT_EQ(same.text, xml);

    // A valid list, so the missing last byte is the only thing wrong in the "cut trailer" row.
    const bytes good = binarylist({ascii("ok")});
    // Each row breaks one rule. 0xA1 0 is an array whose only element is itself and would recurse
    // without end. 0x5E claims 14 characters where one follows; the rest would come from the
    // offset table and trailer, still inside the handle, so checking against the handle's end is
    // not enough. 0x4F 0x13 reads its count from eight bytes of FF, which is -1 if signed and huge
    // if not.
    struct row {
        const char* what;
        bytes data;
    } rows[] = {
        {"empty", {}},
        {"plain text", {'h', 'e', 'l', 'l', 'o'}},
        {"header only", {'b', 'p', 'l', 'i', 's', 't', '0', '0'}},
        {"cut trailer", bytes(good.begin(), good.end() - 1)},
        {"array holding itself", binarylist({{0xA1, 0}})},
        {"reference past the objects", binarylist({{0xA1, 7}})},
        {"string longer than the data", binarylist({{0x5E, 'a'}})},
        {"key that is no string", binarylist({{0xD1, 1, 1}, {0x10, 1}})},
        {"integer count past the end", binarylist({{0x4F, 0x13, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}})},
    };
    for (const row& r : rows) {
        const converted c = convert(r.data);
        EXPECT_EQ(c.err, -1852) << r.what;
        // A refused list must leave its bytes exactly as they were, so a half-finished conversion
        // must not reach the handle.
        EXPECT_EQ(c.text, std::string(r.data.begin(), r.data.end())) << r.what;
    }
}

TEST(PropertyLists, SharedReferencesAreNotCycles) {
    // [x, x] where x is the same string: written twice, not refused.
    const converted c = convert(binarylist({{0xA2, 1, 1}, ascii("x")}));
    // A check that refused each object met a second time would fail here. Only an object reached
    // again while it is still being written forms a cycle.
    ASSERT_EQ(c.err, noErr);
    EXPECT_EQ(c.text, head + "<array>\n\t<string>x</string>\n\t<string>x</string>\n</array>\n</plist>\n");
}

TEST(PropertyLists, DamagedBytesNeverReadOutsideTheList) {
    // Every byte of a good list set to each of a few values: the conversion
    // either refuses or gives text, and never reads past the data (the
    // sanitizer build watches that).
    const bytes good = binarylist({{0xD1, 1, 2}, ascii("key"), {0xA2, 3, 3}, {0x5F, 0x10, 3, 'a', 'b', 'c'}});
    // The list combines a dictionary, an array with a shared element and a string whose length
    // sits in a separate integer, so the damage reaches references, counts, markers, offsets and
    // the trailer.
    for (std::size_t i = 0; i < good.size(); ++i)
        for (UInt8 v : {UInt8(0x00), UInt8(0x01), UInt8(0x0F), UInt8(0x7F), UInt8(0xD1), UInt8(0xFF)}) {
            // Copied afresh each time, so exactly one byte is altered and failures don't add up.
            bytes damaged = good;
            damaged[i] = v;
            const converted c = convert(damaged);
            if (c.err == noErr) {
                // Success is allowed, since changing a letter inside a string still leaves a valid
                // list. The exact text can't be predicted here, so only its fixed opening is
                // compared.
                EXPECT_EQ(c.text.compare(0, head.size(), head), 0) << i;
            } else {
                EXPECT_EQ(c.err, -1852) << i;
            }
        }
}

} // namespace
