/*
 * Exercises conversions between length-prefixed strings, relocatable text handles, platform
 * strings and script tokens. The tests build inputs with the testtext helpers, call one conversion
 * and compare both the error code and the resulting bytes. Much of the weight lies on the edges:
 * the 255-byte limit of a prefixed string, embedded and trailing NULs, null handles and exhausted
 * memory. Outputs are often preset to a recognisable wrong value, so that a test can tell whether
 * a failing call cleared them or left them alone. Handles made on the way belong to the test,
 * which disposes them.
 */
#include "foundation/texthand.h"

#include "foundation/atom.h"
#include "foundation/errors.h"
#include "foundation/tokens.h"
#include "platform/quickdraw.h"
#include "script/tokenizer.h"
#include "testtext.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testtext::make;
using testtext::MemoryLimit;
using testtext::PStr;
using testtext::str;
using testtext::text;

// INT32_MIN is the case to watch: its positive counterpart does not fit 32 bits, so negating first
// and then printing digits would fail.
TEST(TextHand, LongToString) {
    struct Case {
        SInt32 n;
        const char* expected;
    } cases[] = {{0, "0"}, {7, "7"}, {-42, "-42"}, {2147483647, "2147483647"},
                 {INT32_MIN, "-2147483648"}};
    for (const Case& c : cases) {
        PStr s;
        longtostring(c.n, s);
        EXPECT_EQ(s.str(), c.expected);
    }
}

TEST(TextHand, AppendingKeepsTheLimitOf255) {
    PStr dst(std::string(250, 'd'));
    // Room for 255 - 250 = 5 bytes is left, so the first five of the ten digits are taken and the
    // rest dropped.
    appendstring(PStr("0123456789"), dst);
    EXPECT_EQ(dst.str(), std::string(250, 'd') + "01234");

    PStr full(std::string(255, 'f'));
    // Like the C functions, pstrcat and pstrcpy return the destination, which is compared here as
    // a pointer. A full string stays as it is.
    EXPECT_EQ(pstrcat(full, PStr("x")), full.s);
    EXPECT_EQ(full.str(), std::string(255, 'f'));

    PStr a("ab");
    pstrcat(a, PStr(""));
    pstrcat(a, PStr("cd"));
    EXPECT_EQ(a.str(), "abcd");

    PStr copy;
    EXPECT_EQ(pstrcpy(copy, PStr("xyz")), copy.s);
    EXPECT_EQ(copy.str(), "xyz");
}

TEST(TextHand, AppendTruncateCutsTheMiddle) {
    // The repeating alphabet makes a wrong offset visible in the comparison below.
    std::string body;
    for (int i = 0; i < 1000; ++i) body += static_cast<char>('a' + i % 26);
    Handle h = make(body);
    PStr s("prefix");
    appendtruncatehandtostring(h, s);
    ASSERT_EQ(s.s[0], 255);
    // Of 255 bytes, 6 hold the prefix and 3 the ellipsis; the remaining 246 are split into 123
    // from the head and 123 from the tail.
    EXPECT_EQ(s.str(), "prefix" + body.substr(0, 123) + "..." + body.substr(1000 - 123));

    PStr fits("ab");
    Handle small = make("cdef");
    appendtruncatehandtostring(small, fits);
    EXPECT_EQ(fits.str(), "abcdef");

    // A string with no room for the ellipsis keeps only what fits.
    PStr nearlyfull(std::string(253, 'n'));
    // Two bytes are free, fewer than the three dots need, so the first two bytes of the text are
    // taken and no ellipsis is written.
    appendtruncatehandtostring(h, nearlyfull);
    EXPECT_EQ(nearlyfull.str(), std::string(253, 'n') + body.substr(0, 2));

    // Texts above 65535 bytes are measured whole.
    Handle big = make(std::string(70000, 'x') + "END");
    // The text has 70003 bytes. Held in 16 bits the length would become 4467 and the tail would be
    // taken from the middle. With an empty start, 126 + 3 + 126 bytes fill the string and the last
    // three are END.
    PStr b("");
    appendtruncatehandtostring(big, b);
    EXPECT_EQ(b.str().substr(252), "END");
    for (Handle x : {h, small, big}) DisposeHandle(x);
}

