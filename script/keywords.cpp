// The keyword table and its hash.
#include "script/keywords.h"

#include "files/debugdump.h"
#include "files/volumes.h"
#include "foundation/chartables.h"
#include "foundation/errors.h"
#include "foundation/namekey.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "platform/memory.h"
#include "state/mainglobals.h"

#include <array>
#include <cstring>
#include <iterator>
#include <string_view>

namespace {

// The tokens and their spellings, from the table of words.
struct wordrow {
    std::int16_t token;
    wordclass kind;
    std::string_view spellings;
};
constexpr wordrow words[] = {
#define WORD(name, number, kind, spellings, ...) {number, wordclass::kind, spellings},
#include "state/words.def"
#undef WORD
};

constexpr bool inorder() {
    for (std::size_t i = 1; i < std::size(words); ++i)
        if (words[i - 1].token >= words[i].token) return false;
    return true;
}
static_assert(inorder(), "the rows of the table of words stand in the order of their numbers");

constexpr unsigned char asciilower(char c) {
    return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
}

// One spelling of a row: the word, its token, and the list it stands in: the
// letter's number times two, plus one for the words of internal tokens.
struct spelling {
    std::string_view word;
    std::int16_t token;
    int list;
};

// Calls each(spelling) for the spellings of the rows in row and synonym order;
// internal names ("_plus") are not words and are left out.
template <class F> constexpr void forspellings(F each) {
    for (const wordrow& w : words) {
        std::string_view list = w.spellings;
        const int internal = w.kind == wordclass::internal ? 1 : 0;
        while (!list.empty()) {
            std::size_t end = list.find(' ');
            std::string_view item = list.substr(0, end);
            list = end == std::string_view::npos ? std::string_view{} : list.substr(end + 1);
            if (item.empty() || item[0] == '_') continue;
            char letter = static_cast<char>(asciilower(item[0]));
            if (item.size() > 2 && item[1] == ':') letter = item[0], item = item.substr(2);
            each(spelling{item, w.token, (letter - 'a') * 2 + internal});
        }
    }
}

constexpr int lists = 26 * 2;

constexpr std::size_t spellingcount = [] {
    std::size_t n = 0;
    forspellings([&](spelling) { ++n; });
    return n;
}();

// How many words each list holds.
constexpr std::array<std::size_t, lists> listsizes = [] {
    std::array<std::size_t, lists> n{};
    forspellings([&](spelling s) {
        if (s.list >= 0 && s.list < lists) ++n[std::size_t(s.list)];
    });
    return n;
}();

constexpr int emptyletters = [] {
    int n = 0;
    for (std::size_t letter = 0; letter < 26; ++letter) n += listsizes[2 * letter] + listsizes[2 * letter + 1] == 0;
    return n;
}();

// The keyword rows in table order: letter by letter from a to z; within a
// letter the rows in the order of their numbers, the words of internal tokens
// last; a letter without words holds one placeholder, an empty word with
// token -1. (A stable counting sort of the spellings by list.)
constexpr std::array<spelling, spellingcount + emptyletters> keywords = [] {
    std::array<spelling, spellingcount + emptyletters> r{};
    std::array<std::size_t, lists> at{};
    std::size_t next = 0;
    for (std::size_t list = 0; list < lists; ++list) {
        at[list] = next;
        next += listsizes[list];
        if (list % 2 == 1 && listsizes[list - 1] + listsizes[list] == 0)
            r[next++] = spelling{std::string_view{}, std::int16_t(-1), int(list)};
    }
    forspellings([&](spelling s) {
        if (s.list >= 0 && s.list < lists) r[at[std::size_t(s.list)]++] = s;
    });
    return r;
}();

constexpr std::size_t rowcount = keywords.size();

constexpr std::size_t poolsize = [] {
    std::size_t n = 0;
    for (const spelling& k : keywords) n += k.word.size() + 1;
    return n;
}();

// Every word lower-cased and length-prefixed, in table order.
constexpr std::array<unsigned char, poolsize> pool = [] {
    std::array<unsigned char, poolsize> p{};
    std::size_t at = 0;
    for (const spelling& k : keywords) {
        p[at++] = static_cast<unsigned char>(k.word.size());
        for (char c : k.word) p[at++] = asciilower(c);
    }
    return p;
}();

constexpr std::array<keyrow, rowcount> rows = [] {
    std::array<keyrow, rowcount> r{};
    std::size_t at = 0, k = 0;
    for (const spelling& w : keywords) {
        r[k++] = keyrow{&pool[at], w.token};
        at += pool[at] + 1u;
    }
    return r;
}();

constexpr bool wellformed() {
    bool ok = true;
    for (const spelling& k : keywords) {
        const std::string_view w = k.word;
        const std::int16_t token = k.token;
        if (w.size() > static_cast<std::size_t>(longestkeyword)) ok = false;
        if (w.empty() && token != -1) ok = false;
        for (char c : w)
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) ok = false;
        if (!w.empty() && (asciilower(w[0]) < 'a' || asciilower(w[0]) > 'z')) ok = false;
    }
    return ok;
}
// "unknown", the last row of the u list, is the word of every number no row holds.
constexpr std::size_t unknownrow = [] {
    std::size_t found = 0;
    for (std::size_t n = 0; n < keywords.size(); ++n)
        if (keywords[n].token == tkunknown) found = n;
    return found;
}();
static_assert(rows[unknownrow].token == tkunknown && rows[unknownrow].word[1] == 'u');
static_assert(rowcount == 1361, "1360 words and the placeholder of the letter y");
static_assert(wellformed(), "words begin with a letter, hold letters, digits and _, and fit the longest keyword");

