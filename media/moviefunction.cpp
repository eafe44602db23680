// The movie function, movie(id, verb, ...): reads and sets the properties of
// a movie shown with a controller, starts, stops, idles and removes it,
// copies its picture, and arms its time callback ("movieCallBack").
#include "commands/funforms.h"
#include "commands/move.h"
#include "commands/sysfun.h"
#include "files/export.h"
#include "foundation/atom.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/fred.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "media/mediaservices.h"
#include "media/movies.h"
#include "media/moviewindows.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/scrap.h"
#include "properties/locations.h"
#include "richtext/export.h"
#include "script/eval.h"
#include "script/operands.h"
#include "script/path.h"
#include "state/mainglobals.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Evaluates a call on one movie: funmovie reads the id, finds the movie, carries out the verb and
// checks the closing parenthesis. Two structures describe a movie: movierec, which is handled as a
// copy and must be put back in the list to last, and moviestate, which is changed in place through
// a pointer. The helpers share a cursor into the call's atoms, and each moves it past what it
// reads. The time callback at the end marks the record busy while a script handler runs, which the
// remove verb respects.
constexpr long scale = velmovies::reader::timescale;

// The call being read: c is the index of the next unread atom. It is passed by reference, so
// funmovie sees how far the property code has come.
struct call {
    hier* path;
    atom* atoms;
    const UInt8* text;
    Handle vars;
    SInt32 c;
    atom& at() { return atoms[c]; }
    // The comma is optional: arguments are accepted with or without it.
    void skipcomma() {
        if (atoms[c].token == tkcomma) ++c;
    }
};

SInt16 answertext(const std::string& s, fred* value) { return textonewfred(s.c_str(), value); }

// The result string is a Pascal string with its length in the first byte, hence the copy from s +
// 1.
SInt16 resultanswer(SInt16 item, fred* value) {
    const StringPtr s = resultstr(item);
    const std::string text(reinterpret_cast<const char*>(s + 1), s[0]);
    return answertext(text, value);
}

// One expression of the call, as a value.
SInt16 evalone(call& k, tempfred* v) {
    SInt32 used = 0;
    // The cursor moves only after success; on an error it still points at the expression.
    if (SInt16 err = expression(k.path, k.atoms + k.c, k.text, k.vars, &used, &v->v)) return err;
    k.c += used;
    return 0;
}

// out is written only when both the evaluation and the conversion succeed.
SInt16 evalbool(call& k, bool* out) {
    tempfred v;
    if (SInt16 err = evalone(k, &v)) return err;
    UInt16 b = 0;
    if (SInt16 err = fredtobool(&v.v, &b)) return err;
    *out = b != 0;
    return 0;
}

SInt16 evallong(call& k, SInt32* out) {
    tempfred v;
    if (SInt16 err = evalone(k, &v)) return err;
    return fredtolong(&v.v, out);
}

SInt16 evaltext(call& k, std::string* out) {
    tempfred v;
    if (SInt16 err = evalone(k, &v)) return err;
    SInt32 size = 0;
    const UInt8* bytes = fredbytes(&v.v, &size);
    // The bytes belong to v, so they are copied while v still exists. Zero bytes at the end are
    // then dropped, so they do not become part of a path or a time.
    out->assign(reinterpret_cast<const char*>(bytes), size_t(size));
    while (!out->empty() && out->back() == 0) out->pop_back();
    return 0;
}

// Reads a time written as text and gives it in units of scale, the unit of the movie's times in
// moviestate.
SInt16 evaltime(call& k, long* time) {
    std::string text;
    if (SInt16 err = evaltext(k, &text)) return err;
    return stringtotimevalue(scale, text, time);
}

// Skips to the closing parenthesis of the call.
SInt16 skiptoclose(call& k) {
    // depth counts the parentheses opened since the start. In "f(2), 3)" the first one raises it
    // to 1, its partner brings it back to 0, and the last is met at 0 and ends the search. The
    // cursor stays on that parenthesis, where funmovie expects it.
    int depth = 0;
    for (;; ++k.c) {
        const SInt16 t = k.at().token;
        if (atend(t)) return errnoclose;
        if (t == tkleftparen) ++depth;
        if (t == tkrightparen && depth-- == 0) return 0;
    }
}

// The result text as the call's value; the arguments left are not read.
SInt16 skipanswer(call& k, SInt16 item, fred* value) {
    if (SInt16 err = skiptoclose(k)) return err;
    return resultanswer(item, value);
}

