// Reading dates and times out of text (StringToDate, StringToTime): the
// locale's forms through ICU, then numbers and English names read here; the
// longer reading wins.
#include "platform/datetexts.h"
#include "platform/textutils.h"

#include <cstring>

namespace {

constexpr SInt64 day = 86400;

// Lowercase, because reader::word lowers what it reads; a month's position is its number less one.
const char* const months[] = {"january", "february", "march",     "april",   "may",      "june",
                              "july",    "august",   "september", "october", "november", "december"};
const char* const weekdays[] = {"sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday"};

UInt8 lower(UInt8 c) { return c >= 'A' && c <= 'Z' ? UInt8(c + 32) : c; }
bool isdigit(UInt8 c) { return c >= '0' && c <= '9'; }
bool isletter(UInt8 c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A position in text that needs no terminator. peek returns 0 at the end, which equals none of the
// separators it is compared with, so callers can test for one without a bounds check.
struct reader {
    const UInt8* text;
    SInt32 length;
    SInt32 at = 0;

    bool end() const { return at >= length; }
    UInt8 peek() const { return at < length ? text[at] : 0; }
    void blanks() {
        while (at < length && (text[at] == ' ' || text[at] == '\t')) ++at;
    }
    // Up to six digits; false when none.
    bool number(int* n, int* digits) {
        // Six digits keep the value within an int; a seventh stays unread, so "1234567" gives
        // 123456 with the 7 next.
        int v = 0, k = 0;
        while (at < length && isdigit(text[at]) && k < 6) v = v * 10 + (text[at++] - '0'), ++k;
        *n = v;
        *digits = k;
        return k > 0;
    }
    // A word of letters, lowered, at most 15 characters.
    int word(char* out) {
        // out needs room for 16 bytes. Letters past the 15th are read but not stored, so the
        // position still ends up after the whole word.
        int k = 0;
        while (at < length && isletter(text[at])) {
            if (k < 15) out[k++] = char(lower(text[at]));
            ++at;
        }
        out[k] = 0;
        return k;
    }
};

// The index of a name (its full word or its first three letters or more).
int nameindex(const char* w, const char* const* names, int count) {
    // The word must be a prefix of the name: "sept" gives 8, "mayor" gives -1. Three letters are
    // the fewest that tell june from july and march from may.
    const std::size_t n = std::strlen(w);
    if (n < 3) return -1;
    for (int i = 0; i < count; ++i)
        if (std::strncmp(names[i], w, n) == 0) return i;
    return -1;
}

int todayyear() {
    UInt32 now;
    GetDateTime(&now);
    LongDateTime s = now;
    LongDateRec r;
    LongSecondsToDate(&s, &r);
    return r.year;
}

// Places a year of one or two digits between 79 years back and 20 ahead. If today is in 2025, 45
// becomes 2045, while 46 first becomes 2046 and then 1946. Callers that fill in today's year pass
// 4 digits, so it comes back unchanged.
int fullyear(int y, int digits) {
    if (digits > 2) return y;
    const int now = todayyear();
    int full = now - now % 100 + y;
    if (full > now + 20) full -= 100;
    else if (full <= now - 80) full += 100;
    return full;
}

int monthdays(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return 29;
    return days[m - 1];
}

// used above 0 with valid false marks text that has the form of a date or time but names an
// impossible one, such as 2/30 in month-day order.
struct found {
    SInt32 used = 0; // characters read, 0 for none
    bool valid = true;
    int a = 0, b = 0, c = 0; // year, month, day or hour, minute, second
};

// Numbers: three in the locale's order (or year first when the first has
// four digits) or month and day in it, one separator throughout.
found numericdate(const UInt8* text, SInt32 length) {
    found f;
    reader r{text, length};
    int n[3], digits[3], count = 0;
    UInt8 sep = 0;
    if (!r.number(&n[0], &digits[0])) return f;
    count = 1;
    while (count < 3) {
        const UInt8 c = r.peek();
        if (!(c == '/' || c == '-' || c == '.') || (sep && c != sep)) break;
        // A separator without a number after it is given back, so "3/4/" uses three characters.
        const SInt32 back = r.at;
        ++r.at;
        if (!r.number(&n[count], &digits[count])) {
            r.at = back;
            break;
        }
        sep = c;
        ++count;
    }
    if (count < 2) return f;
    char order[4];
    datefieldorder(order);
    int y = todayyear(), m = 0, d = 0, ydigits = 4;
    if (count == 3 && digits[0] >= 3) {
        y = n[0], m = n[1], d = n[2], ydigits = digits[0];
    } else {
        int k = 0;
        // With two numbers the Y is passed over without moving k, so under DMY "5/3" is day 5,
        // month 3 of this year.
        for (int i = 0; i < 3; ++i) {
            if (order[i] == 'Y') {
                if (count == 3) y = n[k], ydigits = digits[k++];
            } else if (order[i] == 'M') {
                m = n[k++];
            } else {
                d = n[k++];
            }
        }
    }
    y = fullyear(y, ydigits);
    f.used = r.at;
    // The month is checked before monthdays uses it as an index. The year must be complete by now,
    // as February 29 depends on it.
    f.valid = m >= 1 && m <= 12 && d >= 1 && d <= monthdays(y, m);
    f.a = y, f.b = m, f.c = d;
    return f;
}

// English names: [weekday[,]] month day[,] year, or day month year.
found nameddate(const UInt8* text, SInt32 length) {
    found f;
    reader r{text, length};
    char w[16];
    SInt32 mark = r.at;
    // A weekday is skipped and not compared with the date; another word is given back, as it may
    // be the month.
    if (r.word(w) && nameindex(w, weekdays, 7) >= 0) {
        if (r.peek() == '.') ++r.at;
        if (r.peek() == ',') ++r.at;
        r.blanks();
        mark = r.at;
    } else {
        r.at = mark;
    }
    int m = -1, d = 0, y = 0, dd = 0, yd = 0;
    if (r.word(w)) {
        m = nameindex(w, months, 12);
        if (m < 0) return f;
        if (r.peek() == '.') ++r.at;
        r.blanks();
        if (!r.number(&d, &dd)) return f;
        // If no year follows, reading returns to here and leaves the comma and blanks unread:
        // "March 5, lunch" uses seven characters.
        const SInt32 afterday = r.at;
        if (r.peek() == ',') ++r.at;
        r.blanks();
        if (!r.number(&y, &yd)) r.at = afterday, y = todayyear(), yd = 4;
    } else {
        r.at = mark;
        if (!r.number(&d, &dd)) return f;
        if (r.peek() == '.') ++r.at;
        r.blanks();
        if (!r.word(w) || (m = nameindex(w, months, 12)) < 0) return f;
        if (r.peek() == '.') ++r.at;
        const SInt32 aftermonth = r.at;
        if (r.peek() == ',') ++r.at;
        r.blanks();
        if (!r.number(&y, &yd)) r.at = aftermonth, y = todayyear(), yd = 4;
    }
    y = fullyear(y, yd);
    f.used = r.at;
    f.a = y, f.b = m + 1, f.c = d;
    f.valid = d >= 1 && d <= monthdays(y, m + 1);
    return f;
}

// h:mm[:ss] or h, then an optional AM or PM (required after an hour alone).
found numerictime(const UInt8* text, SInt32 length) {
    found f;
    reader r{text, length};
    int h, m = 0, s = 0, k;
    if (!r.number(&h, &k)) return f;
    bool minutes = false;
    if (r.peek() == ':') {
        ++r.at;
        if (!r.number(&m, &k)) return f;
        minutes = true;
        if (r.peek() == ':') {
            const SInt32 back = r.at;
            ++r.at;
            if (!r.number(&s, &k)) r.at = back;
        }
    }
    // A word that is not AM or PM is given back with the blanks before it, so "10:30 tomorrow"
    // uses five characters.
    const SInt32 beforehalf = r.at;
    r.blanks();
    int half = 0;
    char w[16];
    if (r.word(w)) {
        if (std::strcmp(w, "am") == 0) half = 1;
        else if (std::strcmp(w, "pm") == 0) half = 2;
        else if (std::strcmp(w, "a") == 0 || std::strcmp(w, "p") == 0) {
            // A.M. and P.M.
            if (r.peek() == '.' && r.at + 1 < length && lower(text[r.at + 1]) == 'm') {
                // word stopped at the dot, so w holds one letter; the dot and the m are taken
                // here.
                half = w[0] == 'a' ? 1 : 2;
                r.at += 2;
                if (r.peek() == '.') ++r.at;
            }
        }
    }
    if (!half) r.at = beforehalf;
    if (!minutes && !half) return f;
    f.used = r.at;
    // Has to come before the change to 24 hours: 3 pm passes as 3 and then becomes 15. 12 am
    // becomes 0 and 12 pm stays 12.
    f.valid = m <= 59 && s <= 59 && (half ? h >= 1 && h <= 12 : h <= 23);
    if (half) h = h % 12 + (half == 2 ? 12 : 0);
    f.a = h, f.b = m, f.c = s;
    return f;
}

SInt32 leading(const UInt8* text, SInt32 length) {
    SInt32 i = 0;
    while (i < length && (text[i] == ' ' || text[i] == '\t' || text[i] == ',')) ++i;
    return i;
}

// The count includes the skipped lead, except when nothing was found, where it is 0. An impossible
// date or time still reports its length.
UInt16 finish(const found& f, SInt32 lead, SInt32 length, SInt32* used) {
    if (f.used == 0) {
        *used = 0;
        return dateTimeNotFound;
    }
    *used = lead + f.used;
    if (!f.valid) return dateTimeInvalid;
    return *used < length ? leftOverChars : 0;
}

// The locale's forms through ICU: the longest reading of the forms given.
found localeform(const UInt8* text, SInt32 length, std::initializer_list<datetext> forms, bool date) {
    found best;
    for (datetext form : forms) {
        SInt64 secs = 0;
        const int n = parsedatetext(text, int(length), form, &secs);
        // Only a strictly longer reading replaces the best, so on a tie the earlier form in the
        // list stays.
        if (n <= best.used) continue;
        LongDateRec r;
        // The % operator keeps the sign, hence the second step: -3600 becomes 82800, which is
        // 23:00.
        if (!date) secs = ((secs % day) + day) % day;
        LongSecondsToDate(&secs, &r);
        best.used = n;
        best.valid = true;
        if (date) best.a = r.year, best.b = r.month, best.c = r.day;
        else best.a = r.hour, best.b = r.minute, best.c = r.second;
    }
    return best;
}

} // namespace

// d is written only for a valid reading. Since a numeric or named reading as long as ICU's
// replaces it even when invalid, the result can be dateTimeInvalid although ICU read something.
UInt16 StringToDate(const UInt8* text, SInt32 length, SInt32* used, LongDateRec* d) {
    const SInt32 lead = leading(text, length);
    const UInt8* t = text + lead;
    const SInt32 n = length - lead;
    found best = localeform(t, n, {datetext::longdate, datetext::abbrevdate, datetext::shortdate}, true);
    // Ties go to the readings made here, which check their fields.
    for (const found& f : {numericdate(t, n), nameddate(t, n)})
        if (f.used >= best.used && f.used > 0) best = f;
    const UInt16 status = finish(best, lead, length, used);
    if (best.used && best.valid) d->year = SInt16(best.a), d->month = SInt16(best.b), d->day = SInt16(best.c);
    return status;
}

// Chooses as StringToDate does, but writes only hour, minute and second, so both calls can fill
// one record.
UInt16 StringToTime(const UInt8* text, SInt32 length, SInt32* used, LongDateRec* d) {
    const SInt32 lead = leading(text, length);
    const UInt8* t = text + lead;
    const SInt32 n = length - lead;
    found best = localeform(t, n, {datetext::timeseconds, datetext::time}, false);
    const found f = numerictime(t, n);
    if (f.used >= best.used && f.used > 0) best = f;
    const UInt16 status = finish(best, lead, length, used);
    if (best.used && best.valid) d->hour = SInt16(best.a), d->minute = SInt16(best.b), d->second = SInt16(best.c);
    return status;
}
