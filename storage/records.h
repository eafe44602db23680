// Fixed layouts of the project file and of every stored record kind.
//
// Each struct is the record's fixed part exactly as it lies in memory and in
// the stored form (before byte-order conversion): packed, with its size
// checked. Handle slots are 32-bit handle ids: in memory they name further
// data (0 = none); in the stored form they only say whether a blob follows.
// Fields are native order in memory; the file holds them big-endian
// (storage/byteorder.h converts).
//
// Never take the address of a member (they are unaligned); copy a record out
// with loadrec, change it, and copy it back with storerec.
#pragma once

#include "foundation/errors.h"
#include "platform/mactypes.h"
#include "platform/memory.h"

#include <cstring>
#include "platform/sourceplace.h"
#include <type_traits>

// Record kinds, the u16 that begins every stored record.
enum : UInt16 {
    kindhead = 0,
    kindlib = 1,
    kindpage = 2,
    kindrack = 3,
    kindwind = 4,
    kindmenu = 5,
    kindxres = 6,
    kindcard = 7,
    kindback = 8,
};

// The record storage fails with errbadid (an id out of range, or a slot that
// leads to no block of that id), errfilelength (the file is shorter than its
// header says), errnotcached, errnoproject and errrecord (packing, unpacking
// or disposing failed; a malformed record).
//
// A check that finds the file or a record damaged answers through damaged(),
// which names the check as one of damage.
constexpr OSErr damaged(OSErr err) { return err; }

#pragma pack(push, 1)

// A handle slot inside a packed record: a 32-bit handle id aligned to one
// byte, so that it may sit at any offset. Converts to and from Handle.
struct hslot {
    UInt32 id;
    hslot() = default;
    constexpr hslot(Handle h) : id(h.id) {}
    constexpr operator Handle() const { return Handle(id); }
    constexpr explicit operator bool() const { return id != 0; }
};
static_assert(sizeof(hslot) == 4 && alignof(hslot) == 1);

// The project file header (file position 0).
struct starhead {
    UInt32 version;        // 0x20006
    UInt32 filelength;     // counted from the base offset
    UInt32 freebytes;      // sum of the free list's sizes
    UInt32 freecount;      // entries in use in the free list, 0..64
    UInt32 idcapacity;     // slots in the id table
    UInt32 nextid;         // ids below it have been issued
    UInt32 recycledcount;  // ids on the recycled chain
    UInt32 recycledhead;   // first id of the chain
    UInt32 baseoffset;     // added to every position but the header's
    UInt32 reserved36[3];
    UInt32 writerversion;  // 0x35000, stamped by every flush
    UInt32 reserved52[3];
    UInt8 reserved64[448]; // carried as bytes
    struct freeentry {
        UInt32 offset;
        UInt32 size;
    } freelist[64];
};
static_assert(sizeof(starhead::freeentry) == 8);
static_assert(sizeof(starhead) == 1024);

// The 12-byte header of every record block.
struct stardir {
    UInt32 id;
    UInt32 length;  // bytes of record data
    UInt32 size;    // block size, a multiple of 64
};
static_assert(sizeof(stardir) == 12);

// Directory entry of a window, menu or resource in a rack.
struct book {
    UInt32 record;   // record id
    UInt32 id;       // ID number as scripts see it
    UInt32 namekey;  // name key of its name, 0 without a name
    UInt32 type;     // resource type; 0 for windows and menus
};
static_assert(sizeof(book) == 16);

// Directory entry of a card in a page.
struct word {
    UInt32 card;
    UInt32 back;
    UInt32 cardid;
    UInt32 backid;
    UInt32 cardkey;
    UInt32 backkey;
    UInt32 long24;
    UInt32 size;     // memory estimate of card and background
    UInt8 hash[32];  // search hint mask
};
static_assert(sizeof(word) == 64);

// One entry of a lib's rack list or of a wind's page list.
struct dirref {
    UInt16 count;   // books in the rack, words in the page
    UInt32 record;  // record id of the rack or page
};
static_assert(sizeof(dirref) == 6);

