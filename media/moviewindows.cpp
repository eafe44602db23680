// Movies in card windows: "play movie" modal or under a controller of ours,
// the list of controller movies that the event loop feeds (checkmovies) and
// the window code redraws (updatemovies) and closes (dumpmoovs), and the
// movie time text. Frames come from the FFmpeg reader and are copied into
// the window's port, scaled to the movie box.
#include "media/moviewindows.h"

#include "card/cardwindow.h"
#include "commands/mediacommands.h"
#include "commands/userwait.h"
#include "files/paths.h"
#include "foundation/atom.h"
#include "foundation/callbacks.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/eventqueue.h"
#include "foundation/flush.h"
#include "foundation/fred.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "foundation/variables.h"
#include "media/mediaservices.h"
#include "media/movierecording.h"
#include "media/movies.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/memory.h"
#include "platform/movies/media.h"
#include "render/outline.h"
#include "script/eval.h"
#include "script/objread.h"
#include "script/operands.h"
#include "script/path.h"
#include "state/mainglobals.h"
#include "storage/star.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Erasing the movie's entry in movietable runs this. The channel is disposed with quietNow set, so
// sound stops at once, and the region that setmovieclip handed over is freed here.
moviestate::~moviestate() {
    if (channel) SndDisposeChannel(channel, true);
    if (clip) DisposeRgn(clip);
}

namespace {

// Owns the state of each open movie, modal or under a controller. List records hold just the id
// and look it up through findmovie, so a movie that is gone gives null and not a dangling pointer.
std::map<UInt32, std::unique_ptr<moviestate>> movietable;
// Ids count up and are not handed back when a movie goes, so a stale id finds nothing. 0 stays
// free as newmovie's answer for failure.
UInt32 nextmovieid = 1001;

// --- movie files ---------------------------------------------------------------

// The POSIX path of a name in a folder, when the file is there.
std::string filein(SInt16 vref, SInt32 dirid, ConstStr255Param leaf) {
    // Making the reference fails for a missing file, so this call is also the test that the file
    // is there.
    FSRef ref;
    if (FSMakeFSRef(vref, dirid, leaf, &ref) != noErr) return {};
    UInt8 path[4096];
    if (FSRefMakePath(&ref, path, sizeof path) != noErr) return {};
    return reinterpret_cast<const char*>(path);
}

// The movie file of a path or name: its own folder, the default folder, the
// current window's project's folder, the application's folder, then the
// movies folder.
std::string findmoviefile(Handle name, Str255 leaf) {
    return findmediafile(name, leaf, mediafolders({mainglobals.moviesvol, mainglobals.moviesdir}));
}

// --- pictures ------------------------------------------------------------------

// Reads pictures up to the time; false when none changed.
bool advanceto(moviestate* m, long time) {
    // frame is the picture shown and frametime its start; ahead is one picture read too early and
    // aheadtime its start; -1 means none. With pictures at 0, 40 and 80 and time 50, the loop
    // takes 0, then 40, then reads 80 and keeps it in ahead. A call with 60 then reads nothing and
    // returns false.
    if (!m->reader || m->reader->width() == 0) return false;
    // The loop only reads forwards, so a time before the shown picture needs a seek. The picture
    // read ahead belongs to the old position and must go, and the end mark with it, or nothing
    // would be read again.
    if (m->frametime >= 0 && time < m->frametime) {
        m->reader->seek(time);
        m->ahead.clear();
        m->aheadtime = -1;
        m->atend = false;
        m->frametime = -1;
    }
    bool changed = false;
    for (;;) {
        if (m->aheadtime < 0) {
            if (m->atend) break;
            long t = 0;
            if (!m->reader->nextframe(&m->ahead, &t)) {
                m->atend = true;
                break;
            }
            m->aheadtime = t;
        }
        // Without the frametime test a first picture that starts after the time would be held back
        // and the movie would have nothing to show.
        if (m->aheadtime > time && m->frametime >= 0) break;
        // Swapping avoids copying the pixels; the old picture's buffer is reused for the next
        // read.
        m->frame.swap(m->ahead);
        m->frametime = m->aheadtime;
        m->aheadtime = -1;
        changed = true;
    }
    return changed;
}

// The bar lies directly under the box and is as wide, so it follows whenever the box changes.
// Drawing, hit tests and redraws all take it from here; lowremove adds the same height itself.
Rect controllerbar(const moviestate* m) {
    return Rect{m->box.bottom, m->box.left, SInt16(m->box.bottom + kControllerHeight), m->box.right};
}

// Draws in the current port, so the caller sets the port first, as drawmovie does. The foreground
// colour is put back at the end.
void drawcontroller(const moviestate* m) {
    const Rect bar = controllerbar(m);
    RGBColor saved;
    GetForeColor(&saved);
    const RGBColor face{0xDDDD, 0xDDDD, 0xDDDD}, dark{0x3333, 0x3333, 0x3333};
    RGBForeColor(&face);
    PaintRect(&bar);
    RGBForeColor(&dark);
    FrameRect(&bar);
    // The play button: a triangle while stopped, two bars while playing.
    const SInt16 x = SInt16(bar.left + 4), y = SInt16(bar.top + 3);
    if (m->rate == 0) {
        // Column i runs from y + i to y + 10 - i: ten units tall at the left edge, two at i = 4,
        // which gives a triangle pointing right.
        for (SInt16 i = 0; i < 5; ++i) {
            MoveTo(SInt16(x + i), SInt16(y + i));
            LineTo(SInt16(x + i), SInt16(y + 10 - i));
        }
    } else {
        const Rect l{y, x, SInt16(y + 10), SInt16(x + 3)}, r{y, SInt16(x + 5), SInt16(y + 10), SInt16(x + 8)};
        PaintRect(&l);
        PaintRect(&r);
    }
    // The time slider: the played share of the track.
    const SInt16 left = SInt16(bar.left + 16), right = SInt16(bar.right - 4);
    if (right > left) {
        const Rect track{SInt16(bar.top + 6), left, SInt16(bar.top + 10), right};
        FrameRect(&track);
        // A span of at least 1 keeps an empty movie from dividing by zero. For a bar from 0 to 120
        // the track runs from 16 to 116, and time 300 of 600 puts the mark at 16 + 100 * 300 / 600
        // = 66.
        const long span = std::max(1L, m->duration);
        const SInt16 at = SInt16(left + long(right - left) * std::clamp(m->time, 0L, span) / span);
        const Rect done{SInt16(bar.top + 6), left, SInt16(bar.top + 10), at};
        PaintRect(&done);
    }
    RGBForeColor(&saved);
}

// Opens the file for the current card window with its box at 0,0 in the picture's own size and the
// whole length as its segment. Returns 0, with no entry made and out untouched, when the reader
// cannot open it.
UInt32 newmovie(const std::string& file, moviestate** out) {
    auto m = std::make_unique<moviestate>();
    m->reader = velmovies::reader::open(file);
    if (!m->reader) return 0;
    m->duration = m->reader->duration();
    m->segend = m->duration;
    m->window = mainglobals.curwind.window;
    m->box = Rect{0, 0, SInt16(m->reader->height()), SInt16(m->reader->width())};
    m->lasttick = TickCount();
    *out = m.get();
    const UInt32 id = nextmovieid++;
    m->id = id;
    // The table takes ownership here. The pointer given out stays good after the move, since the
    // state itself does not move, but only until disposemovieid erases the entry.
    movietable[id] = std::move(m);
    return id;
}

void disposemovieid(UInt32 id) { movietable.erase(id); }

} // namespace

