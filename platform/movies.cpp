// Still-image importers and exporters: components over the codecs of
// platform/images and platform/stillformats and the picture format of
// platform/quickdraw. An imported image becomes a picture holding one
// direct-colour bits opcode at the image's own size; an exported picture is
// drawn into a 32-bit offscreen world of its frame's size and written from
// there.
#include "platform/movies.h"

#include "platform/files.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/quickdraw/pict.h"
#include "platform/stillformats.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

namespace {

// Opens importer and exporter instances, keeps their settings in one table and does the work on
// demand. Setters only record a source, a target or an option; each import call then reads and
// decodes the source anew, and GraphicsExportDoExport renders or copies the picture, encodes it in
// memory and writes it out. Importers take their source from a file or a handle, exporters send
// their result to one or the other, and the last setter called wins. Source and destination must
// therefore be set before the work is asked for, or noDataSetErr comes back.
enum class Kind { importer, exporter };

// One record serves both kinds; kind tells which group of fields counts, and find refuses an
// instance of the wrong kind, so an importer call cannot touch exporter settings.
struct Component {
    Kind kind;
    OSType subtype;
    // importers
    Handle data;
    // When true, importbytes reads file and does not look at data. Each setter of a source resets
    // the other one, so two sources are never set together.
    bool hasfile = false;
    FSSpec file{};
    // exporters
    PicHandle input;
    // Decides between outputfile and outputhandle in the same way; with this false and a null
    // handle, an export stops with noDataSetErr.
    bool hasoutputfile = false;
    FSSpec outputfile{};
    Handle outputhandle;
    CodecQ quality = codecNormalQuality;
    UInt32 interlace = kQTPNGInterlaceNone;
    OSType compression = kQTTIFFCompression_PackBits;
};

// The table is built at the first call. A std::map keeps its elements in place, so a pointer from
// find stays good while other instances open and close, until its own is erased.
std::map<ComponentInstance, Component>& components() {
    static std::map<ComponentInstance, Component> table;
    return table;
}
// The last number handed out; the first instance opened gets 0x70001.
ComponentInstance lastinstance{0x70000};

// Takes exactly four characters and the closing NUL, and is constexpr so that its results can
// serve as case labels in decode.
constexpr OSType T(const char (&s)[5]) {
    return FOUR_CHAR_CODE(s);
}

// The gate for opening importers. A type added here also needs a case in decode, or its imports
// end in imageUnknownFormatErr; PICT has none because importpicture handles it first.
bool knownimporter(OSType t) {
    for (OSType k : {T("PICT"), T("JPEG"), T("PNGf"), T("GIFf"), T("TIFF"), T("BMPf"), T("8BPS"),
                     T("8BIM"), T("TPIC"), T("tga "), T("PNTG"), T("qtif")})
        if (k == t) return true;
    return false;
}

// GIF is not among these types: it is written by ImageDestinationWriteGIF, without an instance.
// PICT is copied by GraphicsExportDoExport itself, and the others go to images::writeoftype.
bool knownexporter(OSType t) {
    for (OSType k :
         {T("PICT"), T("BMPf"), T("JPEG"), T("PNGf"), T("TIFF"), T("8BPS"), T("TPIC"), T("qtif")})
        if (k == t) return true;
    return false;
}

// Null for an instance that is not open and for one of the other kind alike; callers turn both
// into badComponentInstance.
Component* find(ComponentInstance ci, Kind kind) {
    auto it = components().find(ci);
    return it == components().end() || it->second.kind != kind ? nullptr : &it->second;
}

// Reads the whole data fork into out. Once the fork is open, errors are collected in err instead
// of returned, so that every path reaches the close.
OSErr readfile(const FSSpec* spec, std::vector<UInt8>& out) {
    FSRef ref;
    if (OSErr err = FSpMakeFSRef(spec, &ref)) return err;
    SInt16 fork = 0;
    if (OSErr err = FSOpenFork(&ref, 0, nullptr, fsRdPerm, &fork)) return err;
    SInt64 size = 0;
    OSErr err = FSGetForkSize(fork, &size);
    // A size beyond 2 GiB is refused before the allocation and reported like one that fails.
    if (!err && (size < 0 || size > (SInt64(1) << 31))) err = memFullErr;
    if (!err) {
        try {
            out.resize(size_t(size));
        } catch (const std::bad_alloc&) {
            err = memFullErr;
        }
    }
    ByteCount got = 0;
    if (!err && size > 0) err = FSReadFork(fork, fsFromStart, 0, ByteCount(size), out.data(), &got);
    // A short read that reported no error still fails here, so a decoder is not given a buffer
    // with an unread tail.
    if (!err && got != ByteCount(size)) err = eofErr;
    (void)FSCloseFork(fork);  // the fork was only read
    return err;
}

// Replaces the contents of a file that FSpMakeFSRef can already find; nothing here creates one.
OSErr writefile(const FSSpec* spec, const std::vector<UInt8>& bytes) {
    FSRef ref;
    if (OSErr err = FSpMakeFSRef(spec, &ref)) return err;
    SInt16 fork = 0;
    if (OSErr err = FSOpenFork(&ref, 0, nullptr, fsRdWrPerm, &fork)) return err;
    // The fork is emptied first, so that a shorter result leaves no tail of the old contents. If
    // the write then fails, the old contents are gone.
    OSErr err = FSSetForkSize(fork, fsFromStart, 0);
    ByteCount done = 0;
    if (!err && !bytes.empty())
        err = FSWriteFork(fork, fsFromStart, 0, bytes.size(), bytes.data(), &done);
    // The fork is closed even after a failure, and the first error wins: the one from closing is
    // reported only if everything before it succeeded.
    const OSErr closed = FSCloseFork(fork);
    return err ? err : closed;
}

// The importer's bytes: its handle's, or its file's.
OSErr importbytes(const Component& c, std::vector<UInt8>& out) {
    if (c.hasfile) return readfile(&c.file, out);
    if (!c.data) return noDataSetErr;
    Size size = 0;
    const UInt8* p = derefreadsize(c.data, &size);
    // A null pointer is an error only with a size above zero; an empty handle passes on as no
    // bytes, which the decoders then judge.
    if (!p && size) return nilHandleErr;
    out.assign(p, p + size);
    return noErr;
}

// Picture data of a file may follow a 512-byte header; data handed over in
// memory starts with the picture itself. The frame must be a real one.
bool pictureof(std::span<const UInt8> bytes, bool fromfile, std::span<const UInt8>* picture,
               Rect* frame) {
    // Parses the picture into a sink that adds nothing of its own, just to learn whether it reads
    // through and what its frame is. The results are set only on success, so a failed try at one
    // offset leaves them alone.
    const auto valid = [&](std::span<const UInt8> p) {
        struct Null : qd::PictSink {};
        Null sink;
        Rect f{};
        if (p.size() < 12 || !qd::readpict(p, sink, f)) return false;
        if (f.bottom <= f.top || f.right <= f.left) return false;
        *picture = p;
        *frame = f;
        return true;
    };
    // The offset past the header is tried first. If no picture parses there, the file is tried
    // again from its first byte, so one without the header is accepted too.
    if (fromfile && bytes.size() > 512 && valid(bytes.subspan(512))) return true;
    return valid(bytes);
}

// The instance's subtype picks the codec, not the bytes: PNG data in an importer opened as JPEG
// goes to readjpeg.
OSErr decode(const Component& c, std::span<const UInt8> bytes, images::PixelBuffer& out) {
    switch (c.subtype) {
    case T("JPEG"):
        return images::readjpeg(bytes, out);
    case T("PNGf"):
        return images::readpng(bytes, out);
    case T("GIFf"):
        return images::readgif(bytes, out);
    case T("TIFF"):
        return images::readtiff(bytes, out);
    case T("BMPf"):
        return images::readbmp(bytes, out);
    case T("8BPS"):
    case T("8BIM"):
        return images::readpsd(bytes, out);
    case T("TPIC"):
    case T("tga "):
        return images::readtga(bytes, out);
    case T("PNTG"):
        return images::readmacpaint(bytes, out);
    case T("qtif"):
        return images::readqtif(bytes, out);
    default:
        return imageUnknownFormatErr;
    }
}

OSErr newhandle(const std::vector<UInt8>& bytes, Handle* h) {
    return PtrToHand(bytes.data(), h, Size(bytes.size()));
}

// A picture of the pixels, drawn one to one in its frame.
OSErr picturefrom(const images::PixelBuffer& image, PicHandle* picture) {
    // The frame's sides are 16-bit signed, so 32767 is the largest width or height that survives
    // the casts below.
    if (image.width > 0x7FFF || image.height > 0x7FFF) return imageDataErr;
    const Rect frame{0, 0, SInt16(image.height), SInt16(image.width)};
    qd::PictBits bits;
    bits.mono = false;
    bits.width = image.width;
    bits.height = image.height;
    bits.rowbytes = image.width * 4;
    try {
        bits.pixels.resize(image.pixels.size());
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        // Pixels that are not opaque are shown over white, as pictures have no alpha.
        const UInt32 p = image.pixels[i], a = p >> 24;
        if (a == 0xFF) {
            bits.pixels[i] = p & 0xFFFFFF;
            continue;
        }
        UInt32 out = 0;
        // Each channel is blended by itself: value 200 at alpha 51 gives (200 * 51 + 255 * 204) /
        // 255 = 244. The sum is at most 255 * 255, so a result fits its eight bits and cannot
        // spill into the next channel.
        for (int shift : {16, 8, 0})
            out |= (((p >> shift) & 0xFF) * a + 255 * (255 - a)) / 255 << shift;
        bits.pixels[i] = out;
    }
    bits.bounds = bits.src = bits.dst = frame;
    bits.mode = srcCopy;
    qd::PictWriter writer(frame);
    writer.bits(bits);
    Handle made{};
    const OSErr err = newhandle(writer.finish(), &made);
    *picture = PicHandle(made);
    return err;
}

// The picture drawn at its frame's size, opaque.
OSErr pixelsof(PicHandle picture, images::PixelBuffer& out) {
    Size size = 0;
    // Ten bytes are the fixed start of a picture, its size word and its frame; anything shorter
    // has no bounds to read.
    if (!picture || !derefreadsize(picture, &size) || size < 10) return noDataSetErr;
    Rect frame;
    QDGetPictureBounds(picture, &frame);
    const SInt32 w = SInt32(frame.right) - frame.left, h = SInt32(frame.bottom) - frame.top;
    if (w <= 0 || h <= 0) return paramErr;
    // The product is taken in 64 bits, and checked before the pixels are allocated.
    if (SInt64(w) * h > images::maxpixels()) return memFullErr;
    out.width = w;
    out.height = h;
    out.pixels.resize(size_t(w) * size_t(h));
    // A 32-bit world's rows hold at most 4095 pixels: a wider picture is
    // drawn in strips side by side, each the picture moved left by its start.
    constexpr SInt32 widest = 0x3FFE / 4;
    // A picture 5000 wide takes two strips: 4095 pixels from 0, then 905 from 4095. Each strip has
    // a world of its own, disposed of before the next is made.
    for (SInt32 left = 0; left < w; left += widest) {
        const SInt32 width = std::min(widest, w - left);
        const Rect bounds{0, 0, SInt16(h), SInt16(width)};
        GWorldPtr world;
        if (OSErr err = NewGWorld(&world, 32, &bounds, CTabHandle(), GDHandle(), 0)) return err;
        CGrafPtr savedport;
        GDHandle saveddevice;
        // The caller's port and device are saved here and put back right after drawing, so an
        // export does not change where the caller draws.
        GetGWorld(&savedport, &saveddevice);
        SetGWorld(world, GDHandle());
        // The rectangle keeps the full width, so nothing is scaled: for the second strip of a
        // 5000-wide picture it runs from -4095 to 905, and the world's bounds cut off the rest.
        const Rect placed{0, SInt16(-left), SInt16(h), SInt16(w - left)};
        DrawPicture(picture, &placed);
        SetGWorld(savedport, saveddevice);
        PixMapHandle map = GetGWorldPixMap(world);
        LockPixels(map);
        const UInt8* base = reinterpret_cast<const UInt8*>(GetPixBaseAddr(map));
        const SInt32 rowbytes = GetPixRowBytes(map);
        for (SInt32 y = 0; y < h; ++y) {
            // Rows are found through rowbytes, which may be larger than the strip's width times
            // four. The top byte of a pixel is then forced to 0xFF, whatever the drawing left
            // there.
            const UInt32* row = reinterpret_cast<const UInt32*>(base + ptrdiff_t(y) * rowbytes);
            for (SInt32 x = 0; x < width; ++x)
                out.pixels[size_t(y) * size_t(w) + size_t(left + x)] = 0xFF000000u | row[x];
        }
        UnlockPixels(map);
        DisposeGWorld(world);
    }
    return noErr;
}

// Names a type from the content alone, or 0. The checks of signatures come first; the picture test
// is last because it has no such mark to go by and must parse the data.
OSType signaturetype(std::span<const UInt8> bytes) {
    switch (images::sniff(bytes)) {
    case images::Format::png:
        return T("PNGf");
    case images::Format::jpeg:
        return T("JPEG");
    case images::Format::gif:
        return T("GIFf");
    case images::Format::tiff:
        return T("TIFF");
    case images::Format::bmp:
        return T("BMPf");
    case images::Format::unknown:
        break;
    }
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "8BPS", 4) == 0) return T("8BPS");
    if (images::isqtif(bytes)) return T("qtif");
    std::span<const UInt8> picture;
    Rect frame;
    if (pictureof(bytes, true, &picture, &frame)) return T("PICT");
    return 0;
}

} // namespace

