// The text engine's flavor readers under random bytes: the first byte picks
// what the rest is: a flavor handed to WEPut beside a short text (with and
// without 'WEst'/'WEru' companions), UTF-16 text with or without a
// byte-order mark, a descriptor stream walked by the reader, or a font
// table updated and used on a 'styl' scrap. The record must keep every
// invariant and nothing may be read outside the handles.
#include "fuzz/textworld.h"
#include "platform/fonts.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "textengine/we.h"
#include "textengine/weprivate.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Walks every item of every record of a stream.
void walk(Handle h) {
    const WEDataDesc list{FOUR_CHAR_CODE("list"), h, 0};
    SInt32 n = 0;
    if (_WEDataDesc_CountItems(&list, &n)) return;
    for (SInt32 i = 0; i < n && i < 64; ++i) {
        WEDataDesc rec, item;
        if (_WEDataDesc_GetNthItem(&list, i, nullptr, &rec)) return;
        SInt32 keys = 0;
        if (_WEDataDesc_CountItems(&rec, &keys)) continue;
        for (SInt32 k = 0; k < keys && k < 64; ++k) {
            FourCharCode key;
            if (_WEDataDesc_GetNthItem(&rec, k, &key, &item)) break;
            Size size = 0;
            volatile UInt8 sink = 0;
            if (const UInt8* p = _WEDataDesc_GetData(&item, &size))
                for (Size b = 0; b < size; ++b) sink = sink + p[b];
        }
        (void)_WEDataDesc_GetKeyItem(&rec, FOUR_CHAR_CODE("font"), &item);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    SetPort(fuzztextworld());
    const UInt8 mode = data[0];
    ++data;
    --size;
    Handle bytes = nullptr;
    (void)PtrToHand(data, &bytes, Size(size));
    LongRect dest{0, 0, 0, 120}, view{0, 0, 150, 180};
    WEReference we;
    if (WENew(&dest, &view, 0, &we) != noErr) return 0;
    WESetReference(1 << 18, we);
    const std::string base = "one two\rthree";
    (void)WEPut(0, 0, base.data(), SInt32(base.size()), 0xFFF, 0, 0, nullptr, nullptr, we);
    static const FourCharCode flavors[] = {FOUR_CHAR_CODE("styl"), FOUR_CHAR_CODE("WEst"), FOUR_CHAR_CODE("WEru"),
                                           FOUR_CHAR_CODE("WEcf"), FOUR_CHAR_CODE("WEpf"), FOUR_CHAR_CODE("FISH"),
                                           FOUR_CHAR_CODE("SOUP")};
    switch (mode % 6) {
    case 0:
    case 1: {
        // One flavor, or a run scrap beside well-formed companions.
        Handle companions[2] = {NewHandle(0), NewHandle(0)};
        (void)WEStreamRange(0, 13, FOUR_CHAR_CODE("WEst"), 0, companions[0], we);
        (void)WEStreamRange(0, 13, FOUR_CHAR_CODE("WEru"), 0, companions[1], we);
        const FourCharCode types[3] = {flavors[(mode / 6) % 7], FOUR_CHAR_CODE("WEst"), FOUR_CHAR_CODE("WEru")};
        const Handle handles[3] = {bytes, companions[0], companions[1]};
        if (mode & 0x80) {
            // The same beside UTF-16 text: the run scraps count its bytes.
            static const UInt16 units[] = {0xFEFF, 'a', 0x03B1, 0x2029, 0xD83D, 0xDE00, 'b', 0xFFFC};
            (void)WEPut(2, 5, units, SInt32(2 * (1 + mode % 8)), 0x100, 0x200 | (mode & 1), mode % 6 == 0 ? 1 : 3, types,
                  handles, we);
        } else {
            (void)WEPut(2, 5, "abcdefgh", 1 + mode % 8, 0xFFF, mode & 1, mode % 6 == 0 ? 1 : 3, types, handles, we);
        }
        DisposeHandle(companions[0]);
        DisposeHandle(companions[1]);
        break;
    }
    case 2:
        (void)WEPut(3, 4, data, SInt32(size), 0x100, (mode & 8) ? 0x200 : 0, 0, nullptr, nullptr, we);
        break;
    case 3: walk(bytes); break;
    case 4: {
        Boolean changed;
        if (WEUpdateFontTable(bytes, 0, &changed) == noErr) {
            Handle styl = NewHandle(0);
            (void)WEStreamRange(0, 13, FOUR_CHAR_CODE("styl"), 0, styl, we);
            (void)WEUpdateStyleScrap(styl, bytes);
            DisposeHandle(styl);
        }
        break;
    }
    case 5: {
        Handle array;
        if (_WEParseStyleScrap(bytes, &array, 0, 0) == noErr) _WEForgetStyleArray(&array);
        if (_WEParseRulerScrap(bytes, &array) == noErr) DisposeHandle(array);
        (void)WEUseStyleScrap(bytes, we);
        break;
    }
    }
    std::string why;
    if (!wecheckinvariants(we, &why)) {
        std::fprintf(stderr, "invariant broken: %s\n", why.c_str());
        std::abort();
    }
    WEDispose(we);
    DisposeHandle(bytes);
    return 0;
}
