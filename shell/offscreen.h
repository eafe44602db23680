// The offscreen buffer: one graphics world in which cards are composed before
// they are copied to their window; visual effects, movies and picture
// recording use it too. Made at start at the screen's depth, it follows
// changes of the screen depth at idle time and can be made again at another
// depth by the bufferMode property. Its pixels are locked with a nesting
// count. Temporary buffers of any size serve the visual effects and the
// picture cache.
#pragma once

#include "platform/mactypes.h"
#include "platform/quickdraw.h"

#include <functional>

// Sets mainglobals.offbounds before the world is made.
void SetOffScreenBounds(const Rect* rect);
// Makes the world at a depth (1, 8, 16 or 32; any other depth becomes 8): 1,
// or 0 when it cannot be made.
int CreateOffScreen(SInt16 depth);
void DisposeOffScreen();
GWorldPtr GetOffScreenWorld();
SInt16 GetOffScreenDepth();
Rect GetOffScreenBounds();
// The row-bytes word without its two flag bits.
SInt16 GetOffRowBytes();
SInt16 GetRB();
// Resizes the world at its depth: 0; 1 without change while the pixels are locked.
int SetOffScreenSize(const Rect* rect);
// Locking nests: 1 when the pixels are locked afterwards, 0 without a world
// or when they cannot be locked.
int LockOffScreenGWorld();
// Lowers the count, unlocking at 0; answers whether the pixels stay locked.
int UnLockOffScreenGWorld();
// The pixel map and its base address while locked, else null.
BitMap* GetOffScreenBits();
Ptr GetOffScreen_Pointer();
// Copies the world's pixels onto the current port: 1 when it copied.
int OffToOnScreen(const Rect* source, const Rect* destination, SInt16 mode, RgnHandle mask);
// Makes the world again at another depth (the bufferMode property): 1; 0 for
// a depth other than 1, 8, 16 or 32, or when it failed (the world is then
// made again at mainglobals.buffermode).
int ChangeOffScreenDepth(SInt16 depth);
// Follows a change of the screen's depth; called at every idle pass.
void resyncoffscreen();
// The same with the screen depth given.
void resyncoffscreendepth(SInt16 depth);

// A temporary buffer, owned by its caller.
struct tempbuffer {
    GWorldPtr world;
    Rect bounds;
    SInt16 depth;
    PixMapHandle pixmap;
    SInt16 rowlength;  // the row-bytes word's low 14 bits
};
// Makes a locked world of the depth (1, 4, 8, 16 or 32; any other depth
// becomes 1) over the rectangle, with the colour table of the current card
// (at depth 4 the standard 16 colours): 1, or 0 when it cannot be made.
int CreateTempBuffer(SInt16 depth, const Rect* rect, tempbuffer* buffer);
void DeleteTempBuffer(tempbuffer* buffer);
void MoveTempBuffer();

// Makes creation of the offscreen world fail at the depths for which the
// function answers true (tests); an empty function lifts it.
void setoffscreenfaultfortesting(std::function<bool(SInt16 depth)> fails);
