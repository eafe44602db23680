/*
 * Supplies the RTF parser's bytes from a fork or a handle through one buffer. Init fixes the total
 * and makes the first fill; GetChar and Peek then ask for a refill when the buffer is spent, and
 * the bytes come through the source's own GetMoreBytes. A derived constructor must set its source
 * before it calls Init, because Init reads at once.
 */
#include "richtext/rtfinput.h"

#include "platform/files.h"
#include "platform/memory.h"
#include "richtext/rtf.h"

#include <algorithm>
#include <cstring>

void RTFInputStream::Init(unsigned long totalbytes, unsigned long capacity) {
    total = UInt32(totalbytes);
    const UInt32 n = UInt32(std::min<unsigned long>(totalbytes, std::max<unsigned long>(capacity, 1)));
    buffer = std::make_unique<UInt8[]>(std::max<UInt32>(n, 1));
    GetMoreBytes(0, n, buffer.get());
    ++fills;
    sourceposition = n;
    fill = n;
    position = 0;
}

void RTFInputStream::RefillBuffer() {
    // The last fill may be short: 2500 bytes with a capacity of 1024 arrive as 1024, 1024 and 452.
    const UInt32 n = std::min<UInt32>(fill, total - sourceposition);
    GetMoreBytes(sourceposition, n, buffer.get());
    ++fills;
    sourceposition += n;
    fill = n;
    position = 0;
}

void RTFInputStream::UnGetChar() {
    // The byte GetChar has just returned can be put back even after a refill, since reading it
    // moved position to at least 1.
    if (position == 0) throw RTFException(rtfPushBackAtStart);
    --position;
}

RTFFileInputStream::RTFFileInputStream(short forkRefNum, unsigned long capacity)
    : fork(forkRefNum) {
    SInt64 size = 0;
    RTFException::ThrowIfError(FSGetForkSize(forkRefNum, &size));
    if (size < 0 || size >= (SInt64(1) << 31)) throw RTFException(rtfFileTooLarge);
    Init(static_cast<unsigned long>(size), capacity);
}

void RTFFileInputStream::GetMoreBytes(unsigned long sourcePosition, unsigned long count,
                                      void* into) {
    if (count == 0) return;
    ByteCount got = 0;
    RTFException::ThrowIfError(
        FSReadFork(fork, fsFromStart, SInt64(sourcePosition), count, into, &got));
    if (got != count) throw RTFException(eofErr);
}

MyHandleStream::MyHandleStream(Handle h, unsigned long capacity)
    : handle(h), size(h ? UInt32(GetHandleSize(h)) : 0) {
    Init(size, capacity);
}

void MyHandleStream::GetMoreBytes(unsigned long sourcePosition, unsigned long count, void* into) {
    const unsigned long n = std::min<unsigned long>(size - sourcePosition, count);
    if (n >= 1) std::memmove(into, derefread(handle) + sourcePosition, n);
}
