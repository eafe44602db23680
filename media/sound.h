// Sounds played by scripts: the queue of sampled sounds, the background
// sound, the ring of sound files, and the idle step that frees what has
// finished.
#pragma once

#include "platform/sound.h"
#include "platform/mactypes.h"

struct atom;
struct fred;
struct hier;

// The "play" statement after "play", for sounds, sound files and tunes.
[[nodiscard]] SInt16 playsound(hier* path, atom* atoms, const UInt8* text, Handle vars);
// The function "sound": the name of what plays, "Tune Player" or "done".
[[nodiscard]] SInt16 soundname(fred* value);
// The functions "filePlayTime" and "qtFilePlayTime": the current time of the
// sound file playing (empty when none).
[[nodiscard]] SInt16 getmoovfileplaytime(fred* value);
// Sets velsound::playing from what is queued or looping now: sounds, sound
// files, tunes, the looping sound, tune and file, speech requests, listening
// and whatever the mixer still holds. Whoever queues or removes one calls it, so the event loop and the
// statement loop run the idle step while anything plays or the recognizer
// listens.
void updateplaying();
// When the player quits: flag 0 stops the queued sounds and tunes and
// disposes of their channels, 1 the background sound and the audio device.
void closesoundchannel(SInt16 flag);

// The project sound resource by name: the current window's project, then the
// shared project; a copy of its data as stored (not yet in native order), or 0.
Handle findsound(ConstStr255Param name);

// The sampled-sound header of a format-2 'snd ' resource in native byte
// order: noErr and its offset, or badFormat when the resource is not format
// 2 or its commands, header or samples pass the end of its size bytes.
[[nodiscard]] OSErr soundheaderoffset(const UInt8* data, Size size, Size* offset);

// How many queued sounds, sound files and tunes are in use (for tests).
struct soundstate {
    int queued = 0;
    int files = 0;
    bool background = false;
    bool channel = false;
};
soundstate currentsoundstate();

// Procedures handed to the platform through the callback table.
void PsndRTcallproc(SndChannelPtr channel, SndCommand* command);
void PsndRTbackproc(SndChannelPtr channel, SndCommand* command);
