// Picture sequences (files whose 'PICT' resources are the frames: opened,
// recorded from the card and played), films (one picture cut into cells
// shown in turn), sounds opened ahead for films, the poof animation and
// sounds recorded into the project.
#include "card/cardwindow.h"
#include "commands/mediacommands.h"
#include "commands/syscom.h"
#include "commands/sysinfo.h"
#include "commands/userwait.h"
#include "externals/pictures.h"
#include "externals/projectpictures.h"
#include "externals/xmodules.h"
#include "files/filelayer.h"
#include "files/paths.h"
#include "foundation/atom.h"
#include "foundation/callbacks.h"
#include "foundation/errors.h"
#include "foundation/eventqueue.h"
#include "foundation/flush.h"
#include "foundation/fred.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "foundation/variables.h"
#include "media/animation.h"
#include "media/mediaservices.h"
#include "media/movierecording.h"
#include "media/movies.h"
#include "media/sound.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/screen.h"
#include "properties/locations.h"
#include "properties/valuewords.h"
#include "render/compose.h"
#include "render/outline.h"
#include "richtext/conversions.h"
#include "script/eval.h"
#include "script/objread.h"
#include "script/operands.h"
#include "shell/offscreen.h"
#include "state/mainglobals.h"
#include "storage/byteorder.h"
#include "storage/resbyteorder.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <strings.h>
#include <vector>

