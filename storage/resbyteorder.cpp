/*
 * Converts resources, print records and scrap data between big-endian and native order, in place.
 * Fixed layouts are turned by a shape string or a run of equal words, which works the same both
 * ways and so takes no direction. Where a count, length or format inside the data steers the walk,
 * direction tells whether that value is native before or after its swap. Scrap data comes in
 * through flipourscrapformats, which registerflavorconverters has to register first.
 */
#include "storage/resbyteorder.h"

#include "platform/memory.h"
#include "platform/scrap.h"

#include <algorithm>
#include "storage/byteorder.h"
#include "storage/swap.h"

using namespace byteswap;

namespace {

// In a shape, l is a 32-bit word, h a 16-bit word and b a single byte. The totals matter, since
// callers step by them: a pixmap is 50 bytes, a bitmap 14, and the extended and compressed sound
// headers 64 each.
constexpr const char* pixmapshape = "l h hhhh h h l l l h h h h l l l";
constexpr const char* bitmapshape = "l h hhhh";
constexpr const char* printinfoshape = "hhh hhhh";
constexpr const char* printstyleshape = "hhh bb";
constexpr const char* printbandshape = "hhhhh bbbbbb";
constexpr const char* printjobshape = "hhh bb l l h bb";
constexpr const char* standardheadershape = "lllll bb";
constexpr const char* extendedheadershape = "lllll bb l hhhhh lll h h lll";
constexpr const char* compressedheadershape = "lllll bb l hhhhh lllll hhhh";

enum : UInt8 { encodestandard = 0x00, encodeextended = 0xFF, encodecompressed = 0xFE };

// Converts sample data of the given sample size in bits: 16- and 32-bit
// samples are words; other widths are bytes.
void swapsamples(UInt8* data, Size length, UInt32 samplebits) {
    // The divisions round down, so odd bytes left at the end are not touched.
    if (samplebits == 16) swap16s(data, length / 2);
    if (samplebits == 32) swap32s(data, length / 4);
}

// The sound header at offset o of a resource of size bytes.
void swapsoundheader(UInt8* p, Size size, Size o, int direction) {
    if (size - o < 22) return;
    UInt8* h = p + o;
    // encode is a single byte, so it reads the same before and after the swap and can choose the
    // shape.
    UInt8 encode = h[20];
    if (encode == encodestandard) {
        swapshape(h, standardheadershape);
        return;
    }
    if (encode != encodeextended && encode != encodecompressed) return;
    if (size - o < 64) return;
    // The sample size and format, read in native order.
    UInt32 format;
    UInt16 samplesize;
    // The fields can be read only while the header is native: after the swap on the way to native,
    // before it on the way to big-endian. Hence the two opposite conditions around the reads.
    if (direction == tonative) swapshape(h, encode == encodeextended ? extendedheadershape : compressedheadershape);
    format = rd32(h + 40);
    // The sample size is the first h after the second lll in the extended shape, at 48, and the
    // last h of the compressed shape, at 62. The format at 40 counts only for a compressed header.
    samplesize = rd16(h + (encode == encodeextended ? 48 : 62));
    if (direction == tobig) swapshape(h, encode == encodeextended ? extendedheadershape : compressedheadershape);
    // Only uncompressed big-endian samples are turned around.
    bool plain = encode == encodeextended || format == FOUR_CHAR_CODE("twos") || format == FOUR_CHAR_CODE("NONE");
    if (plain) swapsamples(h + 64, size - o - 64, samplesize);
}

} // namespace

void endianswapcurs(Handle data) {
    // The first 64 bytes stay as they are; only the two words after them are turned.
    if (UInt8* p = deref(data); p && GetHandleSize(data) >= 68) swap16s(p + 64, 2);
}

void endianswapclut(void* table, Size length, int direction) {
    auto* p = static_cast<UInt8*>(table);
    if (!p || length < 8) return;
    sw32(p);
    sw16(p + 4);
    // The stored number is the entry count less one, so -1 is an empty table and returns here.
    auto size = static_cast<SInt16>(cv16(p + 6, direction));
    if (size < 0) return;
    // The count is capped by the room after the 8-byte header: 255 in a table of 2056 bytes gives
    // min(256, 2048 / 8) = 256 entries.
    Size entries = std::min<Size>(Size(size) + 1, (length - 8) / 8);
    for (Size i = 0; i < entries; ++i) swap16s(p + 8 + 8 * i, 4);
}

