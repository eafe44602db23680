#include "richtext/rtfoutput.h"

#include "platform/files.h"
#include "platform/memory.h"
#include "richtext/rtf.h"

#include <algorithm>
#include <cstring>
#include <vector>

void RTFOutputStream::PutCString(const char* text) {
    Put(text, std::strlen(text));
}

void RTFOutputStream::PutInt(long value) {
    char digits[16];
    int n = sizeof digits;
    const bool negative = value < 0;
    UInt32 v = negative ? 0u - UInt32(value) : UInt32(value);
    do {
        digits[--n] = char('0' + v % 10);
        v /= 10;
    } while (v);
    if (negative) digits[--n] = '-';
    Put(digits + n, static_cast<unsigned long>(sizeof digits - n));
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

void RTFOutputStream::PutHandleAsHexScalar(Handle handle) {
    static const char digits[] = "0123456789ABCDEF";
    Size size = 0;
    const UInt8* p = handle ? derefreadsize(handle, &size) : nullptr;
    if (!p || size <= 0) return;
    std::vector<char> hex;
    try {
        hex.resize(std::size_t(size) * 2);
    } catch (const std::bad_alloc&) {
        throw RTFException(memFullErr);
    }
    for (Size i = 0; i < size; ++i) {
        hex[std::size_t(2 * i)] = digits[p[i] >> 4];
        hex[std::size_t(2 * i + 1)] = digits[p[i] & 15];
    }
    Put(hex.data(), hex.size());
}

RTFBufferedOutputStream::RTFBufferedOutputStream(unsigned long cap)
    : buffer(std::make_unique<UInt8[]>(std::max<unsigned long>(cap, 1))),
      capacity(UInt32(std::max<unsigned long>(cap, 1))) {}

void RTFBufferedOutputStream::Put(const void* bytes, unsigned long count) {
    const auto* p = static_cast<const UInt8*>(bytes);
    while (count > 0) {
        const UInt32 n = UInt32(std::min<unsigned long>(capacity - held, count));
        std::memcpy(buffer.get() + held, p, n);
        held += n;
        p += n;
        count -= n;
        if (held == capacity) {
            held = 0;
            WriteOut(buffer.get(), capacity);
        }
    }
}

void RTFBufferedOutputStream::Flush() {
    const UInt32 n = held;
    held = 0;
    WriteOut(buffer.get(), n);
}

RTFHandleOutputStream::RTFHandleOutputStream(Handle h) : handle(h) {
    SetHandleSize(h, 0);
}

void RTFHandleOutputStream::Put(const void* bytes, unsigned long count) {
    if (count == 0) return;
    RTFException::ThrowIfError(PtrAndHand(bytes, handle, Size(count)));
}

RTFFileOutputStream::RTFFileOutputStream(short forkRefNum, unsigned long cap)
    : RTFBufferedOutputStream(cap), fork(forkRefNum) {}

void RTFFileOutputStream::Close() {
    if (closed) return;
    closed = true;
    Flush();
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
