/*
 * Checks how numbers become text, first under a numberFormat picture and then through the
 * lower-level dbl2string. The picture text lives in mainglobals, and decodeformat turns it into
 * the counts formlead, formdeci, formtrail and formpound. A fred carries a value in one of several
 * forms; formatfred converts it in place to inline text or, when that is too long, to a handle,
 * and disposfred must follow. The last tests compare dbl2string with the C library over random
 * values.
 */
#include "foundation/numformat.h"

#include "state/mainglobals.h"
#include "testtext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

using testtext::make;
using testtext::str;
using testtext::text;

// Sets the numberFormat picture as the property setter does.
class NumberFormat : public ::testing::Test {
protected:
    // The picture is global state, so each test gets a new handle here and TearDown disposes it
    // and clears the field. No picture carries over from one test to the next.
    void SetUp() override {
        mainglobals.numberformat = make("");
        initformat();
    }
    void TearDown() override {
        DisposeHandle(mainglobals.numberformat);
        mainglobals.numberformat = Handle();
        initformat();
    }
    static void setpicture(const std::string& picture) {
        // The text has to be in place before decodeformat runs, because that call reads it. For a
        // picture it rejects, decodeformat also writes the default back into this same handle.
        SetHandleSize(mainglobals.numberformat, static_cast<Size>(picture.size()));
        std::memcpy(deref(mainglobals.numberformat), picture.data(), picture.size());
        decodeformat();
    }
    // The value converted in place to inline or handle text.
    static std::string show(fred f, SInt16 target = fredstring) {
        // f is a copy of the struct, but a handle inside it is shared with the caller's fred. As
        // it is disposed here, a fred passed to show must not be disposed or used again.
        formatfred(&f, target);
        // The target is only a request: text too long for the inline form ends up in a handle, so
        // the format must be read after the call to know where the text is.
        std::string out = f.format == fredstring
                              ? std::string(reinterpret_cast<char*>(f.str + 1), f.str[0])
                              : text(f.text);
        disposfred(&f);
        return out;
    }
    static fred integer(SInt32 n) {
        // Zeroed first, so the new value doesn't start out with a stray format or handle.
        fred f{};
        longtonewfred(n, &f);
        return f;
    }
    static fred number(double x) {
        fred f{};
        doubletonewfred(x, &f);
        return f;
    }
};

// The defaults ask for 15 significant digits. The output is a Str255, which caps the text at 255
// characters.
std::string dbl(double x, SInt16 style = dblfloating, SInt16 digits = 15) {
    Str255 s;
    dbl2string(s, style, digits, x);
    return str(s);
}

TEST_F(NumberFormat, DecodingPictures) {
    struct Case {
        const char* picture;
        // lead and trail count the zeros before and after the point, and pound counts the # signs
        // after it. Those before it are not counted, so "##0.#" gives lead 1 and pound 1.
        SInt16 lead, deci, trail, pound;
        bool restored;
    } cases[] = {
        {"0.00", 1, 1, 2, 0, false},     {"#.##", 0, 1, 0, 2, false},
        {"000", 3, 0, 0, 0, false},      {"0.0#", 1, 1, 1, 1, false},
        {"##0.#", 1, 1, 0, 1, false},    {".", 0, 1, 0, 0, false},
        {"0.#0", 1, 1, 0, 6, true},      {"0..0", 1, 1, 0, 6, true},
        {"0,00", 1, 1, 0, 6, true},      {"0.00%", 1, 1, 0, 6, true},
        {"", 1, 1, 0, 6, true},
    };
    for (const Case& c : cases) {
        // A picture is refused when it is empty, has a second point, a zero after a #, or another
        // character such as a comma. It is then replaced by the default both in the counts (1, 1,
        // 0, 6) and in the stored text, so the two stay in step.
        setpicture(c.picture);
        EXPECT_EQ(formlead, c.lead) << c.picture;
        EXPECT_EQ(formdeci, c.deci) << c.picture;
        EXPECT_EQ(formtrail, c.trail) << c.picture;
        EXPECT_EQ(formpound, c.pound) << c.picture;
        EXPECT_EQ(text(mainglobals.numberformat), c.restored ? "0.######" : c.picture);
    }
}

