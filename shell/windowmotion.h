// Window dragging, growing, zooming, window geometry, metal windows, colour
// palettes and palette transparency.
#pragma once

#include "platform/eventhandlers.h"
#include "platform/mactypes.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "state/windloc.h"

// A click in a window's drag region: drags it (a card window only when its
// record is draggable), tells it and sends "dragWindow" when it moved.
void HandleDragClick(WindowRef window);
// Brings the window forward within its layer or drags it (refuse: it may
// come forward but not move): 1 when it moved. With the command key held the
// window is dragged where it stands in the order.
SInt16 mydragwindow(WindowRef window, SInt16 refuse);
// Drags the window from the global start point while the button is down: 1
// when its content moved; 0 at once when refuse is set.
SInt16 lowdrag(WindowRef window, Point start, SInt16 refuse);
// While a card window is dragged (bounds changing): its movies go on playing.
// Callback slot 478; never takes the event.
[[nodiscard]] OSStatus PeditRTRedrawForDrag(EventHandlerCallRef call, EventRef event, void* userdata);

// A click in a window's grow region: grows a resizable card window within
// its limits, corrects its scroll, sends "resizeWindow".
void HandleGrowClick(WindowRef window);
// While the grow box is tracked (bounds changed): redraws a live-resizing
// window or one whose background follows it. Callback slot 388.
[[nodiscard]] OSStatus PeditRTRedrawForLiveResize(EventHandlerCallRef call, EventRef event, void* userdata);
// Whether windows are limited to their background for this window
// (dontLimitWindows clear, or the window has doLimitWindow).
bool windowslimited(const windloc& location);
// Whether the window's background has autoBackgroundSize.
bool backgroundfollows(const windloc& location);
// The size limits of a window in the form of mainglobals.growlimit (top, left:
// least height, width; bottom, right: most): the global limits, the
// "minimumSize" and "maximumSize" properties, and the background plus the
// visible scroll bars (the horizontal bar adds to the height, the vertical
// bar to the width) when the window is limited and the background does not follow it.
Rect windowlimits(const windloc& location);
// The scroll-bar width in use, and whether a bar is there and visible.
SInt16 sbar();
bool barshown(ControlRef bar);
// Draws the card window's two scroll bars over the offscreen when they show.
void drawbars(WindowRef window, const windloc& location);
// After a window changed size: stores its rectangle in its record and scrolls
// it back so that no area beyond the background shows; with viewsizes, sets
// the bars' view sizes too.
void correctscroll(windloc& location, bool viewsizes);

// Zooms the current window between its standard state (zoomed out) and its
// user state, asking the card first with "zoomWindow zoomout" or "zoomWindow
// zoomin" (-998 cancels before anything changes) and telling it "resizeWindow".
void doCustomZoom(WindowRef window);
// The zoomed-out content rectangle of a window.
void CalculateZoomOutRect(WindowRef window, Rect* rect);
// Places the card scroll bars of a resized window, shows those asked for and
// sends "resizeWindow".
void movebars(WindowRef window, ControlRef hbar, ControlRef vbar, SInt16 showh, SInt16 showv);
// The zoom request of the window menu ('wind' 75) on a card window: zoomed
// by doCustomZoom, never by the desktop. Callback slot 335.
[[nodiscard]] OSStatus PeditRTHandleWindowMenuZooms(EventHandlerCallRef call, EventRef event, void* userdata);
// Window collapsed and expanded: "collapseWindow" and "expandWindow" to the
// card of a card window. Callback slot 395.
[[nodiscard]] OSStatus PappRTExpandCollapseWindowProc(EventHandlerCallRef call, EventRef event, void* userdata);
// Redraws the card scroll bars of a window after it was expanded. Callback slot 336.
[[nodiscard]] OSStatus PeditRTRedrawScrollbarsAfterExpand(EventHandlerCallRef call, EventRef event, void* userdata);
// The erase procedures of metal windows for the current port.
void setmetaleraseprocs(GrafPtr port);
// Draws a metal window's grow box.
void myDrawMetalGrow(WindowRef window);
// Follows paletteOpacity for the palette windows.
void checkpalettealpha();
// True when the window is metal and the global point is in the 15 by 15
// square at the bottom right of its port (the window's port is current).
bool IsGrowClickInMetalWindow(WindowRef window, Point where);
// Reloads the shared palette for the top card window.
void buildpalette();
// Shrinks the rectangle (keeping its top-left) to the offscreen buffer's size.
void limitrect(Rect* r);
// Shrinks it to the window's background size (plus the scroll bars of a
// scrolling window), unless windows are not limited and the window lacks doLimitWindow.
void limitrectoback(Rect* r, const windloc* location);
// The bounds of a region of the window (kWindowStructureRgn ...); empty for
// no window or an invalid one.
void GetWindowRect(WindowRef window, Rect* r, WindowRegionCode code);
// The window's content rectangle in global coordinates; empty without a valid window.
void windtorect(WindowRef window, Rect* r);
// Moves and sizes the window so that its content is the rectangle (limited first, in place).
void rectowind(Rect* r, WindowRef window);

