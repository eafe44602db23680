/*
 * Writes debugging output in two forms: a Pascal string to stderr, or the bytes of a handle to a
 * text file in the default folder. Both handle dumps build their whole content in a std::string
 * and pass it to one writer, which replaces an earlier dump of the same name.
 */
#include "files/debugdump.h"

#include "files/filelayer.h"
#include "files/paths.h"
#include "platform/memory.h"
#include "state/mainglobals.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

OSErr writefile(const std::string& bytes, ConstStr255Param name) {
    Str255 file;
    // At most 251 characters are kept because the ".txt" suffix takes 4 of the 255 a Str255 holds.
    // A 5-character name gets length byte 9; a null name gives just ".txt".
    const std::size_t n = std::min<std::size_t>(name ? name[0] : 0, 251);
    file[0] = UInt8(n + 4);
    if (n) std::memcpy(file + 1, name + 1, n);
    std::memcpy(file + 1 + n, ".txt", 4);
    const SInt16 vref = mainglobals.defvol;
    const SInt32 dirid = mainglobals.defdir;
    (void)fspdeletefile(vref, dirid, file);  // there may be no earlier dump to delete
    FSRef ref;
    if (OSErr err = fscreatefile(vref, dirid, file, FOUR_CHAR_CODE("TEXT"), FOUR_CHAR_CODE("CWIE"), nullptr, &ref))
        return err;
    SInt16 fork = 0;
    if (OSErr err = FSOpenFork(&ref, 0, nullptr, fsRdWrPerm, &fork)) return err;
    ByteCount written = 0;
    const OSErr err = FSWriteFork(fork, fsFromStart, 0, bytes.size(), bytes.data(), &written);
    (void)FSCloseFork(fork);  // the written count below says what was kept
    return err;
}

} // namespace

SInt32 VLDebugMsg(ConstStr255Param message) {
    if (!message) return 0;
    const std::size_t n = message[0];
    std::size_t written = std::fwrite(message + 1, 1, n, stderr);
    if (n < 255) written += std::fwrite("\n", 1, 1, stderr);
    std::fflush(stderr);
    return SInt32(written);
}

OSErr writehandtofile(Handle h, ConstStr255Param name) {
    if (!h) return MemError();
    return writefile(std::string(reinterpret_cast<const char*>(derefread(h)), std::size_t(GetHandleSize(h))), name);
}

OSErr dumphandtofile(Handle h, ConstStr255Param name) {
    if (!h) return MemError();
    std::string text = "char\ttrantabl[] = {\r\t";
    const Size n = GetHandleSize(h);
    const UInt8* p = derefread(h);
    for (Size i = 0; i < n; ++i) {
        char value[8];
        std::snprintf(value, sizeof value, "0x%02x", p[i]);
        text += value;
        // Sixteen values fill a row, and the last byte gets no separator: with 17 bytes the row
        // breaks after i = 15 and nothing follows i = 16.
        if (i + 1 < n) text += (i + 1) % 16 == 0 ? ",\r\t" : ", ";
    }
    text += "\r};";
    return writefile(text, name);
}
