// Feeds arbitrary bytes to the BMP reader.
#include "fuzz/imagereader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzzimagereader(images::readbmp, data, size);
}
