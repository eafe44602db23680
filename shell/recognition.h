// Speech recognition turned on and off by the player's settings, and the
// phrases it listens for.
#pragma once

#include "foundation/fred.h"
#include "platform/mactypes.h"

// On: opens recognition and sets mainglobals.allowrecog only when that
// succeeds; off: closes it and clears the flag only when that succeeds.
// Nothing happens when the flag already has the value. A failure is left
// in the result text, not reported.
void setrecognition(bool on);
// Opens recognition first when it is off (a failure ends here with 0), then
// makes the value's lines the phrases listened for: their status.
[[nodiscard]] SInt16 setrecognitionphrases(fred* value);
