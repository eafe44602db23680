// Chunk expressions: parsing, cutting, counting and write targets.
//
// Every scan runs once over the bytes it needs, with memchr for line and
// item delimiters, and allocates nothing; only the result of a read is a new
// value.
#include "script/chunks.h"

#include "card/fieldactivation.h"
#include "foundation/atom.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/misc.h"
#include "foundation/numformat.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "foundation/variables.h"
#include "platform/memory.h"
#include "platform/memoryroom.h"
#include "script/context.h"
#include "script/hier.h"
#include "script/eval.h"
#include "script/objread.h"
#include "script/textsearch.h"
#include "script/tokenizer.h"
#include "state/mainglobals.h"
#include "state/statrec.h"
#include "storage/fieldtext.h"
#include "storage/partpredicates.h"
#include "storage/records.h"
#include "textengine/we.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {


// The token after the atom, or the end of the text when the atom ends it.
int nexttoken(const atom* a) { return a->token == tkendoftext ? int(tkendoftext) : a[1].token; }

signed char chunkmode = -1;  // -1 not chosen yet, 0 single-byte, 1 double-byte

UInt8 lowbyte(UInt16 delimiter) { return static_cast<UInt8>(delimiter & 0xFF); }

// The bytes of a text value; a number or boolean is written as text first.
const UInt8* textbytes(fred* v, SInt32* size) {
    if (v->format < fredhand) formatfred(v, fredstring);
    if (v->format == fredstring) {
        *size = v->str[0];
        return v->str + 1;
    }
    Size bytes = 0;
    const UInt8* p = derefreadsize(v->text, &bytes);
    *size = static_cast<SInt32>(bytes);
    return p;
}

// The handle whose bytes a text value reads, for the delimiter marks; null
// for an inline text.
Handle texthandle(const fred* v) { return v->format == fredhand ? v->text : Handle(); }

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Skips 512-byte blocks that hold fewer than n bytes equal to c, lowering n
// by the number skipped; answers where the wanted byte's block begins.
__attribute__((target("avx2"))) const UInt8* skipblocks(const UInt8* at, const UInt8* limit, UInt8 c, SInt32* n) {
    const __m256i wanted = _mm256_set1_epi8(static_cast<char>(c));
    const __m256i zero = _mm256_setzero_si256();
    while (limit - at >= 512) {
        // Four independent counts, each byte lane counting at most four matches.
        const auto* v = reinterpret_cast<const __m256i*>(at);
        __m256i c0 = _mm256_sub_epi8(zero, _mm256_cmpeq_epi8(_mm256_loadu_si256(v), wanted));
        __m256i c1 = _mm256_sub_epi8(zero, _mm256_cmpeq_epi8(_mm256_loadu_si256(v + 1), wanted));
        __m256i c2 = _mm256_sub_epi8(zero, _mm256_cmpeq_epi8(_mm256_loadu_si256(v + 2), wanted));
        __m256i c3 = _mm256_sub_epi8(zero, _mm256_cmpeq_epi8(_mm256_loadu_si256(v + 3), wanted));
        c0 = _mm256_sub_epi8(c0, _mm256_cmpeq_epi8(_mm256_loadu_si256(v + 4), wanted));
        c1 = _mm256_sub_epi8(c1, _mm256_cmpeq_epi8(_mm256_loadu_si256(v + 5), wanted));
        c2 = _mm256_sub_epi8(c2, _mm256_cmpeq_epi8(_mm256_loadu_si256(v + 6), wanted));
        c3 = _mm256_sub_epi8(c3, _mm256_cmpeq_epi8(_mm256_loadu_si256(v + 7), wanted));
        c0 = _mm256_sub_epi8(c0, _mm256_cmpeq_epi8(_mm256_loadu_si256(v + 8), wanted));
        c1 = _mm256_sub_epi8(c1, _mm256_cmpeq_epi8(_mm256_loadu_si256(v + 9), wanted));
        c2 = _mm256_sub_epi8(c2, _mm256_cmpeq_epi8(_mm256_loadu_si256(v + 10), wanted));
        c3 = _mm256_sub_epi8(c3, _mm256_cmpeq_epi8(_mm256_loadu_si256(v + 11), wanted));
        c0 = _mm256_sub_epi8(c0, _mm256_cmpeq_epi8(_mm256_loadu_si256(v + 12), wanted));
        c1 = _mm256_sub_epi8(c1, _mm256_cmpeq_epi8(_mm256_loadu_si256(v + 13), wanted));
        c2 = _mm256_sub_epi8(c2, _mm256_cmpeq_epi8(_mm256_loadu_si256(v + 14), wanted));
        c3 = _mm256_sub_epi8(c3, _mm256_cmpeq_epi8(_mm256_loadu_si256(v + 15), wanted));
        const __m256i counts = _mm256_add_epi8(_mm256_add_epi8(c0, c1), _mm256_add_epi8(c2, c3));
        const __m256i sums = _mm256_sad_epu8(counts, zero);
        __m128i total = _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
        total = _mm_add_epi64(total, _mm_unpackhi_epi64(total, total));
        const SInt32 found = _mm_cvtsi128_si32(total);
        if (found >= *n) break;
        *n -= found;
        at += 512;
    }
    return at;
}
const bool wideblocks = __builtin_cpu_supports("avx2");
#endif

