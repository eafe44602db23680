// Recording into pictures, regions and polygons while they are open on a port.
#pragma once

#include "platform/quickdraw/internal.h"
#include "platform/quickdraw/shapes.h"

#include <vector>

namespace qd {

struct PictureRecorder;

struct RegionRecorder {
    Region shapes;             // framed outlines, combined even-odd
    std::vector<Edge> edges;   // lines drawn
};

struct PolyRecorder {
    PolyHandle poly;
    std::vector<Point> points;
    bool full = false;
};

// Picture recording of each drawing call: nothing happens unless the port has
// an open picture.
void picline(Port& p, Point from, Point to);
void picrect(Port& p, GrafVerb verb, const Rect& r);
void picrrect(Port& p, GrafVerb verb, const Rect& r, int ovalwidth, int ovalheight);
void picoval(Port& p, GrafVerb verb, const Rect& r);
void picarc(Port& p, GrafVerb verb, const Rect& r, int start, int arc);
void picpoly(Port& p, GrafVerb verb, PolyHandle poly);
void picrgn(Port& p, GrafVerb verb, RgnHandle rgn);
void picbits(Port& p, const BitMap* bits, const Rect& src, const Rect& dst, int mode, RgnHandle mask);
void piccomment(Port& p, int kind, int size, Handle data);
void picorigin(Port& p, int dh, int dv);
void disposepicture(Port& p);  // the port goes while recording

} // namespace qd
