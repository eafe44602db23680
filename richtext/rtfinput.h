// Input streams of the RTF reader: bytes one at a time from a buffer that is
// refilled from an open fork or a handle, with one byte of push-back.
#pragma once

#include "platform/mactypes.h"

#include <memory>

class RTFInputStream {
  public:
    virtual ~RTFInputStream() = default;
    virtual bool AtEOF() const = 0;
    // The next byte, or 0 (nothing consumed) at the end of the data.
    virtual int GetChar() = 0;
    // Reads the byte just read again; -93708 at the start of the buffer.
    virtual void UnGetChar() = 0;
};

class RTFBufferedInputStream : public RTFInputStream {
  public:
    bool AtEOF() const override { return position == fill && sourceposition == total; }
    int GetChar() override {
        if (position == fill && sourceposition < total) RefillBuffer();
        if (position == fill) return 0;
        return buffer[position++];
    }
    void UnGetChar() override;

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

class RTFFileInputStream : public RTFBufferedInputStream {
  public:
    // Reads the whole open fork from its start; the fork is not closed.
    RTFFileInputStream(short forkRefNum, unsigned long capacity);

  protected:
    void GetMoreBytes(unsigned long sourcePosition, unsigned long count, void* into) override;

  private:
    short fork;
};

class MyHandleStream : public RTFBufferedInputStream {
  public:
    // The handle must keep its size while the stream exists.
    explicit MyHandleStream(Handle handle);

  protected:
    void GetMoreBytes(unsigned long sourcePosition, unsigned long count, void* into) override;

  private:
    Handle handle;
    UInt32 size;
};
