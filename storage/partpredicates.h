// Questions about a part (is it a styled field, a list, does its style carry
// a size or orientation setting), the auto-indent settings of a field's text
// record, and the routines that keep fields' text records in step with their
// parts: find the open field, resynchronise rectangles, release records to
// save memory.
//
// A null part answers false everywhere.
#pragma once

#include "platform/mactypes.h"
#include "storage/records.h"
#include "state/werec.h"

// Field settings byte (+26) bits.
enum : UInt8 { fieldruler = 0x02, fieldreadonly = 0x04, fieldmonostyle = 0x08 };

// Tools.
enum : SInt16 { browsetool = 100, texttool = 605 };

bool isversion4spot(const spot* part);
bool hascontentype(const spot* part);
bool hasize(const spot* part);
bool hasorientation(const spot* part);
bool hasbarsize(const spot* part);
// Style 301, or 303 while the current tool is the text tool.
bool fieldcanscroll(const spot* part);
// Styles 302 and 303, except while the current tool is the text tool.
bool islist(const spot* part);
// A styled-text field: style 300 or 301.
bool usesnewtext(const spot* part);
bool allowsobjects(const spot* part);
bool fieldhasruler(const spot* part);
bool fieldisreadonly(const spot* part);
bool fieldismonostyle(const spot* part);

// Auto-indent settings of a text record.
bool WEGetAutoIndentFlag(WEReference we);
void SetAutoIndentSize(WEReference we, SInt16 size);
// User information 'TSIZ', 0 when unset.
SInt32 GetAutoIndentSize(WEReference we);
// User information 'EMSP', 0 when unset.
SInt32 GetAutoIndentSpaceWidth(WEReference we);

// The open field.
bool havefield(const spot* part);
void dumpfield();
// Scrolls every scrolling field of the list to the top (a window shows a new
// background).
void resetbgfields(Handle partlist);

// True when a styled field's record has another view rectangle than the part's.
bool fldrecthaschanged(const spot* part);
// Brings a styled field's record in line with the part's rectangles.
void resyncwerects(const spot* part);
// Releases one field text record of the open windows (packing its text
// first when it changed); with keepchanged set, changed records are kept.
// 1 when one was released.
int cleanwerecs(int keepchanged);
// Resets the modification count of the first changed record other than the
// open field's: 1 when one was found.
int cleanweundos();