// The n-th byte equal to c in [at, limit) (n >= 1), or null with n lowered
// by the number of them found. Long runs are counted 256 bytes at a time,
// the block holding the wanted byte then 64 bytes at a time. The bytes from
// floor (when given) up to at may be read too.
const UInt8* nthbyte(const UInt8* at, const UInt8* limit, UInt8 c, SInt32* n, const UInt8* floor = nullptr) {
    if (*n == 1) {
#if defined(__SSE2__)
        // The next line or item most often ends within a few bytes: one
        // 16-byte look before the call, the 16 bytes that end at limit when
        // fewer are left and those before at may be read.
        const __m128i wanted = _mm_set1_epi8(static_cast<char>(c));
        const std::ptrdiff_t left = limit - at;
        if (left >= 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            if (const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(block, wanted)))
                return at + std::countr_zero(unsigned(mask));
            at += 16;
        } else if (floor && limit - floor >= 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(limit - 16));
            const unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, wanted))) >> (16 - left);
            if (mask) return at + std::countr_zero(mask);
            return nullptr;
        }
#endif
        const void* q = at < limit ? std::memchr(at, c, std::size_t(limit - at)) : nullptr;
        if (q) return static_cast<const UInt8*>(q);
        *n = 1;
        return nullptr;
    }
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (wideblocks && limit - at >= 1024) {
        // From a 32-byte boundary on, no wide load straddles two cache lines.
        for (; reinterpret_cast<std::uintptr_t>(at) % 32 != 0; ++at)
            if (*at == c && --*n == 0) return at;
        at = skipblocks(at, limit, c, n);
    }
#endif
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(c));
    const __m128i zero = _mm_setzero_si128();
    while (limit - at >= 256) {
        // Four independent counts, each byte lane counting at most four matches.
        __m128i c0 = zero, c1 = zero, c2 = zero, c3 = zero;
        for (const UInt8* p = at; p < at + 256; p += 64) {
            const auto* v = reinterpret_cast<const __m128i*>(p);
            c0 = _mm_sub_epi8(c0, _mm_cmpeq_epi8(_mm_loadu_si128(v), wanted));
            c1 = _mm_sub_epi8(c1, _mm_cmpeq_epi8(_mm_loadu_si128(v + 1), wanted));
            c2 = _mm_sub_epi8(c2, _mm_cmpeq_epi8(_mm_loadu_si128(v + 2), wanted));
            c3 = _mm_sub_epi8(c3, _mm_cmpeq_epi8(_mm_loadu_si128(v + 3), wanted));
        }
        const __m128i counts = _mm_add_epi8(_mm_add_epi8(c0, c1), _mm_add_epi8(c2, c3));
        const __m128i sums = _mm_sad_epu8(counts, zero);
        const SInt32 found = _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
        if (found >= *n) break;
        *n -= found;
        at += 256;
    }
    while (limit - at >= 64) {
        std::uint64_t mask = 0;
        for (int k = 0; k < 4; ++k) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * k));
            mask |= std::uint64_t(std::uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(block, wanted)))) << (16 * k);
        }
        const int found = std::popcount(mask);
        if (found >= *n) {
            for (SInt32 k = 1; k < *n; ++k) mask &= mask - 1;
            return at + std::countr_zero(mask);
        }
        *n -= found;
        at += 64;
    }
#endif
    for (; at < limit; ++at)
        if (*at == c && --*n == 0) return at;
    return nullptr;
}

// Delimiter marks: where the last cuts of a few texts in handles ended, so
// that a cut of a later line, item or word goes on from there instead of
// counting from the start again (line i of a text for i = 1, 2, 3 ... is then
// linear). A delimiter mark says that the passed-th delimiter counted from
// base lies just before offset; a word mark, that the passed-th word counted
// from base ends at offset, before a delimiter. A mark holds while the
// handle's rewrite count is the one noted with it: every change of the handle
// but an append raises the count (platform/memory.h), so a mark is never read
// for bytes that changed, and appending to a text keeps its marks.
struct delimitermark {
    Handle text;  // null: a free mark
    std::uint64_t key;  // the delimiter byte, or wordkey() for words
    SInt32 base;
    std::uint64_t rewrites;
    SInt32 passed;
    SInt32 offset;
    UInt32 used;  // when the mark was last read or written, for replacing the oldest
};
constexpr int markcount = 8;
delimitermark marks[markcount];
UInt32 markclock = 0;

// The key of word marks: the word and line delimiters decide where words end.
std::uint64_t wordkey() {
    return (std::uint64_t(1) << 40) | (std::uint64_t(mainglobals.worddel) << 16) | mainglobals.linedel;
}

// The mark found or written last: the next cut is most often of the same text.
delimitermark* lastmark = &marks[0];

// The mark of the text, base and key, valid or not; null when there is none.
[[gnu::noinline]] delimitermark* searchmarks(Handle text, SInt32 base, std::uint64_t key) {
    for (delimitermark& m : marks)
        if (m.text == text && m.base == base && m.key == key) return lastmark = &m;
    return nullptr;
}
inline delimitermark* findmark(Handle text, SInt32 base, std::uint64_t key) {
    if (lastmark->text == text && lastmark->base == base && lastmark->key == key) [[likely]] return lastmark;
    return searchmarks(text, base, key);
}