// Answers 0 for an unknown component type or a subtype its gate does not list.
ComponentInstance OpenDefaultComponent(OSType componentType, OSType componentSubType) {
    Kind kind;
    if (componentType == GraphicsImporterComponentType && knownimporter(componentSubType))
        kind = Kind::importer;
    else if (componentType == GraphicsExporterComponentType && knownexporter(componentSubType))
        kind = Kind::exporter;
    else
        return 0;
    // Steps past 0, which means no instance, and past numbers still open, so a wrapped counter
    // cannot take over a live entry.
    do {
        lastinstance = ComponentInstance(lastinstance.id + 1);
    } while (!lastinstance || components().count(lastinstance));
    // The initialisers stop at outputhandle; quality, interlace and compression keep the defaults
    // of their declarations.
    components().emplace(
        lastinstance,
        Component{kind, componentSubType, Handle{}, false, {}, PicHandle{}, false, {}, Handle{}});
    return lastinstance;
}

// Drops the settings only; no call here disposes of the handles or pictures that were set. Closing
// the same instance twice gives badComponentInstance.
OSErr CloseComponent(ComponentInstance ci) {
    return components().erase(ci) ? OSErr(noErr) : OSErr(badComponentInstance);
}

Boolean ComponentFunctionImplemented(ComponentInstance ci, SInt16 selector) {
    if (find(ci, Kind::importer))
        return selector == kGraphicsImportSetDataFileSelect ||
               selector == kGraphicsImportSetDataHandleSelect ||
               selector == kGraphicsImportGetAsPictureSelect;
    if (find(ci, Kind::exporter))
        return selector == kGraphicsExportDoExportSelect ||
               selector == kGraphicsExportSetInputPictureSelect;
    return false;
}

