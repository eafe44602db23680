/*
 * Finds picture files by name in a list of candidate folders and turns them into new pictures for
 * the caller. getpicture takes the first folder that holds the name and reads either the file's
 * data or one of its 'PICT' resources. lowimportimage resolves a path or a plain name to one file,
 * reads it directly when its type is 'PICT', and hands it to a graphics importer otherwise; the
 * other importing calls only prepare their argument for these two. Each route clears the result
 * first and straightens the frame after a success, so an error comes with a null picture. The text
 * and geometry helpers at the end stand alone.
 */
#include "externals/pictures.h"

#include "files/filelayer.h"
#include "files/paths.h"
#include "foundation/errors.h"
#include "foundation/nomemory.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/movies.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "shell/project.h"
#include "state/mainglobals.h"
#include "storage/star.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// A folder to search. The pair {0, 0} is added where the name itself is to be tried as a full
// path.
struct place {
    SInt16 vref;
    SInt32 dirid;
};

constexpr Size pictheader = 512;
// Headroom added to a picture's size in the memory tests, so that a load is refused while some
// memory is still left.
constexpr std::int64_t pictslack = 40000;

// Whether the name is a file in the folder; its type when it is.
bool fileat(ConstStr255Param name, const place& where, OSType* type) {
    bool locked = false;
    OSType t = 0, creator = 0;
    // Any result but 1 counts as not found, and the callers then go on to their next folder.
    if (fsiteminfo(where.vref, where.dirid, name, &locked, &t, &creator) != 1) return false;
    if (type) *type = t;
    return true;
}

void addplace(std::vector<place>& places, SInt16 vref, SInt32 dirid) { places.push_back({vref, dirid}); }

// Reads the picture data after the 512-byte header of a picture file:
// 123 when nothing follows the header, 37 when memory is short, 183 when
// the file cannot be read.
SInt16 readpictfile(ConstStr255Param name, const place& where, PicHandle* out) {
    std::string path;
    if (fsitempath(where.vref, where.dirid, name, &path) != noErr) return errcantreadfile;
    OSErr err = noErr;
    const int fd = FSOpenPlainFile(path, O_RDONLY, &err);
    FILE* f = fd < 0 ? nullptr : ::fdopen(fd, "rb");
    if (!f) {
        // fdopen takes over the descriptor only when it succeeds; after a failure it must be
        // closed here. Once it has succeeded, fclose closes both.
        if (fd >= 0) ::close(fd);
        return errcantreadfile;
    }
    struct stat st{};
    if (::fstat(fileno(f), &st) != 0) {
        std::fclose(f);
        return errcantreadfile;
    }
    // The sum is done in 64 bits. A file of 2512 bytes leaves 2000 bytes of picture; one of 512
    // bytes or fewer gives zero or less and is refused below.
    const std::int64_t size = std::int64_t(st.st_size) - pictheader;
    // The upper bound keeps size plus the slack within a signed 32-bit number, so the cast to Size
    // below cannot cut it off.
    if (size <= 0 || size > 0x7FFFFFFF - pictslack) {
        std::fclose(f);
        return errnotpict;
    }
    if (nomemory(size + pictslack)) {
        std::fclose(f);
        return errnomemory;
    }
    Handle h = NewHandle(Size(size));
    if (!h) {
        std::fclose(f);
        return errnomemory;
    }
    // A short read is a failure too: a file that shrank after fstat must not yield a handle whose
    // end was never filled.
    const bool ok = std::fseek(f, pictheader, SEEK_SET) == 0 &&
                    std::fread(deref(h), 1, std::size_t(size), f) == std::size_t(size);
    std::fclose(f);
    if (!ok) {
        DisposeHandle(h);
        return errcantreadfile;
    }
    *out = PicHandle(h);
    return 0;
}

// A picture's frame with its top and left the smaller of each pair.
void normaliseframe(PicHandle picture) {
    // A picture starts with a 2-byte size and the 8-byte frame; with fewer than these ten bytes
    // there is no frame to read or write.
    if (!picture || GetHandleSize(Handle(picture)) < 10) return;
    Rect frame;
    QDGetPictureBounds(picture, &frame);
    if (frame.bottom < frame.top) frame.top = frame.bottom;
    if (frame.right < frame.left) frame.left = frame.right;
    QDSetPictureBounds(picture, &frame);
}

