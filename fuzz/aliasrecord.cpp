// Random bytes read as an alias record; what it names is looked for on the
// mounted volumes, and a minimal record of it is written and read back.
#include "platform/aliases.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FSAliasTarget target;
    if (FSReadAliasRecord(data, size, &target) != noErr) return 0;
    std::string path;
    (void)FSAliasTargetPath(target, &path);
    const auto written = FSWriteMinimalAlias(target.hfspath, target.posixpath);
    FSAliasTarget again;
    if (FSReadAliasRecord(written.data(), written.size(), &again) != noErr) std::abort();
    return 0;
}