// Settles the type in three steps, cheapest first: the Finder type, the file's name, then its
// content. Until an importer is opened, the caller's instance stays 0.
OSErr GetGraphicsImporterForFile(const FSSpec* file, GraphicsImportComponent* ci) {
    *ci = 0;
    FSRef ref;
    if (OSErr err = FSpMakeFSRef(file, &ref)) return err;
    FSCatalogInfo info;
    if (OSErr err = FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr))
        return err;
    // The first four bytes of the Finder info are the file type, put together high byte first: J,
    // P, E, G become 0x4A504547, the same value as T("JPEG").
    OSType type = (UInt32(info.finderInfo[0]) << 24) | (UInt32(info.finderInfo[1]) << 16) |
                  (UInt32(info.finderInfo[2]) << 8) | info.finderInfo[3];
    if (!knownimporter(type)) {
        const std::string name(reinterpret_cast<const char*>(file->name + 1), file->name[0]);
        type = velfiles::imagetype(name);
    }
    // Only a name that tells nothing leads here, as this step reads the whole file.
    if (!type) {
        std::vector<UInt8> bytes;
        if (OSErr err = readfile(file, bytes)) return err;
        type = signaturetype(bytes);
    }
    if (!type) return imageUnknownFormatErr;
    *ci = OpenDefaultComponent(GraphicsImporterComponentType, type);
    // Catches a type that the name lookup gave but knownimporter does not list.
    if (!*ci) return imageUnknownFormatErr;
    return GraphicsImportSetDataFile(*ci, file);
}

