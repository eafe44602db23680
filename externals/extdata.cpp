/*
 * Loads a named file into memory and decodes rich text handed over in pieces. getextdata resolves
 * the name, reads the file into a new handle that the caller owns, and settles the type number
 * from the file's type. The url functions work on one shared urlrecord: its type decides whether
 * anything is decoded, and only type 10 is, the other types passing through with status 0. For
 * type 10, url_decompress_init comes first, then url_set_buf and url_decompress for each piece,
 * then url_decompress_done, which the record's destructor calls if a decoder is still there.
 */
#include "externals/extdata.h"

#include "files/filelayer.h"
#include "files/filetypes.h"
#include "foundation/errors.h"
#include "foundation/nomemory.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "richtext/rtfdecode.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Takes a length because Pascal strings have no ending zero. The cast to unsigned char is needed:
// tolower is undefined for the negative values that bytes above 127 may have as char.
std::string lowered(const UInt8* p, std::size_t n) {
    std::string s(reinterpret_cast<const char*>(p), n);
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The extension of a name, lower case, without its "."; empty without one.
std::string extensionof(ConstStr255Param name) {
    const std::string s = lowered(name + 1, name[0]);
    const std::size_t dot = s.rfind('.');
    // A dot in first place begins a hidden name, not an extension: ".rtf" gives nothing, "a.b.RTF"
    // gives "rtf".
    if (dot == std::string::npos || dot == 0) return {};
    return s.substr(dot + 1);
}

// A longer file is cut to this many bytes, not refused.
constexpr Size maxbytes = 50000000;

} // namespace

// Takes the extension with or without its dot and in any case: ".JPG" gives 3. One that is not in
// the table gives 25, which getextdata later turns into 9 unless the file's type decides
// otherwise.
void url_set_type(urlrecord* record, ConstStr255Param extension) {
    struct row {
        const char* extension;
        SInt16 type;
    };
    static constexpr row rows[] = {{"pict", 1}, {"pic", 1},   {"pct", 1},   {"gif", 2},   {"jpeg", 3},
                                   {"jpg", 3},  {"text", 9},  {"txt", 9},   {"rtf", 10},  {"rtfd", 11},
                                   {"htm", 13}, {"html", 13}, {"utxt", 14}, {"utf8", 15}, {"doc", 18},
                                   {"docx", 19}, {"webarchive", 20}};
    std::string e = lowered(extension + 1, extension[0]);
    if (!e.empty() && e[0] == '.') e.erase(0, 1);
    record->type = 25;
    for (const row& r : rows)
        if (e == r.extension) record->type = r.type;
}

urlrecord::~urlrecord() {
    // Must come before the handles are disposed of: it ends the decoder with its output and clears
    // the fields it has freed.
    if (decoder) (void)url_decompress_done(this);  // nothing left to report to
    DisposeHandle(image);
    DisposeHandle(imagebuffer);
}

// Keeps the pointer without copying, so the buffer must last until url_decompress has used it. The
// total grows with each piece, 100 then 50 giving 150, and a length of 0 resets it.
void url_set_buf(urlrecord* record, const char* buffer, UInt32 length) {
    record->buffer = buffer;
    record->length = length;
    record->total = length ? record->total + length : 0;
}

// Makes the decoder, or starts again with the one the record already has. After a failure the
// decoder stays in the record until url_decompress_done or the destructor. The type must stay 10
// for as long as it exists, since url_decompress_done frees it for that type alone.
SInt16 url_decompress_init(urlrecord* record) {
    if (record->type != 10) return 0;
    if (!record->decoder) record->decoder = new (std::nothrow) RTFDecodeState;
    const OSErr err = record->decoder ? RTFInitialize(&record->output, *record->decoder) : OSErr(memFullErr);
    if (err == memFullErr) {
        (void)nomemory(2 * std::int64_t(record->total));  // frees what caches it can
        return errnomemory;
    }
    return err;
}

SInt16 url_decompress(urlrecord* record) {
    if (record->type != 10) return 0;
    // Reached without a successful start, there is no state to decode into.
    if (!record->decoder || !record->output) return errrichtext;
    const OSErr err = RTFDecode(&record->output, record->buffer, record->length, *record->decoder);
    if (err == memFullErr) {
        (void)nomemory(2 * std::int64_t(record->total));  // frees what caches it can
        return errnomemory;
    }
    // Any decoding error but lack of memory is reported as errrichtext, unlike in
    // url_decompress_init, which hands other errors on unchanged.
    return err ? errrichtext : SInt16(0);
}

