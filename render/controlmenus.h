// The builders of the native control styles that have content, menus,
// tabs, segments or columns, and what they share: the menu built from a
// part's "popupData", the font of a control, the layout of a radio group.
#pragma once

#include "platform/controls.h"
#include "platform/mactypes.h"
#include "platform/refs.h"
#include "storage/records.h"

#include <string>

// Each builder answers the new control, or 0 when it could not be made.
ControlRef BuildPushButton(spot* part, const std::string& title);
ControlRef BuildBevelBtn(spot* part, const std::string& title, const std::string& name);
// Changes the part's rectangle to the popup's (measured height, centred).
ControlRef BuildPopup(spot* part, const std::string& title, const std::string& name);
ControlRef BuildGroupBox(spot* part, const std::string& title);
ControlRef BuildTabs(spot* part);
// May change the part's rectangle (the view's best size, centred).
ControlRef BuildSegmentedControl(spot* part);
ControlRef BuildDataBrowser(spot* part, const Rect& bounds);
// Lays the count members of a radio group out in the rectangle (stacked
// when it is tall enough, else in a row); an empty rectangle hides them.
void mapRadioGroupMembers(spot* part, UInt16 count, const Rect& r);

// A new menu (the first free ID from 20000) of the part's "popupData"
// items; the current item (the part's value, or the item named itemtext
// when sharedHilite is set) in *selected. 0 when no menu could be made.
MenuRef populateMenu(spot* part, ConstStr255Param itemtext, SInt16* selected, SInt16* menuid);
// Appends the items of the text, split at ";" and return (empty items
// skipped), with the item meta-characters neutralised except where kept.
void AppendSanitizedItems(MenuRef menu, const std::string& text);
// 1 when the item ends in a dagger (0xA0) and a digit above 0: the item is
// cut before the dagger and *icon is the digit's number.
SInt16 SmallIcon(Str255 item, SInt16* icon);
// The control's best rectangle, at least 24 wide.
void CalculateOurOwnControlRect(ControlRef control, Rect* out);
// The part's font and size for its control.
void OverrideControlFont(const spot* part, ControlFontStyleRec* style);
void setcontrolfont(spot* part);
