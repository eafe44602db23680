// Movies shown in card windows: the list of movies under a controller of
// ours, the movie time text, and the result texts of movie errors.
#pragma once

#include "platform/mactypes.h"
#include "platform/quickdraw.h"
#include "platform/sound.h"
#include "platform/windows.h"
#include "platform/movies/media.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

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
    SInt16 cursor;      // the cursor shown over the movie (0: the arrow)
};
#pragma pack(pop)

// The height of the controller's bar under the movie box.
inline constexpr SInt16 kControllerHeight = 16;

// A movie's state: its place, time, rate and picture, the controller's
// settings, the armed time callback and the sound track's channel.
struct moviestate {
    std::unique_ptr<velmovies::reader> reader;
    UInt32 id = 0;
    WindowRef window{};
    Rect box{};
    long time = 0, duration = 0;
    long segstart = 0, segend = 0;
    Fixed rate = 0;                 // playing rate, 0 while stopped
    bool looping = false, palindrome = false;
    bool controller = false, visible = false;
    UInt32 lasttick = 0;
    long long carry = 0;            // time moved short of a whole unit, in 1/65536 units
    std::vector<std::uint32_t> frame;  // the picture shown (width x height)
    long frametime = -1;
    std::vector<std::uint32_t> ahead;  // the next picture read, not yet due
    long aheadtime = -1;
    bool atend = false;                // the reader has no more pictures
    // The controller's settings.
    bool editable = false, playeveryframe = false, playselection = false, badge = false;
    UInt32 flags = 0;                  // 1 no frame, 2 no step buttons, 4 no speaker button
    SInt16 volume = 256;               // 256 full
    long selstart = 0, selduration = 0;
    // The movie matrix (movie box at 0,0 to window coordinates) when it is
    // not the plain placement in the box.
    bool hasmatrix = false;
    MatrixRecord matrix{};
    // The time callback: armed until it fires once (in either direction),
    // due until the idle step has sent it.
    bool armed = false, due = false;
    long callbacktime = 0;
    // The sound track, read on the first play, and the channel playing it.
    std::vector<std::int16_t> track;
    bool trackread = false;
    SndChannelPtr channel{};
    // The region of "using" the movie is drawn within (window coordinates),
    // owned here; the record holds the same region.
    RgnHandle clip{};
    ~moviestate();
};
// The movie of an id; null when there is none.
moviestate* findmovie(UInt32 id);
// Time, duration and scale of a movie (600 a second); its box.
long movietime(const moviestate* m);
long movieduration(const moviestate* m);
Rect moviebox(const moviestate* m);
// Sets the time (limited to the movie) and draws the picture there.
void setmovietime(moviestate* m, long time);
// Plays at the rate (Fixed; 0 stops); the sound track plays along at rate 1.
void setmovierate(moviestate* m, Fixed rate);
// Draws the movie (and its controller) in its window.
void drawmovie(moviestate* m);
// Moves a playing movie on to the tick; true when it reached an end
// without looping.
bool tickmovie(moviestate* m, UInt32 now);
// The index in the list of the first live record of the movie id; -1.
SInt16 findmovierec(UInt32 id);
Fixed movierate(const moviestate* m);

// The POSIX path of the file a script names (a path, or a name in its
// folder): the path as given, then the name (its last component, put in
// leaf) in each folder in turn; empty when it is in none of them.
struct mediafolder {
    SInt16 vref;
    SInt32 dir;
};
std::string findmediafile(Handle name, Str255 leaf, std::span<const mediafolder> folders);
// The folders a media file named without one is looked for in: the default
// folder, the current window's project's folder, the application's folder,
// then the last one given (the movies or the music folder).
std::vector<mediafolder> mediafolders(mediafolder last);

// Hours, minutes, seconds and frames of 1/30 s: "00:00:03:00".
std::string formatmovietime(long time, long scale);
// A time text of up to four numbers (the last one frames) as units of the
// scale: 0, or errmovietime when no number could be read.
[[nodiscard]] SInt16 stringtotimevalue(long scale, const std::string& text, long* time);
// Puts the result text of a movie error into the result: 0, or 37.
[[nodiscard]] SInt16 qterr(OSErr error);

// Disposes of a listed movie (or parks it in the message box while its
// "movieCallBack" handler runs) and removes it from the list.
void disposmovie(movierec* record);
void lowremove(movierec* record);
// The movies in the list and one of them by index; writes one back.
SInt16 moviecount();
movierec getmovierec(SInt16 index);
void putmovierec(SInt16 index, const movierec& record);
