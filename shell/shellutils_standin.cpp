// Stand-in: the shell utilities replace this file.
#include "shell/shellutils_standin.h"

#include "platform/quickdraw.h"

#include <algorithm>
#include <cmath>

int ptinline(Point a, Point b, Point p, SInt16 slop) {
    int top = std::min(a.v, b.v) - slop, bottom = std::max(a.v, b.v) + slop;
    int left = std::min(a.h, b.h) - slop, right = std::max(a.h, b.h) + slop;
    if (p.v < top || p.v >= bottom || p.h < left || p.h >= right) return 0;
    if (a.h == b.h || a.v == b.v) return 1;
    // The foot of the perpendicular from p on the line through a and b.
    double dh = b.h - a.h, dv = b.v - a.v;
    double t = ((p.h - a.h) * dh + (p.v - a.v) * dv) / (dh * dh + dv * dv);
    double fh = std::round(a.h + t * dh), fv = std::round(a.v + t * dv);
    double d2 = (p.h - fh) * (p.h - fh) + (p.v - fv) * (p.v - fv);
    return d2 < double(slop) * slop ? 1 : 0;
}

void restcolor() {
    ForeColor(blackColor);
    BackColor(whiteColor);
}