void notemark(delimitermark* m, Handle text, std::uint64_t rewrites, SInt32 base, std::uint64_t key, SInt32 passed,
              SInt32 offset) {
    if (!m) {
        m = &marks[0];
        for (delimitermark& c : marks)
            if (c.used < m->used) m = &c;
    }
    // Field by field: a record built whole on the stack first is read back
    // in wide loads that wait for its narrow stores, on every cut.
    m->text = text;
    m->key = key;
    m->base = base;
    m->rewrites = rewrites;
    m->passed = passed;
    m->offset = offset;
    m->used = ++markclock;
    lastmark = m;
}

// Where every 16th delimiter of a text lies, for cuts far from any mark (the
// lines of a text in a scattered order): built as far as cuts have needed,
// valid like a mark while the rewrite count is the one noted, and extended
// past an append.
struct delimiterindex {
    Handle text;  // null: free
    UInt8 delimiter;
    SInt32 base;
    std::uint64_t rewrites;
    std::vector<SInt32> after;  // after[k]: the offset just past delimiter 16 (k + 1)
    UInt32 used;
};
constexpr SInt32 indexstride = 16;
// Cuts that would count more delimiters than this from the nearest mark use
// the index.
constexpr SInt32 farcut = 4 * indexstride;
delimiterindex indexes[2];

// The index of the text, base and delimiter, made (empty) when there is none
// or it is stale.
delimiterindex& indexfor(Handle text, SInt32 base, UInt8 d, std::uint64_t rewrites) {
    delimiterindex* x = nullptr;
    for (delimiterindex& c : indexes)
        if (c.text == text && c.base == base && c.delimiter == d) x = &c;
    if (!x) {
        x = &indexes[0];
        for (delimiterindex& c : indexes)
            if (c.used < x->used) x = &c;
        x->text = text;
        x->delimiter = d;
        x->base = base;
        x->rewrites = 0;
    }
    if (x->rewrites != rewrites) {
        x->after.clear();
        x->rewrites = rewrites;
    }
    x->used = ++markclock;
    return *x;
}

// Moves at and passed as near the need-th delimiter as the index of the text
// allows, extending the index as far as need (or the end of the range).
void useindex(const UInt8* p, UInt8 d, SInt32 s, SInt32 e, SInt32 need, Handle text, std::uint64_t rewrites,
              const UInt8** at, SInt32* passed) {
    delimiterindex& x = indexfor(text, s, d, rewrites);
    const SInt32 wanted = need / indexstride;
    while (SInt32(x.after.size()) < wanted) {
        const UInt8* from = p + (x.after.empty() ? s : x.after.back());
        if (from >= p + e) break;
        SInt32 n = indexstride;
        const UInt8* q = nthbyte(from, p + e, d, &n);
        if (!q) break;
        x.after.push_back(SInt32(q + 1 - p));
    }
    const SInt32 k = std::min<SInt32>(wanted, SInt32(x.after.size()));
    if (k > 0 && k * indexstride > *passed && x.after[std::size_t(k - 1)] <= e) {
        *at = p + x.after[std::size_t(k - 1)];
        *passed = k * indexstride;
    }
}

// What the last line or item cut of a text in a handle learned: [base, at)
// of the text holds passed delimiters, as long as the handle's change count
// is the one noted. A write into that text at at (replacechunk) turns it into
// a mark for the new text.
struct cutfact {
    Handle text;  // null: nothing known
    UInt8 delimiter;
    SInt32 base;
    SInt32 at;
    SInt32 passed;
    std::uint64_t changes;
};
cutfact lastcut;

// The address just past the k-th delimiter before at (k >= 1), looking no
// further back than from; null when there are fewer.
const UInt8* backdelimiters(const UInt8* from, const UInt8* at, UInt8 d, SInt32 k) {
    while (at > from) {
        const void* q = memrchr(from, d, std::size_t(at - from));
        if (!q) return nullptr;
        at = static_cast<const UInt8*>(q);
        if (--k == 0) return at + 1;
    }
    return nullptr;
}

// Cuts [start, end) of the bytes at p down to chunks from..to split at the
// delimiter d. text is the handle holding the bytes (null for others): its
// mark, when valid, spares counting the delimiters it passed.
void cutdelimited(const UInt8* p, UInt8 d, SInt32 from, SInt32 to, SInt32* start, SInt32* end, Handle text) {
    SInt32 s = *start, e = *end;
    if (s >= e) {
        *start = e;
        interp().chunk.addcount = from - 1;
        if (text) lastcut = {text, d, e, e, 0, handlechanges(text)};
        return;
    }
    const UInt8* limit = p + e;
    const UInt8* at = p + s;
    const SInt32 need = from - 1;  // delimiters before the first chunk
    SInt32 passed = 0;             // of them, those before at
    delimitermark* mark = nullptr;
    std::uint64_t changes = 0, rewrites = 0;
    if (text) {
        handlecounts(text, &changes, &rewrites);
        mark = findmark(text, s, d);
        if (mark && mark->rewrites == rewrites && mark->offset <= e && mark->offset > s) {
            mark->used = ++markclock;
            if (need >= mark->passed) {
                at = p + mark->offset;
                passed = mark->passed;
            } else if (mark->passed - need < need && mark->passed - need <= farcut) {
                // Nearer the mark than the start: count back from it.
                if (const UInt8* q = backdelimiters(p + s, p + mark->offset, d, mark->passed - need + 1)) {
                    at = q;
                    passed = need;
                }
            }
        }
        if (need - passed > farcut) useindex(p, d, s, e, need, text, rewrites, &at, &passed);
    }
    if (SInt32 left = need - passed; left > 0) {
        const UInt8* q = nthbyte(at, limit, d, &left, p);
        if (!q) {
            *start = e;
            interp().chunk.addcount = left;
            if (text) lastcut = {text, d, s, e, need - left, changes};
            return;
        }
        at = q + 1;
    }
    *start = static_cast<SInt32>(at - p);
    if (text) lastcut = {text, d, s, *start, need, changes};
    interp().chunk.delcount = -1;
    const SInt32 count = std::max<SInt32>(to - from, 0) + 1;
    SInt32 n = count;
    if (const UInt8* q = nthbyte(at, limit, d, &n, p)) {
        *end = static_cast<SInt32>(q - p);
        interp().chunk.delcount = 1;
        if (text) notemark(mark, text, rewrites, s, d, need + count, *end + 1);
    } else if (text && need > 0) {
        notemark(mark, text, rewrites, s, d, need, *start);
    }
}

