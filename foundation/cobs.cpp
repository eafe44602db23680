#include "foundation/cobs.h"

#include <algorithm>

namespace {

constexpr UInt8 maxdata = 0xD0;    // 207 data bytes, no zero
constexpr UInt8 runbase = 0xD0;    // 0xD3-0xDF: runs of 3 to 15 zeros
constexpr UInt8 pairbase = 0xE0;   // 0xE0-0xFE: up to 30 data bytes, two zeros
constexpr UInt8 firstrun = 0xD3;
constexpr UInt8 lastrun = 0xDF;

} // namespace

void COBSEncode(const UInt8* input, UInt32 count, UInt8** output, UInt8** codepos) {
    UInt8* out = *output;
    UInt8* code;
    UInt8 c;
    if (codepos && *codepos && *codepos < out) {
        code = *codepos;
        c = *code;
    } else {
        code = out++;
        c = 1;
    }
    // Writes the block's code and reserves the next block's code byte.
    auto close = [&](UInt8 finalcode) {
        *code = finalcode;
        code = out++;
    };

    for (UInt32 i = 0; i < count; ++i) {
        UInt8 b = input[i];
        if (b == 0) {
            if (c >= runbase && c < lastrun) {
                ++c;                     // one more zero of a run
            } else if (c == pairbase) {
                c = firstrun;            // no data, a pair became a run of three
            } else if (c > 31) {
                close(c);                // the zero ends the block
                c = 1;
            } else {
                c = UInt8(c + 0xDF);     // up to 30 data bytes and a pending pair
            }
        } else if (c < pairbase) {
            if (c == firstrun) {
                close(pairbase);         // two zeros, then new data
                c = 2;
            } else if (c >= runbase && c <= lastrun) {
                close(UInt8(c - 1));     // the run without its implied zero
                c = 2;
            } else {
                ++c;
            }
            *out++ = b;
            if (c == maxdata) {
                close(maxdata);
                c = 1;
            }
        } else {
            close(UInt8(c + 33));        // data and a single zero: the plain code
            *out++ = b;
            c = 2;
        }
    }
    *code = c;
    if (codepos) *codepos = code;
    *output = out;
}

int COBSDecode_P(const UInt8** input, const UInt8* inputend, UInt8** output, UInt8* outputend,
                 UInt16* state) {
    const UInt8* in = *input;
    UInt8* out = *output;
    UInt16 saved = state ? *state : 0;
    unsigned data = saved & 0xFF;
    unsigned zeros = saved >> 8;
    int result = 0;

    for (;;) {
        while (data > 0 && in < inputend && out < outputend) {
            *out++ = *in++;
            --data;
        }
        if (data > 0) break;
        while (zeros > 1 && out < outputend) {
            *out++ = 0;
            --zeros;
        }
        if (zeros > 1 || in >= inputend) break;
        if (zeros == 1 && *in != 0) {
            if (out >= outputend) break;
            *out++ = 0;
            zeros = 0;
        }
        UInt8 code = *in++;
        if (code == 0) {
            data = zeros = 0;
            result = 1;
            break;
        }
        if (code == 0xFF || code == 0xD1 || code == 0xD2) {
            in = nullptr;
            data = zeros = 0;
            break;
        }
        if (code == maxdata) {
            data = 207;
            zeros = 0;
        } else if (code >= firstrun && code <= lastrun) {
            data = 0;
            zeros = code - runbase;
        } else if (code >= pairbase) {
            data = code - pairbase;
            zeros = 2;
        } else {
            data = code - 1u;
            zeros = 1;
        }
    }
    if (state) *state = UInt16(zeros << 8 | data);
    *input = in;
    *output = out;
    return result;
}

int COBSDecode(const UInt8** input, UInt32 inputcount, UInt8** output, UInt32 outputroom,
               UInt16* state) {
    return COBSDecode_P(input, *input + inputcount, output, *output + outputroom, state);
}

std::vector<UInt8> cobsframe(std::span<const UInt8> record) {
    std::vector<UInt8> frame(cobsmaxsize(record.size()) + 1);
    UInt8* out = frame.data();
    // Chunks of at most 4 GB, continuing one frame.
    UInt8* code = nullptr;
    std::size_t at = 0;
    do {
        std::size_t n = std::min<std::size_t>(record.size() - at, 0xFFFFFFFFu);
        COBSEncode(record.data() + at, UInt32(n), &out, &code);
        at += n;
    } while (at < record.size());
    *out++ = 0;
    frame.resize(std::size_t(out - frame.data()));
    return frame;
}

std::optional<std::vector<UInt8>> cobsunframe(std::span<const UInt8> frame) {
    // The record is never longer than its stuffed form plus the zeros that
    // the last code may add: at most 15 per input byte.
    std::vector<UInt8> record(frame.size() * 15);
    const UInt8* in = frame.data();
    UInt8* out = record.data();
    UInt16 state = 0;
    if (!COBSDecode_P(&in, frame.data() + frame.size(), &out, record.data() + record.size(), &state))
        return std::nullopt;
    record.resize(std::size_t(out - record.data()));
    return record;
}
