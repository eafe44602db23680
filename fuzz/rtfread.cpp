// The RTF reader on any bytes, into a fresh styled text record: it may refuse
// the document with a code, but never crash, read out of bounds or leave the
// record's tables inconsistent. Written out again, the record gives RTF that
// reads back without error.
#include "fuzz/textworld.h"
#include "platform/fonts.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "richtext/rtf.h"
#include "richtext/rtfengine.h"
#include "textengine/we.h"
#include "textengine/weprivate.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    SetPort(fuzztextworld());
    LongRect dest{0, 0, 0, 180}, view{0, 0, 200, 200};
    WEReference we = nullptr;
    if (WENew(&dest, &view, 0, &we) != noErr) return 0;
    Handle in = NewHandle(Size(size));
    if (size) std::memcpy(deref(in), data, size);
    EngineTextTarget target(we);
    RTFReadHandleCrutch(0, 0, target, in);
    DisposeHandle(in);
    (void)WECalText(we);  // a failed layout keeps the lines laid so far, which the check reads as well
    fuzzchecktext(we);
    Handle out = NewHandle(0);
    if (RTFWriteHandleCrutch(0, WEGetTextLength(we), target, out, nullptr, 0) != 0) std::abort();
    WEReference again = nullptr;
    if (WENew(&dest, &view, 0, &again) == noErr) {
        EngineTextTarget second(again);
        const long code = RTFReadHandleCrutch(0, 0, second, out);
        if (code != 0) {
            std::fprintf(stderr, "our own RTF read back with %ld\n", code);
            std::abort();
        }
        fuzzchecktext(again);
        WEDispose(again);
    }
    DisposeHandle(out);
    WEDispose(we);
    return 0;
}
