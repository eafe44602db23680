// Small project files for tests, written record by record through the
// record cache: a head, the four indexes, and for each window its record,
// its backgrounds, cards (with their parts and background texts) and one
// page; menus with their items. The layout of every record is given exactly,
// so tests can name each object by number, ID and name.
//
// Header only, so that the script runner and the fuzz targets can use it too.
// Windows over the files open through tests/support/cardnavigation.h.
#pragma once

#include "files/filelayer.h"
#include "foundation/misc.h"
#include "foundation/namekey.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/resourcefork.h"
#include "platform/resources.h"
#include "state/mainglobals.h"
#include "storage/directory.h"
#include "storage/records.h"
#include "storage/star.h"
#include "storage/vir.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace projectbuilder {

struct part {
    UInt16 cls = 1;       // 0 graphic, 1 button, 2 field
    UInt32 id = 0;
    std::string name;
    std::string script;
    std::string text;     // a field's text (of a card field; background fields keep theirs per card)
    UInt16 style = 0;     // 0: the class's usual style
};

struct background {
    UInt32 id = 0;
    std::string name;
    std::string script;
    std::vector<part> parts;
};

struct card {
    UInt32 id = 0;
    std::string name;
    std::string script;
    int back = 0;  // index into the window's backgrounds
    std::vector<part> parts;
    std::vector<std::pair<UInt32, std::string>> backtexts;  // background field ID, its text on this card
};

struct window {
    UInt32 id = 0;
    std::string name;
    std::string script;
    std::vector<background> backs;
    std::vector<card> cards;
};

struct item {
    UInt32 id = 0;
    std::string name;
    std::string script;
};

struct menu {
    UInt32 id = 0;
    std::string name;
    std::string script;
    std::vector<item> items;
};

struct resource {
    UInt32 id = 0;
    std::string name;
    OSType type = 0;
    std::string data;
};

struct project {
    std::string script;
    std::vector<window> windows;
    std::vector<menu> menus;
    std::vector<resource> resources;
};

// A project of one window (100) with one background (200) and one card
// (300) that holds the parts and the script.
inline project onecard(std::vector<part> parts, std::string cardscript = {}) {
    window w;
    w.id = 100;
    w.backs = {{200, "", "", {}}};
    w.cards = {{300, "", std::move(cardscript), 0, std::move(parts), {}}};
    project p;
    p.windows = {std::move(w)};
    return p;
}

