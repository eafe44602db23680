// Recording the card area of the current window as a movie, one frame per
// "record movie": 'rle ' frames at the time scale of 600, 40 units each at
// 15 frames a second, or as the settings dialog ("with dialog") chose.
#include "media/movierecording.h"

#include "commands/mediacommands.h"
#include "commands/syscom.h"
#include "files/dialogs.h"
#include "files/export.h"
#include "files/filelayer.h"
#include "files/paths.h"
#include "foundation/atom.h"
#include "foundation/callbacks.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/fred.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "media/movies.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/movies/media.h"
#include "platform/quickdraw.h"
#include "platform/screen.h"
#include "script/eval.h"
#include "script/operands.h"
#include "state/mainglobals.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

bool movieopen = false;
Rect recordmovierect{};
std::unique_ptr<velmovies::writer> recording;
GWorldPtr movieworld{};
// The compressor's rate, 15 frames a second unless the settings dialog
// chose another: the sample duration is 600 over its whole frames a second,
// a rate under one counting as one.
constexpr double defaultrate = 15.0;
double framerate = defaultrate;

// The compression settings dialog and its items.
constexpr SInt16 settingsdialog = 1301;
enum : SInt16 { settingsok = 1, settingscancel = 2, settingsrate = 4, settingspreview = 5 };
GWorldPtr preview{};  // the card area shown while the dialog is up
Rect previewrect{};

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
    if (SInt16 err = expritems(path, a, text, vars, count, 4, &items)) return err;
    return textorect(items.c_str(), rect) ? 0 : errnocomma;
}

} // namespace

void cardinterior(Rect* interior) {
    if (auto proc = procof<callbacks::cardinterior>()) {
        proc(interior);
        return;
    }
    *interior = Rect{0, 0, 342, 512};
}

SInt16 drawcardarea(GWorldPtr world, const Rect& rect) {
    // The card is drawn as an exported card is, in a world over the
    // rectangle with the capture state raised over it, and copied from there.
    GWorldPtr card{};
    if (SInt16 err = cardtogworld(&card, rect, 32, false)) return err;
    Rect bounds;
    GetPortBounds(world, &bounds);
    {
        PortGuard guard(world);
        ForeColor(blackColor);
        BackColor(whiteColor);
        CopyBits(GetPortBitMapForCopyBits(card), GetPortBitMapForCopyBits(world), &rect, &bounds, srcCopy, RgnHandle{});
    }
    DisposeGWorld(card);
    return 0;
}

namespace {

// The card area recorded, scaled into the preview item with its proportions.
void drawpreview(DialogRef dialog, SInt16 item) {
    DialogItemType type;
    ControlRef control;
    Rect box;
    GetDialogItem(dialog, item, &type, &control, &box);
    EraseRect(&box);
    FrameRect(&box);
    if (!preview) return;
    InsetRect(&box, 1, 1);
    const long width = previewrect.right - previewrect.left, height = previewrect.bottom - previewrect.top;
    const long boxwidth = box.right - box.left, boxheight = box.bottom - box.top;
    if (width <= 0 || height <= 0 || boxwidth <= 0 || boxheight <= 0) return;
    Rect to = box;
    if (width * boxheight > height * boxwidth) {
        const SInt16 h = SInt16(std::max(1L, height * boxwidth / width));
        to.top = SInt16(box.top + (boxheight - h) / 2);
        to.bottom = SInt16(to.top + h);
    } else {
        const SInt16 w = SInt16(std::max(1L, width * boxheight / height));
        to.left = SInt16(box.left + (boxwidth - w) / 2);
        to.right = SInt16(to.left + w);
    }
    const Rect from{0, 0, SInt16(height), SInt16(width)};
    ForeColor(blackColor);
    BackColor(whiteColor);
    CopyBits(GetPortBitMapForCopyBits(preview), GetPortBitMapForCopyBits(GetDialogPort(dialog)), &from, &to, srcCopy,
             RgnHandle{});
}

// The compression settings of a recording over rect: true with the frame
// rate chosen, false when the dialog was cancelled (or could not be shown).
// A rate that is no positive number leaves it as it was.
bool asksettings(const Rect& rect) {
    DialogRef dialog = GetNewDialog(settingsdialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return false;
    const Rect bounds{0, 0, SInt16(rect.bottom - rect.top), SInt16(rect.right - rect.left)};
    if (NewGWorld(&preview, 32, &bounds, nullptr, nullptr, 0) == noErr && preview) {
        previewrect = rect;
        (void)drawcardarea(preview, rect);  // a preview that cannot be drawn stays white
    } else {
        preview = GWorldPtr{};
    }
    DialogItemType type;
    ControlRef control;
    Rect box;
    GetDialogItem(dialog, settingspreview, &type, &control, &box);
    SetDialogItem(dialog, settingspreview, kUserDialogItem, drawpreview, &box);
    (void)SetDialogDefaultItem(dialog, settingsok);
    (void)SetDialogCancelItem(dialog, settingscancel);
    char rate[32];
    std::snprintf(rate, sizeof rate, "%g", framerate);
    SetDialogItemString(dialog, settingsrate, rate);
    SelectDialogItemText(dialog, settingsrate, 0, 32767);
    InitCursor();
    ShowWindow(GetDialogWindow(dialog));
    SelectWindow(GetDialogWindow(dialog));
    SInt16 item = 0;
    do MovableModalDialog(dialog, PdialogMPstdialog, &item);
    while (item != settingsok && item != settingscancel && item != 0 && IsValidDialog(dialog));
    const std::string typed = IsValidDialog(dialog) ? GetDialogItemString(dialog, settingsrate) : std::string();
    if (IsValidDialog(dialog)) DisposeDialog(dialog);
    if (preview) DisposeGWorld(preview);
    preview = GWorldPtr{};
    if (item != settingsok) return false;
    char* end = nullptr;
    const double chosen = std::strtod(typed.c_str(), &end);
    if (end != typed.c_str() && chosen > 0 && chosen < 1000) framerate = chosen;
    return true;
}

} // namespace

SInt16 openmovie(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    // atoms[0] is "movie".
    if (!moviesavailable()) return putresulttext(36);
    if (movieopen) return putresulttext(11);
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
    bool dialog = false;
    while (!atend(a->token)) {
        if (a->token == tkat) {
            if (SInt16 err = readrect(path, a + 1, text, vars, &used, &rect)) return err;
            if (rect.right <= rect.left || rect.bottom <= rect.top) return erremptyrect;
            a += 1 + used;
        } else if (a->token == tkwith) {
            if (a[1].token != tkdialog) return errnodialogword;
            dialog = true;
            a += 2;
        } else {
            return errsyntax;
        }
    }
    // Every recording starts from the compressor's own settings.
    framerate = defaultrate;
    if (dialog && !asksettings(rect)) return putresulttext(1);
    const std::string file = createfile(name);
    if (file.empty()) return putresulttext(10);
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
    if (!moviesavailable()) return putresulttext(36);
    if (!movieopen) return putresulttext(4);
    if (SInt16 err = drawcardarea(movieworld, recordmovierect)) return err;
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
    if (report && !moviesavailable()) return putresulttext(36);
    if (!movieopen) return report ? putresulttext(4) : 0;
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