// The words that name a part of the movie's box; getting and setting treat them as a group.
bool islocationword(SInt16 token) {
    switch (token) {
    case tkleft: case tktop: case tkright: case tkbottom: case tktopleft: case tktopright: case tkbottomleft:
    case tkbotright: case tkloc: case tkrect: case tkheight: case tkwidth: return true;
    default: return false;
    }
}

// The words that need a panorama; vritem decides whether they may go on.
bool needsvr(SInt16 token) {
    switch (token) {
    case tkallowqtvrmessages: case tkpanangle: case tktiltangle: case tkfieldofview: case tkcurrentnodeid:
    case tkcurrentnodetype: case tkcurrentnodename: case tkcorrectionmode: case tkswingdir: case tkswingspeed:
    case tkswingtrans: case tkviewcenter: case tkvishotspots: case tkcursor: case tkhotspotenabled:
    case tkhotspotdisabled: return true;
    default: return false;
    }
}

// Result text 69 without panoramas, 68 for a movie that is none; 0 when the
// verb or property may go on.
SInt16 vritem(const movierec& r) {
    if (!mainglobals.hasqtvr) return 69;
    if (!r.panorama) return 68;
    return 0;
}

// The record back into the list by its movie id (the list may have moved).
void writeback(const movierec& r) {
    const SInt16 index = findmovierec(r.movie);
    // A movie that is no longer listed is skipped, so a removed record does not come back.
    if (index >= 0) putmovierec(index, r);
}

// A Fixed has 16 fraction bits, so 0x18000 becomes "1.50".
std::string fixed2(Fixed rate) {
    char text[64];
    std::snprintf(text, sizeof text, "%#.2f", double(rate) / 65536.0);
    return text;
}

// Answers one property. The box, rotation, quad and callback settings come from the record; times,
// rate and the controller's switches come from the live state.
SInt16 getproperty(call& k, const movierec& r, moviestate* m, fred* value) {
    const SInt16 word = k.at().token;
    ++k.c;
    if (needsvr(word)) {
        // Only reached with a panorama instance, which this player never makes.
        if (SInt16 item = vritem(r)) return skipanswer(k, item, value);
    }
    if (islocationword(word)) return rectoresult(UInt16(word), &r.box, value);
    switch (word) {
    case tkeditselection:
        // The selection is kept as start and length but given as start and end: start 600 with
        // length 300 gives the times of 600 and 900.
        return answertext(formatmovietime(m->selstart, scale) + "," +
                              formatmovietime(m->selstart + m->selduration, scale), value);
    case tkrotation: return longtonewfred(r.rotation, value);
    case tkquad: {
        std::string s;
        for (int i = 0; i < 8; ++i) s += (i ? "," : "") + std::to_string(r.quad[i]);
        return answertext(s, value);
    }
    case tkname: {
        std::string s(reinterpret_cast<const char*>(r.file + 1), r.file[0]);
        // The path of the open reader takes precedence over the file name in the record.
        if (m->reader) s = m->reader->path();
        return answertext(s, value);
    }
    case tkcallbacktime: return answertext(formatmovietime(r.callbacktime, scale), value);
    case tkcurrenttime: return answertext(formatmovietime(m->time, scale), value);
    case tkduration: return answertext(formatmovietime(m->duration, scale), value);
    case tkeditable: return booltonewfred(m->editable, value);
    case tkallowcallbacks: return booltonewfred(r.allowcallbacks != 0, value);
    case tkvolume: return longtonewfred(m->volume & 0xFFF, value);
    case tkshowcontroller: return booltonewfred(m->visible, value);
    // The controller flags are reversed: a set bit hides its part, 1 for the border, 2 for the
    // step buttons and 4 for the speaker button.
    case tkshowborder: return booltonewfred((m->flags & 1) == 0, value);
    case tkshowstepbuttons: return booltonewfred((m->flags & 2) == 0, value);
    case tkshowspeakerbutton: return booltonewfred((m->flags & 4) == 0, value);
    case tkplayrate: return answertext(fixed2(m->rate), value);
    case tkplaysinbackground: return booltonewfred(r.playsinbackground != 0, value);
    case tkisdone:
        // The direction decides which end counts: a movie playing backwards is done at the
        // segment's start, a forward or stopped one at its end.
        return booltonewfred(m->rate >= 0 ? m->time >= m->segend : m->time <= m->segstart, value);
    case tkisqtvrmovie: return booltonewfred(r.panorama != 0, value);
    case tklooping: return booltonewfred(m->looping, value);
    case tkloopispalindrome: return booltonewfred(m->palindrome, value);
    case tkplayeveryframe: return booltonewfred(m->playeveryframe, value);
    case tkplayselection: return booltonewfred(m->playselection, value);
    case tkshowbadge: return booltonewfred(m->badge, value);
    default: return errsyntax;
    }
}