namespace {

constexpr ResType picttype = FOUR_CHAR_CODE("PICT");

// Empties the result in place: the handle stays allocated at size 0, and nothing happens while
// there is no result handle at all.
void emptyresult() {
    if (mainglobals.result) SetHandleSize(mainglobals.result, 0);
}

// Upper and lower case count as the same. The sizes are compared first, so a name never matches a
// longer one it begins, and strncasecmp stays within both strings.
bool samename(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Makes a length byte followed by the text. A string longer than 255 bytes is cut to its first
// 255; the bytes of out behind the text are left as they were.
void topascal(const std::string& s, Str255 out) {
    out[0] = UInt8(std::min<size_t>(s.size(), 255));
    std::memcpy(out + 1, s.data(), out[0]);
}

// Waits ticks with the abort test running: 0, or the abort's code.
SInt16 waitticks(SInt32 ticks) {
    // With ticks 0 or less the loop never runs, so no events are taken in and no abort is tested.
    // Callers whose delay may be 0 therefore also call isabort themselves, or "very fast" could
    // not be interrupted.
    for (SInt32 i = 0; i < ticks; ++i) {
        velevents::pump(1);
        const UInt32 now = TickCount();
        if (soundisplaying()) checksound(now);
        if (SInt16 abort = isabort(now)) return abort;
    }
    return 0;
}

// After a frame of a play until a click: takes in the input that waits (a
// headless run's steps reach the play while it runs) and answers whether a
// click ends the play. Only a click ends a play repeated forever: once a
// headless run's input has ended none can come, and the run ends.
bool clicked(bool forever) {
    velevents::pump(0);
    if (isclick()) return true;
    if (forever) endifnousercomes();
    return false;
}

void windowflush() {
    if (IsValidWindowPtr(mainglobals.curwind.window)) EconomyFlush(GetWindowPort(mainglobals.curwind.window), RgnHandle{});
}

// The card window's offscreen buffer while a play draws through it: locked,
// its coordinates moved to the window's (the card area's corner where the
// window has it), and clipped to its bounds or to the window's visible and
// clip regions. Everything is put back when it goes. world() is null when
// there is no buffer to draw through.
class playbuffer {
public:
    // Every early return here leaves world_ null, and the destructor takes that as the sign that
    // there is nothing to undo. A caller has to test world() before drawing.
    playbuffer(WindowRef window, bool windowregions) {
        GWorldPtr off = GetOffScreenWorld();
        if (!off || !IsValidWindowPtr(window) || !LockOffScreenGWorld()) return;
        GrafPtr port = GetWindowPort(window);
        Rect interior;
        {
            // The interior is measured with the window's port current, in a scope of its own, so
            // the earlier port is back before the buffer's state is touched.
            PortGuard guard(port);
            lowclipup();
            lowgetinterior(&interior);
        }
        // Set only once the lock is held, since the destructor unlocks whenever this is not null.
        // Bounds and both regions are saved before SetOrigin below, which changes the bounds.
        world_ = off;
        GetPortBounds(off, &bounds_);
        GetPortVisibleRegion(off, visible_);
        GetPortClipRegion(off, clip_);
        PortGuard guard(off);
        // From here the buffer's corner has the coordinates the card area's corner has in the
        // window. With the interior at left 10, top 20, the buffer's first pixel is (10,20), so
        // one rectangle serves for drawing in the buffer and for copying to the window.
        SetOrigin(interior.left, interior.top);
        if (windowregions) {
            ScopedRgn region;
            GetPortVisibleRegion(port, region);
            SetPortVisibleRegion(off, region);
            GetPortClipRegion(port, region);
            SetPortClipRegion(off, region);
        } else {
            // SetOrigin does not move a port's clip region along with its coordinates. The clip is
            // set to the bounds as they are after the move, or a clip left in the old coordinates
            // could cut the drawing off.
            Rect moved;
            GetPortBounds(off, &moved);
            ClipRect(&moved);
        }
    }
    ~playbuffer() {
        if (!world_) return;
        {
            PortGuard guard(world_);
            // The origin goes back first, so that the saved regions are set under the same
            // coordinates they were read in.
            SetOrigin(bounds_.left, bounds_.top);
            SetPortVisibleRegion(world_, visible_);
            SetPortClipRegion(world_, clip_);
        }
        // Unlocked after the inner scope has ended: by then the buffer is no longer the current
        // port.
        UnLockOffScreenGWorld();
    }
    playbuffer(const playbuffer&) = delete;
    playbuffer& operator=(const playbuffer&) = delete;
    GWorldPtr world() const { return world_; }

private:
    GWorldPtr world_{};
    Rect bounds_{};
    ScopedRgn visible_, clip_;
};

// Copies r of the buffer to the same place in the window and flushes it.
void buffertowindow(GWorldPtr world, WindowRef window, const Rect& r, RgnHandle mask) {
    GrafPtr port = GetWindowPort(window);
    PortGuard guard(port);
    // CopyBits tints what it copies by the port's foreground and background colours. Black on
    // white is the pair that leaves the colours as they are.
    ForeColor(blackColor);
    BackColor(whiteColor);
    CopyBits(GetPortBitMapForCopyBits(world), GetPortBitMapForCopyBits(port), &r, &r, srcCopy, mask);
}

// The frame of a picture with top and left no greater than bottom and right.
Rect pictureframe(PicHandle pic) {
    Rect r{};
    QDGetPictureBounds(pic, &r);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    if (r.left > r.right) std::swap(r.left, r.right);
    return r;
}

// --- picture sequences -------------------------------------------------------------

bool picsopen = false;
// The resource file of the recording under way, -1 while none is open. It is set and cleared
// together with picsopen.
SInt16 picsrefnum = -1;
// The resource ID the next recorded frame gets. It starts again at 128 with each recording and
// moves on only when a frame was added.
SInt16 picsframe = 128;
// The card area being recorded, fixed when the recording opens, so the frames of one sequence have
// the same size.
Rect picrect{};

// Reads "fast", "slow", "very fast" and "very slow": the delay in ticks; -1
// when the atom is none of them, errsyntax for "very" and another word.
SInt16 speedword(atom*& a, SInt32* delay) {
    // The atom pointer moves only when a speed word was met, so on -1 the caller can try the same
    // atom against its other clauses. Callers take a result of 0 or more as handled and stop when
    // it is not 0. The delays are 0, 6, 12 and 18 ticks from "very fast" to "very slow".
    switch (a->token) {
    case tkfast: *delay = 6; ++a; return 0;
    case tkslow: *delay = 12; ++a; return 0;
    case tkvery:
        ++a;
        if (a->token == tkfast) *delay = 0;
        else if (a->token == tkslow) *delay = 18;
        else return errsyntax;
        ++a;
        return 0;
    default: return -1;
    }
}

// The end of a visual play: events flushed, the area kept or redrawn.
void endvisual(bool untilmouse, bool keep, const Rect& area) {
    // Normally mouse presses and releases stay in the queue, so the click that ended a play can
    // still reach whoever reads events next. A play "until mouse" uses its click up: everything is
    // flushed.
    FlushEvents(untilmouse ? EventMask(everyEvent) : EventMask(everyEvent & ~(mDownMask | mUpMask)), 0);
    const WindowRef w = mainglobals.curwind.window;
    if (!IsValidWindowPtr(w)) return;
    if (keep) {
        // Declaring the area valid keeps the next update from painting the card over the last
        // frame. Without "keep" the area is made invalid instead, and the update brings the card
        // back.
        ValidWindowRect(w, &area);
    } else {
        InvalWindowRect(w, &area);
    }
}

// --- films -------------------------------------------------------------------------

struct filmentry {
    // One open film. The cells are numbered from 0, left to right and then down, and last is the
    // highest number: cell n lies in column n % columns and row n / columns. The records lie as
    // raw bytes in mainglobals.films and are moved with memcpy and memmove, so the struct must
    // stay trivially copyable.
    SInt16 cellwidth, cellheight, columns, last;
    // The whole picture, drawn once when the film opens. The film's record owns it, as it does the
    // name handle; closefilm disposes both.
    GWorldPtr world;
    Handle name;
};

int filmcount() { return mainglobals.films ? int(GetHandleSize(mainglobals.films) / Size(sizeof(filmentry))) : 0; }

// Gives a copy of the record, but its world and name are the same handles the list holds, not
// duplicates. The index is not checked: it has to come from findfilm or lie below filmcount.
filmentry getfilm(int i) {
    filmentry f{};
    std::memcpy(&f, derefread(mainglobals.films) + size_t(i) * sizeof f, sizeof f);
    return f;
}

std::string handtext(Handle h) {
    return std::string(reinterpret_cast<const char*>(derefread(h)), size_t(GetHandleSize(h)));
}

int findfilm(const std::string& name) {
    for (int i = 0; i < filmcount(); ++i)
        if (samename(handtext(getfilm(i).name), name)) return i;
    return -1;
}

// Closes the gap by moving the entries behind i down one place, then shortens the handle. With
// three entries and i = 1, one entry moves from place 2 to place 1 and two remain; for the last
// entry nothing moves. What the entry owns is not freed, so the caller must have copied the entry
// out first.
void removeentry(Handle list, int i, Size size) {
    const Size total = GetHandleSize(list);
    UInt8* base = deref(list);
    std::memmove(base + i * size, base + (i + 1) * size, size_t(total - (i + 1) * size));
    SetHandleSize(list, total - size);
}

// --- sounds opened for films ---------------------------------------------------------

int soundcount() { return mainglobals.sounds ? int(GetHandleSize(mainglobals.sounds) / Size(sizeof(soundentry))) : 0; }

soundentry getsoundentry(int i) {
    soundentry s{};
    std::memcpy(&s, derefread(mainglobals.sounds) + size_t(i) * sizeof s, sizeof s);
    return s;
}

int findopensound(const std::string& name) {
    for (int i = 0; i < soundcount(); ++i)
        if (samename(handtext(getsoundentry(i).name), name)) return i;
    return -1;
}

// The project sound of the name as a record with its channel: false when
// there is no such sound (or it is damaged).
bool loadsound(const std::string& name, soundentry* out) {
    Str255 pname;
    topascal(name, pname);
    Handle data = findsound(pname);
    if (!data) return false;
    // The sound is turned to the machine's byte order in place, before soundheaderoffset reads it.
    // From here on data belongs to this function: each failure disposes it, and success hands it
    // to the record.
    endianswapsnd2(data, tonative);
    Size header = 0;
    if (soundheaderoffset(derefread(data), GetHandleSize(data), &header)) {
        DisposeHandle(data);
        return false;
    }
    Handle n{};
    if (ptrtonewh(name.data(), SInt32(name.size()), &n)) {
        DisposeHandle(data);
        return false;
    }
    soundentry s{n, data, header, 0, nullptr};
    // With a null pointer SndNewChannel allocates the channel itself. Failing to get one does not
    // fail the load: the record comes back without a channel, playentry and quietentry then do
    // nothing with it, and opensound drops it.
    if (SndNewChannel(&s.channel, sampledSynth, 0, nullptr) != noErr) s.channel = nullptr;
    *out = s;
    return true;
}

void freesound(soundentry& s) {
    // The channel goes first, told to fall silent at once, because it may still be playing out of
    // the data disposed next. Clearing the record at the end makes a second call harmless.
    if (s.channel) SndDisposeChannel(s.channel, true);
    if (s.data) DisposeHandle(s.data);
    if (s.name) DisposeHandle(s.name);
    s = soundentry{};
}

// Plays the sound on its channel without waiting: soundCmd installs it,
// bufferCmd plays its samples. A channel made for the sound takes them.
void playentry(const soundentry& s) {
    if (!s.channel || !s.data) return;
    SndCommand c;
    c.cmd = soundCmd;
    c.sound = s.data;
    c.header = s.header;
    // The last argument true means not to wait for room: a full queue gives an error instead. If
    // the sound could not be installed, its samples are not sent either.
    if (SndDoCommand(s.channel, &c, true) != noErr) return;
    c.cmd = bufferCmd;
    (void)SndDoCommand(s.channel, &c, true);
}

void quietentry(const soundentry& s) {
    if (!s.channel) return;
    SndCommand q;
    q.cmd = quietCmd;
    (void)SndDoCommand(s.channel, &q, true);
}

} // namespace

// --- picture sequences ---------------------------------------------------------------

SInt16 openpics(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    // atoms[0] is "pics".
    if (picsopen) return putresulttext(11);
    atom* a = atoms + 1;
    if (a->token == tkfile) ++a;
    std::string name;
    SInt32 used = 0;
    if (SInt16 err = exprname(path, a, text, vars, &used, &name)) return err;
    a += used;
    Rect rect;
    // Without "at" the whole card area is recorded. With it the rectangle must have at least one
    // pixel each way, because recordpics makes a world of that size for each frame.
    cardinterior(&rect);
    if (a->token == tkat) {
        if (SInt16 err = getrect(path, a + 1, text, vars, &used, &rect)) return err;
        if (rect.right <= rect.left || rect.bottom <= rect.top) return erremptyrect;
        a += 1 + used;
    }
    if (!atend(a->token)) return errextrawords;
    Handle pathhand{};
    // decomposepath wants the path in a handle, so the name is copied into one. The handle is
    // disposed before the outcome is looked at, which keeps the error returns below free of it.
    if (ptrtonewh(name.data(), SInt32(name.size()), &pathhand)) return errnomemory;
    Str255 leaf{};
    SInt16 vref = 0;
    SInt32 dirid = 0;
    const SInt16 split = decomposepath(pathhand, leaf, &vref, &dirid);
    DisposeHandle(pathhand);
    if (split || !leaf[0]) return putresulttext(13);
    FSRef ref;
    if (fsoverwritefile(vref, dirid, leaf, FOUR_CHAR_CODE("PICS"), FOUR_CHAR_CODE("????"), nullptr, &ref) != noErr)
        return putresulttext(10);
    HFSUniStr255 fork;
    (void)FSGetResourceForkName(&fork);  // the name is a constant
    if (FSCreateResourceFork(&ref, fork.length, fork.unicode, 0) != noErr) return putresulttext(10);
    // Opening a resource file makes it the current one. The previous file is made current again at
    // once, before the error test, so resource searches elsewhere do not start in the sequence's
    // file.
    const SInt16 current = CurResFile();
    SInt16 refnum = -1;
    const OSErr opened = FSOpenResourceFile(&ref, fork.length, fork.unicode, fsRdWrPerm, &refnum);
    UseResFile(current);
    if (opened != noErr || refnum == -1) return putresulttext(13);
    // The recording's state is set only after everything that can fail has succeeded: a failed
    // open leaves picsopen false, and another can be tried.
    picsrefnum = refnum;
    picsframe = 128;
    picrect = rect;
    picsopen = true;
    emptyresult();
    return 0;
}

namespace {

// Draws the card area into a temporary world, records that world as a picture and adds the picture
// to the open sequence file as its next frame. The world and the current resource file are put
// back on the failing paths too.
SInt16 recordpics() {
    if (!picsopen) return putresulttext(5);
    const int width = picrect.right - picrect.left, height = picrect.bottom - picrect.top;
    // The frame starts at 0,0 whatever part of the card is recorded. Played back without "at", it
    // therefore appears at the window's origin and not where it was recorded.
    const Rect bounds{0, 0, SInt16(height), SInt16(width)};
    GWorldPtr world{};
    if (NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0) != noErr) return errnomemory;
    if (SInt16 err = drawcardarea(world, picrect)) {
        DisposeGWorld(world);
        return err;
    }
    PicHandle pic{};
    {
        PortGuard guard(world);
        pic = OpenPicture(&bounds);
        // Copying the world onto itself changes no pixel. It is there for the open picture, which
        // records the copy and with it the pixels; after ClosePicture the picture no longer needs
        // the world.
        CopyBits(GetPortBitMapForCopyBits(world), GetPortBitMapForCopyBits(world), &bounds, &bounds, srcCopy, nullptr);
        ClosePicture();
    }
    DisposeGWorld(world);
    if (!pic) return errnomemory;
    const SInt16 current = CurResFile();
    // AddResource adds to the current resource file, so the sequence's file has to be current for
    // the call.
    UseResFile(picsrefnum);
    AddResource(pic, picttype, picsframe, reinterpret_cast<ConstStr255Param>("\0"));
    const OSErr err = ResError();
    if (err == noErr) {
        // Once added, the picture belongs to the resource file: it is written out, then let go
        // with ReleaseResource, so frames do not pile up in memory. If adding failed it is still
        // an ordinary picture of ours and is killed instead.
        WriteResource(pic);
        ReleaseResource(pic);
        ++picsframe;
    } else {
        KillPicture(pic);
    }
    UseResFile(current);
    return err == noErr ? 0 : errnomemory;
}

} // namespace

