// Feeds arbitrary bytes to the GIF reader.
#include "fuzz/imagereader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzzimagereader(images::readgif, data, size);
}
