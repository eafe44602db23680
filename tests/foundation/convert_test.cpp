/*
 * Checks the conversions between numbers, booleans, text and handles, and those of the fred, a
 * value that holds one of several forms and records which in its format field. Tables of cases
 * pair an input with the expected error code and result. Some fred conversions change the value in
 * place, so the tests also look at the fred afterwards. Results depend on two shared settings, the
 * decimal separator and the number format, which the fixture sets before each test.
 */
#include "foundation/convert.h"

#include "foundation/errors.h"
#include "foundation/numformat.h"
#include "foundation/texthand.h"
#include "state/mainglobals.h"
#include "testtext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

namespace {

using testtext::make;
using testtext::MemoryLimit;
using testtext::PStr;
using testtext::str;
using testtext::text;

class Convert : public ::testing::Test {
protected:
    void SetUp() override {
        setdecimalseparator('.');
        initformat();
    }
    // NumberText ends with a comma as the separator. The setting is shared, so putting the point
    // back keeps it from reaching tests outside this fixture.
    void TearDown() override { setdecimalseparator('.'); }
};

fred inlinetext(const std::string& s) {
    fred f{};
    stringtonewfred(PStr(s), &f);
    return f;
}

// The handle is disposed at once, so the fred must hold its own copy of the bytes and not h
// itself. The caller releases that copy with disposfred.
fred handletext(const std::string& s) {
    fred f{};
    Handle h = make(s);
    EXPECT_EQ(handtonewfred(h, &f), 0);
    DisposeHandle(h);
    return f;
}

// Blanks around a number are allowed, blanks inside it are not, and empty text counts as 0. The
// accepted range is symmetric: "-2147483648" is refused although the value fits an SInt32.
TEST_F(Convert, IntegerText) {
    struct Case {
        const char* text;
        SInt16 error;
        SInt32 value;
    } cases[] = {
        {"", 0, 0},
        {" 42 ", 0, 42},
        {"007", 0, 7},
        {"-0", 0, 0},
        {"-17", 0, -17},
        {"2147483647", 0, 2147483647},
        {"-2147483647", 0, -2147483647},
        {"2147483648", errnotinteger, 0},
        {"-2147483648", errnotinteger, 0},
        {"99999999999", errnotinteger, 0},
        {"4 2", errnotinteger, 0},
        {"+5", errnotinteger, 0},
        {"5.", errnotinteger, 0},
        {"1e3", errnotinteger, 0},
        {"abc", errnotinteger, 0},
    };
    for (const Case& c : cases) {
        SInt32 out = 12345;
        EXPECT_EQ(stringtolong(PStr(c.text), &out), c.error) << c.text;
        if (!c.error) {
            EXPECT_EQ(out, c.value) << c.text;
        }
    }
}

TEST_F(Convert, NumberText) {
    struct Case {
        const char* text;
        SInt16 error;
        double value;
    } cases[] = {
        {"", 0, 0.0},          {"5.", 0, 5.0},        {".5", 0, 0.5},
        {"-.5", 0, -0.5},      {" 3.25 ", 0, 3.25},   {"007.50", 0, 7.5},
        {".", errnotnumber, 0}, {"-", errnotnumber, 0}, {"1e5", errnotnumber, 0},
        {"+1", errnotnumber, 0}, {"1,5", errnotnumber, 0}, {"inf", errnotnumber, 0},
        {"0x10", errnotnumber, 0}, {"1.2.3", errnotnumber, 0},
    };
    for (const Case& c : cases) {
        // The loop compares out with value on errors too, so a failed conversion must store 0 over
        // the 99.
        double out = 99;
        EXPECT_EQ(stringtodouble(PStr(c.text), &out), c.error) << c.text;
        EXPECT_EQ(out, c.value) << c.text;
    }
    // With a comma as separator the point is still accepted, while with the point set the comma in
    // "1,5" was refused above.
    setdecimalseparator(',');
    double out = 0;
    EXPECT_EQ(stringtodouble(PStr("1,5"), &out), 0);
    EXPECT_EQ(out, 1.5);
    EXPECT_EQ(stringtodouble(PStr("1.5"), &out), 0);
    EXPECT_EQ(out, 1.5);
    EXPECT_EQ(stringtodouble(PStr(",25"), &out), 0);
    EXPECT_EQ(out, 0.25);
}

// Correctly rounded: the same double as the C library's conversion.
TEST_F(Convert, NumberTextAgreesWithStrtod) {
    std::mt19937 random(1105);
    std::uniform_int_distribution<int> digitcount(1, 40), digit(0, 9), pointat(0, 40);
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        int n = digitcount(random);
        for (int k = 0; k < n; ++k) text += static_cast<char>('0' + digit(random));
        int p = pointat(random);
        // A position from 0 to n puts the point anywhere from before the first digit to after the
        // last, as in ".123" and "123."; a larger p leaves an integer.
        if (p <= n) text.insert(static_cast<size_t>(p), ".");
        if (i % 2) text = "-" + text;
        double ours = -1;
        ASSERT_EQ(stringtodouble(PStr(text), &ours), 0) << text;
        // There is no tolerance. Up to 40 digits are more than a double can hold, so code that
        // added them up one by one in a double would round repeatedly and could miss the last bit.
        ASSERT_EQ(ours, std::strtod(text.c_str(), nullptr)) << text;
    }
}