// With report not 0, having no recording open puts a text in the result; with 0 the call is then
// silent. atoms may be null when there are no words to check. Extra words are refused before
// anything is closed, so the recording goes on after that error.
SInt16 closepics(SInt16 report, atom* atoms) {
    if (!picsopen) return report ? putresulttext(5) : 0;
    if (atoms) {
        atom* a = atoms + 1;
        if (a->token == tkfile) ++a;
        if (!atend(a->token)) return errextrawords;
    }
    const SInt16 current = CurResFile();
    CloseResFile(picsrefnum);
    const OSErr err = ResError();
    // The file that was current is made current again, unless it was the one just closed, whose
    // number no longer stands for an open file.
    if (current != picsrefnum) UseResFile(current);
    picsopen = false;
    picsrefnum = -1;
    return err == noErr ? 0 : errpicsclose;
}

bool picsrecording() { return picsopen; }

// Reads the clauses in whatever order they come, opens the file, loads the wanted pictures, plays
// them through the card's offscreen buffer and then gives everything back. The loop leaves by
// setting stop and a status, never by returning, so that the release steps after it run on an
// abort too.
SInt16 playpics(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    // atoms[0] is "pics".
    if (picsopen) return putresulttext(18);
    atom* a = atoms + 1;
    if (a->token == tkfile) ++a;
    std::string name;
    SInt32 used = 0;
    if (SInt16 err = exprname(path, a, text, vars, &used, &name)) return err;
    a += used;
    // only = 0 stands for all frames. A repeat of 0 or less shows nothing here, as the pass count
    // starts at 0 and has to be below it.
    SInt32 only = 0, repeat = 1, delay = 0;
    bool forever = false, at = false, keep = false, untilclick = false, untilmouse = false;
    SInt32 h = 0, v = 0;
    while (!atend(a->token)) {
        if (SInt16 s = speedword(a, &delay); s >= 0) {
            if (s) return s;
            continue;
        }
        switch (a->token) {
        case tkframe:
            if (SInt16 err = exprlong(path, a + 1, text, vars, &used, &only)) return err;
            a += 1 + used;
            break;
        case tkrepeat:
            ++a;
            if (a->token == tkforever) {
                forever = true;
                ++a;
                break;
            }
            if (SInt16 err = exprlong(path, a, text, vars, &used, &repeat)) return err;
            a += used;
            if (a->token == tktimes) ++a;
            break;
        case tkat:
            if (SInt16 err = getloc(path, a + 1, text, vars, &used, &h, &v)) return err;
            at = true;
            a += 1 + used;
            break;
        case tkkeep:
            if (a[1].token != tkpict) return errsyntax;
            keep = true;
            a += 2;
            break;
        case tkuntil:
            // "until mouse" sets both flags: the play ends on a click just as "until click" does,
            // and untilmouse later has endvisual throw that click away.
            if (a[1].token == tkclick) untilclick = true;
            else if (a[1].token == tkmouse) untilclick = untilmouse = true;
            else return errsyntax;
            a += 2;
            break;
        default: return errsyntax;
        }
    }
    Handle pathhand{};
    if (ptrtonewh(name.data(), SInt32(name.size()), &pathhand)) return errnomemory;
    Str255 leaf{};
    SInt16 vref = 0;
    SInt32 dirid = 0;
    SInt16 split = decomposepath(pathhand, leaf, &vref, &dirid);
    DisposeHandle(pathhand);
    // The number of open resource files is taken before opening. If it has not grown afterwards,
    // the file was already open for someone else, and closing it at the end would take it away
    // from them.
    const SInt16 previous = CurResFile();
    const SInt16 filesbefore = CountResFiles();
    SInt16 refnum = -1;
    if (split || !leaf[0] || fspopenresfile(vref, dirid, leaf, fsRdPerm, &refnum) || refnum == -1) {
        // When the path as given does not open, the bare file name is tried in the default folder
        // before the play gives up.
        if (!leaf[0] || fspopenresfile(mainglobals.defvol, mainglobals.defdir, leaf, fsRdPerm, &refnum) ||
            refnum == -1) {
            UseResFile(previous);
            return putresulttext(13);
        }
    }
    const bool openedhere = CountResFiles() > filesbefore;
    UseResFile(refnum);
    std::vector<PicHandle> frames;
    const SInt16 count = Count1Resources(picttype);
    for (SInt16 i = 1; i <= count; ++i) {
        // The frame number is the picture's place in the resource file, counted from 1, not its
        // resource ID. A number outside the file's count leaves the list of frames empty.
        if (only && i != only) continue;
        Handle pic = Get1IndResource(picttype, i);
        if (pic) frames.push_back(PicHandle(pic));
    }
    const WindowRef window = mainglobals.curwind.window;
    SInt16 status = 0;
    Rect last{};
    bool stop = false;
    // Frames are drawn in the card's offscreen buffer and copied to the
    // window from there, so what the window shows the buffer holds too.
    std::optional<playbuffer> buffer;
    if (!frames.empty()) buffer.emplace(window, true);
    // A play until a click waits for the user: a headless run plays its
    // input steps to it while it runs.
    std::optional<velevents::UserWait> waiting;
    if (untilclick) waiting.emplace();
    for (SInt32 pass = 0; !stop && (forever || pass < repeat); ++pass) {
        for (PicHandle pic : frames) {
            Rect frame = pictureframe(pic);
            if (at) {
                const SInt16 w = SInt16(frame.right - frame.left), ht = SInt16(frame.bottom - frame.top);
                // The "at" point is the frame's centre. A frame 51 wide and 40 high at 100,80 gets
                // left 75, top 60, right 126, bottom 100: the half is rounded down, and the full
                // width and height are added back, so the picture is not scaled.
                frame = Rect{SInt16(v - ht / 2), SInt16(h - w / 2), SInt16(v - ht / 2 + ht), SInt16(h - w / 2 + w)};
            }
            if (IsValidWindowPtr(window)) {
                // Without a buffer to draw through, the frame goes straight to the window and the
                // copy below is left out.
                GWorldPtr world = buffer ? buffer->world() : GWorldPtr{};
                {
                    PortGuard guard(world ? GrafPtr(world) : GetWindowPort(window));
                    EraseRect(&frame);
                    DrawPicture(pic, &frame);
                }
                if (world) buffertowindow(world, window, frame, RgnHandle{});
            }
            last = frame;
            windowflush();
            // Tested here as well because waitticks tests nothing when the delay is 0.
            if (SInt16 abort = isabort(TickCount())) {
                status = abort;
                stop = true;
                break;
            }
            if (untilclick && clicked(forever)) {
                stop = true;
                break;
            }
            if (SInt16 abort = waitticks(delay)) {
                status = abort;
                stop = true;
                break;
            }
        }
        // With no pictures there is nothing in a pass that could end the play, so "repeat forever"
        // would spin here without this way out.
        if (frames.empty()) break;
    }
    // The buffer gets its own coordinates and regions back, and is unlocked, before the area is
    // marked for redrawing.
    buffer.reset();
    // The pictures are released while their file is still open, since closing a resource file
    // disposes the resources that still belong to it.
    for (PicHandle pic : frames) ReleaseResource(pic);
    SInt16 closeerr = 0;
    if (openedhere) {
        CloseResFile(refnum);
        if (ResError()) closeerr = errpicsclose;
    }
    UseResFile(previous);
    // With "keep" just the last frame's rectangle is declared valid. Otherwise the whole window is
    // redrawn, as the frames may have differed in size and place.
    Rect area = last;
    if (!keep && IsValidWindowPtr(window)) GetPortBounds(GetWindowPort(window), &area);
    endvisual(untilmouse, keep, area);
    return status ? status : closeerr;
}

