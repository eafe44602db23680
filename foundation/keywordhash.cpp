/*
 * Finds a word's token by hashing its lower-case form and probing the shared slot table.
 * stringtotoken folds and hashes in one pass, then hands both to findkeyword, which callers that
 * already have them use directly. Both answer 4 when nothing matches.
 */
#include "foundation/keywordhash.h"

#include "foundation/chartables.h"
#include "platform/memory.h"
#include "state/mainglobals.h"

namespace {

const keyrow* const* hashslots() {
    return derefas<const keyrow* const>(mainglobals.tokenhash);
}

} // namespace

std::uint32_t ElfHash(const unsigned char* bytes, long length) {
    std::uint32_t h = 0;
    for (long i = 0; i < length; ++i) h = elfstep(h, bytes[i]);
    return h;
}

std::int16_t findkeyword(const unsigned char* lower, int length, std::uint32_t hash) {
    if (length <= 0 || length > longestkeyword || lower[0] < 'a' || lower[0] > 'z') return 4;
    const keyrow* const* slots = hashslots();
    if (!slots) return 4;
    // Hash 1363 starts at bucket 1, slot 8. The probe runs on past the bucket's eight slots,
    // because rows spill upward, and the first null slot ends it.
    for (int slot = static_cast<int>(hash % keywordbuckets) * keywordbucketslots;
         slot < keywordslotsused && slots[slot]; ++slot) {
        const unsigned char* word = slots[slot]->word;
        if (word[0] != length) continue;
        int i = 0;
        while (i < length && word[i + 1] == lower[i]) ++i;
        if (i == length) return slots[slot]->token;
    }
    return 4;
}

std::int16_t stringtotoken(const unsigned char* text, int length) {
    if (length <= 0 || length > longestkeyword) return 4;
    unsigned char lower[longestkeyword];
    std::uint32_t hash = 0;
    for (int i = 0; i < length; ++i) {
        lower[i] = lowertable[text[i]];
        hash = elfstep(hash, lower[i]);
    }
    return findkeyword(lower, length, hash);
}