// Draws the movie's picture (and its controller) in its window: scaled into
// its box, or through its matrix; within its clip region when it has one.
void drawmovie(moviestate* m) {
    // The window may have closed since, and disposmovie clears it for a parked movie; in both
    // cases there is nothing to draw on.
    if (!IsValidWindowPtr(m->window)) return;
    PortGuard guard(GetWindowPort(m->window));
    const int w = m->reader ? m->reader->width() : 0, h = m->reader ? m->reader->height() : 0;
    const RgnHandle clip = m->clip;
    ScopedRgn saved;
    // The movie's region is intersected with the port's own clip and does not replace it, so
    // drawing cannot spread beyond what the port allowed. The old clip is set again further down.
    if (clip) {
        GetClip(saved);
        ScopedRgn within;
        SectRgn(saved, clip, within);
        SetClip(within);
    }
    // Until a first picture has been read the frame is empty, and only the controller is drawn.
    // The size test also guards the world below, which reads w * h pixels straight from the
    // vector.
    if (w > 0 && h > 0 && m->frame.size() == size_t(w) * size_t(h)) {
        const Rect bounds{0, 0, SInt16(h), SInt16(w)};
        GWorldPtr world{};
        // The world is laid over the frame's own pixels, four bytes each, so nothing is copied and
        // disposing of the world leaves the vector intact.
        if (NewGWorldFromPtr(&world, 32, &bounds, nullptr, nullptr, 0, reinterpret_cast<Ptr>(m->frame.data()),
                             w * 4) == noErr) {
            if (m->hasmatrix) {
                // The picture scaled to the box's size at 0,0, then the matrix.
                MatrixRecord scale, all = m->matrix;
                SetIdentityMatrix(&scale);
                // The factors are 16.16 fixed numbers: a box 160 wide for a picture 320 wide gives
                // (160 << 16) / 320 = 0x8000, one half.
                ScaleMatrix(&scale, Fixed((SInt32(m->box.right - m->box.left) << 16) / w),
                            Fixed((SInt32(m->box.bottom - m->box.top) << 16) / h), 0, 0);
                // The product lands in the second matrix, with the scale applied first. That is
                // why a copy of the movie's matrix is used: otherwise each drawing would scale it
                // again.
                ConcatMatrix(&scale, &all);
                (void)QDDrawImageWithMatrix(GetPortBitMapForCopyBits(world), &bounds, &all, srcCopy, nullptr, nullptr);
            } else {
                CopyBits(GetPortBitMapForCopyBits(world), GetPortBitMapForCopyBits(GetWindowPort(m->window)),
                         &bounds, &m->box, srcCopy, nullptr);
            }
            DisposeGWorld(world);
        }
    }
    if (m->controller && m->visible) drawcontroller(m);
    if (clip) SetClip(saved);
    // Seen as it plays, also while a modal play holds the event loop.
    EconomyFlush(GetWindowPort(m->window), RgnHandle());
}

namespace {

// The sound track from the movie's time on, at the movie's volume, while it
// plays forwards at the natural rate; silence otherwise.
void startsound(moviestate* m) {
    // A running channel is always dropped first, so a call means "start again from m->time". Hence
    // the calls after a jump in time, a change of rate and a loop.
    if (m->channel) {
        SndDisposeChannel(m->channel, true);
        m->channel = nullptr;
    }
    // 0x10000 is the rate 1.0 in 16.16 fixed point.
    if (m->rate != 0x10000 || !m->reader || !m->reader->hassound() || m->volume <= 0) return;
    if (!m->trackread) {
        // Set before the attempt, so a track that cannot be read is not tried again at each start;
        // it stays empty and the range test below returns silently.
        m->trackread = true;
        if (!m->reader->sound(&m->track)) m->track.clear();
    }
    // Turns movie time into an index of 16-bit samples, two to a sound frame. Doubling comes after
    // the division, so the index is even and playing starts on a whole frame. A time of one second
    // gives outputrate frames, or 2 * outputrate samples.
    const size_t from = size_t(m->time) * velsound::outputrate / velmovies::reader::timescale * 2;
    const size_t to = size_t(std::max(m->segend, 0L)) * velsound::outputrate / velmovies::reader::timescale * 2;
    // Nothing is left to play when the time lies at or past the segment's end or the end of a
    // shorter sound track.
    if (from >= std::min(to, m->track.size())) return;
    std::vector<std::int16_t> part(m->track.begin() + long(from), m->track.begin() + long(std::min(to, m->track.size())));
    // Volume 256 leaves the samples as they are. Larger volumes amplify, so the result is clamped:
    // 20000 at volume 512 would be 40000 and becomes 32767, where a plain cast would wrap round to
    // a negative value.
    if (m->volume != 256)
        for (auto& s : part) s = std::int16_t(std::clamp(long(s) * m->volume / 256, -32768L, 32767L));
    if (SndNewChannel(&m->channel, sampledSynth, 0, nullptr) != noErr) return;
    (void)SndPlayFrames(m->channel, std::move(part));
}

} // namespace

