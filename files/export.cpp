// The export command: field text saved as documents, the card or the
// picture of a part as a picture, a PICT file, an image file or data, or on
// the clipboard, and a part's picture data as they are.
#include "files/export.h"

#include "card/cardwindow.h"
#include "card/fieldactivation.h"
#include "commands/mediacommands.h"
#include "commands/putting.h"
#include "commands/syscom.h"
#include "externals/pictures.h"
#include "files/filelayer.h"
#include "files/locate.h"
#include "files/paths.h"
#include "foundation/errors.h"
#include "foundation/fred.h"
#include "foundation/nomemory.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "platform/appearance.h"
#include "platform/atomicfile.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/textutils.h"
#include "properties/locations.h"
#include "properties/pictures.h"
#include "render/compose.h"
#include "render/controls.h"
#include "render/pictinfo.h"
#include "render/picturecache.h"
#include "render/rtftext.h"
#include "richtext/export.h"
#include "script/chunks.h"
#include "script/objread.h"
#include "script/operands.h"
#include "script/prefvalues.h"
#include "state/mainglobals.h"
#include "storage/recfields.h"
#include "storage/records.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string handletext(Handle h) {
    if (!h) return {};
    return std::string(reinterpret_cast<const char*>(derefread(h)), size_t(GetHandleSize(h)));
}

struct formatword {
    int token;
    UInt32 code;
};

// The text formats of the text form.
constexpr formatword textformats[] = {
    {tktext, FOUR_CHAR_CODE("TEXT")}, {tkutf8, FOUR_CHAR_CODE("UTF8")},   {tkutxt, FOUR_CHAR_CODE("utxt")},
    {tkrtf, FOUR_CHAR_CODE("RTF ")},  {tkrtfd, FOUR_CHAR_CODE("RTFD")},   {tkhtml, FOUR_CHAR_CODE("HTML")},
    {tkwebarchive, FOUR_CHAR_CODE("weba")}, {tkword_98, FOUR_CHAR_CODE("W8BN")}, {tkword_xml, FOUR_CHAR_CODE("DOCX")},
};

// The image formats of card targets.
constexpr formatword imageformats[] = {
    {tkbmp, FOUR_CHAR_CODE("BMPf")}, {tkjpeg, FOUR_CHAR_CODE("JPEG")}, {tkpng, FOUR_CHAR_CODE("PNGf")},
    {tkphotoshop, FOUR_CHAR_CODE("8BPS")}, {tktarga, FOUR_CHAR_CODE("TPIC")}, {tktiff, FOUR_CHAR_CODE("TIFF")},
    {tkqtif, FOUR_CHAR_CODE("qtif")}, {tkgif, FOUR_CHAR_CODE("GIFf")},
};

UInt32 lookup(const formatword* table, size_t n, int token) {
    for (size_t i = 0; i < n; ++i)
        if (table[i].token == token) return table[i].code;
    return 0;
}

SInt16 quality(int token) {
    switch (token) {
    case tkminimum: return 0;
    case tklow: return 256;
    case tknormal: return 512;
    case tkhigh: return 768;
    case tkmaximum: return 1023;
    case tklossless: return 1024;
    default: return -1;
    }
}

// The record of a field: the live one when the field is open or shown
// styled, else a temporary one (temporary set).
WEReference fieldrecord(objread& ref, bool* temporary) {
    *temporary = false;
    spot part{};
    if (!getspot(ref.partlist, ref.partindex, &part)) return WEReference();
    if (readisfield(&ref)) return mainglobals.fieldwe;
    if (WEReference live = getreadwerec(&ref)) return live;
    WEReference we;
    if (makeWE(&part, &we) == noErr && we) *temporary = true;
    return we;
}