SInt16 url_decompress_done(urlrecord* record) {
    if (record->type == 3) {
        DisposeHandle(record->image);
        DisposeHandle(record->imagebuffer);
        // Cleared so that the destructor does not dispose of them a second time.
        record->image = record->imagebuffer = Handle();
    }
    if (record->type != 10 || !record->decoder) return 0;
    const OSErr err = RTFDone(record->output, *record->decoder);
    // The record lets go of its output and decoder even when RTFDone fails, so a second call finds
    // no decoder and returns 0.
    record->output = Handle();
    delete record->decoder;
    record->decoder = nullptr;
    return err;
}

namespace {
// Closes a descriptor on every path out.
struct closer {
    int fd;
    ~closer() { ::close(fd); }
};

// Reads exactly count bytes at offset; false when the file ends before them
// or cannot be read.
bool readat(int fd, off_t offset, void* buffer, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        // pread may return fewer bytes than asked, so the loop goes on from what it has. An
        // interrupted call is repeated; 0 means that the file ended early, which counts as a
        // failure.
        const ssize_t n = ::pread(fd, static_cast<UInt8*>(buffer) + done, count - done, offset + off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}
} // namespace

// On entry type holds the caller's guess, on success the settled type. The data handle is null on
// every failure.
SInt16 getextdata(ConstStr255Param name, SInt16 vref, SInt32 dirid, SInt16* type, Handle* data) {
    *data = Handle();
    std::string path;
    if (fsitempath(vref, dirid, name, &path) != noErr) return errnofolder;
    // Opened without waiting (a named pipe or a device is refused, never
    // waited on), and read up to its size at the open.
    OSErr openerr = noErr;
    const int fd = FSOpenPlainFile(path, O_RDONLY, &openerr);
    if (fd < 0) return openerr == permErr ? erraccessdenied : errcantreadfile;
    const closer closefile{fd};
    struct stat st{};
    if (::fstat(fd, &st) != 0) return errcantreadfile;
    bool locked = false;
    OSType filetype = 0, creator = 0;
    (void)fsiteminfo(vref, dirid, name, &locked, &filetype, &creator); // a file without a type reads as 0
    const std::string extension = extensionof(name);
    // These file types say too little, so the extension decides, if there is one.
    // FileTypeFromExtension is given a Pascal string with the dot: "rtf" becomes length 4 and
    // ".rtf".
    if (filetype == 0 || filetype == FOUR_CHAR_CODE("????") || filetype == FOUR_CHAR_CODE("HTML")) {
        Str255 dotted;
        dotted[0] = UInt8(std::min<std::size_t>(extension.size() + 1, 255));
        dotted[1] = '.';
        std::memcpy(dotted + 2, extension.data(), dotted[0] - 1);
        if (!extension.empty()) filetype = FileTypeFromExtension(dotted);
    }
    // Kept for two uses: an empty file gives the caller's type back, and the header test below
    // looks at what the caller asked for.
    const SInt16 given = *type;
    if (filetype == FOUR_CHAR_CODE("RTF ")) *type = 10;
    else if (filetype == FOUR_CHAR_CODE("utxt")) *type = 14;
    else if (*type == 25) *type = 9;
    const Size length = Size(std::min<off_t>(st.st_size, maxbytes));
    if (length == 0) {
        *type = given;
        return erremptyfile;
    }
    Size start = 0, count = length;
    UInt8 head[12] = {};
    const std::size_t headn = std::size_t(std::min<Size>(length, 12));
    if (!readat(fd, 0, head, headn)) return errcantreadfile;
    // A "txtn" file may begin with a 12-byte header: two zero bytes, "utxt" at offset 4 and the
    // text's length at offset 8, high byte first. Only the text after it is returned. In a 20-byte
    // file a stated length of 6 gives 6 bytes, and one of 100 gives the 8 that are there. Type 17
    // asks for the file with its header.
    if (extension == "txtn" && length >= 12 && given != 17 && head[0] == 0 && head[1] == 0 &&
        std::memcmp(head + 4, "utxt", 4) == 0) {
        const UInt32 n = UInt32(head[8]) << 24 | UInt32(head[9]) << 16 | UInt32(head[10]) << 8 | head[11];
        start = 12;
        // The header's length is the document's claim; the file decides.
        count = Size(std::min<UInt64>(n, UInt64(length - 12)));
    }
    Handle h = NewHandle(count);
    if (!h) return errnomemory;
    // A file that has shrunk since its size was taken fails here, so a partly filled handle is
    // never returned.
    if (!readat(fd, off_t(start), deref(h), std::size_t(count))) {
        DisposeHandle(h);
        return errcantreadfile;
    }
    *data = h;
    return 0;
}
