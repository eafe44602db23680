// Collecting the colour table of a picture's first 8-bit image.
#include "clipboard/gather.h"

#include "platform/memory.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr Size cluttablesize = 2064; // header and 256 entries
// The table being filled while extractclut plays a picture.
Handle collecting;
}

// Runs for each bitmap the picture draws and copies no pixels, only the colour table. The size
// test makes the first usable image win: once the handle is filled, later images return at once.
void PscrapRTgrabits(const BitMap* srcBits, const Rect*, const Rect*, SInt16, RgnHandle) {
    Handle clut = collecting;
    if (!clut || GetHandleSize(clut) != 0 || !srcBits || !(UInt16(srcBits->rowBytes) & 0x8000)) return;
    // The row bytes' high bit marks a pixel map.
    const PixMap* map = reinterpret_cast<const PixMap*>(srcBits);
    const SInt16 depth = map->pixelSize;
    const CTabHandle table = map->pmTable;
    if (depth != 8 || !table) return;
    const Size size = GetHandleSize(table);
    if (size <= colorTableHeaderSize) return;
    // Growing the handle only after every check leaves it empty when an image is unsuitable, so a
    // later image can still fill it.
    SetHandleSize(clut, cluttablesize);
    if (MemError() != noErr) return;
    UInt8* out = deref(clut);
    // A table shorter than 2064 bytes leaves zeros behind it, and a longer one is cut to 2064.
    std::memset(out, 0, std::size_t(cluttablesize));
    std::memcpy(out, derefread(table), std::size_t(std::min(size, cluttablesize)));
}

void extractclut(PicHandle picture, Handle clut) {
    if (!picture || !clut) return;
    // The drawing callback has no parameter for the handle, so it travels through this variable,
    // which is cleared after playback.
    collecting = clut;
    QDProcs procs;
    SetStdCProcs(&procs);
    procs.bitsProc = PscrapRTgrabits;
    GrafPtr port = GetQDPort();
    const QDProcs* saved = GetPortGrafProcs(port);
    SetPortGrafProcs(port, &procs);
    HidePen();
    Rect frame;
    QDGetPictureBounds(picture, &frame);
    const Rect normal{std::min(frame.top, frame.bottom), std::min(frame.left, frame.right), frame.bottom,
                      frame.right};
    QDSetPictureBounds(picture, &normal);
    DrawPicture(picture, &normal);
    ShowPen();
    SetPortGrafProcs(port, saved);
    collecting = Handle();
}