namespace detail {

inline Handle text(const std::string& s) {
    if (s.empty()) return Handle();
    Handle h;
    return PtrToHand(s.data(), &h, Size(s.size())) == noErr ? h : Handle();
}

// A script as stored: the text, a return, and the editor's 24-byte trailer.
inline Handle script(const std::string& s) {
    std::string t = s;
    if (!t.empty() && t.back() != '\r') t += '\r';
    t.append(24, '\0');
    Handle h;
    return PtrToHand(t.data(), &h, Size(t.size())) == noErr ? h : Handle();
}

inline UInt32 key(const std::string& name) {
    if (name.empty()) return 0;
    Str255 s;
    s[0] = UInt8(name.size() > 255 ? 255 : name.size());
    std::memcpy(s + 1, name.data(), s[0]);
    std::uint32_t k = 0;
    getkey(s, &k);
    return k;
}

// A field text: no style runs, the text, and the tail (left aligned, line
// height from the font, font 0, size 12, plain, black).
inline std::vector<UInt8> packed(const std::string& s) {
    const SInt16 tail[7] = {-2, -1, 0, 12, 0, 0, 0};
    std::vector<UInt8> b(2 + s.size() + sizeof tail, 0);
    std::memcpy(b.data() + 2, s.data(), s.size());
    std::memcpy(b.data() + 2 + s.size(), tail, sizeof tail);
    return b;
}

// The patterns and brushes of a new project's head, in memory order: copies
// of the application's 'PAT#' and 'BRUS' 1000, as project creation makes
// them (a count of no patterns, and no brushes, when they are missing).
inline Handle patterns() {
    Handle r = GetResource(FOUR_CHAR_CODE("PAT#"), 1000);
    std::vector<UInt8> b(2, 0);
    if (r && GetHandleSize(r) >= 2) {
        const UInt8* p = deref(r);
        const UInt16 count = UInt16(p[0] << 8 | p[1]);
        if (GetHandleSize(r) == Size(count) * 8 + 2) {
            b.assign(p, p + GetHandleSize(r));
            std::memcpy(b.data(), &count, 2);
        }
    }
    Handle h;
    return PtrToHand(b.data(), &h, Size(b.size())) == noErr ? h : Handle();
}

inline Handle brushes() {
    Handle r = GetResource(FOUR_CHAR_CODE("BRUS"), 1000);
    std::vector<UInt8> b;
    if (r && GetHandleSize(r) >= 32) {
        const UInt8* p = deref(r);
        b.assign(p, p + GetHandleSize(r));
        for (int i = 0; i < 16; ++i) {
            const UInt16 word = UInt16(p[2 * i] << 8 | p[2 * i + 1]);
            std::memcpy(b.data() + 2 * i, &word, 2);
        }
    }
    Handle h;
    return PtrToHand(b.data(), &h, Size(b.size())) == noErr ? h : Handle();
}

inline Handle bytes(const std::vector<UInt8>& b) {
    Handle h;
    return PtrToHand(b.data(), &h, Size(b.size())) == noErr ? h : Handle();
}

template <class T> Handle fixed(const T& r, const std::vector<UInt8>& tail = {}) {
    std::vector<UInt8> b(sizeof r);
    std::memcpy(b.data(), &r, sizeof r);
    b.insert(b.end(), tail.begin(), tail.end());
    return bytes(b);
}

template <class T> void append(std::vector<UInt8>& b, const T& value) {
    const UInt8* p = reinterpret_cast<const UInt8*>(&value);
    b.insert(b.end(), p, p + sizeof value);
}

inline Handle partlist(const std::vector<part>& parts) {
    std::vector<UInt8> b;
    for (const part& p : parts) {
        spot s{};
        s.cls = p.cls;
        s.style = p.style ? p.style : p.cls == 1 ? 201 : p.cls == 2 ? 300 : 100;
        s.id = p.id;
        s.flags = 0x08000007;
        s.rect = Rect{0, 0, 20, 80};
        s.name = text(p.name);
        s.script = p.script.empty() ? Handle() : script(p.script);
        if (p.cls == 2) s.contents = bytes(packed(p.text));
        append(b, s);
    }
    return bytes(b);
}

// The directory list entry {count, record} of a lib or wind record.
inline void dirlist(std::vector<UInt8>& b, UInt16 count, UInt32 record) {
    append(b, count);
    append(b, record);
}

inline OSErr add(starfile* sf, Handle record, SInt32* id) {
    if (!record) return memFullErr;
    return addvir(sf, id, record);
}

inline OSErr writewindow(starfile* sf, const window& w, book* entry) {
    std::vector<UInt32> backrecs;
    for (const background& bg : w.backs) {
        backrec r{};
        r.kind = kindback;
        r.height = 300;
        r.width = 400;
        r.name = text(bg.name);
        r.script = script(bg.script);
        r.spots = partlist(bg.parts);
        SInt32 id;
        if (OSErr err = add(sf, fixed(r), &id)) return err;
        backrecs.push_back(UInt32(id));
    }
    std::vector<UInt8> words;
    UInt32 nextid = 100;
    for (const card& c : w.cards) {
        const background& bg = w.backs.at(std::size_t(c.back));
        std::vector<UInt8> bt;
        for (const part& p : bg.parts) {
            if (p.cls != 2) continue;
            std::string t;
            for (const auto& [fid, s] : c.backtexts)
                if (fid == p.id) t = s;
            std::vector<UInt8> pt = packed(t);
            append(bt, p.id);
            append(bt, UInt32(pt.size()));
            bt.insert(bt.end(), pt.begin(), pt.end());
        }
        cardrec r{};
        r.kind = kindcard;
        r.rect = Rect{44, 4, 337, 500};
        r.name = text(c.name);
        r.script = script(c.script);
        r.spots = partlist(c.parts);
        r.backtext = bytes(bt);
        SInt32 id;
        if (OSErr err = add(sf, fixed(r), &id)) return err;
        word wd{};
        wd.card = UInt32(id);
        wd.back = backrecs.at(std::size_t(c.back));
        wd.cardid = c.id;
        wd.backid = bg.id;
        wd.cardkey = key(c.name);
        wd.backkey = key(bg.name);
        append(words, wd);
        nextid = std::max({nextid, c.id + 1, bg.id + 1});
    }
    std::vector<UInt8> tail;
    UInt16 pages = 0;
    const std::size_t perpage = 100;
    for (std::size_t first = 0; first < w.cards.size(); first += perpage) {
        const std::size_t n = std::min(perpage, w.cards.size() - first);
        std::vector<UInt8> page;
        append(page, UInt16(kindpage));
        page.insert(page.end(), words.begin() + long(first * sizeof(word)),
                    words.begin() + long((first + n) * sizeof(word)));
        SInt32 id;
        if (OSErr err = add(sf, bytes(page), &id)) return err;
        dirlist(tail, UInt16(n), UInt32(id));
        ++pages;
    }
    windrec r{};
    r.kind = kindwind;
    r.flags = 15;
    r.cardcount = UInt32(w.cards.size());
    r.backcount = UInt32(w.backs.size());
    r.nextid = nextid;
    r.rect = Rect{40, 0, 340, 400};
    r.rect32 = Rect{120, 100, 300, 350};
    r.name = text(w.name);
    r.script = script(w.script);
    r.pagecount = pages;
    SInt32 id;
    if (OSErr err = add(sf, fixed(r, tail), &id)) return err;
    *entry = book{UInt32(id), w.id, key(w.name), 0};
    return noErr;
}

inline OSErr writemenu(starfile* sf, const menu& m, book* entry) {
    std::vector<UInt8> items;
    for (const item& it : m.items) {
        itemrec e{};
        e.id = it.id;
        e.name = text(it.name);
        e.script = it.script.empty() ? Handle() : script(it.script);
        append(items, e);
    }
    menurec r{};
    r.kind = kindmenu;
    r.rect = Rect{60, 40, 256, 290};
    r.name = text(m.name);
    r.script = script(m.script);
    r.items = bytes(items);
    SInt32 id;
    if (OSErr err = add(sf, fixed(r), &id)) return err;
    *entry = book{UInt32(id), m.id, key(m.name), 0};
    return noErr;
}

inline OSErr writeresource(starfile* sf, const resource& x, book* entry) {
    xresrec r{};
    r.kind = kindxres;
    r.name = text(x.name);
    r.data = text(x.data);
    SInt32 id;
    if (OSErr err = add(sf, fixed(r), &id)) return err;
    *entry = book{UInt32(id), x.id, key(x.name), x.type};
    return noErr;
}

// Fills index record n (1 windows, 2 menus, 3 resources) with one rack of the books.
inline OSErr writeindex(starfile* sf, SInt32 n, const std::vector<book>& books) {
    librec r{};
    r.kind = kindlib;
    r.count = UInt32(books.size());
    r.nextid = 100;
    std::vector<UInt8> tail;
    if (!books.empty()) {
        std::vector<UInt8> rack;
        append(rack, UInt16(kindrack));
        for (const book& b : books) {
            append(rack, b);
            r.nextid = std::max(UInt32(r.nextid), UInt32(b.id + 1));  // copies: the fields are packed
        }
        SInt32 id;
        if (OSErr err = add(sf, bytes(rack), &id)) return err;
        dirlist(tail, UInt16(books.size()), UInt32(id));
        r.rackcount = 1;
    }
    Handle record;
    if (OSErr err = getvir(sf, n, &record)) return err;
    Handle fresh = fixed(r, tail);
    if (!fresh) return memFullErr;
    SetHandleSize(record, GetHandleSize(fresh));
    std::memcpy(deref(record), deref(fresh), std::size_t(GetHandleSize(fresh)));
    DisposeHandle(fresh);
    if (OSErr err = changevir(sf, n)) return err;
    return putvir(sf, n);
}

} // namespace detail