// The text form after "text".
SInt16 exporttext(hier* path, atom* a, const UInt8* text, Handle vars) {
    if (a->token != tkof) return errnoof;
    ++a;
    objread ref{};
    SInt32 used = 0;
    if (SInt16 err = scanobj(path, a, text, vars, &used, &ref)) return err;
    a += used;
    spot part{};
    if (ref.kind != objpart || !getspot(ref.partlist, ref.partindex, &part)) {
        writeobj(&ref);
        return errnopart;
    }
    if (part.cls != 2) {
        writeobj(&ref);
        return errwrongfieldstyle;
    }
    SInt16 err = 0;
    UInt32 format = 0;
    std::string name;
    if (a->token != tkto) err = errnoto;
    else if (!(format = lookup(textformats, std::size(textformats), a[1].token))) err = errunsupportedformat;
    else if (a[2].token != tkfile) err = errnodataorfile;
    else err = exprname(path, a + 3, text, vars, &used, &name);
    if (!err && !atend(a[3 + used].token)) err = errextrawords;
    if (err) {
        writeobj(&ref);
        return err;
    }
    bool temporary = false;
    HiddenPen hidden;
    WEReference we = fieldrecord(ref, &temporary);
    writeobj(&ref);
    if (!we) return errnomemory;
    Handle pathtext{};
    if (PtrToHand(name.data(), &pathtext, Size(name.size())) != noErr) {
        if (temporary) disposeexportrecord(we);
        return errnomemory;
    }
    // A path that finds no folder is an error (186); what the save itself
    // answers is left in the result.
    SInt16 unfound = 0;
    (void)exportpath(name, true, &unfound);
    if (!unfound) (void)wewritefiletopath(we, pathtext, format, nullptr);
    DisposeHandle(pathtext);
    if (temporary) disposeexportrecord(we);
    return unfound ? errnofolder : 0;
}

// The words of a "to" or "as" target, each evaluated as a keyword.
struct target {
    UInt32 format = 0;  // an image format, or one of the words below
    int word = 0;       // tkfile, tkclipboard, tkpict, tkpdf, or the format's word
    SInt32 option = 0;
    bool withquality = false;
    std::string path;
};

SInt16 readtarget(hier* path, atom*& a, const UInt8* text, Handle vars, bool into, target* t) {
    for (;;) {
        SInt32 used = 0;
        const int w = getoken(path, a, text, vars, &used);
        if (w == tkcompressed || w == tkinterlaced) {
            t->option = 1;
            a += used;
            continue;
        }
        if (w == tkstandard) {
            a += used;
            continue;
        }
        a += used;
        t->word = w;
        if (into) {
            t->format = lookup(imageformats, std::size(imageformats), w);
            if (!t->format && w != tkpict && w != tkfile && w != tkpdf && w != tkclipboard) return errnodataorfile;
            break;
        }
        if (w == tkclipboard) return 0;
        if (w == tkfile) {
        } else if ((t->format = lookup(imageformats, std::size(imageformats), w))) {
            if (a->token != tkfile) return errnodataorfile;
            ++a;
        } else {
            return errnodataorfile;
        }
        if (SInt16 err = exprname(path, a, text, vars, &used, &t->path)) return err;
        a += used;
        t->option = 512;
        break;
    }
    if (a->token == tkwith) {
        SInt32 used = 0;
        const SInt16 q = quality(getoken(path, a + 1, text, vars, &used));
        if (q < 0) return errcantexportfile;
        t->option = q;
        a += 1 + used;
        if (a->token == tkquality) ++a;
    }
    return 0;
}

// The bytes put into the container destination resolved; the container is
// given back whatever happens.
SInt16 putdata(objread* dest, const UInt8* data, size_t size) {
    fred value{};
    Handle h{};
    if (PtrToHand(data, &h, Size(size)) != noErr) {
        releasecontainer(dest);
        return errnomemory;
    }
    SInt16 err = handtonewfred(h, &value);
    DisposeHandle(h);
    if (err) {
        releasecontainer(dest);
        return err;
    }
    return pututil(dest, &value, putinto);
}