// The playing segment: the selection when it is played, else the movie.
void applysegment(moviestate* m) {
    // Must run after each change of the selection or of playselection. With a duration of 1000, a
    // selection at 800 of length 400 plays from 800 to 1000. A length of zero or less counts as no
    // selection and the whole movie plays.
    if (m->playselection && m->selduration > 0) {
        m->segstart = std::clamp(m->selstart, 0L, m->duration);
        m->segend = std::clamp(m->selstart + m->selduration, m->segstart, m->duration);
    } else {
        m->segstart = 0;
        m->segend = m->duration;
    }
}

// Marks the whole window for redrawing and draws the movie at once. The whole port is taken
// because a turned or clipped movie may have covered more or less than its box.
void whole(moviestate* m) {
    if (!IsValidWindowPtr(m->window)) return;
    Rect all;
    GetPortBounds(GetWindowPort(m->window), &all);
    InvalWindowRect(m->window, &all);
    drawmovie(m);
}

// A new box for the movie (the location words and rect): 66 when empty.
SInt16 setbox(movierec& r, moviestate* m, const Rect& box) {
    if (box.right <= box.left || box.bottom <= box.top) return erremptyrect;
    // The clip is mapped from the old box to the new one, so this must come before r.box is
    // overwritten.
    if (m->clip) MapRgn(m->clip, &r.box, &box);
    r.box = box;
    m->box = box;
    if (m->hasmatrix) {
        // The matrix places the box: move it along.
        m->hasmatrix = false;
        // The rotation and quad are cleared together with the matrix flag, so a later get reports
        // 0 and eight zeros.
        r.rotation = 0;
        std::memset(r.quad, 0, sizeof r.quad);
    }
    writeback(r);
    whole(m);
    return 0;
}

// The movie matrix of a rotation about the centre of the box.
void rotationmatrix(moviestate* m, SInt32 degrees) {
    // The turn is made about the middle of a box at 0,0, which is then shifted into place. For a
    // box from 100 to 300 across, w is 200 and cx is 200, so the shift is 100. Halving in whole
    // numbers keeps this right for odd widths too: from 10 to 21 gives 15 - 5 = 10.
    const SInt16 w = SInt16(m->box.right - m->box.left), h = SInt16(m->box.bottom - m->box.top);
    SetIdentityMatrix(&m->matrix);
    RotateMatrix(&m->matrix, Fixed(degrees) << 16, Fixed(w / 2) << 16, Fixed(h / 2) << 16);
    const SInt32 cx = (m->box.left + m->box.right) / 2, cy = (m->box.top + m->box.bottom) / 2;
    TranslateMatrix(&m->matrix, Fixed(cx - w / 2) << 16, Fixed(cy - h / 2) << 16);
    // At 0 degrees the flag is cleared, and the movie counts as having no matrix.
    m->hasmatrix = degrees != 0;
}

// The movie matrix mapping the box (at 0,0) onto the quad, whose points are
// window coordinates like the box's.
bool quadmatrix(moviestate* m, const SInt16 quad[8]) {
    const SInt16 w = SInt16(m->box.right - m->box.left), h = SInt16(m->box.bottom - m->box.top);
    // The corners go round from top left to top right, bottom right and bottom left; the quad's
    // points must come in the same order.
    const Fixed src[8] = {0, 0, Fixed(w) << 16, 0, Fixed(w) << 16, Fixed(h) << 16, 0, Fixed(h) << 16};
    Fixed dst[8];
    for (int i = 0; i < 8; ++i) dst[i] = Fixed(quad[i]) << 16;
    MatrixRecord q;
    // The result is built in q first, so a quad that cannot be mapped leaves the movie's matrix as
    // it was.
    if (QuadToQuadMatrix(src, dst, &q) != noErr) return false;
    m->matrix = q;
    m->hasmatrix = true;
    return true;
}

