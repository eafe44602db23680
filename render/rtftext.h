// The styled text of fields and text graphics as RTF, for the rtfText
// property: temporary records built from stored parts, and the RTF of a
// record.
#pragma once

#include "platform/mactypes.h"
#include "storage/records.h"
#include "state/werec.h"

// A temporary styled-text record for a part, loaded from its stored text
// (a field of the older packed form with no text starts in its style); 0
// or the error that kept it from being made (memFullErr when memory ran
// short before it held the whole stored text).
[[nodiscard]] OSErr makeWE(spot* part, WEReference* record);

// The whole text of a record as RTF (as its 'RTF ' flavour gives it) into a
// new handle, the caller's. The record's selection is left as it was; a
// temporary record is disposed. 0, memFullErr, or the writer's error.
[[nodiscard]] OSErr rtfofrecord(WEReference we, bool temporary, Handle* rtf);
