// The "minimumSize" and "maximumSize" texts of a background on hostile text
// (the input split at its first zero byte): the reader stays inside the
// text, a size it gives reads back the same from its digits, and the limits
// of a window never let it grow past its background while windows are limited.
#include "card/sequence.h"
#include "foundation/namekey.h"
#include "platform/memory.h"
#include "state/mainglobals.h"
#include "shell/windowmotion.h"
#include "storage/records.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

Handle handof(const void* bytes, std::size_t size) {
    Handle h = NewHandle(Size(size));
    if (size) std::memcpy(deref(h), bytes, size);
    return h;
}

void addproperty(Handle list, const char* name, const UInt8* value, std::size_t size) {
    Str255 s;
    s[0] = UInt8(std::strlen(name));
    std::memcpy(s + 1, name, s[0]);
    UInt32 key = 0;
    getkey(s, &key);
    const upropentry e{key, handof(name, s[0]), handof(value, size)};
    (void)PtrAndHand(&e, list, sizeof e);
}

void disposeproperties(Handle list) {
    const Size n = GetHandleSize(list) / Size(sizeof(upropentry));
    for (Size i = 0; i < n; ++i) {
        const upropentry e = loadrec<upropentry>(deref(list) + i * Size(sizeof(upropentry)));
        DisposeHandle(e.name);
        DisposeHandle(e.value);
    }
    DisposeHandle(list);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 512) return 0;
    const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const std::size_t first = zero ? std::size_t(zero - data) : size;
    const uint8_t* second = zero ? zero + 1 : data + size;
    const std::size_t secondsize = zero ? size - first - 1 : 0;

    // The reader alone.
    Point read;
    if (readsizetext(data, Size(first), &read)) {
        if (read.h < 0 || read.v < 0 || !std::memchr(data, ',', first)) std::abort();
        const std::string again = std::to_string(read.h) + "," + std::to_string(read.v);
        Point back;
        if (!readsizetext(reinterpret_cast<const UInt8*>(again.data()), Size(again.size()), &back) || !(back == read))
            std::abort();
    } else if (!(read == Point{})) {
        std::abort();
    }

    // A window over a 300 x 200 background with both texts.
    Handle props = NewHandle(0);
    addproperty(props, "minimumSize", data, first);
    addproperty(props, "maximumSize", second, secondsize);
    backrec b{};
    b.kind = 8;
    b.width = 300;
    b.height = 200;
    b.uprops = props;
    windrec w{};
    w.kind = 4;
    w.flags = 0x4;
    windloc location{};
    location.back = handof(&b, sizeof b);
    location.wind = handof(&w, sizeof w);
    mainglobals.growlimit = Rect{20, 20, 768, 1024};
    mainglobals.dontlimitwds = 0;
    const Rect limits = windowlimits(location);
    if (limits.bottom > 200 || limits.right > 300) std::abort();
    Point least;
    if (windowsizeproperty(location, reinterpret_cast<ConstStr255Param>("\013minimumSize"), &least) &&
        (limits.top != least.v || limits.left != least.h))
        std::abort();
    DisposeHandle(location.back);
    DisposeHandle(location.wind);
    disposeproperties(props);
    return 0;
}
