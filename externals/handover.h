// The quick relaunch from the editor: the hand-over preferences it writes
// before it starts the player, read by the open-application event.
#pragma once

#include "platform/mactypes.h"

#include <string>

// What the hand-over preferences held, read and cleared: "trantime" and the
// window and card numbers stored 0, "tranfile" removed. restoring is set
// when the hand-over is at most 5 seconds old at now (seconds since 1904),
// whether or not its alias record still leads to a file.
struct handover {
    bool restoring = false;
    std::string file;  // the path the alias record leads to; empty when it leads nowhere
    SInt32 window = 1, card = 1;
};
handover takehandover(UInt32 now);
// The open-application event's quick relaunch (not in a standalone build):
// with a fresh hand-over restoring is set (and stays set for the run) and
// the handed-over project opens at its window and card. 0, or the error of
// the open (70 when the alias leads to no file); with no window open
// afterwards the start-up error ends the run. 0 with nothing opened when
// there is no fresh hand-over.
[[nodiscard]] SInt16 quickrelaunch();