// The 'PICT' resource of a file found in the folder, by name when the name
// is not empty, else by number.
SInt16 readpictresource(ConstStr255Param name, const place& where, ConstStr255Param resname, SInt16 resid,
                        PicHandle* out) {
    const SInt16 saved = CurResFile();
    // Comparing the count before and after the open tells whether the open added a file. One that
    // was open already belongs to someone else and is left open by close below.
    const SInt16 files = CountResFiles();
    SInt16 refnum = -1;
    // With loading off, the lookup gives a handle without reading the data, so the size can be
    // tested before memory is spent. The switch is global: it has to be turned on again on every
    // way out, the failed open included.
    SetResLoad(false);
    const SInt16 opened = fspopenresfile(where.vref, where.dirid, name, 1 /* read */, &refnum);
    if (opened) {
        SetResLoad(true);
        return errnopictres;
    }
    UseResFile(refnum);
    const bool ours = CountResFiles() != files;
    // Needed on each return from here on: it puts back the resource file that was current before
    // the call.
    auto close = [&] {
        if (ours) CloseResFile(refnum);
        UseResFile(saved);
    };
    // The Get1 calls search the current resource file only, which is why UseResFile comes first.
    // Otherwise a 'PICT' of the same number in another open file could be taken.
    Handle h = resname && resname[0] ? Get1NamedResource(FOUR_CHAR_CODE("PICT"), resname)
                                     : Get1Resource(FOUR_CHAR_CODE("PICT"), resid);
    SetResLoad(true);
    if (!h) {
        close();
        return errnopictres;
    }
    if (nomemory(std::int64_t(GetResourceSizeOnDisk(h)) + pictslack)) {
        close();
        return errnomemory;
    }
    // The order matters: the data is loaded while the file is open, then the handle is detached,
    // because closing a resource file releases the resources still attached to it.
    LoadResource(h);
    DetachResource(h);
    close();
    *out = PicHandle(h);
    return 0;
}

} // namespace

// The first folder that has a file of this name decides. If that file is of the wrong type or
// cannot be read, its error is returned and the later folders are not tried.
SInt16 getpicture(ConstStr255Param name, SInt16 vref, SInt32 dirid, SInt16 resflag, ConstStr255Param resname,
                  SInt16 resid, PicHandle* out) {
    *out = PicHandle();
    std::vector<place> places;
    addplace(places, vref, dirid);
    addplace(places, mainglobals.appvol, mainglobals.appdir);
    addplace(places, mainglobals.defvol, mainglobals.defdir);
    addplace(places, mainglobals.picsvol, mainglobals.picsdir);
    if (!standalone()) addplace(places, 0, 0);
    for (const place& where : places) {
        OSType type = 0;
        if (!fileat(name, where, &type)) continue;
        SInt16 err;
        if (resflag) {
            err = readpictresource(name, where, resname, resid, out);
        } else {
            // The type matters only when the file's data is read; a file opened for its resources
            // may have any type.
            if (type != FOUR_CHAR_CODE("PICT")) return errnotpict;
            err = readpictfile(name, where, out);
        }
        if (err) return err;
        normaliseframe(*out);
        return 0;
    }
    return resflag ? errnopictres : errnotpict;
}

SInt16 lowimportimage(Handle name, PicHandle* out) {
    *out = PicHandle();
    if (!name) return errcantreadfile;
    Str255 leaf;
    place found{0, 0};
    if (handispath(name)) {
        if (decomposepath(name, leaf, &found.vref, &found.dirid)) return errcantreadfile;
        if (!fileat(leaf, found, nullptr)) return errcantreadfile;
    } else {
        const Size n = GetHandleSize(name);
        // The name must fit a Str255, whose length byte ends at 255.
        if (n <= 0 || n > 255) return errcantreadfile;
        leaf[0] = UInt8(n);
        std::memcpy(leaf + 1, derefread(name), std::size_t(n));
        std::vector<place> places;
        // Without a current project this folder is simply left out.
        if (const starfile* p = mainglobals.curwind.proj) addplace(places, p->vrefnum, p->parentdirid);
        if (standalone()) addplace(places, mainglobals.appvol, mainglobals.appdir);
        else addplace(places, 0, 0);
        addplace(places, mainglobals.defvol, mainglobals.defdir);
        addplace(places, mainglobals.picsvol, mainglobals.picsdir);
        bool any = false;
        for (const place& where : places)
            if (fileat(leaf, where, nullptr)) {
                found = where;
                any = true;
                break;
            }
        if (!any) return errcantreadfile;
    }
    OSType type = 0;
    (void)fileat(leaf, found, &type);
    if (type == FOUR_CHAR_CODE("PICT")) {
        const SInt16 err = readpictfile(leaf, found, out);
        if (!err) normaliseframe(*out);
        return err;
    }
    FSSpec spec;
    if (FSMakeFSSpec(found.vref, found.dirid, leaf, &spec) != noErr) return errcantreadfile;
    GraphicsImportComponent ci{};
    // From here on the importer must be closed, so the steps below record their error in err
    // instead of returning.
    if (GetGraphicsImporterForFile(&spec, &ci) != noErr || !ci) return errunsupportedformat;
    SInt16 err = 0;
    ImageDescription description;
    Boolean valid = false;
    // The description comes first because both the exception for two formats and the memory
    // estimate below use it.
    if (GraphicsImportGetImageDescription(ci, &description) != noErr) {
        err = errunsupportedformat;
    } else if (const OSErr v = GraphicsImportValidate(ci, &valid); v == memFullErr) {
        err = errnomemory;
    } else if (v == badComponentSelector &&
               (description.cType == FOUR_CHAR_CODE("PNTG") || description.cType == FOUR_CHAR_CODE("tga "))) {
        // Those importers check nothing before reading.
    } else if (v != noErr || !valid) {
        err = errcantimport;
    }
    // The estimate is the unpacked image: 1000 by 800 pixels at 32 bits are 3200000 bytes. The
    // first factor is widened so that the product is made in 64 bits.
    if (!err && nomemory(std::int64_t(description.width) * description.height * description.depth / 8))
        err = errnomemory;
    if (!err) {
        if (const OSErr e = GraphicsImportGetAsPicture(ci, out); e == memFullErr) err = errnomemory;
        else if (e != noErr) err = errcantimport;
    }
    CloseComponent(ci);
    if (err) {
        // A picture that came along with an error is released here, since the caller sees only the
        // error code and a null result.
        if (*out) KillPicture(*out);
        *out = PicHandle();
        return err;
    }
    normaliseframe(*out);
    return 0;
}