// Names of the tokens that no word gives, made by the tokenizer or the evaluator.
struct internalname {
    std::int16_t token;
    unsigned char name[13];
};
constexpr std::size_t internalcount = [] {
    std::size_t n = 0;
    for (const wordrow& w : words)
        if (w.spellings.size() > 1 && w.spellings[0] == '_') ++n;
    return n;
}();
constexpr std::array<internalname, internalcount> internalnames = [] {
    std::array<internalname, internalcount> r{};
    std::size_t k = 0;
    for (const wordrow& w : words) {
        if (w.spellings.size() <= 1 || w.spellings[0] != '_') continue;
        internalname& n = r[k++];
        n.token = w.token;
        n.name[0] = static_cast<unsigned char>(w.spellings.size());
        for (std::size_t i = 0; i < w.spellings.size() && i < 12; ++i) n.name[i + 1] = static_cast<unsigned char>(w.spellings[i]);
    }
    return r;
}();
static_assert([] {
    for (const wordrow& w : words)
        if (w.spellings.size() > 1 && w.spellings[0] == '_' && (w.spellings.size() > 12 || w.spellings.find(' ') != std::string_view::npos)) return false;
    return true;
}(), "an internal name is one name of at most 12 characters");

} // namespace

std::span<const keyrow> keywordrows() { return rows; }

OSErr hashtokens() {
    HandleGuard hash(NewHandleClear(static_cast<Size>(keywordslots * sizeof(const keyrow*))));
    if (!hash) return errnomemory;
    auto* slots = derefas<const keyrow*>(hash.get());
    OSErr status = 0;
    for (const keyrow& row : rows) {
        int length = row.word[0];
        if (length == 0) continue;
        int slot = static_cast<int>(ElfHash(row.word + 1, length) % keywordbuckets) * keywordbucketslots;
        while (slot < keywordslotsused && slots[slot]) ++slot;
        if (slot == keywordslotsused) {
            static const unsigned char overflow[] = "\041Error! Token hash table overflow!";
            VLDebugMsg(overflow);
            status = 1;
            break;
        }
        slots[slot] = &row;
    }
    if (mainglobals.tokenhash) DisposeHandle(mainglobals.tokenhash);
    mainglobals.tokenhash = hash.release();
    return status;
}

const unsigned char* tokentostring(std::int16_t token) {
    for (const keyrow& row : rows)
        if (row.token == token) return row.word;
    for (const internalname& n : internalnames)
        if (n.token == token) return n.name;
    return rows[unknownrow].word;
}

int getsynonyms(std::int16_t token, unsigned char* word) {
    unsigned char given[256];
    std::memcpy(given, word, word[0] + 1u);
    word[0] = 0;
    int found = 0;
    for (const keyrow& row : rows) {
        if (row.token != token || myequalstring(row.word, given)) continue;
        appendchar(',', word);
        appendstring(row.word, word);
        found = 1;
    }
    return found;
}
