// The emulated screen: one main graphics device of 32 bits whose pixels are
// what the host shows. Nobody draws into them directly: windows, the menu bar
// and open menus keep pixels of their own in layers, and the screen composes
// the layers over the desktop into its pixels wherever something changed,
// then asks the host to present those rectangles. The cursor is composed last.
#pragma once

#include "platform/cursors.h"
#include "platform/mactypes.h"
#include "platform/quickdraw.h"
#include "platform/quickdraw/region.h"

#include <functional>
#include <vector>

// The device list holds one device, the main device: the screen, 32 bits
// deep (the device record is in platform/quickdraw.h).
GDHandle GetMainDevice();
GDHandle GetDeviceList();
GDHandle GetNextDevice(GDHandle device);  // 0 after the last
// A bit of a device's gdFlags (any valid device).
Boolean TestDeviceAttribute(GDHandle device, SInt16 attribute);
// 1 when the device shows the depth: only 32 here.
SInt16 HasDepth(GDHandle device, SInt16 depth, SInt16 whichFlags, SInt16 flags);
// The colour half way between foreGround and backGround, in foreGround; true
// when it differs from both.
Boolean GetGray(GDHandle device, const RGBColor* backGround, RGBColor* foreGround);
// The screen's bounds (global coordinates) in a bit map without pixels: its
// pixels are those of the main device's pixel map.
BitMap* GetQDGlobalsScreenBits(BitMap* screenBits);
// Screen updates stay on hold (nesting) until as many EnableScreenUpdates
// calls; then every change marked meanwhile (a window flushed, moved, shown
// or hidden) shows at once. Windows are not flushed by it: what a window
// drew and did not flush waits for its flush.
OSStatus DisableScreenUpdates();
OSStatus EnableScreenUpdates();

// --- the cursor -------------------------------------------------------------------
// The cursor is drawn by us over everything at the mouse (the host's own
// pointer is hidden over the screen).
void InitCursor();  // the arrow, shown
void SetCursor(const Cursor* crsr);
// Hide and show nest: the cursor shows while as many shows as hides came.
void HideCursor();
void ShowCursor();
// Hidden until the mouse next moves.
void ObscureCursor();
OSStatus SetThemeCursor(ThemeCursor inCursor);
// One frame of an animated theme cursor (steps wrap around).
[[nodiscard]] OSStatus SetAnimatedThemeCursor(ThemeCursor inCursor, UInt32 inAnimationStep);
Cursor* GetQDGlobalsArrow(Cursor* arrow);

namespace velscreen {

// The mouse moved: the cursor follows (and shows again after ObscureCursor).
void cursormoved(Point where);
// True while the cursor is drawn (tests).
bool cursorshown();
// The cursor's image (tests).
const Cursor& cursorimage();

// The main screen's size; set before the first use (the command line's
// --screen option), 1024 x 768 by default. Setting it again starts a new
// empty screen (for tests).
void configure(SInt16 width, SInt16 height);
SInt16 width();
SInt16 height();
Rect bounds();

// The composed pixels, native 0xAARRGGBB words, rows of width() pixels.
const UInt32* pixels();
// The colour of the desktop behind every window.
constexpr UInt32 desktopcolor = 0xFF586C80;

// Where layers paint: the screen's pixels in global coordinates.
struct Canvas {
    UInt32* pixels;
    SInt32 rowpixels;
    UInt32& at(int h, int v) { return pixels[std::ptrdiff_t(v) * rowpixels + h]; }
};

// A layer of pixels on the screen. Layers paint back to front within their
// band: the desktop, windows, the menu bar, open menus, outlines of tracking
// loops, then the cursor.
class Layer {
public:
    virtual ~Layer() = default;
    // Paints what of the layer lies in area (global, inside the screen).
    virtual void paint(const Rect& area, Canvas& out) const = 0;
    // Global bounds of what the layer may paint.
    virtual Rect extent() const = 0;
    // True when the layer paints every pixel of its extent opaquely:
    // nothing under it shows there, so the screen paints from it up.
    virtual bool opaque() const { return false; }
};

enum class Band { windows, menubar, menus, overlay, cursor, count };
// The layers of a band, back to front; what they cover is repainted.
void setlayers(Band band, std::vector<const Layer*> layers);
// The same for layers that mark every change of their own (windows): only
// what the layers from the first one whose place changed on cover, in the
// old order and the new, is repainted, so that a layer put in front, or
// taken from the front, repaints itself alone.
void reorderlayers(Band band, std::vector<const Layer*> layers);

// Marks a global area for composing at the next update.
void invalidate(const Rect& area);
void invalidate(const qd::Region& area);
// Composes every marked area (after the flushers have marked theirs) and
// presents it through the host, unless screen updates are on hold. The
// flushers may pass over what was drawn within the tick of their last
// flush, unless the update comes before a sleep (beforesleep): then all that
// was drawn shows, since nothing else shows it until the sleep ends.
void update(bool beforesleep = false);
// True while screen updates are on hold (DisableScreenUpdates).
bool held();
// Called by update() first, with its beforesleep: lets the window manager
// mark what its buffered ports drew since the last update.
void addflusher(std::function<void(bool beforesleep)> flusher);

// Copies pixels of a buffer whose top-left pixel lies at global (left, top)
// onto the canvas within area, through the shape (global; all of area when
// null), blended by alpha (255 opaque).
void copypixels(Canvas& out, const Rect& area, const UInt32* src, SInt32 srcrowpixels, int left, int top,
                const qd::Region* shape = nullptr, UInt8 alpha = 255);
void fillpixels(Canvas& out, const Rect& area, UInt32 color, const qd::Region* shape = nullptr);

} // namespace velscreen