TEST_F(Convert, FredToLong) {
    struct Case {
        fred value;
        SInt16 error;
        SInt32 result;
    } cases[] = {
        {[] { fred f{}; doubletonewfred(2.99, &f); return f; }(), 0, 2},
        {[] { fred f{}; doubletonewfred(-2.99, &f); return f; }(), 0, -2},
        {[] { fred f{}; doubletonewfred(3e10, &f); return f; }(), 0, INT32_MIN},
        {[] { fred f{}; doubletonewfred(NAN, &f); return f; }(), 0, INT32_MIN},
        {[] { fred f{}; longtonewfred(-9, &f); return f; }(), 0, -9},
        {inlinetext(""), 0, 0},
        {inlinetext(" 12 "), 0, 12},
        {handletext("  34"), 0, 34},
        {inlinetext("1.5"), errnotinteger, 0},
        {[] { fred f{}; booltonewfred(1, &f); return f; }(), errnotinteger, 0},
        {[] { fred f{}; fooltonewfred(1, &f); return f; }(), errnotinteger, 0},
    };
    // Entries are taken by reference because fredtolong converts them in place: on success the
    // fred becomes a fredlong, on an error its format stays as it was. Doubles are cut towards
    // zero, so -2.99 gives -2, and 3e10 or NAN gives INT32_MIN without an error.
    for (Case& c : cases) {
        SInt32 out = 777;
        SInt16 before = c.value.format;
        EXPECT_EQ(fredtolong(&c.value, &out), c.error);
        if (c.error) {
            EXPECT_EQ(c.value.format, before);
        } else {
            EXPECT_EQ(out, c.result);
            EXPECT_EQ(c.value.format, fredlong);
            EXPECT_EQ(c.value.integer, c.result);
        }
        disposfred(&c.value);
    }
}

TEST_F(Convert, FredToDouble) {
    fred f = handletext("abc");
    double out = 5;
    // The error code depends on where the text is held: the same "abc" gives errnothandnumber from
    // a handle and errnotnumber when it is inline.
    EXPECT_EQ(fredtodouble(&f, &out), errnothandnumber);
    disposfred(&f);
    f = inlinetext("abc");
    EXPECT_EQ(fredtodouble(&f, &out), errnotnumber);
    f = inlinetext("2.5");
    EXPECT_EQ(fredtodouble(&f, &out), 0);
    EXPECT_EQ(out, 2.5);
    EXPECT_EQ(f.format, freddouble);
    booltonewfred(1, &f);
    out = 5;
    EXPECT_EQ(fredtodouble(&f, &out), errnotnumber);
    EXPECT_EQ(out, 0.0);
    longtonewfred(-3, &f);
    EXPECT_EQ(fredtodouble(&f, &out), 0);
    EXPECT_EQ(out, -3.0);
    EXPECT_EQ(f.format, freddouble);
    f = handletext(" 0.125 ");
    EXPECT_EQ(fredtodouble(&f, &out), 0);
    EXPECT_EQ(out, 0.125);
    EXPECT_TRUE(f.text);  // kept as a spare buffer
    disposfred(&f);
}

