// Stand-in: the shell utilities replace this file.
#include "shell/shellutils_standin.h"

#include "platform/controls.h"
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/screen.h"
#include "shell/mainglobals.h"
#include "shell/shellservices.h"
#include "shell/windows_standin.h"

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

void checkname(StringPtr name) {
    if (name[0] == 0) GetIndString(name, 1000, 4);
}

SInt16 defclutid() {
    PixMapHandle pm = GetGDevice() ? derefas<GDevice>(GetGDevice())->gdPMap : PixMapHandle{};
    SInt16 depth = pm ? GetPixDepth(pm) : 32;
    return depth == 2 ? 1002 : depth == 4 ? 1001 : 1000;
}

void modeup(WindowRef window) {
    if (mainglobals.pluginhost) return;
    windloc w;
    if (!getwind(window, &w)) return;
    SetOrigin(SInt16(GetControl32BitValue(w.hscroll)), SInt16(GetControl32BitValue(w.vscroll)));
    Rect r;
    GetPortBounds(GetQDPort(), &r);
    if (w.hscroll && IsControlVisible(w.hscroll)) {
        r.bottom = SInt16(r.bottom - mainglobals.sbarwidth);
        r.right = SInt16(r.right - mainglobals.sbarwidth);
    }
    ClipRect(&r);
}

void modedown(WindowRef) {
    if (mainglobals.pluginhost) return;
    SetOrigin(0, 0);
    Rect b = GetOffScreenBounds();
    ClipRect(&b);
}

void hilitemoovs(WindowRef) {}

int option() { return (GetCurrentKeyModifiers() & optionKey) != 0; }
