// The checks of external code bytes on hostile input: the ELF header check
// and the fat container's slice stay inside the data, and a slice found is
// itself checked only within its bounds. Nothing here is ever loaded.
#include "platform/codeload.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)velcodeload::iselfforhere(data, size);
    std::size_t offset = 0, length = 0;
    if (velcodeload::fatslice(data, size, &offset, &length)) {
        if (offset > size || length > size - offset || length == 0) std::abort();
        (void)velcodeload::iselfforhere(data + offset, length);
    }
    return 0;
}
