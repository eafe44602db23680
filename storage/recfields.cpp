/*
 * Reads and writes single fields of packed records held in handles. The kind word that begins a
 * record picks the layout, and slotat checks kind and fixed size again before it copies a slot
 * out, so a mismatch gives a null handle. Part and item lists found this way are then read by
 * index, each entry copied whole. No state is kept here between calls.
 */
#include "storage/recfields.h"

#include <cstddef>

namespace {

// The handle slot at offset of a record whose kind is kind and whose fixed
// part is fixed bytes long; null when the record is not such a record.
Handle slotat(Handle record, UInt16 kind, std::size_t fixed, std::size_t offset) {
    const UInt8* p = deref(record);
    // The size is tested before the kind is read, so a block too short for its fixed part is not
    // read at all. As fixed covers the whole struct, p + offset stays inside the block.
    if (!p || std::size_t(GetHandleSize(record)) < fixed || loadrec<UInt16>(p) != kind) return Handle();
    return loadrec<hslot>(p + offset);
}

} // namespace

SInt32 recordkind(Handle record) {
    const UInt8* p = deref(record);
    // The result is wider than the stored kind so that -1 stays apart from every kind; 0 is taken
    // by kindhead.
    if (!p || GetHandleSize(record) < 2) return -1;
    return loadrec<UInt16>(p);
}

Handle recordscript(Handle record) {
    switch (recordkind(record)) {
    case kindhead: return slotat(record, kindhead, sizeof(headrec), offsetof(headrec, script));
    case kindwind: return slotat(record, kindwind, sizeof(windrec), offsetof(windrec, script));
    case kindmenu: return slotat(record, kindmenu, sizeof(menurec), offsetof(menurec, script));
    case kindcard: return slotat(record, kindcard, sizeof(cardrec), offsetof(cardrec, script));
    case kindback: return slotat(record, kindback, sizeof(backrec), offsetof(backrec, script));
    default: return Handle();
    }
}

Handle recordname(Handle record) {
    switch (recordkind(record)) {
    case kindwind: return slotat(record, kindwind, sizeof(windrec), offsetof(windrec, name));
    case kindmenu: return slotat(record, kindmenu, sizeof(menurec), offsetof(menurec, name));
    case kindcard: return slotat(record, kindcard, sizeof(cardrec), offsetof(cardrec, name));
    case kindback: return slotat(record, kindback, sizeof(backrec), offsetof(backrec, name));
    default: return Handle();
    }
}

Handle partlistof(Handle record) {
    switch (recordkind(record)) {
    case kindcard: return slotat(record, kindcard, sizeof(cardrec), offsetof(cardrec, spots));
    case kindback: return slotat(record, kindback, sizeof(backrec), offsetof(backrec, spots));
    default: return Handle();
    }
}

Handle usablepartlist(Handle record) {
    const SInt32 kind = recordkind(record);
    if (kind != kindcard && kind != kindback) return Handle();
    if (Handle list = partlistof(record)) return list;
    const std::size_t fixed = kind == kindcard ? sizeof(cardrec) : sizeof(backrec);
    // partlistof also answers null for a card or background that is cut short, so the size is
    // checked before the slot is written.
    if (std::size_t(GetHandleSize(record)) < fixed) return Handle();
    Handle list = NewHandle(0);
    if (!list) return Handle();
    // deref comes after NewHandle, so no pointer into the record is held across the allocation.
    storerec(deref(record) + (kind == kindcard ? offsetof(cardrec, spots) : offsetof(backrec, spots)), hslot(list));
    return list;
}

namespace {

// The offset of the colour table ID in a card or background record, or 0.
std::size_t clutoffset(Handle record) {
    const SInt32 kind = recordkind(record);
    if (kind == kindcard && std::size_t(GetHandleSize(record)) >= sizeof(cardrec)) return offsetof(cardrec, long16);
    if (kind == kindback && std::size_t(GetHandleSize(record)) >= sizeof(backrec)) return offsetof(backrec, long16);
    return 0;
}

} // namespace

SInt32 clutidof(Handle record) {
    const std::size_t at = clutoffset(record);
    return at ? SInt32(loadrec<UInt32>(derefread(record) + at)) : 0;
}

SInt16 clutmatchof(Handle record) {
    const std::size_t at = clutoffset(record);
    // 16 - 2 = 14 is short14 of a card and the last of words10 of a background.
    return at ? SInt16(loadrec<UInt16>(derefread(record) + at - 2)) : 0;
}

bool setclutid(Handle record, SInt32 id) {
    const std::size_t at = clutoffset(record);
    if (!at) return false;
    storerec(deref(record) + at, UInt32(id));
    return true;
}

// A partial entry at the end is not counted: 200 bytes give 200 / 98 = 2 parts. A null list gives
// 0, so getspot and putspot refuse every index.
SInt32 spotcount(Handle list) { return SInt32(entrycount<spot>(list)); }

bool getspot(Handle list, SInt32 index, spot* out) {
    if (index < 0 || index >= spotcount(list)) return false;
    *out = loadentry<spot>(list, index);
    return true;
}

bool putspot(Handle list, SInt32 index, const spot& part) {
    if (index < 0 || index >= spotcount(list)) return false;
    storeentry(list, index, part);
    return true;
}

Handle menuitems(Handle menu) { return slotat(menu, kindmenu, sizeof(menurec), offsetof(menurec, items)); }

SInt32 itemcount(Handle items) { return SInt32(entrycount<itemrec>(items)); }

bool getitem(Handle items, SInt32 index, itemrec* out) {
    if (index < 0 || index >= itemcount(items)) return false;
    *out = loadentry<itemrec>(items, index);
    return true;
}

Handle itemscript(Handle menu, SInt32 index) {
    itemrec item;
    // A record that is no menu gives a null item list, whose count is 0; getitem then fails and
    // the unset item is not read.
    return getitem(menuitems(menu), index, &item) ? Handle(item.script) : Handle();
}
