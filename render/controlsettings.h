// The settings of a version-4 button's native control kept in its part
// record: value, minimum, maximum and view size (the fill pattern's four
// words), the tick-mark count (second byte of the pen pattern) and the
// packed options word (its next two bytes); a scrolling field's scroll-bar
// size byte; and the user properties whose names a control style reserves.
//
// Accessors never look at a part of another style: a getter answers 0 (or
// the default kind) and a setter does nothing.
#pragma once

#include "platform/mactypes.h"
#include "storage/records.h"

#include <string>

// The autoBackground flag of a button: its control takes its container's background.
enum : UInt32 { spotautobackground = 0x1000000 };

// The four words of a version-4 button.
inline SInt16 spotctlword(const spot& s, int i) { return loadrec<SInt16>(s.fillpat + 2 * i); }
inline void setspotctlword(spot& s, int i, SInt16 v) { storerec(s.fillpat + 2 * i, v); }
inline SInt16 spotctlvalue(const spot& s) { return spotctlword(s, 0); }
inline SInt16 spotctlminimum(const spot& s) { return spotctlword(s, 1); }
inline SInt16 spotctlmaximum(const spot& s) { return spotctlword(s, 2); }
inline SInt16 spotctlviewsize(const spot& s) { return spotctlword(s, 3); }
inline void setspotctlvalue(spot& s, SInt16 v) { setspotctlword(s, 0, v); }
inline void setspotctlminimum(spot& s, SInt16 v) { setspotctlword(s, 1, v); }
inline void setspotctlmaximum(spot& s, SInt16 v) { setspotctlword(s, 2, v); }
inline void setspotctlviewsize(spot& s, SInt16 v) { setspotctlword(s, 3, v); }
inline UInt8 spottickmarks(const spot& s) { return s.penpat[1]; }
inline void setspottickmarks(spot& s, UInt8 n) { s.penpat[1] = n; }
inline UInt16 spotctloptions(const spot& s) { return loadrec<UInt16>(s.penpat + 2); }
inline void setspotctloptions(spot& s, UInt16 w) { storerec(s.penpat + 2, w); }

// Bevel buttons (version-4, 205): bits 12-15.
SInt16 getBevelStyle(const spot* part);
void setBevelStyle(spot* part, SInt16 style);
// 0, 256, 512, 1024 for push, toggles, sticky, menu (bits 4-5).
SInt16 getBevelBtnBehavior(const spot* part);
// Whether a bevel button's value is its own: a push or menu bevel that the
// script highlights (autoHilite false). A toggling or sticky bevel is on or
// off with its hilite, and one that highlights itself takes the value its
// control holds.
bool bevelkeepsvalue(const spot* part);
// Sets the behaviour (0, 256, 512 or 1024; anything else is push), the value
// 0 and keeps the offset-contents bit; the menu behaviour gives the part an
// empty "popupData" user property when it has none, the others remove an
// empty one.
void setBevelBtnBehavior(spot* part, SInt16 behavior);
// Bit 6: the content moves when pressed. Setting it resets the value to 0.
SInt16 getBevelButtonOffsetContent(const spot* part);
void setBevelButtonOffsetContent(spot* part, SInt16 on);
// Data browsers (version-4, 229): 'clmv' when bits 8-11 are set, else 'lstv'.
OSType getDataBrowserBehavior(const spot* part);
void setDataBrowserBehavior(spot* part, OSType kind);
// Sliders, tabs and popup arrows: bits 0-3.
SInt16 getOrientation(const spot* part);
void setOrientation(spot* part, SInt16 value);
// Bevels, round buttons, tabs and image wells: bits 0-3.
SInt16 getContentType(const spot* part);
void setContentType(spot* part, SInt16 value);
// The control size (bits 8-9) of the styles that have one; progress bars
// know only large (2).
SInt16 getTabOrArrowOrBtnSize(const spot* part);
void setTabOrArrowOrBtnSize(spot* part, SInt16 size);
// Scrolling fields (301, 303): the two low bits of the scroll-bar byte.
SInt16 getScrollBarSize(const spot* part);
void setScrollBarSize(spot* part, SInt16 size);
// List fields: the selection style bits.
UInt16 getListStyle(const spot* part);

// Nibble n (0-3; larger means 3) of a word; the high or low nibble of a byte.
SInt16 getnibblexofshort(UInt16 word, SInt16 n);
SInt16 getnibblexofbyte(UInt8 byte, SInt16 high);

// The user properties a style reserves: "radioData" (203), "popupData"
// (205, 206, and with "checkbox" 220, 221), "tabData" (210), "columnData"
// (229), "segmentData" (230).
bool stylehasmagicuprops(UInt16 style);
bool ismagicupropname(UInt16 style, ConstStr255Param name);
// The reference forms: 0 for anything but a part (kind 3). The indexed form
// (from 0) answers 0 for group boxes.
struct objread;
SInt16 readhasmagicuprops(const objread* ref);
SInt16 ismagicuprop(const objread* ref, ConstStr255Param name);
SInt16 ismagicupropidx(const objread* ref, SInt16 index);

// Gives the part an empty user property of that name when it has none.
void spotdefineprop(spot* part, ConstStr255Param name);
// Sets the value of the part's user property of that name; false when it has none.
bool setspotprop(spot* part, ConstStr255Param name, const std::string& value);
// A user property of the part by name, when it holds at least one byte.
Handle spotmagicdata(const spot& s, ConstStr255Param name);
