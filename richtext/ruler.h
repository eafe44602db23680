// The ruler control of text fields: a custom control over a field's ruler
// strip that shows and edits the indents and tabs of the paragraphs of its
// text record's selection. A field's drawing and its ruler clicks make one
// for the moment they need it and dispose of it again.
#pragma once

#include "platform/mactypes.h"
#include "platform/refs.h"

#include <cstdint>

// The ruler's settings, handed to a new ruler control as its control data
// (tag 'RUod', SetControlData). In memory order; never stored.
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
// Sets the active flag of the ruler's data record; nothing when it has none.
void ActivateRuler(ControlRef control, Boolean active);