void endianswapcicon(Handle data, int direction) {
    UInt8* p = deref(data);
    Size size = GetHandleSize(data);
    if (!p || size < 82) return;
    // The row sizes and bounds are needed in native order to find the colour table. Working on a
    // copy leaves the 82 fixed bytes themselves to be turned just once, at the end.
    UInt8 copy[82];
    std::memcpy(copy, p, sizeof copy);
    if (direction == tonative) {
        swapshape(copy + 50, bitmapshape);
        swapshape(copy + 64, bitmapshape);
    }
    Size maskrow = rd16(copy + 54);
    Size iconrow = rd16(copy + 68);
    Size height = Size(SInt16(rd16(copy + 60))) - Size(SInt16(rd16(copy + 56)));
    if (height >= 0) {
        // The table follows the mask and icon bits: rows of 4 bytes each and a height of 32 give
        // 82 + 8 * 32 = 338. The product is 64-bit because two 16-bit row sizes times the height
        // can pass 32 bits.
        std::int64_t table = 82 + std::int64_t(maskrow + iconrow) * height;
        if (table < size) endianswapclut(p + table, size - Size(table), direction);
    }
    swapshape(p, pixmapshape);
    swapshape(p + 50, bitmapshape);
    swapshape(p + 64, bitmapshape);
    sw32(p + 78);
}

void endianswapsnd2(Handle data, int direction) {
    UInt8* p = deref(data);
    Size size = GetHandleSize(data);
    if (!p || size < 6) return;
    UInt16 format = direction == tonative ? be16(p) : rd16(p);
    Size o;
    if (format == 1) {
        // Format 1: the data formats {16, 32}, then the commands.
        sw16(p);
        Size formats = cv16(p + 2, direction);
        o = 4;
        // The extra 2 bytes are the command count, which is read right after the data formats.
        if (size - o < 6 * formats + 2) return;
        endianswaprefs(p + o, formats);
        o += 6 * formats;
    } else if (format == 2) {
        // Format 2: a reference count, then the commands.
        sw16(p);
        sw16(p + 2);
        o = 4;
    } else {
        return;
    }
    Size commands = cv16(p + o, direction);
    o += 2;
    if (size - o < 8 * commands) return;
    // The sound header is taken to start right after the commands. With format 1, one data format
    // and one command, the count is at 10, the command at 12 and the header at 20.
    Size header = o + 8 * commands;
    swapsoundheader(p, size, header, direction);
    for (Size i = 0; i < commands; ++i) endianswapsndcommand(p + o + 8 * i);
}

void endianswapimportedxres(Handle data, ResType type, int direction) {
    switch (type) {
    case FOUR_CHAR_CODE("CURS"): endianswapcurs(data); break;
    case FOUR_CHAR_CODE("cicn"): endianswapcicon(data, direction); break;
    case FOUR_CHAR_CODE("clut"): endianswapclut(deref(data), GetHandleSize(data), direction); break;
    case FOUR_CHAR_CODE("snd "): endianswapsnd2(data, direction); break;
    default: break;
    }
}

// The record must have 120 bytes, as no length is passed to check. The pieces adjoin: 2, then 14,
// 8, 8, 14, 16, 20 and 38 bytes.
void endianswapTHPrint(void* record) {
    auto* p = static_cast<UInt8*>(record);
    sw16(p);
    endianswapTPrInfo(p + 2);
    swap16s(p + 16, 4);
    endianswapTPrStyl(p + 24);
    endianswapTPrInfo(p + 32);
    swapshape(p + 46, printbandshape);
    endianswapTPrJob(p + 62);
    swap16s(p + 82, 19);
}

OSStatus flipourscrapformats(OSType, OSType type, SInt16, void* data, Size size, bool currentlynative) {
    // The direction is the one that leaves the present order: native data goes to big-endian.
    int direction = currentlynative ? tobig : tonative;
    auto* p = static_cast<UInt8*>(data);
    if (!p || size <= 0) return 0;
    switch (type) {
    case FOUR_CHAR_CODE("WEcf"): endianswapwecharacterformat(p, size); break;
    case FOUR_CHAR_CODE("WEpf"): endianswapweparagraphformat(p, size); break;
    case FOUR_CHAR_CODE("WEst"):
    case FOUR_CHAR_CODE("WEru"): (void)endianswapwestreamscrap(p, size, direction); break;  // a damaged scrap is left as it is
    case FOUR_CHAR_CODE("FISH"): endianswapwefontable(p, size, direction); break;
    case FOUR_CHAR_CODE("SOUP"): endianswapsoupscrap(p, size, direction); break;
    // Other types pass through unchanged and still answer 0.
    default: break;
    }
    return 0;
}

