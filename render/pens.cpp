/*
 * Prepares the current port's pen, colours and transfer modes for drawing parts. Colour indexes
 * are resolved by clutcolor, then setforeback applies the pair, first passing both through the
 * caller's grey formula when the window is dimmed. The part-level calls take their values from the
 * spot and let its autodim flag rule the dimming out. The window, the colour table and the colour
 * switch come from mainglobals, so these and the port must be set before the calls. The setters
 * leave their changes in the port; DrawStateGuard brackets them where the caller's state must
 * survive.
 */
#include "render/pens.h"

#include "render/spot.h"

#include "platform/quickdraw/modes.h"
#include "platform/controls.h"
#include "platform/windows.h"
#include "shell/windowclasses.h"
#include "state/mainglobals.h"

#include <algorithm>
#include <array>

namespace {

// Shadow patterns 0-9, top row first.
constexpr UInt8 shadowpatterns[10][8] = {
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77},
    {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA}, {0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22},
    {0x00, 0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22}, {0x00, 0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00, 0xAA},
    {0x22, 0x11, 0x88, 0x44, 0x22, 0x11, 0x88, 0x44}, {0x08, 0x04, 0x02, 0x01, 0x80, 0x40, 0x20, 0x10},
    {0x44, 0x88, 0x11, 0x22, 0x44, 0x88, 0x11, 0x22}, {0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF},
};

// Grey of shadow levels 10-21; levels above 21 use the last.
constexpr UInt16 grayval[12] = {0x4444, 0x7777, 0xAAAA, 0xDDDD, 65535, 0, 0, 0, 0, 0, 0, 0};

RGBColor grey(UInt16 v) { return RGBColor{v, v, v}; }

// m + the share of what is left to white, for the three grey formulas.
void grayform(RGBColor* c, unsigned floor, unsigned parts, unsigned multiple) {
    // The floor lifts dark channels before averaging, so black turns grey and white stays white.
    // Black as a pen colour gives m = 20000 and 20000 + 45535 / 2 = 42767; as a fill, 30000 + 2 *
    // (35535 / 3) = 53690.
    unsigned m = (std::max<unsigned>(c->red, floor) + std::max<unsigned>(c->green, floor) +
                  std::max<unsigned>(c->blue, floor)) / 3;
    unsigned v = std::min<unsigned>(65535, m + multiple * ((65535 - m) / parts));
    *c = grey(UInt16(v));
}

void setforeback(int fore, int back, void (*dim)(RGBColor*), bool dimmable = true) {
    if (!mainglobals.colorworld) return;
    bool dimmed = dimmable && windowdimmed();
    RGBColor f = clutcolor(fore), b = clutcolor(back);
    if (dimmed) {
        dim(&f);
        dim(&b);
    }
    RGBForeColor(&f);
    RGBBackColor(&b);
}

int portdepth() {
    GrafPtr port = GetQDPort();
    PixMapHandle pm = port ? GetPortPixMap(port) : PixMapHandle{};
    // A port without a pixel map counts as 32 bits deep, so it never holds deepdrawing back.
    return pm ? GetPixDepth(pm) : 32;
}

} // namespace

RGBColor clutcolor(int index) {
    // The standard 256-entry table, copied once.
    static const std::array<RGBColor, 256> standard = [] {
        std::array<RGBColor, 256> colours{};
        CTabHandle table = GetCTable(8);
        for (int i = 0; i < 256; ++i) colours[size_t(i)] = derefas<ColorTable>(table)->ctTable[i].rgb;
        DisposeCTable(table);
        return colours;
    }();
    if (CTabHandle table(mainglobals.curclut); table && GetHandleSize(table) >= colorTableHeaderSize) {
        const auto* t = derefas<ColorTable>(table);
        Size entries = (GetHandleSize(table) - colorTableHeaderSize) / Size(sizeof(ColorSpec));
        // ctSize is the entry count less one. Taking the smaller of it and what the handle has
        // room for keeps the read inside the block; an index beyond a short table falls through to
        // the standard colours, and one outside 0 to 255 to black.
        entries = std::min<Size>(entries, Size(t->ctSize) + 1);
        if (index >= 0 && index < entries) return t->ctTable[index].rgb;
    }
    return index >= 0 && index < 256 ? standard[size_t(index)] : grey(0);
}

void penmode(SInt16 ink) {
    if (ink >= 0 && ink < 8) {
        // Inks 0 to 7 map onto the pattern modes 8 to 15, so ink 1 becomes patOr.
        PenMode(SInt16(ink + patCopy));
    } else if (!mainglobals.colorworld) {
        PenMode(patCopy);
    } else if (ink == addPin || ink == subPin || ink == blend) {
        // OpColor is the limit for the pin modes, white as the ceiling for addPin and black as the
        // floor for subPin, and the weight for blend, where 32767 mixes pen and destination half
        // and half.
        RGBColor op = grey(ink == addPin ? 65535 : ink == subPin ? 0 : 32767);
        OpColor(&op);
        PenMode(ink);
    } else if (ink > 255) {
        PenMode(transparent);
    } else {
        PenMode(ink);  // the arithmetic modes and the rest are their own transfer modes
    }
}

