// The player's side of the document conversions: handles in, glueone's
// functions called with their bytes, the results put back into the handles.
#include "richtext/conversions.h"

#include "commands/textbinding.h"
#include "foundation/errors.h"
#include "foundation/system.h"
#include "platform/cfbundle.h"
#include "platform/cfstring.h"
#include "platform/cfurl.h"
#include "platform/files.h"
#include "platform/memory.h"

#include <cstring>
#include <optional>
#include <string>

// The player's private temporary folder, which the plug-ins ask for by name
// to put their packages in.
extern "C" __attribute__((visibility("default"))) const char* vltemporaryfolder() {
    // The pointer leads into the string that FSTemporaryFolder gives, so the receiver must not
    // free it.
    return FSTemporaryFolder().c_str();
}

namespace {

// The bound function of the slot, or null (and the binding's 211 in *err)
// when the text services cannot be had.
template <class F> F bound(glue slot, OSErr* err) {
    // Comes before the table is read below; a nonzero answer is handed on as the error.
    if (SInt16 failed = InitCocoaBundles()) {
        *err = failed;
        return nullptr;
    }
    // A slot can be empty even after the binding succeeded, and that too is reported as missing
    // text services.
    void* found = (*sp)[slot];
    *err = found ? OSErr(noErr) : OSErr(errnotextservices);
    // Nothing checks the type F against the slot, so the caller must name the function's exact
    // signature.
    return reinterpret_cast<F>(found);
}

// The conversions take bytes and give text (a CFStringRef) or data (a
// CFDataRef); each is called through its own type.
template <class R>
using bytesproc = R (*)(const uint8_t*, uint32_t);

// Copies the contents, NUL bytes included, so the handle can be resized later while the input
// stays intact. A null handle gives an empty string.
std::string textof(Handle h) {
    Size n = 0;
    const UInt8* p = h ? derefreadsize(h, &n) : nullptr;
    return p ? std::string(reinterpret_cast<const char*>(p), std::size_t(n)) : std::string();
}

// The handle's whole contents become the bytes.
OSErr sethandle(Handle h, const void* bytes, std::size_t count) {
    // Resizing may move the block, so the handle is dereferenced only afterwards. The bytes must
    // not lie in the handle itself.
    SetHandleSize(h, Size(count));
    if (OSErr err = MemError()) return err == memFullErr ? OSErr(errnomemory) : err;
    if (count) std::memcpy(deref(h), bytes, count);
    return noErr;
}

// Calls the function with the bytes; null when it gives nothing.
template <class R>
R callwith(glue name, const std::string& bytes, OSErr* err) {
    // The slot is looked up before the input is tested, so missing text services are reported even
    // for empty input. Empty input, or input too long for the 32-bit count, gives null with no
    // error.
    auto f = bound<bytesproc<R>>(name, err);
    if (!f || bytes.empty() || bytes.size() > 0xFFFFFFFFu) return nullptr;
    return f(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()));
}

// Like the other put functions, takes over the result and releases it on every path, so callers
// must not release it again. A null result leaves the handle as it is and answers 0; a result of
// another type gives paramErr.
OSErr putdata(Handle h, CFTypeRef result) {
    if (!result) return noErr;
    OSErr err = paramErr;
    if (CFGetTypeID(result) == CFDataGetTypeID()) {
        auto data = static_cast<CFDataRef>(result);
        // Copies the bytes into the handle before the release below ends the data's life.
        err = sethandle(h, CFDataGetBytePtr(data), std::size_t(CFDataGetLength(data)));
    }
    CFRelease(result);
    return err;
}

std::string utf8of(CFStringRef s) {
    // Room for the longest possible UTF-8 form plus the NUL that CFStringGetCString writes; the
    // surplus is cut off afterwards by the string's real length.
    const CFIndex room = CFStringGetMaximumSizeForEncoding(CFStringGetLength(s), kCFStringEncodingUTF8) + 1;
    std::string out(std::size_t(room), '\0');
    if (!CFStringGetCString(s, out.data(), room, kCFStringEncodingUTF8)) return {};
    out.resize(std::strlen(out.c_str()));
    return out;
}

