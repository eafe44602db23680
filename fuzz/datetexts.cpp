// The reader of date texts on hostile text: it answers 0 or 2, never reads
// outside the text, and a date it reads, written as date items, reads back
// to the same seconds.
#include "commands/dates.h"
#include "commands/findtext.h"
#include "foundation/fred.h"
#include "foundation/tokens.h"
#include "platform/textutils.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 600) return 0;
    static const bool fixed = [] {
        SetDateTimeForTesting(3880002600u);
        return true;
    }();
    (void)fixed;
    fred f{};
    if (charstonewfred(data, UInt32(size), &f)) return 0;
    SInt64 secs = -1;
    const SInt16 err = getlongdatetime(&f, &secs);
    disposfred(&f);
    if (err != 0 && err != 2) std::abort();
    // Items hold 16-bit years: the round trip holds for years 1904 to 30000.
    if (err == 0 && secs >= 0 && secs < 880000000000LL) {
        LongDateRec r;
        LongSecondsToDate(&secs, &r);
        if (r.year >= 1 && r.year < 30000) {
            char items[96];
            std::snprintf(items, sizeof items, "%d,%d,%d,%d,%d,%d,%d", r.year, r.month, r.day, r.hour, r.minute,
                          r.second, r.dayOfWeek);
            fred g{};
            if (charstonewfred(items, UInt32(std::strlen(items)), &g) == 0) {
                SInt64 back = 0;
                if (getlongdatetime(&g, &back) != 0 || back != secs) std::abort();
                disposfred(&g);
            }
        }
    }
    // The find test of a field: the first half searched for in the second.
    const SInt32 half = SInt32(size / 2);
    for (SInt16 mode : {SInt16(0), SInt16(tkchars), SInt16(tkword), SInt16(tkwhole), SInt16(tkstringword)}) {
        SInt32 b = -1, e = -1;
        if (fieldmatches(data + half, SInt32(size) - half, data, half, mode, &b, &e) &&
            (b < 0 || e < b || e > SInt32(size) - half))
            std::abort();
    }
    return 0;
}
