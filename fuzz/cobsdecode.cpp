// Unstuffing of hostile streams: stays inside its buffers, decodes the same
// whole or in chunks, and any record survives a round trip.
#include "foundation/cobs.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const std::size_t room = data[0] * 4u;
    const std::size_t chunk = 1 + data[1] % 7;
    const UInt8* stream = data + 2;
    const std::size_t length = size - 2;

    std::vector<UInt8> whole(room);
    const UInt8* in = stream;
    UInt8* out = whole.data();
    UInt16 state = 0;
    int done = COBSDecode(&in, UInt32(length), &out, UInt32(room), &state);
    if (out < whole.data() || out > whole.data() + room) std::abort();
    if (in && (in < stream || in > stream + length)) std::abort();
    whole.resize(std::size_t(out - whole.data()));

    // The same stream fed a few bytes at a time, into the same room.
    std::vector<UInt8> chunks(room);
    const UInt8* pin = stream;
    UInt8* pout = chunks.data();
    UInt16 pstate = 0;
    int pdone = 0;
    while (pin && !pdone) {
        std::size_t left = std::size_t(stream + length - pin);
        if (left == 0) break;
        const UInt8* before = pin;
        UInt8* outbefore = pout;
        pdone = COBSDecode(&pin, UInt32(std::min(chunk, left)), &pout,
                           UInt32(chunks.data() + room - pout), &pstate);
        if (pin == before && pout == outbefore && !pdone) break;  // output full
    }
    if (in && pin) {
        chunks.resize(std::size_t(pout - chunks.data()));
        if (done != pdone || chunks != whole) std::abort();
    }

    std::vector<UInt8> record(data, data + size);
    if (cobsunframe(cobsframe(record)) != record) std::abort();
    return 0;
}
