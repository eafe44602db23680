// Stand-in: the variable tables of foundation/variables.cpp replace this file.
#include "foundation/variables_standin.h"

#include "foundation/errors.h"
#include "foundation/namekey.h"
#include "foundation/texthand.h"
#include "platform/memory.h"
#include "script/atom.h"
#include "script/chartables.h"
#include "script/keywords.h"
#include "script/tokens.h"

#include <algorithm>
#include <cstring>

namespace {

// Keeps script variables as packed 16-byte records in one handle, found by a linear scan. A
// token's characters become a length-prefixed name, the name gives a key, and the scan compares
// key before text. A hit in findvars stores the key in the token's link, where fastfindvars
// expects it. A new entry is built complete by lowcreate and only then appended by addvars.
void atomname(const atom* token, Handle text, Str255 name) {
    if (token->string) {
        std::memcpy(name, token->string, std::size_t(token->string[0]) + 1);
        return;
    }
    const UInt8* base = deref(text);
    int length = base ? std::min<int>(token->length, 255) : 0;
    if (base) {
        Size size = GetHandleSize(text);
        // Cuts the token to what the text still holds: with 10 bytes of text, offset 8 and length
        // 5, clamp(2, 0, 5) gives 2. An offset past the end gives 0, an empty name.
        length = static_cast<int>(std::clamp<Size>(size - token->offset, 0, length));
        std::memcpy(name + 1, base + token->offset, std::size_t(length));
    }
    name[0] = static_cast<UInt8>(length);
}

bool samename(Handle stored, ConstStr255Param name) {
    Str255 s;
    handtostring(stored, s);
    return myequalstring(s, name) != 0;
}

// Index of the entry with the key and name, or -1.
long lookup(Handle table, std::uint32_t key, ConstStr255Param name) {
    const varentry* entries = derefas<varentry>(table);
    if (!entries) return -1;
    long count = GetHandleSize(table) / Size(sizeof(varentry));
    // Scans in creation order, so the earliest of equal names wins. The key test comes first and
    // spares copying names that cannot match.
    for (long i = 0; i < count; ++i)
        if (entries[i].key == key && samename(entries[i].name, name)) return i;
    return -1;
}

// Both ends of each range count: 2224 is reserved, 2225 is not, and neither is a negative code.
bool reserved(std::int16_t t) {
    return (t >= 0 && t <= 1028) || (t >= 2000 && t <= 2224) || (t >= 3000 && t <= 3204) ||
           (t >= 4000 && t <= 4317) || (t >= 5000 && t <= 5038) || (t >= 7000 && t <= 7014) ||
           (t >= 8000 && t <= 8005) || (t >= 9000 && t <= 9004) || (t >= 10000 && t <= 10025);
}

} // namespace

SInt16 badname(ConstStr255Param name) {
    // The length is tested first because an empty name has no first character to classify.
    if (name[0] == 0 || tokentable[name[1]] != ccword) return errbadname;
    if (name[0] >= 2 && name[1] == '_' && name[2] == '_') return errbadname;
    std::int16_t t = stringtotoken(name + 1, name[0]);
    if (t != tkunknown && reserved(t)) return errreservedname;
    return 0;
}

SInt16 lowcreate(ConstStr255Param name, varentry* out) {
    varentry e{-1, 0, Handle(), Handle()};
    if (name) {
        // Runs before anything is allocated, so a refused name leaves nothing to free and out
        // unchanged.
        if (SInt16 err = badname(name)) return err;
        getkey(name, &e.key);
        stringtonewh(name, &e.name);
    } else {
        e.name = newcheckedhandle(0);
    }
    e.value = newcheckedhandle(sizeof(fred));
    if (!e.value) {
        if (e.name) DisposeHandle(e.name);
        return errnomemory;
    }
    fred* f = derefas<fred>(e.value);
    newfred(f, fredcopy, fredstring, 0);
    // The link to its own holder marks this fred as the variable's own.
    f->link = e.value;
    *out = e;
    return 0;
}

// Appends the record's bytes, so the table and the caller's copy then share the same name and
// value handles.
SInt16 addvars(Handle table, const varentry* entry) {
    return PtrAndHand(entry, table, sizeof(varentry)) == noErr ? 0 : errnomemory;
}

SInt16 findvars(atom* token, Handle text, Handle table, varentry* out) {
    Str255 name;
    atomname(token, text, name);
    std::uint32_t key;
    // A marked token already carries its key; its text is still needed to tell apart names that
    // share one.
    if (token->token == tkvariable) key = static_cast<std::uint32_t>(token->link);
    else getkey(name, &key);
    long i = lookup(table, key, name);
    // A miss leaves both the token and out as they were.
    if (i < 0) return errnovariable;
    *out = derefas<varentry>(table)[i];
    token->token = tkvariable;
    token->link = static_cast<std::int32_t>(key);
    return 0;
}

// Takes the link as the key without checking the token's kind, so findvars must have marked the
// token first.
SInt16 fastfindvars(atom* token, Handle text, Handle table, fred* out) {
    Str255 name;
    atomname(token, text, name);
    long i = lookup(table, static_cast<std::uint32_t>(token->link), name);
    if (i < 0) return errnovariable;
    *out = *derefas<fred>(derefas<varentry>(table)[i].value);
    return 0;
}

SInt16 createvars(atom* token, Handle text, Handle table, varentry* out) {
    SInt16 err = findvars(token, text, table, out);
    // Only a miss goes on to create; success returns here too, with out already filled.
    if (err != errnovariable) return err;
    Str255 name;
    atomname(token, text, name);
    if ((err = lowcreate(name, out))) return err;
    addvars(table, out);
    return 0;
}

SInt16 getitvars(Handle table, varentry* out) {
    static const UInt8 it[] = {2, 'i', 't'};
    std::uint32_t key;
    getkey(it, &key);
    long i = lookup(table, key, it);
    if (i >= 0) {
        *out = derefas<varentry>(table)[i];
        return 0;
    }
    lowcreate(it, out);
    addvars(table, out);
    return 0;
}

void dumpvars(Handle table) {
    if (const varentry* entries = derefas<varentry>(table)) {
        long count = GetHandleSize(table) / Size(sizeof(varentry));
        for (long i = 0; i < count; ++i) {
            // The global table owns these handles, and freeing them here would leave its entries
            // dangling.
            if (entries[i].type <= -2) continue;
            if (entries[i].name) DisposeHandle(entries[i].name);
            killfred(entries[i].value);
        }
    }
    // Goes last, since the entries' handles are reached through the table.
    if (table) DisposeHandle(table);
}
