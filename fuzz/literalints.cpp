// The literal reader of point and rectangle texts on hostile text: it stays
// inside the text, counts one item more than its commas, and an item it
// reads back from the digits it wrote reads the same.
#include "script/operands.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    SInt32 out[4] = {};
    SInt32 count = -1;
    const SInt16 err = literalints(data, SInt32(size), out, 4, &count);
    if (err != 0 && err != 13) std::abort();
    if (err) return 0;
    SInt32 commas = 0;
    for (size_t i = 0; i < size; ++i) commas += data[i] == ',';
    if (count != commas + 1) std::abort();
    // The items written back as digits read the same.
    std::string again;
    for (SInt32 i = 0; i < count && i < 4; ++i) again += (i ? "," : "") + std::to_string(out[i]);
    SInt32 back[4] = {};
    SInt32 backcount = 0;
    if (literalints(reinterpret_cast<const UInt8*>(again.data()), SInt32(again.size()), back, 4, &backcount))
        std::abort();
    for (SInt32 i = 0; i < backcount; ++i)
        if (back[i] != out[i]) std::abort();
    return 0;
}
