// Hostile stored text in a list field of the object world (card field 1 of
// Main, shown): loading its lines into a list, drawing it, and converting
// it between list and text forms never crash, overread or leak, and the
// field's list goes with it.
//
// The first byte picks the style before (list, scrolling list or a text
// field to be made a list) and the style after; the rest is the stored text.
#include "commands/syscom.h"
#include "foundation/variables.h"
#include "fuzz/objectworld.h"
#include "platform/lists.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "render/lists.h"
#include "render/spot.h"
#include "script/objread.h"

#include <cstring>

namespace {

constexpr const char* after[] = {"rectangle", "scrolling", "list", "scrollingList", "shadow", "transparent"};

void run(const std::string& statement) {
    HandleGuard text, atoms;
    if (!fuzzworld::tokenizestatement(statement, text, atoms)) return;
    Handle vars = NewHandle(0);
    (void)syscom(nullptr, derefas<atom>(atoms.get()), deref(text.get()), vars);  // any status: the statement only must not fault
    dumpvars(vars);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzworld::open();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 4096) return 0;
    Handle parts = mainglobals.curwind.cardspots;
    spot s = loadentry<spot>(parts, 1);
    const spot original = s;
    Handle contents = NewHandle(Size(size - 1));
    if (!contents) return 0;
    if (size > 1) std::memcpy(deref(contents), data + 1, size - 1);
    static constexpr UInt16 before[] = {302, 303, 300, 301};
    s.contents = contents;
    s.style = before[data[0] & 3];
    s.textrec = 0;
    storeentry(parts, 1, s);
    if (s.style >= 302) {
        forcelistload(&s, 0);
        {
            PortGuard port(GetWindowPort(mainglobals.curwind.window));
            drawthelist(&s, Handle(), 0);
        }
        storeentry(parts, 1, s);
    }
    const objbalance was = objreadbalance();
    run(std::string("set the style of card field 1 to ") + after[(data[0] >> 2) % std::size(after)]);
    const objbalance now = objreadbalance();
    if (now.takes - was.takes != now.gives - was.gives) __builtin_trap();
    // The field as it was for the next input; its list goes.
    s = loadentry<spot>(parts, 1);
    setlistmode(&s, false);
    if (s.contents) DisposeHandle(s.contents);
    s = original;
    storeentry(parts, 1, s);
    if (mainglobals.windcount != 1) __builtin_trap();
    return 0;
}