// A container resolved for an export into a variable, given back on every
// way out that puts nothing into it.
class heldcontainer {
public:
    explicit heldcontainer(objread* r) : r_(r) {}
    ~heldcontainer() {
        if (held_) releasecontainer(r_);
    }
    heldcontainer(const heldcontainer&) = delete;
    heldcontainer& operator=(const heldcontainer&) = delete;
    void hold() { held_ = true; }
    // For putdata, which gives it back itself.
    objread* handover() {
        held_ = false;
        return r_;
    }

private:
    objread* r_;
    bool held_ = false;
};

// A world or a picture of the rectangle with draw() drawn into it: the
// rectangle erased first unless transparent. While a card is drawn the
// capture flags are raised and the capture rectangle set.
template <class Draw>
SInt16 drawnworld(GWorldPtr* world, const Rect& rect, SInt16 depth, bool transparent, bool card, PicHandle* picture,
                  Draw draw) {
    *world = GWorldPtr();
    if (EmptyRect(&rect)) return errnomemory;
    if (nomemory(std::int64_t(rect.right - rect.left) * (rect.bottom - rect.top) * depth / 8)) return errnomemory;
    if (NewGWorld(world, depth, &rect, CTabHandle{}, GDHandle{}, 0) != noErr) return errnomemory;
    PortGuard guard(*world);
    const SInt16 capturing = mainglobals.capturing;
    const Rect capturerect = mainglobals.capturerect;
    if (card) {
        mainglobals.capturing = 1;
        mainglobals.capturerect = rect;
    }
    if (picture) *picture = OpenPicture(&rect);
    ClipRect(&rect);
    PenNormal();
    ForeColor(blackColor);
    BackColor(whiteColor);
    if (card && !transparent) {
        // A card shows over its window's own background, as the window draws it.
        SetThemeBackground(getheme(&mainglobals.curwind), depth, true);
        myEraseRect(&rect, &mainglobals.curwind);
    } else if (!transparent) {
        EraseRect(&rect);
    }
    draw();
    if (picture) ClosePicture();
    mainglobals.capturing = capturing;
    mainglobals.capturerect = capturerect;
    return 0;
}

// A new picture of the rectangle recorded as drawnworld draws it; an empty
// rectangle records nothing. 0, or 37.
template <class Draw>
SInt16 recordpicture(PicHandle* picture, const Rect& rect, bool transparent, bool card, Draw draw) {
    *picture = PicHandle();
    if (EmptyRect(&rect)) return 0;
    GWorldPtr world{};
    SInt16 err = drawnworld(&world, rect, 32, transparent, card, picture, draw);
    if (world) DisposeGWorld(world);
    if (!err && !*picture) err = errnomemory;
    return err;
}

// The cached rendering of a part's picture drawn on the current port at
// its own place.
void drawcached(const pictbuffer& e) {
    if (e.kind == pictkindimage) {
        GrafPtr onto{};
        GetPort(&onto);
        CopyBits(GetPortBitMapForCopyBits(e.image.world), GetPortBitMapForCopyBits(onto), &e.image.bounds,
                 &e.image.bounds, srcCopy, RgnHandle{});
    } else if (e.picture) {
        DrawPicture(PicHandle(e.picture.id), &e.frame);
    }
}

// What a rendered export shows: the card, or the cached picture of a part.
struct rendering {
    const pictbuffer* cached = nullptr;  // null: the card
    bool transparent = false;
};

SInt16 renderworld(const rendering& r, const Rect& rect, GWorldPtr* world) {
    if (!r.cached) return cardtogworld(world, rect, 32, r.transparent);
    return drawnworld(world, rect, 32, false, false, nullptr, [&] { drawcached(*r.cached); });
}

SInt16 renderpicture(const rendering& r, const Rect& rect, PicHandle* picture) {
    if (!r.cached) return cardtopict(picture, rect, r.transparent);
    return recordpicture(picture, rect, r.transparent, false, [&] { drawcached(*r.cached); });
}

