#include "platform/gestalt.h"

#include "platform/sound.h"

namespace {

struct Answer {
    OSType selector;
    SInt32 response;
};

constexpr Answer answers[] = {
    {FOUR_CHAR_CODE("sysv"), emulatedsystemversion},  // system version, BCD
    {FOUR_CHAR_CODE("cntl"), 1},                      // control manager present
    {FOUR_CHAR_CODE("drag"), 1},                      // drag manager present
    {FOUR_CHAR_CODE("uisv"), 0x0007},                 // styled text layout available
    {FOUR_CHAR_CODE("sys1"), 10},                     // system version: major
    {FOUR_CHAR_CODE("sys2"), 6},                      // minor
    {FOUR_CHAR_CODE("sys3"), 0},                      // fix level
    {FOUR_CHAR_CODE("qtim"), 0x07738000},             // movie service 7.7.3 (BCD in the upper half)
    {FOUR_CHAR_CODE("cbon"), 0x0160},                 // toolbox layer 1.6.0 (BCD)
    {FOUR_CHAR_CODE("addr"), 0x0007},                 // 32-bit clean addressing
    {FOUR_CHAR_CODE("snd "), 0x0400},                 // double-buffered play; input bits added below
};

// Bit 3: the sound input system is there; bit 5: it has an input device.
SInt32 soundinputbits() {
    const velsound::captureinput& input = velsound::soundinput();
    return (input.system ? 1 << 3 : 0) | (input.devices.empty() ? 0 : 1 << 5);
}

const Answer* find(OSType selector) {
    for (const Answer& a : answers)
        if (a.selector == selector) return &a;
    return nullptr;
}

} // namespace

OSErr Gestalt(OSType selector, SInt32* response) {
    const Answer* a = find(selector);
    if (!a) return gestaltUndefSelectorErr;
    if (response) *response = a->response | (selector == FOUR_CHAR_CODE("snd ") ? soundinputbits() : 0);
    return noErr;
}

bool gestaltbit(OSType selector, int bit) {
    const Answer* a = find(selector);
    if (!a || bit < 0 || bit > 31) return false;
    SInt32 response = a->response;
    if (selector == FOUR_CHAR_CODE("snd ") && (bit == 3 || bit == 5)) response |= soundinputbits();
    return (UInt32(response) >> bit) & 1;
}
