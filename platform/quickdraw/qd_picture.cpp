// Pictures: recording, playback and the stored format.
#include "platform/quickdraw/record.h"

namespace qd {

struct PictureRecorder {
    PicHandle pic;
};

void picline(Port&, Point, Point) {}
void picrect(Port&, GrafVerb, const Rect&) {}
void picrrect(Port&, GrafVerb, const Rect&, int, int) {}
void picoval(Port&, GrafVerb, const Rect&) {}
void picarc(Port&, GrafVerb, const Rect&, int, int) {}
void picpoly(Port&, GrafVerb, PolyHandle) {}
void picrgn(Port&, GrafVerb, RgnHandle) {}
void picbits(Port&, const BitMap*, const Rect&, const Rect&, int, RgnHandle) {}
void piccomment(Port&, int, int, Handle) {}
void picorigin(Port&, int, int) {}
void disposepicture(Port& p) { p.picture.reset(); }

} // namespace qd

namespace qd {
Port::Port() = default;
Port::~Port() = default;
} // namespace qd