Pattern shadowpattern(int level) {
    Pattern p;
    std::copy_n(shadowpatterns[level >= 0 && level <= 9 ? level : 0], 8, p.pat);
    return p;
}

void shadowpat(SInt16 level) {
    level = SInt16(level & 0xFF);
    // Level 12 takes grayval[2], and level 40 is held to the last entry. With colour off, levels
    // above 9 go to the other branch, where shadowpattern falls back to pattern 0, solid black.
    if (level > 9 && mainglobals.colorworld) {
        PenMode(blend);
        // The blend weight of 49151 is three quarters shadow grey to one quarter of what lies
        // beneath.
        RGBColor op = grey(49151);
        OpColor(&op);
        Pattern black;
        PenPat(GetQDGlobalsBlack(&black));
        RGBColor fore = grey(grayval[std::min(level - 10, 11)]);
        RGBForeColor(&fore);
    } else {
        PenMode(patOr);
        Pattern p = shadowpattern(level);
        PenPat(&p);
    }
}

void grayPenRGB(RGBColor* color) { grayform(color, 20000, 2, 1); }
void grayTextRGB(RGBColor* color) { grayform(color, 6000, 2, 1); }
void grayFillRGB(RGBColor* color) { grayform(color, 30000, 3, 2); }

bool windowdimmed() {
    WindowRef window = mainglobals.curwind.window;
    if (!window) return false;
    if (!IsWindowHilited(window)) return true;
    ControlRef root = 0;
    // If the root control can't be had, a highlighted window counts as active.
    return GetRootControl(window, &root) == noErr && root && !IsControlActive(root);
}

void setpenforeback(int fore, int back) { setforeback(fore, back, grayPenRGB); }
void setextforeback(int fore, int back) { setforeback(fore, back, grayTextRGB); }
void setfillforeback(int fore, int back) { setforeback(fore, back, grayFillRGB); }

void partframepen(const spot& s) {
    Pattern p = spotpenpat(s);
    PenPat(&p);
    PenSize(spotpenwidth(s), spotpenheight(s));
    // With colour drawing off this call does nothing, but the pattern and pen size above still
    // apply.
    setforeback(spotbyte(s, spotfield::penfore), spotbyte(s, spotfield::penback), grayPenRGB, s.flags & spotautodim);
}
void partfillcolors(const spot& s) {
    setforeback(spotbyte(s, spotfield::fillfore), spotbyte(s, spotfield::fillback), grayFillRGB,
                s.flags & spotautodim);
}
void parttextcolors(const spot& s) { setforeback(255, 0, grayTextRGB, s.flags & spotautodim); }

bool textShouldBeGrayed() {
    if (mainglobals.printingfield) return false;
    // The tests run in order of precedence: a drawn part without autodim stays undimmed even while
    // suspended is set. An index of -1 or outside the list skips this test.
    if (mainglobals.drawnspot && mainglobals.drawnidx != -1) {
        Handle list = mainglobals.drawnspot;
        Size n = mainglobals.drawnidx;
        if (n >= 0 && n < entrycount<spot>(list) && !(loadentry<spot>(list, n).flags & spotautodim)) return false;
    }
    if (mainglobals.suspended) return true;
    WindowRef window = mainglobals.curwind.window;
    if (!window) return false;
    ControlRef root = 0;
    if (GetRootControl(window, &root) == noErr && root) return !IsControlActive(root);
    // Reached only without a root control: windows of these classes are grey unless they are the
    // front non-floating window, and others stay undimmed.
    for (SInt16 cls : {106, 120, 121, 122, 123})
        if (windowkind(window, cls)) return FrontNonFloatingWindow() != window;
    return false;
}

void GrayOutBox(const Rect* r) {
    PenStateGuard pen;
    RGBColor fore, back;
    GetForeColor(&fore);
    GetBackColor(&back);
    // The grey midway between black and white on the device (every depth
    // here can show it or its nearest entry).
    RGBColor mid = grey(0x7FFF), white = grey(65535);
    RGBForeColor(&mid);
    RGBBackColor(&white);
    Pattern black;
    PenPat(GetQDGlobalsBlack(&black));
    // addMax keeps the larger value of each channel, so black rises to 0x7FFF while anything
    // lighter than that is unchanged.
    PenMode(addMax);
    PaintRect(r);
    RGBForeColor(&fore);
    RGBBackColor(&back);
}

bool deepdrawing() {
    // An offdepth of 0 means the port's own depth is used; a 32-bit buffer over a 4-bit port still
    // gives false.
    int buffer = mainglobals.offdepth ? mainglobals.offdepth : portdepth();
    return buffer >= 8 && portdepth() >= 8;
}

void disabledforecolor() {
    RGBColor g = grey(disabledgray);
    RGBForeColor(&g);
}

DrawStateGuard::DrawStateGuard() {
    GetPenState(&pen_);
    GetForeColor(&fore_);
    GetBackColor(&back_);
    textmode_ = GetPortTextMode(GetQDPort());
}

DrawStateGuard::~DrawStateGuard() {
    // This writes to whichever port is current at the end of the scope, so the port from the
    // constructor must be current again by then.
    SetPenState(&pen_);
    RGBForeColor(&fore_);
    RGBBackColor(&back_);
    TextMode(textmode_);
}
