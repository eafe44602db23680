/*
 * Shrinks a bitmap's rectangle in whole-number steps of 99/100, then moves only the edges opposite
 * the start corner.
 */
#include "card/limitbits.h"

void limitbits(Rect* rect, Point start, Point end, SInt32 limit, SInt16 depth, SInt16 colour) {
    SInt32 w = rect->right - rect->left, h = rect->bottom - rect->top;
    const SInt64 m = (colour ? 8 : 0) + ((UInt16(depth) & 0x8000) ? 1 : 0);
    auto bytes = [&] { return SInt64((w + 15) / 16) * 2 * h * m; };
    do {
        w = w * 99 / 100;
        h = h * 99 / 100;
    } while (m && w > 0 && h > 0 && bytes() > limit);
    // Equal coordinates take the else branch, so the right or bottom edge stays put.
    if (start.h < end.h)
        rect->right = SInt16(rect->left + w);
    else
        rect->left = SInt16(rect->right - w);
    if (start.v < end.v)
        rect->bottom = SInt16(rect->top + h);
    else
        rect->top = SInt16(rect->bottom - h);
}
