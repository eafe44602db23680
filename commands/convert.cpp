// convert: a date or time in a container rewritten in one or two of the
// date and time forms; getlongdatetime, the reader of every date text.
#include "commands/dates.h"
#include "commands/putting.h"
#include "commands/syscom.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/numformat.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "platform/datetexts.h"
#include "platform/memory.h"
#include "platform/textutils.h"
#include "script/chunks.h"
#include "script/eval.h"
#include "script/objread.h"
#include "script/operands.h"
#include "state/mainglobals.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The forms, by their codes.
enum : UInt16 {
    cvseconds = 3156,
    cvdateitems = 11070,
    cvlongdate = 12000,
    cvlongtime = 12001,
    cvshortdate = 12002,
    cvshorttime = 12003,
    cvabbrevdate = 12004,
    cvabbrevtime = 12005,
    cvinternational = 12006,
};

struct cvrow {
    UInt16 first, second, code;
};

// In matching order: a row with a second word matches two words.
const cvrow cvtable[] = {
    {tkseconds, 0, cvseconds},
    {tkdate, 0, cvshortdate},
    {tktime, 0, cvshorttime},
    {tkdateitems, 0, cvdateitems},
    {tklong, tkdate, cvlongdate},
    {tklong, tktime, cvlongtime},
    {tkshort, tkdate, cvshortdate},
    {tkshort, tktime, cvshorttime},
    {tkabbreviated, tkdate, cvabbrevdate},
    {tkabbreviated, tktime, cvabbrevtime},
    {tkintl, 0, cvinternational},
    {0, 0, 0},
};

// The row matching the words at a; its code and the words it took, or 0.
UInt16 matchform(const atom* a, SInt32* words) {
    for (const cvrow* row = cvtable; row->first; ++row) {
        if (a[0].token != row->first) continue;
        if (row->second == 0) {
            *words = 1;
            return row->code;
        }
        if (!atend(a[0].token) && a[1].token == row->second) {
            *words = 2;
            return row->code;
        }
    }
    return 0;
}

void append(std::string& out, const UInt8* s) { out.append(reinterpret_cast<const char*>(s + 1), s[0]); }

// The text of the seconds in one form, added to out.
void formtext(UInt16 code, SInt64 secs, std::string& out) {
    Str255 s;
    switch (code) {
    case cvshortdate: LongDateString(&secs, shortDate, s); break;
    case cvlongdate: LongDateString(&secs, longDate, s); break;
    case cvabbrevdate: LongDateString(&secs, abbrevDate, s); break;
    case cvshorttime:
    case cvabbrevtime: LongTimeString(&secs, false, s); break;
    case cvlongtime: LongTimeString(&secs, true, s); break;
    case cvdateitems: {
        LongDateRec r;
        LongSecondsToDate(&secs, &r);
        char buf[80];
        std::snprintf(buf, sizeof buf, "%d,%d,%d,%d,%d,%d,%d", r.year, r.month, r.day, r.hour, r.minute, r.second,
                      r.dayOfWeek);
        out += buf;
        return;
    }
    case cvinternational:
        if (!formatinternational(secs, s)) s[0] = 0;
        break;
    default: {
        // The seconds as a number under the number format.
        fred n{};
        doubletofred(double(secs), &n);
        UInt8 buf[256];
        const int len = numbertochars(&n, buf, 255);
        if (len > 0) out.append(reinterpret_cast<const char*>(buf), std::size_t(len));
        return;
    }
    }
    append(out, s);
}

// Dates and times in the locale's forms: whichever of the date and the time
// reads better first, the other from the characters after it, both on
// today's date at midnight.
SInt16 localized(const UInt8* t, SInt32 n, SInt64* secs) {
    UInt32 now;
    GetDateTime(&now);
    LongDateTime today = now;
    LongDateRec first, second;
    LongSecondsToDate(&today, &first);
    first.hour = first.minute = first.second = 0;
    second = first;
    SInt32 dateused = 0, timeused = 0;
    const UInt16 datestatus = StringToDate(t, n, &dateused, &first);
    const UInt16 timestatus = StringToTime(t, n, &timeused, &second);
    LongDateRec* r;
    if (datestatus <= timestatus) {
        if (timestatus == dateTimeInvalid) return errsyntax;
        if (StringToTime(t + dateused, n - dateused, &timeused, &first) == dateTimeInvalid) return errsyntax;
        r = &first;
    } else {
        if (datestatus == dateTimeInvalid) return errsyntax;
        if (StringToDate(t + timeused, n - timeused, &dateused, &second) == dateTimeInvalid) return errsyntax;
        r = &second;
    }
    LongDateToSeconds(r, secs);
    // A text in which nothing reads (empty, or blanks) is no date.
    return dateused + timeused == n && n > 0 ? 0 : errsyntax;
}

