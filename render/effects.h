// Visual effects between cards: the queue the visual effect command fills,
// the 'tran' records that name the effects, and the run that shows them when
// a card window shows a new card (draweffect, declared in render/renderservices.h).
#pragma once

#include "platform/mactypes.h"

#include <functional>

struct starfile;

constexpr int maxeffects = 10;

// Targets of an effect.
enum : UInt16 { targetblack = 0, targetcard = 1, targetgray = 2, targetinverse = 3, targetwhite = 4 };

struct effectentry {
    Handle name;   // the effect's name or number; null for a plain cut
    UInt16 speed;  // 0, 2, 4, 6 or ticks
    UInt16 target;
};

// The next queued entry (the caller takes its name): 0 when none is left.
int popeffect(effectentry* out);
// Number of entries waiting.
int queuedeffects();
// Finds a 'tran' record by name, or by ID when the name is an integer text:
// the current window's project, the shared project, then the application's.
// 0 and a new handle holding its data when found; 1 when not.
int getran(ConstStr255Param name, Handle* out);
// One project's 'tran' record, by ID (name null) or by name: 1 and a copy of
// its data, else 0.
int lowgetrandata(starfile* project, ConstStr255Param name, SInt32 number, Handle* out);
// The same for a project resource of any type.
int lowgetresdata(starfile* project, ResType type, ConstStr255Param name, SInt32 number, Handle* out);
// The number of frames an effect at a speed runs: (speed + 1) x transtep.
SInt32 effectframes(UInt16 speed);
// Tests watch the run: the function sees every image shown over the card's
// rectangle (each frame, then each target), 32-bit pixels row by row; an
// empty function stops the watching.
void watcheffectframes(std::function<void(const UInt32* pixels, SInt32 width, SInt32 height)> watcher);