// Cuts [start, end) down to words from..to. text is the handle holding the
// bytes (null for others): its word mark, when valid, spares reading the
// words it passed.
void cutwords(const UInt8* p, SInt32 from, SInt32 to, SInt32* start, SInt32* end, Handle text) {
    const SInt32 base = *start;
    SInt32 s = base, e = *end;
    if (s >= e) {
        *start = e;
        return;
    }
    SInt32 pos = s, advance, skip, k = 0;
    delimitermark* mark = nullptr;
    std::uint64_t rewrites = 0, key = 0;
    if (text) {
        rewrites = handlerewrites(text);
        key = wordkey();
        mark = findmark(text, s, key);
        // The mark's offset lies before the end of the range, so the words it
        // passed ended at delimiters, not at the end of the range.
        if (mark && mark->rewrites == rewrites && mark->offset < e && mark->offset > s && mark->passed < from) {
            mark->used = ++markclock;
            k = mark->passed;
            pos = mark->offset;
        }
    }
    for (; k < from; ++k) {
        if (!oneword(p + pos, e - pos, &advance, &skip)) {
            *start = e;
            return;
        }
        if (k + 1 == from) s = pos + skip;
        pos += advance;
    }
    *start = s;
    for (; k < to; ++k) {
        if (!oneword(p + pos, e - pos, &advance, &skip)) return;
        pos += advance;
    }
    *end = pos;
    if (text && pos < e) notemark(mark, text, rewrites, base, key, to, pos);
    const UInt8 w = lowbyte(mainglobals.worddel);
    SInt32 n = 0;
    while (pos + n < e && p[pos + n] == w) ++n;
    interp().chunk.delcount = n;
}

void cutchars(SInt32 from, SInt32 to, SInt32* start, SInt32* end) {
    SInt32 n = *end - *start;
    if (from <= n) {
        *end = *start + std::max(std::min(to, n), from - 1);
        *start += from - 1;
    } else {
        *start = *end;
    }
}

SInt32 countbyte(const UInt8* p, SInt32 s, SInt32 e, UInt8 d) {
    SInt32 all = e - s + 1;  // more than there can be: nthbyte counts them all
    nthbyte(p + s, p + e, d, &all);
    return e - s + 1 - all;
}

// Reads a chunk number: a cached or plain integer literal followed by "to"
// or "of" directly, else an expression converted to an integer.
SInt16 chunknumber(hier* path, atom* tokens, const UInt8* text, Handle vars, SInt32* count, SInt32* n) {
    atom* a = tokens;
    int next = nexttoken(a);
    if (a->token == tkvariable && (next == tkto || next == tkof)) {
        // A variable holding an integer, as a loop counter does: read in
        // place, without a working copy of its value.
        if (const fred* f = heldfred(findvalue(a, text, vars)); f && f->format == fredlong) {
            *n = f->integer;
            *count = 1;
            return 0;
        }
    }
    if (a->token == tknumber && (next == tkto || next == tkof)) {
        if (a->link == 0 && a->number >= 1 && a->number <= 2147483647.0 && a->number == SInt32(a->number)) {
            *n = static_cast<SInt32>(a->number);
            *count = 1;
            return 0;
        }
        Str255 s;
        const UInt8* base = text;
        int length = std::min<int>(a->length, 255);
        if (base && length > 0) {
            std::memcpy(s + 1, base + a->offset, std::size_t(length));
            s[0] = static_cast<UInt8>(length);
            SInt32 value;
            if (stringtolong(s, &value) == 0 && value != 0) {
                a->number = value;
                a->link = 0;
                *n = value;
                *count = 1;
                return 0;
            }
        }
    }
    fred v{};
    if (SInt16 err = expression(path, tokens, text, vars, count, &v)) return err;
    SInt16 err = fredtolong(&v, n);
    disposfred(&v);
    return err;
}

