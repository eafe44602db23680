// Reads arbitrary bytes as icon family data and as a stored colour icon, and
// plots what they give into a small world at several sizes.
#include "platform/icons.h"
#include "platform/iconsdata.h"
#include "platform/images.h"
#include "platform/quickdraw.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1 << 18) return 0;
    images::setmaxpixels(1 << 20);
    GWorldPtr world;
    Rect bounds{0, 0, 64, 64};
    if (NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0) != noErr) return 0;
    SetPort(world);
    const Rect rects[] = {{0, 0, 16, 16}, {0, 0, 32, 48}, {3, 5, 60, 61}};
    IconRef ref;
    if (GetIconRefFromIconFamilyPtr(data, Size(size), &ref) == noErr) {
        for (const iconsdata::TypeInfo& t : iconsdata::types()) (void)IsDataAvailableInIconRef(t.type, ref);
        SInt16 transform = size ? SInt16(data[0] & 3) | SInt16((data[size - 1] & 7) << 8) : 0;
        for (const Rect& r : rects) {
            (void)PlotIconRef(&r, SInt16(size % 16), transform, 0, ref);  // a family without a member to draw draws nothing
            Point pt{SInt16((r.top + r.bottom) / 2), SInt16((r.left + r.right) / 2)};
            (void)PtInIconRef(&pt, &r, ref);
        }
        IconFamilyHandle family;
        if (IconRefToIconFamily(ref, kSelectorAllAvailableData, &family) == noErr) DisposeHandle(family);
        ReleaseIconRef(ref);
    }
    if (CIconHandle icon = NewCIconFromData(data, Size(size))) {
        for (const Rect& r : rects) {
            PlotCIcon(&r, icon);
            (void)PlotCIconHandle(&r, kAlignAbsoluteCenter, kTransformSelectedDisabled, icon);  // an icon without pixels draws nothing
        }
        DisposeCIcon(icon);
    }
    DisposeGWorld(world);
    return 0;
}