// NULs are removed from the end alone: "ab" with three NULs becomes "ab", while the NUL inside
// "a\0b" stays. Longer text is cut to 255 bytes, and a null handle gives an empty string without
// an error.
TEST(TextHand, HandToStringDropsTrailingNuls) {
    struct Case {
        std::string bytes;
        std::string expected;
    } cases[] = {
        {std::string(300, 'q'), std::string(255, 'q')},
        {std::string("ab\0\0\0", 5), "ab"},
        {std::string("\0\0\0", 3), ""},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        Handle h = make(c.bytes);
        // Starts with old contents, so that a result left unwritten would show.
        PStr s("junk");
        EXPECT_EQ(handtostring(h, s), 0);
        EXPECT_EQ(s.str(), c.expected);
        DisposeHandle(h);
    }
    PStr s("junk");
    EXPECT_EQ(handtostring(Handle(), s), 0);
    EXPECT_EQ(s.str(), "");
}

TEST(TextHand, StringListsAnswerEmptyForMissingItems) {
    EXPECT_EQ(resultstr(9999)[0], 0);
    EXPECT_EQ(upstrsrc(9999)[0], 0);
    // Compares the pointers, not the texts: results of both functions can be held at the same time
    // without one overwriting the other.
    EXPECT_NE(resultstr(1), upstrsrc(1));  // separate buffers
}

TEST(TextHand, IntoExistingHandles) {
    Handle h = make("old text");
    // The new text is shorter than the old, so the handle must shrink as well; leftover bytes
    // would show in the comparison.
    EXPECT_EQ(stringtohand(PStr("new"), h), 0);
    EXPECT_EQ(text(h), "new");
    EXPECT_EQ(stringandhand(PStr("er"), h), 0);
    EXPECT_EQ(stringandhand(PStr(""), h), 0);
    EXPECT_EQ(appendstringtohand(PStr("!"), h), 0);
    EXPECT_EQ(appendcharhand(h, '?'), 0);
    EXPECT_EQ(text(h), "newer!?");

    // A null destination is an error here, whereas the null source of handtohand below counts as
    // empty text and clears the destination.
    EXPECT_EQ(stringtohand(PStr("x"), Handle()), errnullhandle);
    EXPECT_EQ(stringandhand(PStr("x"), Handle()), errnullhandle);

    Handle src = make("source");
    EXPECT_EQ(handtohand(src, h), 0);
    EXPECT_EQ(text(h), "source");
    EXPECT_EQ(handtohand(Handle(), h), 0);
    EXPECT_EQ(text(h), "");
    DisposeHandle(src);
    DisposeHandle(h);
}

TEST(TextHand, NewHandles) {
    Handle h;
    EXPECT_EQ(stringtonewh(PStr("abc"), &h), 0);
    EXPECT_EQ(text(h), "abc");
    DisposeHandle(h);

    Handle src = make("copy me");
    EXPECT_EQ(handtonewh(src, &h), 0);
    EXPECT_EQ(text(h), "copy me");
    // The copy is a block of its own, so either handle can be disposed without harm to the other.
    EXPECT_NE(h, src);
    DisposeHandle(h);
    EXPECT_EQ(handtonewh(Handle(), &h), 0);
    EXPECT_EQ(text(h), "");
    DisposeHandle(h);

    // A count of zero gives a valid empty handle, not a null one.
    EXPECT_EQ(ptrtonewh("xyz", 0, &h), 0);
    EXPECT_EQ(text(h), "");
    DisposeHandle(h);

    // The "stop" forms add a carriage return and a NUL: seven bytes of "copy me" become nine.
    // appendstop does the same to the handle it is given, which is why src comes last.
    EXPECT_EQ(stringtonewstoph(PStr(""), &h), 0);
    EXPECT_EQ(text(h), std::string("\r\0", 2));
    DisposeHandle(h);
    EXPECT_EQ(handtonewstoph(src, &h), 0);
    EXPECT_EQ(text(h), std::string("copy me\r\0", 9));
    DisposeHandle(h);
    EXPECT_EQ(appendstop(src), noErr);
    EXPECT_EQ(text(src), std::string("copy me\r\0", 9));
    DisposeHandle(src);
}

