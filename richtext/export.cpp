// Writers of exported documents and images: field text as text, UTF-16,
// UTF-8, RTF and RTFD, and through the text services as Word XML, HTML and
// web archives; pixels as image files; pictures as PICT files and on
// the clipboard. Every file is written whole beside its target and renamed
// over it, so a failure keeps what was there.
#include "richtext/export.h"

#include "foundation/errors.h"
#include "platform/atomicfile.h"
#include "platform/cfstring.h"
#include "platform/files.h"
#include "platform/images.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/scrap.h"
#include "platform/stillformats.h"
#include "richtext/conversions.h"
#include "richtext/rtf.h"
#include "richtext/rtfengine.h"
#include "textengine/we.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>

namespace {

std::string handlebytes(Handle h) {
    Size n = 0;
    const UInt8* p = derefreadsize(h, &n);
    return p ? std::string(reinterpret_cast<const char*>(p), size_t(n)) : std::string();
}

OSErr sethandlebytes(Handle h, const std::string& bytes) {
    SetHandleSize(h, Size(bytes.size()));
    if (MemError()) return memFullErr;
    std::memcpy(deref(h), bytes.data(), bytes.size());
    return noErr;
}

// A conversion in place that must change the handle: one that gave nothing
// cannot be exported (the text services' own error when they are missing).
SInt16 convertorfail(OSErr (*convert)(Handle), Handle h) {
    const std::string before = handlebytes(h);
    if (OSErr err = convert(h)) return err == memFullErr ? errnomemory : SInt16(err);
    return handlebytes(h) == before ? errcantexportfile : 0;
}

// What making a document's content answers as the result of saving it.
SInt16 saveresult(OSErr err) { return err == memFullErr ? errnomemory : SInt16(err); }

// What writing a document's file at a path answers: a file that cannot be
// made or opened there (the folder takes no new file or is not there, a
// folder has the name, the file is locked and is written into) is 13; a
// failed write answers its own error.
SInt16 writeresult(OSErr err, const std::string& path) {
    if (err == fLckdErr || err == permErr || err == dirNFErr) return errcantopenfile;
    std::error_code ec;
    if (err && std::filesystem::is_directory(path, ec)) return errcantopenfile;
    return saveresult(err);
}

// The range as the TXT.rtf of a package folder, its pictures as attachment
// files beside it. An existing TXT.rtf is written into (FSRewriteFile): the
// text goes in whole or not at all, and a locked one is not written. 0 or
// the error.
SInt16 writepackagetext(SInt32 start, SInt32 end, WEReference we, const std::string& folder) {
    // The attachments' place: TXT.rtf's folder, made or not.
    static const UInt8 text[] = "\x07TXT.rtf";
    SInt16 vref = 0;
    UInt32 node = 0;
    FSSpec base{};
    OSErr err = FSPosixPathIdentity(folder, &vref, &node);
    if (!err) err = FSMakeFSSpec(vref, SInt32(node), text, &base);
    if (err != noErr && err != fnfErr) return errnofolder;
    // A locked TXT.rtf is not written into, and nothing is written beside it.
    FSRef there;
    FSCatalogInfo info;
    if (err == noErr && FSpMakeFSRef(&base, &there) == noErr &&
        FSGetCatalogInfo(&there, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr) == noErr &&
        (info.nodeFlags & kFSNodeLockedMask))
        return errcantopenfile;
    HandleGuard rtf(NewHandle(0));
    if (!rtf.get()) return errnomemory;
    EngineTextTarget target(we);
    if ((err = OSErr(RTFDWriteHandleCrutch(start, end, target, rtf.get(), &base, nullptr))) != noErr)
        return saveresult(err);
    const std::string file = folder + "/TXT.rtf";
    const std::span<const UInt8> bytes(derefread(rtf.get()), size_t(GetHandleSize(rtf.get())));
    // Its type and creator are what its name gives, so that nothing but the
    // text and its attachments goes into the package (no Finder sidecar).
    return writeresult(FSRewriteFile(file, bytes, FOUR_CHAR_CODE("RTF "), FOUR_CHAR_CODE("????")), file);
}

// A new, empty package folder in the temporary folder, its path in *folder;
// *folder stays empty when no temporary path can be had (the text services'
// error, when they gave one, is answered).
OSErr temporarypackagefolder(std::string* folder) {
    folder->clear();
    for (int attempt = 0; attempt < 3; ++attempt) {
        Handle name{};
        if (OSErr e = TempRTFDPathNameHFS(&name, kCFStringEncodingUTF8)) return e;
        if (!name) return noErr;
        std::string path = handlebytes(name);
        DisposeHandle(name);
        // Made here, so never an item that was there before.
        if (::mkdir(path.c_str(), 0700) == 0) {
            *folder = path;
            return noErr;
        }
        if (errno != EEXIST) return noErr;
    }
    return noErr;
}

} // namespace

