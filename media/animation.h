// Picture sequences, films, sounds opened for films, the poof and recorded
// sounds (the statements themselves are declared in media/movies.h and
// commands/mediacommands.h).
#pragma once

#include "platform/mactypes.h"
#include "platform/quickdraw.h"
#include "platform/sound.h"

#include <string>

struct atom;
struct hier;

// "close pics": closes the sequence being recorded (92 when it cannot be
// written); with none open, result text 5 when report is set. atoms is the
// statement from "pics", or null.
[[nodiscard]] SInt16 closepics(SInt16 report, atom* atoms);
// Whether a picture sequence is being recorded.
bool picsrecording();

// A sound taken for a film: a project 'snd ' resource's data in native order
// with a channel of its own; kept while "open sound" holds it.
struct soundentry {
    Handle name;
    Handle data;   // the 'snd ' data in native order
    Size header;   // offset of its sampled-sound header
    SInt16 kept;   // 1: opened by "open sound"
    SndChannelPtr channel;
};
// The open sound of the name, or the project sound loaded for a play (left
// empty when there is none).
void getsound(const std::string& name, soundentry* out);
// Quiets the sound; frees it unless "open sound" keeps it.
void killsound(soundentry* s);

// Draws one cell of a film's world into the play rectangle of the current
// card window with a transfer mode, only inside mask when one is given.
void drawgworld(GWorldPtr world, const Rect& cell, const Rect& destination, SInt16 mode, RgnHandle mask = RgnHandle{});

// "record sound name [at point] [with quality [quality]]": the statement
// from "sound".
[[nodiscard]] SInt16 recordsound(hier* path, atom* atoms, const UInt8* text, Handle vars);
