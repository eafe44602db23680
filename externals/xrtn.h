// Resident externals ('XRtn'): calling them, the native callback table they
// reach the player through, their event registrations and posted events, and
// the engine entry table published to external code.
#pragma once

#include "externals/velmora_external.h"
#include "platform/mactypes.h"
#include "platform/refs.h"

struct starfile;
struct hier;
struct atom;
struct fred;
struct xentry;

// The native callback table (VL_NATIVE_SLOTS addresses by slot number).
extern void* nativeprocs[VL_NATIVE_SLOTS];

// Calls a resident external found by a function call: its arguments start
// after the name and its parenthesis. The value is what the external set
// (empty text when it set none); the status is an argument's error or 0.
[[nodiscard]] OSErr callxtn(const xentry& entry, hier* path, atom* message, const UInt8* text, Handle vars, fred* value);
// Unloads the external that set the unload bit of its block after a call or
// an event: it gets the unload notice (2030), loses its registrations and
// leaves its project's list.
void killcode(const VLXRtnBlock& block);

// --- events --------------------------------------------------------------------
// Offers an event to one external only (its code address): its answer, 0
// when it has no registration for the code.
SInt32 sendxrtneventoxrtn(WindowRef window, SInt16 code, void* data, void* external);
// Native slots 15-17.
extern "C" void PRegisterEvent(UInt32 code, UInt32 window, intptr_t refcon, VLXRtnEventProc proc,
                               VLXRtnBlock* block);
extern "C" UInt8 PUnRegisterEvent(UInt32 code, UInt32 window);
extern "C" void PPostXRTNEvent(UInt32 code, UInt32 window, intptr_t data);
// Removes every registration of that external of that project.
void killxrtnevents(starfile* project, void* external);
// Removes every registration for the window (the window is going away).
void killwindowevents(UInt32 window);
// Registrations and queued events, for tests.
int xrtneventcount();
int xrtnposted();

// --- the engine entry table ------------------------------------------------------
constexpr int carbonprocentries = 288;
extern void* carbonprocs[carbonprocentries];
// Fills the engine entry table from the callback table the first time it is
// called in a run, and publishes its address in mainglobals.
void fillcarbonprocs();

