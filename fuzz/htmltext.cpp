// CreateRawTextFromHTML of the glueone plug-in on arbitrary bytes.
#include "fuzz/textconversion.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzztextconversion("CreateRawTextFromHTML", data, size);
}