struct headrec {
    UInt16 kind;
    Rect rect;
    UInt32 long10;
    hslot script;    // always
    hslot patterns;  // always
    hslot brushes;   // always
    hslot blob26;
    hslot uprops;
    hslot blob34;
    hslot blob38;
};
static_assert(sizeof(headrec) == 42);

struct librec {
    UInt16 kind;
    UInt32 count;   // books in all racks
    UInt32 nextid;  // next ID number to hand out
    UInt32 long10;
    UInt16 rackcount;
    // rackcount dirref entries follow
};
static_assert(sizeof(librec) == 16);

struct windrec {
    UInt16 kind;
    UInt16 short2;
    UInt32 flags;
    UInt32 cardcount;
    UInt32 backcount;
    UInt32 nextid;
    UInt16 themebg;
    UInt16 transparency;
    Rect rect;
    Rect rect32;
    hslot name;    // always
    hslot script;  // always
    hslot blob48;
    hslot uprops;
    hslot blob56;
    hslot blob60;
    UInt16 pagecount;
    // pagecount dirref entries follow
};
static_assert(sizeof(windrec) == 66);

struct menurec {
    UInt16 kind;
    UInt32 long2;
    Rect rect;
    UInt32 long14;
    hslot name;    // always
    hslot script;  // always
    hslot items;   // always: itemrec entries
    hslot blob30;
    hslot uprops;
    hslot blob38;
    hslot blob42;
};
static_assert(sizeof(menurec) == 46);

// One menu item, an entry of menurec.items.
struct itemrec {
    UInt16 cmdkey;
    UInt32 id;
    UInt32 long6;
    UInt32 flags;
    UInt32 long14;
    hslot name;    // always
    hslot script;  // always
    hslot blob26;
    hslot uprops;
    hslot blob34;
    hslot blob38;
};
static_assert(sizeof(itemrec) == 42);

struct xresrec {
    UInt16 kind;
    UInt32 long2;
    hslot name;  // always
    hslot data;  // always
};
static_assert(sizeof(xresrec) == 14);

struct cardrec {
    UInt16 kind;
    UInt32 long2;  // card flags: 0x1 cantDelete
    Rect rect;
    UInt16 short14;
    UInt32 long16;
    UInt32 long20;
    hslot name;      // always
    hslot script;    // always
    hslot spots;     // always: part list
    hslot backtext;  // always
    hslot blob40;
    hslot uprops;
    hslot alts;      // alternate-data list
    hslot blob52;
};
static_assert(sizeof(cardrec) == 56);

struct backrec {
    UInt16 kind;
    UInt32 long2;  // 0x1 cantDelete, 0x2 autoResize, 0x4 autoBackgroundSize
    UInt16 height;
    UInt16 width;
    UInt16 words10[3];
    UInt32 long16;
    UInt32 long20;
    hslot name;    // always
    hslot script;  // always
    hslot spots;   // always: part list
    hslot blob36;
    hslot uprops;
    hslot blob44;
    hslot blob48;  // plain data
};
static_assert(sizeof(backrec) == 52);

// One part (graphic, button or field) of a card or background.
struct spot {
    UInt16 style;   // 100-108 graphics, 200-230 buttons, 300-303 fields
    UInt16 cls;     // 0 graphic, 1 button, 2 field
    UInt16 select;  // 0 not selected
    UInt32 id;
    UInt32 flags;
    Rect rect;
    UInt8 draw[12];     // +22 drawing settings
    UInt8 fillpat[8];   // +34; version-4 buttons: value, minimum, maximum, view size
    UInt8 penpat[8];    // +42; version-4 buttons: settings, and the native control at +46
    SInt16 pen[4];      // +50
    hslot name;
    hslot contents;    // field text, paint image, a group's child list, other data
    hslot script;
    UInt8 classwords[8];  // +70; a bitmap's u16 at +70 non-zero: 8-bit colour
    UInt32 textrec;       // +78 a field's live styled-text record
    hslot blob82;
    hslot uprops;
    hslot blob90;
    hslot alts;
};
static_assert(sizeof(spot) == 98);