// Reads the chunk selectors at the tokens into the set (indexed by kind
// - 8001); count = tokens used. 4 when there is none. A "the" in front of an
// ordinal chunk is part of the selector.
SInt16 readchunks(hier* path, atom* tokens, const UInt8* text, Handle vars, SInt32* count, chunkdesc set[4]) {
    SInt32 c = 0;
    bool any = false;
    for (;;) {
        atom* a = tokens + c;
        SInt32 the = 0;
        if (a->token == tkthe && isordinal(nexttoken(a)) && ischunkword(a[2].token)) the = 1;
        atom* k = a + the;
        int kind = isordinal(k->token) ? nexttoken(k) : k->token;
        if (!ischunkword(kind)) break;
        SInt32 used = 0;
        chunkdesc d;
        if (SInt16 err = buildchunk(path, k, text, vars, &used, &d)) return err;
        set[kind - tkfirstchunk] = d;
        c += the + used;
        any = true;
    }
    *count = c;
    return any ? 0 : errbadword;
}

// Sets the container to a variable's working copy.
void usevariable(objread* r, const varentry& e) {
    r->contkind = contvariable;
    r->contvalue = *derefas<fred>(e.value);
    if (interp().chunk.chunkflag && r->contvalue.format < fredhand) formatfred(&r->contvalue, fredstring);
    SInt32 size = 0;
    if (r->contvalue.format >= fredhand) textbytes(&r->contvalue, &size);
    r->start = 0;
    r->end = static_cast<UInt32>(size);
}

bool isfieldword(const atom* a) {
    int t = a->token;
    if (isordinal(t)) t = (++a)->token;
    return t == tkfield || ((t == tkcard || t == tkbackground) && nexttoken(a) == tkfield);
}

// The object named by a reference text, as a field container.
SInt16 referencedfield(hier* path, Handle reference, objread* r) {
    HandleGuard text;
    if (handtonewh(reference, text.out())) return errnomemory;
    HandleGuard atoms;
    if (SInt16 err = tokenize(text.get(), atoms.out())) return err;
    SInt32 used;
    return destobject(path, derefas<atom>(atoms.get()), deref(text.get()), Handle(), &used, r);
}

} // namespace

bool twobytemode() {
    if (chunkmode < 0) choosechunkmode();
    return chunkmode > 0;
}

void choosechunkmode() {
    const statrec* settings = derefas<statrec>(mainglobals.stat);
    chunkmode = settings && GetHandleSize(mainglobals.stat) >= Size(sizeof(statrec)) &&
                        settings->word[statIntlText] != 0
                    ? 1
                    : 0;
}

// --- parsing ----------------------------------------------------------------------

SInt16 buildchunk(hier* path, atom* tokens, const UInt8* text, Handle vars, SInt32* count, chunkdesc* d) {
    *count = 0;
    d->mode = chunkrange;
    const int t0 = tokens->token;
    if (isordinal(t0)) {
        if (!ischunkword(nexttoken(tokens))) return errbadword;
        if (tokens[2].token != tkof) return errnoof;
        *count = 3;
        d->from = d->to = t0 - 7000;
        if (t0 == tklast) d->mode = chunklast;
        else if (t0 == tkmiddle) d->mode = chunkmiddle;
        else if (t0 == tkany) d->mode = chunkany;
        return 0;
    }
    if (!ischunkword(t0)) return errbadword;
    SInt32 c = 1, used = 0, first, second;
    if (SInt16 err = chunknumber(path, tokens + c, text, vars, &used, &first)) return err;
    c += used;
    if (first < 0) return erroutofrange;
    if (tokens[c].token == tkof) {
        d->from = d->to = first;
        *count = c + 1;
        return 0;
    }
    if (tokens[c].token != tkto) return errnoto;
    ++c;
    if (SInt16 err = chunknumber(path, tokens + c, text, vars, &used, &second)) return err;
    c += used;
    if (second < 0) return erroutofrange;
    if (tokens[c].token != tkof) return errnoof;
    *count = c + 1;
    if (second < first) second = t0 == tkchar ? first - 1 : first;
    d->from = first;
    d->to = second;
    return 0;
}

namespace {

// The bytes [start, end) of p as a new owned text value, inline when short.
SInt16 cutvalue(const UInt8* p, SInt32 start, SInt32 end, fred* value) {
    if (end - start <= fredinlinemax) {
        Str31 s;
        s[0] = static_cast<UInt8>(end - start);
        if (s[0]) std::memcpy(s + 1, p + start, s[0]);
        return stringtonewfred(s, value);
    }
    return charstonewfred(p + start, static_cast<UInt32>(end - start), value);
}

// The tokens of a chain of chunks of a variable that variablechunk cuts,
// through the variable, told by their tokens alone; 0 for any other shape.
SInt32 variablechunkshape(const atom* tokens) {
    // Each token is read only when the one before it is no end of the text.
    unsigned kinds = 0;
    for (SInt32 c = 0;; c += 3) {
        const int kind = tokens[c].token;
        if (!ischunkword(kind) || (kinds & (1u << (kind - tkfirstchunk)))) return 0;
        kinds |= 1u << (kind - tkfirstchunk);
        const int index = tokens[c + 1].token;
        if ((index != tknumber && index != tkvariable) || tokens[c + 2].token != tkof) return 0;
        if (tokens[c + 3].token == tkvariable) return c + 4;
    }
}

// A whole number of at least 1 held as a double, as fredtolong reads it.
bool wholedouble(double x, SInt32* n) {
    if (!(x >= 1 && x <= 2147483647.0) || x != double(SInt32(x))) return false;
    *n = SInt32(x);
    return true;
}

// A chunk number as chunknumber reads a literal or a variable, without an
// expression: a whole number of at least 1 (a variable's as an integer or a
// double), else false.
bool wholechunknumber(const atom& index, const UInt8* text, Handle vars, SInt32* n) {
    if (index.token == tknumber) return index.link == 0 && wholedouble(index.number, n);
    const fred* f = heldfred(findvalue(&index, text, vars));
    if (!f) return false;
    if (f->format == freddouble) return wholedouble(f->dbl, n);
    if (f->format != fredlong || f->integer < 1) return false;
    *n = f->integer;
    return true;
}

} // namespace

