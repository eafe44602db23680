// Movies shown in card windows: the list of movies under a controller of
// ours, the movie time text, and the result texts of movie errors.
#pragma once

#include "platform/mactypes.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"

#include <string>

// One movie shown with a controller, held by value in mainglobals.movies
// (moviecount entries, in order of creation). The movie field is also the
// movie id scripts see; the decoding state lives in the movie table below.
#pragma pack(push, 2)
struct movierec {
    SInt16 pending;     // new: the loop mode is applied at the next event pass
    SInt16 loopmode;    // 0 shown stopped, 1 play once, 2 loop, 3 palindrome
    SInt16 fileref;     // 0: the file is read by the movie itself
    WindowRef window;   // the card window (the message box once parked)
    UInt32 movie;       // the movie id
    UInt32 controller;  // the movie id while the movie has a controller, else 0
    UInt32 panorama;    // never set: no panoramas
    SInt16 allowqtvrmessages;
    SInt16 swingtransition;
    SInt32 swingspeed;
    SInt32 swingdirection;
    Rect box;           // window coordinates, without the controller bar
    UInt8 file[70];     // the file's name as a Pascal string
    Fixed rate;
    Handle clip;        // region of "using" (unused: 0)
    UInt32 callback;
    SInt32 callbacktime;
    SInt16 allowcallbacks;
    SInt16 busy;
    SInt16 dead;
    SInt32 rotation;
    SInt16 quad[8];
    SInt16 playsinbackground;
};
#pragma pack(pop)

// The height of the controller's bar under the movie box.
inline constexpr SInt16 kControllerHeight = 16;

// A movie's state: its place, time, rate and picture.
struct moviestate;
// The movie of an id; null when there is none.
moviestate* findmovie(UInt32 id);
// Time, duration and scale of a movie (600 a second); its box.
long movietime(const moviestate* m);
long movieduration(const moviestate* m);
Rect moviebox(const moviestate* m);
// Sets the time (limited to the movie) and draws the picture there.
void setmovietime(moviestate* m, long time);
// Plays at the rate (Fixed; 0 stops).
void setmovierate(moviestate* m, Fixed rate);
Fixed movierate(const moviestate* m);

// Hours, minutes, seconds and frames of 1/30 s: "00:00:03:00".
std::string formatmovietime(long time, long scale);
// A time text of up to four numbers (the last one frames) as units of the
// scale: 0, or errmovietime when no number could be read.
SInt16 stringtotimevalue(long scale, const std::string& text, long* time);
// Puts the result text of a movie error into the result: 0, or 37.
SInt16 qterr(OSErr error);

// Disposes of a listed movie (or parks it in the message box while its
// "movieCallBack" handler runs) and removes it from the list.
void disposmovie(movierec* record);
void lowremove(movierec* record);
// The movies in the list and one of them by index; writes one back.
SInt16 moviecount();
movierec getmovierec(SInt16 index);
void putmovierec(SInt16 index, const movierec& record);
