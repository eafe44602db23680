// What the shell and the script engine ask of the multimedia layer: movies of
// windows, the idle steps of sound, speech, modem dialing and printing, and
// the speech recogniser's phrases.
#pragma once

#include "platform/events.h"
#include "platform/mactypes.h"
#include "platform/sound.h"
#include "platform/windows.h"

#include <string>

struct fred;

// Disposes of every movie shown in the window; redraws it when redraw is set.
void dumpmoovs(WindowRef window, SInt16 redraw);
// Redraws the movie controllers of the window (0: of every window).
void updatemovies(WindowRef window);
// Offers the event to the movie controllers: non-zero when one took it.
SInt16 checkmovies(const EventRecord* event);
// Whether the movies of a window react to the cursor while the mouse is in
// another (0: none): always without one; else when the window is that one or
// the current card window, or is a palette card window.
bool hotmovie(WindowRef window, WindowRef other);
// The first shown movie under a point of the window's port whose window is
// hot for the window (hotmovie): true, with its record's cursor word in cursor (0: the
// arrow). Its region is its clip region with the controller bar less the
// scroll bar's width when the controller shows, or its rectangle.
bool movieundercursor(Point where, WindowRef window, SInt16* cursor);
// Whether speech can be had: the system has it (set at start) and the
// synthesizer starts (its library is there), which the first call finds out.
bool speechavailable();
// Whether speech recognition can be had: the player has it, and so does
// this machine (its recognizer's library is there).
bool recognitionavailable();
// Closes every file a script opened, writing out a picture sequence or a
// movie being recorded (the end of the program keeps what was recorded).
void closealluserfiles();
// After a modem dial, hangs up once the stored time has passed (or with force).
void checkdialing(SInt16 force, UInt32 now);
void checkprinting();
// Ends a batch print job when one is open.
void closebatchprintsession();

// 1 while a sound, a tune, a sound file, speech, a beep or movie sound is to
// be heard, or the recognizer listens: the sound layer raises it when samples
// are queued, the idle step (updateplaying) keeps it. The event loop and the
// executor read it before every pass and statement and run the idle step.
inline SInt16 soundisplaying() { return velsound::playing; }
// The idle step of sound.
void checksound(UInt32 ticks);
// Starts the next queued speech request.
void checkspeech();
// The speech recogniser's current phrases, one per line, in a new handle
// (empty when recognition is not open); null when memory is short.
void buildphrases(Handle* out);
// The same phrases as a new value (a handle it owns); 37 when memory is short.
[[nodiscard]] SInt16 phrasestonewfred(fred* f);

// Opens recognition with the phrase "close all windows": 1, else 0 with
// result text 60 or 61.
[[nodiscard]] SInt16 initspeechrecog();
// Stops listening, releases the recognizer and closes recognition: 1 when
// all succeeded.
[[nodiscard]] SInt16 closespeechrecog();
// The return-separated phrases of the value become the phrases listened for
// (result texts 14, 60, 62); 0 or the error of converting the value.
[[nodiscard]] SInt16 setphrases(fred* value);
// The function "recognitionState": an item of string list 1008 or "unknown".
[[nodiscard]] SInt16 getrecogstate(std::string* text);