// Arms the movie's callback at the record's time.
void arm(const movierec& r, moviestate* m) {
    m->armed = true;
    // Clearing due drops a firing that was still waiting for the earlier time.
    m->due = false;
    m->callbacktime = r.callbacktime;
}

// Sets one property and returns 0 or an error. value is filled only when a panorama word is
// answered with a result text; otherwise it stays empty, and funmovie relies on that.
SInt16 setproperty(call& k, movierec& r, moviestate* m, fred* value) {
    const SInt16 word = k.at().token;
    ++k.c;
    k.skipcomma();
    // The read-only words cannot be set, panoramas or not.
    switch (word) {
    // Tested before the panorama check, so a read-only panorama word gives errcantset and not a
    // text about panoramas.
    case tkduration: case tkisdone: case tkisqtvrmovie: case tkname: case tkcurrentnodename:
    case tkcurrentnodetype: case tkvishotspots: return errcantset;
    default: break;
    }
    if (needsvr(word)) {
        if (SInt16 item = vritem(r)) return skipanswer(k, item, value);
    }
    if (islocationword(word)) {
        // Starts from the present box, so that a word for one edge or corner has the remaining
        // sides to work from.
        Rect box = r.box;
        SInt32 used = 0;
        if (word == tkrect) {
            if (SInt16 err = getrect(k.path, k.atoms + k.c, k.text, k.vars, &used, &box)) return err;
        } else if (word == tktopleft || word == tktopright || word == tkbottomleft || word == tkbotright ||
                   word == tkloc) {
            SInt32 h = 0, v = 0;
            if (SInt16 err = getloc(k.path, k.atoms + k.c, k.text, k.vars, &used, &h, &v)) return err;
            makearect(UInt16(word), h, v, 0, &box);
        } else {
            SInt32 n = 0;
            // evallong moves the cursor itself, so used stays 0 here and the addition below
            // changes nothing; the other two branches need it.
            if (SInt16 err = evallong(k, &n)) return err;
            makearect(UInt16(word), 0, 0, n, &box);
        }
        k.c += used;
        return setbox(r, m, box);
    }
    bool b = false;
    switch (word) {
    case tkeditable:
        if (SInt16 err = evalbool(k, &b)) return err;
        m->editable = b;
        return 0;
    case tkplayeveryframe:
        if (SInt16 err = evalbool(k, &b)) return err;
        m->playeveryframe = b;
        return 0;
    case tklooping:
        if (SInt16 err = evalbool(k, &b)) return err;
        m->looping = b;
        return 0;
    case tkplayselection:
        if (SInt16 err = evalbool(k, &b)) return err;
        m->playselection = b;
        // The playing segment depends on this switch, so it is worked out again at once.
        applysegment(m);
        return 0;
    case tkshowbadge:
        if (SInt16 err = evalbool(k, &b)) return err;
        m->badge = b;
        return 0;
    case tkloopispalindrome:
        if (SInt16 err = evalbool(k, &b)) return err;
        // Back-and-forth play turns looping on as well; turning it off leaves looping on.
        if (b) m->looping = true;
        m->palindrome = b;
        return 0;
    case tkshowcontroller:
        if (SInt16 err = evalbool(k, &b)) return err;
        m->visible = b;
        if (b) drawmovie(m);
        else if (IsValidWindowPtr(m->window)) {
            // Hiding the controller redraws only the strip below the box where the bar was.
            const Rect bar{m->box.bottom, m->box.left, SInt16(m->box.bottom + kControllerHeight), m->box.right};
            InvalWindowRect(m->window, &bar);
        }
        return 0;
    case tkshowborder:
    case tkshowstepbuttons:
    case tkshowspeakerbutton: {
        if (SInt16 err = evalbool(k, &b)) return err;
        const UInt32 bit = word == tkshowborder ? 1 : word == tkshowstepbuttons ? 2 : 4;
        // Showing a part clears its bit: with flags 0, setting the step buttons to false gives 2,
        // and setting them to true gives 0 again.
        m->flags = b ? (m->flags & ~bit) : (m->flags | bit);
        drawmovie(m);
        return 0;
    }
    case tkvolume: {
        SInt32 n = 0;
        if (SInt16 err = evallong(k, &n)) return err;
        m->volume = SInt16(n & 0xFFF);
        if (m->rate) setmovierate(m, m->rate);  // the sound again at the new level
        return 0;
    }
    case tkplayrate: {
        tempfred v;
        if (SInt16 err = evalone(k, &v)) return err;
        double d = 0;
        if (SInt16 err = fredtodouble(&v.v, &d)) return err;
        // Turns the rate into Fixed: 1.5 becomes 98304. The clamp keeps the product within 32
        // bits, as 32767 times 65536 is 2147418112.
        setmovierate(m, Fixed(std::lround(std::clamp(d, -32768.0, 32767.0) * 65536.0)));
        drawmovie(m);
        return 0;
    }
    case tkplaysinbackground:
        if (SInt16 err = evalbool(k, &b)) return err;
        r.playsinbackground = b;
        writeback(r);
        return 0;
    case tkeditselection: {
        long start = 0, end = 0;
        if (SInt16 err = evaltime(k, &start)) return err;
        k.skipcomma();
        if (SInt16 err = evaltime(k, &end)) return err;
        // Both times are read before either is stored, so an error in the second leaves the old
        // selection. An end before the start gives a negative length, which applysegment takes as
        // no selection.
        m->selstart = start;
        m->selduration = end - start;
        applysegment(m);
        return 0;
    }
    case tkcurrenttime: {
        long time = 0;
        if (SInt16 err = evaltime(k, &time)) return err;
        // A time outside the movie is moved to its nearer end.
        setmovietime(m, std::clamp(time, 0L, m->duration));
        return 0;
    }
    case tkallowcallbacks:
        if (SInt16 err = evalbool(k, &b)) return err;
        // Setting the value it already has does nothing, so a callback that has fired is not armed
        // again this way.
        if (b == (r.allowcallbacks != 0)) return 0;
        if (b) {
            // A callback that is not 0 marks the movie as having one; setting the callback time
            // looks at it before arming.
            r.callback = r.movie;
            arm(r, m);
        } else {
            r.callback = 0;
            m->armed = m->due = false;
        }
        r.allowcallbacks = b;
        writeback(r);
        return 0;
    case tkcallbacktime: {
        long time = 0;
        if (SInt16 err = evaltime(k, &time)) return err;
        r.callbacktime = SInt32(time);
        // While callbacks are off the time is only recorded; allowing them later arms the callback
        // with it.
        if (r.callback) arm(r, m);
        writeback(r);
        return 0;
    }
    case tkclip: {
        tempfred v;
        if (SInt16 err = evalone(k, &v)) return err;
        SInt32 size = 0;
        const UInt8* bytes = fredbytes(&v.v, &size);
        // A region value is exactly eight bytes: the tag REGN and a four-byte region handle. The
        // size is tested first, so a shorter value is not read past its end.
        if (size != 8 || std::memcmp(bytes, "REGN", 4) != 0) return errsyntax;
        UInt32 id = 0;
        std::memcpy(&id, bytes + 4, 4);
        // The movie is clipped to the window again; the region handed over
        // is disposed of.
        if (m->clip) DisposeRgn(m->clip);
        m->clip = RgnHandle{};
        r.clip = Handle{};
        if (id && IsValidHandle(Handle(id))) DisposeRgn(RgnHandle(id));
        writeback(r);
        whole(m);
        return 0;
    }
    case tkrotation: {
        SInt32 n = 0;
        if (SInt16 err = evallong(k, &n)) return err;
        // The remainder keeps its sign: 450 becomes 90 and -90 stays -90.
        r.rotation = n % 360;
        // The rotation's matrix replaces that of a quad, so the quad's points are forgotten.
        std::memset(r.quad, 0, sizeof r.quad);
        rotationmatrix(m, r.rotation);
        writeback(r);
        whole(m);
        return 0;
    }
    case tkquad: {
        Handle points{};
        SInt32 used = 0;
        if (SInt16 err = getloclist(k.path, k.atoms + k.c, k.text, k.vars, &used, &points)) return err;
        k.c += used;
        const Size n = GetHandleSize(points) / Size(sizeof(Point));
        SInt16 quad[8] = {};
        // The points are copied out only when there are exactly four. The handle is disposed of
        // before the count is reported as an error, so neither path leaks it.
        if (n == 4) {
            const auto* p = reinterpret_cast<const Point*>(derefread(points));
            for (int i = 0; i < 4; ++i) {
                quad[2 * i] = p[i].h;
                quad[2 * i + 1] = p[i].v;
            }
        }
        DisposeHandle(points);
        if (n != 4) return errsyntax;
        // Eight zeros are the way to take the quad away and show the movie in its plain box again.
        const bool zero = std::all_of(quad, quad + 8, [](SInt16 q) { return q == 0; });
        if (zero) {
            m->hasmatrix = false;
            r.rotation = 0;
            std::memset(r.quad, 0, sizeof r.quad);
        } else if (quadmatrix(m, quad)) {
            // The points are recorded only when they could be mapped, so the record keeps matching
            // the matrix in use.
            std::memcpy(r.quad, quad, sizeof quad);
        }
        writeback(r);
        whole(m);
        return 0;
    }
    default: return errsyntax;
    }
}

