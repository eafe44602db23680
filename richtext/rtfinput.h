// Input streams of the RTF reader: bytes one at a time from a buffer that is
// refilled from an open fork or a handle, with one byte of push-back, or a
// stretch of the buffered bytes at once.
#pragma once

#include "platform/mactypes.h"

#include <cstddef>
#include <memory>

class RTFInputStream {
  public:
    virtual ~RTFInputStream() = default;
    bool AtEOF() const { return position == fill && sourceposition == total; }
    // The next byte, or 0 (nothing consumed) at the end of the data.
    int GetChar() {
        if (position == fill && sourceposition < total) RefillBuffer();
        if (position == fill) return 0;
        return buffer[position++];
    }
    // Reads the byte just read again; -93708 at the start of the buffer.
    void UnGetChar();
    // The bytes still to be read that the buffer holds, refilling it when it
    // is spent (none only at the end of the data). They stay unread until
    // Skip takes the first count of them.
    const UInt8* Peek(std::size_t* count) {
        if (position == fill && sourceposition < total) RefillBuffer();
        *count = fill - position;
        return buffer.get() + position;
    }
    void Skip(std::size_t count) { position += UInt32(count); }

    // For tests: how many times the source was read.
    unsigned long fills = 0;

  protected:
    virtual void GetMoreBytes(unsigned long sourcePosition, unsigned long count, void* into) = 0;
    void Init(unsigned long total, unsigned long capacity);
    void RefillBuffer();

  private:
    std::unique_ptr<UInt8[]> buffer;
    UInt32 fill = 0;
    UInt32 position = 0;
    UInt32 total = 0;
    UInt32 sourceposition = 0;
};

class RTFFileInputStream : public RTFInputStream {
  public:
    // Reads the whole open fork from its start; the fork is not closed.
    RTFFileInputStream(short forkRefNum, unsigned long capacity);

  protected:
    void GetMoreBytes(unsigned long sourcePosition, unsigned long count, void* into) override;

  private:
    short fork;
};

class MyHandleStream : public RTFInputStream {
  public:
    // The handle must keep its size while the stream exists. A small
    // buffer is the default: tests give one to read documents in pieces.
    explicit MyHandleStream(Handle handle, unsigned long capacity = 1024);

  protected:
    void GetMoreBytes(unsigned long sourcePosition, unsigned long count, void* into) override;

  private:
    Handle handle;
    UInt32 size;
};
