// The sound calls of the desktop layer: sampled-sound channels, their
// commands and completion procedures, one mixer, and the player's output
// volume.
#pragma once
#include "platform/mactypes.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// Plays the system alert sound.
void SysBeep(SInt16 duration);

// The player's own output volume, scaling what it plays: the high 16 bits
// for one channel, the low 16 bits for the other, 0-256 each (256 full; both
// full at start). The system's mixer is not touched.
[[nodiscard]] OSErr GetDefaultOutputVolume(UInt32* level);
[[nodiscard]] OSErr SetDefaultOutputVolume(UInt32 level);

enum : OSErr {
    badChannel = -205,
    badFormat = -206,
};

// Channel commands.
enum : UInt16 {
    nullCmd = 0,
    quietCmd = 3,
    flushCmd = 4,
    callBackCmd = 13,
    soundCmd = 80,
    bufferCmd = 81,
};
constexpr SInt16 sampledSynth = 5;

// A command. soundCmd and bufferCmd name their sampled-sound header by the
// handle holding it (in native byte order) and its offset there: the header
// and its samples are checked against the handle's size and copied when the
// command is queued, so the block may move or go afterwards.
struct SndCommand {
    UInt16 cmd = 0;
    SInt16 param1 = 0;
    SInt32 param2 = 0;
    Handle sound{};
    Size header = 0;
};

struct SndChannel;
using SndChannelPtr = SndChannel*;
// Called when a channel reaches a callBackCmd. It runs inside the mixer: it
// may set flags and indexes, nothing more.
using SndCallBackProcPtr = void (*)(SndChannelPtr channel, SndCommand* command);

// A new channel (synth sampledSynth) with the completion procedure; memFullErr
// or badChannel.
[[nodiscard]] OSErr SndNewChannel(SndChannelPtr* channel, SInt16 synth, SInt32 init, SndCallBackProcPtr proc);
// Queues the command (quietCmd and flushCmd act at once). badFormat for a
// sound header that is damaged or of a kind not played here.
[[nodiscard]] OSErr SndDoCommand(SndChannelPtr channel, const SndCommand* command, Boolean noWait);
// Queues 16-bit stereo frames at the mixer's rate (a synthesizer's output).
[[nodiscard]] OSErr SndPlayFrames(SndChannelPtr channel, std::vector<std::int16_t> stereo);
// Stops the channel and frees it; what was queued is dropped unheard.
OSErr SndDisposeChannel(SndChannelPtr channel, Boolean quietNow);
// Frames still queued on the channel (0 once it has played everything).
Size SndQueuedFrames(SndChannelPtr channel);

// A sampled-sound header (standard or extended; uncompressed 8-bit unsigned
// or 16-bit signed samples in native order, mono or stereo).
struct sndheaderinfo {
    int channels = 1;
    int bits = 8;
    double rate = 0;   // frames per second
    Size frames = 0;
    Size data = 0;     // offset of the first sample in the block
};
// Reads the header at offset within size bytes: noErr, or badFormat when it
// or its samples do not fit or its kind is not played here.
[[nodiscard]] OSErr readsoundheader(const UInt8* block, Size size, Size offset, sndheaderinfo* out);

// Records a sound from the capture device (16-bit mono at 22,050 frames a
// second) in the recording dialog (DLOG 1300), placed with its top-left
// corner at corner (global): Record starts a recording (a minute at most),
// Stop ends it, Play plays it through the mixer, Save ends the dialog with
// the sound and Cancel (or Escape) with userCanceledErr. The level meter and
// the length follow the input while it records. The sound is a new format-1
// 'snd ' in resource (big-endian) byte order: one sampled-synth modifier,
// one buffer command with the data-offset bit, then an extended sound header
// and the samples. The quality is taken for the caller and not used. -200
// when there is no capture device, memFullErr when the dialog cannot be made.
using ModalFilterProcPtrForSound = void*;
[[nodiscard]] OSErr SndRecord(ModalFilterProcPtrForSound filter, Point corner, OSType quality, Handle* sound);
// Builds that 'snd ' from 16-bit mono samples at the rate (for recording and tests).
Handle makerecordedsound(const std::vector<std::int16_t>& samples, int rate);

namespace velsound {
// The mixer's output: 16-bit stereo frames at this rate.
constexpr int outputrate = 44100;
// Mixes frames of every channel into out (2 x frames samples), running the
// completions met on the way.
void mix(std::int16_t* out, Size frames);
// The sink consumes sound on the clock: mixes what played since the last
// pump (735 frames a tick) and writes it to the output file when one is set
// (raw 16-bit little-endian stereo), else drops it. Run by the sound idle
// step.
void pump();
// The output file (empty: none); VELMORA_AUDIO_FILE gives it at start.
void setoutputfile(const std::string& path);
// Readies the output for samples about to be queued; every source (sounds,
// tones, tunes, speech, beeps, movies) comes through here, by way of the
// calls that queue samples (bufferCmd, SndPlayFrames, SysBeep), before its
// first samples are queued. The first time on the real clock it opens the
// audio device (VELMORA_AUDIO=none keeps it closed); without one the sink is
// pumped up to now, so that the samples are heard from this tick on. It
// raises playing.
void readyoutput();
// Set while something is to be heard: raised whenever samples are queued,
// lowered by the sound idle step once nothing plays any more. While it is
// set the event loop and the statement loop run that idle step, which pumps
// the output.
extern SInt16 playing;
// Whether a channel other than those given still holds frames or
// completion marks.
bool busy(std::initializer_list<SndChannelPtr> besides = {});
// The audio device: SDL's default output (opened with dlopen), fed from the
// main thread by pump, which keeps about a fifth of a second queued there;
// while it is open the clock no longer paces the output. readyoutput opens
// it; false when there is none.
bool opendevice();
void closedevice();
bool deviceopen();
// The capture device: SDL's default input as 16-bit mono at the rate
// (SDL_DISKAUDIOFILEIN names the input file of SDL's disk driver); false
// when there is none. readcapture appends what was captured since.
bool opencapture(int rate);
void readcapture(std::vector<std::int16_t>* samples);
void closecapture();
bool captureopen();
// What sound input there is: SDL's audio started (the input system) and the
// names of its capture devices (Mac Roman). Asked once a run and kept; Gestalt's 'snd '
// bits 3 and 5 say the same. forgetsoundinput makes the next question look
// again (after the audio driver was changed).
struct captureinput {
    bool system = false;
    std::vector<std::string> devices;
};
const captureinput& soundinput();
void forgetsoundinput();
} // namespace velsound