// Moves a playing movie on by the ticks since it last moved (ten units of
// 600 a tick at rate 1); at an end it stops, loops or turns round. True when
// it reached the end without looping. Passing the armed callback time, in
// either direction, makes the callback due (the idle step sends it).
bool tickmovie(moviestate* m, UInt32 now) {
    // Unsigned subtraction gives the right count even when the tick counter has wrapped. lasttick
    // is moved on before the rate is tested, so time spent stopped is not made up later.
    const UInt32 elapsed = now - m->lasttick;
    m->lasttick = now;
    if (m->rate == 0 || elapsed == 0) return false;
    const long before = m->time;
    // The rate's fraction of a unit a tick is kept for the next tick.
    const long long moved = (long long)elapsed * 10 * m->rate + m->carry;
    // Rounds down for both directions, which keeps the carry between 0 and 65535. At rate 0xC000
    // one tick is 7.5 units: the first moves 7 and carries 32768, the next moves 8. Backwards it
    // is -8, then -7. A movie set off backwards from segend thus leaves it on its first tick and
    // does not count as at its end.
    const long long whole = moved >= 0 ? moved / 65536 : -((-moved + 65535) / 65536);
    m->carry = moved - whole * 65536;
    long time = m->time + long(whole);
    bool done = false, wrapped = false;
    // The end belongs to "reached" but the start does not, so a movie standing on segstart can set
    // off forwards.
    if (time >= m->segend || time < m->segstart) {
        const bool forward = time >= m->segend;
        const long edge = forward ? m->segend : m->segstart;
        // Measured against the edge, not the overshot time. Moving from 590 to 610 with segend 600
        // fires a callback at 600. The time before the move is excluded, so a callback is not
        // fired again from the spot where it stood.
        if (m->armed && (forward ? before < m->callbacktime && m->callbacktime <= edge
                                 : before > m->callbacktime && m->callbacktime >= edge)) {
            m->armed = false;
            m->due = true;
        }
        // Turning round flips the rate and stands on the edge just reached; the overshoot is
        // dropped. A plain loop jumps to the opposite edge instead.
        if (m->looping && m->palindrome) {
            m->rate = -m->rate;
            time = forward ? m->segend : m->segstart;
        } else if (m->looping) {
            time = forward ? m->segstart : m->segend;
            wrapped = true;
        } else {
            time = forward ? m->segend : m->segstart;
            done = true;
        }
        // The kept fraction belongs to the position and direction just left.
        m->carry = 0;
    } else if (m->armed && ((before < m->callbacktime && m->callbacktime <= time) ||
                            (before > m->callbacktime && m->callbacktime >= time))) {
        m->armed = false;
        m->due = true;
    }
    m->time = time;
    // The picture is asked for at most one unit before the duration, so the movie's very end still
    // shows the last picture. Under a controller it is redrawn even with the same picture, because
    // the slider has moved.
    if (advanceto(m, std::min(m->time, std::max(0L, m->duration - 1))) || m->controller) drawmovie(m);
    // Rate 0 also silences the sound. A modal play keeps its rate: playmovie's loop sees the true
    // returned and starts the next pass or ends the play.
    if (done && m->controller) setmovierate(m, 0);
    else if (wrapped || (m->looping && m->palindrome && (time == m->segend || time == m->segstart))) startsound(m);
    return done;
}

