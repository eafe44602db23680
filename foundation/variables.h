// Script variables. A variable table is a handle of 16-byte entries, in order
// of creation, only ever appended to and thrown away whole. Each entry names
// a variable by key and text and holds the handle of the variable's own fred
// (kind 6, its link pointing to that very handle). Names compare without
// regard to the case of A-Z; names differing in an accented letter share a
// key but are different variables.
#pragma once

#include "foundation/atom.h"
#include "foundation/fred.h"
#include "platform/mactypes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

enum : SInt16 {
    varlocal = -1,  // a variable of this table alone: owns its name and value
    varglobal = -2, // a global, or a handler's reference to one: the global table owns it
};

struct varentry {
    SInt16 type;  // varlocal or varglobal
    UInt32 key;   // name key; 0 for an entry made without a name
    Handle name;  // the characters as first written, no length byte
    Handle value; // holds the variable's own fred
};
static_assert(sizeof(varentry) == 16 && offsetof(varentry, key) == 4 &&
              offsetof(varentry, name) == 8 && offsetof(varentry, value) == 12);

// A new entry (type -1, key, name handle, value handle with an empty text);
// a null name gives an empty name and key 0. 0, 18, 97 or 37; the table is not touched.
[[nodiscard]] SInt16 lowcreate(ConstStr255Param name, varentry* out);
// Appends the entry to the table: 0, or 37 when the table cannot grow.
[[nodiscard]] SInt16 addvars(Handle table, const varentry* entry);
// Finds the variable the token names and marks the token as a variable
// (token 7, its key in the link); 16 when there is none.
[[nodiscard]] SInt16 findvars(atom* a, const UInt8* script, Handle table, varentry* out);
// For a marked token: copies the variable's own fred into out (a working copy).
[[nodiscard]] SInt16 fastfindvars(const atom* a, const UInt8* script, Handle table, fred* out);
// For a marked token: the value handle of its variable (heldfred gives the
// variable's own fred), or a null handle when the table has no such variable.
inline Handle findvalue(const atom* a, const UInt8* script, Handle table);
// findvars, else creates the variable from the token's text and appends it.
[[nodiscard]] SInt16 createvars(atom* a, const UInt8* script, Handle table, varentry* out);
// The entry of "it", created and appended when missing.
SInt16 getitvars(Handle table, varentry* out);
[[nodiscard]] SInt16 handtoit(Handle h, Handle table);
[[nodiscard]] SInt16 stringtoit(ConstStr255Param s, Handle table);
// Frees the table and every entry it owns (entries of globals are skipped).
void dumpvars(Handle table);

// The parameter tables of handler calls. A handler's table is thrown away
// when the handler ends; dumpparameters does what dumpvars does but keeps a
// few of the handles it frees, each emptied, for the tables and parameters
// of the next calls, so that a call need not allocate.
// An empty table: one kept from an earlier call, else a new one with room
// for capacity bytes of entries; null when memory is short.
Handle newparametertable(Size capacity);
// As lowcreate with no name: a new unnamed variable with an empty value.
[[nodiscard]] SInt16 newparameter(varentry* out);
void dumpparameters(Handle table);
// Gives back the entries from entry count on, as dumpparameters does, and
// shortens the table to count entries.
void trimparameters(Handle table, Size count);
// Readies a finished handler's table to be kept for the next call of the
// same handler: the table is cut to its first count entries (message,
// arguments, named parameters), their values are emptied and their names
// stay. The message (entry 0) stays as it is when messageinline tells that
// the caller wrote it as an inline text of its own: the next call mostly
// writes it again the same. False, the table dumped, for a table that
// cannot be kept. The caller keeps it for one handler of one tokenized
// script, whose header then names the kept entries as it named them, so the
// next call needs no check of the names.
[[nodiscard]] inline bool emptyparameters(Handle table, Size count, bool messageinline);
// 0 for a valid variable name, 18 for a malformed one, 97 for a keyword.
[[nodiscard]] SInt16 badname(ConstStr255Param name);

