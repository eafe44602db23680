// The streaming decoder of downloaded RTF on any bytes, cut into blocks at
// the first input byte's choice: no crash, no overread, and the output's
// counts always agree with its size.
#include "richtext/rtfdecode.h"
#include "platform/fonts.h"
#include "platform/memory.h"
#include "state/mainglobals.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 << 16) return 0;
    fonts::settestmode(true);
    if (!mainglobals.result) mainglobals.result = NewHandle(0);
    const size_t block = size_t(data[0]) + 1;
    ++data;
    --size;
    RTFDecodeState st;
    Handle out = nullptr;
    if (RTFInitialize(&out, st) != 0) return 0;
    for (size_t at = 0; at < size; at += block) {
        const size_t n = size - at < block ? size - at : block;
        (void)RTFDecode(&out, reinterpret_cast<const char*>(data + at), n, st);
    }
    Size total = 0;
    const UInt8* p = derefreadsize(out, &total);
    SInt16 count = 0;
    std::memcpy(&count, p, 2);
    if (count < 0 || 2 + 20 * Size(count) + 14 > total) std::abort();
    SInt32 last = 0;
    for (int i = 0; i < count; ++i) {
        SInt32 start = 0;
        std::memcpy(&start, p + 2 + 20 * i, 4);
        if (start < last || start > total) std::abort();
        last = start;
    }
    (void)RTFDone(out, st);
    return 0;
}
