// Random bytes opened as a resource fork, every resource read through the
// Resource Manager, and the fork written back and read again.
#include "platform/memory.h"
#include "platform/resourcefork.h"
#include "platform/resources.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const UInt8> bytes(data, size);
    ResourceForkContents contents;
    if (ParseResourceFork(bytes, contents) == noErr) {
        std::vector<UInt8> written;
        if (WriteResourceFork(contents, written) == noErr) {
            ResourceForkContents again;
            if (ParseResourceFork(written, again) != noErr ||
                again.items.size() != contents.items.size())
                std::abort();
        }
    }

    SInt16 ref = OpenResFileFromBytes(bytes, fsRdWrPerm);
    if (ref > 0) {
        SInt16 types = Count1Types();
        for (SInt16 t = 1; t <= types; ++t) {
            ResType type = 0;
            Get1IndType(&type, t);
            SInt16 count = Count1Resources(type);
            for (SInt16 i = 1; i <= count; ++i) {
                Handle h = Get1IndResource(type, i);
                if (!h) continue;
                SInt16 id;
                ResType got;
                Str255 name;
                GetResInfo(h, &id, &got, name);
                (void)GetResourceSizeOnDisk(h);
                Str255 item;
                GetIndString(item, id, 1);
                GetIndString(item, id, 300);
                ReleaseResource(h);
            }
        }
        std::vector<UInt8> out;
        (void)GetResFileBytes(ref, out);
        CloseResFile(ref);
    }
    // Strings found in the application's own resources stay loaded; let
    // them go so that every run starts alike and nothing is held at exit.
    ResetResourcesForTesting();
    return 0;
}