TEST_F(NumberFormat, NumbersUnderThePicture) {
    // Zeros in the picture force digits and # signs only allow them. Under "0.0#", 1.25 keeps both
    // decimals, 1.2 drops the optional one and 1 still shows "1.0". A tiny negative number that
    // rounds to nothing keeps its sign as "-0", while a true negative zero is written "0".
    struct Case {
        const char* picture;
        fred value;
        const char* expected;
    } cases[] = {
        {"0.######", integer(5), "5"},
        {"0.######", number(2.0), "2"},
        {"0.######", number(3.14159), "3.14159"},
        {"0.######", number(1.0 / 3), "0.333333"},
        {"0.######", number(2.0 / 3), "0.666667"},
        {"0.######", number(0.1 + 0.2), "0.3"},
        {"0.######", number(-0.0000001), "-0"},
        {"0.######", number(0.0), "0"},
        {"0.######", integer(2147483647), "2147483647"},
        {"0.######", integer(INT32_MIN), "-2147483648"},
        {"0.######", number(-12.5), "-12.5"},
        // Doubles that hold integers, written at once as their digits, up to
        // the first magnitude where that would no longer be exact.
        {"0.######", number(-0.0), "0"},
        {"0.######", number(-3.0), "-3"},
        {"0.######", number(2147483648.0), "2147483648"},
        {"0.######", number(999999999999999.0), "999999999999999"},
        {"0.######", number(1e15), "1000000000000000"},
        {"0", number(4.0), "4"},
        {"#.##", number(0.0), "0"},
        {"0.00", integer(5), "5.00"},
        {"0.00", integer(7), "7.00"},
        {"0.00", number(2.5), "2.50"},
        {"0.00", number(1.005), "1.00"},  // the binary value lies just below 1.005
        {"000", integer(-5), "-005"},
        {"000", number(2.5), "002"},      // ties to even, then padded to three digits
        {"0", number(2.5), "2"},
        {"0", number(3.5), "4"},
        {"0.0#", number(1.25), "1.25"},
        {"0.0#", number(1.2), "1.2"},
        {"0.0#", integer(1), "1.0"},
        {"#.##", number(0.5), "0.5"},
        {"#.##", integer(0), "0"},
        {"0.###############", number(0.1), "0.1"},
        {"0.###############", number(1.0 / 3), "0.333333333333333"},
    };
    for (const Case& c : cases) {
        // The values in the table were built before this picture was set. That is harmless, as
        // they become text only inside show.
        setpicture(c.picture);
        EXPECT_EQ(show(c.value), c.expected) << c.picture;
    }
}

TEST_F(NumberFormat, LargeMagnitudesFallBackToSignificantDigits) {
    // One digit and 30 zeros make 31 characters, the longest text that still fits inline.
    EXPECT_EQ(show(number(1e30)), "1" + std::string(30, '0'));
    fred big = number(1e40);
    formatfred(&big, fredstring);
    // Inline text was asked for, but 41 characters don't fit, so the result is a handle. This is
    // not treated as an error.
    EXPECT_EQ(big.format, fredhand);
    EXPECT_EQ(GetHandleSize(big.text), 41);
    disposfred(&big);
    EXPECT_EQ(show(number(-1e300)), "Overflow");
    EXPECT_EQ(show(number(INFINITY)), "INF");
    EXPECT_EQ(show(number(-INFINITY)), "-INF");
}

