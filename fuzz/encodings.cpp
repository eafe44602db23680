// Random bytes sniffed for their encoding and converted between every pair
// of Unicode forms; a failed conversion must leave the bytes as they were.
#include "files/filetypes.h"
#include "platform/memory.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const UInt32 from = data[0] & 7, to = (data[0] >> 3) & 7;
    Handle h;
    if (PtrToHand(data + 1, &h, Size(size - 1))) return 0;
    if (convertextencoding(h, from, to) != noErr) {
        if (std::size_t(GetHandleSize(h)) != size - 1 || std::memcmp(derefread(h), data + 1, size - 1) != 0)
            std::abort();
    }
    (void)sniffEncoding(h);
    DisposeHandle(h);
    return 0;
}