// The user-property list of an object: entries {u32 name key, name handle,
// value handle}. 1 and the 0-based index of the first entry with the name,
// else 0.
int findprop(Handle list, SInt16* index, ConstStr255Param name);

// --- the token's own note of its variable ----------------------------------
// Each variable token that found its variable notes the answer for itself:
// its number (which only number literals and message names use otherwise)
// holds a site id of its own, marked by its top bits, and the site's place
// holds the table, the table's change count and the value handle found. A
// later lookup by the same token in the same unchanged table so needs no
// name at all: a table that grew, was cut or was emptied and refilled for
// another call has another count, and another handler's table (a recursive
// call's own) another id. A copy of the token carries its site and names
// the same characters; the place also holds the token's key, so a token
// whose number was set otherwise is not taken for it. Sites are issued one
// after another and a place is shared by sites 2^sitebits apart, the later
// one taking it. The answer from the note is inline: every read of a
// variable by the interpreter starts here.
namespace variables_detail {
struct siteplace {
    std::uint64_t site = 0;    // 0: nothing noted
    std::uint64_t changes = 0; // 0 never matches a live table
    Handle table;
    std::uint32_t key = 0;
    Handle value;
};
constexpr int sitebits = 10;
constexpr std::uint64_t sitemark = 0xFFF5ull << 48; // a NaN no number literal holds
constexpr std::uint64_t sitecount = (1ull << 48) - 1;
extern siteplace sites[1 << sitebits];

inline std::uint64_t siteof(const atom* a) {
    std::uint64_t bits;
    std::memcpy(&bits, &a->number, sizeof bits);
    return bits;
}
inline siteplace& placeof(std::uint64_t site) { return sites[site & ((1u << sitebits) - 1)]; }
// The lookup by name, noted in the token and its site's place.
[[gnu::noinline]] Handle findandnotesite(const atom* a, const UInt8* script, Handle table);
} // namespace variables_detail

namespace variables_detail {
// A variable's own fred as a new variable has it: the empty text.
inline void emptyvariable(fred* own, Handle holder) {
    *own = fred{};
    own->kind = fredcopy;
    own->format = fredstring;
    own->link = holder;
}
// The values of the table's entries, its bytes at at, emptied as
// dumpparameters empties them, but for the message's own inline text
// (entry 0) when messageinline: the next call of the handler mostly writes
// it again the same. An entry that holds no variable of its own (or a
// global's) makes the table unfit: it is dumped, false.
[[gnu::always_inline]] inline bool emptyentries(Handle table, const UInt8* at, Size bytes, bool messageinline) {
    for (const UInt8 *end = at + bytes, *next = at + (messageinline ? sizeof(varentry) : 0); next < end;
         next += sizeof(varentry)) {
        varentry e;
        std::memcpy(&e, next, sizeof e);
        fred* own = e.type <= varglobal ? nullptr : heldfred(e.value);
        if (!own || own->link != e.value) [[unlikely]] {
            dumpparameters(table);
            return false;
        }
        if (own->text) DisposeHandle(own->text);
        emptyvariable(own, e.value);
    }
    return true;
}
// emptyparameters for a table of another length than count entries.
[[gnu::noinline]] bool trimandempty(Handle table, Size count, bool messageinline);
} // namespace variables_detail

// Most tables kept hold the entries their handler names, and are emptied in
// line; the others are cut first.
inline bool emptyparameters(Handle table, Size count, bool messageinline) {
    Size bytes = 0;
    const UInt8* at = derefreadsize(table, &bytes);
    if (bytes != count * Size(sizeof(varentry))) [[unlikely]]
        return variables_detail::trimandempty(table, count, messageinline);
    return variables_detail::emptyentries(table, at, bytes, messageinline);
}

inline Handle findvalue(const atom* a, const UInt8* script, Handle table) {
    using namespace variables_detail;
    const std::uint64_t site = siteof(a);
    const siteplace& s = placeof(site);
    if (s.site == site && s.table == table && s.key == static_cast<std::uint32_t>(a->link) &&
        s.changes == handlechanges(table))
        return s.value;
    return findandnotesite(a, script, table);
}