// The rendered form from its rectangle on: "from", the target, and the
// writing of the card or the part's picture.
SInt16 exportrendered(hier* path, atom* a, const UInt8* text, Handle vars, const rendering& r, Rect rect) {
    if (a->token == tkfrom) {
        SInt32 used = 0;
        if (SInt16 err = fromtorect(path, a + 1, text, vars, &used, &rect)) return err;
        a += 1 + used;
    }
    target t;
    objread dest{};
    heldcontainer held(&dest);
    bool into = false;
    if (a->token == tkinto) {
        into = true;
        SInt32 used = 0;
        if (SInt16 err = destination(path, a + 1, text, vars, &used, &dest, 1, 0)) return err;
        held.hold();
        a += 1 + used;
        if (dest.contkind != 1) return errsyntax;
        t.word = tkpict;
        if (a->token == tkas) {
            ++a;
            if (SInt16 err = readtarget(path, a, text, vars, true, &t)) return err;
        }
    } else if (a->token == tkto) {
        ++a;
        if (SInt16 err = readtarget(path, a, text, vars, false, &t)) return err;
    } else {
        return errnointoorto;
    }
    if (!atend(a->token)) return errextrawords;

    if (t.format) {
        GWorldPtr world{};
        if (SInt16 err = renderworld(r, rect, &world)) return err;
        std::vector<UInt8> bytes;
        SInt16 err = gworldtoimage(world, t.format, t.option, &bytes);
        DisposeGWorld(world);
        if (err) return err;
        if (into) return putdata(held.handover(), bytes.data(), bytes.size());
        // The image takes the place of a file there, as deleting it and
        // making it anew would, and has its format as type: 227 when no file
        // can be named by the path, 226 when it cannot be written.
        const std::string file = exportpath(t.path, false);
        if (file.empty()) return errfilesystem;
        return FSReplaceFile(file, bytes, t.format, 0) ? errimageexport : 0;
    }
    if (t.word != tkpict && t.word != tkfile && t.word != tkclipboard && (t.word != tkpdf || r.cached)) return 0;
    PicHandle picture{};
    if (SInt16 err = renderpicture(r, rect, &picture)) return err;
    Handle bytes = Handle(picture.id);
    SInt16 err = 0;
    if (t.word == tkclipboard) {
        err = pictoscrap(picture);
    } else if (into) {
        // As a picture, a file or a PDF alike, into a variable the picture data.
        err = putdata(held.handover(), derefread(bytes), size_t(GetHandleSize(bytes)));
    } else {
        err = newimagefile(exportpath(t.path, false), derefread(bytes), size_t(GetHandleSize(bytes)),
                           FOUR_CHAR_CODE("PICT"));
    }
    KillPicture(picture);
    return err;
}

bool pictureword(int token) { return token == tkpict || token == tkpictdata; }

// "of PART" after a picture word: the part, which must hold a picture. The
// reference is taken (released by the caller) whatever the result.
SInt16 picturepart(hier* path, atom*& a, const UInt8* text, Handle vars, objread* ref, spot* part) {
    if (a->token != tkof) return errnoof;
    ++a;
    SInt32 used = 0;
    if (SInt16 err = scanobj(path, a, text, vars, &used, ref)) return err;
    a += used;
    if (ref->kind != objpart || !getspot(ref->partlist, ref->partindex, part)) return errnopart;
    if (!props::takespicture(*part, true)) return errnopicturestyle;
    return 0;
}

// The whole file at a path, read without waiting and no further than its
// size at the open: 183 when it is not there or is no plain file (a named
// pipe, a device, a folder), 37 without memory for twice its size, 227 for
// any other failure.
SInt16 readwhole(const std::string& file, std::vector<UInt8>* out) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (!ec && nomemory(std::int64_t(size) * 2)) return errnomemory;
    switch (FSReadPlainFile(file, std::size_t(0x7FFFFFFF), out)) {  // what a handle holds
    case noErr: return 0;
    case fnfErr:
    case dirNFErr:
    case notAFileErr: return errcantreadfile;
    case memFullErr:
    case fsDataTooBigErr: return errnomemory;
    default: return errfilesystem;
    }
}

