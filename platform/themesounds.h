// Theme drag sounds of the appearance layer: a sound that accompanies a drag
// from its start to its end (here a short soft tick through the mixer when
// the drag begins, silenced when it ends).
#pragma once

#include "platform/mactypes.h"

using ThemeDragSoundKind = OSType;
enum : ThemeDragSoundKind {
    kThemeDragSoundNone = 0,
    kThemeDragSoundSliderThumb = FOUR_CHAR_CODE("slth"),
    kThemeDragSoundScrollBarThumb = FOUR_CHAR_CODE("sbth"),
};

// Starts the drag sound; paramErr while another one is in progress.
[[nodiscard]] OSStatus BeginThemeDragSound(ThemeDragSoundKind kind);
// Ends the drag sound in progress (noErr when there is none).
[[nodiscard]] OSStatus EndThemeDragSound();

namespace velthemesounds {
// The drag sound in progress (kThemeDragSoundNone for none), and how many
// were begun in this run (tests).
ThemeDragSoundKind current();
UInt32 begun();
} // namespace velthemesounds
