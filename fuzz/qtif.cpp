// Feeds arbitrary bytes to the movie-format image reader.
#include "fuzz/imagereader.h"
#include "platform/stillformats.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzzimagereader(images::readqtif, data, size);
}
