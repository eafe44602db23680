// Small routines of the shell that every other subsystem calls: modifier-key
// tests, patterns, clipboard change tracking, new script handles, point and
// line tests, the double-click test, colour and port routines for drawing into
// raw pixels, the scrolled drawing mode of card windows and the rich-text size
// scale.
#pragma once

#include "platform/cursors.h"
#include "platform/mactypes.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"

// --- modifier keys held now -------------------------------------------------------
int command();
int shift();
int option();
int control();

// --- patterns -------------------------------------------------------------------------
void copypat(const Pattern* source, Pattern* destination);
// A pattern from two 32-bit halves, the first giving rows 0 to 3 (top row in
// the high byte).
void initpat(UInt32 first, UInt32 second, Pattern* destination);
int compat(const Pattern* a, const Pattern* b);


// --- rich-text size scale ------------------------------------------------------------
void setRTFSizeScaleFactor(float factor);
float rtfSizeScaleFactor();

// --- clipboard change tracking ----------------------------------------------------------
int ScrapSeedHasChanged();
void SaveScrapSeed();
void SaveDeskScrapSeed();
void textoscrap();
// Takes up a clipboard change made elsewhere: drops the object clipboard and
// reads the system clipboard again.
void checkscrap();

// --- scripts ---------------------------------------------------------------------------
// The 24-byte editor-settings trailer that follows a script's text.
#pragma pack(push, 2)
struct scripttrailer {
    UInt8 ret;           // 13
    UInt8 zero;
    SInt16 font;         // settings word 2
    SInt16 size;         // settings word 3
    SInt16 setting;      // settings word 4
    SInt16 insertion;    // insertion offset of the template
    UInt8 reserved[6];
    Rect editor;         // the script editor's window: 60, 20, 322, 492
};
#pragma pack(pop)
static_assert(sizeof(scripttrailer) == 24);
// A new script handle: kind 0 empty, 1 and 2 the templates of string list
// 1000 items 7 and 8; then the trailer. Null when memory is short.
Handle newscript(SInt16 kind);

// Exchanges the contents of two handles.
void swaphandle(Handle a, Handle b);

// --- points and lines -------------------------------------------------------------------
// 1 when p2 lies in the square around p1 reaching slop pixels up and left and
// slop - 1 down and right.
int localpt(Point p1, Point p2, SInt16 slop);
// 1 when p lies within slop pixels of the segment from a to b.
int ptinline(Point a, Point b, Point p, SInt16 slop);
// An empty name becomes string list 1000 item 4.
void checkname(StringPtr name);
// Black foreground, white background.
void restcolor();
// Shows a theme cursor (the arrow, the I-beam ...).
void showthemecursor(ThemeCursor kind);
// The double-click test: 1 when this click follows the last one near it and
// within the double-click time; keeps the point and time for the next call.
int dclick(Point point, UInt32 time);
// Forgets the last click: the next one starts afresh (reset dblClickTime).
void forgetclicks();

// --- depths and pixel buffers -------------------------------------------------------------
SInt16 getdepth();
SInt16 defclutid();
// Row bytes and size of a pixel buffer of the rectangle's width and height
// (a size past 32 bits is given as the largest, which no memory holds).
void calcsizewidth(const Rect* rect, SInt32* size, SInt32* rowbytes, SInt16 depth);

void hilitemoovs(WindowRef window);

// Around copies into raw 8-bit pixels: colour searching against
// mainglobals.curclut while flag and colour drawing are on.
void addsearch(SInt16 flag);
void delsearch(SInt16 flag);
// The current port's pixels as a bit map (row bytes without the flag bits).
void getportbits(BitMap* bits);
// Points the current port at the bit map's pixels.
void setportbits(const BitMap* bits, SInt16 colour);
// Makes the current 8-bit port's pixel map indexed with mainglobals.curclut.
void fixpixmap(SInt16 flag);

// --- scrolled drawing of card windows -----------------------------------------------------
// Card coordinates: the origin at the scroll bars' values and the clip inside
// the scroll bars.
void modeup(WindowRef window);
// Window coordinates: origin 0,0, clip to the offscreen bounds.
void modedown(WindowRef window);
