// Pens, inks, shadows and grey-out: the pen and colour set-up of object
// drawing. Objects name colours by index into the colour table in force
// (mainglobals.curclut; without one the standard 256-entry table, white at 0
// and black at 255). Objects with autoDim are drawn in grey forms of their
// colours while their window is inactive.
#pragma once

#include "platform/mactypes.h"
#include "platform/quickdraw.h"

struct spot;

// The colour of entry index of the table in force.
RGBColor clutcolor(int index);

// Sets the pen's transfer mode for an object's ink.
void penmode(SInt16 ink);
// Sets the pen for a button's or field's shadow of the level (the low byte of its ink).
void shadowpat(SInt16 level);
// The eight bytes of shadow pattern 0-9.
Pattern shadowpattern(int level);

// Grey forms of a colour, in place.
void grayPenRGB(RGBColor* color);
void grayTextRGB(RGBColor* color);
void grayFillRGB(RGBColor* color);

// Foreground and background from table entries, dimmed while the current
// window is inactive; nothing with colour drawing off.
void setpenforeback(int fore, int back);
void setextforeback(int fore, int back);
void setfillforeback(int fore, int back);
// A part's colours for its frame, its fill and its text (black on white) from
// its table entries; dimmed as above only when the part has autoDim. The
// frame's pen takes the part's pen pattern and size too.
void partframepen(const spot& part);
void partfillcolors(const spot& part);
void parttextcolors(const spot& part);
// True when the colours of the current window's objects are dimmed now.
bool windowdimmed();

// Whether the text drawn now should look dimmed.
bool textShouldBeGrayed();

// Dims a rectangle of the current port.
void GrayOutBox(const Rect* r);

// Both the screen and the offscreen buffer show 8 bits per pixel or more.
bool deepdrawing();
// The grey that disabled names and icons turn at 8 bits or more.
constexpr UInt16 disabledgray = 35000;
void disabledforecolor();

// Saves the pen, the colours and the text mode of the current port and puts
// them back at the end of a scope.
class DrawStateGuard {
public:
    DrawStateGuard();
    ~DrawStateGuard();
    DrawStateGuard(const DrawStateGuard&) = delete;
    DrawStateGuard& operator=(const DrawStateGuard&) = delete;

private:
    PenState pen_;
    RGBColor fore_, back_;
    SInt16 textmode_;
};