// The picture at the movie's time: drawn into a picture of the box's size.
PicHandle moviepict(moviestate* m) {
    const Rect frame{0, 0, SInt16(m->box.bottom - m->box.top), SInt16(m->box.right - m->box.left)};
    const int w = m->reader ? m->reader->width() : 0, h = m->reader ? m->reader->height() : 0;
    GWorldPtr world{};
    if (NewGWorld(&world, 32, &frame, nullptr, nullptr, 0) != noErr) return PicHandle{};
    // Recording follows the current port, so the off-screen world must be the port before the
    // picture is opened.
    PortGuard guard(world);
    PicHandle pic = OpenPicture(&frame);
    // The frame is copied only when it holds exactly width times height pixels; without a decoded
    // frame the picture comes out with nothing drawn in it.
    if (w > 0 && h > 0 && m->frame.size() == size_t(w) * size_t(h)) {
        const Rect bounds{0, 0, SInt16(h), SInt16(w)};
        GWorldPtr source{};
        // Wraps the movie's own pixels without copying them, at four bytes a pixel. CopyBits then
        // scales them from the movie's size to the box's.
        if (NewGWorldFromPtr(&source, 32, &bounds, nullptr, nullptr, 0, reinterpret_cast<Ptr>(m->frame.data()),
                             w * 4) == noErr) {
            CopyBits(GetPortBitMapForCopyBits(source), GetPortBitMapForCopyBits(world), &bounds, &frame, srcCopy,
                     nullptr);
            DisposeGWorld(source);
        }
    }
    ClosePicture();
    DisposeGWorld(world);
    if (pic) QDSetPictureBounds(pic, &frame);
    return pic;
}

