// Output streams of the RTF writer: a sink of bytes with the formatting the
// writer needs, over a handle or a buffered open fork.
#pragma once

#include "platform/mactypes.h"

#include <memory>

class RTFOutputStream {
  public:
    virtual ~RTFOutputStream() = default;
    virtual void Put(const void* bytes, unsigned long count) = 0;

    void PutChar(int byte) {
        const UInt8 b = UInt8(byte);
        Put(&b, 1);
    }
    void PutCString(const char* text);
    void PutPString(ConstStr255Param text) { Put(text + 1, text[0]); }
    void PutInt(long value);
    // Two lower-case hex digits of the low byte.
    void PutHexChar(int value);
    // A backslash and the keyword.
    void PutKeyword(const char* keyword);
    // Two upper-case hex digits per byte of the handle, in one Put.
    void PutHandleAsHexScalar(Handle handle);
    void PutHandleAsHex(Handle handle) { PutHandleAsHexScalar(handle); }
};

class RTFBufferedOutputStream : public RTFOutputStream {
  public:
    explicit RTFBufferedOutputStream(unsigned long capacity);
    void Put(const void* bytes, unsigned long count) override;
    void Flush();

  protected:
    virtual void WriteOut(const void* bytes, unsigned long count) = 0;
    std::unique_ptr<UInt8[]> buffer;
    UInt32 capacity;
    UInt32 held = 0;
};

// Empties the handle, then appends every byte put.
class RTFHandleOutputStream : public RTFOutputStream {
  public:
    explicit RTFHandleOutputStream(Handle handle);
    void Put(const void* bytes, unsigned long count) override;

  private:
    Handle handle;
};

// Writes at the fork's mark. Close writes what it holds and ends the fork
// there, raising any error; destroying an unclosed stream does the same and
// drops errors. The fork itself is not closed.
class RTFFileOutputStream : public RTFBufferedOutputStream {
  public:
    RTFFileOutputStream(short forkRefNum, unsigned long capacity);
    ~RTFFileOutputStream() override;
    void Close();

    // For tests: the writes made.
    unsigned long writes = 0;

  protected:
    void WriteOut(const void* bytes, unsigned long count) override;

  private:
    short fork;
    bool closed = false;
};