TEST_F(Convert, FredToBool) {
    struct Case {
        fred value;
        SInt16 error;
        UInt16 result;
        const char* textafter;  // the text form left in the fred, or null
    } cases[] = {
        {[] { fred f{}; booltonewfred(1, &f); return f; }(), 0, 1, nullptr},
        {inlinetext("TRUE"), 0, 1, "TRUE"},
        {handletext("false"), 0, 0, "false"},
        {[] { fred f{}; longtonewfred(1, &f); return f; }(), errnotboolean, 0, "1"},
        {[] { fred f{}; fooltonewfred(1, &f); return f; }(), errnotboolean, 0, "down"},
        {inlinetext(" true"), errnotboolean, 0, " true"},
        {inlinetext("yes"), errnotboolean, 0, "yes"},
        {inlinetext("0"), errnotboolean, 0, "0"},
    };
    for (Case& c : cases) {
        UInt16 out = 9;
        EXPECT_EQ(fredtobool(&c.value, &out), c.error);
        if (!c.error) {
            EXPECT_EQ(out, c.result);
        }
        // The number 1 is refused but ends up as the text "1" in the fred. It is fredtobool that
        // changes it, not the fredtotext call here: in the next test fredtotext leaves -42 a
        // number, as fredtostring can still format it.
        if (c.textafter) {
            Str255 s;
            fredtotext(&c.value, s);
            EXPECT_EQ(str(s), c.textafter);
            EXPECT_EQ(c.value.format, fredstring);
        }
        disposfred(&c.value);
    }
}

TEST_F(Convert, TextFormsOfAFred) {
    struct Case {
        fred value;
        std::string plain;      // fredtotext: no number format
        std::string whole;      // fredtotexthand: a text handle is copied whole
        std::string formatted;  // fredtostring under "0.00"
    } cases[] = {
        {[] { fred f{}; longtonewfred(-42, &f); return f; }(), "-42", "-42", "-42.00"},
        {[] { fred f{}; doubletonewfred(1.0 / 3, &f); return f; }(), "0.333333333333333",
         "0.333333333333333", "0.33"},
        {[] { fred f{}; booltonewfred(0, &f); return f; }(), "false", "false", "false"},
        {[] { fred f{}; fooltonewfred(1, &f); return f; }(), "down", "down", "down"},
        {inlinetext("abc"), "abc", "abc", "abc"},
        {handletext(std::string("ab\0\0", 4)), "ab", std::string("ab\0\0", 4), "ab"},
    };
    mainglobals.numberformat = make("0.00");
    // decodeformat has to follow the assignment, so that the new "0.00" takes effect.
    decodeformat();
    for (Case& c : cases) {
        Str255 s;
        fredtotext(&c.value, s);
        EXPECT_EQ(str(s), c.plain);
        Handle h;
        EXPECT_EQ(fredtotexthand(&c.value, &h), 0);
        EXPECT_EQ(text(h), c.whole);
        DisposeHandle(h);
        // This runs last on purpose: "-42.00" can only come out if the two conversions before it
        // left the fred a number. Had they turned it into text, the format would not apply, as the
        // "abc" entry shows.
        EXPECT_EQ(fredtostring(&c.value, s), 0);
        EXPECT_EQ(str(s), c.formatted);
        disposfred(&c.value);
    }
    DisposeHandle(mainglobals.numberformat);
    // The global must not keep a handle that has just been disposed; initformat then puts the
    // default format back for the 300-byte case below.
    mainglobals.numberformat = Handle();
    initformat();

    fred big = handletext(std::string(300, 'x'));
    Str255 s;
    fredtotext(&big, s);
    // The first byte of a Str255 is its length, so of the 300 bytes at most 255 fit.
    // fredtotexthand has no such limit.
    EXPECT_EQ(s[0], 255);
    Handle whole;
    EXPECT_EQ(fredtotexthand(&big, &whole), 0);
    EXPECT_EQ(GetHandleSize(whole), 300);
    DisposeHandle(whole);
    disposfred(&big);
}

TEST_F(Convert, FredIntoHandles) {
    fred f{};
    doubletonewfred(2.5, &f);
    Handle h = make("old");
    EXPECT_EQ(fredtohand(&f, h), 0);
    EXPECT_EQ(text(h), "2.5");
    // Writing to a handle also turns the fred itself into text. It keeps its own copy, since the
    // conversion below still works after h is disposed.
    EXPECT_EQ(f.format, fredhand);
    EXPECT_EQ(fredtohand(&f, Handle()), errnullhandle);
    DisposeHandle(h);

    Handle c;
    EXPECT_EQ(fredtonewcstrh(&f, &c), 0);
    // One zero byte is added, giving 4 bytes. The length is passed to std::string because the
    // literal would otherwise end at the zero.
    EXPECT_EQ(text(c), std::string("2.5\0", 4));
    DisposeHandle(c);
    disposfred(&f);

    fred empty = inlinetext("");
    EXPECT_EQ(fredtonewcstrh(&empty, &c), 0);
    // Empty text gives an empty handle without even a terminator, so its user must check the size
    // before reading it as a C string.
    EXPECT_EQ(GetHandleSize(c), 0);
    DisposeHandle(c);
    disposfred(&empty);

    fred nul = handletext(std::string("x\0", 2));
    EXPECT_EQ(fredtonewcstrh(&nul, &c), 0);
    // Text that already ends in a zero byte gets no second one.
    EXPECT_EQ(text(c), std::string("x\0", 2));
    DisposeHandle(c);

    CFStringRef cf = nullptr;
    EXPECT_EQ(fredtonewcfstring(&nul, &cf), 0);
    // The zero byte counts as a character here and does not end the string.
    EXPECT_EQ(CFStringGetLength(cf), 2);
    CFRelease(cf);
    disposfred(&nul);

    fred accented = inlinetext("caf\x8E");
    EXPECT_EQ(fredtonewcfstring(&accented, &cf), 0);
    // Byte 0x8E is the accented e in Mac Roman, which is U+00E9 in Unicode; the way back must
    // restore the same byte.
    EXPECT_EQ(CFStringGetCharacterAtIndex(cf, 3), 0x00E9);
    Str255 back;
    EXPECT_EQ(cfstringtostring(cf, back), 0);
    EXPECT_EQ(str(back), "caf\x8E");
    CFRelease(cf);
    disposfred(&accented);
}

