// Random bytes as a script text through the tokenizer, with and without a
// hier: no crash, no sanitizer report, and the atom array is well formed.
#include "foundation/atom.h"
#include "foundation/tokens.h"
#include "platform/memory.h"
#include "script/hier.h"
#include "script/keywords.h"
#include "script/tokenizer.h"

#include "state/mainglobals.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(Handle atoms, std::size_t textsize) {
    Size size = GetHandleSize(atoms);
    if (size % static_cast<Size>(sizeof(atom)) != 0) __builtin_trap();
    Size count = size / static_cast<Size>(sizeof(atom));
    const atom* a = derefas<atom>(atoms);
    if (count == 0 || a[count - 1].token != tkendoftext) __builtin_trap();
    for (Size i = 0; i < count; ++i) {
        if (a[i].link < -1 || a[i].link >= count) __builtin_trap();
        if (static_cast<std::size_t>(a[i].offset) + a[i].length > textsize + 1) __builtin_trap();
    }
}

void tokenize(Handle text, std::size_t size, hier* level) {
    HandleGuard atoms(NewHandle(32 * sizeof(atom)));
    if (atomize(text, atoms.get(), level) != 0) __builtin_trap();
    check(atoms.get(), size);
}

} // namespace

// The keyword hash lives for the whole run; it is given back at exit so
// that the leak check at exit stays quiet.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (hashtokens() != 0) std::abort();
    std::atexit([] { DisposeHandle(mainglobals.tokenhash); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1 << 20) return 0;
    HandleGuard text;
    if (PtrToHand(data, text.out(), static_cast<Size>(size)) != noErr) return 0;
    tokenize(text.get(), size, nullptr);
    hier level{};
    level.firston = level.firstfunc = -1;
    tokenize(text.get(), size, &level);
    return 0;
}