namespace {

// --- the list --------------------------------------------------------------------

void deleteentry(SInt16 index) {
    // Later records move down by one, so a caller walking the list must go backwards or step its
    // index back after a deletion.
    const Size size = sizeof(movierec);
    const Size total = GetHandleSize(mainglobals.movies);
    auto* base = reinterpret_cast<UInt8*>(deref(mainglobals.movies));
    std::memmove(base + index * size, base + (index + 1) * size, size_t(total - (index + 1) * size));
    // The block may move when its size changes; base must not be used after this.
    SetHandleSize(mainglobals.movies, total - size);
    --mainglobals.moviecount;
}

// Makes the list at its first use. The count goes up only once the record is stored, so it keeps
// in step with the handle's size.
SInt16 appendentry(const movierec& r) {
    if (!mainglobals.movies) {
        mainglobals.movies = NewHandle(0);
        if (!mainglobals.movies) return errnomemory;
    }
    if (PtrAndHand(&r, mainglobals.movies, sizeof r) != noErr) return errnomemory;
    ++mainglobals.moviecount;
    return 0;
}

// Applies a new record's loop mode.
void applypending(SInt16 index) {
    // Runs on the first checkmovies pass after "play movie", which only queues the record. Loop
    // mode 0 starts nothing, 1 plays once, 2 loops and 3 turns round at the ends.
    movierec r = getmovierec(index);
    if (moviestate* m = findmovie(r.movie)) {
        if (r.loopmode > 0) {
            m->looping = r.loopmode >= 2;
            m->palindrome = r.loopmode == 3;
            setmovierate(m, r.rate);
        }
        drawmovie(m);
    }
    // r is a copy, so clearing the mark counts only once it is written back; otherwise the movie
    // would be started anew on each pass.
    r.pending = 0;
    putmovierec(index, r);
}

// The statement's options.
struct playoptions {
    // untilmouse is set together with untilclick: the first widens the flushing of events in
    // endplay, the second makes a click end the play.
    bool keep = false, untilmouse = false, untilclick = false, forever = false;
    // at and within exclude each other; whichever the statement names last counts.
    bool at = false, within = false, poster = false, controller = false, invisible = false;
    Point where{};
    Rect rect{};
    SInt16 loopmode = 0;
    std::string showtime, from, to;
    // Separate flags, so a time given as an empty text still counts as given and is reported as a
    // bad time.
    bool hasshowtime = false, hasfrom = false, hasto = false;
    Fixed rate = 0x10000;
    // The number of passes of a modal play; zero or less plays none.
    SInt32 repeat = 1;
    // The region of "using" (taken over by the movie) and how it is placed.
    RgnHandle region{};
    bool scale = false, centred = false;
    Point centre{};
    // Frees a region that no movie took over, for instance when a later option is in error.
    // setmovieclip clears the field once it has handed the region on.
    ~playoptions() {
        if (region) DisposeRgn(region);
    }
};

// Places the region of "using" for the movie's box and hands it to the
// movie: mapped onto the box with "and scale", else centred on the box's
// centre or on the point of "centered at" (from the box's top-left corner).
void setmovieclip(moviestate* m, playoptions* o) {
    if (!o->region) return;
    Rect bounds;
    GetRegionBounds(o->region, &bounds);
    if (o->scale) {
        MapRgn(o->region, &bounds, &m->box);
    } else {
        // The region's own centre is moved onto the chosen point. For bounds from 0 to 40 across
        // and a box from 100 to 300, the offset is 200 - 20 = 180.
        const SInt16 ch = o->centred ? SInt16(m->box.left + o->centre.h) : SInt16((m->box.left + m->box.right) / 2);
        const SInt16 cv = o->centred ? SInt16(m->box.top + o->centre.v) : SInt16((m->box.top + m->box.bottom) / 2);
        OffsetRgn(o->region, SInt16(ch - (bounds.left + bounds.right) / 2), SInt16(cv - (bounds.top + bounds.bottom) / 2));
    }
    if (m->clip) DisposeRgn(m->clip);
    m->clip = o->region;
    // Ownership has passed to the movie; leaving the handle here would free the region twice.
    o->region = RgnHandle{};
}

// Each case leaves a at the next option's word, with used giving the atoms an expression took up.
// An option given twice overrides the earlier one, and the first error ends the reading.
SInt16 readoptions(hier* path, atom* a, const UInt8* text, Handle vars, playoptions* o) {
    while (!atend(a->token)) {
        SInt32 used = 0;
        switch (a->token) {
        case tkrepeat:
            ++a;
            if (a->token == tkforever) {
                o->forever = true;
                ++a;
                break;
            } else {
                std::string n;
                if (SInt16 err = exprtext(path, a, text, vars, &used, &n)) return err;
                a += used;
                // A text that does not start with a number counts as 0, so the movie is not played
                // at all.
                o->repeat = SInt32(std::strtol(n.c_str(), nullptr, 10));
                if (a->token == tktimes) ++a;
            }
            break;
        case tkat: {
            std::string items;
            if (SInt16 err = expritems(path, a + 1, text, vars, &used, 2, &items)) return err;
            if (!textopoint(items.c_str(), &o->where)) return errsyntax;
            o->at = true;
            o->within = false;
            a += 1 + used;
            break;
        }
        case tkusing: {
            ++a;
            // An object reference must name a part; any other value must be a region.
            if (whichobj(a, nullptr) != objnone) {
                objread ref{};
                if (SInt16 err = scanobj(path, a, text, vars, &used, &ref)) return err;
                RgnHandle rgn{};
                const SInt16 err = ref.kind == objpart ? spotorgn(&ref, &rgn) : SInt16(errnopart);
                writeobj(&ref);
                if (err) return err;
                if (o->region) DisposeRgn(o->region);
                o->region = rgn;
            } else {
                fred value{};
                if (SInt16 err = expression(path, a, text, vars, &used, &value)) return err;
                Handle h{};
                const SInt16 err = fredtonewh(&value, &h);
                disposfred(&value);
                if (err) return err;
                UInt32 id = 0;
                // A region value is eight bytes: the tag "REGN" and the handle as a 32-bit number.
                // The size is tested first so that a shorter value is not read past its end.
                const bool region = GetHandleSize(h) == 8 && std::memcmp(derefread(h), "REGN", 4) == 0;
                if (region) std::memcpy(&id, derefread(h) + 4, 4);
                DisposeHandle(h);
                // The number comes from a script value, so it must name a live handle before it is
                // used as a region.
                if (!region || !id || !IsValidHandle(Handle(id))) return errsyntax;
                if (o->region) DisposeRgn(o->region);
                o->region = RgnHandle(id);
            }
            a += used;
            if (a->token == tkand) {
                if (a[1].token != tkscale) return errnoscale;
                o->scale = true;
                a += 2;
            } else if (a->token == tkcentered) {
                ++a;
                if (a->token == tkat) ++a;
                SInt32 h = 0, v = 0;
                std::string items;
                if (SInt16 err = expritems(path, a, text, vars, &used, 2, &items)) return err;
                if (!textopoint(items.c_str(), &o->centre)) return errsyntax;
                (void)h;
                (void)v;
                o->centred = true;
                a += used;
            }
            break;
        }
        case tkwithin: {
            std::string items;
            if (SInt16 err = expritems(path, a + 1, text, vars, &used, 4, &items)) return err;
            if (!textorect(items.c_str(), &o->rect)) return errsyntax;
            o->within = true;
            o->at = false;
            a += 1 + used;
            break;
        }
        case tkfrom:
        case tkto: {
            // Both words share this body and differ only in the text and flag they set. The texts
            // become times in playmovie, once the movie's duration is known for clamping.
            std::string& t = a->token == tkfrom ? o->from : o->to;
            (a->token == tkfrom ? o->hasfrom : o->hasto) = true;
            if (SInt16 err = exprtext(path, a + 1, text, vars, &used, &t)) return err;
            a += 1 + used;
            break;
        }
        case tkshow:
            ++a;
            if (a->token == tkposter) {
                o->poster = true;
                ++a;
            } else {
                if (SInt16 err = exprtext(path, a, text, vars, &used, &o->showtime)) return err;
                o->hasshowtime = true;
                a += used;
            }
            break;
        case tkuntil:
            ++a;
            if (a->token == tkclick) o->untilclick = true;
            else if (a->token == tkmouse) o->untilclick = o->untilmouse = true;
            else return errsyntax;
            ++a;
            break;
        // Rates are 16.16 fixed numbers: fast is 1.0, slow 0.75, very fast 2.0 and very slow 0.5.
        case tkfast: o->rate = 0x10000; ++a; break;
        case tkslow: o->rate = 0xC000; ++a; break;
        case tkvery:
            ++a;
            if (a->token == tkfast) o->rate = 0x20000;
            else if (a->token == tkslow) o->rate = 0x8000;
            else return errsyntax;
            ++a;
            break;
        case tkspeed: {
            std::string n;
            if (SInt16 err = exprtext(path, a + 1, text, vars, &used, &n)) return err;
            a += 1 + used;
            // The clamp is the range of the whole part of a Fixed, so the product below fits 32
            // bits. Speed 2 gives 0x20000; a negative speed plays backwards.
            const long v = std::clamp(std::strtol(n.c_str(), nullptr, 10), -32768L, 32767L);
            o->rate = Fixed(v * 65536L);
            break;
        }
        case tkkeep:
            ++a;
            if (a->token != tkpict) return errsyntax;
            o->keep = true;
            ++a;
            break;
        case tkwith:
            ++a;
            if (a->token == tkinvisible) {
                o->invisible = true;
                ++a;
            }
            if (a->token != tkcontroller) return errsyntax;
            o->controller = true;
            ++a;
            if (a->token == tkand) {
                ++a;
                // The numbers are those applypending reads; without "and" the mode stays 0 and the
                // movie waits for its play button.
                if (a->token == tkstart) o->loopmode = 1;
                else if (a->token == tkloop) o->loopmode = 2;
                else if (a->token == tkpalindrome) o->loopmode = 3;
                else return errsyntax;
                ++a;
            }
            break;
        default: return errsyntax;
        }
    }
    return 0;
}

// The end of a modal play: events flushed, the movie gone and the card area
// under it redrawn unless the picture is kept.
SInt16 endplay(UInt32 id, const playoptions& o, SInt16 status) {
    // 0xFFF9 is every event but mouse down and mouse up, so clicks made during the play stay
    // queued for what follows. After "until mouse" they are flushed as well.
    FlushEvents(o.untilmouse ? EventMask(everyEvent) : EventMask(0xFFF9), 0);
    moviestate* m = findmovie(id);
    // Must come before the disposal, since window and box are read from the movie.
    if (m && !o.keep && IsValidWindowPtr(m->window)) InvalWindowRect(m->window, &m->box);
    disposemovieid(id);
    return status;
}

} // namespace

