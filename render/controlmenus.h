// The builders of the native control styles that have content, menus,
// tabs, segments or columns, and what they share: the menu built from a
// part's "popupData", the font of a control, the layout of a radio group.
#pragma once

#include "platform/controls.h"
#include "platform/icons.h"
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

// The icon reference of a part's icon number: a four-character code names a
// system icon (the generic document only when asked for); else the project's
// icon family, else the 'icns' resource. 0 when none.
IconRef controliconref(SInt32 number);
// The content of a control by the part's content type (0 and 5 icon
// reference, 1 icon suite, 2 colour icon, 3 picture with its frame
// normalised when framefix is set); false for none.
bool controlcontent(SInt16 type, SInt32 number, bool framefix, ControlButtonContentInfo* out);
// The icon action of control content (callback slot 291): each member of an
// icon suite becomes a private copy. Answers 0.
[[nodiscard]] OSErr DetachSuiteMembers(ResType type, Handle* icon, void* data);
// Exported for external code, not called by the player: a rectangle as
// x, y, width, height floats; the part's rectangle, inset by its pen when it
// is no native control and shows its frame.
void QDRectToHIRect(const Rect* rect, float* hirect);
void buttonrect(const spot* part, Rect* out);
// Releases what a content holds.
void releasecontrolcontent(const ControlButtonContentInfo& content);

// A new menu (the first free ID from 20000) of the part's "popupData"
// items; the current item in *selected: the part's value, which names the
// part after its item, when the part keeps a hilite on each card (its
// sharedHilite false); else the first item spelt as itemtext (case and
// accents aside), or item 1. 0 when no menu could be made.
MenuRef populateMenu(spot* part, ConstStr255Param itemtext, SInt16* selected, SInt16* menuid);
// Appends the items of the text, split at ";" and return (empty items
// skipped), with the item meta-characters neutralised except where kept.
void AppendSanitizedItems(MenuRef menu, const std::string& text);
// 1 when the item ends in a dagger (0xA0) and a digit above 0: the item is
// cut before the dagger and *icon is the digit's number.
SInt16 SmallIcon(Str255 item, SInt16* icon);
// The control's best rectangle, at least 24 wide. A popup or bevel button
// without items gets its title as its one item (and a menu when it has none)
// to be measured by; the items take the font, and item 1 is checked while
// measuring.
void CalculateOurOwnControlRect(ControlRef control, Rect* out, SInt16 font, SInt16 size);
// Completes a font-style record for the part's control: the system font's
// sizes 0, -1 and -2 become the big, small and mini meta fonts; an
// "aquaFont" user property (name and size, split at comma, return or tab)
// wins; the hidden "__textFont" keeps the font's name, so that a font whose
// number changed is found again by name.
void OverrideControlFont(spot* part, ControlFontStyleRec* style);
// 1 when the record is complete; 0 when the font must be found by name.
SInt16 GetFontSize(ControlFontStyleRec* style);
// The part's font, size and face on its control (and a radio group's buttons);
// metal windows keep the system font.
void setcontrolfont(spot* part);
// The next field of the text (a new text restarts), also the empty ones
// between adjacent delimiters; null after the last.
const char* myStrTok(const char* text, const char* delimiters);
