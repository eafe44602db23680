#include "foundation/variables.h"

#include "foundation/atom.h"
#include "foundation/chartables.h"
#include "foundation/errors.h"
#include "foundation/keywordhash.h"
#include "foundation/namekey.h"
#include "foundation/nomemory.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "platform/memory.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

using variables_detail::emptyvariable;

namespace {

// One entry of a user-property list.
struct propentry {
    UInt32 key;
    Handle name;
    Handle value;
};
static_assert(sizeof(propentry) == 12);

// Entries are read and written by copy: a table's bytes carry no alignment promise.
template <class Entry> Size entrycount(Handle table) {
    return deref(table) ? GetHandleSize(table) / Size(sizeof(Entry)) : 0;
}

template <class Entry> Entry entryat(Handle table, Size i) {
    Entry e;
    std::memcpy(&e, deref(table) + i * Size(sizeof(Entry)), sizeof e);
    return e;
}

// A name: counted characters, at most 255.
struct Name {
    const UInt8* chars;
    int length;
};

// A name handle read as a short string (its first 255 bytes less trailing
// NULs) compared with the wanted name, A-Z folded.
[[gnu::always_inline]] inline bool samename(Handle handle, Name wanted) {
    Size size = 0;
    const UInt8* chars = derefreadsize(handle, &size);
    int length = int(std::min<Size>(size, 255));
    // Trailing NULs are stripped only as far as the wanted length: a name
    // that ends in a NUL there would be shorter still.
    if (length != wanted.length) {
        while (length > wanted.length && chars[length - 1] == 0) --length;
        if (length != wanted.length) return false;
    }
    if (length > 0 && chars[length - 1] == 0) return false;
    for (int i = 0; i < length; ++i)
        if (chars[i] != wanted.chars[i] && lowertable[chars[i]] != lowertable[wanted.chars[i]]) return false;
    return true;
}

// Address of the first entry whose key and name match, or null. Keys are
// read in place; only an entry with the same key has its name compared. The
// table is only read, so its change count stays as it was.
template <class Entry> [[gnu::always_inline]] inline const UInt8* findentry(Handle table, UInt32 key, Name name) {
    Size bytes = 0;
    const UInt8* at = derefreadsize(table, &bytes);
    const UInt8* end = at + bytes / Size(sizeof(Entry)) * Size(sizeof(Entry));
    for (; at < end; at += sizeof(Entry)) {
        UInt32 k;
        std::memcpy(&k, at + offsetof(Entry, key), sizeof k);
        if (k != key) continue;
        Handle n;
        std::memcpy(&n, at + offsetof(Entry, name), sizeof n);
        if (samename(n, name)) return at;
    }
    return nullptr;
}

template <class Entry> Entry entryfrom(const UInt8* at) {
    Entry e;
    std::memcpy(&e, at, sizeof e);
    return e;
}

// The token's text, at most 255 characters.
inline Name tokenname(const atom* a, const UInt8* script) {
    const UInt8* chars;
    int length = std::min<SInt32>(atomchars(a, script, &chars), 255);
    return {chars, length};
}

Name pstringname(ConstStr255Param s) {
    return {s + 1, s[0]};
}

// Every keyword is reserved but the other words (card, window ...).
bool reserved(SInt16 token) { return token >= 0 && token < tkfirstother; }

const unsigned char itname[] = "\002it";


// Frees an entry lowcreate made that no table took, and clears it.
void dropentry(varentry* e) {
    if (e->name) DisposeHandle(e->name);
    killfred(e->value);
    *e = varentry{};
}

} // namespace

SInt16 badname(ConstStr255Param name) {
    if (name[0] == 0) return errbadname;
    if (tokentable[name[1]] != ccword) return errbadname;
    if (name[0] >= 2 && name[1] == '_' && name[2] == '_') return errbadname;
    SInt16 token = stringtotoken(name + 1, name[0]);
    if (token != tkunknown && reserved(token)) return errreservedname;
    return 0;
}

SInt16 lowcreate(ConstStr255Param name, varentry* out) {
    *out = varentry{};
    if (name) {
        if (SInt16 err = badname(name)) return err;
    }
    Handle value = newcheckedhandle(sizeof(fred));
    if (!value) return errnomemory;
    emptyvariable(derefas<fred>(value), value);
    Handle named;
    if (SInt16 err = name ? stringtonewh(name, &named) : 0) {
        // A variable without its name could never be found again.
        killfred(value);
        return err;
    }
    out->type = varlocal;
    out->value = value;
    if (name) {
        std::uint32_t key;
        out->key = *getkey(name, &key);
        out->name = named;
    } else {
        out->name = NewHandle(0);
    }
    return 0;
}

SInt16 addvars(Handle table, const varentry* entry) {
    if (nomemory(sizeof(varentry))) return errnomemory;
    return PtrAndHand(entry, table, sizeof(varentry)) == noErr ? 0 : errnomemory;
}