OSErr putpackage(Handle h, CFTypeRef result) {
    if (!result) return noErr;
    OSErr err = paramErr;
    if (CFGetTypeID(result) == CFStringGetTypeID()) {
        std::string path = utf8of(static_cast<CFStringRef>(result));
        // The extra byte copies the terminator from c_str: a path of 6 bytes makes a handle of 7.
        // A path that cannot be written as UTF-8 comes back empty and leaves the handle unchanged.
        err = path.empty() ? OSErr(noErr) : sethandle(h, path.c_str(), path.size() + 1);
    }
    CFRelease(result);
    return err;
}

// Mac Roman with "?" for what it cannot hold, every CR LF and then every LF
// a return.
OSErr puttext(Handle h, CFTypeRef result) {
    if (!result) return noErr;
    if (CFGetTypeID(result) != CFStringGetTypeID()) {
        CFRelease(result);
        return paramErr;
    }
    auto s = static_cast<CFStringRef>(result);
    const CFIndex length = CFStringGetLength(s);
    // Mac Roman uses one byte a character, so the string's length is room enough; used then gives
    // the real count.
    std::string bytes(std::size_t(length), '\0');
    CFIndex used = 0;
    CFStringGetBytes(s, CFRangeMake(0, length), kCFStringEncodingMacRoman, '?', false,
                     reinterpret_cast<UInt8*>(bytes.data()), length, &used);
    CFRelease(result);
    bytes.resize(std::size_t(used));
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        // Drops a return that stands before a line feed, and the line feed itself becomes the
        // return on the next pass: "a", CR, LF, "b" ends as "a", CR, "b". A lone return stays.
        if (bytes[k] == '\r' && k + 1 < bytes.size() && bytes[k + 1] == '\n') continue;
        out += bytes[k] == '\n' ? '\r' : bytes[k];
    }
    return sethandle(h, out.data(), out.size());
}

// Calls the function with the bytes and puts what it gives into the handle
// by put (data, a package's path or text).
template <class R>
OSErr convertinto(Handle h, glue name, const std::string& bytes, OSErr (*put)(Handle, CFTypeRef)) {
    // err tells only of the binding. A function that gave nothing arrives at put as null, which
    // answers 0 and leaves the handle alone.
    OSErr err = noErr;
    CFTypeRef result = callwith<R>(name, bytes, &err);
    return err ? err : put(h, result);
}

// The handle is both input and output, which works because textof copies the input first. A null
// handle is refused before the text services are tried.
OSErr todata(Handle h, glue name) {
    return h ? convertinto<CFDataRef>(h, name, textof(h), putdata) : OSErr(paramErr);
}
OSErr topackage(Handle h, glue name) {
    return h ? convertinto<CFStringRef>(h, name, textof(h), putpackage) : OSErr(paramErr);
}
OSErr totext(Handle h, glue name) {
    return h ? convertinto<CFStringRef>(h, name, textof(h), puttext) : OSErr(paramErr);
}

// The bytes of a handle holding a path, without a terminator.
std::string pathtext(Handle h) {
    std::string t = textof(h);
    // Cuts at the first NUL, or keeps everything when there is none, so a handle filled by
    // putpackage can be passed straight to the package readers.
    return t.substr(0, t.find('\0'));
}

// The package readers take the path without its terminator.
OSErr frompackage(Handle path, glue name) {
    return path ? convertinto<CFDataRef>(path, name, pathtext(path), putdata) : OSErr(paramErr);
}

// A Mac Roman HFS path as a POSIX path in UTF-8; empty when it names nothing.
std::string posixofhfs(const std::string& hfs) {
    if (hfs.empty()) return {};
    CFStringRef s = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(hfs.data()), CFIndex(hfs.size()),
                                            kCFStringEncodingMacRoman, false);
    if (!s) return {};
    // The string is released whether or not a URL came of it; the URL is released once its path
    // has been copied out.
    CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, s, kCFURLHFSPathStyle, false);
    CFRelease(s);
    if (!url) return {};
    std::string posix = CFURLPosixPath(url);
    CFRelease(url);
    return posix;
}