// --- the poof ----------------------------------------------------------------------

SInt16 playpoof(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    // atoms[0] is "poof" (or "vanish").
    atom* a = atoms + 1;
    if (a->token == tkeffect) ++a;
    if (a->token != tkat) return errnoat;
    SInt32 h = 0, v = 0, used = 0;
    if (SInt16 err = getloc(path, a + 1, text, vars, &used, &h, &v)) return err;
    a += 1 + used;
    SInt32 width = 0, height = 0;
    if (a->token == tkusing) {
        ++a;
        SInt32 n = 0;
        if (SInt16 err = getloc(path, a, text, vars, &used, &width, &height)) {
            // "using" takes a width and a height, or one number for both. A missing comma is what
            // tells them apart: the same words are then read again as a single number, so "using
            // 64" gives 64 by 64. Other errors are passed on.
            if (err != errnocomma) return err;
            if (SInt16 e2 = exprlong(path, a, text, vars, &used, &n)) return e2;
            width = height = std::clamp<SInt32>(n, 0, 32767);
        }
        a += used;
    }
    if (!atend(a->token)) return errextrawords;
    const WindowRef window = mainglobals.curwind.window;
    if (!IsValidWindowPtr(window)) return 0;
    Point where{SInt16(v), SInt16(h)};
    {
        PortGuard guard(GetWindowPort(window));
        LocalToGlobal(&where);
    }
    // Bottom-up screen coordinates for the animation.
    BitMap screen{};
    GetQDGlobalsScreenBits(&screen);
    // The height is measured up from the screen's bottom edge: on a screen whose bottom is 768, a
    // point at 100 becomes 668. Each pair is then packed in one number, the horizontal value in
    // the upper 16 bits; 200 and 668 give 13107868. The mask keeps a negative lower half from
    // spilling into the upper one.
    const SInt32 flipped = screen.bounds.bottom - where.v;
    (void)showanimationeffect(10, (SInt32(where.h) << 16) | (flipped & 0xFFFF), (width << 16) | (height & 0xFFFF));
    return 0;
}

// --- films ---------------------------------------------------------------------------

