// Reads arbitrary bytes as a 'tran' record and as filter parameters, and runs
// a frame of the transition and the filter on small images.
#include "foundation/misc.h"
#include "platform/memory.h"
#include "platform/movies/effects.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1 << 16) return 0;
    Handle tran;
    if (PtrToHand(data, &tran, Size(size)) != noErr) return 0;
    UInt32 type = 0, length = 0;
    UInt16 swap = 0;
    Handle params;
    if (unFlattenEffectInfo(tran, &type, &swap, &length, &params) == 0) {
        Size n = 0;
        const UInt8* p = params ? derefreadsize(params, &n) : nullptr;
        std::span<const UInt8> bytes(p, std::size_t(n));
        std::vector<UInt32> a(7 * 5, 0xFF112233), b(7 * 5, 0xFF445566), out(7 * 5);
        velfx::ImageRef ra{a.data(), 7, 5, 28}, rb{b.data(), 7, 5, 28}, ro{out.data(), 7, 5, 28};
        velfx::Transition t;
        if (velfx::preparetransition(type, bytes, &t) == noErr)
            for (SInt32 frame : {0, 1, 3, 6}) velfx::transitionframe(t, swap ? rb : ra, swap ? ra : rb, ro, frame, 6);
        (void)velfx::applyfilter(type, bytes, ra);
        DisposeHandle(params);
    }
    DisposeHandle(tran);
    return 0;
}