OSErr fromhfsfile(Handle h, glue name) {
    if (!h) return paramErr;
    OSErr err = noErr;
    // The services are tried before the path is, so their absence is the error reported even for a
    // path that names nothing.
    auto f = bound<bytesproc<CFStringRef>>(name, &err);
    if (!f) return err;
    std::string posix = posixofhfs(pathtext(h));
    // An HFS path that cannot be converted is no error: the handle still holds that path and the
    // answer is 0.
    if (posix.empty()) return noErr;
    // On success the handle's HFS path is replaced by the UTF-8 path of the new package and its
    // NUL.
    return putpackage(h, f(reinterpret_cast<const uint8_t*>(posix.data()), uint32_t(posix.size())));
}

} // namespace

Boolean convertwordtortf(Handle data) {
    const std::string before = textof(data);
    // todata answers 0 even when nothing was converted, so only changed contents count as success.
    // Output identical to the input would answer false.
    return todata(data, glue::CreateRTFDataFromWordData) == noErr && textof(data) != before;
}
Boolean convertpdftortf(Handle data) {
    const std::string before = textof(data);
    return todata(data, glue::CreateRTFDataFromPDFData) == noErr && textof(data) != before;
}

// In this group the handle goes in with document bytes and comes out with those of another format.
// An answer of 0 does not prove a conversion took place.
OSErr convertwordxmltortf(Handle data) { return todata(data, glue::CreateRTFDataFromWordXMLData); }
OSErr convertrtftoword(Handle rtf) { return todata(rtf, glue::CreateWordDataFromRTFData); }
OSErr convertrtftowordxml(Handle rtf) { return todata(rtf, glue::CreateWordXMLFromRTFData); }
OSErr convertrtftohtml(Handle rtf) { return todata(rtf, glue::CreateHTMLFromRTFData); }
OSErr convertrtftowebarchive(Handle rtf) { return todata(rtf, glue::CreateWebArchiveFromRTFData); }

// In this group the handle changes its meaning: it goes in holding a package's path and comes out
// holding the converted document.
OSErr convertrtfdtoword(Handle path) { return frompackage(path, glue::CreateWordDataFromRTFDPackage); }
OSErr convertrtfdtowordxml(Handle path) { return frompackage(path, glue::CreateWordXMLFromRTFDPackage); }
OSErr convertrtfdtohtml(Handle path) { return frompackage(path, glue::CreateHTMLFromRTFDPackage); }
OSErr convertrtfdtowebarchive(Handle path) { return frompackage(path, glue::CreateWebArchiveFromRTFDPackage); }

OSErr converthtmltortf(Handle* data) {
    if (!data || !*data) return paramErr;
    OSErr err = noErr;
    // Works on a copy of the input, so *data stays valid and unchanged on every path that returns
    // early.
    CFTypeRef result = callwith<CFDataRef>(glue::CreateRTFDataFromHTML, textof(*data), &err);
    if (err || !result) return err;
    Handle made = NewHandle(0);
    if (!made) {
        // putdata has not run yet, so the result must be released here.
        CFRelease(result);
        return OSErr(errnomemory);
    }
    // putdata releases the result even when it fails, which leaves just the new handle to dispose
    // of.
    if ((err = putdata(made, result)) != noErr) {
        DisposeHandle(made);
        return err;
    }
    // The old handle goes only once the new one is filled. Other copies of the old handle value
    // are invalid from here on.
    DisposeHandle(*data);
    *data = made;
    return noErr;
}