SInt16 openfilm(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    // atoms[0] is "film".
    atom* a = atoms + 1;
    const SInt16 form = a->token == tkdata || a->token == tkfile || a->token == tkcontainer ? a->token : 0;
    if (form) ++a;
    std::string name, source;
    SInt32 used = 0;
    if (SInt16 err = exprname(path, a, text, vars, &used, &source)) return err;
    a += used;
    // In the container form the expression gives the picture's bytes, which cannot serve as a
    // name, so "as" and a name are required. In the other forms the source names the film as well.
    if (form == tkcontainer) {
        if (a->token != tkas) return errnoas;
        if (SInt16 err = exprname(path, a + 1, text, vars, &used, &name)) return err;
        a += 1 + used;
    } else {
        name = source;
    }
    SInt32 cellw = 0, cellh = 0;
    bool sized = false;
    if (a->token == tkusing) {
        if (SInt16 err = getloc(path, a + 1, text, vars, &used, &cellw, &cellh)) return err;
        sized = true;
        a += 1 + used;
    }
    if (!atend(a->token)) return errextrawords;
    // A second film of the same name is refused before a picture is loaded. findfilm gives the
    // first match, so a duplicate could never be reached by name.
    if (findfilm(name) >= 0) return putresulttext(12);
    PicHandle pic{};
    Str255 pname;
    topascal(source, pname);
    switch (form) {
    case tkdata:
        if (!lowpict(pname, &pic)) return putresulttext(15);
        break;
    case tkfile: {
        Handle p{};
        if (ptrtonewh(source.data(), SInt32(source.size()), &p)) return errnomemory;
        const SInt16 err = importimage(p, &pic);
        DisposeHandle(p);
        if (err) return putresulttext(13);
        if (!pic) return putresulttext(14);
        break;
    }
    case tkcontainer: {
        Handle room = NewHandle(Size(source.size()));
        if (!room) return errnomemory;
        DisposeHandle(room);
        Handle copy{};
        if (PtrToHand(source.data(), &copy, Size(source.size())) != noErr) return errnomemory;
        pic = PicHandle(copy);
        break;
    }
    default: {
        Handle h = GetNamedResource(picttype, pname);
        if (!h) return putresulttext(15);
        // Detached, the handle no longer belongs to its resource file, so the KillPicture calls
        // below may dispose it like the pictures of the other forms.
        DetachResource(h);
        pic = PicHandle(h);
        break;
    }
    }
    const Rect frame = pictureframe(pic);
    {
        // The picture's own frame is left in "it" as left,top,right,bottom, taken before the cells
        // are worked out. From here on each failing path has to kill the picture.
        std::string it = std::to_string(frame.left) + "," + std::to_string(frame.top) + "," +
                         std::to_string(frame.right) + "," + std::to_string(frame.bottom);
        Handle h{};
        if (ptrtonewh(it.data(), SInt32(it.size()), &h)) {
            KillPicture(pic);
            return errnomemory;
        }
        const SInt16 err = handtoit(h, vars);
        DisposeHandle(h);
        if (err) {
            KillPicture(pic);
            return err;
        }
    }
    const SInt16 width = SInt16(frame.right - frame.left), height = SInt16(frame.bottom - frame.top);
    // No size, a size of 0 or less, or one larger than the picture gives a single cell. It is one
    // pixel larger than the picture because the counts below divide width + 1 and height + 1,
    // which makes exactly one column and one row.
    if (!sized || cellw <= 0 || cellw > width) cellw = width + 1;
    if (!sized || cellh <= 0 || cellh > height) cellh = height + 1;
    const Rect bounds{0, 0, height, width};
    GWorldPtr world{};
    const SInt16 depth = mainglobals.buffermode > 0 ? mainglobals.buffermode : 32;
    if (width <= 0 || height <= 0 || NewGWorld(&world, depth, &bounds, nullptr, nullptr, 0) != noErr) {
        KillPicture(pic);
        return errnomemory;
    }
    {
        PortGuard guard(world);
        EraseRect(&bounds);
        DrawPicture(pic, &bounds);
    }
    KillPicture(pic);
    filmentry f{};
    f.cellwidth = SInt16(cellw);
    f.cellheight = SInt16(cellh);
    // The added pixel lets a picture one pixel short of a full grid keep its last column. With
    // cells 64 wide, 320 and 319 both give 5 columns (321 / 64 and 320 / 64). At a height of 100
    // and cells 50 high there are 2 rows, so last is 5 * 2 - 1 = 9.
    f.columns = SInt16(std::max(1, (width + 1) / int(cellw)));
    f.last = SInt16(f.columns * ((height + 1) / cellh) - 1);
    f.world = world;
    if (ptrtonewh(name.data(), SInt32(name.size()), &f.name)) {
        DisposeGWorld(world);
        return errnomemory;
    }
    if (!mainglobals.films) mainglobals.films = NewHandle(0);
    // Appends a copy of the record. Once that has succeeded the list owns the world and the name;
    // until then each failure has to dispose them here.
    if (!mainglobals.films || PtrAndHand(&f, mainglobals.films, sizeof f) != noErr) {
        DisposeGWorld(world);
        DisposeHandle(f.name);
        return errnomemory;
    }
    emptyresult();
    return 0;
}

namespace {

SInt16 closefilm(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    // atoms[0] is "film".
    std::string name;
    SInt32 used = 0;
    if (SInt16 err = exprname(path, atoms + 1, text, vars, &used, &name)) return err;
    const int i = findfilm(name);
    if (i < 0) return putresulttext(3);
    if (!atend(atoms[1 + used].token)) return errextrawords;
    // A copy of the record is taken first, so its handles are still known when the entry leaves
    // the list. The words after the name are checked before this, so a command with extra words
    // leaves the film open.
    filmentry f = getfilm(i);
    DisposeGWorld(f.world);
    DisposeHandle(f.name);
    removeentry(mainglobals.films, i, sizeof f);
    emptyresult();
    return 0;
}

// Reads "n [ticks | seconds | secs]" as ticks (seconds by default).
SInt16 readduration(hier* path, atom*& a, const UInt8* text, Handle vars, SInt32* ticks) {
    SInt32 n = 0, used = 0;
    if (SInt16 err = exprlong(path, a, text, vars, &used, &n)) return err;
    a += used;
    if (a->token == tkticks) {
        ++a;
    } else {
        if (a->token == tkseconds) ++a;
        // A tick is a sixtieth of a second: "2 seconds" and a bare "2" both give 120, "30 ticks"
        // gives 30. A negative number becomes 0.
        n *= 60;
    }
    *ticks = std::max<SInt32>(0, n);
    return 0;
}

} // namespace

