// CreateRawTextFromRTFData of the glueone plug-in (its own RTF reader) on
// arbitrary bytes.
#include "fuzz/textconversion.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzztextconversion("CreateRawTextFromRTFData", data, size);
}
