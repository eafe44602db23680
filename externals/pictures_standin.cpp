// Stand-in: the picture readers of the external services replace this; it reads the named file alone (not the other folders the player searches) and imports through the image readers of the platform.
#include "externals/pictures.h"

#include "files/paths.h"
#include "foundation/errors.h"
#include "platform/images.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/standins.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Appends the whole file to out in blocks of 64 KB. After a failed read out may hold the part that
// did arrive, so it counts only when the result is true.
bool readfile(const char* path, std::vector<UInt8>& out) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    UInt8 buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.insert(out.end(), buffer, buffer + n);
    // fread gives 0 both at the end of the file and after an error; ferror tells the two apart.
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// The UTF-8 POSIX path of a name in a folder.
bool posixpath(ConstStr255Param name, SInt16 vref, SInt32 dirid, std::string& out) {
    UInt8 path[4096];
    if (FSMakePath(vref, dirid, name, path, sizeof path) != noErr) return false;
    out = reinterpret_cast<const char*>(path);
    return true;
}

// The file type is the first four bytes of the Finder information. They are put together with
// shifts, highest byte first, so the result does not depend on the machine's byte order. A file
// whose information cannot be had gives 0, which getpicture then refuses as not being 'PICT'.
OSType filetypeof(ConstStr255Param name, SInt16 vref, SInt32 dirid) {
    FSRef ref;
    FSCatalogInfo info;
    if (FSMakeFSRef(vref, dirid, name, &ref) != noErr ||
        FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr) != noErr)
        return 0;
    return (OSType(info.finderInfo[0]) << 24) | (OSType(info.finderInfo[1]) << 16) |
           (OSType(info.finderInfo[2]) << 8) | info.finderInfo[3];
}

} // namespace

SInt16 getpicture(ConstStr255Param name, SInt16 vref, SInt32 dirid, SInt16, void*, SInt32, PicHandle* out) {
    VELMORA_STANDIN();
    *out = {};
    std::string path;
    if (!posixpath(name, vref, dirid, path)) return errnofolder;
    std::vector<UInt8> bytes;
    if (!readfile(path.c_str(), bytes)) return errnofolder;
    if (filetypeof(name, vref, dirid) != FOUR_CHAR_CODE("PICT")) return errnotpict;
    constexpr size_t header = 512;
    // Ten bytes are the picture's size word and frame. A file of 522 bytes is refused, one of 523
    // is accepted.
    if (bytes.size() <= header + 10) return errnotpict;
    if (PtrToHand(bytes.data() + header, out, Size(bytes.size() - header)) != noErr) return errnomemory;
    return 0;
}

SInt16 importimage(Handle path, PicHandle* out) {
    VELMORA_STANDIN();
    *out = {};
    Str255 name;
    SInt16 vref = 0;
    SInt32 dirid = 0;
    if (SInt16 err = decomposepath(path, name, &vref, &dirid)) return err;
    std::string file;
    std::vector<UInt8> bytes;
    if (!posixpath(name, vref, dirid, file) || !readfile(file.c_str(), bytes)) return errnofolder;
    images::PixelBuffer image;
    // A Rect holds 16-bit coordinates, so larger images have to be refused before the casts below:
    // a width of 40000 would turn into -25536.
    if (images::read(bytes, image) != noErr || image.width <= 0 || image.height <= 0 || image.width > 32767 ||
        image.height > 32767)
        return errnotpict;
    // The image becomes a picture of one direct-pixel copy.
    const Rect frame{0, 0, SInt16(image.height), SInt16(image.width)};
    // The world draws on the image's own pixels and does not copy them, so image has to stay alive
    // and unchanged in size until DisposeGWorld. Four bytes a pixel give the row length.
    GWorldPtr world = nullptr;
    if (NewGWorldFromPtr(&world, 32, &frame, CTabHandle{}, GDHandle{}, kNativeEndianPixMap,
                         Ptr(reinterpret_cast<UInt8*>(image.pixels.data())), image.width * 4) != noErr)
        return errnomemory;
    PicHandle picture;
    {
        // The inner block ends the guard's life before the world it refers to is disposed of.
        PortGuard guard(world);
        picture = OpenPicture(&frame);
        if (picture) {
            const BitMap* bits = GetPortBitMapForCopyBits(world);
            // Copying the world onto itself leaves the pixels as they are. The call is made for
            // its record: while the picture is open, the drawing is stored in it.
            CopyBits(bits, bits, &frame, &frame, 0, RgnHandle{});
            ClosePicture();
        }
    }
    DisposeGWorld(world);
    if (!picture) return errnomemory;
    *out = picture;
    return 0;
}

SInt16 getpicturepath(Handle path, PicHandle* out) {
    VELMORA_STANDIN();
    *out = {};
    Str255 name;
    SInt16 vref = 0;
    SInt32 dirid = 0;
    if (SInt16 err = decomposepath(path, name, &vref, &dirid)) return err;
    // With resflag 0, the data of the one named file is read.
    return getpicture(name, vref, dirid, 0, nullptr, 0, out);
}