// The bytes are read at import time, so the handle must stay valid until then. A null handle is
// accepted here and shows up later as noDataSetErr.
OSErr GraphicsImportSetDataHandle(GraphicsImportComponent ci, Handle data) {
    Component* c = find(ci, Kind::importer);
    if (!c) return badComponentInstance;
    c->data = data;
    c->hasfile = false;
    return noErr;
}

// Does not open the file; one that is missing or unreadable is reported by the import call that
// reads it.
OSErr GraphicsImportSetDataFile(GraphicsImportComponent ci, const FSSpec* file) {
    Component* c = find(ci, Kind::importer);
    if (!c) return badComponentInstance;
    if (!file) return paramErr;
    c->file = *file;
    c->hasfile = true;
    c->data = Handle{};
    return noErr;
}

namespace {

// The image of an importer as a picture, with its description.
OSErr importpicture(GraphicsImportComponent ci, PicHandle* picture, ImageDescription* description) {
    Component* c = find(ci, Kind::importer);
    if (!c) return badComponentInstance;
    std::vector<UInt8> bytes;
    if (OSErr err = importbytes(*c, bytes)) return err;
    if (c->subtype == T("PICT")) {
        std::span<const UInt8> data;
        Rect frame;
        if (!pictureof(bytes, c->hasfile, &data, &frame)) return imageDataErr;
        if (description)
            *description = ImageDescription{c->subtype, SInt16(frame.right - frame.left),
                                            SInt16(frame.bottom - frame.top), 32};
        if (!picture) return noErr;
        Handle copy{};
        // Copies from where the picture was found, so a file's 512-byte header does not get into
        // the handle.
        const OSErr err = PtrToHand(data.data(), &copy, Size(data.size()));
        *picture = PicHandle(copy);
        return err;
    }
    images::PixelBuffer image;
    if (OSErr err = decode(*c, bytes, image)) return err;
    // Repeats the limit of picturefrom because the description's sides are 16-bit too, and a call
    // without a picture never gets there.
    if (image.width > 0x7FFF || image.height > 0x7FFF) return imageDataErr;
    if (description)
        *description = ImageDescription{c->subtype, SInt16(image.width), SInt16(image.height),
                                        SInt16(c->subtype == T("PNTG") ? 1 : 32)};
    return picture ? picturefrom(image, picture) : OSErr(noErr);
}

} // namespace

