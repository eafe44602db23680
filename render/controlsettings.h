// The settings that a button realised as a native control keeps packed in
// its record, and the selection style of a list field, read by code that
// lists or compares parts.
#pragma once

#include "platform/mactypes.h"
#include "storage/records.h"

// Bevel buttons: the style code (0 small ... 3 rounded) and the behaviour
// (0 push, 256 toggle, 512 sticky, 1024 popup).
SInt16 getBevelStyle(const spot* part);
SInt16 getBevelBtnBehavior(const spot* part);
// Bevel buttons: whether the contents are offset while pressed.
SInt16 getBevelButtonOffsetContent(const spot* part);
// Sliders, tabs and popup arrows: the orientation code.
SInt16 getOrientation(const spot* part);
// Tabs, popup arrows and sized buttons: the size code (0 large, 1 small, 3 mini).
SInt16 getTabOrArrowOrBtnSize(const spot* part);
// Buttons with contents: the content type code.
SInt16 getContentType(const spot* part);
// Scrolling fields: the scroll bar size code (0 large, 1 small, 2 none).
SInt16 getScrollBarSize(const spot* part);
// List fields: the selection style bits.
UInt16 getListStyle(const spot* part);