// --- movie files -----------------------------------------------------------------

std::vector<mediafolder> mediafolders(mediafolder last) {
    // The order is the order of search, and findmediafile stops at the first folder that has the
    // file. The project's folder is left out when no project is open.
    std::vector<mediafolder> folders{{mainglobals.defvol, mainglobals.defdir}};
    if (const starfile* project = mainglobals.curwind.proj) folders.push_back({project->vrefnum, project->parentdirid});
    folders.push_back({mainglobals.appvol, mainglobals.appdir});
    folders.push_back(last);
    return folders;
}

std::string findmediafile(Handle name, Str255 leaf, std::span<const mediafolder> folders) {
    SInt16 vref = 0;
    SInt32 dirid = 0;
    // Cleared first, so an empty leaf afterwards means the path gave no file name. A leaf found is
    // also the caller's result: playmovie stores it in the movie's record.
    leaf[0] = 0;
    if (decomposepath(name, leaf, &vref, &dirid) == 0 && leaf[0]) {
        std::string found = filein(vref, dirid, leaf);
        if (!found.empty()) return found;
    }
    // The path's own folder has failed by now; just the leaf is tried in the other folders.
    if (!leaf[0]) return {};
    for (const mediafolder& f : folders) {
        std::string found = filein(f.vref, f.dir, leaf);
        if (!found.empty()) return found;
    }
    return {};
}

// --- time texts and errors -------------------------------------------------------

std::string formatmovietime(long time, long scale) {
    // Hours, minutes, seconds and thirtieths of a second. At scale 600, time 37510 is 62 seconds
    // and 310 units, and 310 / 20 is 15 frames: "00:01:02:15".
    long hours = 0, minutes = 0, seconds = 0, frames = 0;
    if (scale != 0) {
        seconds = time / scale;
        const long rest = time % scale;
        minutes = seconds / 60;
        seconds %= 60;
        hours = minutes / 60;
        minutes %= 60;
        // A scale under 30 has no whole units to a frame; frames are then 0 and the division by
        // zero is avoided.
        frames = scale / 30 ? rest / (scale / 30) : 0;
    }
    char text[80];
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld:%02ld", hours, minutes, seconds, frames);
    return text;
}

SInt16 stringtotimevalue(long scale, const std::string& text, long* time) {
    // Blanks are taken out first, so "1 : 15" reads like "1:15".
    std::string packed;
    for (char c : text)
        if (c != ' ' && c != '\t') packed += c;
    long n[4] = {};
    const int read = std::sscanf(packed.c_str(), "%ld:%ld:%ld:%ld", &n[0], &n[1], &n[2], &n[3]);
    // Also catches an empty text, for which sscanf returns EOF, a negative number.
    if (read < 1) return errmovietime;
    // Aligned to the right: the last number read is frames.
    SInt16 part[4] = {};  // hours, minutes, seconds, frames
    // With "1:15" two numbers are read and go to seconds and frames. At scale 600 that is 20 * 15
    // + 600 = 900.
    for (int i = 0; i < read; ++i) part[4 - read + i] = SInt16(n[i]);
    long hours = part[0], minutes = part[1], seconds = part[2], frames = part[3];
    // Numbers too large for their place carry upwards: 75 frames become 2 seconds and 15 frames.
    seconds += frames / 30;
    frames %= 30;
    minutes += seconds / 60;
    seconds %= 60;
    hours += minutes / 60;
    minutes %= 60;
    *time = (scale / 30) * frames + seconds * scale + minutes * scale * 60 + hours * scale * 3600;
    return 0;
}