static_assert(tkitem == tkline + 1 && tkword == tkline + 2 && tkchar == tkline + 3 && tkfirstchunk == tkline &&
              tklastchunk == tkchar);

bool variablechunkplace(const atom* tokens, const UInt8* text, Handle vars, SInt32* count, chunkplace* place) {
    const SInt32 used = variablechunkshape(tokens);
    if (used == 0 || twobytemode()) return false;
    SInt32 numbers[4] = {};
    for (SInt32 c = 0; c + 1 < used; c += 3)
        if (!wholechunknumber(tokens[c + 1], text, vars, &numbers[tokens[c].token - tkfirstchunk])) return false;
    const Handle holder = findvalue(&tokens[used - 1], text, vars);
    const fred* held = heldfred(holder);
    if (!held || (held->format != fredhand && held->format != fredstring)) return false;
    // A view of the variable's own value: the cuts read its text and the
    // marks of its handle, and write nothing. As in sourcechunk and
    // destchunk, the kinds cut in the order line, item, word, char, whatever
    // the written order; the delimiters missing in front of a line or item
    // are counted as destchunk counts them.
    SInt32 size = 0;
    if (held->format == fredhand) {
        Size bytes = 0;
        place->chars = derefreadsize(held->text, &bytes);
        size = SInt32(bytes);
    } else {
        place->chars = held->str + 1;
        size = held->str[0];
    }
    SInt32 start = 0, end = size;
    place->addlines = place->additems = 0;
    // Each kind is cut straight away (the range always lies within the
    // text, so domestchunkchar's bounds hold).
    const Handle marked = texthandle(held);
    if (numbers[0]) {
        interp().chunk.addcount = 0;
        cutdelimited(place->chars, lowbyte(mainglobals.linedel), numbers[0], numbers[0], &start, &end, marked);
        place->addlines = interp().chunk.addcount;
    }
    if (numbers[1]) {
        interp().chunk.addcount = 0;
        cutdelimited(place->chars, lowbyte(mainglobals.itemdel), numbers[1], numbers[1], &start, &end, marked);
        place->additems = interp().chunk.addcount;
    }
    if (numbers[2]) cutwords(place->chars, numbers[2], numbers[2], &start, &end, marked);
    if (numbers[3]) cutchars(numbers[3], numbers[3], &start, &end);
    place->holder = holder;
    place->start = start;
    place->end = end;
    *count = used;
    return true;
}

bool variablechunk(const atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value, SInt16* err) {
    chunkplace place;
    if (!variablechunkplace(tokens, text, vars, count, &place)) return false;
    *err = cutvalue(place.chars, place.start, place.end, value);
    return true;
}

SInt16 sourcechunk(hier* path, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    chunkdesc set[4] = {};
    SInt32 c = 0, used = 0;
    if (SInt16 err = readchunks(path, tokens, text, vars, &c, set)) return err;
    fred container{};
    if (SInt16 err = factor(path, tokens + c, text, vars, &used, &container)) return err;
    *count = c + used;
    if (container.format < fredhand && container.kind == fredcopy) {
        // A number in a variable is cut as its text without changing the variable.
        container.kind = fredowned;
        container.text = Handle();
        container.link = Handle();
    }
    SInt32 size;
    textbytes(&container, &size);
    SInt32 start = 0, end = size;
    for (SInt16 kind = tkline; kind <= tkchar; ++kind)
        if (set[kind - tkline].mode != chunknone) chunkset(&container, &set[kind - tkline], kind, &start, &end);
    const UInt8* p = textbytes(&container, &size);
    const SInt16 err = cutvalue(p, start, end, value);
    disposfred(&container);
    return err;
}

// --- cutting and counting -----------------------------------------------------------

void chunkset(fred* value, const chunkdesc* d, SInt16 kind, SInt32* start, SInt32* end) {
    SInt32 n;
    switch (d->mode) {
    case chunklast:
        n = countchar(value, *start, *end, kind);
        break;
    case chunkmiddle:
        n = countchar(value, *start, *end, kind) / 2 + 1;
        break;
    case chunkany:
        randomrange(countchar(value, *start, *end, kind), &n);
        break;
    case chunkrange:
        chunkchar(value, d->from, d->to, start, end, kind);
        return;
    default:
        return;
    }
    chunkchar(value, n, n, start, end, kind);
}

void domestchunkchar(fred* value, SInt32 from, SInt32 to, SInt32* start, SInt32* end, SInt16 kind) {
    if (from == 0) {
        *end = *start;
        return;
    }
    SInt32 size;
    const UInt8* p = textbytes(value, &size);
    *end = std::clamp(*end, SInt32(0), size);
    *start = std::clamp(*start, SInt32(0), *end);
    switch (kind) {
    case tkline:
        cutdelimited(p, lowbyte(mainglobals.linedel), from, to, start, end, texthandle(value));
        break;
    case tkitem:
        cutdelimited(p, lowbyte(mainglobals.itemdel), from, to, start, end, texthandle(value));
        break;
    case tkword:
        cutwords(p, from, to, start, end, texthandle(value));
        break;
    case tkchar:
        cutchars(from, to, start, end);
        break;
    default:
        break;
    }
}