// The picture of the movie's current time on the clipboard, or with a path
// as a 'PICT' file there.
SInt16 copypicture(moviestate* m, const std::string* file) {
    PicHandle pic = moviepict(m);
    if (!pic) return errnomemory;
    if (file) {
        Size n = 0;
        const UInt8* bytes = derefreadsize(pic, &n);
        const SInt16 err = newimagefile(exportpath(*file, false), bytes, size_t(n), FOUR_CHAR_CODE("PICT"));
        // The picture is disposed of whether or not the file could be written, since bytes points
        // into it until then.
        KillPicture(pic);
        return err;
    }
    (void)ClearCurrentScrap();  // the scrap is cleared as far as it can be
    ScrapRef scrap{};
    (void)GetCurrentScrap(&scrap);  // the current scrap always answers
    // The scrap takes its own copy of the data, so the picture can be disposed of straight
    // afterwards.
    const OSStatus err = PutScrapFlavor(scrap, FOUR_CHAR_CODE("PICT"), 0, GetHandleSize(pic), derefread(pic));
    KillPicture(pic);
    return err == noErr ? 0 : errnomemory;
}

} // namespace

SInt16 funmovie(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    // Only the form with parentheses is accepted; "the movie" is refused.
    if (atoms[0].token == tkthe || atoms[1].token != tkleftparen) return errnoparen;
    // Reading starts at atom 2, past the function's name and the opening parenthesis.
    call k{path, atoms, text, vars, 2};
    SInt32 id = 0;
    if (SInt16 err = evallong(k, &id)) return err;
    if (k.at().token == tkcomma) ++k.c;
    const SInt16 index = findmovierec(UInt32(id));
    // The movie must have both a listed record and a live state; with either one missing the
    // reference is invalid. That is given as text and not as an error, and the remaining arguments
    // are skipped without being evaluated.
    moviestate* m = index >= 0 ? findmovie(UInt32(id)) : nullptr;
    if (!m) {
        if (SInt16 err = skiptoclose(k)) return err;
        *count = k.c + 1;
        return answertext("Invalid movie reference", value);
    }
    // r is a copy, so a change to it lasts only once it is put back.
    movierec r = getmovierec(index);
    const SInt16 verb = k.at().token;
    ++k.c;
    k.skipcomma();
    SInt16 err = 0;
    bool answered = false;
    switch (verb) {
    case tkget:
        err = getproperty(k, r, m, value);
        answered = true;
        break;
    case tkset: {
        // A separate value shows by its kind whether setting produced a text; an ordinary set
        // leaves it empty.
        fred answer{};
        err = setproperty(k, r, m, &answer);
        if (answer.kind) {
            *value = answer;
            answered = true;
        }
        break;
    }
    case tkstart:
        // A record without a rate of its own starts at 0x10000, which is 1.0.
        setmovierate(m, r.rate ? r.rate : 0x10000);
        drawmovie(m);
        break;
    case tkstop:
        setmovierate(m, 0);
        drawmovie(m);
        break;
    case tkidle: {
        // A zeroed event is a null event, which gives the controllers their idle time.
        EventRecord null{};
        (void)checkmovies(&null);
        break;
    }
    case tkremove:
        // While the movie's callback handler is running, its record is still in use, so removal
        // only marks it dead. Otherwise it is removed at once.
        if (r.busy) {
            r.dead = 1;
            putmovierec(index, r);
        } else {
            lowremove(&r);
        }
        break;
    case tkcopy:
        // A further argument is the path of a file; without one the picture goes to the clipboard.
        if (k.at().token != tkrightparen) {
            std::string file;
            if ((err = evaltext(k, &file)) != 0) break;
            err = copypicture(m, &file);
            break;
        }
        err = copypicture(m, nullptr);
        break;
    case tknudge:
    case tktrigger:
        if (SInt16 item = vritem(r)) {
            // skipanswer leaves the cursor on the closing parenthesis, so the check after the
            // switch passes.
            err = skipanswer(k, item, value);
            answered = err == 0;
        }
        break;
    default: return errsyntax;
    }
    if (err) {
        if (answered) disposfred(value);
        return err;
    }
    // The verb has already been carried out here, so a call with surplus arguments returns an
    // error although its property was set.
    if (k.at().token != tkrightparen) {
        if (answered) disposfred(value);
        return errnoclose;
    }
    *count = k.c + 1;
    // A verb without a result answers with empty text, so the call always has a value when it
    // succeeds.
    if (!answered) return textonewfred("", value);
    return 0;
}

