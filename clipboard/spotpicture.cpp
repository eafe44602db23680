// Parts rendered into a picture, for the system clipboard and object drags.
#include "clipboard/gather.h"

#include "platform/quickdraw.h"
#include "render/compose.h"
#include "render/geometry.h"
#include "render/spot.h"

PicHandle spotopic(Handle list) {
    if (!list || spotcount(list) == 0) return PicHandle();
    Rect bounds;
    calcbounds(list, &bounds, boundsall);
    if (bounds.right <= bounds.left || bounds.bottom <= bounds.top) return PicHandle();
    GWorldPtr world = nullptr;
    if (NewGWorld(&world, 32, &bounds, CTabHandle{}, GDHandle{}, 0) != noErr || !world) return PicHandle();
    PicHandle picture;
    {
        PortGuard guard(world);
        picture = OpenPicture(&bounds);
        drawspot(list);
        ClosePicture();
    }
    DisposeGWorld(world);
    return picture;
}