TEST_F(Convert, HandlesToValues) {
    SInt32 n = 5;
    UInt16 b = 5;
    double x = 5;
    // A null handle counts as empty text: it reads as 0 and equals the empty string below, but it
    // is not a boolean.
    EXPECT_EQ(handtolong(Handle(), &n), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(handtobool(Handle(), &b), errnotboolean);
    Handle h = make("");
    EXPECT_EQ(handtobool(h, &b), errnotboolean);
    DisposeHandle(h);
    h = make("True");
    EXPECT_EQ(handtobool(h, &b), 0);
    EXPECT_EQ(b, 1);
    DisposeHandle(h);
    h = make(" -8.5");
    EXPECT_EQ(handtodouble(h, &x), 0);
    EXPECT_EQ(x, -8.5);
    EXPECT_EQ(handtolong(h, &n), errnotinteger);
    DisposeHandle(h);

    EXPECT_EQ(equalhand(Handle(), PStr("")), 1);
    h = make("Hello");
    EXPECT_EQ(equalhand(h, PStr("hELLO")), 1);
    EXPECT_EQ(equalhand(h, PStr("hell")), 0);
    DisposeHandle(h);
}

TEST_F(Convert, ValuesIntoHandles) {
    Handle h = make("x");
    struct Case {
        SInt16 (*put)(Handle);
        const char* expected;
    } cases[] = {
        {[](Handle t) { return booltohand(1, t); }, "true"},
        {[](Handle t) { return booltohand(0, t); }, "false"},
        {[](Handle t) { return longtohand(-2147483647 - 1, t); }, "-2147483648"},
        {[](Handle t) { return doubletohand(0.1, t); }, "0.1"},
        {[](Handle t) { return doubletohand(1e20, t); }, "100000000000000000000"},
    };
    // The same handle is reused, so each call must replace the old contents and set the size:
    // "0.1" after "-2147483648" would otherwise leave old digits behind. That lowest value can be
    // written, though stringtolong refuses to read it.
    for (const Case& c : cases) {
        EXPECT_EQ(c.put(h), 0);
        EXPECT_EQ(text(h), c.expected);
        EXPECT_EQ(c.put(Handle()), errnullhandle);
    }
    DisposeHandle(h);

    struct NewCase {
        SInt16 (*make)(Handle*);
        const char* expected;
    } newcases[] = {
        {[](Handle* o) { return booltonewh(7, o); }, "true"},
        {[](Handle* o) { return longtonewh(12, o); }, "12"},
        {[](Handle* o) { return doubletonewh(-2.5, o); }, "-2.5"},
        {[](Handle* o) { return loctonewh(-3, 40, o); }, "-3,40"},
    };
    // These calls create the handle themselves, and the caller disposes it. Any non-zero number
    // counts as true, as the 7 shows.
    for (const NewCase& c : newcases) {
        Handle out;
        EXPECT_EQ(c.make(&out), 0);
        EXPECT_EQ(text(out), c.expected);
        DisposeHandle(out);
    }
    {
        MemoryLimit limit(0);
        // The handle starts with a non-null dummy value, so the last check proves that a failed
        // call clears it and leaves the caller nothing to dispose by mistake. The block ends the
        // memory limit before the code after it runs.
        Handle out(0x12345u);
        EXPECT_EQ(longtonewh(12, &out), errnomemory);
        EXPECT_FALSE(out);
    }
    Str255 s;
    fooltostring(0, s);
    EXPECT_EQ(str(s), "up");
    booltostring(3, s);
    EXPECT_EQ(str(s), "true");
}

} // namespace
