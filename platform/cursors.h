// Cursors as data: the 16 x 16 one-bit cursor record with its mask and hot
// spot (the 'CURS' resource form), the theme cursors the player shows (our
// own drawings), and compositing a cursor onto 32-bit pixels for the screen.
//
// A pixel of a cursor is black where data and mask are set, white where only
// the mask is set, inverts the screen where only the data is set, and leaves
// the screen alone where neither is.
#pragma once

#include "platform/mactypes.h"

#include <array>
#include <span>

struct Cursor {
    UInt16 data[16];  // rows top to bottom; bit 15 is the leftmost pixel
    UInt16 mask[16];
    Point hotSpot;    // {v, h} within 0..15
};
static_assert(sizeof(Cursor) == 68);

using ThemeCursor = UInt32;
enum : ThemeCursor {
    kThemeArrowCursor = 0,
    kThemeCopyArrowCursor = 1,
    kThemeAliasArrowCursor = 2,
    kThemeContextualMenuArrowCursor = 3,
    kThemeIBeamCursor = 4,
    kThemeCrossCursor = 5,
    kThemePlusCursor = 6,
    kThemeWatchCursor = 7,
    kThemeClosedHandCursor = 8,
    kThemeOpenHandCursor = 9,
    kThemePointingHandCursor = 10,
    kThemeCountingUpHandCursor = 11,
    kThemeCountingDownHandCursor = 12,
    kThemeCountingUpAndDownHandCursor = 13,
    kThemeSpinningCursor = 14,
    kThemeResizeLeftCursor = 15,
    kThemeResizeRightCursor = 16,
    kThemeResizeLeftRightCursor = 17,
    kThemeNotAllowedCursor = 18,
    kThemeCursorCount = 19,
};

namespace cursors {

// The frame of a theme cursor at an animation step (steps wrap around);
// an unknown kind gives the arrow. The counting hands and the spinning
// cursor share the busy animation.
const Cursor& theme(ThemeCursor kind, UInt32 step = 0);
// Frames of a theme cursor's animation (1 for still cursors).
UInt32 framecount(ThemeCursor kind);

// The 68-byte big-endian resource form and back; paramErr when the bytes are
// fewer than 68 or the hot spot lies outside the cursor.
[[nodiscard]] OSErr fromresource(std::span<const UInt8> bytes, Cursor& out);
std::array<UInt8, 68> toresource(const Cursor& cursor);

enum class Ink { none, white, black, invert };
Ink pixel(const Cursor& cursor, int h, int v);

// Draws the cursor onto 0xAARRGGBB pixels with its hot spot at (h, v),
// clipped to the buffer; the alpha of the pixels is kept.
void composite(const Cursor& cursor, UInt32* pixels, SInt32 width, SInt32 height, SInt32 rowBytes, SInt32 h,
               SInt32 v);

} // namespace cursors