SInt16 findvars(atom* a, const UInt8* script, Handle table, varentry* out) {
    Name name = tokenname(a, script);
    std::uint32_t key = a->token == tkvariable ? static_cast<std::uint32_t>(a->link)
                                               : namekey(name.chars, name.length);
    const UInt8* at = findentry<varentry>(table, key, name);
    if (!at) return errnovariable;
    *out = entryfrom<varentry>(at);
    a->token = tkvariable;
    a->link = static_cast<std::int32_t>(key);
    return 0;
}

namespace {

// Lookups answered before, by table, key and the name's exact characters,
// each valid while its table's change count is the one it noted: a table is
// only appended to, resized or written through counted calls, so an
// unchanged count means the same entries with the same names and values.
// A hit so needs one handle lookup and a short compare; no name handle is
// read. Names longer than the inline copy are not kept.
struct foundvalue {
    std::uint64_t changes = 0; // 0 never matches a live table
    Handle table;
    std::uint32_t key = 0;
    Handle value;
    UInt8 length = 0;
    UInt8 chars[15];
};
constexpr int foundbits = 6;
foundvalue found[1 << foundbits];

// Keys of short names differ in a few middle bits: the product's top bits mix them all.
foundvalue& foundplace(Handle table, std::uint32_t key) {
    return found[((table.id ^ key) * 0x9E3779B1u) >> (32 - foundbits)];
}

} // namespace

namespace {

// The walk of findvalue on a miss; the answer is noted for the next lookup.
[[gnu::noinline]] Handle findandnote(foundvalue& f, Name name, std::uint32_t key, Handle table,
                                     std::uint64_t changes) {
    const UInt8* at = findentry<varentry>(table, key, name);
    if (!at) return Handle();
    Handle value;
    std::memcpy(&value, at + offsetof(varentry, value), sizeof value);
    if (name.length <= int(sizeof f.chars)) {
        f.changes = changes;
        f.table = table;
        f.key = key;
        f.value = value;
        f.length = UInt8(name.length);
        std::memcpy(f.chars, name.chars, std::size_t(name.length));
    }
    return value;
}

// The lookup by name: the table's noted answers, else a walk of the table.
Handle findbyname(const atom* a, const UInt8* script, Handle table) {
    const std::uint32_t key = static_cast<std::uint32_t>(a->link);
    const Name name = tokenname(a, script);
    foundvalue& f = foundplace(table, key);
    const std::uint64_t changes = handlechanges(table);
    if (f.changes == changes && f.table == table && f.key == key && f.length == name.length) {
        // Names noted are short: a byte loop that leaves at the first difference.
        for (int i = 0;; ++i) {
            if (i == name.length) return f.value;
            if (f.chars[i] != name.chars[i]) break;
        }
    }
    return findandnote(f, name, key, table, changes);
}

} // namespace

namespace variables_detail {

siteplace sites[1 << sitebits];

namespace {
std::uint64_t lastsite = 0;
} // namespace

Handle findandnotesite(const atom* a, const UInt8* script, Handle table) {
    const Handle value = findbyname(a, script, table);
    const std::uint64_t changes = handlechanges(table);
    if (!value || changes == 0) return value;
    std::uint64_t site = siteof(a);
    if ((site & ~sitecount) != sitemark) {
        site = sitemark | (++lastsite & sitecount);
        // Atoms live in atom arrays (or are working copies of them): the
        // note is a cache of the token, as a message name's handler note is.
        std::memcpy(&const_cast<atom*>(a)->number, &site, sizeof site);
    }
    placeof(site) = {site, changes, table, static_cast<std::uint32_t>(a->link), value};
    return value;
}

} // namespace variables_detail

SInt16 fastfindvars(const atom* a, const UInt8* script, Handle table, fred* out) {
    const fred* own = heldfred(findvalue(a, script, table));
    if (!own) return errnovariable;
    *out = *own;
    return 0;
}

SInt16 createvars(atom* a, const UInt8* script, Handle table, varentry* out) {
    SInt16 err = findvars(a, script, table, out);
    if (err != errnovariable) return err;
    Name token = tokenname(a, script);
    Str255 name;
    name[0] = static_cast<UInt8>(token.length);
    std::memcpy(name + 1, token.chars, std::size_t(token.length));
    if ((err = lowcreate(name, out))) return err;
    // A variable the table cannot hold would lose what is put into it.
    if ((err = addvars(table, out))) {
        dropentry(out);
        return err;
    }
    return 0;
}

namespace {

// The entry of "it" found in a table, valid while the table's change count
// is the one noted (as the lookups of findvalue are): a statement that
// writes "it" (get, answer, ask ...) finds it with one handle lookup and no
// walk of the table.
struct founditem {
    std::uint64_t changes = 0; // 0 never matches a live table
    Handle table;
    varentry entry{};
};
constexpr int itbits = 3;
founditem founditems[1 << itbits];

founditem& itplace(Handle table) { return founditems[(table.id * 0x9E3779B1u) >> (32 - itbits)]; }

// "it" looked for in the table, and made when it has none.
[[gnu::noinline]] SInt16 finditvars(Handle table, std::uint64_t changes, founditem& f, varentry* out) {
    static std::uint32_t itkey = namekey(itname + 1, 2);
    if (const UInt8* at = findentry<varentry>(table, itkey, pstringname(itname))) {
        *out = entryfrom<varentry>(at);
        if (changes != 0) f = {changes, table, *out};
        return 0;
    }
    // Short of memory "it" is left without a value (out->value null), which
    // the writers of "it" report.
    if (lowcreate(itname, out) == 0 && addvars(table, out) != 0) dropentry(out);
    return 0;
}

} // namespace