// Maps runs of error codes onto runs of result texts: -2070 to -2079 give 88 to 97, -2081 to -2083
// give 98 to 100, -2085 to -2087 give 101 to 103. Codes outside the cases get 77, and 0 leaves the
// result alone.
SInt16 qterr(OSErr error) {
    SInt16 item = 77;
    if (error == 0) return 0;
    if (error <= -2070 && error >= -2079) item = SInt16(88 + (-2070 - error));
    else if (error == -2080) item = 106;
    else if (error <= -2081 && error >= -2083) item = SInt16(98 + (-2081 - error));
    else if (error <= -2085 && error >= -2087) item = SInt16(101 + (-2085 - error));
    else if (error == -2089) item = 104;
    else if (error == -2090) item = 105;
    return putresulttext(item);
}

// --- movies ----------------------------------------------------------------------

moviestate* findmovie(UInt32 id) {
    // The pointer is borrowed and lasts until the movie is disposed of, so look it up again after
    // anything that can run a handler.
    auto it = movietable.find(id);
    return it == movietable.end() ? nullptr : it->second.get();
}
long movietime(const moviestate* m) { return m->time; }
long movieduration(const moviestate* m) { return m->duration; }
Rect moviebox(const moviestate* m) { return m->box; }
Fixed movierate(const moviestate* m) { return m->rate; }

// The time may equal the duration, but the picture is asked for one unit earlier: for duration
// 1200, time 1200 shows the picture at 1199. A playing movie has its sound started again from the
// new place.
void setmovietime(moviestate* m, long time) {
    m->time = std::clamp(time, 0L, m->duration);
    m->carry = 0;
    advanceto(m, std::min(m->time, std::max(0L, m->duration - 1)));
    drawmovie(m);
    if (m->rate) startsound(m);
}

void setmovierate(moviestate* m, Fixed rate) {
    m->rate = rate;
    // Counting starts afresh, or the next tick would add the time that passed before the change.
    // startsound below also stops the sound when the rate is 0.
    m->lasttick = TickCount();
    m->carry = 0;
    startsound(m);
}

// Skips parked records, whose movies are on their way out. The index holds only until the list
// next changes.
SInt16 findmovierec(UInt32 id) {
    for (SInt16 i = 0; i < moviecount(); ++i) {
        const movierec r = getmovierec(i);
        if (r.movie == id && !r.dead) return i;
    }
    return -1;
}

SInt16 moviecount() { return mainglobals.movies ? mainglobals.moviecount : 0; }

// Hands out a copy, since the handle's block can move and handlers can change the list. Changes
// need putmovierec to take effect. The index is not checked: it must be below moviecount().
movierec getmovierec(SInt16 index) {
    movierec r{};
    std::memcpy(&r, derefread(mainglobals.movies) + size_t(index) * sizeof r, sizeof r);
    return r;
}

void putmovierec(SInt16 index, const movierec& record) {
    std::memcpy(deref(mainglobals.movies) + size_t(index) * sizeof record, &record, sizeof record);
}

// Changes only the caller's copy of the record; the caller then stores or deletes the entry, as
// lowremove does.
void disposmovie(movierec* record) {
    moviestate* m = findmovie(record->movie);
    // The sound is stopped first because a parked movie stays in the table for a while.
    if (m) setmovierate(m, 0);
    if (record->busy && !mainglobals.pluginhost) {
        // A "movieCallBack" handler of this movie runs: parked until the next
        // event pass.
        if (m) m->visible = false;
        // dead keeps the record out of searches and redraws, and the cleared window keeps
        // drawmovie from touching the old one. Under the message window's name later sweeps still
        // find it.
        record->dead = 1;
        record->window = mainglobals.msgwind;
        if (m) m->window = WindowRef();
        return;
    }
    record->controller = 0;
    disposemovieid(record->movie);
}

void lowremove(movierec* record) {
    // Window and box are taken now because disposmovie may change the record's window.
    const WindowRef window = record->window;
    const bool valid = IsValidWindowPtr(window);
    Rect area = record->box;
    area.bottom = SInt16(area.bottom + kControllerHeight);
    const UInt32 movie = record->movie;
    disposmovie(record);
    // A movie still in the table after disposmovie was parked, so its entry must be rewritten, not
    // deleted.
    const bool parked = movie && findmovie(movie) != nullptr;
    // Goes backwards so that a deletion does not shift entries still to be looked at. With a movie
    // id it stops at the first match; with id 0 it goes through all entries of the window.
    for (SInt16 i = SInt16(moviecount() - 1); i >= 0; --i) {
        const movierec r = getmovierec(i);
        if (r.window != window && r.window != mainglobals.msgwind) continue;
        if (movie && r.movie != movie) continue;
        if (parked) putmovierec(i, *record);  // kept until the next event pass
        else deleteentry(i);
        if (movie) break;
    }
    if (valid) InvalWindowRect(window, &area);
}

bool moviesavailable() { return mainglobals.hasqt && velmovies::available(); }

