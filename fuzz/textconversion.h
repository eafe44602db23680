// The harness of the text-services reader targets: arbitrary bytes go to one
// conversion of the glueone plug-in (loaded from the build's plug-in folder),
// which must answer an object or null, never crash. A target that calls
// several conversions gives each its own slot.
#pragma once

#include "platform/cfbundle.h"
#include "platform/cfstring.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

template <class Result = CFStringRef, int slot = 0>
inline int fuzztextconversion(const char* function, const std::uint8_t* data, std::size_t size) {
    using conversion = Result (*)(const std::uint8_t*, std::uint32_t);
    static CFBundleRef bundle = nullptr; // kept loaded for the run, as the player keeps it
    static const conversion convert = [function] {
        bundle = CFBundleCreateWithFile(privateframeworkfile("glueone.bundle"));
        CFStringRef name = CFStringCreateWithCString(nullptr, function, kCFStringEncodingUTF8);
        void* found = bundle && CFBundleLoadExecutable(bundle) ? CFBundleGetFunctionPointerForName(bundle, name) : nullptr;
        CFRelease(name);
        if (!found) {
            std::fprintf(stderr, "fuzz: %s not found in glueone\n", function);
            std::abort();
        }
        return reinterpret_cast<conversion>(found);
    }();
    if (size > 0xFFFFFFFFu) return 0;
    CFRelease(convert(data, std::uint32_t(size)));
    return 0;
}