OSErr GraphicsImportValidate(GraphicsImportComponent ci, Boolean* valid) {
    *valid = false;
    const OSErr err = importpicture(ci, nullptr, nullptr);
    // Only a bad instance or a missing source is returned as an error. Any other failure, even of
    // reading the file, answers noErr with valid false.
    if (err == badComponentInstance || err == noDataSetErr) return err;
    *valid = err == noErr;
    return noErr;
}

OSErr GraphicsImportGetImageDescription(GraphicsImportComponent ci, ImageDescription* description) {
    return importpicture(ci, nullptr, description);
}

// The rectangle starts at 0, 0 whatever the picture's own origin: a frame of 10, 20, 110, 220
// comes back as 0, 0, 100, 200.
OSErr GraphicsImportGetNaturalBounds(GraphicsImportComponent ci, Rect* bounds) {
    ImageDescription d;
    if (OSErr err = importpicture(ci, nullptr, &d)) return err;
    *bounds = Rect{0, 0, d.height, d.width};
    return noErr;
}

OSErr GraphicsImportGetAsPicture(GraphicsImportComponent ci, PicHandle* picture) {
    *picture = PicHandle{};
    return importpicture(ci, picture, nullptr);
}

// The picture is drawn or copied only by GraphicsExportDoExport, so it must stay valid until the
// export.
OSErr GraphicsExportSetInputPicture(GraphicsExportComponent ci, PicHandle picture) {
    Component* c = find(ci, Kind::exporter);
    if (!c) return badComponentInstance;
    c->input = picture;
    return noErr;
}

