// URL decoding of hostile text in place; encoding then decoding gives the bytes back.
#include "foundation/base64.h"

#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    char* end = URLDecode(text.data());
    if (end < text.data() || end > text.data() + text.size() || *end != '\0') std::abort();

    std::string coded = urlencode({data, size});
    std::size_t length = urldecode(coded);
    if (std::string(coded.data(), length) != std::string(reinterpret_cast<const char*>(data), size))
        std::abort();
    return 0;
}