bool pictextension(Handle path) {
    Str255 extension;
    typefromurlh(path, extension);
    if (extension[0] != 4) return false;
    for (int i = 0; i < 4; ++i)
        if (std::tolower(extension[1 + i]) != "pict"[i]) return false;
    return true;
}

// The raw form after "raw": the part's picture data as they are stored, or
// the bytes of its picture file, to the clipboard, a file or a variable.
SInt16 exportraw(hier* path, atom* a, const UInt8* text, Handle vars) {
    if (!pictureword(a->token)) return errsyntax;
    ++a;
    objread ref{};
    spot part{};
    SInt16 err = picturepart(path, a, text, vars, &ref, &part);
    if (!err && a->token != tkinto && a->token != tkto) err = errnointoorto;
    if (err) {
        writeobj(&ref);
        return err;
    }
    const bool into = a->token == tkinto;
    ++a;
    Handle alts = part.alts;
    std::vector<UInt8> filebytes;
    bool fromfile = false;
    Handle stored{};
    UInt32 type = FOUR_CHAR_CODE("PICT");
    if (alts && getStorageMode(alts) == 0) {
        stored = GetPictDataHandle(alts);
    } else {
        Handle file = alts ? GetPictPathHandle(alts) : Handle();
        if (!file) err = errnopictres;
        else {
            if (!pictextension(file)) type = 0;
            if (!into && a->token == tkfile) {
                err = readwhole(exportpath(handletext(file), false), &filebytes);
                fromfile = !err;
            }
        }
    }
    PicHandle copy{};
    if (!err && !stored && !fromfile) err = getpdpict(&part, &copy);
    writeobj(&ref);
    if (err) return err;
    HandleGuard owned(Handle(copy.id));
    const Handle data = stored ? stored : Handle(copy.id);
    if (!fromfile && !data) return errnopictres;
    const UInt8* bytes = fromfile ? filebytes.data() : derefread(data);
    const size_t size = fromfile ? filebytes.size() : size_t(GetHandleSize(data));

    if (into) {
        objread dest{};
        SInt32 used = 0;
        if ((err = destination(path, a, text, vars, &used, &dest, 1, 0))) return err;
        heldcontainer held(&dest);
        held.hold();
        if (dest.contkind != 1) return errsyntax;
        if (!atend(a[used].token)) return errextrawords;
        return putdata(held.handover(), bytes, size);
    }
    if (a->token == tkclipboard) {
        if (!atend(a[1].token)) return errextrawords;
        return pictoscrap(PicHandle(data.id));
    }
    if (pictureword(a->token)) ++a;
    if (a->token != tkfile) return errnodataorfile;
    std::string name;
    SInt32 used = 0;
    if ((err = exprname(path, a + 1, text, vars, &used, &name))) return err;
    if (!atend(a[1 + used].token)) return errextrawords;
    // A copied picture file has its header already.
    return newimagefile(exportpath(name, false), bytes, size, fromfile ? 0 : type);
}

} // namespace

SInt16 fromtorect(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, Rect* rect) {
    SInt32 used = 0, h1 = 0, v1 = 0, h2 = 0, v2 = 0;
    if (SInt16 err = getloc(path, atoms, text, vars, &used, &h1, &v1)) return err;
    SInt32 at = used;
    if (atoms[at].token != tkto) return errnoto;
    if (SInt16 err = getloc(path, atoms + at + 1, text, vars, &used, &h2, &v2)) return err;
    at += 1 + used;
    const Rect spanned{SInt16(std::min(v1, v2)), SInt16(std::min(h1, h2)), SInt16(std::max(v1, v2)),
                       SInt16(std::max(h1, h2))};
    Rect cut{};
    if (!SectRect(&spanned, rect, &cut)) return erremptyrect;
    *rect = cut;
    *count = at;
    return 0;
}