OSErr GraphicsExportSetOutputFile(GraphicsExportComponent ci, const FSSpec* file) {
    Component* c = find(ci, Kind::exporter);
    if (!c) return badComponentInstance;
    if (!file) return paramErr;
    c->outputfile = *file;
    c->hasoutputfile = true;
    c->outputhandle = Handle{};
    return noErr;
}

OSErr GraphicsExportSetOutputHandle(GraphicsExportComponent ci, Handle h) {
    Component* c = find(ci, Kind::exporter);
    if (!c) return badComponentInstance;
    c->outputhandle = h;
    c->hasoutputfile = false;
    return noErr;
}

OSErr GraphicsExportSetCompressionQuality(GraphicsExportComponent ci, CodecQ quality) {
    Component* c = find(ci, Kind::exporter);
    if (!c) return badComponentInstance;
    // Values above lossless are lowered to it and not refused, which keeps the scaling in
    // GraphicsExportDoExport within its range.
    c->quality = std::min<CodecQ>(quality, codecLosslessQuality);
    return noErr;
}

// Takes any value; the export interlaces only for kQTPNGInterlaceAdam7 and treats the rest as
// none.
OSErr GraphicsExportSetInterlaceStyle(GraphicsExportComponent ci, UInt32 style) {
    Component* c = find(ci, Kind::exporter);
    if (!c) return badComponentInstance;
    c->interlace = style;
    return noErr;
}

OSErr GraphicsExportSetCompressionMethod(GraphicsExportComponent ci, OSType method) {
    Component* c = find(ci, Kind::exporter);
    if (!c) return badComponentInstance;
    // An unsupported method is refused and the one set before stays in force.
    if (method != kQTTIFFCompression_None && method != kQTTIFFCompression_PackBits) return paramErr;
    c->compression = method;
    return noErr;
}

OSErr GraphicsExportDoExport(GraphicsExportComponent ci, UInt32* actualSizeWritten) {
    if (actualSizeWritten) *actualSizeWritten = 0;
    Component* c = find(ci, Kind::exporter);
    if (!c) return badComponentInstance;
    // Input and destination are checked before any rendering, so an incomplete setup costs nothing
    // and writes nothing.
    if (!c->input || (!c->hasoutputfile && !c->outputhandle)) return noDataSetErr;
    std::vector<UInt8> bytes;
    if (c->subtype == T("PICT")) {
        Size size = 0;
        const UInt8* p = derefreadsize(c->input, &size);
        if (!p || size < 10) return noDataSetErr;
        // The same 512 bytes that pictureof skips when it reads a picture file; they go in front
        // for a handle as well as for a file.
        bytes.assign(512, 0); // the file header, unused
        bytes.insert(bytes.end(), p, p + size);
    } else {
        images::PixelBuffer image;
        if (OSErr err = pixelsof(c->input, image)) return err;
        // Quality 512 becomes (51200 + 512) / 1024 = 50 and 1024 becomes 100, while 0 is raised to
        // 1 by the clamp.
        images::WriteOptions options;
        // 0-1024 onto the codec's 1-100.
        options.jpegquality = std::clamp(int((c->quality * 100 + 512) / 1024), 1, 100);
        options.pnginterlace = c->interlace == kQTPNGInterlaceAdam7;
        options.tiffcompression = c->compression == kQTTIFFCompression_None
                                      ? images::TiffCompression::none
                                      : images::TiffCompression::packbits;
        const OSErr err = images::writeoftype(image, c->subtype, bytes, options);
        if (err) return err;
    }
    OSErr err = noErr;
    if (c->hasoutputfile)
        err = writefile(&c->outputfile, bytes);
    else
        err = PtrToXHand(bytes.data(), c->outputhandle, Size(bytes.size()));
    // The size is reported only after a successful write, and for a picture it includes the
    // header.
    if (!err && actualSizeWritten) *actualSizeWritten = UInt32(bytes.size());
    return err;
}

// Needs no open instance. The image is fully encoded before the file is opened, so a picture that
// cannot be drawn or encoded leaves the file as it was.
OSErr ImageDestinationWriteGIF(PicHandle picture, const FSSpec* file) {
    images::PixelBuffer image;
    if (OSErr err = pixelsof(picture, image)) return err;
    std::vector<UInt8> bytes;
    if (OSErr err = images::writegif(image, bytes)) return err;
    return writefile(file, bytes);
}