SInt16 importimage(Handle path, PicHandle* out) { return lowimportimage(path, out); }

SInt16 importimageshort(ConstStr255Param name, PicHandle* out) {
    Handle h = nullptr;
    // Copies the characters without the length byte into a temporary handle, the form
    // lowimportimage takes; the handle is disposed of whatever the import returns.
    if (PtrToHand(name + 1, &h, name[0]) != noErr) {
        *out = PicHandle();
        return errnomemory;
    }
    const SInt16 err = lowimportimage(h, out);
    DisposeHandle(h);
    return err;
}

SInt16 getpicturepath(Handle path, PicHandle* out) {
    *out = PicHandle();
    Str255 name;
    SInt16 vref = 0;
    SInt32 dirid = 0;
    if (SInt16 err = decomposepath(path, name, &vref, &dirid)) return err;
    // Only the path's folder is specific to this call: when the file is not there, getpicture
    // looks for the same leaf name in its other folders, so the picture may come from elsewhere.
    return getpicture(name, vref, dirid, 0, nullptr, 0, out);
}

void typefromurl(ConstStr255Param text, StringPtr extension) {
    extension[0] = 0;
    const int n = text[0];
    // Searches backwards, so the last dot wins. In "photo.png" the dot is character 6 of 9, which
    // leaves a length of 3.
    for (int i = n; i >= 1; --i)
        if (text[i] == '.') {
            const int length = n - i;
            extension[0] = UInt8(length);
            std::memcpy(extension + 1, text + i + 1, std::size_t(length));
            return;
        }
}

void typefromurlh(Handle text, StringPtr extension) {
    extension[0] = 0;
    if (!text) return;
    const Size n = GetHandleSize(text);
    const UInt8* p = derefread(text);
    // The first character is never taken for the dot: a name such as
    // ".profile" has no extension.
    for (Size i = n - 1; i >= 1; --i)
        if (p[i] == '.') {
            // Offsets start at 0 here, hence the extra 1: "a.jpeg" has 6 bytes with its dot at 1,
            // which gives 4. A handle can be longer than a Str255, so the length is capped at 255.
            const Size length = std::min<Size>(n - 1 - i, 255);
            extension[0] = UInt8(length);
            std::memcpy(extension + 1, p + i + 1, std::size_t(length));
            return;
        }
}

const UInt8* strnchr(const UInt8* buffer, UInt8 byte, SInt32 n) {
    // The length bounds the search, not a zero byte, so zeros in the buffer are passed over like
    // other bytes.
    if (!buffer || n < 1) return nullptr;
    return static_cast<const UInt8*>(std::memchr(buffer, byte, std::size_t(n)));
}

void myreplacechar(UInt8* buffer, SInt32 n, UInt8 byte, UInt8 replacement) {
    for (SInt32 i = 0; buffer && i < n; ++i)
        if (buffer[i] == byte) buffer[i] = replacement;
}

void rectoloc(const Rect* r, Point* out) {
    // Half the extent is added to the left edge: 3 and 8 give 3 + 2 = 5. The difference is made in
    // int, so it cannot overflow 16 bits.
    out->h = SInt16(r->left + ((r->right - r->left) >> 1));
    out->v = SInt16(r->top + ((r->bottom - r->top) >> 1));
}
