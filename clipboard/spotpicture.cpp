// Parts rendered into a picture, for the system clipboard and object drags.
#include "clipboard/gather.h"

#include "platform/quickdraw.h"
#include "render/compose.h"
#include "render/controls.h"
#include "render/geometry.h"
#include "render/spot.h"
#include "state/mainglobals.h"

SInt16 spotopicdepth(SInt16 depth, SInt32 width) {
    // Wide objects are drawn at a smaller depth, so that a row stays within
    // 16380 bytes.
    while (depth > 1 && SInt32(depth / 8) * width > 16380) depth = SInt16(depth / 2);
    return depth;
}

PicHandle spotopic(Handle list) {
    if (!list || spotcount(list) == 0) return PicHandle();
    Rect bounds;
    calcbounds(list, &bounds, boundsall);
    if (bounds.right <= bounds.left || bounds.bottom <= bounds.top) return PicHandle();
    const SInt16 depth = spotopicdepth(mainglobals.buffermode > 0 ? mainglobals.buffermode : 32,
                                       SInt32(bounds.right) - bounds.left);
    GWorldPtr world = nullptr;
    if (NewGWorld(&world, depth, &bounds, CTabHandle{}, GDHandle{}, 0) != noErr || !world) return PicHandle();
    PicHandle picture;
    {
        PortGuard guard(world);
        ClipRect(&bounds);
        EraseRect(&bounds);
        // Live controls draw as their pictures.
        putdowncontrols(list);
        picture = OpenPicture(&bounds);
        mainglobals.capturing = 1;
        mainglobals.capturerect = bounds;
        drawspot(list);
        mainglobals.capturing = 0;
        mainglobals.capturerect = Rect{};
        ClosePicture();
        putdowncontrols(list);
    }
    DisposeGWorld(world);
    return picture;
}