void chunkchar(fred* value, SInt32 from, SInt32 to, SInt32* start, SInt32* end, SInt16 kind) {
    if (twobytemode()) intlchunkchar(value, from, to, start, end, kind);
    else domestchunkchar(value, from, to, start, end, kind);
}

SInt32 domestcountchar(fred* value, SInt32 start, SInt32 end, SInt16 kind) {
    SInt32 size;
    const UInt8* p = textbytes(value, &size);
    end = std::clamp(end, SInt32(0), size);
    start = std::clamp(start, SInt32(0), end);
    if (start == end) return 0;
    switch (kind) {
    case tkline: {
        const UInt8 l = lowbyte(mainglobals.linedel);
        return countbyte(p, start, end, l) + (p[end - 1] == l ? 0 : 1);
    }
    case tkitem: {
        const UInt8 d = lowbyte(mainglobals.itemdel);
        const UInt8 w = lowbyte(mainglobals.worddel), l = lowbyte(mainglobals.linedel);
        SInt32 n = countbyte(p, start, end, d);
        SInt32 i = end;
        while (i > start && p[i - 1] != d && (p[i - 1] == w || p[i - 1] == l)) --i;
        return n + (i > start && p[i - 1] != d ? 1 : 0);
    }
    case tkword: {
        SInt32 n = 0, advance, skip;
        for (SInt32 pos = start; oneword(p + pos, end - pos, &advance, &skip); pos += advance) ++n;
        return n;
    }
    case tkchar:
        return end - start;
    default:
        return 0;
    }
}

SInt32 countchar(fred* value, SInt32 start, SInt32 end, SInt16 kind) {
    return twobytemode() ? intlcountchar(value, start, end, kind) : domestcountchar(value, start, end, kind);
}

bool domestoneword(const UInt8* text, SInt32 length, SInt32* advance, SInt32* skip) {
    const UInt8 w = lowbyte(mainglobals.worddel), l = lowbyte(mainglobals.linedel);
    SInt32 i = 0;
    while (i < length && (text[i] == w || text[i] == l)) ++i;
    *skip = i;
    if (i == length) {
        *advance = length;
        return false;
    }
    SInt32 j = i + 1;
    if (text[i] == '"') {
        while (j < length && text[j] != '"' && text[j] != l) ++j;
        if (j < length && text[j] == '"') ++j;
    } else {
        while (j < length && text[j] != w && text[j] != l) ++j;
    }
    *advance = j;
    return true;
}

// --- write targets --------------------------------------------------------------------

SInt16 destination(hier* path, atom* tokens, const UInt8* text, Handle vars, SInt32* count, objread* r,
                   SInt16 create, SInt16 literal) {
    *count = 0;
    r->chunkflag = 0;
    atom* a = tokens;
    const int t0 = a->token, t1 = nexttoken(a);
    if (t0 >= tkfirstconstant && t0 <= tklastconstant) return errnotwritable;
    if (ischunkword(t0) || (isordinal(t0) && ischunkword(t1)) ||
        (t0 == tkthe && isordinal(t1) && ischunkword(a[2].token)))
        return destchunk(path, tokens, text, vars, count, r, create, literal);
    if (isfieldword(a)) return destobject(path, tokens, text, vars, count, r);

    SInt32 used = 1;
    const bool the = t0 == tkthe;
    const int word = the ? t1 : t0;
    if (word == tkmessage) {
        used = the ? 2 : 1;
        if (tokens[used].token == tkbox || tokens[used].token == tkwindow) ++used;
        r->contkind = contmessage;
        newfred(&r->contvalue, fredborrowed, fredhand, 0);
        r->contvalue.text = mainglobals.msgtext;
        r->start = 0;
        r->end = deref(mainglobals.msgtext) ? static_cast<UInt32>(GetHandleSize(mainglobals.msgtext)) : 0;
    } else if (word == tkselection) {
        used = the ? 2 : 1;
        if (!mainglobals.fieldwe) return errnoselection;
        SInt32 s = 0, e = 0;
        WEGetSelection(&s, &e, mainglobals.fieldwe);
        r->contkind = contselection;
        newfred(&r->contvalue, fredborrowed, fredhand, 0);
        r->contvalue.text = WEGetText(mainglobals.fieldwe);
        r->start = static_cast<UInt32>(s);
        r->end = static_cast<UInt32>(e);
    } else if (t0 == tkme && path && path->kind == hierpart) {
        SInt16 err = referencedfield(path, path->name, r);
        *count = 1;
        return err;
    } else if (word == tktarget) {
        SInt16 err = referencedfield(path, interp().messages.mehand, r);
        *count = the ? 2 : 1;
        return err;
    } else if (t0 == tkstring) {
        if (!literal) return errnotwritable;
        varentry e;
        getitvars(vars, &e);
        if (!e.value) return errnomemory;  // "it" could not be made
        usevariable(r, e);
    } else {
        varentry e;
        if (create && !mainglobals.explicitvars) {
            if (SInt16 err = createvars(a, text, vars, &e)) return err;
        } else if (findvars(a, text, vars, &e)) {
            return errnotwritable;
        }
        usevariable(r, e);
    }
    r->addlines = r->additems = r->delcount = 0;
    *count = used;
    return 0;
}

