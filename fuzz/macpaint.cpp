// Feeds arbitrary bytes to the MacPaint reader.
#include "fuzz/imagereader.h"
#include "platform/stillformats.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzzimagereader(images::readmacpaint, data, size);
}
