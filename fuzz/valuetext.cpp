// Texts from scripts and files read as values: integer, number, boolean,
// point and rectangle texts, the small scanner, the case-insensitive search,
// and bytes decoded into platform strings in every encoding.
#include "foundation/convert.h"
#include "foundation/fred.h"
#include "foundation/namekey.h"
#include "foundation/texthand.h"
#include "platform/cfstring.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Str255 s;
    s[0] = static_cast<unsigned char>(size > 255 ? 255 : size);
    std::memcpy(s + 1, data, s[0]);
    SInt32 n;
    double x;
    UInt16 b;
    // Any answer will do; the readers must not crash.
    (void)stringtolong(s, &n);
    (void)stringtodouble(s, &x);
    (void)stringtobool(s, &b);

    std::string c(reinterpret_cast<const char*>(data), size);
    c = c.c_str(); // up to the first NUL
    Rect r;
    Point p;
    textorect(c.c_str(), &r);
    textopoint(c.c_str(), &p);
    SInt32 v[4];
    Sscanf(c.c_str(), "%ld:%ld:%ld:%ld", &v[0], &v[1], &v[2], &v[3]);
    Sscanf(c.c_str(), "%ld%ld%ld%ld", &v[0], &v[1], &v[2], &v[3]);

    std::int32_t half = static_cast<std::int32_t>(size / 2);
    domeststringoff(data, half, data + half, static_cast<std::int32_t>(size) - half);

    for (CFStringEncoding e : {kCFStringEncodingMacRoman, kCFStringEncodingUTF8,
                               kCFStringEncodingUTF16, kCFStringEncodingASCII}) {
        CFStringRef str =
            CFStringCreateWithBytes(nullptr, data, static_cast<CFIndex>(size), e, true);
        if (!str) continue;
        fred f{};
        if (cfstrtonewfred(str, &f) == 0) {
            (void)fredtolong(&f, &n);  // any answer will do
            disposfred(&f);
        }
        CFRelease(str);
    }
    return 0;
}