// The volume, folder and name of a path, as the file layer names them.
inline OSErr locate(const std::filesystem::path& path, SInt16* vref, SInt32* dirid, Str255 name) {
    std::string leaf = path.filename().string();
    if (leaf.empty() || leaf.size() > 255) return bdNamErr;
    name[0] = UInt8(leaf.size());
    std::memcpy(name + 1, leaf.data(), leaf.size());
    return fsfolderid(path.parent_path().string(), vref, dirid);
}

// Makes the folder the default folder of new project files and the only
// remembered folder, as the start-up does with the desktop, so that names are
// looked up and new files made there and in no folder of the machine's own.
inline OSErr usefolder(const std::filesystem::path& folder) {
    SInt16 vref = 0;
    SInt32 dirid = 0;
    if (OSErr err = fsfolderid(folder.string(), &vref, &dirid)) return err;
    mainglobals.defvol = vref;
    mainglobals.defdir = dirid;
    if (mainglobals.dirqueue) SetHandleSize(mainglobals.dirqueue, 0);
    addir(vref, UInt32(dirid));
    return noErr;
}

// Writes the project as a new file at path; noErr or the first error.
inline OSErr write(const std::filesystem::path& path, const project& p) {
    SInt16 vref;
    SInt32 dirid;
    Str255 name;
    if (OSErr err = locate(path, &vref, &dirid, name)) return err;
    if (OSErr err = createstar(vref, dirid, name)) return err;
    auto* sf = new starfile{};
    if (OSErr err = openvir(vref, dirid, name, sf)) {
        delete sf;
        return err;
    }
    auto fail = [&](OSErr err) {
        (void)closevir(sf);  // the first error is the one answered
        return err;
    };
    headrec head{};
    head.kind = kindhead;
    head.rect = Rect{60, 40, 256, 290};
    head.script = detail::script(p.script);
    head.patterns = detail::patterns();
    head.brushes = detail::brushes();
    SInt32 id;
    if (OSErr err = detail::add(sf, detail::fixed(head), &id)) return fail(err);
    if (id != 0) return fail(errbadid);
    for (SInt32 n = 1; n <= 4; ++n) {
        librec lib{};
        lib.kind = kindlib;
        lib.nextid = 100;
        if (OSErr err = detail::add(sf, detail::fixed(lib), &id)) return fail(err);
        if (id != n) return fail(errbadid);
    }
    std::vector<book> windows, menus, resources;
    for (const window& w : p.windows) {
        book b;
        if (OSErr err = detail::writewindow(sf, w, &b)) return fail(err);
        windows.push_back(b);
    }
    for (const menu& m : p.menus) {
        book b;
        if (OSErr err = detail::writemenu(sf, m, &b)) return fail(err);
        menus.push_back(b);
    }
    if (OSErr err = detail::writeindex(sf, 1, windows)) return fail(err);
    if (OSErr err = detail::writeindex(sf, 2, menus)) return fail(err);
    for (const resource& x : p.resources) {
        book b;
        if (OSErr err = detail::writeresource(sf, x, &b)) return fail(err);
        resources.push_back(b);
    }
    if (!resources.empty())
        if (OSErr err = detail::writeindex(sf, 3, resources)) return fail(err);
    return closevir(sf);
}

