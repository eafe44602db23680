// Base64 decoding of hostile text: never reads or writes outside its buffers,
// and what it encodes it decodes back.
#include "foundation/base64.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte picks an output room, possibly too small.
    std::size_t room = data[0];
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<unsigned char> out(room);
    int got = HTUU_decode(text.c_str(), out.data(), int(room));
    if (got < 0 || std::size_t(got) > room) std::abort();

    std::vector<UInt8> decoded = base64decode(text);
    std::string again = base64encode(decoded);
    if (base64decode(again) != decoded) std::abort();

    std::vector<UInt8> raw(data, data + size);
    if (base64decode(base64encode(raw)) != raw) std::abort();
    return 0;
}