// Reads the clauses, then runs one loop that works out the next position, draws the current cell,
// waits, and handles pause, mouse tracking and clicks. Positions run from first to lastframe and
// are cells or, with a list, places in the list. The film's world is drawn from directly, so the
// film has to stay open for as long as the play lasts.
SInt16 playfilm(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    // atoms[0] is "film".
    atom* a = atoms + 1;
    std::string name;
    SInt32 used = 0;
    if (SInt16 err = exprname(path, a, text, vars, &used, &name)) return err;
    a += used;
    const int index = findfilm(name);
    if (index < 0) return putresulttext(3);
    const filmentry film = getfilm(index);
    // Without a "frame" clause first and lastframe both stay 0, so just the first cell is shown. A
    // pauseframe of -1 matches no cell, since the cell shown is never below 0.
    SInt32 first = 0, lastframe = 0, step = 1, repeat = 1, delay = 0, pauseframe = -1, pauseticks = 0;
    SInt32 h = 0, v = 0;
    bool descending = false, palindrome = false, forever = false, at = false, keep = false, dissolve = false;
    bool untilclick = false, untilmouse = false, pauseforever = false, inked = false;
    std::vector<SInt32> list;
    SInt16 ink = srcCopy;
    soundentry up{}, down{};
    RgnHandle track{}, mask{};
    // killsound only quiets a sound that "open sound" keeps and frees one loaded for this play.
    // The record is then cleared, so a second release does nothing.
    auto release = [&](soundentry& s) {
        if (!s.name) return;
        killsound(&s);
        s = soundentry{};
    };
    auto cleanup = [&] {
        release(up);
        release(down);
        for (RgnHandle* r : {&track, &mask})
            if (*r) DisposeRgn(*r);
        track = mask = RgnHandle{};
    };
    // The outline region of the part the reference at a designates.
    auto partregion = [&](RgnHandle* out) -> SInt16 {
        objread ref{};
        if (SInt16 err = scanobj(path, a, text, vars, &used, &ref)) return err;
        RgnHandle rgn{};
        const SInt16 err = ref.kind == objpart ? spotorgn(&ref, &rgn) : SInt16(errnopart);
        writeobj(&ref);
        if (err) return err;
        a += used;
        // A style without an outline covers nothing.
        if (!rgn && !(rgn = NewRgn())) return errnomemory;
        // The old region goes only after the new one was made: a repeated clause replaces the
        // earlier part, and an error leaves the earlier region for cleanup to dispose.
        if (*out) DisposeRgn(*out);
        *out = rgn;
        return 0;
    };
    // From here to the end of the parsing, an error has to leave through this, or the sounds and
    // regions gathered so far would be lost.
    auto fail = [&](SInt16 err) {
        cleanup();
        return err;
    };
    while (!atend(a->token)) {
        if (SInt16 s = speedword(a, &delay); s >= 0) {
            if (s) return fail(s);
            continue;
        }
        switch (a->token) {
        case tkframe:
            ++a;
            if (a->token == tklist) {
                ++a;
                list.clear();
                for (;;) {
                    SInt32 n = 0;
                    if (SInt16 err = exprlong(path, a, text, vars, &used, &n)) return fail(err);
                    a += used;
                    list.push_back(n);
                    if (a->token != tkcomma) break;
                    ++a;
                }
                // With a list, first and lastframe count places in the list and not cells. The
                // loop turns a place into a cell when it draws.
                first = 0;
                lastframe = SInt32(list.size()) - 1;
            } else {
                SInt32 n = 0;
                if (SInt16 err = exprlong(path, a, text, vars, &used, &n)) return fail(err);
                a += used;
                // Scripts count frames from 1, cells count from 0, and numbers outside the film
                // are pulled to its ends: "frame 3 to 99" of a film with 10 cells gives 2 to 9.
                first = lastframe = std::clamp<SInt32>(n - 1, 0, film.last);
                if (a->token == tkto) {
                    if (SInt16 err = exprlong(path, a + 1, text, vars, &used, &n)) return fail(err);
                    a += 1 + used;
                    lastframe = std::clamp<SInt32>(n - 1, 0, film.last);
                }
                list.clear();
            }
            break;
        case tkdescending: descending = true; ++a; break;
        case tkpalindrome: palindrome = true; ++a; break;
        case tkrepeat:
            ++a;
            if (a->token == tkforever) {
                forever = true;
                ++a;
                break;
            }
            if (SInt16 err = exprlong(path, a, text, vars, &used, &repeat)) return fail(err);
            a += used;
            if (a->token == tktimes) ++a;
            break;
        case tkat:
            if (SInt16 err = getloc(path, a + 1, text, vars, &used, &h, &v)) return fail(err);
            at = true;
            a += 1 + used;
            break;
        case tkwait:
            ++a;
            if (SInt16 err = readduration(path, a, text, vars, &delay)) return fail(err);
            break;
        case tkpause: {
            ++a;
            if (a->token == tkon) ++a;
            if (a->token == tkframe) ++a;
            SInt32 n = 0;
            if (SInt16 err = exprlong(path, a, text, vars, &used, &n)) return fail(err);
            a += used;
            pauseframe = std::clamp<SInt32>(n - 1, 0, film.last);
            if (a->token == tkforever) {
                // Pausing forever does not wait: the play ends on that frame, and keep leaves it
                // standing in the window.
                pauseforever = true;
                keep = true;
                ++a;
            } else if (a->token == tkfor) {
                ++a;
                if (SInt16 err = readduration(path, a, text, vars, &pauseticks)) return fail(err);
            }
            break;
        }
        case tkwith: {
            ++a;
            // The ink's word as it is written.
            fred value{};
            if (atend(a->token) || atomtonewfred(a, text, &value)) return fail(errsyntax);
            ++a;
            SInt16 code = 0;
            // A film is a bitmap: "mask" (-1) is one of its inks.
            const SInt16 err = fredtomode(&value, 0, 105, &code);
            disposfred(&value);
            if (err) return fail(err);
            if (a->token == tkink) ++a;
            ink = code;
            inked = true;
            break;
        }
        case tkmousetrack:
            ++a;
            if (SInt16 err = partregion(&track)) return fail(err);
            // A tracked play goes on for as long as the button is held; the loop below clears this
            // when the button is let go.
            forever = true;
            break;
        case tkusing:
            ++a;
            if (SInt16 err = partregion(&mask)) return fail(err);
            break;
        case tkdissolve: dissolve = true; ++a; break;
        case tkkeep:
            if (a[1].token != tkpict) return fail(errsyntax);
            keep = true;
            a += 2;
            break;
        case tkuntil:
            if (a[1].token == tkclick) untilclick = true;
            else if (a[1].token == tkmouse) untilclick = untilmouse = true;
            else return fail(errsyntax);
            a += 2;
            break;
        case tksound: {
            ++a;
            const bool isup = a->token == tkup;
            if (!isup && a->token != tkdown) return fail(errsyntax);
            std::string sname;
            if (SInt16 err = exprname(path, a + 1, text, vars, &used, &sname)) return fail(err);
            a += 1 + used;
            soundentry& target = isup ? up : down;
            release(target);
            // When there is no such sound the record stays empty, and the play goes on without it;
            // its name handle is what the loop tests.
            getsound(sname, &target);
            break;
        }
        default: return fail(errsyntax);
        }
    }
    // One frame cannot go back and forth, and repeating it forever would show nothing new.
    // Clearing forever lets the play end by its count of passes, even with mouse tracking.
    if (first == lastframe) {
        forever = false;
        palindrome = false;
    }
    // One repeat of a palindrome is a pass there and a pass back, and the loop counts single
    // passes.
    if (palindrome) repeat *= 2;
    step = descending ? -1 : 1;
    SInt32 position = descending ? lastframe : first;
    const WindowRef window = mainglobals.curwind.window;
    Rect play{0, 0, film.cellheight, film.cellwidth};
    // The "at" point is the centre of the cell: a cell 64 by 50 at 200,100 is drawn with its
    // corner at 168,75. Without "at" it lies at the window's origin.
    if (at) OffsetRect(&play, SInt16(h - film.cellwidth / 2), SInt16(v - film.cellheight / 2));
    // With an ink (and no dissolve) each frame is laid over the window's own
    // pixels, saved before the first, in the card's offscreen buffer, and the
    // play rectangle copied from there to the window: a frame never shows
    // over the one before, and the buffer holds what the window shows.
    // Without the buffers frames are drawn straight to the window.
    tempbuffer saved{};
    // The order matters: the temporary buffer is asked for last, so nothing is allocated when one
    // of the other conditions fails.
    bool composited = inked && !dissolve && IsValidWindowPtr(window) && !EmptyRect(&play) && GetOffScreenWorld() &&
                      CreateTempBuffer(mainglobals.offdepth, &play, &saved);
    std::optional<playbuffer> buffer;
    if (composited) {
        buffer.emplace(window, false);
        // The card's buffer could not be had, so the saved pixels are of no use: they are
        // disposed, and the frames go straight to the window.
        if (!buffer->world()) {
            buffer.reset();
            DeleteTempBuffer(&saved);
            composited = false;
        }
    }
    if (composited)
        CopyBits(GetPortBitMapForCopyBits(GetWindowPort(window)), GetPortBitMapForCopyBits(saved.world), &play, &play,
                 srcCopy, RgnHandle{});
    // One frame over the saved pixels; ink -1 leaves out the white that
    // paint poured in from the cell's edges reaches.
    auto compose = [&](const Rect& cell) {
        const GWorldPtr work = buffer->world();
        const BitMap* frames = GetPortBitMapForCopyBits(film.world);
        const BitMap* into = GetPortBitMapForCopyBits(work);
        {
            PortGuard guard(work);
            ForeColor(blackColor);
            BackColor(whiteColor);
            CopyBits(GetPortBitMapForCopyBits(saved.world), into, &play, &play, srcCopy, RgnHandle{});
            // The mask is set where the paint did not reach. srcBic first turns those pixels of
            // the background white, then srcOr lays the frame over: on white its colours come out
            // as they are, while the white round the figure leaves the background untouched.
            if (ink == -1) {
                const SInt16 width = SInt16(cell.right - cell.left), height = SInt16(cell.bottom - cell.top);
                // The mask has one bit a pixel, and its rows are rounded up to whole 16-bit words:
                // 64 pixels take 8 bytes, 65 take 10.
                const SInt16 row = SInt16((width + 15) / 16 * 2);
                std::vector<UInt8> bits(size_t(row) * size_t(height));
                const Rect maskrect{0, 0, height, width};
                BitMap cellmask{Ptr(bits.data()), row, maskrect};
                const RGBColor seed{65535, 65535, 65535};
                CalcCMask(frames, &cellmask, &cell, &maskrect, &seed, procof<callbacks::matchcolour>(), 0);
                CopyBits(&cellmask, into, &maskrect, &play, srcBic, RgnHandle{});
                CopyBits(frames, into, &cell, &play, srcOr, RgnHandle{});
            } else if (ink >= 256) {
                MatrixRecord m;
                SetIdentityMatrix(&m);
                TranslateMatrix(&m, Fixed(SInt32(play.left - cell.left) << 16), Fixed(SInt32(play.top - cell.top) << 16));
                (void)QDDrawImageWithMatrix(frames, &cell, &m, ink, nullptr, RgnHandle{});
            } else {
                CopyBits(frames, into, &cell, &play, ink, RgnHandle{});
            }
        }
        buffertowindow(work, window, play, mask);
    };
    std::optional<velevents::UserWait> waiting;
    if (untilclick) waiting.emplace();
    SInt16 status = 0;
    for (;;) {
        // True on the first frame of a pass in the direction it runs, which is when the "up" sound
        // starts. A palindrome turns round one frame in from the end, so its later passes do not
        // start the sound again.
        const bool passstart = step > 0 ? position <= first : position >= lastframe;
        // A list holds frame numbers as the script wrote them, from 1: with the list 5,2,9,
        // position 1 shows cell 1. A number outside the film is clamped by the next line.
        SInt32 shown = list.empty() ? position : list[size_t(std::clamp<SInt32>(position, 0, SInt32(list.size()) - 1))] - 1;
        shown = std::clamp<SInt32>(shown, 0, film.last);
        bool lastshown = false;
        SInt32 next = position + step;
        const bool pastend = next > lastframe || next < first;
        if (pastend) {
            if (!forever) {
                // repeat counts the passes left, this one included, so below 2 this is the last.
                // The test comes after the frame was chosen, which is why "repeat 0 times" still
                // shows one pass.
                if (repeat < 2) lastshown = true;
                --repeat;
            }
            if (!lastshown) {
                if (palindrome) {
                    step = -step;
                    // The end frame is not shown twice at a turn. Frames 0 to 3 run 0 1 2 3 2 1 0:
                    // past 3 the step turns and the next position is 2. The min and max keep a
                    // short range inside its ends.
                    next = step > 0 ? std::min(first + 1, lastframe) : std::max(lastframe - 1, first);
                } else {
                    next = step > 0 ? first : lastframe;
                }
            }
        }
        if (passstart && up.name) playentry(up);
        // The cell of the frame, drawn into the play rectangle.
        const SInt16 col = SInt16(shown % film.columns), row = SInt16(shown / film.columns);
        // With 5 columns of cells 64 by 50, cell 7 is column 2, row 1: left 128, top 50, right
        // 192, bottom 100.
        const Rect cell{SInt16(row * film.cellheight), SInt16(col * film.cellwidth),
                        SInt16((row + 1) * film.cellheight), SInt16((col + 1) * film.cellwidth)};
        // The window is tested again for each frame, because the waits take in events between the
        // frames.
        if (composited && IsValidWindowPtr(window))
            compose(cell);
        else if (IsValidWindowPtr(window))
            drawgworld(film.world, cell, play, ink, mask);
        windowflush();
        if (SInt16 abort = waitticks(delay)) {
            status = abort;
            break;
        }
        // Whether the mouse is in the tracking region, in the window's coordinates.
        auto inside = [&] {
            Point where{};
            if (IsValidWindowPtr(window)) {
                PortGuard guard(GetWindowPort(window));
                GetMouse(&where);
            }
            return PtInRgn(where, track) != 0;
        };
        // Waits while the button is down and the mouse is (or is not) inside.
        auto hold = [&](bool within) -> SInt16 {
            while (Button() && inside() == within)
                if (SInt16 abort = waitticks(1)) return abort;
            return 0;
        };
        // With tracking, the play holds on this frame while the button is down and the mouse
        // inside the region. Moving out with the button still down lets it go on; letting go ends
        // the repeating. After the pause the "down" sound takes over from the "up" sound.
        if (shown == pauseframe) {
            if (track) {
                if (SInt16 abort = hold(true)) {
                    status = abort;
                    break;
                }
                if (!Button()) {
                    // Letting go stops the repeating: this pass is the last.
                    forever = false;
                    repeat = 1;
                    if (pauseforever) break;
                }
            } else if (pauseforever) {
                break;
            }
            if (SInt16 abort = waitticks(pauseticks)) {
                status = abort;
                break;
            }
            if (down.name) {
                quietentry(up);
                playentry(down);
            }
        }
        if (SInt16 abort = isabort(TickCount())) {
            status = abort;
            break;
        }
        // At the end of a tracked pass the play waits while the button is held outside the region.
        // Coming back in starts the next pass, and letting go ends the play.
        if (pastend && track) {
            if (SInt16 abort = hold(false)) {
                status = abort;
                break;
            }
            if (!Button()) break;
        }
        if (untilclick && clicked(forever)) break;
        if (lastshown) break;
        position = next;
    }
    // Reached however the loop ended, aborts included: the sounds and regions go here, then the
    // buffer is put back before the play's area is kept or redrawn.
    cleanup();
    buffer.reset();
    endvisual(untilmouse, keep, play);
    DeleteTempBuffer(&saved);
    return status;
}