TEST(TextHand, NewHandlesStayNullWhenMemoryIsShort) {
    // The source is made before the limit is set: its 5000 bytes would not fit into the 1000 that
    // remain afterwards.
    Handle src = make(std::string(5000, 's'));
    MemoryLimit limit(1000);
    // An invalid but non-null value, set again before each call, shows that a failure stores null,
    // so a caller that disposes or tests the handle does not meet a stale one.
    Handle h(0x12345u);
    EXPECT_EQ(handtonewh(src, &h), errnomemory);
    EXPECT_FALSE(h);
    h = Handle(0x12345u);
    EXPECT_EQ(handtonewstoph(src, &h), errnomemory);
    EXPECT_FALSE(h);
    h = Handle(0x12345u);
    EXPECT_EQ(ptrtonewh(deref(src), 5000, &h), errnomemory);
    EXPECT_FALSE(h);
    // An empty handle still fits under the limit; it is growing it to 5000 bytes that must fail.
    Handle small = NewHandle(0);
    ASSERT_TRUE(small);
    EXPECT_EQ(handtohand(src, small), errnomemory);
    EXPECT_EQ(doinsert(deref(src), 5000, small, 0, 0), errnomemory);
    DisposeHandle(small);
    DisposeHandle(src);
}

// At most one NUL goes: "ab" with two keeps one. A handle holding nothing but a single NUL is left
// alone, and a null handle is accepted.
TEST(TextHand, StripNullTerminator) {
    struct Case {
        std::string before, after;
    } cases[] = {
        {std::string("abc\0", 4), "abc"},
        {std::string("\0", 1), std::string("\0", 1)},
        {"", ""},
        {"abc", "abc"},
        {std::string("ab\0\0", 4), std::string("ab\0", 3)},
    };
    for (const Case& c : cases) {
        Handle h = make(c.before);
        stripnullterminator(h);
        EXPECT_EQ(text(h), c.after);
        DisposeHandle(h);
    }
    stripnullterminator(Handle());
}

// The bytes from start up to, but not including, end are replaced. In "abcdefg" the range 2 to 5
// is "cde", which leaves "abfg". Offsets are first brought within the text, so 10 to 20 on "abc"
// becomes an append at 3.
TEST(TextHand, DoInsertReplacesARange) {
    struct Case {
        const char* before;
        const char* insert;
        SInt32 count, start, end;
        const char* after;
    } cases[] = {
        {"abcdefg", "", 0, 2, 5, "abfg"},       // deletes three bytes
        {"abcdefg", "XY", 2, 3, 3, "abcXYdefg"}, // inserts without deleting
        {"abcdefg", "XY", 2, 0, 7, "XY"},        // replaces all
        {"abc", "XY", 2, 3, 3, "abcXY"},         // appends
        {"abc", "XY", -4, 1, 2, "ac"},           // a negative count inserts nothing
        {"abc", "XY", 2, 10, 20, "abcXY"},       // offsets past the end stay at the end
        {"abc", "XY", 2, 2, 1, "abXYc"},         // end before start deletes nothing
    };
    for (const Case& c : cases) {
        Handle h = make(c.before);
        EXPECT_EQ(doinsert(c.insert, c.count, h, c.start, c.end), 0);
        EXPECT_EQ(text(h), c.after) << c.before << " " << c.start << "-" << c.end;
        DisposeHandle(h);
    }
    // Inserting a handle's own bytes into it, while it grows and may move.
    Handle h = make("0123456789");
    // The source points into the block that is about to grow, so a pointer kept across a move
    // would be stale. Five bytes from offset 2, "23456", go in at 8: "01234567", then "23456",
    // then "89".
    EXPECT_EQ(doinsert(deref(h) + 2, 5, h, 8, 8), 0);
    EXPECT_EQ(text(h), "012345672345689");
    EXPECT_EQ(doinsert("x", 1, Handle(), 0, 0), errnullhandle);
    DisposeHandle(h);
}