// One user property.
struct upropentry {
    UInt32 key;  // name key of the name
    hslot name;
    hslot value;
};
static_assert(sizeof(upropentry) == 12);

// One alternate-data entry.
struct altentry {
    UInt32 type;
    hslot data;
};
static_assert(sizeof(altentry) == 8);

// A field object embedded in styled text.
struct iotarec {
    UInt32 tag;  // 'Iota', or 'iota' for the older kind
    UInt32 id;
    UInt32 kind;  // 'HLnk', 'PICT' ...
    hslot data;
    hslot text;
    hslot extra;
    hslot alts;
    hslot uprops;
};
static_assert(sizeof(iotarec) == 32);

#pragma pack(pop)

static_assert(std::is_trivially_copyable_v<spot> && std::is_trivially_copyable_v<cardrec>);
static_assert(std::is_trivially_default_constructible_v<spot>);

// Spot field masks.
enum : UInt32 {
    spothilite = 0x40,
    spotmixed = 0x40000,
    spotversion4 = 0x200000,        // a button drawn as a native control
    spotownhilite = 0x800000,       // hilite kept per card
    spotobjects = 0x4000000,        // a field that allows embedded objects
    spotpictinfo = 0x80000000,      // a graphic that has picture info
};

enum : UInt16 {
    stylebitmap = 105,
    styletextgraphic = 106,
    stylegroup = 108,
    stylepolygon = 104,
    stylepolybutton = 202,
};

constexpr int spotsize = static_cast<int>(sizeof(spot));

// Byte copies between records and memory.
template <class T> inline T loadrec(const void* p) {
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
}
template <class T> inline void storerec(void* p, const T& value) { std::memcpy(p, &value, sizeof(T)); }

// Entry i of a handle holding an array of T; the caller checks the bounds.
// With checked reads (platform/memory.h) an entry outside the block is
// reported with the caller's place and the process aborts.
#if VELMORA_CHECKED_READS
template <class T> inline T loadentry(Handle h, Size i, codeplace where = codeplace::current()) {
    memory_detail::checkread(h, std::int64_t(i) * std::int64_t(sizeof(T)), sizeof(T), where);
    return loadrec<T>(deref(h) + i * Size(sizeof(T)));
}
template <class T>
inline void storeentry(Handle h, Size i, const T& value, codeplace where = codeplace::current()) {
    memory_detail::checkread(h, std::int64_t(i) * std::int64_t(sizeof(T)), sizeof(T), where);
    storerec(deref(h) + i * Size(sizeof(T)), value);
}
#else
template <class T> inline T loadentry(Handle h, Size i) { return loadrec<T>(deref(h) + i * Size(sizeof(T))); }
template <class T> inline void storeentry(Handle h, Size i, const T& value) {
    storerec(deref(h) + i * Size(sizeof(T)), value);
}
#endif
template <class T> inline Size entrycount(Handle h) { return h ? GetHandleSize(h) / Size(sizeof(T)) : 0; }

// The native control of a version-4 button, kept in the pen pattern bytes.
inline UInt32 spotcontrol(const spot& s) { return loadrec<UInt32>(s.penpat + 4); }
inline void setspotcontrol(spot& s, UInt32 control) { storerec(s.penpat + 4, control); }
// The value word of a version-4 button, kept in the fill pattern bytes.
inline UInt16 spotvalue(const spot& s) { return loadrec<UInt16>(s.fillpat); }
inline void setspotvalue(spot& s, UInt16 value) { storerec(s.fillpat, value); }
// A bitmap's colour flag: non-zero for an 8-bit image.
inline UInt16 spotcolorflag(const spot& s) { return loadrec<UInt16>(s.classwords); }

inline bool isfieldstyle(UInt16 style) { return style >= 300 && style <= 303; }
inline bool isversion4button(const spot& s) { return s.cls == 1 && (s.flags & spotversion4); }
