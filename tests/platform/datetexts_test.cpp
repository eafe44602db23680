// Date and time texts in the forms of other locales (ICU's data is the
// reference), and the clock's seconds against the system's date command.
#include "platform/datetexts.h"
#include "platform/textutils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// The first byte of a Str255 is its length and the text follows without a closing zero, so the
// length must be passed on.
std::string pascal(const Str255 s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

// The destructor also runs when a failed ASSERT leaves the test early, so the chosen locale does
// not stay set for later tests.
struct LocaleGuard {
    explicit LocaleGuard(const char* locale) { SetDateLocaleForTesting(locale); }
    ~LocaleGuard() { SetDateLocaleForTesting(nullptr); }
};

TEST(DateTexts, FormsOfEachLocale) {
    // Counted from 1904 and already local: 43844 whole days, then 54245 seconds, which is
    // 15:04:05. No zone is applied. The value is above the signed 32-bit range.
    const UInt32 secs = 3788175845u;  // Monday 15 January 2024, 15:04:05
    const struct {
        const char* locale;
        const char* shortdate;
        const char* longdate;
        const char* abbrevdate;
        const char* time;
        const char* timeseconds;
    } cases[] = {
        {"en_US", "1/15/24", "Monday, January 15, 2024", "Mon, Jan 15, 2024", "3:04 PM", "3:04:05 PM"},
        {"en_GB", "15/01/2024", "Monday, 15 January 2024", "Mon, 15 Jan 2024", "15:04", "15:04:05"},
        {"de_DE", "15.01.24", "Montag, 15. Januar 2024", "Mo., 15. Jan. 2024", "15:04", "15:04:05"},
        {"fr_FR", "15/01/2024", "lundi 15 janvier 2024", "lun. 15 janv. 2024", "15:04", "15:04:05"},
        // Cyrillic names have no Mac Roman form: those texts are US English.
        {"ru_RU", "15.01.2024", "Monday, January 15, 2024", "Mon, Jan 15, 2024", "15:04", "15:04:05"},
    };
    for (const auto& c : cases) {
        LocaleGuard guard(c.locale);
        Str255 out;
        DateString(secs, shortDate, out);
        EXPECT_EQ(pascal(out), c.shortdate) << c.locale;
        DateString(secs, longDate, out);
        EXPECT_EQ(pascal(out), c.longdate) << c.locale;
        DateString(secs, abbrevDate, out);
        EXPECT_EQ(pascal(out), c.abbrevdate) << c.locale;
        TimeString(secs, false, out);
        EXPECT_EQ(pascal(out), c.time) << c.locale;
        TimeString(secs, true, out);
        EXPECT_EQ(pascal(out), c.timeseconds) << c.locale;
    }
}

TEST(DateTexts, DatesFarFromNowAndTheEndOfTheRange) {
    LocaleGuard guard("en_US");
    Str255 out;
    DateString(0, longDate, out);
    EXPECT_EQ(pascal(out), "Friday, January 1, 1904");
    // 4294967295 seconds are 49710 days and 23295 seconds, hence 6:28:15 in the morning of the
    // last day.
    DateString(0xFFFFFFFFu, shortDate, out);
    EXPECT_EQ(pascal(out), "2/6/40");
    TimeString(0xFFFFFFFFu, true, out);
    EXPECT_EQ(pascal(out), "6:28:15 AM");
}

// A command that can't be started gives an empty string, which the caller's sscanf check then
// reports.
std::string command(const char* line) {
    std::string out;
    if (FILE* p = popen(line, "r")) {
        char buffer[128];
        while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
        pclose(p);
    }
    return out;
}

// The seconds since 1904 in local time: the system's Unix time, the 66 years
// to 1970 and the zone's offset at that moment.
TEST(DateTexts, SecondsAgreeWithTheDateCommand) {
    // The zones cover no offset, a negative one and one with a half hour.
    for (const char* zone : {"UTC", "America/New_York", "Asia/Kolkata"}) {
        setenv("TZ", zone, 1);
        tzset();
        const std::string reply = command((std::string("TZ=") + zone + " date +'%s %z'").c_str());
        long long unix = 0;
        char sign = '+';
        int hhmm = 0;
        // The sign is read apart from the digits: "+0530" gives '+' and 530, and %d takes the
        // leading zero as decimal.
        ASSERT_EQ(std::sscanf(reply.c_str(), "%lld %c%4d", &unix, &sign, &hhmm), 3) << reply;
        // 530 splits into 5 hours and 30 minutes: 18000 + 1800 = 19800 seconds.
        const long long offset = (sign == '-' ? -1 : 1) * ((hhmm / 100) * 3600LL + (hhmm % 100) * 60LL);
        SetDateTimeForTesting(0);
        UInt32 now = 0;
        GetDateTime(&now);
        const long long want = unix + 2082844800LL + offset;
        // The date command ran a moment before the clock was read, so a difference of up to two
        // seconds is accepted.
        EXPECT_LE(std::llabs(static_cast<long long>(now) - want), 2) << zone;
    }
    // Keeps the loop's last zone from carrying over into later tests; tzset makes the C library
    // notice the change.
    unsetenv("TZ");
    tzset();
}

} // namespace