// Draws one cell straight into the current card window. The window is not tested here, so callers
// must have done that; a null mask region sets no limit to the drawing.
void drawgworld(GWorldPtr world, const Rect& cell, const Rect& destination, SInt16 mode, RgnHandle mask) {
    const WindowRef window = mainglobals.curwind.window;
    PortGuard guard(GetWindowPort(window));
    ForeColor(blackColor);
    BackColor(whiteColor);
    if (mode >= 256) {
        // The alpha modes: the cell is drawn through the world's alpha channel.
        MatrixRecord m;
        SetIdentityMatrix(&m);
        // The matrix only shifts, it does not scale: a cell at left 128 going to left 168 moves by
        // 40, written as a 16.16 fixed-point number. The destination's size plays no part in this
        // branch.
        TranslateMatrix(&m, Fixed(SInt32(destination.left - cell.left) << 16),
                        Fixed(SInt32(destination.top - cell.top) << 16));
        (void)QDDrawImageWithMatrix(GetPortBitMapForCopyBits(world), &cell, &m, mode, nullptr, mask);
        return;
    }
    // A negative mode is no CopyBits mode. The "mask" ink (-1) needs the saved pixels playfilm
    // works with, so drawn directly it becomes a plain copy.
    CopyBits(GetPortBitMapForCopyBits(world), GetPortBitMapForCopyBits(GetWindowPort(window)), &cell, &destination,
             SInt16(mode < 0 ? SInt16(srcCopy) : mode), mask);
}