TEST_F(NumberFormat, TextFormsMoveBetweenInlineAndHandle) {
    fred f{};
    // 31 characters is the last length that goes inline; the 32 below is the first that stays in a
    // handle.
    Handle h = make(std::string(31, 'x'));
    EXPECT_EQ(handtonewfred(h, &f), 0);
    formatfred(&f, fredstring);
    EXPECT_EQ(f.format, fredstring);
    EXPECT_EQ(f.str[0], 31);
    EXPECT_TRUE(f.text);  // kept as a spare buffer
    disposfred(&f);
    // h is resized and used again after f was disposed, so the fred must hold a handle other than
    // h.
    SetHandleSize(h, 32);
    EXPECT_EQ(handtonewfred(h, &f), 0);
    formatfred(&f, fredstring);
    EXPECT_EQ(f.format, fredhand);
    disposfred(&f);
    DisposeHandle(h);

    fred down{};
    fooltonewfred(1, &down);
    EXPECT_EQ(show(down, fredhand), "down");
    fred up{};
    fooltonewfred(0, &up);
    // Even a two-letter text goes into a handle when the caller asks for one, so the target is not
    // overruled by a short length.
    formatfred(&up, fredhand);
    EXPECT_EQ(up.format, fredhand);
    EXPECT_EQ(text(up.text), "up");
    disposfred(&up);
    fred yes{};
    booltonewfred(1, &yes);
    EXPECT_EQ(show(yes), "true");
}

TEST(Dbl2String, FloatingAndFixedExamples) {
    // For the floating style, digits counts significant digits, so 123.456 with 2 gives "120". For
    // the fixed style it counts decimals, without padding: 100 with 2 stays "100". No exponents
    // are written, so 1e-300 would need more characters than fit and gives "Overflow". The fixed
    // style answers "?" for 1e30.
    struct Case {
        double x;
        SInt16 style, digits;
        std::string expected;
    } cases[] = {
        {0.1, dblfloating, 15, "0.1"},
        {1e20, dblfloating, 15, "1" + std::string(20, '0')},
        {1.0 / 3, dblfloating, 15, "0." + std::string(15, '3')},
        {-2.5, dblfloating, 15, "-2.5"},
        {-0.0, dblfloating, 15, "0"},
        {1e-300, dblfloating, 15, "Overflow"},
        {1e300, dblfloating, 15, "Overflow"},
        {123.456, dblfloating, 2, "120"},
        {0.000123, dblfloating, 15, "0.000123"},
        {2.5, dblfixed, 0, "2"},
        {1.5, dblfixed, 0, "2"},
        {0.05, dblfixed, 2, "0.05"},
        {100.0, dblfixed, 2, "100"},
        {1e30, dblfixed, 6, "?"},
        {-1e-7, dblfixed, 6, "-0"},
        {INFINITY, dblfixed, 2, "INF"},
    };
    for (const Case& c : cases) EXPECT_EQ(dbl(c.x, c.style, c.digits), c.expected) << c.x;
    std::string big = dbl(1e254);
    // 1e254 is a 1 with 254 zeros, exactly the 255 characters that a Str255 can hold.
    EXPECT_EQ(big.size(), 255u);
    EXPECT_EQ(big.substr(0, 15), "100000000000000");
    EXPECT_EQ(dbl(NAN).substr(0, 4), "NAN(");
    EXPECT_EQ(dbl(NAN).size(), 8u);
}

// The digits must be the correctly rounded ones: the text reads back as the
// same value as the C library's own conversion to as many digits.
TEST(Dbl2String, AgreesWithTheCLibrary) {
    // A fixed seed, so that a failing value comes up again on the next run.
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-40, 40);
    for (int i = 0; i < 20000; ++i) {
        double x = mantissa(random) * std::pow(10.0, exponent(random));
        char reference[400];
        std::snprintf(reference, sizeof reference, "%.15g", x);
        std::string ours = dbl(x);
        // The values are compared after reading both texts back, because %.15g may write an
        // exponent such as 1e+20 where dbl2string writes out all the zeros.
        ASSERT_EQ(std::strtod(ours.c_str(), nullptr), std::strtod(reference, nullptr)) << ours;
        ASSERT_EQ(ours.find_first_of("eE+"), std::string::npos) << ours;

        std::snprintf(reference, sizeof reference, "%.6f", x);
        std::string fixed = dbl(x, dblfixed, 6);
        // The fixed style may give up only on large magnitudes. For smaller ones, "?" counts as a
        // failure.
        if (fixed == "?") {
            ASSERT_GT(std::fabs(x), 1e29);
            continue;
        }
        ASSERT_EQ(std::strtod(fixed.c_str(), nullptr), std::strtod(reference, nullptr)) << fixed;
    }
}

} // namespace
