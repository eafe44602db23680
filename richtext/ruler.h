// The ruler control of text fields: a custom control over a field's ruler
// strip that shows and edits the indents and tabs of the paragraphs of its
// text record's selection. A field's drawing and its ruler clicks make one
// for the moment they need it and dispose of it again.
#pragma once

#include "platform/helptags.h"
#include "platform/mactypes.h"
#include "platform/refs.h"

#include <cstdint>
#include <string>
#include <vector>

// The ruler's settings, handed to a new ruler control as its control data
// (tag 'RUod', SetControlData). In memory order; never stored. `format` is the
// mask of the fields to apply (rulermask*), `reserved` the scale offset
// (Fixed), `units` the minimum text width in pixels, `rulerunit` the units
// (rulerinches ...); spare holds the tab inset (2 bytes), then the drag-sounds,
// help-tags, values-window, snap and kept flags, then a byte of padding.
#pragma pack(push, 2)
struct rulercontroldata {
    UInt32 format;     // rulerdataformat
    UInt32 textrecord; // the text record's handle id
    UInt32 reserved;   // 0
    SInt16 units;      // rulerdataunits, the letter 'H'
    SInt16 rulerunit;  // the field's ruler setting (its stored rulerunit less one; 0 for none)
    UInt8 spare[8];    // 0
};
#pragma pack(pop)
static_assert(sizeof(rulercontroldata) == 24);

enum : OSType { kRulerControlDataTag = FOUR_CHAR_CODE("RUod") };
enum : UInt32 { rulerdataformat = 583 };
enum : SInt16 { rulerdataunits = 'H' };

enum : UInt32 {
    rulermaskrecord = 0x001, rulermaskminwidth = 0x002, rulermaskscaleoffset = 0x004,
    rulermaskdragsounds = 0x008, rulermaskhelptags = 0x010, rulermaskvalueswindow = 0x020,
    rulermaskunits = 0x040, rulermasksnap = 0x080, rulermaskkept = 0x100, rulermasktabinset = 0x200,
};
enum : UInt16 { rulerinches = 0, rulercentimetres = 1, rulerpoints = 2, rulerpicas = 3 };
// Indicators: 1 the left indent (the first line stays), 2 the right indent,
// 3 the first line, 4 the left indent with the first line moving along.
enum : SInt16 { rulerleftindicator = 1, rulerrightindicator = 2, rulerfirstindicator = 3, rulermoverindicator = 4 };
// The answers of the data calls.
enum : OSErr { rulerdatanotsupported = -30581, rulerdatasizemismatch = -30591 };

// The state of one ruler control, kept in its data record (a handle).
struct RulerDataRec {
    UInt32 record;        // the text record's handle id ('RUwe')
    Fixed scaleoffset;    // the scale's zero lies this far left of the text's left edge ('RUlm')
    UInt16 mintextwidth;  // kept between the left and right indents while dragging ('RUmt')
    UInt16 units;         // rulerinches ... ('RUrt')
    UInt16 tabinset;      // ('RUnt')
    UInt8 dragsounds;     // ('RUps')
    UInt8 helptags;       // ('RUsh')
    UInt8 valueswindow;   // ('RUsv')
    UInt8 snap;           // dragged values go to the unit's step ('RUdi')
    UInt8 kept;           // ('RUud')
    UInt8 kept2;          // ('RUdc')
    UInt8 active;         // draw in the active colours
    UInt8 oneparagraph;   // the selection lies in one paragraph
    UInt32 portvalue;     // ('Port')
    SInt32 lasttextleft;  // the destination's left edge when last seen
    UInt16 pressed;       // the indicator being dragged, 0 none
    Fixed left, right, first; // the selection's indents; first is relative to left
    UInt8 tabs[164];      // the selection's tab list
};

// A copy of a ruler's state; all zero when the handle holds none.
RulerDataRec rulerdata(Handle data);
// The indicators' track (top 6 to bottom 24, across the text's destination
// width from the text's offset inside the field), in the control's own
// coordinates (origin at its top left).
void GetIndicatorTrackRect(Handle data, Rect* track);
// Indicator n's rectangle in the control's own coordinates; empty for any
// other number.
void GetRulerElementRect(Handle data, SInt16 indicator, Rect* r);
// The indicator under a point of the window (0 for none or outside the control).
SInt16 GetPartPointedTo(ControlRef control, Point where);
// Rounds a dragged value (points) to the step of the units: inches 9, cm 7,
// points 10, picas 12; more than half a step over rounds up, toward zero otherwise.
Fixed MakeIndicatorDragDiscrete(UInt16 units, Fixed value);
// Sets one of the ruler's values by its data tag; rulerdatanotsupported for no
// data record or an unknown tag, rulerdatasizemismatch for a wrong size.
[[nodiscard]] OSErr SetRulerData(OSType tag, const void* data, Size size, ControlRef control);
// Draws the ruler into the current port over the control's bounds.
void DrawRuler(ControlRef control);

// The ruler control's definition procedure (CreateCustomControl): draws it,
// hit-tests and tracks it, and takes its settings as control data by tag.
intptr_t RulerControlDefProc(SInt16 varCode, ControlRef control, SInt16 message, intptr_t param);
// The ruler's data record (kept as the control's property 'rucr' 'ruda'); 0
// when the control has none.
Handle GetRulerDataRec(ControlRef control);
// Refresh the ruler's data from its text record's selection: the left, right
// and first-line indents; the tab list and whether the selection lies in one
// paragraph. True when anything changed.
Boolean UpdateRulerIndents(Handle data);
Boolean UpdateRulerTabs(Handle data);
// Drags the indicator under start (window coordinates) with the mouse until
// the button is released and writes the new value to the text record once;
// answers the indicator whose value changed, or 0.
SInt16 TrackRuler(ControlRef control, Point start);
// Sets the active flag of the ruler's data record; nothing when it has none.
void ActivateRuler(ControlRef control, Boolean active);

// The value in the units (rulerinches ...) as the values window shows it:
// "0.500 in", "1.250 cm", "36 pt", "3.00 pi", with the locale's decimal
// separator; 13 (and no text) when the locale has no number table.
[[nodiscard]] OSErr GetPascalStringFromFixedValue(Fixed value, UInt16 units, Str255 text);
// The texts the values window showed during the last drag, one for each
// position it was drawn at (empty ones where the value could not be
// formatted).
std::vector<std::string> rulervaluestexts();

// The string list of the indicators' help tags: items 1 to 4 the short
// texts of indicators 1 to 4, items 6 to 9 the long ones.
enum : SInt16 { rulerhelpstrings = 200 };
// The help tag over the ruler (installed as the control's content callback):
// for the mouse over an indicator, its hot rectangle (global) and its texts;
// *provided is kHMContentNotProvided anywhere else. A request other than
// kHMSupplyContent is answered at once; a control without its data record
// answers errHMIllegalContentForMinimumState.
[[nodiscard]] OSStatus RulerIndicatorHelpContentProc(ControlRef control, Point globalMouse, SInt16 request, SInt16* provided,
                                       HMHelpContentRec* content);