void endianswapsndcommand(void* command) { swapshape(static_cast<UInt8*>(command), "hhl"); }
void endianswapsoundheader(void* header) { swap32s(static_cast<UInt8*>(header), 5); }
void endianswapextsoundheader(void* header) { swapshape(static_cast<UInt8*>(header), extendedheadershape); }
void endianswapcmpsoundheader(void* header) { swapshape(static_cast<UInt8*>(header), compressedheadershape); }
void endianswapixmap(void* pixmap) { swapshape(static_cast<UInt8*>(pixmap), pixmapshape); }
void endianswapbitmap(void* bitmap) { swapshape(static_cast<UInt8*>(bitmap), bitmapshape); }
void endianswapTPrInfo(void* info) { swapshape(static_cast<UInt8*>(info), printinfoshape); }
void endianswapTPrStyl(void* style) { swapshape(static_cast<UInt8*>(style), printstyleshape); }
void endianswapTPrXInfo(void* info) { swap16s(static_cast<UInt8*>(info), 5); }
void endianswapTPrJob(void* job) { swapshape(static_cast<UInt8*>(job), printjobshape); }

void endianswapsoupscrap(void* data, Size size, int direction) {
    auto* d = static_cast<UInt8*>(data);
    Size o = 0;
    while (size - o >= 24) {
        UInt8* h = d + o;
        swap32s(h, 3);
        UInt32 length = cv32(h + 12, direction);
        swap16s(h + 16, 4);
        // The length is checked against what is left before it moves o, so the walk cannot leave
        // the data. A block with 30 bytes of data puts the next header 54 bytes on.
        if (length > UInt32(size - o - 24)) return;
        o += 24 + Size(length);
    }
}

void endianswaptestylscrap(void* data, Size size, int direction) {
    auto* d = static_cast<UInt8*>(data);
    if (size < 2) return;
    Size runs = cv16(d, direction);
    // A count too large is cut to the whole 20-byte elements present: 50 bytes hold at most 2.
    runs = std::min<Size>(runs, (size - 2) / 20);
    for (Size i = 0; i < runs; ++i) endianswapscrapelement(d + 2 + 20 * i);
}

void endianswapwefontable(void* data, Size size, int direction) {
    auto* d = static_cast<UInt8*>(data);
    if (size < 16) return;
    sw32(d);
    sw32(d + 4);
    UInt32 count = cv32(d + 8, direction);
    sw32(d + 12);
    // Unlike the run count of endianswaptestylscrap, a count too large is not cut down: no entry
    // is converted. 48 bytes have room for (48 - 16) / 16 = 2.
    if (count > UInt32((size - 16) / 16)) return;
    for (UInt32 i = 0; i < count; ++i) endianswapwefontablentry(d + 16 + 16 * i);
}

// The data is taken as pairs of 32-bit words, and a partial pair at the end is left alone: 20
// bytes give 4 words.
void endianswapwecharacterformat(void* data, Size size) { swap32s(static_cast<UInt8*>(data), (size / 8) * 2); }
void endianswapweparagraphformat(void* data, Size size) { swap32s(static_cast<UInt8*>(data), (size / 8) * 2); }
void endianswapwefontablentry(void* entry) { swapshape(static_cast<UInt8*>(entry), "hhlll"); }
void endianswapsoup(void* header) { swapshape(static_cast<UInt8*>(header), "llll hhhh"); }
void endianswapwerecordheader(void* header) { swap32s(static_cast<UInt8*>(header), 4); }
void endianswapwefontableheader(void* header) { swap32s(static_cast<UInt8*>(header), 4); }
void endianswapwelistheader(void* header) { swap32s(static_cast<UInt8*>(header), 4); }
void endianswapwekeyitemheader(void* header) { swap32s(static_cast<UInt8*>(header), 3); }
void endianswapwestreamheader(void* header) { swap32s(static_cast<UInt8*>(header), 6); }
void endianswapobjectplacement(void* placement) { swap16s(static_cast<UInt8*>(placement), 3); }

void registerflavorconverters() {
    // Each type here needs its case in flipourscrapformats; without one its data would pass
    // unconverted.
    for (FourCharCode type : {FOUR_CHAR_CODE("WEcf"), FOUR_CHAR_CODE("WEpf"), FOUR_CHAR_CODE("WEst"),
                              FOUR_CHAR_CODE("WEru"), FOUR_CHAR_CODE("FISH"), FOUR_CHAR_CODE("SOUP")})
        RegisterScrapFlavorConverter(type, flipourscrapformats);
}