// The whole statement is read before a file is opened, so a syntax error leaves no movie behind.
// From there a still picture and a modal play finish through endplay, while a controller movie is
// put on the list and left to checkmovies.
SInt16 playmovie(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    atom* a = atoms + 1;
    if (!moviesavailable()) return putresulttext(36);
    if (movierecording()) return putresulttext(17);
    if (a->token == tkfile) ++a;
    std::string name;
    SInt32 used = 0;
    if (SInt16 err = exprtext(path, a, text, vars, &used, &name)) return err;
    a += used;
    playoptions o;
    if (SInt16 err = readoptions(path, a, text, vars, &o)) return err;

    Handle pathhand{};
    if (ptrtonewh(name.data(), SInt32(name.size()), &pathhand)) return errnomemory;
    Str255 leaf{};
    const std::string file = findmoviefile(pathhand, leaf);
    DisposeHandle(pathhand);
    moviestate* m = nullptr;
    const UInt32 id = file.empty() ? 0 : newmovie(file, &m);
    if (!id) return putresulttext(13);
    if (mainglobals.result) SetHandleSize(mainglobals.result, 0);

    if (o.at) {
        // The point of "at" is the movie's centre: 320 by 240 at 200,150 gives left 40, top 30,
        // right 360 and bottom 270.
        const SInt16 w = SInt16(m->box.right - m->box.left), h = SInt16(m->box.bottom - m->box.top);
        m->box.left = SInt16(o.where.h - w / 2);
        m->box.top = SInt16(o.where.v - h / 2);
        m->box.right = SInt16(m->box.left + w);
        m->box.bottom = SInt16(m->box.top + h);
    } else if (o.within) {
        m->box = o.rect;
    }
    // Needs the final box, because the region is placed by it.
    setmovieclip(m, &o);

    if (o.poster || o.hasshowtime) {
        long time = 0;
        if (o.hasshowtime)
            if (SInt16 err = stringtotimevalue(velmovies::reader::timescale, o.showtime, &time))
                return endplay(id, playoptions{.keep = true}, err);
        // This draws the picture. endplay then disposes of the movie, and the drawn picture stays
        // only with "keep picture"; a poster without a time is the picture at 0.
        setmovietime(m, time);
        return endplay(id, o, 0);
    }

    if (o.controller) {
        movierec r{};
        // Nothing plays yet: the next checkmovies pass sees the mark and applies loop mode and
        // rate.
        r.pending = 1;
        r.loopmode = o.loopmode;
        r.window = m->window;
        r.movie = id;
        r.controller = id;
        r.swingspeed = 1;
        r.swingdirection = -1;
        r.box = m->box;
        r.clip = m->clip;
        // A Pascal string, copied with its length byte and cut off at the size of the field.
        std::memcpy(r.file, leaf, std::min<size_t>(sizeof r.file, size_t(leaf[0]) + 1));
        // Kept in the record as well as applied at the start, so the play button can resume at the
        // speed asked for.
        r.rate = o.rate;
        m->controller = true;
        m->visible = !o.invisible;
        // Loads the first picture without drawing it; applypending does the drawing.
        advanceto(m, 0);
        if (SInt16 err = appendentry(r)) {
            disposemovieid(id);
            return err;
        }
        // The id goes into "it" as a decimal number, which is how the script learns it.
        char number[16];
        std::snprintf(number, sizeof number, "%u", unsigned(id));
        Handle it{};
        if (ptrtonewh(number, SInt32(std::strlen(number)), &it)) return errnomemory;
        const SInt16 err = handtoit(it, vars);
        DisposeHandle(it);
        return err;
    }

    // The segment and the first time.
    if (o.hasfrom || o.hasto) {
        long start = 0, end = m->duration;
        if (o.hasfrom) {
            if (SInt16 err = stringtotimevalue(velmovies::reader::timescale, o.from, &start)) return endplay(id, o, err);
            // The start is clamped first and then bounds the end, so a segment can be empty but
            // not reversed: from 900 to 300 becomes 900 to 900.
            start = std::clamp(start, 0L, m->duration);
        }
        if (o.hasto) {
            if (SInt16 err = stringtotimevalue(velmovies::reader::timescale, o.to, &end)) return endplay(id, o, err);
            end = std::clamp(end, start, m->duration);
        }
        // The movie's time stays within its active segment.
        m->segstart = start;
        m->segend = end;
        m->time = std::clamp(m->time, start, end);
    }
    const long first = o.rate >= 0 ? m->segstart : m->segend;
    // Taken and given back at once: only a test that this much memory is to be had before the play
    // begins.
    Handle room = NewHandle(120000);
    if (!room) return endplay(id, o, errnomemory);
    DisposeHandle(room);

    // A play until a click waits for the user: a headless run plays its
    // input steps to it while it runs.
    std::optional<velevents::UserWait> waiting;
    // Made only for plays that wait for a click, and gone at whichever return ends the play.
    if (o.untilclick) waiting.emplace();
    SInt16 status = 0;
    SInt32 repeat = o.repeat;
    bool firstpass = true;
    while (o.forever || repeat-- > 0) {
        // Later passes go back to the first time, and a backwards play starts from the segment's
        // end already on its first pass.
        if (!firstpass || o.rate < 0) m->time = first;
        firstpass = false;
        setmovietime(m, m->time);
        // Comes after the picture is set, so the time spent seeking and drawing is not counted as
        // playing time.
        setmovierate(m, o.rate);
        // An empty segment shows its picture and the pass is over.
        bool done = m->segend <= m->segstart;
        while (!done) {
            // The script holds the event loop meanwhile, so this loop does the idle work itself:
            // it pumps events, keeps other sounds and flushing going and looks for an abort on
            // each turn.
            velevents::pump(1);
            const UInt32 now = TickCount();
            done = tickmovie(m, now);
            if (soundisplaying()) checksound(now);
            checkflush(now);
            if (SInt16 abort = isabort(now)) return endplay(id, o, abort);
            if (o.untilclick) {
                if (isclick()) return endplay(id, o, 0);
                // Only a click ends a play repeated forever: once a
                // headless run's input has ended, none can come.
                if (o.forever) endifnousercomes();
            }
        }
    }
    return endplay(id, o, status);
}

namespace {

// Sends the time callbacks that fired since the last pass.
void sendduecallbacks() {
    // The ids are gathered first because a handler may open or dispose of movies, which would
    // upset a walk over the table. For the same reason each is looked up again before it is sent.
    std::vector<UInt32> due;
    for (const auto& [id, m] : movietable)
        if (m->due) due.push_back(id);
    for (UInt32 id : due) {
        moviestate* m = findmovie(id);
        if (!m || !m->due) continue;
        // Cleared before the handler runs, so a callback that comes due again during it is not
        // lost.
        m->due = false;
        PmovieRTmoovcallback(id);
    }
}

} // namespace

