// The player's own output volume.
#include "platform/sound.h"

#include <atomic>

namespace {
// Keeps both channels' volumes in one atomic word, so a load never mixes halves from two different
// stores.
std::atomic<UInt32> outputvolume{0x01000100};
} // namespace

OSErr GetDefaultOutputVolume(UInt32* level) {
    if (!level) return paramErr;
    *level = outputvolume.load();
    return noErr;
}

OSErr SetDefaultOutputVolume(UInt32 level) {
    outputvolume.store(level);
    return noErr;
}
