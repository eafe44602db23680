// Flattened events as another program might send them: the reader refuses
// damaged bytes, and what it accepts reads back item by item and flattens to
// the same bytes.
#include "platform/appleevents.h"
#include "platform/memory.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AEDesc d{};
    if (AEUnflatten(data, size, &d) != noErr) return 0;
    if (AEFlatten(d) != std::vector<UInt8>(data, data + size)) std::abort();
    SInt32 count = 0;
    if (d.descriptorType == typeAEList || d.descriptorType == typeAERecord) {
        if (AECountItems(&d, &count) != noErr) std::abort();
        for (SInt32 i = 1; i <= count; ++i) {
            AEDesc item{}, text{};
            if (AEGetNthDesc(&d, i, typeWildCard, nullptr, &item) != noErr) std::abort();
            (void)AECoerceDesc(&item, typeChar, &text);
            AEDisposeDesc(&text);
            AEDisposeDesc(&item);
        }
    }
    if (d.descriptorType == typeAppleEvent) {
        AEDesc p{};
        (void)AEGetParamDesc(&d, keyDirectObject, typeChar, &p);
        AEDisposeDesc(&p);
        UInt32 klass = 0;
        (void)AEGetAttributePtr(&d, keyEventClassAttr, typeType, nullptr, &klass, 4, nullptr);
    }
    AEDisposeDesc(&d);
    return 0;
}