// The idle step of the controller movies: moves each on, removes those that are gone and handles a
// click. Returns 1 when the event was used up by a movie.
SInt16 checkmovies(const EventRecord* event) {
    if (event && event->what == osEvt) return 0;
    sendduecallbacks();
    for (SInt16 i = 0; i < moviecount(); ++i) {
        movierec r = getmovierec(i);
        if (r.dead) {
            // The handler that had it parked is taken as finished, so with busy cleared lowremove
            // now really disposes of the movie.
            r.busy = 0;
            lowremove(&r);
            // The next record has moved into this place, so the index steps back to look at it.
            --i;
            continue;
        }
        if (!r.window || !IsValidWindowPtr(r.window) || r.window == mainglobals.msgwind) {
            r.dead = 1;
            r.busy = 0;
            lowremove(&r);
            --i;
            continue;
        }
        if (r.pending) {
            applypending(i);
            // applypending wrote the record back, so the copy here is out of date.
            r = getmovierec(i);
        }
        moviestate* m = findmovie(r.movie);
        if (!m || !r.controller) continue;
        tickmovie(m, TickCount());
        if (!event || event->what != mouseDown || !m->visible) continue;
        GrafPtr port = GetWindowPort(r.window);
        PortGuard guard(port);
        Point where = event->where;
        // The event's point is in screen coordinates, while box and bar are in the window's; this
        // relies on the port set just above.
        GlobalToLocal(&where);
        const Rect bar = controllerbar(m);
        // The same 16 and 4 as in drawcontroller leave out the button and the right margin. For a
        // bar from 0 to 120 and duration 1200, a click at 66 sets 50 * 1200 / 100 = 600.
        if (PtInRect(where, &bar)) {
            // The play button starts and stops; the track sets the time.
            if (where.h < bar.left + 16) setmovierate(m, m->rate ? 0 : r.rate);
            else if (bar.right - 4 > bar.left + 16)
                setmovietime(m, long(where.h - bar.left - 16) * m->duration / long(bar.right - 4 - bar.left - 16));
            // setmovierate does not draw, so the button changes its look only here.
            drawmovie(m);
            return 1;
        }
        if (!PtInRect(where, &m->box)) continue;
        char message[256];
        // For example movieClick 1001,"00:00:01:15","12,30", the point counted from the box's
        // top-left corner.
        std::snprintf(message, sizeof message, "movieClick %ld,\"%s\",\"%ld,%ld\"", long(r.movie),
                      formatmovietime(m->time, velmovies::reader::timescale).c_str(), long(where.h - m->box.left),
                      long(where.v - m->box.top));
        Str255 text;
        text[0] = UInt8(std::strlen(message));
        std::memcpy(text + 1, message, text[0]);
        (void)cardsend(text, 0, mainglobals.curwind.window);
        // Leaves the loop at once: the handler may have changed the list, so neither the index nor
        // the copy can be relied on.
        return 1;
    }
    // The ticks above may have made callbacks due; they are sent in the same pass.
    sendduecallbacks();
    return 0;
}

void updatemovies(WindowRef window) {
    for (SInt16 i = 0; i < moviecount(); ++i) {
        const movierec r = getmovierec(i);
        if (r.dead) continue;
        // A redraw for one window also takes in the movies of the current card window and those
        // marked to play in the background.
        if (window && r.window != window && r.window != mainglobals.curwind.window && !r.playsinbackground) continue;
        if (moviestate* m = findmovie(r.movie)) drawmovie(m);
    }
}

void showhidecontrollers(SInt16 show) {
    for (SInt16 i = 0; i < moviecount(); ++i) {
        const movierec r = getmovierec(i);
        moviestate* m = findmovie(r.movie);
        if (!m || !m->controller || r.dead) continue;
        m->visible = show != 0;
        if (show) drawmovie(m);
        else if (IsValidWindowPtr(m->window)) {
            // Hiding only marks the bar's area for redrawing; the window then paints what lies
            // beneath.
            const Rect bar = controllerbar(m);
            InvalWindowRect(m->window, &bar);
        }
    }
}

void dumpmoovs(WindowRef window, SInt16 redraw) {
    // Backwards, because deleteentry closes the gap. Parked movies under the message window go as
    // well, here without regard to busy.
    for (SInt16 i = SInt16(moviecount() - 1); i >= 0; --i) {
        const movierec r = getmovierec(i);
        if (r.window != window && r.window != mainglobals.msgwind) continue;
        disposemovieid(r.movie);
        deleteentry(i);
    }
    if (redraw && IsValidWindowPtr(window)) {
        Rect all;
        GetPortBounds(GetWindowPort(window), &all);
        InvalWindowRect(window, &all);
    }
}

// Without another window to compare with, each movie counts. Otherwise it must be in that window,
// in the current card window or in a palette.
bool hotmovie(WindowRef window, WindowRef other) {
    if (!other) return true;
    return window == other || window == mainglobals.curwind.window ||
           (IsValidWindowPtr(window) && GetWindowKind(window) == kindpalettewindow);
}

// The point is in the window's coordinates. The first movie in the list that holds it wins, and
// cursor may be null when only the answer is wanted.
bool movieundercursor(Point where, WindowRef window, SInt16* cursor) {
    if (cursor) *cursor = 0;
    for (SInt16 i = 0; i < moviecount(); ++i) {
        const movierec r = getmovierec(i);
        if (r.dead || r.window != window || !hotmovie(r.window, window)) continue;
        moviestate* m = findmovie(r.movie);
        if (!m) continue;
        const bool bar = m->controller && m->visible;
        bool inside = false;
        // A movie with a region is hit only inside that region, not in the rest of its box.
        if (m->clip) {
            inside = PtInRgn(where, m->clip);
        } else {
            inside = PtInRect(where, &r.box);
        }
        if (!inside && bar) {
            // The controller's bar, less the width of a scroll bar at its right.
            Rect b = controllerbar(m);
            b.right = SInt16(b.right - 15);
            inside = PtInRect(where, &b);
        }
        if (!inside) continue;
        if (cursor) *cursor = r.cursor;
        return true;
    }
    return false;
}