TEST(TextHand, PlatformStringsToHandles) {
    // The two UTF-8 bytes of the accented e become the single Mac Roman byte 0x8E, so the handle
    // holds four bytes, or five with the NUL that cfstrtonewnullh adds.
    CFStringRef s = CFStringCreateWithCString(nullptr, "Caf\xC3\xA9", kCFStringEncodingUTF8);
    Handle h;
    EXPECT_EQ(cfstrtonewh(s, &h), 0);
    EXPECT_EQ(text(h), "Caf\x8E");
    DisposeHandle(h);
    EXPECT_EQ(cfstrtonewnullh(s, &h), 0);
    EXPECT_EQ(text(h), std::string("Caf\x8E\0", 5));
    DisposeHandle(h);
    Handle into = make("previous contents");
    EXPECT_EQ(cfstrtohand(s, into), 0);
    EXPECT_EQ(text(into), "Caf\x8E");
    // A null string leaves the destination as it was, unlike handtohand, which empties it. A null
    // destination is no error here either.
    EXPECT_EQ(cfstrtohand(nullptr, into), 0);
    EXPECT_EQ(text(into), "Caf\x8E");
    EXPECT_EQ(cfstrtohand(s, Handle()), 0);
    CFRelease(s);

    // The forms that make a handle still make one for a null string: empty, or holding just the
    // closing NUL.
    EXPECT_EQ(cfstrtonewh(nullptr, &h), 0);
    EXPECT_EQ(text(h), "");
    DisposeHandle(h);
    EXPECT_EQ(cfstrtonewnullh(nullptr, &h), 0);
    EXPECT_EQ(text(h), std::string("\0", 1));
    DisposeHandle(h);

    // A character that Mac Roman lacks (a Greek small alpha).
    CFStringRef greek = CFStringCreateWithCString(nullptr, "x\xCE\xB1", kCFStringEncodingUTF8);
    h = Handle(0x12345u);
    // A character that cannot be converted fails the whole call; the leading x is not delivered,
    // and the output handle becomes null.
    EXPECT_EQ(cfstrtonewh(greek, &h), errnotmacroman);
    EXPECT_FALSE(h);
    EXPECT_EQ(cfstrtohand(greek, into), errnotmacroman);
    CFRelease(greek);
    DisposeHandle(into);

    CFMutableStringRef m = CFStringCreateMutableWithCString(nullptr, "ab", kCFStringEncodingASCII);
    CFStringAppendCString(m, "cd", kCFStringEncodingASCII);
    EXPECT_EQ(CFStringGetLength(m), 4);
    CFRelease(m);
    m = CFStringCreateMutableWithBytes(nullptr, reinterpret_cast<const UInt8*>("\x8E"), 1,
                                       kCFStringEncodingMacRoman);
    // Mac Roman 0x8E must arrive as the Unicode value U+00E9, the reverse of the conversion above.
    EXPECT_EQ(CFStringGetCharacterAtIndex(m, 0), 0x00E9);
    CFRelease(m);
    // The byte 0xFF cannot occur in UTF-8, so no string is made.
    EXPECT_EQ(CFStringCreateMutableWithCString(nullptr, "\xFF", kCFStringEncodingUTF8), nullptr);
}

// A colon within the given length makes a path; slashes do not count. With length 4 "Disk:File"
// ends just before its colon, and with length 0 not even a leading colon is read.
TEST(TextHand, PathTests) {
    EXPECT_EQ(textispath(reinterpret_cast<const UInt8*>("Disk:File"), 9), 1);
    EXPECT_EQ(textispath(reinterpret_cast<const UInt8*>("Disk:File"), 4), 0);
    EXPECT_EQ(textispath(reinterpret_cast<const UInt8*>(":"), 0), 0);
    EXPECT_EQ(cstringispath("a:b"), 1);
    EXPECT_EQ(cstringispath("/usr/bin"), 0);
    EXPECT_EQ(cstringispath(""), 0);
}