// Adds a resource to an open project: its record, and its book at the front
// of the resources index (record 3), whose count goes up by one.
inline OSErr addresource(starfile* sf, const resource& x) {
    book entry;
    if (OSErr err = detail::writeresource(sf, x, &entry)) return err;
    Handle index;
    if (OSErr err = getvir(sf, 3, &index)) return err;
    OSErr err = addutil(sf, index, 0, entry);
    if (!err) {
        librec l = loadrec<librec>(deref(index));
        ++l.count;
        storerec(deref(index), l);
        err = changevir(sf, 3);
    }
    const OSErr put = putvir(sf, 3);
    return err ? err : put;
}

// Gives the project file a resource fork (in its sidecar) holding the items.
inline OSErr writefork(const std::filesystem::path& path, const std::vector<ResourceItem>& items) {
    ResourceForkContents fork;
    fork.items = items;
    FSSidecar sidecar;
    sidecar.hasresourcefork = true;
    if (OSErr err = WriteResourceFork(fork, sidecar.resourcefork)) return err;
    const std::vector<UInt8> bytes = FSWriteSidecarBytes(sidecar);
    std::ofstream out(FSSidecarPath(path.string()), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return out.flush() ? OSErr(noErr) : OSErr(ioErr);
}

// Opens a project file with its record cache; null when it cannot be opened.
inline starfile* openproject(const std::filesystem::path& path) {
    SInt16 vref;
    SInt32 dirid;
    Str255 name;
    if (locate(path, &vref, &dirid, name)) return nullptr;
    auto* sf = new starfile{};
    if (openvir(vref, dirid, name, sf) != noErr) {
        delete sf;
        return nullptr;
    }
    return sf;
}

} // namespace projectbuilder