SInt16 FSWESave(SInt32 start, SInt32 end, const std::string& path, UInt32 format, UInt32 flags, WEReference we) {
    if (path.empty()) return errnofolder;
    if (end < 0) end = WEGetTextLength(we);
    Handle out = NewHandle(0);
    if (!out) return errnomemory;
    OSErr err = noErr;
    switch (format) {
    case FOUR_CHAR_CODE("TEXT"):
    case FOUR_CHAR_CODE("WDBN"):
    case FOUR_CHAR_CODE("OSIS"):
    case FOUR_CHAR_CODE("OXML"): err = WEStreamRange(start, end, FOUR_CHAR_CODE("TEXT"), 0, out, we); break;
    case FOUR_CHAR_CODE("utxt"): {
        // The machine's order unless bit 2 asks for big-endian.
        const bool swap = (flags & 4) != 0 && std::endian::native == std::endian::little;
        err = WEGetTextRangeAsUnicode(start, end, out, Handle(), Handle(), 0, 0, 0x200 | (swap ? 0x400 : 0), we);
        break;
    }
    case FOUR_CHAR_CODE("UTF8"): {
        err = WEGetTextRangeAsUnicode(start, end, out, Handle(), Handle(), 0, 2, 0, we);
        if (!err) {
            static const UInt8 mark[3] = {0xEF, 0xBB, 0xBF};
            const Size n = GetHandleSize(out);
            SetHandleSize(out, n + 3);
            if (MemError()) err = memFullErr;
            else {
                UInt8* p = deref(out);
                std::memmove(p + 3, p, size_t(n));
                std::memcpy(p, mark, 3);
            }
        }
        break;
    }
    case FOUR_CHAR_CODE("RTFD"): {
        // A package: the folder (an existing one is reused), its TXT.rtf and
        // the pictures as attachments. Nothing is made in the player's
        // configuration folder, by any path that leads there: no folder
        // there can be looked at, so none is the package's (186).
        DisposeHandle(out);
        if (FSIsPrivatePath(path)) return errnofolder;
        std::error_code ec;
        std::filesystem::create_directory(path, ec);
        if (!std::filesystem::is_directory(path, ec)) return errnofolder;
        return writepackagetext(start, end, we, path);
    }
    case FOUR_CHAR_CODE("RTF "): {
        // A document ends with a paragraph mark, as a file written by the
        // file entry point does: a range without a final return still gets
        // one, and one with it keeps it.
        EngineTextTarget target(we);
        err = OSErr(RTFWriteHandleCrutch(start, end, target, out, nullptr, 1));
        break;
    }
    case FOUR_CHAR_CODE("W8BN"): {
        EngineTextTarget target(we);
        err = OSErr(RTFWriteHandleCrutch(start, end, target, out, nullptr, 1));
        if (!err) err = convertorfail(convertrtftoword, out);
        break;
    }
    case FOUR_CHAR_CODE("DOCX"):
    case FOUR_CHAR_CODE("HTML"):
    case FOUR_CHAR_CODE("weba"): {
        // Through a temporary package, so that pictures go along as image
        // files (the converters read no picture data embedded in the RTF);
        // it is removed whatever happens.
        // Without a temporary path an HTML document or web archive has no
        // package folder (186); a Word XML document, made by the text
        // services alone, answers their error as a Word document does.
        std::string package;
        const OSErr pathstatus = temporarypackagefolder(&package);
        if (package.empty()) {
            err = format == FOUR_CHAR_CODE("DOCX") && pathstatus ? pathstatus : OSErr(errnofolder);
            break;
        }
        err = writepackagetext(start, end, we, package);
        if (!err) err = sethandlebytes(out, package);
        if (!err)
            err = convertorfail(format == FOUR_CHAR_CODE("HTML")   ? convertrtfdtohtml
                                : format == FOUR_CHAR_CODE("DOCX") ? convertrtfdtowordxml
                                                                   : convertrtfdtowebarchive,
                                out);
        std::error_code ec;
        std::filesystem::remove_all(package, ec);
        break;
    }
    default: DisposeHandle(out); return errunsupportedformat;
    }
    if (err) {
        DisposeHandle(out);
        return saveresult(err);
    }
    // An HTML document or web archive is written into a file of the name
    // that is there already, which keeps its type (and is not written when
    // locked); every other document replaces it.
    const std::span<const UInt8> bytes(derefread(out), size_t(GetHandleSize(out)));
    if (format == FOUR_CHAR_CODE("HTML") || format == FOUR_CHAR_CODE("weba"))
        err = FSRewriteFile(path, bytes, format, 0);
    else
        err = FSReplaceFile(path, bytes, format, 0);
    DisposeHandle(out);
    return writeresult(err, path);
}

