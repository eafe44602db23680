// Random bytes read as an AppleDouble sidecar, written back and read again;
// a fork found inside is parsed as a resource map.
#include "platform/files.h"
#include "platform/resourcefork.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FSSidecar sidecar;
    if (FSReadSidecarBytes(data, size, &sidecar) != noErr) return 0;
    const std::vector<UInt8> written = FSWriteSidecarBytes(sidecar);
    FSSidecar again;
    if (FSReadSidecarBytes(written.data(), written.size(), &again) != noErr) std::abort();
    if (again.hasfinderinfo != sidecar.hasfinderinfo ||
        (sidecar.hasfinderinfo && std::memcmp(again.finderinfo, sidecar.finderinfo, 32) != 0) ||
        again.resourcefork != sidecar.resourcefork)
        std::abort();
    ResourceForkContents contents;
    (void)ParseResourceFork(sidecar.resourcefork, contents);
    return 0;
}
