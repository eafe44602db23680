// The classic event record and event kinds. The event queue and the calls on
// it are added by the desktop layer.
#pragma once

#include "platform/mactypes.h"

#pragma pack(push, 2)
struct EventRecord {
    UInt16 what;
    UInt32 message;
    UInt32 when;
    Point where;
    UInt16 modifiers;
};
#pragma pack(pop)
static_assert(sizeof(EventRecord) == 16);

enum : UInt16 {
    nullEvent = 0,
    mouseDown = 1,
    mouseUp = 2,
    keyDown = 3,
    keyUp = 4,
    autoKey = 5,
    updateEvt = 6,
    diskEvt = 7,
    activateEvt = 8,
    osEvt = 15,
    kHighLevelEvent = 23,
    wheelEvt = 127,  // the player's own kind for mouse-wheel motion
};

enum : UInt16 {
    everyEvent = 0xFFFF,
    mDownMask = 1 << mouseDown,
    mUpMask = 1 << mouseUp,
    keyDownMask = 1 << keyDown,
    keyUpMask = 1 << keyUp,
    autoKeyMask = 1 << autoKey,
    updateMask = 1 << updateEvt,
    diskMask = 1 << diskEvt,
    activMask = 1 << activateEvt,
    osMask = 1 << osEvt,
    highLevelEventMask = 0x0400,
};

// Modifier bits of EventRecord.modifiers.
enum : UInt16 {
    activeFlag = 0x0001,
    btnState = 0x0080,
    cmdKey = 0x0100,
    shiftKey = 0x0200,
    alphaLock = 0x0400,
    optionKey = 0x0800,
    controlKey = 0x1000,
};
