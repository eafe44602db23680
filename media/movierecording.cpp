// Recording the card area of the current window as a movie, one frame per
// "record movie": 'rle ' frames at the time scale of 600, 40 units each
// (15 frames a second).
#include "media/movierecording.h"

#include "commands/mediacommands.h"
#include "commands/syscom.h"
#include "media/movies.h"
#include "files/filelayer.h"
#include "files/paths.h"
#include "foundation/callbacks.h"
#include "foundation/fred.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/texthand.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/movies/media.h"
#include "platform/quickdraw.h"
#include "render/compose.h"
#include "script/atom.h"
#include "script/eval.h"
#include "script/tokens.h"
#include "shell/mainglobals.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

bool movieopen = false;
Rect recordmovierect{};
std::unique_ptr<velmovies::writer> recording;
GWorldPtr movieworld{};
// The compressor's rate: the sample duration is 600 over its whole frames
// a second, a rate under one counting as one.
constexpr double framerate = 15.0;

bool atend(int token) { return token == tkendofline || token == tkendoftext; }

SInt16 result(SInt16 item) {
    if (!mainglobals.result) return 0;
    return stringtohand(resultstr(item), mainglobals.result) ? errnomemory : 0;
}

void emptyresult() {
    if (mainglobals.result) SetHandleSize(mainglobals.result, 0);
}

// The file named by the path, made when missing; its POSIX path, or empty.
std::string createfile(Handle name) {
    Str255 leaf{};
    SInt16 vref = 0;
    SInt32 dirid = 0;
    if (decomposepath(name, leaf, &vref, &dirid)) return {};
    FSRef ref;
    if (FSMakeFSRef(vref, dirid, leaf, &ref) != noErr) {
        FSSpec spec;
        if (fscreatefile(vref, dirid, leaf, FOUR_CHAR_CODE("MooV"), FOUR_CHAR_CODE("TVOD"), &spec, &ref) != noErr)
            return {};
    }
    UInt8 path[4096];
    if (FSRefMakePath(&ref, path, sizeof path) != noErr) return {};
    return reinterpret_cast<const char*>(path);
}

// A rectangle written as four expressions separated by commas, or one whose
// text holds the four items.
SInt16 readrect(hier* path, atom* a, const UInt8* text, Handle vars, SInt32* count, Rect* rect) {
    std::string items;
    SInt32 at = 0;
    for (int i = 0; i < 4; ++i) {
        fred value{};
        SInt32 used = 0;
        if (SInt16 err = expression(path, a + at, text, vars, &used, &value)) return err;
        Handle h{};
        const SInt16 err = fredtonewh(&value, &h);
        disposfred(&value);
        if (err) return err;
        if (i) items += ',';
        items.append(reinterpret_cast<const char*>(derefread(h)), size_t(GetHandleSize(h)));
        DisposeHandle(h);
        at += used;
        if (a[at].token != tkcomma) break;
        ++at;
    }
    *count = at;
    return textorect(items.c_str(), rect) ? 0 : errnocomma;
}

} // namespace

void cardinterior(Rect* interior) {
    if (auto proc = reinterpret_cast<void (*)(Rect*)>(getproc(345))) {
        proc(interior);
        return;
    }
    *interior = Rect{0, 0, 342, 512};
}

void drawcardarea(GWorldPtr world, const Rect& rect) {
    GrafPtr saved;
    GetPort(&saved);
    SetPort(world);
    // The card's coordinates: the rectangle's corner at the world's.
    SetOrigin(rect.left, rect.top);
    EraseRect(&rect);
    const SInt16 capturing = mainglobals.capturing;
    mainglobals.capturing = 1;
    backspot(0);
    mainglobals.capturing = capturing;
    SetOrigin(0, 0);
    SetPort(saved);
}

SInt16 openmovie(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    // atoms[0] is "movie".
    if (movieopen) return result(11);
    atom* a = atoms + 1;
    if (a->token == tkfile) ++a;
    fred value{};
    SInt32 used = 0;
    if (SInt16 err = expression(path, a, text, vars, &used, &value)) return err;
    Handle name{};
    const SInt16 converted = fredtonewh(&value, &name);
    disposfred(&value);
    if (converted) return converted;
    HandleGuard nameguard(name);
    a += used;
    Rect rect;
    cardinterior(&rect);
    while (!atend(a->token)) {
        if (a->token == tkat) {
            if (SInt16 err = readrect(path, a + 1, text, vars, &used, &rect)) return err;
            if (rect.right <= rect.left || rect.bottom <= rect.top) return erremptyrect;
            a += 1 + used;
        } else if (a->token == tkwith) {
            // The compression settings are the fixed ones: 'rle ' at 15 frames a second.
            if (a[1].token != tkdialog) return errnodialogword;
            a += 2;
        } else {
            return errsyntax;
        }
    }
    const std::string file = createfile(name);
    if (file.empty()) return result(10);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    recording = velmovies::writer::create(file, width, height);
    if (!recording) return errmoviesave;
    const Rect bounds{0, 0, SInt16(height), SInt16(width)};
    if (NewGWorld(&movieworld, 32, &bounds, nullptr, nullptr, 0) != noErr) {
        recording.reset();
        movieworld = GWorldPtr{};
        return errnomemory;
    }
    recordmovierect = rect;
    movieopen = true;
    emptyresult();
    return 0;
}

SInt16 recordmovie() {
    if (!movieopen) return result(4);
    drawcardarea(movieworld, recordmovierect);
    GrafPtr saved;
    GetPort(&saved);
    SetPort(movieworld);
    const int width = recordmovierect.right - recordmovierect.left;
    const int height = recordmovierect.bottom - recordmovierect.top;
    PixMapHandle pixmap = GetGWorldPixMap(movieworld);
    LockPixels(pixmap);
    const auto* base = reinterpret_cast<const UInt8*>(GetPixBaseAddr(pixmap));
    const SInt32 rowbytes = GetPixRowBytes(pixmap);
    std::vector<std::uint32_t> pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) std::memcpy(&pixels[size_t(y) * size_t(width)], base + y * rowbytes, size_t(width) * 4);
    UnlockPixels(pixmap);
    SetPort(saved);
    const long duration = 600 / std::max(1L, long(framerate));
    return recording->addframe(pixels.data(), duration) ? 0 : errnomemory;
}

SInt16 lowclosemovie(SInt16 finish) {
    SInt16 status = 0;
    if (recording && finish && !recording->finish()) status = errmoviemake;
    recording.reset();  // an unfinished recording is written as far as it got
    if (movieworld) DisposeGWorld(movieworld);
    movieworld = GWorldPtr{};
    movieopen = false;
    return status;
}

SInt16 closemovie(SInt16 report, atom* atoms) {
    // atoms[0] is "movie".
    if (!movieopen) return report ? result(4) : 0;
    atom* a = atoms + 1;
    if (a->token == tkfile) ++a;
    if (!atend(a->token)) return errextrawords;
    return lowclosemovie(1);
}

bool movierecording() { return movieopen; }

SInt16 comrecord(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    if (atoms[1].token != tkmovie) return recordother(path, atoms, text, vars);
    if (!atend(atoms[2].token)) return errextrawords;
    return recordmovie();
}

SInt16 closemovieforms(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    if (atoms[0].token == tkmovie) return closemovie(1, atoms);
    return closeanimation(path, atoms, text, vars);
}
