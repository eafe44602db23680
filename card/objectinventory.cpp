/*
 * Lists the objects embedded in a field's text, one line per object, each ended by a return
 * character. fieldobjectlines accepts only rectangle and scrolling fields, then picks the text
 * engine record to read: the one being edited, the one the part already holds, or a temporary one
 * it builds and disposes of. addlines walks that record and appends to the caller's string, which
 * is left unchanged for other parts.
 */
#include "card/objectinventory.h"

#include "card/fieldactivation.h"
#include "render/fieldgeometry.h"
#include "render/spot.h"
#include "state/mainglobals.h"
#include "storage/fieldtext.h"
#include "storage/partlists.h"
#include "storage/records.h"
#include "textengine/we.h"
#include "textengine/weobjects.h"

#include <cstdio>

namespace {

// Checks kind, list and index before loading, so a stale or negative index gives false and leaves
// part untouched. The result is a copy, not a pointer into the list.
bool partof(const objread& ref, spot* part) {
    if (ref.kind != objpart || !ref.partlist || ref.partindex < 0 ||
        Size(ref.partindex) >= entrycount<spot>(ref.partlist))
        return false;
    *part = loadentry<spot>(ref.partlist, ref.partindex);
    return true;
}

// Shifting takes the high byte first whatever the machine's byte order: 0x54455854 gives "TEXT".
std::string fourchars(UInt32 v) {
    const char c[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return std::string(c, 4);
}

// A null handle gives the empty string, and the explicit length keeps zero bytes inside the text.
std::string handletext(Handle h) {
    Size size = 0;
    const UInt8* p = h ? derefreadsize(h, &size) : nullptr;
    return p ? std::string(reinterpret_cast<const char*>(p), std::size_t(size)) : std::string();
}

// One line per field object of the record, in chain order.
void addlines(WEReference we, objectform form, std::string* out) {
    constexpr FlavorType kindIota = FOUR_CHAR_CODE("Iota"), kindiota = FOUR_CHAR_CODE("iota");
    SInt32 number = 0;
    Handle object;
    for (SInt32 i = 1; WEGetObjectByIndex(we, i, &object); ++i) {
        const WEObjectDesc d = weloaddesc(object);
        if (d.objectType != kindIota && d.objectType != kindiota) continue;
        // Counted before the record check below, so an object without a usable record still takes
        // a number: if the second of three is skipped, the lines show 1 and 3.
        ++number;
        Size size = 0;
        const UInt8* p = d.objectDataHandle ? derefreadsize(d.objectDataHandle, &size) : nullptr;
        if (!p || size != Size(sizeof(iotarec))) continue; // an object without its record
        const iotarec iota = loadrec<iotarec>(p);
        std::string name = handletext(iota.text);
        // The cut to 255 comes before the trimming, so returns or zeros left at the cut are
        // removed too. A name of nothing but those becomes "<Untitled>".
        if (name.size() > 255) name.resize(255);
        while (!name.empty() && (name.back() == '\r' || name.back() == '\0')) name.pop_back();
        if (name.empty()) name = "<Untitled>";
        const std::string type = fourchars(iota.kind);
        // Holds only the type and the numbers; names can reach 255 characters and are therefore
        // appended to out directly.
        char line[64];
        if (form == objectform::list) {
            std::snprintf(line, sizeof line, "%s id %lu", type.c_str(),
                          static_cast<unsigned long>(iota.id));
            *out += line;
        } else if (form == objectform::ids) {
            std::snprintf(line, sizeof line, "%s\t%d\t%lu\t", type.c_str(), int(number),
                          static_cast<unsigned long>(iota.id));
            *out += line;
            *out += name;
        } else {
            std::snprintf(line, sizeof line, "%s\t%d\t", type.c_str(), int(number));
            *out += line;
            *out += name;
            std::snprintf(line, sizeof line, "\t%lu", static_cast<unsigned long>(iota.id));
            *out += line;
        }
        if (d.objectType == kindIota) {
            const UInt32 link = GetLinkType(d.objectDataHandle);
            // Both link types add two columns, but the second is filled only for "TLnk", so an
            // "ILnk" line ends in an empty column.
            if (link == FOUR_CHAR_CODE("TLnk") || link == FOUR_CHAR_CODE("ILnk")) {
                *out += '\t';
                *out += handletext(iota.alts ? getaltdata(iota.alts, 300) : Handle());
                *out += '\t';
                if (link == FOUR_CHAR_CODE("TLnk")) *out += handletext(iota.data);
            }
        }
        *out += '\r';
    }
}

} // namespace

void fieldobjectlines(const objread& ref, objectform form, std::string* out) {
    spot part;
    if (!partof(ref, &part) || part.cls != classfield ||
        (part.style != stylerectfield && part.style != stylescrollfield))
        return;
    // The open editor's record is tried first, ahead of the one stored in the part.
    if (readisfield(&ref) && mainglobals.fieldwe) {
        addlines(mainglobals.fieldwe, form, out);
        return;
    }
    if (part.textrec) {
        // This record belongs to the part, so it is not disposed of here.
        addlines(WEReference(part.textrec), form, out);
        return;
    }
    Rect d, v;
    ldestview(&part, &d, &v);
    LongRect dest{}, view{};
    WESetLongRect(&dest, d.left, d.top, d.right, d.bottom);
    WESetLongRect(&view, v.left, v.top, v.right, v.bottom);
    // part is a local copy, so anything written to it while the record is built does not reach the
    // part list. If no record can be made, no lines are added.
    const WEReference we = createwerec(&part, &dest, &view);
    if (!we) return;
    addlines(we, form, out);
    WEDispose(we);
}
