// Closing and quitting, and the do command: close, quit, menuKey, do.
#pragma once

#include "platform/mactypes.h"

// The quit sequence: the resident externals are offered the quit, then the
// open windows close one by one, first of the list first; "quitVelmora" goes
// to the card of the last window before it closes. 0 when the quit was
// cancelled (an external took it, or "quitVelmora" answered -998; the windows
// closed so far stay closed), the status of a close sequence that failed;
// otherwise the player ends (endplayer): nothing returns, but for a quit
// asked for by another program's event, which answers 0 with every window
// closed and ends once the reply is written. With showcard the hand-over
// preferences keep the current card.
[[nodiscard]] SInt16 shutdown(SInt16 showcard);

// The longest line the do command runs.
constexpr SInt32 dolinelimit = 8192;
