// 'snd ' resources from projects: the byte-order conversion, the header
// reader and queueing a buffer command stay inside the resource's bytes
// whatever its counts and offsets say.
#include "media/sound.h"
#include "platform/memory.h"
#include "platform/sound.h"
#include "storage/byteorder.h"
#include "storage/resbyteorder.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    Handle h;
    if (PtrToHand(data, &h, Size(size)) != noErr) return 0;
    endianswapsnd2(h, tonative);
    Size header = 0;
    if (soundheaderoffset(derefread(h), GetHandleSize(h), &header) == noErr) {
        if (header < 6 || header >= Size(size)) std::abort();
        SndChannelPtr channel = nullptr;
        if (SndNewChannel(&channel, sampledSynth, 0, nullptr) == noErr) {
            SndCommand c;
            c.cmd = bufferCmd;
            c.sound = h;
            c.header = header;
            // A sound that lasts too long to mix whole here is still queued.
            (void)SndDoCommand(channel, &c, true);
            SndDisposeChannel(channel, true);
        }
    }
    DisposeHandle(h);
    return 0;
}
