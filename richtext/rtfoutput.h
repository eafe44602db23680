// Output streams of the RTF writer: a sink of bytes with the formatting the
// writer needs, over a handle or a buffered open fork.
#pragma once

#include "platform/mactypes.h"

#include <cstring>
#include <memory>

// Every stream writes into a window of free bytes it keeps (cursor to
// limit), so that a put is a copy; only a put that would fill the window
// reaches the stream's own Overflow, which takes the bytes and opens a new
// window.
class RTFOutputStream {
  public:
    virtual ~RTFOutputStream() = default;
    void Put(const void* bytes, unsigned long count) {
        if (count < static_cast<unsigned long>(limit - cursor)) {
            std::memcpy(cursor, bytes, count);
            cursor += count;
        } else {
            Overflow(bytes, count);
        }
    }
    void PutChar(int byte) {
        if (limit - cursor > 1) {
            *cursor++ = UInt8(byte);
        } else {
            const UInt8 b = UInt8(byte);
            Overflow(&b, 1);
        }
    }
    void PutCString(const char* text) { Put(text, std::strlen(text)); }
    void PutPString(ConstStr255Param text) { Put(text + 1, text[0]); }
    void PutInt(long value);
    // Two lower-case hex digits of the low byte.
    void PutHexChar(int value);
    // A backslash and the keyword.
    void PutKeyword(const char* keyword);
    // A backslash, the keyword and the number (no space after it).
    void PutKeywordInt(const char* keyword, long value);
    // Two upper-case hex digits per byte of the handle, in one Put.
    void PutHandleAsHexScalar(Handle handle);
    void PutHandleAsHex(Handle handle) { PutHandleAsHexScalar(handle); }

  protected:
    // Takes bytes that do not fit the window with a byte to spare, and sets
    // the window again.
    virtual void Overflow(const void* bytes, unsigned long count) = 0;
    UInt8* cursor = nullptr;
    UInt8* limit = nullptr;
};

class RTFBufferedOutputStream : public RTFOutputStream {
  public:
    explicit RTFBufferedOutputStream(unsigned long capacity);
    void Flush();

  protected:
    void Overflow(const void* bytes, unsigned long count) override;
    virtual void WriteOut(const void* bytes, unsigned long count) = 0;
    std::unique_ptr<UInt8[]> buffer;
    UInt32 capacity;
};

// Empties the handle, then appends every byte put. The bytes are written
// straight into the handle, which grows ahead of them; the stream's end
// trims it to what was put.
class RTFHandleOutputStream : public RTFOutputStream {
  public:
    explicit RTFHandleOutputStream(Handle handle);
    ~RTFHandleOutputStream() override;
    RTFHandleOutputStream(const RTFHandleOutputStream&) = delete;
    RTFHandleOutputStream& operator=(const RTFHandleOutputStream&) = delete;
    // Gives the handle exactly the bytes put so far.
    void Finish();

  protected:
    void Overflow(const void* bytes, unsigned long count) override;

  private:
    Size used() const;
    Handle handle;
    UInt8* base = nullptr; // the handle's bytes while the window lies in them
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
