// The rulerInfo of styled fields: the paragraph settings of a record's
// selection as lines of key = value, and a parsed set of settings applied to
// a record or to the field a reference names.
#pragma once

#include "platform/mactypes.h"
#include "state/werec.h"

struct objread;

// Settings to apply: the paragraph format, the parser's word (which of the
// five numeric keys leftIndent, rightIndent, firstLineIndent, spaceBefore
// and spaceAfter were given a value other than 0, by their mask bits) and
// the mask of the fields given. Starts cleared; never stored.
enum : UInt32 {
    rulertextalign = 0x001,
    rulertextdirection = 0x002,
    rulerborderstyle = 0x008,
    rulerleftindent = 0x010,
    rulerrightindent = 0x020,
    rulerfirstlineindent = 0x040,
    rulerlinespacing = 0x080,
    rulerspacebefore = 0x100,
    rulerspaceafter = 0x200,
};
#pragma pack(push, 2)
struct rulersettings {
    WERuler format;
    UInt32 nonzero;
    UInt32 mask;
};
#pragma pack(pop)
static_assert(sizeof(rulersettings) == 168);

// The engine's mode bits of a mask.
UInt32 rulermode(UInt32 mask);

// Appends the text of the property token (rulerInfo: nine lines; a single
// key: its value) for the record's selection, without the final return. The
// handle's size after.
Size GetRulerInfoFromWERec(WEReference we, Handle text, UInt16 token);
// The text of the property token for the chunk of the field the reference
// names (or the open field's selection, or the whole text), appended to the
// handle: 0 or the errors of ApplyRulerInfoToRead.
[[nodiscard]] SInt16 rulerinfoofread(objread* ref, UInt16 token, Handle text);
// Applies the settings to the record's selection and marks it changed: true
// when the mask named a field (null settings apply nothing).
Boolean ApplyRulerInfoToWERec(WEReference we, const rulersettings* settings);
// Applies the settings to the chunk of the field the reference names (or the
// open field's selection, or the whole text), through its live record or a
// temporary one packed back: 0, 11 not a part, 210 not a styled field that
// allows objects, 1 no record.
[[nodiscard]] SInt16 ApplyRulerInfoToRead(objread* ref, const rulersettings* settings);
