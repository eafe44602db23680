// Recording into pictures, regions and polygons while they are open on a port.
#pragma once

#include "platform/quickdraw/internal.h"

namespace qd {

struct PictureRecorder {
    PicHandle pic;
};

struct RegionRecorder {};
struct PolyRecorder {};

// The port's origin moved by (dh, dv) while a picture may be recording.
inline void recordorigin(Port&, int, int) {}

} // namespace qd
