// Feeds arbitrary bytes to the Photoshop reader.
#include "fuzz/imagereader.h"
#include "platform/stillformats.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzzimagereader(images::readpsd, data, size);
}