// The next four take document bytes and leave the new package's path in the same handle, so a
// caller who still needs the document must keep a copy.
OSErr converthtmltortfd(Handle data) { return topackage(data, glue::CreateRTFDPackageFromHTML); }
OSErr convertwordtortfd(Handle data) { return topackage(data, glue::CreateRTFDPackageFromWordData); }
OSErr convertwordxmltortfd(Handle data) { return topackage(data, glue::CreateRTFDPackageFromWordXML); }
OSErr convertwebarchivedatatortfd(Handle data) { return topackage(data, glue::CreateRTFDPackageFromWebArcData); }
// These two take a file's path instead of its bytes, so they go through the HFS conversion first.
OSErr convertwebarchivetortfd(Handle path) { return fromhfsfile(path, glue::CreateRTFDPackageFromWebArchive); }
OSErr convertpdftortfd(Handle path) { return fromhfsfile(path, glue::CreateRTFDPackageFromPDF); }

OSErr converthtmlandbasetortfd(Handle html, Handle base) {
    if (!html) return paramErr;
    using proc = CFStringRef (*)(const uint8_t*, uint32_t, const uint8_t*, uint32_t);
    OSErr err = noErr;
    auto f = bound<proc>(glue::CreateRTFDPackageFromHTMLAndBase, &err);
    if (!f) return err;
    // A null base gives an empty folder, passed on with length 0 and not refused. A terminator in
    // base is cut off, while the HTML keeps every byte.
    const std::string bytes = textof(html), folder = pathtext(base);
    if (bytes.empty() || bytes.size() > 0xFFFFFFFFu) return noErr;
    return putpackage(html, f(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()),
                              reinterpret_cast<const uint8_t*>(folder.data()), uint32_t(folder.size())));
}

// All of these end in puttext, so characters beyond Mac Roman are lost for good once the handle is
// overwritten.
OSErr convertwordtotext(Handle data) { return totext(data, glue::CreateRawTextFromWordData); }
OSErr convertwordxmltotext(Handle data) { return totext(data, glue::CreateRawTextFromWordXMLData); }
OSErr converthtmltotext(Handle data) { return totext(data, glue::CreateRawTextFromHTML); }
OSErr convertrtftotext(Handle data) { return totext(data, glue::CreateRawTextFromRTFData); }
OSErr convertwebarchivetotext(Handle data) { return totext(data, glue::CreateRawTextFromWebArchive); }
OSErr convertpdftotext(Handle data) { return totext(data, glue::CreateRawTextFromPDFData); }

OSErr TempRTFDPathNameHFS(Handle* path, UInt32 encoding) {
    if (!path) return paramErr;
    *path = Handle();
    OSErr err = noErr;
    auto f = bound<CFStringRef (*)()>(glue::TempRTFDPathName, &err);
    if (!f) return err;
    CFStringRef made = f();
    if (!made) return noErr;
    CFStringRef text = made;
    // Only Mac Roman gets an HFS path; other encodings write the POSIX path as it stands. If the
    // URL cannot be made, text is null and the function ends with 0 and a null *path.
    if (encoding == kCFStringEncodingMacRoman) {
        CFURLRef url = CFURLCreateWithPosixPath(utf8of(made), false);
        text = url ? CFURLCopyFileSystemPath(url, kCFURLHFSPathStyle) : nullptr;
        if (url) CFRelease(url);
    }
    std::string bytes;
    if (text) {
        const CFIndex length = CFStringGetLength(text);
        CFIndex used = 0;
        // The first call has no buffer and only measures; the second writes into a string of just
        // that size, as some encodings need several bytes a character.
        CFStringGetBytes(text, CFRangeMake(0, length), CFStringEncoding(encoding), '?', false, nullptr, 0, &used);
        bytes.resize(std::size_t(used));
        CFStringGetBytes(text, CFRangeMake(0, length), CFStringEncoding(encoding), '?', false,
                         reinterpret_cast<UInt8*>(bytes.data()), used, &used);
    }
    // text is a second object only after the HFS conversion; otherwise it is made itself and must
    // be released once.
    if (text && text != made) CFRelease(text);
    CFRelease(made);
    if (bytes.empty()) return noErr;
    // Makes the new handle and copies the bytes into it, without a terminator.
    if (PtrToHand(bytes.data(), path, Size(bytes.size())) != noErr) return OSErr(errnomemory);
    return noErr;
}