// --- sounds opened for films -------------------------------------------------------------

SInt16 opensound(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    // atoms[0] is "sound".
    emptyresult();
    std::string name;
    SInt32 used = 0;
    if (SInt16 err = exprname(path, atoms + 1, text, vars, &used, &name)) return err;
    if (!atend(atoms[1 + used].token)) return errextrawords;
    // Opening a sound that is open already succeeds and changes nothing.
    if (findopensound(name) >= 0) return 0;
    soundentry s{};
    if (!loadsound(name, &s)) return putresulttext(15);
    // A sound without a channel could never be played through playentry, so it is dropped rather
    // than listed; the command still ends without an error.
    if (!s.channel) {
        freesound(s);
        return 0;
    }
    // Marks the sound as one that outlives a play: killsound then quiets it and leaves it alone.
    // It has to be set before the record is appended, because the list gets a copy.
    s.kept = 1;
    if (!mainglobals.sounds) mainglobals.sounds = NewHandle(0);
    if (!mainglobals.sounds || PtrAndHand(&s, mainglobals.sounds, sizeof s) != noErr) {
        freesound(s);
        return errnomemory;
    }
    return 0;
}

namespace {

SInt16 closesound(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    emptyresult();
    std::string name;
    SInt32 used = 0;
    if (SInt16 err = exprname(path, atoms + 1, text, vars, &used, &name)) return err;
    if (!atend(atoms[1 + used].token)) return errextrawords;
    const int i = findopensound(name);
    // A sound that is not open is no error here, unlike a film, for which closefilm puts a text in
    // the result.
    if (i < 0) return 0;
    soundentry s = getsoundentry(i);
    // The entry leaves the list before its handles are freed, so the list never holds a record
    // whose name is gone; s still has the handles.
    removeentry(mainglobals.sounds, i, sizeof s);
    freesound(s);
    return 0;
}

} // namespace

// Gives the open sound of the name or, when there is none, loads it without adding it to the list.
// When neither works, out is left untouched, so callers pass an empty record. What comes back has
// to go to killsound in the end, which tells the two cases apart by kept.
void getsound(const std::string& name, soundentry* out) {
    const int i = findopensound(name);
    if (i >= 0) {
        *out = getsoundentry(i);
        return;
    }
    soundentry s{};
    if (loadsound(name, &s)) *out = s;
}

void killsound(soundentry* s) {
    // Quieted first in both cases. A kept sound stops here with its channel and data intact, ready
    // for the next film; the rest is for sounds nobody keeps.
    quietentry(*s);
    if (s->kept) return;
    const int i = s->name ? findopensound(handtext(s->name)) : -1;
    if (i >= 0) removeentry(mainglobals.sounds, i, sizeof *s);
    freesound(*s);
}

// --- the close and record forms -------------------------------------------------------------

SInt16 closeanimation(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    switch (atoms[0].token) {
    case tkfilm: return closefilm(path, atoms, text, vars);
    case tksound: return closesound(path, atoms, text, vars);
    case tkpics: return closepics(1, atoms);
    default: return errsyntax;
    }
}

SInt16 recordother(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    // atoms[0] is "record".
    switch (atoms[1].token) {
    case tkpics:
        if (!atend(atoms[2].token)) return errextrawords;
        return recordpics();
    // Moved on by one atom, as recordsound expects "sound" at the start.
    case tksound: return recordsound(path, atoms + 1, text, vars);
    default: return errsyntax;
    }
}

// --- recorded sounds -----------------------------------------------------------------------

SInt16 recordsound(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    // atoms[0] is "sound".
    SInt16 manager = 0, device = 0;
    hasoundinput(&manager, &device);
    if (!manager) return putresulttext(39);
    if (!device) return putresulttext(40);
    atom* a = atoms + 1;
    if (a->token == tkfile) return putresulttext(78);
    std::string name;
    SInt32 used = 0;
    if (SInt16 err = exprname(path, a, text, vars, &used, &name)) return err;
    a += used;
    if (name.size() > 255) name.resize(255);
    BitMap screen{};
    GetQDGlobalsScreenBits(&screen);
    // The default corner lies 64 above and 152 left of the screen's centre: on a screen of 1024 by
    // 768 that is top 320, left 360. An "at" clause replaces it.
    Point corner{SInt16((screen.bounds.top + screen.bounds.bottom) / 2 - 64),
                 SInt16((screen.bounds.left + screen.bounds.right) / 2 - 152)};
    if (a->token == tkat) {
        SInt32 h = 0, v = 0;
        if (SInt16 err = getloc(path, a + 1, text, vars, &used, &h, &v)) return err;
        corner = Point{SInt16(v), SInt16(h)};
        a += 1 + used;
    }
    if (a->token == tkwith) {
        ++a;
        // "cd" is compared as text, letter case ignored, and not by its token as the other quality
        // words are. The token is tested first, so that the end of the line is not taken for a
        // word.
        const bool cd = a->token != tkendofline && a->length == 2 && strncasecmp(reinterpret_cast<const char*>(text) + a->offset, "cd", 2) == 0;
        if (a->token != tkbest && a->token != tkbetter && a->token != tkgood && !cd) return errqualityword;
        ++a;
        if (a->token == tkquality) ++a;
    }
    if (!atend(a->token)) return errextrawords;
    InitCursor();
    Handle sound{};
    const OSErr err = SndRecord(nullptr, corner, FOUR_CHAR_CODE("best"), &sound);
    // Cancelling puts a text in the result. Another failure, or no sound at all, ends the command
    // quietly with nothing stored.
    if (err == userCanceledErr) return putresulttext(1);
    if (err != noErr || !sound) return 0;
    // Format 1 (one modifier, one command: 20 bytes) becomes format 2 with
    // one buffer command whose data-offset bit points at the header.
    const Size size = GetHandleSize(sound);
    if (size > 20) {
        UInt8* p = deref(sound);
        const UInt8 head[14] = {0, 2, 0, 0, 0, 1, 0x80, 0x51, 0, 0, 0, 0, 0, 14};
        // The data behind the 20 old bytes moves down to follow the 14 new ones, so the sound
        // becomes 6 bytes shorter: 1020 bytes turn into 1014. The handle is shortened only after
        // the move, or the last 6 bytes would be lost. Sounds of 20 bytes or fewer are left as
        // they are.
        std::memmove(p + 14, p + 20, size_t(size - 20));
        std::memcpy(p, head, sizeof head);
        SetHandleSize(sound, size - 6);
    }
    Str255 pname;
    topascal(name, pname);
    starfile* project = mainglobals.curwind.proj;
    (void)delres(FOUR_CHAR_CODE("snd "), pname, project);
    // The earlier sound of the same name was taken out just above, so the new one takes its place;
    // that outcome is ignored, as there may have been none. Our handle is disposed whether or not
    // the adding worked, and 0 means it did not.
    const UInt32 added = addres(FOUR_CHAR_CODE("snd "), pname, sound, project);
    DisposeHandle(sound);
    if (!added) return putresulttext(42);
    return 0;
}