// The entry noted for the table is taken without saving a register; the
// search runs out of line.
SInt16 getitvars(Handle table, varentry* out) {
    founditem& f = itplace(table);
    const std::uint64_t changes = handlechanges(table);
    if (changes != 0 && f.changes == changes && f.table == table) [[likely]] {
        *out = f.entry;
        return 0;
    }
    return finditvars(table, changes, f, out);
}

SInt16 handtoit(Handle h, Handle table) {
    varentry it;
    getitvars(table, &it);
    fred* own = heldfred(it.value);
    return own ? handtofred(h, own) : errnomemory;
}

SInt16 stringtoit(ConstStr255Param s, Handle table) {
    varentry it;
    getitvars(table, &it);
    fred* own = heldfred(it.value);
    return own ? stringtofred(s, own) : errnomemory;
}

void dumpvars(Handle table) {
    Size count = entrycount<varentry>(table);
    for (Size i = 0; i < count; ++i) {
        varentry e = entryat<varentry>(table, i);
        if (e.type <= varglobal) continue;
        if (e.name) DisposeHandle(e.name);
        killfred(e.value);
    }
    if (table) DisposeHandle(table);
}

// --- the parameter tables of handler calls ----------------------------------

namespace {

// Handles of thrown-away parameter tables, kept for the next handler calls:
// value handles holding an empty fred, empty name handles, empty tables.
constexpr int sparesmost = 32;
struct spares {
    Handle handles[sparesmost];
    int count = 0;
    Handle take() { return count > 0 ? handles[--count] : Handle(); }
    bool keep(Handle h) {
        if (count == sparesmost) return false;
        handles[count++] = h;
        return true;
    }
};
spares sparevalues, sparenames, sparetables;

} // namespace

Handle newparametertable(Size capacity) {
    if (Handle table = sparetables.take()) return table;
    Handle table = NewHandle(capacity);
    if (table) SetHandleSize(table, 0);
    return table;
}

SInt16 newparameter(varentry* out) {
    if (sparevalues.count > 0 && sparenames.count > 0) {
        *out = varentry{};
        out->type = varlocal;
        out->value = sparevalues.take();
        out->name = sparenames.take();
        return 0;
    }
    return lowcreate(nullptr, out);
}

namespace {

// Gives back the entries of a parameter table from entry first on: names
// and emptied values go to the spares. The table never moves while its
// entries' handles are disposed.
void releaseentries(Handle table, Size first, Size count) {
    for (Size i = first; i < count; ++i) {
        varentry e = entryfrom<varentry>(derefread(table) + i * Size(sizeof(varentry)));
        if (e.type <= varglobal) continue;
        Size namesize = 0;
        if (derefsize(e.name, &namesize)) {
            if (namesize > 0) SetHandleSize(e.name, 0);
            if (!sparenames.keep(e.name)) DisposeHandle(e.name);
        }
        fred* own = heldfred(e.value);
        if (own && own->link == e.value) {
            if (own->text) DisposeHandle(own->text);
            emptyvariable(own, e.value);
            if (sparevalues.keep(e.value)) continue;
        }
        killfred(e.value);
    }
}

} // namespace

void dumpparameters(Handle table) {
    // Only live handles are kept.
    Size bytes = 0;
    if (!derefreadsize(table, &bytes)) return;
    releaseentries(table, 0, bytes / Size(sizeof(varentry)));
    SetHandleSize(table, 0);
    if (!sparetables.keep(table)) DisposeHandle(table);
}

void trimparameters(Handle table, Size count) {
    Size bytes = 0;
    if (!derefreadsize(table, &bytes)) return;
    const Size had = bytes / Size(sizeof(varentry));
    if (had <= count) return;
    releaseentries(table, count, had);
    SetHandleSize(table, count * Size(sizeof(varentry)));
}

namespace variables_detail {

bool trimandempty(Handle table, Size count, bool messageinline) {
    trimparameters(table, count);
    Size bytes = 0;
    const UInt8* at = derefreadsize(table, &bytes);
    if (!at || bytes != count * Size(sizeof(varentry))) {
        dumpparameters(table);
        return false;
    }
    return emptyentries(table, at, bytes, messageinline);
}

} // namespace variables_detail

int findprop(Handle list, SInt16* index, ConstStr255Param name) {
    std::uint32_t key;
    getkey(name, &key);
    const UInt8* at = findentry<propentry>(list, key, pstringname(name));
    if (!at) return 0;
    *index = static_cast<SInt16>((at - deref(list)) / Size(sizeof(propentry)));
    return 1;
}
