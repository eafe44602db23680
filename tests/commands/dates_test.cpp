// The reader of date texts: date items and seconds against the calendar,
// the international form against ICU in three zones, and every date and
// time text the player writes, in several locales, read back to its instant.
#include "commands/dates.h"
#include "foundation/fred.h"
#include "platform/datetexts.h"
#include "platform/textutils.h"

#include <gtest/gtest.h>
#include <unicode/udat.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>

namespace {

// Returns the reader's own error code and leaves secs to the reader, so callers preset secs to see
// whether it was written. The fred is disposed on success and on error alike, which leaves the
// caller nothing to release. The fill is checked with EXPECT because ASSERT cannot be used in a
// function that returns a value.
SInt16 readdate(const std::string& text, SInt64* secs) {
    fred f{};
    newfred(&f, fredowned, fredstring, 0);
    EXPECT_EQ(charstonewfred(text.data(), UInt32(text.size()), &f), 0);
    const SInt16 err = getlongdatetime(&f, secs);
    disposfred(&f);
    return err;
}

std::string pascal(const Str255 s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

struct LocaleGuard {
    explicit LocaleGuard(const char* locale) { SetDateLocaleForTesting(locale); }
    ~LocaleGuard() { SetDateLocaleForTesting(nullptr); }
};

// Sets TZ for one scope and puts the earlier state back, even when an ASSERT leaves the test
// early. tzset must follow each change, or the C library may go on using the zone it read before.
struct ZoneGuard {
    std::string saved;
    bool had;
    explicit ZoneGuard(const char* zone) {
        const char* v = std::getenv("TZ");
        had = v != nullptr;
        // Copied before setenv, which may invalidate the pointer getenv gave.
        if (had) saved = v;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneGuard() {
        // A variable that was not set is removed again, since an empty TZ is not the same as none.
        if (had) setenv("TZ", saved.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
};

// Seconds since 1904 and their items, from Python's datetime.
const struct {
    // Counted from midnight of 1 January 1904, a Friday, which is weekday 6 with Sunday as 1.
    // Several rows lie above 4294967295, so they fail if the seconds pass through 32 bits
    // anywhere.
    SInt64 secs;
    const char* items;
} calendar[] = {
    {0, "1904,1,1,0,0,0,6"},
    {86400, "1904,1,2,0,0,0,7"},
    {5685818424, "2084,3,4,2,0,24,7"},
    {647892279, "1924,7,12,18,4,39,7"},
    {2795742288, "1992,8,4,3,4,48,3"},
    {4606078771, "2049,12,16,2,19,31,5"},
    {2301595691, "1976,12,6,20,8,11,2"},
    {5865589240, "2089,11,13,18,20,40,1"},
    {4544070773, "2047,12,29,9,52,53,1"},
    {2179419893, "1973,1,22,18,24,53,2"},
    {161042648, "1909,2,6,22,4,8,7"},
    {1862494042, "1963,1,7,15,27,22,2"},
    {300026767, "1913,7,4,12,46,7,6"},
    {4684576729, "2052,6,11,15,18,49,3"},
};

TEST(DateReading, ItemsAndSecondsFollowTheCalendar) {
    for (const auto& c : calendar) {
        // No row expects -1, so a reader that succeeds without storing anything is caught.
        SInt64 secs = -1;
        EXPECT_EQ(readdate(c.items, &secs), 0) << c.items;
        EXPECT_EQ(secs, c.secs) << c.items;
        EXPECT_EQ(readdate(std::to_string(c.secs), &secs), 0);
        EXPECT_EQ(secs, c.secs);
        // Items are written back with the weekday the date has.
        LongDateRec r;
        LongSecondsToDate(&c.secs, &r);
        char buf[80];
        std::snprintf(buf, sizeof buf, "%d,%d,%d,%d,%d,%d,%d", r.year, r.month, r.day, r.hour, r.minute, r.second,
                      r.dayOfWeek);
        EXPECT_EQ(std::string(buf), c.items);
    }
}

TEST(DateReading, NumbersItemsAndWhatIsNoDate) {
    // Rows with error 0 give the exact seconds. Hour 25 on 2 January is 01:00 on 3 January, or 2 *
    // 86400 + 3600; 3:04:05 PM is 15 * 3600 + 245, the 245 being 4 * 60 + 5.
    const struct {
        const char* text;
        SInt16 err;
        SInt64 secs;
    } cases[] = {
        {"0", 0, 0},
        {"-1", 0, 4294967295},           // a negative number's 32 bits
        {"1904,1,2,0,0,0,1", 0, 86400}, // the weekday given is not checked
        {"1904,1,2,0,0,0,0", 2, 0},     // but it must be at least 1
        {"1904,0,2,0,0,0,1", 2, 0},
        {"1904, 1, 2, 0, 0, 0, 1 \r\r ", 0, 86400},
        {"1904,1,2,25,0,0,1", 0, 86400 * 2 + 3600},  // items carry over
        {"", 2, 0},
        {"   ", 2, 0},
        {"hello", 2, 0},
        {"1/2/1904 nonsense", 2, 0},
        {"13/13/2026", 2, 0},
        {"1/2/1904 3:04:05 PM", 0, 86400 + 15 * 3600 + 245},
        {"1/2/1904, 15:04", 0, 86400 + 15 * 3600 + 240},
        {"Saturday, January 2, 1904 12:00 AM", 0, 86400},
        {"Jan 2 1904 12:30 pm", 0, 86400 + 45000},
        {"2 January 1904", 0, 86400},
        {"1904-1-2", 0, 86400},
    };
    for (const auto& c : cases) {
        SInt64 secs = -1;
        EXPECT_EQ(readdate(c.text, &secs), c.err) << "[" << c.text << "]";
        // The 0 in the secs column of an error row is only a filler; what the reader leaves in
        // secs after an error is not tested.
        if (c.err == 0) {
            EXPECT_EQ(secs, c.secs) << c.text;
        }
    }
}

TEST(DateReading, InternationalFormAgainstIcuInThreeZones) {
    // Milliseconds since 1970, ICU's unit, all whole seconds so that the division by 1000 below
    // loses nothing. The negative one falls in 1922, the last in 2096.
    const double instants[] = {0.0, 1.0e12, 1.7e12, -1.5e12, 1.2345678e12, 4.0e12};
    for (const char* zone : {"UTC", "America/Los_Angeles", "Europe/Berlin"}) {
        ZoneGuard guard(zone);
        // ICU wants the zone name in UTF-16; the names are plain ASCII, so widening them char by
        // char is enough.
        std::u16string id(zone, zone + std::strlen(zone));
        UErrorCode status = U_ZERO_ERROR;
        UDateFormat* icu = udat_open(UDAT_PATTERN, UDAT_PATTERN, "en_US", reinterpret_cast<const UChar*>(id.c_str()),
                                     -1, u"yyyy-MM-dd HH:mm:ss ZZZ", -1, &status);
        ASSERT_TRUE(U_SUCCESS(status));
        for (double ms : instants) {
            UChar buf[64];
            const int32_t n = udat_format(icu, ms, buf, 64, nullptr, &status);
            const std::string expected(buf, buf + n);
            // Seconds on the clock of the guarded zone, not UTC, so this has to run while the
            // guard holds.
            const SInt64 local = UnixToMacSeconds(SInt64(ms / 1000));
            Str255 out;
            ASSERT_TRUE(formatinternational(local, out));
            EXPECT_EQ(pascal(out), expected) << zone;
            SInt64 back = 0;
            EXPECT_EQ(readdate(expected, &back), 0) << expected;
            EXPECT_EQ(back, local) << expected;
        }
        udat_close(icu);
    }
    // The loop's guards have each restored TZ by now, so this one starts from the zone the test
    // began with.
    ZoneGuard guard("Europe/Berlin");
    SInt64 secs = 0;
    // The zone in the text decides the instant; the answer is Berlin's clock.
    EXPECT_EQ(readdate("2026-12-13 10:30:00 -0500", &secs), 0);
    LongDateRec r;
    LongSecondsToDate(&secs, &r);
    EXPECT_EQ(r.hour, 16);
    // Month 13 and day 45 are refused here, while the comma-separated items above let an hour of
    // 25 carry over.
    EXPECT_EQ(readdate("2026-13-45 10:30:00 +0000", &secs), 2);
}

TEST(DateReading, EveryWrittenFormReadsBack) {
    SetDateTimeForTesting(3880002600u); // 13 December 2026: two-digit years fall near it
    // A fixed seed gives each run the same instants, so a failure can be repeated. The generator
    // runs on across locales, which therefore get different instants.
    std::mt19937 random(11);
    // About 79 years back and 19 years ahead, from 1947 to 2045. The span stays under 100 years,
    // so a two-digit year can mean only one year in it; widening it would make short dates
    // ambiguous.
    std::uniform_int_distribution<SInt64> pick(SInt64(3880002600u) - 2500000000LL, SInt64(3880002600u) + 600000000LL);
    for (const char* locale : {"en_US", "en_GB", "de_DE", "fr_FR", "es_ES", "it_IT", "nl_NL", "sv_SE", "ru_RU", "ja_JP"}) {
        LocaleGuard guard(locale);
        for (int i = 0; i < 40; ++i) {
            const SInt64 secs = pick(random);
            // Second 0 is a midnight, so the remainder by 86400 is the time of day. A date text
            // without a time must read back to this value.
            const SInt64 midnight = secs - secs % 86400;
            for (DateForm form : {shortDate, longDate, abbrevDate}) {
                Str255 date, time, seconds;
                LongDateString(&secs, form, date);
                LongTimeString(&secs, false, time);
                LongTimeString(&secs, true, seconds);
                SInt64 back = 0;
                EXPECT_EQ(readdate(pascal(date), &back), 0) << locale << " " << pascal(date);
                EXPECT_EQ(back, midnight) << locale << " " << pascal(date);
                const std::string both = pascal(date) + " " + pascal(seconds);
                EXPECT_EQ(readdate(both, &back), 0) << locale << " " << both;
                EXPECT_EQ(back, secs) << locale << " " << both;
                const std::string minutes = pascal(date) + " " + pascal(time);
                EXPECT_EQ(readdate(minutes, &back), 0) << locale << " " << minutes;
                // The text written without seconds can only give back the start of its minute.
                EXPECT_EQ(back, secs - secs % 60) << locale << " " << minutes;
            }
        }
    }
    SetDateTimeForTesting(0);
}

} // namespace