// True when the seconds name a moment the long date record holds (its year
// a 16-bit number): it breaks down into a record that gives them back.
bool holdsdate(SInt64 secs) {
    LongDateRec r;
    LongSecondsToDate(&secs, &r);
    LongDateTime back = 0;
    LongDateToSeconds(&r, &back);
    return back == secs;
}

} // namespace

SInt16 getlongdatetime(const fred* value, SInt64* secs) {
    *secs = 0;
    Str255 s;
    fredtotext(value, s);
    if (stringisnumber(s) == 1) {
        // Seconds. A negative number is read as the unsigned 32-bit number
        // of its bits; a larger one whole, so that the seconds convert
        // writes after 2040 read back. A number past what a date can hold
        // is no date.
        std::string digits(reinterpret_cast<const char*>(s + 1), s[0]);
        errno = 0;
        const long long n = std::strtoll(digits.c_str(), nullptr, 10);
        if (errno == ERANGE) return errsyntax;
        const SInt64 read = n < 0 ? SInt64(UInt32(n)) : SInt64(n);
        if (!holdsdate(read)) return errsyntax;
        *secs = read;
        return 0;
    }
    SInt32 n = s[0];
    while (n > 0 && (s[n] == ' ' || s[n] == '\r')) --n;
    char c[256];
    std::memcpy(c, s + 1, std::size_t(n));
    c[n] = 0;
    long items[7];
    if (std::sscanf(c, "%ld,%ld,%ld,%ld,%ld,%ld,%ld", &items[0], &items[1], &items[2], &items[3], &items[4],
                    &items[5], &items[6]) == 7) {
        if (items[0] < 1 || items[1] < 1 || items[2] < 1 || items[6] < 1) return errsyntax;
        // Each item fills a 16-bit field of the record.
        for (long item : items)
            if (item < -32768 || item > 32767) return errsyntax;
        LongDateRec r{};
        r.year = SInt16(items[0]);
        r.month = SInt16(items[1]);
        r.day = SInt16(items[2]);
        r.hour = SInt16(items[3]);
        r.minute = SInt16(items[4]);
        r.second = SInt16(items[5]);
        r.dayOfWeek = SInt16(items[6]);
        LongDateTime read = 0;
        LongDateToSeconds(&r, &read);
        if (!holdsdate(read)) return errsyntax;
        *secs = read;
        return 0;
    }
    int d[7];
    if (std::sscanf(c, "%d-%d-%d %d:%d:%d %d", &d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6]) == 7)
        return parseinternational(s + 1, n, secs) ? 0 : errsyntax;
    return localized(s + 1, n, secs);
}

SInt16 comconvert(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    atom* a = atoms + 1;
    SInt32 used = 0;
    fred value{};
    if (SInt16 err = factor(path, a, text, vars, &used, &value)) return err;
    Str255 shown;
    fredtotext(&value, shown);
    if (shown[0] == 0) {
        disposfred(&value);
        return putresulttext(resultbaddate);
    }
    SInt32 at = used;
    if (a[at].token != tkto) {
        disposfred(&value);
        return errnoto;
    }
    ++at;
    UInt16 forms[2] = {0, 0};
    for (int k = 0;; ++k) {
        SInt32 words = 0;
        forms[k] = atend(a[at].token) ? 0 : matchform(a + at, &words);
        if (forms[k] == 0) {
            disposfred(&value);
            return errsyntax;
        }
        at += words;
        if (atend(a[at].token)) break;
        if (a[at].token != tkand || k == 1) {
            disposfred(&value);
            return errsyntax;
        }
        ++at;
    }
    SInt64 secs = 0;
    const SInt16 bad = getlongdatetime(&value, &secs);
    disposfred(&value);
    if (bad) return putresulttext(resultbaddate);
    std::string out;
    formtext(forms[0], secs, out);
    if (forms[1]) {
        out += ' ';
        formtext(forms[1], secs, out);
    }
    objread r{};
    SInt32 c = 0;
    if (SInt16 err = destination(path, a, text, vars, &c, &r, 1, 0)) return err;
    fred result{};
    if (SInt16 err = charstonewfred(out.data(), UInt32(out.size()), &result)) {
        if (r.contkind == contfield) writeobj(&r);
        disposfred(&r.contvalue);
        return err;
    }
    return pututil(&r, &result, putinto);
}