SInt16 destchunk(hier* path, atom* tokens, const UInt8* text, Handle vars, SInt32* count, objread* r,
                 SInt16 create, SInt16 literal) {
    chunkdesc set[4] = {};
    SInt32 c = 0, used = 0;
    if (SInt16 err = readchunks(path, tokens, text, vars, &c, set)) return err;
    interp().chunk.chunkflag = 1;
    SInt16 err = destination(path, tokens + c, text, vars, &used, r, create, literal);
    interp().chunk.chunkflag = 0;
    if (err) return err;
    *count = c + used;
    r->chunkflag = 1;
    interp().chunk.delcount = interp().chunk.addcount = 0;
    SInt32 start = static_cast<SInt32>(r->start), end = static_cast<SInt32>(r->end);
    const SInt32 first = start;
    // Only the kinds given cut (most targets give one).
    if (set[0].mode != chunknone) chunkset(&r->contvalue, &set[0], tkline, &start, &end);
    r->addlines = interp().chunk.addcount;
    interp().chunk.addcount = 0;
    if (set[1].mode != chunknone) chunkset(&r->contvalue, &set[1], tkitem, &start, &end);
    r->additems = interp().chunk.addcount;
    if (set[2].mode != chunknone) chunkset(&r->contvalue, &set[2], tkword, &start, &end);
    if (set[3].mode != chunknone) chunkset(&r->contvalue, &set[3], tkchar, &start, &end);
    r->start = static_cast<UInt32>(start);
    r->end = static_cast<UInt32>(end);
    r->delcount = (start == first && interp().chunk.delcount < 1) ? 0 : interp().chunk.delcount;
    return 0;
}

SInt16 replacechunk(Handle h, SInt32 start, SInt32 end, const UInt8* t, SInt32 count) {
    // What the last cut knew of the delimiters in front of start, when it
    // was a cut of these very bytes.
    const cutfact fact = lastcut;
    const bool known = h && fact.text == h && fact.changes == handlechanges(h) && fact.at == start &&
                       start <= end && count >= 0;
    // The written bytes' delimiters are counted before the write: t may lie
    // inside h, which the write moves.
    SInt32 inside = 0, last = -1;
    if (known) {
        // Written values hold few delimiters, if any: one memchr per delimiter.
        for (const UInt8 *at = t, *limit = t + count; at < limit; ++at) {
            at = static_cast<const UInt8*>(std::memchr(at, fact.delimiter, std::size_t(limit - at)));
            if (!at) break;
            ++inside;
            last = SInt32(at - t);
        }
    }
    if (SInt16 err = doinsert(t, count, h, start, end)) return err;
    if (!known) return 0;
    // The last delimiter in front of the end of the written bytes: the last
    // one written, or else the one just before start.
    SInt32 offset;
    if (last >= 0) {
        offset = start + last + 1;
    } else {
        const UInt8* p = derefread(h);
        if (fact.passed == 0 || start <= fact.base || p[start - 1] != fact.delimiter) return 0;
        offset = start;
    }
    notemark(findmark(h, fact.base, fact.delimiter), h, handlerewrites(h), fact.base, fact.delimiter,
             fact.passed + inside, offset);
    return 0;
}

SInt16 destobject(hier* path, atom* tokens, const UInt8* text, Handle vars, SInt32* count, objread* r) {
    SInt16 err = readobj(path, tokens, text, vars, count, r);
    if (err) return err;
    return destfieldpart(r);
}

SInt16 destfieldpart(objread* r) {
    if (r->kind != objpart) {
        writeobj(r);
        return errnopart;
    }
    r->addlines = r->additems = r->delcount = 0;
    r->contkind = contfield;
    if (readisfield(r)) {
        // The field open for editing: its record's text, as it is now.
        newfred(&r->contvalue, fredborrowed, fredhand, 0);
        r->contvalue.text = WEGetText(mainglobals.fieldwe);
        r->start = 0;
        r->end = UInt32(WEGetTextLength(mainglobals.fieldwe));
        return 0;
    }
    const Size parts = entrycount<spot>(r->partlist);
    if (r->partindex < 0 || r->partindex >= parts) {
        writeobj(r);
        return errnopart;
    }
    spot part = loadentry<spot>(r->partlist, r->partindex);
    if (part.cls != 2) {
        writeobj(r);
        return errnotfield;
    }
    // Not the open field (answered above): a pack short of memory keeps the record changed.
    if (readhaswerec(r)) (void)putdownspotwerec(&part, 0);
    else if (usesnewtext(&part)) part.textrec = 0;
    if (!part.contents) part.contents = newfieldtext();
    storeentry(r->partlist, r->partindex, part);
    packedview v;
    if (!readpacked(part.contents, &v)) {
        // A stored text whose counts do not fit its size.
        writeobj(r);
        return errrecord;
    }
    newfred(&r->contvalue, fredborrowed, fredhand, 0);
    r->contvalue.text = part.contents;
    r->start = UInt32(2 + fieldrunsize * v.runs);
    r->end = UInt32(GetHandleSize(part.contents) - Size(sizeof(fieldtail)));
    return 0;
}
