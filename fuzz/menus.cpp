// Menu records with random item lists (names, flags, command keys) through
// the menu bar and menu choices: Main's "File" menu (tests/support/
// objectworld.h) gets the items the input describes, "Edit" hangs from one of
// them, sits in the bar or is merged into the Help menu, the bar is built and
// random choices go to docommand. No crash, no leak, no sanitizer report,
// and every project file but Main is closed afterwards.
//
// Input: byte 0 the number of items (mod 48), byte 1 how "Edit" is inserted
// and its item, then per item a flag byte, a flag byte, a command key and a
// name length (mod 16) followed by the name; the rest are choices, two bytes
// each (menu and item).
#include "fuzz/objectworld.h"
#include "shell/menubar.h"
#include "shell/project.h"
#include "shell/utilities.h"
#include "storage/recfields.h"
#include "storage/records.h"

#include <cstring>
#include <vector>

namespace {

constexpr SInt16 atend = 32767;

struct reader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    bool more() const { return at < size; }
    std::uint8_t next() { return at < size ? data[at++] : 0; }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzworld::open();
    mainglobals.lockmenus = 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || size > 1024) return 0;
    reader in{data, size};
    starfile* project = mainglobals.curwind.proj;
    if (lowinsert(project, 1, nullptr, 0, atend, menuInBar, false)) return 0;
    const menuline file = loadentry<menuline>(currentline(), 0);
    Handle items = file.items;
    const Size originalsize = GetHandleSize(items);
    std::vector<UInt8> original(derefread(items), derefread(items) + originalsize);

    const SInt32 count = in.next() % 48;
    const std::uint8_t how = in.next();
    std::vector<itemrec> made;
    for (SInt32 i = 0; i < count; ++i) {
        itemrec it{};
        it.id = UInt32(100 + i);
        it.flags = UInt32(in.next()) | UInt32(in.next()) << 8;
        it.cmdkey = in.next();
        const std::size_t length = std::min<std::size_t>(in.next() % 16, size - std::min(size, in.at));
        Handle name = NewHandle(Size(length));
        if (length) std::memcpy(deref(name), data + in.at, length);
        in.at += length;
        it.name = name;
        it.script = newscript(2);
        made.push_back(it);
    }
    SetHandleSize(items, Size(made.size() * sizeof(itemrec)));
    for (std::size_t i = 0; i < made.size(); ++i) storeentry(items, Size(i), made[i]);

    switch (how % 4) {
    case 0: (void)lowinsert(project, 2, project, 1, SInt16(how / 4), menuSubmenu, true); break;
    case 1: (void)lowinsert(project, 2, nullptr, 0, SInt16(how / 4 % 3), menuInBar, true); break;
    case 2: (void)lowinsert(project, 2, nullptr, 0, atend, menuInHelp, true); break;
    default: (void)lowinsert(project, 1, project, 1, 1, menuSubmenu, true); break;
    }
    buildmenubar();
    while (in.more()) {
        const SInt16 menu = SInt16(in.next() % 6) - 1;
        const SInt16 item = in.next() % 64;
        const SInt32 id = menu == 4 ? 10000 : menu == -1 ? -16490 : menu;
        (void)docommand(SInt32((UInt32(UInt16(id)) << 16) | UInt16(item)));
    }

    for (const itemrec& it : made) {
        DisposeHandle(it.name);
        DisposeHandle(it.script);
    }
    SetHandleSize(items, originalsize);
    std::memcpy(deref(items), original.data(), original.size());
    closemenus(true);
    buildmenubar();
    purgescriptbuffer();
    if (fuzzworld::openprojects() != 1) std::abort();
    return 0;
}
