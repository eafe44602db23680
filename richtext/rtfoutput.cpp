/*
 * Formats numbers, keywords and hex for the RTF writer and moves the bytes to a handle or a fork.
 * Small puts are copied into the window between cursor and limit; a put that would fill it goes to
 * Overflow, which either writes a full buffer out or enlarges the handle. Both kinds hold back
 * state until the end: the handle is larger than its contents until Finish, and the fork lacks the
 * last bytes until Close.
 */
#include "richtext/rtfoutput.h"

#include "platform/files.h"
#include "platform/memory.h"
#include "richtext/rtf.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The decimal digits of value, ending at end; answers where they begin.
char* decimal(long value, char* end) {
    const bool negative = value < 0;
    // Negating in unsigned arithmetic also covers the lowest 32-bit value, whose magnitude
    // 2147483648 has no signed form.
    UInt32 v = negative ? 0u - UInt32(value) : UInt32(value);
    do {
        *--end = char('0' + v % 10);
        v /= 10;
    } while (v);
    if (negative) *--end = '-';
    return end;
}

} // namespace

void RTFOutputStream::PutInt(long value) {
    char digits[16];
    const char* first = decimal(value, digits + sizeof digits);
    Put(first, static_cast<unsigned long>(digits + sizeof digits - first));
}

void RTFOutputStream::PutHexChar(int value) {
    static const char digits[] = "0123456789abcdef";
    const char two[2] = {digits[(value >> 4) & 15], digits[value & 15]};
    Put(two, 2);
}

void RTFOutputStream::PutKeyword(const char* keyword) {
    PutChar('\\');
    PutCString(keyword);
}

void RTFOutputStream::PutKeywordInt(const char* keyword, long value) {
    const std::size_t n = std::strlen(keyword);
    if (n > 32) {
        PutKeyword(keyword);
        PutInt(value);
        return;
    }
    char word[1 + 32 + 16];
    word[0] = '\\';
    std::memcpy(word + 1, keyword, n);
    // The digits are made at the far end of the 16-byte room, then moved down against the keyword.
    // For "fs" and 24 they start at word + 17 and move to word + 3, giving the five bytes \fs24.
    char* end = word + 1 + n + 16;
    char* first = decimal(value, end);
    std::memmove(word + 1 + n, first, std::size_t(end - first));
    Put(word, static_cast<unsigned long>(1 + n + std::size_t(end - first)));
}

void RTFOutputStream::PutHandleAsHexScalar(Handle handle) {
    static const char digits[] = "0123456789ABCDEF";
    Size size = 0;
    const UInt8* p = handle ? derefreadsize(handle, &size) : nullptr;
    if (!p || size <= 0) return;
    std::vector<char> hex;
    try {
        hex.resize(std::size_t(size) * 2);
    } catch (const std::bad_alloc&) {
        // As an RTFException the shortage keeps its own code instead of ending as the general
        // write failure.
        throw RTFException(memFullErr);
    }
    for (Size i = 0; i < size; ++i) {
        hex[std::size_t(2 * i)] = digits[p[i] >> 4];
        hex[std::size_t(2 * i + 1)] = digits[p[i] & 15];
    }
    Put(hex.data(), hex.size());
}

// The capacity is at least 1, because Overflow could make no progress with an empty window.
RTFBufferedOutputStream::RTFBufferedOutputStream(unsigned long cap)
    : buffer(std::make_unique<UInt8[]>(std::max<unsigned long>(cap, 1))),
      capacity(UInt32(std::max<unsigned long>(cap, 1))) {
    cursor = buffer.get();
    limit = buffer.get() + capacity;
}

// The buffer is written out each time it is full.
void RTFBufferedOutputStream::Overflow(const void* bytes, unsigned long count) {
    const auto* p = static_cast<const UInt8*>(bytes);
    // With a capacity of 4 and 3 bytes held, a put of 6 writes out two full buffers and leaves 1
    // byte waiting.
    while (count > 0) {
        const unsigned long n = std::min<unsigned long>(static_cast<unsigned long>(limit - cursor), count);
        std::memcpy(cursor, p, n);
        cursor += n;
        p += n;
        count -= n;
        if (cursor == limit) {
            // Reset before the write, so that a flush after a failed write does not send the same
            // bytes again.
            cursor = buffer.get();
            WriteOut(buffer.get(), capacity);
        }
    }
}

void RTFBufferedOutputStream::Flush() {
    const auto n = static_cast<unsigned long>(cursor - buffer.get());
    cursor = buffer.get();
    WriteOut(buffer.get(), n);
}

RTFHandleOutputStream::RTFHandleOutputStream(Handle h) : handle(h) {
    SetHandleSize(h, 0);
}

RTFHandleOutputStream::~RTFHandleOutputStream() {
    Finish();
}

Size RTFHandleOutputStream::used() const {
    return Size(cursor - base);
}

void RTFHandleOutputStream::Finish() {
    if (!base) return;
    const Size n = used();
    SetHandleSize(handle, n); // a handle never fails to shrink
    base = nullptr;
    cursor = limit = nullptr;
}

// The handle grows to twice its size (at least 4 KB), or to just what the
// bytes need when memory is short.
void RTFHandleOutputStream::Overflow(const void* bytes, unsigned long count) {
    // An empty put gets here whenever there is no window, and must not make one.
    if (count == 0) return;
    // Without a window the handle holds exactly the bytes put.
    const SInt64 have = base ? SInt64(used()) : SInt64(GetHandleSize(handle));
    const SInt64 need = have + SInt64(count);
    if (need > SInt64(0x7FFFFFFF)) throw RTFException(memFullErr);
    const SInt64 room = base ? SInt64(limit - base) : 0;
    // A first put of 10 bytes gives 4096; with 4090 of 4096 used, 10 more need 4100 and give 8192.
    const SInt64 wanted = std::min<SInt64>(std::max<SInt64>({need, 2 * room, 4096}), 0x7FFFFFFF);
    SetHandleSize(handle, Size(wanted));
    if (MemError() != noErr) {
        SetHandleSize(handle, Size(need));
        RTFException::ThrowIfError(MemError());
    }
    Size size = 0;
    // Resizing may move the handle's bytes, so the window is rebuilt from the new address and the
    // old count.
    base = derefsize(handle, &size);
    if (!base) throw RTFException(nilHandleErr);
    cursor = base + have;
    limit = base + size;
    std::memcpy(cursor, bytes, count);
    cursor += count;
}

RTFFileOutputStream::RTFFileOutputStream(short forkRefNum, unsigned long cap)
    : RTFBufferedOutputStream(cap), fork(forkRefNum) {}

void RTFFileOutputStream::Close() {
    if (closed) return;
    // Set first, so that the destructor does not try again after a Close that threw.
    closed = true;
    Flush();
    // Cuts the fork at the mark, which removes what is left of longer earlier contents.
    RTFException::ThrowIfError(FSSetForkSize(fork, fsAtMark, 0));
}

RTFFileOutputStream::~RTFFileOutputStream() {
    try {
        Close();
    } catch (const RTFException&) {
    }
}

void RTFFileOutputStream::WriteOut(const void* bytes, unsigned long count) {
    ++writes;
    RTFException::ThrowIfError(FSWriteFork(fork, fsAtMark, 0, count, bytes, nullptr));
}
