// Field configuration: a field's text record set up from the part (wrapping,
// scrolling, margins, objects) and the field's stored scroll.
//
// The program's own settings of a field record live in the record's
// reference value (fieldflagdontwrap, fieldflagscrollbar, fieldflagobjects)
// and in text properties of class 'ZIZI': 'dont' (4 bytes, 1 don't wrap),
// 'ftyp' (4 bytes, 2 objects allowed, 1 not), 'marg' (8 bytes, the margins)
// and 'scrl' (the field's scroll bar control).
#pragma once

#include "platform/mactypes.h"
#include "platform/textedit.h"
#include "storage/records.h"
#include "state/werec.h"

enum : SInt32 { fieldflagdontwrap = 0x10000, fieldflagscrollbar = 0x20000, fieldflagobjects = 0x40000 };

// Configures a field's record: don't wrap (flag, 'dont' and the
// return-only line breaks; cleared only when it was set), scroll bar (flag
// and auto-scroll), objects (flag and 'ftyp'); read-only and mono-styled are
// switched on when set, never off. Nothing for a null record.
void weconfigure(bool dontwrap, bool scrolling, bool objects, bool readonly, bool monostyle,
                 WEReference we);
// Configures a classic text record: the program's draw hook (callback slot
// 30) draws its text, and with dontwrap its lines break at returns only
// (else at the destination's width). Nothing for a null record.
void teconfigure(SInt16 dontwrap, TEHandle te);
// Stores the field's margins in its record ('marg').
void SetFieldMargins(const spot* part, WEReference we);
// Reads 'marg' into margins: the engine's error (0 for a null record, which
// leaves margins alone).
[[nodiscard]] OSErr GetFieldMargins(WEReference we, Rect* margins);
// The four text margins {top, left, bottom, right}.
void fldmargins(const spot* part, Rect* margins);
// The flags alone (the don't-wrap one also sets 'dont'; the line-break hook
// is left as it is); the getters answer 0 for a null record.
void SetDontWrapFlag(WEReference we, bool flag);
bool GetDontWrapFlag(WEReference we);
void SetScrollBarFlag(WEReference we, bool flag);
bool GetScrollBarFlag(WEReference we);
// Sets the record's allow-objects flag and its text property ('ZIZI', 'ftyp')
// to 2 (objects allowed) or 1.
void SetAllowObjectsFlag(WEReference we, bool flag);
bool GetAllowObjectsFlag(WEReference we);
// Installs the text-scroll callback (callback slot 393) as the record's
// 'scrl' hook, or removes it.
OSErr WEInstallScrollCallbackHook(WEReference we);
void WERemoveScrollCallbackHook(WEReference we);
// The field's vertical scroll: 32-bit at +72 for text fields (300, 301),
// 16-bit at +74 for lists (302, 303), 0 for other parts.
SInt32 getfieldscroll(const spot* part);
// Stores it: text fields at least 0, lists within 0..32000; other parts are
// left alone.
void setfieldscroll(spot* part, SInt32 scroll);
// Scrolls a text field's live record to the value, limited to the text's
// scroll range (0 when the text fits its room).
void wesetscroll(const spot* part, SInt32 value);
// Draws the theme frame around a field (the edit-text frame, or the list-box
// frame of a list field) without touching its inside, nor a scrolling
// list's scroll bar. state: a theme draw state.
void myDrawThemeEditTextFrame(const Rect* rect, UInt32 state, const spot* part);