// Answers 0 for no number, 1 for a whole number and 2 for one with a separator. Blanks around the
// number are skipped, but not inside it. At least one digit is needed, so "5." and "-.5" pass
// while "." and "-." do not.
TEST(TextHand, StringIsNumber) {
    setdecimalseparator('.');
    struct Case {
        const char* text;
        SInt16 expected;
    } cases[] = {
        {"", 0},       {"   ", 0},      {"-", 0},   {".", 0},   {"-.5", 2},   {"12", 1},
        {" -1.5 ", 2}, {"1.2.3", 0},    {"1 2", 0}, {"1e5", 0}, {"007", 1},   {"+5", 0},
        {"5.", 2},     {"--5", 0},      {"-.", 0},  {"1,5", 0}, {"  42  ", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(stringisnumber(PStr(c.text)), c.expected) << c.text;

    setdecimalseparator(',');
    EXPECT_EQ(stringisnumber(PStr("1,5")), 2);
    // With a comma as separator the point is still accepted, but not both in one number. With a
    // point set, as in the table above, "1,5" is refused.
    EXPECT_EQ(stringisnumber(PStr("1.5")), 2);
    EXPECT_EQ(stringisnumber(PStr(",")), 0);
    EXPECT_EQ(stringisnumber(PStr("1,5.0")), 0);
    // The separator outlives the call, so it goes back to the point for the tests that follow.
    setdecimalseparator('.');
}

TEST(TextHand, StringToBool) {
    struct Case {
        const char* text;
        SInt16 error;
        UInt16 value;
    } cases[] = {
        {"true", 0, 1},   {"TRUE", 0, 1},   {"False", 0, 0},  {" true", errnotboolean, 9},
        {"1", errnotboolean, 9}, {"yes", errnotboolean, 9}, {"", errnotboolean, 9},
        {"truer", errnotboolean, 9},
    };
    for (const Case& c : cases) {
        // The value 9 is no possible answer, so finding it afterwards shows that an error leaves
        // the output untouched.
        UInt16 out = 9;
        EXPECT_EQ(stringtobool(PStr(c.text), &out), c.error) << c.text;
        EXPECT_EQ(out, c.value) << c.text;
    }
}

TEST(TextHand, RectanglesAndPoints) {
    Rect r{1, 1, 1, 1};
    EXPECT_EQ(textorect("10,20,110,220", &r), 1);
    // The text gives left, top, right, bottom, whereas Rect is initialised as top, left, bottom,
    // right; hence the swapped pairs.
    EXPECT_EQ(r, (Rect{20, 10, 220, 110}));
    EXPECT_EQ(textorect("10,20,110", &r), 0);
    // A failure clears the rectangle instead of keeping the earlier result. Textual surplus is
    // harmless: the fifth field further down is ignored.
    EXPECT_EQ(r, Rect{});
    EXPECT_EQ(textorect("1,2,3", &r), 0);  // too short
    EXPECT_EQ(textorect(" -5, 6,7,8,99", &r), 1);
    EXPECT_EQ(r, (Rect{6, -5, 8, 7}));
    EXPECT_EQ(textorect("a,b,c,d,e", &r), 1);  // fields without digits read as 0
    EXPECT_EQ(r, Rect{});

    Point p{1, 1};
    EXPECT_EQ(textopoint("12,-5", &p), 1);
    EXPECT_EQ(p.h, 12);
    EXPECT_EQ(p.v, -5);
    EXPECT_EQ(textopoint("12", &p), 0);
    EXPECT_EQ(p, Point{});
    // Long enough for a point but without a comma, so it fails and the point is cleared like the
    // rectangle.
    EXPECT_EQ(textopoint("1234", &p), 0);
    EXPECT_EQ(p, Point{});
}

// The %ld conversion must store 32 bits, as the variables are SInt32; the C library's own would
// write a long, which is 64 bits on this kind of host. The result counts the stored values, so
// "1:2:x:4" stops at x with 2. A conversion it does not know, or a lone percent sign, gives -1.
TEST(TextHand, Sscanf) {
    SInt32 a = 0, b = 0, c = 0, d = 0;
    EXPECT_EQ(Sscanf("1:2:x:4", "%ld:%ld:%ld:%ld", &a, &b, &c, &d), 2);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(Sscanf("10 -20\t30  40", "%ld%ld%ld%ld", &a, &b, &c, &d), 4);
    EXPECT_EQ(b, -20);
    EXPECT_EQ(d, 40);
    EXPECT_EQ(Sscanf("5 6", "%d %d", &a, &b), 2);
    EXPECT_EQ(Sscanf("5", "%s", &a), -1);
    EXPECT_EQ(Sscanf("5", "%", &a), -1);
    EXPECT_EQ(Sscanf("5", ""), 0);
    EXPECT_EQ(Sscanf("5 ", "%d %d", &a, &b), 1);  // the source ends while blanks are skipped
}

// The position in the table is the code asked for; a code far outside it falls back to 1.
TEST(TextHand, BytesPerChar) {
    const int expected[] = {2, 1, 1, 4, 2, 2, 4, 4, 1, 1};
    for (UInt32 code = 0; code < 10; ++code) EXPECT_EQ(bytesperchar(code), expected[code]);
    EXPECT_EQ(bytesperchar(0xFFFFFFFF), 1);
}

TEST(TextHand, FixTextReadsTheTailOfShortStyles) {
    GrafPtr saved;
    GetPort(&saved);
    GWorldPtr world;
    Rect bounds{0, 0, 2, 2};
    // A tiny offscreen world serves as the current port, so the style changes do not touch the
    // port in use before.
    ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
    SetPort(world);
    // alignment, line height, font, size, style, colour
    SInt16 tail[7] = {0, -1, 22, 14, 3, 0, 0};
    Handle h = NewHandle(14);
    std::memcpy(deref(h), tail, 14);
    fixtext(h);
    EXPECT_EQ(GetPortTextFont(world), 22);
    EXPECT_EQ(GetPortTextSize(world), 14);
    EXPECT_EQ(GetPortTextFace(world), 3);

    // Larger texts carry their own runs; shorter ones have no tail.
    SetHandleSize(h, 17);
    // If the tail were applied now, the font would become 99; the checks for 22 show that neither
    // the 17-byte nor the 13-byte handle changes it.
    tail[2] = 99;
    // Puts the style into the last 14 of the 17 bytes, where a reader going by the end of the
    // handle would find it.
    std::memcpy(deref(h) + 3, tail, 14);
    fixtext(h);
    EXPECT_EQ(GetPortTextFont(world), 22);
    SetHandleSize(h, 13);
    fixtext(h);
    EXPECT_EQ(GetPortTextFont(world), 22);
    DisposeHandle(h);
    // The old port is made current again before the world is disposed, so the current port does
    // not refer to freed memory.
    SetPort(saved);
    DisposeGWorld(world);
}

} // namespace

namespace {

// Builds a token over a stretch of the script. A link of -1 marks it as not tied to anything;
// cached, when given, is a length-prefixed string.
atom tokenat(std::int32_t offset, std::uint16_t length, unsigned char* cached = nullptr) {
    atom a{};
    a.token = 4;
    a.length = length;
    a.link = -1;
    a.offset = offset;
    a.string = cached;
    return a;
}

TEST(TextHand, TokenTexts) {
    // Offsets used below: put at 0, the quoted abc at 4 to 8, the empty pair of quotes at 17 and
    // 18, and the unclosed quote at 20.
    const auto* script = reinterpret_cast<const UInt8*>("put \"abc\" into x \"\" \"open");
    Handle h;
    atom word = tokenat(0, 3);
    EXPECT_EQ(atomtonewh(&word, script, &h), 0);
    EXPECT_EQ(text(h), "put");
    DisposeHandle(h);
    PStr cached("cached");
    // When a token carries its own string, that string wins over the script bytes at its offset.
    atom withstring = tokenat(0, 3, cached.s);
    EXPECT_EQ(atomtonewh(&withstring, script, &h), 0);
    EXPECT_EQ(text(h), "cached");
    DisposeHandle(h);

    // The token's length includes both quotes, five bytes for three letters, and quotetonewh drops
    // them. A length of 2 is therefore a valid empty text.
    atom quoted = tokenat(4, 5);
    EXPECT_EQ(quotetonewh(&quoted, script, &h), 0);
    EXPECT_EQ(text(h), "abc");
    DisposeHandle(h);
    atom empty = tokenat(17, 2);
    EXPECT_EQ(quotetonewh(&empty, script, &h), 0);
    EXPECT_EQ(text(h), "");
    DisposeHandle(h);
    atom open = tokenat(20, 5);  // a quote and four letters, no closing quote
    h = Handle(0x12345u);
    EXPECT_EQ(quotetonewh(&open, script, &h), errnoclosequote);
    EXPECT_FALSE(h);
    // A single quote must not pass as both the opening and the closing one, although the first and
    // last bytes of the token are the same quote.
    atom lone = tokenat(20, 1);
    EXPECT_EQ(quotetonewh(&lone, script, &h), errnoclosequote);
}

TEST(TextHand, TokenizeMakesAStopHandle) {
    Handle script = make("put 1 into x");
    Handle atoms;
    EXPECT_EQ(tokenize(script, &atoms), 0);
    // tokenize changes the script handle itself: the 12 bytes gain a carriage return and a NUL.
    EXPECT_EQ(text(script), std::string("put 1 into x\r\0", 14));
    ASSERT_TRUE(atoms);
    Size count = GetHandleSize(atoms) / Size(sizeof(atom));
    ASSERT_GE(count, 2);
    // The pointer is good while the handle is neither resized nor disposed; nothing between here
    // and the last check does so.
    const atom* list = derefas<atom>(atoms);
    EXPECT_EQ(list[1].token, tknumber);
    // The list closes with an end-of-text token, so a reader can stop there without knowing the
    // count.
    EXPECT_EQ(list[count - 1].token, tkendoftext);
    DisposeHandle(atoms);
    DisposeHandle(script);
    atoms = Handle(0x12345u);
    EXPECT_EQ(tokenize(Handle(), &atoms), errnullhandle);
    EXPECT_FALSE(atoms);
}

} // namespace