SInt16 gworldtoimage(GWorldPtr world, UInt32 format, SInt32 option, std::vector<UInt8>* out) {
    Rect bounds;
    GetPortBounds(world, &bounds);
    const SInt32 w = bounds.right - bounds.left, h = bounds.bottom - bounds.top;
    std::vector<UInt32> pixels(size_t(w) * size_t(h));
    GWorldPtr copy{};
    if (NewGWorldFromPtr(&copy, 32, &bounds, CTabHandle{}, GDHandle{}, kNativeEndianPixMap,
                         Ptr(reinterpret_cast<UInt8*>(pixels.data())), w * 4) != noErr)
        return errnomemory;
    {
        PortGuard guard(copy);
        CopyBits(GetPortBitMapForCopyBits(world), GetPortBitMapForCopyBits(copy), &bounds, &bounds, srcCopy,
                 RgnHandle{});
    }
    DisposeGWorld(copy);
    for (UInt32& p : pixels) p |= 0xFF000000u;  // opaque
    images::PixelView view(pixels.data(), w, h, w * 4);
    images::WriteOptions options;
    options.pnginterlace = option != 0;
    options.jpegquality = std::clamp<int>(option * 100 / 1024, 1, 100);
    options.tiffcompression = option ? images::TiffCompression::packbits : images::TiffCompression::none;
    const OSErr err = images::writeoftype(view, format, *out, options);
    return err ? errimageexport : 0;
}

SInt16 newimagefile(const std::string& path, const UInt8* data, size_t size, UInt32 type) {
    if (path.empty()) return errfilesystem;
    const size_t header = type == FOUR_CHAR_CODE("PICT") ? 512 : 0;
    std::vector<UInt8> bytes(header + size, 0);
    if (size) std::memcpy(bytes.data() + header, data, size);
    return FSReplaceFile(path, bytes, type, 0) ? errcantcreatefile : 0;
}

SInt16 pictoscrap(PicHandle picture) {
    ScrapRef scrap{};
    (void)ClearCurrentScrap();
    if (GetCurrentScrap(&scrap)) return 0;
    Handle h = Handle(picture.id);
    (void)PutScrapFlavor(scrap, FOUR_CHAR_CODE("PICT"), 0, GetHandleSize(h), derefread(h));
    return 0;
}

void disposeexportrecord(WEReference we) { WEDispose(we); }
