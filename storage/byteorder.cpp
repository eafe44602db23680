// One walker over the stored form of a record: the fixed part, the directory
// list and the blobs in the kind's order (storage/layout.h), descending into
// part lists, menu items, user properties, alternate data, field objects and
// styled-text streams. Every offset is checked against the bytes of the list
// or blob that holds it before it is used.
#include "storage/byteorder.h"

#include "storage/layout.h"
#include "storage/records.h"
#include "storage/resbyteorder.h"
#include "storage/swap.h"

#include <algorithm>
#include <cstddef>

using namespace byteswap;
using storagelayout::blob;

namespace {

// Deepest nesting of groups, alternate data and field objects accepted.
constexpr int maxdepth = 64;

// Each string lists the fields of a fixed part in order: h is a 2-byte field, l a 4-byte one, b a
// single byte; spaces just group. headshape covers 2 + 8 + 32 = 42 bytes, and its last l starts at
// byte 38.
constexpr char headshape[] = "h hhhh llllllll";
constexpr char windshape[] = "h h llll h h hhhh hhhh llllll h";
constexpr char menushape[] = "h l hhhh llllllll";
constexpr char itemshape[] = "h llllllllll";
constexpr char xresshape[] = "h l l l";
constexpr char cardshape[] = "h l hhhh h llllllllll";
constexpr char backshape[] = "h l hhhhh lllllllll";
// One style run of a packed text: 4 + 6 + 2 + 2 + 6 = 20 bytes, the stride packedtext uses. The
// two b bytes have no order to turn but must be counted, or the letters behind them would land two
// bytes early.
constexpr char runshape[] = "l hhh bb h hhh";
// Covers 14 bytes, the length packedtext subtracts from the end of the text to find it.
constexpr char tailshape[] = "hhhhh l";
// Covers 12 bytes, so for a button it reaches from byte 70 of the part entry up to the slots at
// byte 82.
constexpr char buttonshape[] = "hhhh l";  // a button's class words
constexpr char pictinfoshape[] =
    "l hhhhhhhhhhhh lll h hhh l h l h hh hhh hhhhhhhh hhhhhhhh";

// --- the shapes checked against the records --------------------------------
// The shapes and the literal offsets of this file describe the records a
// second time; the compiler checks them against the structs.

// Bytes a shape covers.
constexpr std::size_t shapelength(const char* shape) {
    // Spaces add nothing. Comparing this sum with sizeof the record stops the build when a field
    // is added to a struct but not to its shape.
    std::size_t n = 0;
    for (; *shape; ++shape) n += *shape == 'h' ? 2 : *shape == 'l' ? 4 : *shape == 'b' ? 1 : 0;
    return n;
}

// The letter of the shape that starts at offset, 0 when none starts there.
constexpr char shapeat(const char* shape, std::size_t offset) {
    // Sums the widths of the letters passed until it meets or passes offset. In headshape, offset
    // 10 meets the first l; offset 12 falls inside that l, the sum jumps from 10 to 14 and the
    // answer is 0.
    std::size_t at = 0;
    for (; *shape; ++shape) {
        if (*shape == ' ') continue;
        if (at == offset) return *shape;
        if (at > offset) return 0;
        at += *shape == 'h' ? 2 : *shape == 'l' ? 4 : 1;
    }
    return 0;
}

// A field of width 2 starts an 'h' in the shape, one of width 4 an 'l'; a
// Rect or an array of words starts an 'h'.
template <std::size_t width> constexpr char letterfor() { return width == 4 ? 'l' : 'h'; }
// Ties one field to its shape: a letter of the right width must start at the field's offset.
// Whatever is not 4 bytes wide counts as h, so for a Rect just the first word is tested here; its
// other words rest on the fields checked behind it and on the total length.
#define VELMORA_FIELD(shape, record, field)                                                                            \
    static_assert(shapeat(shape, offsetof(record, field)) == letterfor<sizeof(record::field) == 4 ? 4 : 2>(),         \
                  #record "." #field " is not where the shape says")

// The length alone would not notice two fields of different width changing places; the field
// checks below catch that.
static_assert(shapelength(headshape) == sizeof(headrec));
VELMORA_FIELD(headshape, headrec, rect);
VELMORA_FIELD(headshape, headrec, long10);
VELMORA_FIELD(headshape, headrec, script);
VELMORA_FIELD(headshape, headrec, blob38);

static_assert(shapelength(windshape) == sizeof(windrec));
VELMORA_FIELD(windshape, windrec, short2);
VELMORA_FIELD(windshape, windrec, flags);
VELMORA_FIELD(windshape, windrec, nextid);
VELMORA_FIELD(windshape, windrec, themebg);
VELMORA_FIELD(windshape, windrec, transparency);
VELMORA_FIELD(windshape, windrec, rect);
VELMORA_FIELD(windshape, windrec, rect32);
VELMORA_FIELD(windshape, windrec, name);
VELMORA_FIELD(windshape, windrec, blob60);
VELMORA_FIELD(windshape, windrec, pagecount);

static_assert(shapelength(menushape) == sizeof(menurec));
VELMORA_FIELD(menushape, menurec, long2);
VELMORA_FIELD(menushape, menurec, rect);
VELMORA_FIELD(menushape, menurec, long14);
VELMORA_FIELD(menushape, menurec, blob42);

static_assert(shapelength(itemshape) == sizeof(itemrec));
VELMORA_FIELD(itemshape, itemrec, id);
VELMORA_FIELD(itemshape, itemrec, flags);
VELMORA_FIELD(itemshape, itemrec, blob38);

static_assert(shapelength(xresshape) == sizeof(xresrec));
VELMORA_FIELD(xresshape, xresrec, long2);
VELMORA_FIELD(xresshape, xresrec, data);

static_assert(shapelength(cardshape) == sizeof(cardrec));
VELMORA_FIELD(cardshape, cardrec, long2);
VELMORA_FIELD(cardshape, cardrec, rect);
VELMORA_FIELD(cardshape, cardrec, short14);
VELMORA_FIELD(cardshape, cardrec, long16);
VELMORA_FIELD(cardshape, cardrec, name);
VELMORA_FIELD(cardshape, cardrec, blob52);

static_assert(shapelength(backshape) == sizeof(backrec));
VELMORA_FIELD(backshape, backrec, long2);
VELMORA_FIELD(backshape, backrec, height);
VELMORA_FIELD(backshape, backrec, words10);
VELMORA_FIELD(backshape, backrec, long16);
VELMORA_FIELD(backshape, backrec, name);
VELMORA_FIELD(backshape, backrec, blob48);

constexpr char libshape[] = "h lll h";
static_assert(shapelength(libshape) == sizeof(librec));
VELMORA_FIELD(libshape, librec, count);
VELMORA_FIELD(libshape, librec, long10);
VELMORA_FIELD(libshape, librec, rackcount);

constexpr char refshape[] = "hl";
static_assert(shapelength(refshape) == sizeof(dirref));
VELMORA_FIELD(refshape, dirref, record);

// No struct is compared with this shape, only its length. altdata tests for the same 102 bytes
// before it has the data converted.
static_assert(shapelength(pictinfoshape) == 102);

// The header: sixteen words, then the free list from byte 512.
static_assert(offsetof(starhead, reserved64) == 16 * 4 && offsetof(starhead, freelist) == 512 &&
              sizeof(starhead::freelist) == 128 * 4);
// These entries consist of 32-bit words throughout, so the code turns them with swap32s and plain
// counts (3, 4, 16, 3, 2 and 8). A field of another width here would call for a shape instead.
static_assert(sizeof(stardir) == 3 * 4 && sizeof(book) == 4 * 4 && sizeof(word) == 16 * 4 &&
              sizeof(upropentry) == 3 * 4 && sizeof(altentry) == 2 * 4 && sizeof(iotarec) == 8 * 4);

// The part entry's offsets used by swapspotentry and endianswapbranch.
static_assert(offsetof(spot, cls) == 2 && offsetof(spot, select) == 4 && offsetof(spot, id) == 6 &&
              offsetof(spot, flags) == 10 && offsetof(spot, rect) == 14 && offsetof(spot, fillpat) == 34 &&
              offsetof(spot, penpat) == 42 && offsetof(spot, pen) == 50 && offsetof(spot, classwords) == 70 &&
              offsetof(spot, blob82) == 82 && offsetof(spot, alts) + 4 == sizeof(spot));
#undef VELMORA_FIELD

// The native value of a word without converting it.
UInt16 peek16(const UInt8* p, int direction) {
    // rd16 reads in host order, so going to native on a little-endian host a stored 00 05 arrives
    // as 0x0500 and is turned to 5. Going to big-endian the word is still native and is taken as
    // it stands. Callers use this to test a kind or count before any byte changes.
    UInt16 v = rd16(p);
    if (direction == tonative && littlehost) v = UInt16((v >> 8) | (v << 8));
    return v;
}

// A part entry's class words (bytes 70-77), by class: what
// endianswapbranch converts, inline for the walk over part lists.
inline void swapclasswords(UInt8* e, UInt16 cls, UInt32 flags) {
    // cls and flags must be in native order, whichever way the entry itself is being converted.
    // Classes 0 and 1 cover bytes 70 to 81, class 2 stops after byte 77, and other classes keep
    // these bytes as they are.
    switch (cls) {
    case 1: swapfixed<buttonshape>(e + 70); break;
    case 2:
        sw16(e + 70);
        // The flag decides whether bytes 72 to 75 are two words or one long. The choice matters:
        // 00 01 00 02 turns into 01 00 02 00 as two words but into 02 00 01 00 as one long.
        if (flags & spotobjects) {
            sw16(e + 72);
            sw16(e + 74);
        } else {
            sw32(e + 72);
        }
        sw16(e + 76);
        break;
    case 0: swap16s(e + 70, 6); break;
    default: break;
    }
}

// Converts one part entry; class and flags steer bytes 34-45 and 70-81.
template <int direction> [[gnu::always_inline]] inline void swapspotentryas(UInt8* e) {
    UInt16 cls;
    UInt32 flags;
    // Class and flags choose the layout of later bytes, so they are needed in native order. Going
    // to native they are converted first and then read; going to big-endian they must be read
    // before they are turned.
    if (direction == tonative) {
        sw16(e + 2);
        sw32(e + 10);
        cls = rd16(e + 2);
        flags = rd32(e + 10);
    } else {
        cls = rd16(e + 2);
        flags = rd32(e + 10);
        sw16(e + 2);
        sw32(e + 10);
    }
    sw16(e);
    sw16(e + 4);
    sw32(e + 6);
    swap16s(e + 14, 4);
    // In a button with this flag the words at 34 to 41 and the one at 44 hold numbers; bytes 42
    // and 43 are left alone. In other entries bytes 34 to 49 are not touched. The test must stay
    // the same as in endianspotisversion4.
    if (cls == 1 && (flags & spotversion4)) {  // endianspotisversion4, inline
        sw16(e + 34);
        sw16(e + 36);
        sw16(e + 38);
        sw16(e + 40);
        sw16(e + 44);
    }
    swap16s(e + 50, 4);
    swapclasswords(e, cls, flags);
    swap32s(e + 82, 4);
}

// Picks the instance once per entry, so the direction is not tested inside. Anything but tonative
// counts as tobig.
void swapspotentry(UInt8* e, int direction) {
    if (direction == tonative)
        swapspotentryas<tonative>(e);
    else
        swapspotentryas<tobig>(e);
}

// Keeps a depth count for the length of one nested walk.
class Nest {
public:
    // The count goes up on construction and down in the destructor, so each early return with an
    // error restores it too.
    explicit Nest(int& depth) : depth_(depth) { ++depth_; }
    ~Nest() { --depth_; }
    // Asked after the count was raised: the 64th nested level is still accepted, the 65th refused.
    bool toodeep() const { return depth_ > maxdepth; }

private:
    int& depth_;
};

// The direction is fixed when the walker is made (walk() below), so that
// every count and length it reads costs no test of the direction.
template <int dir> struct Walker {
    // Shared by part lists, alternate data, streams and field objects, which can hold one another,
    // so a mixed chain of them is held to one limit rather than to one limit per form.
    int depth = 0;

    // A blob nested in a list whose blobs end at end: converts its length and
    // answers its data; false when it does not fit.
    bool nested(UInt8* d, Size end, Size& o, UInt8*& data, Size& length) const {
        // end - o can be -1 here, when the blob before had an odd length and no pad byte; the
        // signed comparison turns that case away.
        if (end - o < 4) return false;
        // The length is turned in place before it is tested, so a blob that does not fit leaves
        // its length word already converted.
        UInt32 l = cv32(d + o, dir);
        // Compared as unsigned, so a length of 0x80000000 or more is too large instead of turning
        // into a negative Size. The subtraction cannot go below 0 after the test above.
        if (l > UInt32(end - o - 4)) return false;
        data = d + o + 4;
        length = Size(l);
        // Blobs start at even offsets. A length of 5 at offset 10 puts the data at 14 and moves o
        // to 20. If the last blob is odd and its pad byte is absent, o ends at end + 1, which
        // filled accepts.
        o += 4 + length + (length & 1);
        return true;
    }

    // A list's entries and blobs reach its count word at end: bytes between
    // that no count accounts for (a count zeroed with what follows it) make
    // the list damaged.
    static OSErr filled(Size o, Size end) { return o < end ? damaged(errrecord) : OSErr(noErr); }

    // The last 24 bytes of a script are twelve words; what comes before them is left as it is. A
    // shorter script is not converted and is no error.
    void script(UInt8* d, Size n) const {
        if (n >= 24) swap16s(d + n - 24, 12);
    }

    // Layout: a run count, that many 20-byte runs, the text, and a 14-byte tail at the very end.
    // 16 bytes are the count and the tail without runs.
    void packedtext(UInt8* d, Size n) const {
        if (n < 16) return;
        Size runs = cv16(d, dir);
        // Two runs need 2 + 40 + 14 = 56 bytes. When the runs do not fit, runs and tail stay
        // untouched and no error is given, but the count has been turned.
        if (2 + 20 * runs + 14 > n) return;
        for (Size i = 0; i < runs; ++i) swapfixed<runshape>(d + 2 + 20 * i);
        swapfixed<tailshape>(d + n - 14);
    }

    // The first word gives the polygon's length including itself and the four words after it,
    // hence the minimum of 10. A total of 26 leaves 16 bytes, four points of two words each. Bytes
    // past total, or short of a whole point, are not converted.
    void polygon(UInt8* d, Size n) const {
        if (n < 2) return;
        Size total = cv16(d, dir);
        if (total < 10 || total > n) return;
        swap16s(d + 2, 4);
        swap16s(d + 10, ((total - 10) / 4) * 2);
    }

    // The count stands in the last two bytes, the 12-byte entries at the front, and two blobs per
    // entry between them. With two entries the blobs start at byte 24 and there must be four,
    // empty ones included as a zero length word. Their data stays bytes.
    OSErr uprops(UInt8* d, Size n) const {
        if (n < 2) return damaged(errrecord);
        Size count = cv16(d + n - 2, dir);
        Size end = n - 2;
        if (12 * count > end) return damaged(errrecord);
        swap32s(d, 3 * count);
        Size o = 12 * count;
        for (Size i = 0; i < 2 * count; ++i) {
            UInt8* text;
            Size length;
            if (!nested(d, end, o, text, length)) return damaged(errrecord);
        }
        return filled(o, end);
    }

    // True when count big-endian entries and the blobs their slots call for
    // account for the end bytes of a list not yet converted.
    static bool fitsasstored(const UInt8* d, Size end, Size count) {
        // Changes nothing: it follows the lengths with be32, so it can run before the decision to
        // convert. Unlike filled it wants the end met exactly, so the pad byte of an odd last blob
        // must be there.
        if (8 * count > end) return false;
        Size o = 8 * count;
        for (Size i = 0; i < count; ++i) {
            if (be32(d + 8 * i + 4) == 0) continue;
            if (end - o < 4) return false;
            const UInt32 l = be32(d + o);
            if (l > UInt32(end - o - 4)) return false;
            o += 4 + Size(l) + Size(l & 1);
        }
        return o == end;
    }

    OSErr alts(UInt8* d, Size n) {
        if (n < 2) return noErr;  // read as an empty list
        Size count = cv16(d + n - 2, dir);
        // One entry and the count need 8 + 2 = 10 bytes, so below that there is no entry to
        // convert and the count, already turned, is the whole job.
        if (n <= 9) return noErr;
        // A stored count with a zero low byte and a non-zero high byte that
        // does not fit the list as stored marks a list written in native
        // order already: nothing more is converted, and the count is put in
        // native order too. (A list of 256 entries, which fits, stays whole.)
        if (dir == tonative && nativealtcount(UInt16(count)) && !fitsasstored(d, n - 2, count)) {
            // Example: a native count of 3 is stored as 03 00 and reads big-endian as 768. 768
            // entries of 8 bytes do not fit a short list, so the list is taken as native, and 768
            // >> 8 gives back 3.
            wr16(d + n - 2, UInt16(count >> 8));
            return noErr;
        }
        Nest nest(depth);
        if (nest.toodeep()) return damaged(errrecord);
        Size end = n - 2;
        if (8 * count > end) return damaged(errrecord);
        Size o = 8 * count;
        for (Size i = 0; i < count; ++i) {
            UInt8* e = d + 8 * i;
            UInt32 type, slot;
            // The type chooses how the blob is converted and must be read natively: after the swap
            // on the way in, before it on the way out.
            if (dir == tonative) swap32s(e, 2);
            type = rd32(e);
            slot = rd32(e + 4);
            if (dir == tobig) swap32s(e, 2);
            // An entry with an empty slot has no blob, so o must not move for it.
            if (slot == 0) continue;
            UInt8* data;
            Size length;
            if (!nested(d, end, o, data, length)) return damaged(errrecord);
            if (OSErr err = altdata(type, data, length)) return err;
        }
        return filled(o, end);
    }

    // Data shorter than its fixed form, and types not listed here, stay as they are without an
    // error. The size tests are needed because the fixed converters take no length.
    OSErr altdata(UInt32 type, UInt8* d, Size n) {
        switch (type) {
        case 1:
            if (n >= 102) endianswapictinfo(d);
            break;
        case 3: endianswapictrans(d, n, dir); break;
        case 4:
            if (n >= 36) endianswapmatrix(d);
            break;
        case 100: endianswapwefontable(d, n, dir); break;
        case 101: endianswapsoupscrap(d, n, dir); break;
        case 102:
        // Pairs of 32-bit words; a rest of less than 8 bytes is left. 20 bytes give two pairs,
        // four longs.
        case 104: swap32s(d, (n / 8) * 2); break;
        case 103:
        // The answer of stream is dropped: a stream it does not recognise does not make the record
        // damaged, though the words read up to that point have been turned.
        case 105: stream(d, n); break;
        case 107:
            if (n >= 120) endianswapTHPrint(d);
            break;
        // The one type whose failure is passed up. It leads back into alts, and the depth count
        // taken there ends a chain of such lists.
        case 200: return backtextextras(d, n);
        case 201: endianswapunsharedhilites(d, n, dir); break;
        default: break;
        }
        return noErr;
    }

    // Per-card extras of background fields: {part ID, alternate-data blob}.
    OSErr backtextextras(UInt8* d, Size n) {
        Size o = 0;
        // Each entry is an 8-byte head, the data and a pad byte after odd data. The pad may be
        // absent at the end: o is then n + 1 and the loop stops.
        while (o < n) {
            if (n - o < 8) return damaged(errrecord);
            sw32(d + o);
            UInt32 length = cv32(d + o + 4, dir);
            if (length > UInt32(n - o - 8)) return damaged(errrecord);
            if (OSErr err = alts(d + o + 8, Size(length))) return err;
            o += 8 + Size(length) + Size(length & 1);
        }
        return noErr;
    }

    // 0, or 1 for a stream that is not recognised.
    int stream(UInt8* d, Size n) {
        // Too short for the header, which is treated as nothing to convert and not as an unknown
        // stream.
        if (n < 24) return 0;
        UInt32 w[6];
        for (int i = 0; i < 6; ++i) w[i] = cv32(d + 4 * i, dir);
        // The header is six longs: words 0 and 1 must be zero, word 3 the tag, and word 4 gives
        // the number of records. All six have been turned by now, also when the stream is refused.
        if (w[0] != 0 || w[1] != 0 || w[3] != FOUR_CHAR_CODE("list")) return 1;
        Nest nest(depth);
        if (nest.toodeep()) return 1;
        Size o = 24;
        // The counts come from the data, but each round needs 16 more bytes here and 12 in the
        // inner loop, so a count that is too large ends with 1 instead of running on.
        for (UInt32 r = 0; r < w[4]; ++r) {
            if (n - o < 16) return 1;
            UInt32 tag = cv32(d + o, dir);
            // Called for turning the long in place; its value is not needed.
            cv32(d + o + 4, dir);
            UInt32 items = cv32(d + o + 8, dir);
            cv32(d + o + 12, dir);
            if (tag != FOUR_CHAR_CODE("reco")) return 1;
            o += 16;
            for (UInt32 j = 0; j < items; ++j) {
                if (n - o < 12) return 1;
                cv32(d + o, dir);
                UInt32 type = cv32(d + o + 4, dir);
                UInt32 length = cv32(d + o + 8, dir);
                o += 12;
                if (length > UInt32(n - o)) return 1;
                if (streamitem(type, d + o, Size(length))) return 1;
                o += Size(length) + Size(length & 1);
            }
        }
        return 0;
    }

    // Converts one stream item; true when a field object inside is malformed.
    bool streamitem(UInt32 type, UInt8* d, Size n) {
        switch (type) {
        case FOUR_CHAR_CODE("crec"):
            if (n >= 8) swap16s(d, 4);
            break;
        // The tags differ in case alone: the lower-case one marks the legacy form, in which the
        // first two blobs are present whatever their slots say.
        case FOUR_CHAR_CODE("Iota"): return iota(d, n, false) != noErr;
        case FOUR_CHAR_CODE("iota"): return iota(d, n, true) != noErr;
        case FOUR_CHAR_CODE("QDpt"):
            if (n >= 4) swap16s(d, 2);
            break;
        case FOUR_CHAR_CODE("cRGB"):
            if (n >= 6) swap16s(d, 3);
            break;
        case FOUR_CHAR_CODE("bool"):
        case FOUR_CHAR_CODE("enum"):
        case FOUR_CHAR_CODE("fixd"):
        case FOUR_CHAR_CODE("long"):
        case FOUR_CHAR_CODE("shor"):
            // The size of the data decides, not the type: 2 bytes turn as a word, 4 as a long, and
            // other sizes stay as they are.
            if (n == 2) sw16(d);
            if (n == 4) sw32(d);
            break;
        default: break;
        }
        return false;
    }

    OSErr iota(UInt8* d, Size n, bool legacy) {
        if (n < 32) return damaged(errrecord);
        Nest nest(depth);
        if (nest.toodeep()) return damaged(errrecord);
        UInt32 slots[8];
        // The eight header longs are copied to slots in native order, hence the swap before the
        // copy in one direction and after it in the other.
        if (dir == tonative) swap32s(d, 8);
        for (int i = 0; i < 8; ++i) slots[i] = rd32(d + 4 * i);
        if (dir == tobig) swap32s(d, 8);
        Size o = 32;
        UInt8* data;
        Size length;
        // Slots 3 and 4 call for blobs whose data stays bytes; they are entered just to turn their
        // lengths and move o past them.
        if ((legacy || slots[3]) && !nested(d, n, o, data, length)) return damaged(errrecord);
        if ((legacy || slots[4]) && !nested(d, n, o, data, length)) return damaged(errrecord);
        if (slots[5]) {
            if (!nested(d, n, o, data, length)) return damaged(errrecord);
            script(data, length);
        }
        if (slots[6]) {
            if (!nested(d, n, o, data, length)) return damaged(errrecord);
            // Alternate data can hold a stream, and a stream field objects again, so this call can
            // come back to iota; the depth count bounds it.
            if (OSErr err = alts(data, length)) return err;
        }
        if (slots[7]) {
            if (!nested(d, n, o, data, length)) return damaged(errrecord);
            if (OSErr err = uprops(data, length)) return err;
        }
        // Bytes after the last blob are accepted here; unlike the counted lists, this form does
        // not go through filled.
        return noErr;
    }

    OSErr spots(UInt8* d, Size n, bool fieldtext) {
        if (n < 2) return damaged(errrecord);
        Nest nest(depth);
        if (nest.toodeep()) return damaged(errrecord);
        Size count = cv16(d + n - 2, dir);
        Size end = n - 2;
        if (spotsize * count > end) return damaged(errrecord);
        // The blobs start behind the whole table of entries and follow in entry order. Within an
        // entry the order is contents, name, script, blob82, blob90, alts, uprops; the tests below
        // must keep it, since a blob is found just by passing those before it.
        Size o = spotsize * count;
        for (Size i = 0; i < count; ++i) {
            UInt8* e = d + spotsize * i;
            // Only the style, the class and which slots are filled steer the
            // walk: the style and class are read in native order, the slots
            // only as zero or not, which turning them does not change.
            struct {
                UInt16 style, cls;
                UInt32 contents, name, script, blob82, blob90, alts, uprops;
            } s;
            // This first reading is the right one going to big-endian, where the swap below spoils
            // the words. Going to native it is replaced after the swap.
            s.style = rd16(e);
            s.cls = rd16(e + offsetof(spot, cls));
            swapspotentryas<dir>(e);
            if (dir == tonative) {
                s.style = rd16(e);
                s.cls = rd16(e + offsetof(spot, cls));
            }
            s.contents = rd32(e + offsetof(spot, contents));
            s.name = rd32(e + offsetof(spot, name));
            s.script = rd32(e + offsetof(spot, script));
            s.blob82 = rd32(e + offsetof(spot, blob82));
            s.blob90 = rd32(e + offsetof(spot, blob90));
            s.alts = rd32(e + offsetof(spot, alts));
            s.uprops = rd32(e + offsetof(spot, uprops));
            UInt8* data;
            Size length;
            if (s.contents) {
                if (!nested(d, end, o, data, length)) return damaged(errrecord);
                if (s.style == stylegroup) {
                    // A group's contents are a part list of their own. fieldtext goes down with
                    // it, so fields inside a group are treated like those outside.
                    if (OSErr err = spots(data, length, fieldtext)) return err;
                } else if (s.style == stylebitmap) {
                    // paint data stays bytes
                } else if ((s.cls == 2 && fieldtext) || s.style == styletextgraphic) {
                    // Contents of class 2 are packed text just where fieldtext is set, which
                    // record does for cards alone; elsewhere they stay bytes. Text graphics are
                    // converted in both cases.
                    packedtext(data, length);
                } else if (s.style == stylepolygon || s.style == stylepolybutton) {
                    polygon(data, length);
                }
            }
            if (s.name && !nested(d, end, o, data, length)) return damaged(errrecord);
            if (s.script) {
                if (!nested(d, end, o, data, length)) return damaged(errrecord);
                script(data, length);
            }
            if (s.blob82 && !nested(d, end, o, data, length)) return damaged(errrecord);
            if (s.blob90 && !nested(d, end, o, data, length)) return damaged(errrecord);
            if (s.alts) {
                if (!nested(d, end, o, data, length)) return damaged(errrecord);
                if (OSErr err = alts(data, length)) return err;
            }
            if (s.uprops) {
                if (!nested(d, end, o, data, length)) return damaged(errrecord);
                if (OSErr err = uprops(data, length)) return err;
            }
        }
        return filled(o, end);
    }

    OSErr items(UInt8* d, Size n) {
        if (n < 2) return damaged(errrecord);
        Size count = cv16(d + n - 2, dir);
        Size end = n - 2;
        if (Size(sizeof(itemrec)) * count > end) return damaged(errrecord);
        Size o = Size(sizeof(itemrec)) * count;
        for (Size i = 0; i < count; ++i) {
            UInt8* e = d + Size(sizeof(itemrec)) * i;
            // The whole entry is turned before its slots are looked at, which works because the
            // slots are tested for zero only.
            swapfixed<itemshape>(e);
            // A slot is read only as zero or not, which turning it does not
            // change; the blobs converted below lie behind the entries.
            for (const auto& st : storagelayout::itemsteps()) {
                // Steps marked always have a blob even when the slot is zero. Skipping one would
                // make the next length be read from the wrong place.
                if (!st.always && rd32(e + st.slot) == 0) continue;
                UInt8* data;
                Size length;
                if (!nested(d, end, o, data, length)) return damaged(errrecord);
                if (OSErr err = content(st.what, data, length)) return err;
            }
        }
        return filled(o, end);
    }

    OSErr backtext(UInt8* d, Size n) const {
        Size even = n + (n & 1);
        Size o = 0;
        // Entries follow each other without pad bytes: 21 bytes of text put the next entry 29
        // bytes on. With an even n a single byte left over ends the loop; with an odd n it is
        // damage.
        while (even - o >= 2) {
            if (n - o < 8) return damaged(errrecord);
            sw32(d + o);
            UInt32 length = cv32(d + o + 4, dir);
            if (length > UInt32(n - o - 8)) return damaged(errrecord);
            if (length > 0) packedtext(d + o + 8, Size(length));
            o += 8 + Size(length);
        }
        return noErr;
    }

    // One entry point for the kinds of blob named in the layout tables. fieldtext matters to part
    // lists alone. Patterns and brushes that are too short are left as they are, while the counted
    // lists report damage.
    OSErr content(blob what, UInt8* d, Size n, bool fieldtext = false) {
        switch (what) {
        case blob::object: return noErr;
        case blob::script: script(d, n); return noErr;
        case blob::patterns:
            if (n >= 2) sw16(d);
            return noErr;
        case blob::brushes:
            if (n >= 32) swap16s(d, 16);
            return noErr;
        case blob::uprops: return uprops(d, n);
        case blob::alts: return alts(d, n);
        case blob::spots: return spots(d, n, fieldtext);
        case blob::items: return items(d, n);
        case blob::backtext: return backtext(d, n);
        }
        return noErr;
    }

    // A record of a known kind: its blobs fill its bytes exactly, or it ends
    // early, right after one of its blobs, and the blobs its slots still call
    // for are absent (the reader gives them as null handles). A record whose
    // length word or bytes are cut off (inside a list or in a blob) has a
    // length that leads outside it, and one that goes on past its last blob
    // holds bytes its own counts do not account for (zeros written over a
    // record say its blobs are empty, while its length says they are not):
    // either is damaged.
    OSErr record(UInt8* p, Size size, UInt16 kind) {
        const auto& layout = storagelayout::layoutof(kind);
        switch (kind) {
        case kindlib: {
            if (size < Size(sizeof(librec))) return damaged(errrecord);
            // Peeked, not converted: endianswaplib reads the same word again with the same
            // direction and would get a wrong count if it were already turned.
            Size count = peek16(p + offsetof(librec, rackcount), dir);
            if (Size(sizeof(librec)) + Size(sizeof(dirref)) * count > size) return damaged(errrecord);
            endianswaplib(p, size, dir);
            return noErr;
        }
        case kindpage:
        case kindrack: {
            if (size < 2) return damaged(errrecord);
            sw16(p);
            Size entry = kind == kindpage ? Size(sizeof(word)) : Size(sizeof(book));
            // Whole entries only. With 64-byte entries, 130 bytes after the kind word make two
            // entries, 2 * 16 = 32 longs, and the last two bytes are not converted.
            swap32s(p + 2, ((size - 2) / entry) * (entry / 4));
            return noErr;
        }
        default: break;
        }
        Size fixed = layout.fixedsize;
        if (size < fixed) return damaged(errrecord);
        Size o = fixed;
        if (kind == kindwind) {
            Size count = peek16(p + offsetof(windrec, pagecount), dir);
            // A window record keeps its 6-byte page references between the fixed part and the
            // blobs. Three pages after the 66 fixed bytes put the first blob at byte 84.
            o += Size(sizeof(dirref)) * count;
            if (o > size) return damaged(errrecord);
        }
        switch (kind) {
        case kindhead: swapfixed<headshape>(p); break;
        // Converts the page references along with the fixed part; it needs the count still
        // unturned, which is why that was peeked above.
        case kindwind: endianswapwind(p, size, dir); break;
        case kindmenu: swapfixed<menushape>(p); break;
        case kindxres: swapfixed<xresshape>(p); break;
        case kindcard: swapfixed<cardshape>(p); break;
        case kindback: swapfixed<backshape>(p); break;
        default: break;
        }
        // A slot is read only as zero or not, which turning it does not
        // change; the blobs converted below lie behind the fixed part.
        for (const auto& st : layout.steps) {
            if (!st.always && rd32(p + st.slot) == 0) continue;
            // Ending early means ending exactly here. After an odd last blob without its pad byte
            // o is size + 1, and a further blob called for is then damage.
            if (o == size) break;
            if (size - o < 4) return damaged(errrecord);
            UInt32 length = cv32(p + o, dir);
            if (length > UInt32(size - o - 4)) return damaged(errrecord);
            // Whatever error a blob gives, the record as a whole is reported as damaged.
            if (content(st.what, p + o + 4, Size(length), kind == kindcard)) return damaged(errrecord);
            o += 4 + Size(length) + Size(length & 1);
        }
        return o < size ? damaged(errrecord) : OSErr(noErr);
    }
};

// Runs f with the walker of the direction (tonative, or tobig for any other).
template <class F> decltype(auto) walk(int direction, F&& f) {
    // Makes a fresh walker per call, so the depth starts at 0. f must take either walker type and
    // give the same result type for both, since both returns share one deduced type.
    if (direction == tonative) {
        Walker<tonative> w;
        return f(w);
    }
    Walker<tobig> w;
    return f(w);
}

// Rests on kindback being the highest kind number; a kind added above it would be refused until
// this test is changed.
bool knownkind(UInt16 kind) { return kind <= kindback; }

OSErr convertbytes(UInt8* p, Size size, int direction, int wantkind) {
    if (!p || size < 2) return damaged(errrecord);
    // The kind is tested before a byte is changed, so a refused record is left as it was. A native
    // record of kind 5 passed as big-endian reads as 0x0500 on a little-endian host and is turned
    // away here; kind 0 reads the same in both orders, so this test cannot tell for it.
    UInt16 kind = peek16(p, direction);
    if (!knownkind(kind) || (wantkind >= 0 && kind != wantkind)) return damaged(errrecord);
    // The walk converts as it goes and nothing is turned back on an error, so after a failure from
    // here the bytes can be a mixture of both orders.
    return walk(direction, [&](auto& w) { return w.record(p, size, kind); });
}

OSErr convertas(Handle h, int direction, int wantkind) {
    Size size;
    UInt8* p = derefsize(h, &size);
    // A null pointer from derefsize ends as a damaged record in convertbytes. A wantkind of -1
    // accepts each known kind.
    return convertbytes(p, size, direction, wantkind);
}

// A nested form at the start of a blob: the length, then the data.
template <class F>
OSErr convertblob(UInt8* blob, Size available, Size* consumed, int direction, F&& convert) {
    // Set first, so each failure below leaves 0 behind and the caller's position does not move.
    if (consumed) *consumed = 0;
    if (!blob || available < 4) return damaged(errrecord);
    UInt32 length = cv32(blob, direction);
    if (length > UInt32(available - 4)) return damaged(errrecord);
    if (OSErr err = convert(blob + 4, Size(length))) return err;
    // Counts the length word, the data and the pad byte: 7 bytes of data give 12. If the pad is
    // absent at the end of the buffer this is one more than available.
    if (consumed) *consumed = 4 + Size(length) + Size(length & 1);
    return noErr;
}

} // namespace

// --- whole records ---------------------------------------------------------

OSErr endianswapackedstar(Handle h, int direction) { return convertas(h, direction, -1); }
OSErr endianswapackedstarLtoB(Handle h) { return endianswapackedstar(h, tobig); }
OSErr endianswapackedstarBtoL(Handle h) { return endianswapackedstar(h, tonative); }

OSErr endianswapreadable(Handle h, int direction) {
    Size size;
    const UInt8* p = derefreadsize(h, &size);
    // A record of unknown kind, or one too short to have a kind, is left alone and is no error. A
    // known kind whose contents do not add up still gives one.
    if (!p || size < 2 || !knownkind(peek16(p, direction))) return noErr;
    return convertas(h, direction, -1);
}

OSErr endianswapreadable(UInt8* p, Size size, int direction) {
    if (!p || size < 2 || !knownkind(peek16(p, direction))) return noErr;
    // Same rule as for handles, for bytes that are not in one.
    return convertbytes(p, size, direction, -1);
}

// The calls that name a kind refuse a record of another known kind too, again before changing it.
OSErr endianswapackedhead(Handle h, int direction) { return convertas(h, direction, kindhead); }
OSErr endianswapackedlib(Handle h, int direction) { return convertas(h, direction, kindlib); }
OSErr endianswapackedpage(Handle h, int direction) { return convertas(h, direction, kindpage); }
OSErr endianswapackedrack(Handle h, int direction) { return convertas(h, direction, kindrack); }
OSErr endianswapackedwind(Handle h, int direction) { return convertas(h, direction, kindwind); }
OSErr endianswapackedmenu(Handle h, int direction) { return convertas(h, direction, kindmenu); }
OSErr endianswapackedxres(Handle h, int direction) { return convertas(h, direction, kindxres); }
OSErr endianswapackedcard(Handle h, int direction) { return convertas(h, direction, kindcard); }
OSErr endianswapackedback(Handle h, int direction) { return convertas(h, direction, kindback); }
OSErr endianswapage(Handle page) { return convertas(page, tonative, kindpage); }

// --- nested forms --------------------------------------------------------

OSErr endianswapackedobj(UInt8* blob, Size available, Size* consumed, int direction) {
    // An object blob has just its length turned; the data is left as bytes.
    return convertblob(blob, available, consumed, direction, [](UInt8*, Size) { return noErr; });
}

OSErr endianswapackedscript(UInt8* blob, Size available, Size* consumed, int direction) {
    return walk(direction, [&](auto& w) {
        return convertblob(blob, available, consumed, direction, [&](UInt8* d, Size n) {
            // script reports nothing, so this call fails only when the blob's length does not fit.
            w.script(d, n);
            return noErr;
        });
    });
}

OSErr endianswapackeduprops(UInt8* blob, Size available, Size* consumed, int direction) {
    return walk(direction, [&](auto& w) {
        return convertblob(blob, available, consumed, direction, [&](UInt8* d, Size n) { return w.uprops(d, n); });
    });
}

OSErr endianswapackedalts(UInt8* blob, Size available, Size* consumed, int direction) {
    return walk(direction, [&](auto& w) {
        return convertblob(blob, available, consumed, direction, [&](UInt8* d, Size n) { return w.alts(d, n); });
    });
}

OSErr endianswapackedpatterns(UInt8* blob, Size available, Size* consumed, int direction) {
    return walk(direction, [&](auto& w) {
        // blob::patterns still names the type although a parameter is called blob, because a name
        // before :: is looked up among types and namespaces only.
        return convertblob(blob, available, consumed, direction,
                           [&](UInt8* d, Size n) { return w.content(blob::patterns, d, n); });
    });
}

OSErr endianswapackedbrushes(UInt8* blob, Size available, Size* consumed, int direction) {
    return walk(direction, [&](auto& w) {
        return convertblob(blob, available, consumed, direction,
                           [&](UInt8* d, Size n) { return w.content(blob::brushes, d, n); });
    });
}

OSErr endianswapackedspots(UInt8* blob, Size available, Size* consumed, int direction, bool fieldtext) {
    return walk(direction, [&](auto& w) {
        return convertblob(blob, available, consumed, direction,
                           [&](UInt8* d, Size n) { return w.spots(d, n, fieldtext); });
    });
}

OSErr endianswapackediota(UInt8* data, Size length, int direction) {
    if (!data) return damaged(errrecord);
    // Field objects come here without a length word in front, so the caller gives the length and
    // there is no consumed count.
    return walk(direction, [&](auto& w) { return w.iota(data, length, false); });
}

OSErr endianswapackedlegacyiota(UInt8* data, Size length, int direction) {
    if (!data) return damaged(errrecord);
    return walk(direction, [&](auto& w) { return w.iota(data, length, true); });
}

OSErr endianswapwestreamscrap(UInt8* data, Size length, int direction) {
    // Answers 1 both for a missing stream and for one not recognised, and 0 for data under 24
    // bytes, which has not been converted.
    if (!data) return 1;
    return walk(direction, [&](auto& w) { return OSErr(w.stream(data, length)); });
}

// --- fixed shapes --------------------------------------------------------

void endianswapshorts(void* p, Size count) { swap16s(static_cast<UInt8*>(p), count); }
// The plain converters of this section that take no length trust the caller for the bytes.
// Swapping is its own inverse, so the same call serves both directions.
void endianswaplongs(void* p, Size count) { swap32s(static_cast<UInt8*>(p), count); }
void endianswaprect(void* p) { swap16s(static_cast<UInt8*>(p), 4); }
void endianswapoint(void* p) { swap16s(static_cast<UInt8*>(p), 2); }
void endianswaprgb(void* p) { swap16s(static_cast<UInt8*>(p), 3); }
void mySwapFloat(void* p) { sw32(static_cast<UInt8*>(p)); }
void mySwapFixed(void* p) { sw32(static_cast<UInt8*>(p)); }
// Turns the bytes within each of the five words; the words keep their order, and the ten bytes are
// not reversed as a whole.
void mySwapFloat80(void* p) { swap16s(static_cast<UInt8*>(p), 5); }

void endianswapstarhead(void* header) {
    auto* p = static_cast<UInt8*>(header);
    // 64 / 4 = 16 words from the start, then 128 from byte 512. The bytes 64 to 511 between them
    // are not touched.
    swap32s(p, offsetof(starhead, reserved64) / 4);
    swap32s(p + offsetof(starhead, freelist), sizeof(starhead::freelist) / 4);
}

void endianswapstardir(void* dir) { swap32s(static_cast<UInt8*>(dir), 3); }
void endianswapbook(void* entry) { swap32s(static_cast<UInt8*>(entry), 4); }
void endianswapbooks(void* entries, Size count) { swap32s(static_cast<UInt8*>(entries), 4 * count); }
void endianswapword(void* entry) { swap32s(static_cast<UInt8*>(entry), 16); }
void endianswapwords(void* entries, Size count) { swap32s(static_cast<UInt8*>(entries), 16 * count); }

void endianswaprefs(void* entries, Size count) {
    auto* p = static_cast<UInt8*>(entries);
    // An entry is a word and a long without padding, so the stride is 6 and the long starts at
    // byte 2; swapping the list as longs would mix neighbouring fields.
    for (Size i = 0; i < count; ++i) swapfixed<refshape>(p + 6 * i);
}

// This and the calls like it below turn the fixed part alone; the lengths and data of the blobs
// behind it need the packed forms above.
void endianswaphead(void* fixed) { swapfixed<headshape>(static_cast<UInt8*>(fixed)); }
void endianswapmenu(void* fixed) { swapfixed<menushape>(static_cast<UInt8*>(fixed)); }
void endianswapitem(void* fixed) { swapfixed<itemshape>(static_cast<UInt8*>(fixed)); }
void endianswapxres(void* fixed) { swapfixed<xresshape>(static_cast<UInt8*>(fixed)); }
void endianswapcard(void* fixed) { swapfixed<cardshape>(static_cast<UInt8*>(fixed)); }
void endianswapback(void* fixed) { swapfixed<backshape>(static_cast<UInt8*>(fixed)); }
void endianswapuprop(void* entry) { swap32s(static_cast<UInt8*>(entry), 3); }
void endianswapalt(void* entry) { swap32s(static_cast<UInt8*>(entry), 2); }
void endianswapiota(void* header) { swap32s(static_cast<UInt8*>(header), 8); }
void endianswapscrapelement(void* run) { swapfixed<runshape>(static_cast<UInt8*>(run)); }
void endianswapictinfo(void* info) { swapfixed<pictinfoshape>(static_cast<UInt8*>(info)); }
// Nine longs, the 36 bytes altdata asks for.
void endianswapmatrix(void* matrix) { swap32s(static_cast<UInt8*>(matrix), 9); }
void endianswapshare(void* p) { swap16s(static_cast<UInt8*>(p), 4); }

void endianswapthemespot(void* p) {
    auto* b = static_cast<UInt8*>(p);
    swap16s(b, 4);
    // Bytes 8 and 9 lie between the four words and this one and stay as they are.
    sw16(b + 10);
}

// Takes the 24 bytes of the tail itself, while endianswapscript below finds them from the end of
// the whole script.
void endianswapscriptail(void* tail) { swap16s(static_cast<UInt8*>(tail), 12); }

void endianswapscript(Handle script) {
    Size size = GetHandleSize(script);
    if (UInt8* p = deref(script); p && size >= 24) swap16s(p + size - 24, 12);
}

// Just the first word is turned; the data behind it is bytes. The direction has no name because
// both need the same swap.
void endianswapatterns(void* patterns, int) { sw16(static_cast<UInt8*>(patterns)); }
void endianswapatternsLtoB(void* patterns) { endianswapatterns(patterns, tobig); }
void endianswapatternsBtoL(void* patterns) { endianswapatterns(patterns, tonative); }
void endianswapbrushes(void* brushes) { swap16s(static_cast<UInt8*>(brushes), 16); }

void endianswaplib(void* record, Size size, int direction) {
    auto* p = static_cast<UInt8*>(record);
    constexpr Size fixed = sizeof(librec);
    if (size < fixed) return;
    // Must be read before swapfixed turns the word, or the count would come out reversed.
    Size count = peek16(p + offsetof(librec, rackcount), direction);
    swapfixed<libshape>(p);
    // Does not go past size when the count asks for more: with 40 bytes and a count of 10, (40 -
    // 16) / 6 = 4 entries are converted. record has refused such a library before; the limit is
    // for direct callers.
    endianswaprefs(p + fixed, std::min<Size>(count, (size - fixed) / Size(sizeof(dirref))));
}

void endianswapwind(void* record, Size size, int direction) {
    auto* p = static_cast<UInt8*>(record);
    if (size < Size(sizeof(windrec))) return;
    constexpr Size fixed = sizeof(windrec);
    Size count = peek16(p + offsetof(windrec, pagecount), direction);
    swapfixed<windshape>(p);
    // The references start right behind the fixed part; as above, a count larger than the bytes
    // hold is cut to the whole entries present.
    endianswaprefs(p + fixed, std::min<Size>(count, (size - fixed) / Size(sizeof(dirref))));
}

void endianswapspot(void* entry, int direction) { swapspotentry(static_cast<UInt8*>(entry), direction); }
void endianswapspotLtoB(void* entry) { endianswapspot(entry, tobig); }
void endianswapspotBtoL(void* entry) { endianswapspot(entry, tonative); }

bool endianspotisversion4(UInt16 cls, UInt32 flags) { return cls == 1 && (flags & spotversion4); }

void endianswapbranch(void* entry, UInt16 cls, UInt32 flags) {
    // The caller gives class and flags in native order, because the entry's own copies may be in
    // either order at this point.
    swapclasswords(static_cast<UInt8*>(entry), cls, flags);
}

void endianswapolygon(void* polygon, Size length, int direction) {
    walk(direction, [&](auto& w) { w.polygon(static_cast<UInt8*>(polygon), length); });
}

void endianswapictrans(void* filters, Size length, int direction) {
    auto* d = static_cast<UInt8*>(filters);
    if (length < 2) return;
    Size count = cv16(d, direction);
    Size o = 2;
    for (Size i = 0; i < count; ++i) {
        if (length - o < 4) return;
        UInt32 size = cv32(d + o, direction);
        // size counts from its own first byte. 15 is the smallest filter: 11 bytes up to and
        // including the name length, no name, and the long after it. What does not fit ends the
        // work without an error, with the filters before it converted.
        if (size < 15 || size > UInt32(length - o)) return;
        sw32(d + o + 4);
        Size namelength = d[o + 10];
        // The long follows the name directly, at even or odd offsets: a name of 5 characters puts
        // it at byte 16, so the filter must have at least 20 bytes.
        if (11 + namelength + 4 > Size(size)) return;
        sw32(d + o + 11 + namelength);
        o += Size(size);
    }
}

OSErr endianswapfieldata(void* text, Size length, int direction) {
    walk(direction, [&](auto& w) { w.packedtext(static_cast<UInt8*>(text), length); });
    // Text whose runs do not fit is left unconverted by packedtext, which has no error to pass on.
    return noErr;
}

OSErr endianswapwebacktext(void* backtext, Size length, int direction) {
    return walk(direction, [&](auto& w) { return w.backtext(static_cast<UInt8*>(backtext), length); });
}

void endianswapunsharedhilites(void* data, Size length, int direction) {
    auto* d = static_cast<UInt8*>(data);
    Size o = 0;
    while (length - o >= 8) {
        sw32(d + o);
        UInt32 size = cv32(d + o + 4, direction);
        // Entries are an 8-byte head and the data, with no pad byte. A size leading past the end
        // stops the walk silently.
        if (size > UInt32(length - o - 8)) return;
        // The first eight data bytes turn as four words; the rest of the data is not converted,
        // and neither is a shorter entry.
        if (size >= 8) swap16s(d + o + 8, 4);
        o += 8 + Size(size);
    }
}

OSErr endianswapwebacktextextras(void* data, Size length, int direction) {
    return walk(direction, [&](auto& w) { return w.backtextextras(static_cast<UInt8*>(data), length); });
}

void endianswapvirname(void* data, Size n) {
    auto* p = static_cast<UInt8*>(data);
    // Looks backwards from word n itself, so the last zero word up to there is the one found. Zero
    // reads the same in both orders, so the test needs no direction. A zero at word n makes the
    // swap reach bytes 2n to 2n + 3, which must exist; without a zero nothing changes.
    for (Size i = n; i >= 0; --i) {
        if (rd16(p + 2 * i) == 0) {
            sw32(p + 2 * i);
            return;
        }
    }
}
