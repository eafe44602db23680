// Inter-application events of the desktop layer.
// Stand-in: the descriptor record and the few calls on an event's parameters that the file layer
// needs (platform/appleevents_standin.cpp); the inter-application event module of the desktop layer
// replaces this header.
#pragma once

#include "platform/mactypes.h"

using DescType = FourCharCode;
using AEKeyword = FourCharCode;

// A typed descriptor: its type code and the handle of its data (8 bytes).
#pragma pack(push, 2)
struct AEDesc {
    DescType descriptorType;
    Handle dataHandle;
};
#pragma pack(pop)
static_assert(sizeof(AEDesc) == 8);

// An event: a descriptor of typeAppleEvent whose data hold its parameters by keyword.
using AppleEvent = AEDesc;
constexpr DescType typeAppleEvent = FOUR_CHAR_CODE("aevt");
constexpr DescType typeNull = FOUR_CHAR_CODE("null");
constexpr AEKeyword keyDirectObject = FOUR_CHAR_CODE("----");

enum : OSErr { errAECoercionFail = -1700, errAEDescNotFound = -1701 };

// A new descriptor holding a copy of the bytes (typeAppleEvent with no bytes: an event without parameters).
OSErr AECreateDesc(DescType type, const void* data, Size size, AEDesc* result);
// Disposes of the descriptor's data and makes it a null descriptor.
OSErr AEDisposeDesc(AEDesc* desc);
// Puts a copy of the descriptor into the event under the keyword (replacing one there).
OSErr AEPutParamDesc(AppleEvent* event, AEKeyword keyword, const AEDesc* desc);
// A copy of the event's parameter of that keyword, converted to the type asked for
// (typeWildCard: as it is); errAEDescNotFound without one, errAECoercionFail when
// it cannot be converted.
OSErr AEGetParamDesc(const AppleEvent* event, AEKeyword keyword, DescType desiredType, AEDesc* result);
