// Hostile stored contents of a field converted from one style to another:
// random bytes stand as the packed text of card field "Log" (ID 6) of the
// object world, whose style is then set to each style a field can have
// (list forms build a list of its lines, text forms a text record). No crash,
// overread or leak; the field is given its own text back afterwards.
//
// The first byte picks the style; the rest are the stored contents.
#include "commands/syscom.h"
#include "foundation/variables.h"
#include "fuzz/objectworld.h"
#include "script/objread.h"
#include "storage/partlists.h"
#include "storage/records.h"

#include <cstring>
#include <vector>

namespace {

constexpr const char* styles[] = {"list", "scrollingList", "scrolling", "rectangle", "transparent", "shadow"};

// The index of the card part of the ID in the current window, or -1.
Size partwithid(UInt32 id) {
    const Handle list = mainglobals.curwind.cardspots;
    for (Size i = 0; list && i < entrycount<spot>(list); ++i)
        if (loadentry<spot>(list, i).id == id) return i;
    return -1;
}

// Gives the field new stored contents (a copy of bytes), disposing its old.
void setcontents(Size index, const void* bytes, Size size) {
    const Handle list = mainglobals.curwind.cardspots;
    spot s = loadentry<spot>(list, index);
    Handle h{};
    if (PtrToHand(bytes, &h, size) != noErr) return;
    if (s.contents) DisposeHandle(s.contents);
    s.contents = h;
    storeentry(list, index, s);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzworld::open();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 8192) return 0;
    const Size index = partwithid(6);
    if (index < 0) __builtin_trap();
    // Its own text, kept to be given back.
    std::vector<UInt8> own;
    {
        const spot s = loadentry<spot>(mainglobals.curwind.cardspots, index);
        Size n = 0;
        const UInt8* p = s.contents ? derefreadsize(s.contents, &n) : nullptr;
        if (p) own.assign(p, p + n);
    }
    setcontents(index, data + 1, Size(size - 1));
    fuzzworld::runstatement(std::string("set the style of card field id 6 to ") + styles[data[0] % std::size(styles)]);
    fuzzworld::runstatement("get the hilitedLines of card field id 6");
    fuzzworld::runstatement("set the style of card field id 6 to rectangle");
    const Size again = partwithid(6);
    if (again < 0) __builtin_trap();
    setcontents(again, own.data(), Size(own.size()));
    if (fuzzworld::openprojects() < 1 || mainglobals.windcount != 1) __builtin_trap();
    return 0;
}
