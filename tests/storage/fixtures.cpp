/*
 * Builds the handles, packed bytes, parts and complete records that the storage tests feed in, and
 * turns records back into text that can be compared. The small builders return new handles, which
 * become the property of the list or record they are put in, so richrecord can assemble a record
 * of any supported kind from them. describe goes the other way: it follows a record's handles down
 * through parts, items, properties and alternate data. Handle values are blanked on that path, so
 * two records with equal contents give equal text wherever their blocks lie.
 */
#include "fixtures.h"

#include "storage/dupe.h"
#include "storage/layout.h"
#include "storage/packing.h"
#include "storage/partlists.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>

namespace fixtures {

using storagelayout::blob;

// Empty input gives a real handle of size 0 and not a null one. The description functions tell
// these two apart.
Handle handleof(const bytes& b) {
    Handle h = NewHandle(Size(b.size()));
    if (!b.empty()) std::memcpy(deref(h), b.data(), b.size());
    return h;
}

Handle text(const std::string& s) { return handleof(bytes(s.begin(), s.end())); }

// A handle without a block gives an empty vector, the same as a block of size 0.
bytes bytesof(Handle h) {
    const UInt8* p = deref(h);
    return p ? bytes(p, p + GetHandleSize(h)) : bytes{};
}

// The values are copied in the machine's own byte order, without padding between them. longs does
// the same with four-byte values.
bytes words(std::initializer_list<UInt16> values) {
    bytes b(values.size() * 2);
    std::memcpy(b.data(), values.begin(), b.size());
    return b;
}

bytes longs(std::initializer_list<UInt32> values) {
    bytes b(values.size() * 4);
    std::memcpy(b.data(), values.begin(), b.size());
    return b;
}

// The text is followed by twelve two-byte words, so even an empty script takes 24 bytes. Their
// values all differ, which makes a shifted or lost word visible.
Handle script(const std::string& s) {
    bytes b(s.begin(), s.end());
    bytes tail = words({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    b.insert(b.end(), tail.begin(), tail.end());
    return handleof(b);
}

Handle props(std::initializer_list<std::pair<std::string, std::string>> entries) {
    Handle list = NewHandle(0);
    // Keys are handed out in the order of the entries, from 0x1000 up, so a list built twice from
    // the same input describes the same way.
    UInt32 key = 0x1000;
    for (const auto& [name, value] : entries) {
        // The entry is copied into the list with its two handles, which belong to the list from
        // then on.
        upropentry e{key++, text(name), text(value)};
        EXPECT_EQ(PtrAndHand(&e, list, sizeof e), noErr);
    }
    return list;
}

Handle alts(std::initializer_list<std::pair<UInt32, bytes>> entries) {
    Handle list = NewHandle(0);
    for (const auto& [type, data] : entries) {
        // Entries are added as given, without looking for a type that is there already, so a list
        // with repeated types can be built.
        altentry e{type, handleof(data)};
        EXPECT_EQ(PtrAndHand(&e, list, sizeof e), noErr);
    }
    return list;
}

// This copies the parts but not what their handles point to. The list and the original spots share
// those blocks, so they must be freed once, through the list.
Handle list(const std::vector<spot>& parts) {
    Handle h = NewHandle(Size(parts.size() * sizeof(spot)));
    if (!parts.empty()) std::memcpy(deref(h), parts.data(), parts.size() * sizeof(spot));
    return h;
}

// The directory is placed directly after the fixed part, with no gap and no count of its own. The
// count has to be set in the fixed part by the caller.
Handle record(const void* fixed, Size size, const bytes& directory) {
    Handle h = NewHandle(size + Size(directory.size()));
    std::memcpy(deref(h), fixed, size_t(size));
    if (!directory.empty()) std::memcpy(deref(h) + size, directory.data(), directory.size());
    return h;
}

spot part(UInt16 style, UInt16 cls, UInt32 id) {
    spot s{};
    s.style = style;
    s.cls = cls;
    s.id = id;
    s.rect = Rect{10, 20, 50, 120};
    defaultspot(&s);
    // This comes after defaultspot, so the value is 0 whatever the defaults put there.
    s.select = 0;
    return s;
}

// The result is a count of no runs, the characters, five words and a four-byte colour, so its size
// is 16 plus the text length: "odd" gives 19 bytes. The colour word 0x3FF is full red.
bytes packedtext(const std::string& s) {
    bytes b = words({0});
    b.insert(b.end(), s.begin(), s.end());
    bytes tail = words({UInt16(-2), UInt16(-1), 3, 12, 1});
    b.insert(b.end(), tail.begin(), tail.end());
    bytes colour = longs({0x3FF});
    b.insert(b.end(), colour.begin(), colour.end());
    return b;
}

bytes hex(const char* text) {
    bytes b;
    unsigned value;
    int used;
    // Each step reads up to two hexadecimal digits after any blanks, and %n tells how far to move
    // on. "0A 0b0C" gives three bytes. Reading stops at the end or at the first thing that is not
    // a digit, without an error.
    while (std::sscanf(text, " %2x%n", &value, &used) == 1) {
        b.push_back(UInt8(value));
        text += used;
    }
    return b;
}

// --- description ----------------------------------------------------------

namespace {

std::string hexof(const UInt8* p, Size n) {
    std::string s;
    char buffer[4];
    for (Size i = 0; i < n; ++i) {
        std::snprintf(buffer, sizeof buffer, "%02X", p[i]);
        s += buffer;
    }
    return s;
}

std::string hexof(Handle h) {
    // A null handle reads "null" and an empty block "<>", so losing a handle in storage is not
    // mistaken for losing its contents.
    if (!h) return "null";
    return "<" + hexof(deref(h), GetHandleSize(h)) + ">";
}

std::string describeprops(Handle list) {
    if (!list) return "null";
    // Entries are written in list order along with their keys, so a change of order or key counts
    // as a difference.
    std::string s = "{";
    for (Size i = 0, n = entrycount<upropentry>(list); i < n; ++i) {
        upropentry e = loadentry<upropentry>(list, i);
        s += std::to_string(e.key) + ":" + hexof(e.name) + "=" + hexof(e.value) + ";";
    }
    return s + "}";
}

std::string describealts(Handle list) {
    if (!list) return "null";
    std::string s = "[";
    for (Size i = 0, n = entrycount<altentry>(list); i < n; ++i) {
        altentry e = loadentry<altentry>(list, i);
        s += std::to_string(e.type) + ":" + hexof(e.data) + ";";
    }
    return s + "]";
}

// The bytes of a fixed part with its handle slots left out.
std::string fixedbytes(const UInt8* p, Size n, std::initializer_list<Size> slots) {
    // The blanking is done on a copy, because the caller's bytes are the live record. Each slot is
    // a four-byte handle whose value would differ from run to run.
    bytes copy(p, p + n);
    for (Size slot : slots) std::memset(copy.data() + slot, 0, 4);
    return hexof(copy.data(), n);
}

std::string describeitems(Handle items) {
    if (!items) return "null";
    std::string s = "(";
    for (Size i = 0, n = entrycount<itemrec>(items); i < n; ++i) {
        itemrec e = loadentry<itemrec>(items, i);
        // An item takes 42 bytes, the last 24 of them six handle slots. The slots are zeroed in
        // the fixed part, and what they point to is written out after it by name.
        s += "item " + fixedbytes(deref(items) + i * 42, 42, {18, 22, 26, 30, 34, 38});
        s += " name " + hexof(e.name) + " script " + hexof(e.script) + " b26 " + hexof(e.blob26) + " b34 " +
             hexof(e.blob34) + " b38 " + hexof(e.blob38) + " props " + describeprops(e.uprops) + "; ";
    }
    return s + ")";
}

} // namespace

std::string describespots(Handle list) {
    if (!list) return "null";
    std::ostringstream s;
    s << "(";
    for (Size i = 0, n = entrycount<spot>(list); i < n; ++i) {
        spot e = loadentry<spot>(list, i);
        // These two fields hold live objects while a part is in use, and the stored form has 0
        // there. Clearing them in the local copy lets a part in memory match one read back.
        if (isfieldstyle(e.style)) e.textrec = 0;
        if (isversion4button(e)) setspotcontrol(e, 0);
        s << "part " << fixedbytes(reinterpret_cast<const UInt8*>(&e), spotsize, {58, 62, 66, 82, 86, 90, 94});
        s << " name " << hexof(e.name);
        // A group's contents are a list of further parts, so the function calls itself. Written as
        // plain bytes, the list would show the handle values inside it.
        if (e.style == stylegroup)
            s << " children " << describespots(e.contents);
        else
            s << " contents " << hexof(e.contents);
        s << " script " << hexof(e.script) << " b82 " << hexof(e.blob82) << " b90 " << hexof(e.blob90);
        s << " alts " << describealts(e.alts) << " props " << describeprops(e.uprops) << "; ";
    }
    s << ")";
    return s.str();
}

std::string describe(Handle record) {
    if (!record) return "null";
    const UInt8* p = deref(record);
    UInt16 kind = loadrec<UInt16>(p);
    // These three kinds carry no handles, so their raw bytes can be compared as they are.
    if (kind == kindlib || kind == kindpage || kind == kindrack) return hexof(record);
    const auto& layout = storagelayout::layoutof(kind);
    Size fixed = layout.fixedsize;
    std::string s = "kind " + std::to_string(kind) + " fixed ";
    std::vector<Size> slots;
    // The copy takes in the whole block and not just the fixed part, so a directory behind it is
    // compared too.
    bytes copy(p, p + GetHandleSize(record));
    for (const auto& st : layout.steps) std::memset(copy.data() + st.slot, 0, 4);
    s += hexof(copy.data(), Size(copy.size()));
    // Each block is labelled with its slot's offset and written according to the type the layout
    // gives it. Types without a case of their own come out as plain bytes.
    for (const auto& st : layout.steps) {
        Handle h = loadrec<Handle>(p + st.slot);
        s += " @" + std::to_string(st.slot) + " ";
        switch (st.what) {
        case blob::uprops: s += describeprops(h); break;
        case blob::alts: s += describealts(h); break;
        case blob::spots: s += describespots(h); break;
        case blob::items: s += describeitems(h); break;
        default: s += hexof(h); break;
        }
    }
    (void)fixed;
    return s;
}

// --- rich records ---------------------------------------------------------

namespace {

void append(bytes& b, const bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

bytes fieldobject() {
    iotarec r{FOUR_CHAR_CODE("Iota"), 100, FOUR_CHAR_CODE("HLnk"), text("abc"), text("link"), {},
              alts({{300, bytes{'h', 'e', 'l', 'l', 'o'}}, {301, longs({7})}}), props({{"n", "vv"}})};
    Handle h = record(r);
    // packiota works on the record in place. The bytes are copied out before the handle is
    // disposed, and stream() then embeds them as an item's data.
    EXPECT_EQ(packiota(h), noErr);
    bytes b = bytesof(h);
    DisposeHandle(h);
    return b;
}

bytes item(UInt32 type, const bytes& data) {
    // An item is a zero, its type, the data size and the data. The size leaves out the byte that
    // pads odd data to an even length: three bytes of data are recorded as 3 but take 12 + 3 + 1 =
    // 16.
    bytes b = longs({0, type, UInt32(data.size())});
    append(b, data);
    if (data.size() & 1) b.push_back(0);
    return b;
}

spot withcontents(spot s, Handle contents) {
    s.contents = contents;
    return s;
}

Handle richspots(bool background) {
    spot field = part(300, 2, 1);
    field.rect = Rect{5, 5, 40, 200};
    field.contents = handleof(packedtext("Some text"));
    field.alts = alts({{102, longs({1, 2, 3, 4})}, {103, stream()}, {104, longs({5, 6})}, {105, stream()}});
    field.uprops = props({{"__textFont", "Geneva"}});
    field.script = script("on mouseUp\rend mouseUp\r");
    field.name = text("Field name");
    field.textrec = 0x55;  // a live record: stored as 0

    spot objects = part(301, 2, 2);
    objects.flags |= spotobjects;
    // In a background this part is dropped again at the end, so it gets no contents that would be
    // lost with it.
    if (!background) objects.contents = handleof(packedtext("x"));
    std::memcpy(objects.classwords, words({1, 2, 3, 4}).data(), 8);

    spot polygon = part(stylepolygon, 0, 3);
    // The first word is the size of the block in bytes, itself included: nine words make 18. The
    // polygon button below follows the same rule with seven words and 14, so a change in the
    // number of words means a change here.
    bytes poly = words({18, 0, 0, 10, 10, 1, 2, 3, 4});
    polygon.contents = handleof(poly);
    polygon.blob82 = text("b82");
    polygon.blob90 = text("b90!");

    spot colour = part(stylebitmap, 0, 4);
    // The rectangle is 3 rows high and 5 pixels wide at a byte per pixel. Rows are padded to 8
    // bytes, which gives the 24 bytes below.
    colour.rect = Rect{0, 0, 3, 5};
    std::memcpy(colour.classwords, words({1}).data(), 2);
    colour.contents = handleof(bytes{1, 2, 3, 4, 5, 0, 0, 0, 9, 9, 9, 9, 9, 0, 0, 0, 7, 6, 5, 4, 3, 0, 0, 0});

    spot polybutton = part(stylepolybutton, 1, 5);
    polybutton.contents = handleof(words({14, 1, 2, 3, 4, 9, 9}));
    // The nesting is two deep: group 7 holds the polygon and group 6, which in turn holds the
    // bitmap and the polygon button. This exercises code that has to descend into groups more than
    // once.
    Handle inner = list({colour, polybutton});
    spot innergroup = withcontents(part(stylegroup, 0, 6), inner);
    Handle outer = list({polygon, innergroup});
    spot group = withcontents(part(stylegroup, 0, 7), outer);
    group.name = text("group");

    spot mono = part(stylebitmap, 0, 8);
    mono.rect = Rect{0, 0, 2, 12};
    // Twelve pixels at one bit each need two bytes per row, so two rows take four bytes.
    mono.contents = handleof(bytes{0xFF, 0xF0, 0x12, 0x30});

    spot textgraphic = part(styletextgraphic, 0, 9);
    textgraphic.contents = handleof(packedtext("label"));

    spot slider = part(209, 1, 10);
    slider.flags |= spotversion4;
    std::memcpy(slider.fillpat, words({50, 0, 100, 10}).data(), 8);
    setspotcontrol(slider, 0x1234);  // a live control: stored as 0
    std::memcpy(slider.classwords, words({1, 2, 3, 4}).data(), 8);
    slider.textrec = 0x00050006;
    slider.uprops = props({{"radioData", "1,2"}, {"empty", ""}});

    spot listfield = part(302, 2, 11);
    listfield.contents = handleof(packedtext("a\rb\rc"));

    spot picture = part(100, 0, 12);
    picture.flags |= spotpictinfo;
    bytes info(102);
    // Each byte holds its own index, so a block that is shifted or cut short is easy to spot.
    for (size_t i = 0; i < info.size(); ++i) info[i] = UInt8(i);
    bytes filters = words({1});
    append(filters, longs({20, 0x01020304}));
    append(filters, bytes{0xAA, 0xBB, 4, 'b', 'l', 'u', 'r'});
    // The length byte and "blur" take an odd five bytes, so this value starts at byte 17 and has
    // to be read without relying on alignment.
    append(filters, longs({0x05060708}));
    filters.push_back(0xEE);
    picture.alts = alts({{1, info}, {2, bytes{1, 2, 3}}, {3, filters}, {4, longs({1, 2, 3, 4, 5, 6, 7, 8, 9})}});

    std::vector<spot> parts{field, objects, group, mono, textgraphic, slider, listfield, picture};
    // The position is fixed: the part with objects must stay second in the list above for the
    // right one to be removed.
    if (background) parts.erase(parts.begin() + 1);
    return list(parts);
}

Handle backtext() {
    bytes b = longs({1});
    bytes one = packedtext("first field");
    append(b, longs({UInt32(one.size())}));
    append(b, one);
    // A length of 0 means no packed text at all, not even the 16 bytes of an empty one. The third
    // entry then starts at the odd offset 8 + 27 + 8 = 43.
    append(b, longs({2, 0}));  // a field with no text
    append(b, longs({3}));
    bytes odd = packedtext("odd");
    append(b, longs({UInt32(odd.size())}));
    append(b, odd);
    return handleof(b);
}

Handle cardalts() {
    // Per-card extras: a background field's alternate data, in stored form.
    Handle fieldalts = alts({{104, longs({1, 2})}, {105, stream()}});
    // fastalt writes at the offset and moves it on, while capacity is tracked separately. The
    // handle is cut to the offset before its bytes are taken, so that spare room does not end up
    // in the extras.
    Size offset = 0, capacity = 0;
    Handle stored = NewHandle(0);
    EXPECT_EQ(fastalt(stored, &offset, &capacity, fieldalts), noErr);
    SetHandleSize(stored, offset);
    bytes extras = longs({1});
    append(extras, bytesof(stored));  // the blob: length word and data
    DisposeHandle(stored);
    Handle old = fieldalts;
    // The list has been turned into bytes by now, so it is freed here and the card keeps just the
    // stored form.
    dumpalt(old);
    // One entry is a part id, the size of its data and that data, here four words or 8 bytes. The
    // 16 bytes in total match what the field text test expects for a single button.
    bytes hilites = longs({5, 8});
    append(hilites, words({0x40, 1, 0, 0}));
    bytes print(120);
    // The values wrap at 256, so byte 86 holds 258 - 256 = 2.
    for (size_t i = 0; i < print.size(); ++i) print[i] = UInt8(i * 3);
    return alts({{200, extras}, {201, hilites}, {107, print}, {100, longs({0, 0, 1, 0})}, {101, bytes(24, 0)}});
}

} // namespace

bytes stream() {
    bytes items;
    append(items, item(FOUR_CHAR_CODE("crec"), words({1, 2, 3, 4})));
    append(items, item(FOUR_CHAR_CODE("Iota"), fieldobject()));
    append(items, item(FOUR_CHAR_CODE("QDpt"), words({5, 6})));
    append(items, item(FOUR_CHAR_CODE("cRGB"), words({0xFFFF, 0, 0x8000})));
    append(items, item(FOUR_CHAR_CODE("long"), longs({123456})));
    append(items, item(FOUR_CHAR_CODE("shor"), words({77})));
    // This item has a type unlike the others and an odd length, so it covers the padding as well
    // as data that has to be carried through as plain bytes.
    append(items, item(FOUR_CHAR_CODE("zzzz"), bytes{1, 2, 3}));
    bytes b = longs({0, 0, 9, FOUR_CHAR_CODE("list"), 1, 0});
    // The 7 is the number of items added above and must change along with them.
    append(b, longs({FOUR_CHAR_CODE("reco"), 0, 7, 0}));
    append(b, items);
    return b;
}

Handle richrecord(UInt16 kind) {
    switch (kind) {
    case kindhead: {
        headrec r{kindhead, Rect{60, 40, 256, 290}, 0x0A0B0C0D};
        r.script = script("on openProject\rend openProject\r");
        // The count comes first and its patterns follow at 8 bytes each, so a count of 2 goes with
        // 16 bytes.
        bytes patterns = words({2});
        append(patterns, bytes(16, 0xA5));
        r.patterns = handleof(patterns);
        bytes brushes = words({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
        append(brushes, bytes{1, 2, 3, 4, 5, 6, 7, 8});
        r.brushes = handleof(brushes);
        r.blob26 = text("odd");
        r.uprops = props({{"a", "1"}, {"bb", "22"}});
        r.blob38 = text("thirty-eight");
        return record(r);
    }
    case kindlib: {
        // The totals have to agree with the entries: 3 + 4 + 2 makes the 9, and the last value is
        // the number of entries.
        librec r{kindlib, 9, 120, 0, 3};
        bytes packedentries;
        for (auto [count, id] : {std::pair{3, 10}, std::pair{4, 11}, std::pair{2, 12}}) {
            dirref e{UInt16(count), UInt32(id)};
            const UInt8* p = reinterpret_cast<const UInt8*>(&e);
            packedentries.insert(packedentries.end(), p, p + sizeof e);
        }
        return record(r, packedentries);
    }
    case kindpage: {
        bytes b = words({kindpage});
        for (UInt32 i = 0; i < 2; ++i) {
            // The loop index is mixed into most of the values, so the two entries differ and a
            // swap or a repeat shows.
            word w{20 + i, 30, 100 + i, 200, 0x12345678 + i, 0, 0, 4096 * (i + 1)};
            const UInt8* p = reinterpret_cast<const UInt8*>(&w);
            b.insert(b.end(), p, p + sizeof w);
        }
        return handleof(b);
    }
    case kindrack: {
        bytes b = words({kindrack});
        for (UInt32 i = 0; i < 3; ++i) {
            // The last entry alone has a type, which covers both the zero and the nonzero case.
            book e{7 + i, 100 + i, 0xCAFE0000 + i, i == 2 ? FOUR_CHAR_CODE("ICON") : 0};
            const UInt8* p = reinterpret_cast<const UInt8*>(&e);
            b.insert(b.end(), p, p + sizeof e);
        }
        return handleof(b);
    }
    case kindwind: {
        // The 250 is the sum of the directory counts below, 100 + 100 + 50, and pagecount has to
        // equal the number of entries.
        windrec r{kindwind, 0, 15, 250, 3, 400, 6, 20, Rect{40, 0, 300, 400}, Rect{120, 100, 300, 350}};
        r.name = text("Main window");
        r.script = script("on openWindow\rend openWindow\r");
        r.blob48 = text("48");
        r.uprops = props({{"x", "y"}});
        r.blob60 = text("sixty");
        r.pagecount = 3;
        bytes directory;
        for (auto [count, id] : {std::pair{100, 20}, std::pair{100, 21}, std::pair{50, 22}}) {
            dirref e{UInt16(count), UInt32(id)};
            const UInt8* p = reinterpret_cast<const UInt8*>(&e);
            directory.insert(directory.end(), p, p + sizeof e);
        }
        return record(r, directory);
    }
    case kindmenu: {
        menurec r{kindmenu, 0, Rect{60, 40, 256, 290}, 7};
        r.name = text("Edit");
        r.script = script("on menuPick\rend menuPick\r");
        itemrec undo{'Z', 100, 1, 0x100, 2};
        undo.name = text("Undo");
        // The items cover three kinds of absence: this script has no text but still takes 24
        // bytes, the separator's script is a block of size 0, and slots that are not set stay
        // null.
        undo.script = script("");
        itemrec line{0, 101, 0, 0x2, 0};
        line.name = text("-");
        line.script = NewHandle(0);
        line.blob34 = text("thirty-four");
        itemrec copy{'C', 102, 0, 0x4 | 0x8, 0};
        copy.name = text("Copy");
        copy.script = script("on choose\rend choose\r");
        copy.blob26 = text("26");
        copy.blob38 = text("38!");
        copy.uprops = props({{"tip", "Copies the selection"}});
        Handle items = NewHandle(0);
        for (const auto& e : {undo, line, copy}) EXPECT_EQ(PtrAndHand(&e, items, sizeof e), noErr);
        r.items = items;
        r.blob30 = text("30");
        r.uprops = props({{"menuprop", "v"}});
        r.blob42 = text("42");
        return record(r);
    }
    case kindxres: {
        xresrec r{kindxres, 3};
        r.name = text("Cursor 128");
        r.data = handleof(bytes(68, 0x5A));
        return record(r);
    }
    case kindcard: {
        cardrec r{kindcard, 1, Rect{44, 4, 337, 500}, 2, 3, 4};
        r.name = text("Card one");
        r.script = script("on openCard\rend openCard\r");
        // A card gets the full set of parts, including the one with objects, while a background
        // gets the set without it.
        r.spots = richspots(false);
        r.backtext = backtext();
        r.blob40 = text("forty");
        r.uprops = props({{"visited", "true"}});
        r.alts = cardalts();
        r.blob52 = text("52");
        return record(r);
    }
    case kindback: {
        backrec r{kindback, 2, 400, 512, {1, 2, 3}, 4, 5};
        r.name = text("Background");
        r.script = script("on openBackground\rend openBackground\r");
        r.spots = richspots(true);
        r.blob36 = text("36");
        r.uprops = props({{"b", "c"}});
        r.blob44 = text("44");
        r.blob48 = text("background plain data");
        return record(r);
    }
    // An unknown kind gives a null handle, which describe writes as "null".
    default: return {};
    }
}

} // namespace fixtures
