// Card windows: the event handler of every card window, the composition of a
// window's current card into its port, and the card coordinates that follow
// the card scroll bars.
//
// While a card is drawn the window's port uses card coordinates: its origin
// is the value of the horizontal and vertical card scroll bars, so a card
// larger than the window scrolls. Everything else uses window coordinates
// (origin 0,0). The card area ("interior") is the port less the scroll bars
// of a "scrolling" window.
#pragma once

#include "platform/mactypes.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "shell/windowactions.h"
#include "state/windloc.h"
#include "storage/records.h"

struct objread;

// Window styles of the window record (windrec.short2).
enum : SInt16 {
    windstylestandard = 0,
    windstylescrolling = 1,
    windstyleroundrect = 2,
    windstyledialog = 3,
    windstyleplain = 4,
    windstyleshadow = 5,
    windstylepalette = 6,
    windstylemovable = 7,
    windstylecustomwindow = 8,
    windstylecustompalette = 9,
    windstylecustomdialog = 10,
    windstylemetal = 11,
};

// Bits of the window record's flags word.
enum : UInt32 {
    windclosebox = 0x1,
    windzoombox = 0x2,
    windresizable = 0x4,
    winddraggable = 0x8,
    windsidetitle = 0x10,
    windnotitle = 0x20,
    windautocenter = 0x40,
    windshowinvisibles = 0x80,
    windinmenu = 0x100,
    windnocollapse = 0x200,
    windliveresize = 0x2000,
    windlimit = 0x4000,
    windnoshadow = 0x8000,
    windnotownopacity = 0x10000,
    windlockrecent = 0x20000,
    windnoidlecontrols = 0x40000,
};

// Window kinds of card windows.
enum : SInt16 { kindcardwindow = 114, kindpalettewindow = 115 };

// The window record of a location (zeroed without one).
windrec windowrecord(const windloc& location);
void storewindowrecord(const windloc& location, const windrec& record);
// The background's size (height, width) of a location; 0, 0 without one.
Point backgroundsize(const windloc& location);

// The handler of every card window: copies the window's record into
// mainglobals.curwind (a window not in the window list is ignored) and acts
// by the code (the actions of shell/windowactions.h; a click's or mouse move's
// point packed by pointparam; a resize's argument 1 sends "presizeWindow"
// and anchors the parts, another non-zero one only anchors); codes above 5
// do nothing.
void runedit(SInt16 code, UInt32 arg, WindowRef window);
// The tick from which the mouse resting in the part it is in gets its next
// "mouseWithin" (at most one every 30 ticks), for the event loop's sleep.
UInt32 mousewithindue();

// Redraws the card of the window named by the location (or only the
// rectangle, grown by 3 on every side), from anywhere: the current record
// and port are restored. Callback slot 178.
void drawedit(const windloc* location, const Rect* rect);
// drawedit of every open window, from the last to the first.
void draweditall();
// Redraws what an object reference names: a part's drawn bounds, else the
// rectangle of its window record. Callback slot 118.
void drawread(const objread* ref);
// The drawing of live resizing: the resize handling, then the card and the
// scroll bars, without a screen lock, flushing or validating.
void minidrawedit(const windloc* location, const Rect* rect);
// Draws the current card into the current port clipped to its card area and
// visible region; gives the offscreen world and that region (the caller's).
// Callback slot 80.
void imagedit(GWorldPtr* world, RgnHandle* region);
// Composes the current card in the offscreen world (imagedit) and copies R
// of it (card coordinates) to the same place of the current port, the
// window's in card coordinates, within its clip; false, with nothing drawn,
// when there is no offscreen world.
bool copycardimage(const Rect& r);
// Places and ranges the scroll bars and draws the card and the scroll bars.
void drawframe(WindowRef window);
// Draws the current card within an update of the current port's window.
void drawinval();
// Draws the controllers of the window's open movies.
void drawmovies(WindowRef window);
// Draws the card scroll bars (and the grow box of a resizable metal window)
// of the location's window when its style shows them.
void drawgrow(const windloc* location);
// Composes the visible card of the current window into its port; with
// flush, nothing while the window's pen is hidden, and the port is flushed.
// While the offscreen world holds fewer bits a pixel than the window, the
// card is composed there and copied (copycardimage), so that the window
// shows it at the depth of the bufferMode property.
void drawcase(SInt16 flush);

// Card coordinates (origin at the scroll bars' values, clipped to the card
// area), window coordinates (origin 0,0, clipped to the offscreen bounds),
// and the card area of the current port. Callback slots 341, 342, 345; the
// plain names call through the table, as external code does.
void lowclipup();
void lowclipdown();
void lowgetinterior(Rect* interior);
void clipup();
void clipdown();
void getinterior(Rect* interior);

// Erases a rectangle of a card window: with the textured theme in a metal
// window (not while a field draws; straight into the port while a capture
// draws), the standard way otherwise.
void myEraseRect(const Rect* rect, const windloc* location);