std::string exportpath(const std::string& macroman, bool desktop, SInt16* failure) {
    SInt16 unused = 0;
    SInt16& err = failure ? *failure : unused;
    err = errfilesystem;
    const std::string name = macroman.substr(0, macroman.find('\0'));
    HandleGuard h;
    if (ptrtonewh(name.data(), SInt32(name.size()), h.out())) return {};
    if (desktop && !handispath(h.get())) {
        // A name alone is a file of the desktop folder the player chose at
        // start (another folder of the user's when there is no desktop).
        if (name.empty() || name.size() > 255) return {};
        Str255 leaf;
        leaf[0] = UInt8(name.size());
        std::memcpy(leaf + 1, name.data(), name.size());
        std::string path;
        if (fsitempath(mainglobals.desktopvol, mainglobals.desktopdir, leaf, &path) != noErr) return {};
        err = 0;
        return path;
    }
    // The file's folder must be there.
    Str255 leaf;
    SInt16 vref = 0;
    SInt32 dirid = 0;
    if ((err = decomposepath(h.get(), leaf, &vref, &dirid))) return {};
    std::string path = scriptposixpath(h.get());
    if (path.empty()) err = errfilesystem;
    return path;
}

SInt16 wewritefiletopath(WEReference we, Handle path, UInt32 format, const char*) {
    const std::string file = exportpath(handletext(path), true);
    const SInt16 err = FSWESave(0, -1, file, format, 0, we);
    if (err) (void)resultfilesystemerr(err);
    return 0;
}

SInt16 cardtopict(PicHandle* picture, const Rect& rect, bool transparent) {
    return recordpicture(picture, rect, transparent, true, [] { backspot(0); });
}

SInt16 cardtogworld(GWorldPtr* world, const Rect& rect, SInt16 depth, bool transparent) {
    return drawnworld(world, rect, depth, transparent, true, nullptr, [] { backspot(0); });
}

SInt16 getpdpict(const spot* part, PicHandle* picture) {
    *picture = PicHandle();
    const Handle alts = part->alts;
    if (!alts) return 0;
    if (getStorageMode(alts) == 0) {
        Handle data = GetPictDataHandle(alts);
        if (data && HandToHand(&data) == noErr) *picture = PicHandle(data.id);
        return 0;
    }
    Handle file = GetPictPathHandle(alts);
    if (!file) return 0;
    SInt16 err = getpicturepath(file, picture);
    if (err == errnotpict) {
        err = importimage(file, picture);
        if (!err && !*picture) err = errnotpict;
        if (err && mainglobals.result) (void)stringtohand(resultstr(resultnopicture), mainglobals.result);
    }
    return err;
}

SInt16 comexport(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    atom* a = atoms + 1;
    if (a->token == tkthe) ++a;
    if (a->token == tktext) return exporttext(path, a + 1, text, vars);
    if (a->token == tkraw) return exportraw(path, a + 1, text, vars);
    bool transparent = false;
    if (a->token == tktransparent) {
        transparent = true;
        ++a;
    }
    rendering r;
    r.transparent = transparent;
    if (a->token == tkcard) {
        const Point size = backgroundsize(mainglobals.curwind);
        return exportrendered(path, a + 1, text, vars, r, Rect{0, 0, size.v, size.h});
    }
    if (!pictureword(a->token)) return errcantmakepicture;
    ++a;
    objread ref{};
    spot part{};
    SInt16 err = picturepart(path, a, text, vars, &ref, &part);
    pictbuffer cached{};
    if (!err && getcachepicture(&part, &cached)) {
        r.cached = &cached;
        err = exportrendered(path, a, text, vars, r, GetImageRect(part.alts));
    }
    writeobj(&ref);
    return err;
}