// The time callback of a movie: sends "movieCallBack id,time" to the current
// card once the callback has fired. A handler may remove the movie: it stays
// listed (dead) until the next event pass.
void PmovieRTmoovcallback(UInt32 movie) {
    const SInt16 index = findmovierec(movie);
    if (index < 0) return;
    movierec r = getmovierec(index);
    // A movie whose window is gone, or is the message window, is marked dead and no message is
    // sent.
    if (!r.window || !IsValidWindowPtr(r.window) || r.window == mainglobals.msgwind) {
        r.dead = 1;
        putmovierec(index, r);
        return;
    }
    if (!r.allowcallbacks) return;
    moviestate* m = findmovie(movie);
    if (!m) return;
    r.busy = 1;
    // The busy mark must be in the list itself, because a remove in the handler reads the record
    // from there and not from this copy.
    putmovierec(index, r);
    char message[256];
    // For movie 12 the message is movieCallBack 12 and the time in quotes. The buffer of 256 bytes
    // leaves at most 255 characters, which the length byte can hold.
    std::snprintf(message, sizeof message, "movieCallBack %ld,\"%s\"", long(movie),
                  formatmovietime(m->time, scale).c_str());
    Str255 text;
    text[0] = UInt8(std::strlen(message));
    std::memcpy(text + 1, message, text[0]);
    (void)cardsend(text, 0, mainglobals.curwind.window);
    // The handler may have changed or removed the record.
    for (SInt16 i = 0; i < moviecount(); ++i) {
        // Looks the movie up again by its id, since the old index may now belong to another one.
        // Only busy is changed in a fresh copy, so whatever the handler set is kept, including a
        // dead mark.
        movierec again = getmovierec(i);
        if (again.movie != movie) continue;
        again.busy = 0;
        putmovierec(i, again);
        break;
    }
}
