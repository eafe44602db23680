// Stand-in: the variables module (variable tables, lookups, "it") replaces this file.
#include "foundation/variables.h"

#include "foundation/atomtext.h"
#include "foundation/errors.h"
#include "foundation/namekey.h"
#include "platform/memory.h"
#include "script/chartables.h"
#include "script/keywords.h"
#include "script/tokens.h"
#include "storage/nomemory.h"

#include <cstring>

namespace {

int entrycount(Handle table) {
    return deref(table) ? int(GetHandleSize(table) / Size(sizeof(varentry))) : 0;
}

bool samename(Handle name, const UInt8* wanted, int length) {
    const UInt8* n = deref(name);
    int size = n ? int(GetHandleSize(name)) : 0;
    if (size > 255) size = 255;
    while (size > 0 && n[size - 1] == 0) --size;
    return size == length && equalchars(n, wanted, length);
}

// Index of the entry with the key and name, or -1.
int lookup(Handle table, UInt32 key, const UInt8* name, int length) {
    const varentry* e = derefas<varentry>(table);
    int n = entrycount(table);
    for (int i = 0; i < n; ++i)
        if (e[i].key == key && samename(e[i].name, name, length)) return i;
    return -1;
}

bool reserved(SInt16 t) {
    return (t >= 0 && t <= 1028) || (t >= 2000 && t <= 2224) || (t >= 3000 && t <= 3204) ||
           (t >= 4000 && t <= 4317) || (t >= 5000 && t <= 5038) || (t >= 7000 && t <= 7014) ||
           (t >= 8000 && t <= 8005) || (t >= 9000 && t <= 9004) || (t >= 10000 && t <= 10025);
}

} // namespace

SInt16 badname(ConstStr255Param name) {
    if (name[0] == 0 || tokentable[name[1]] != ccword) return errbadname;
    if (name[0] >= 2 && name[1] == '_' && name[2] == '_') return errbadname;
    SInt16 t = stringtotoken(name + 1, name[0]);
    if (t != tkunknown && reserved(t)) return errreservedname;
    return 0;
}

SInt16 lowcreate(ConstStr255Param name, varentry* entry) {
    if (name)
        if (SInt16 err = badname(name)) return err;
    Handle value = NewHandleClear(sizeof(fred));
    if (!value) return errnomemory;
    fred* f = derefas<fred>(value);
    f->kind = fredcopy;
    f->format = fredstring;
    f->link = value;
    *entry = varentry{};
    entry->type = -1;
    entry->value = value;
    if (name) {
        entry->key = namekey(name + 1, name[0]);
        PtrToHand(name + 1, &entry->name, name[0]);
    } else {
        entry->name = NewHandle(0);
    }
    return 0;
}

SInt16 addvars(Handle table, const varentry* entry) {
    Size size = GetHandleSize(table);
    if (nomemory(Size(sizeof(varentry)))) return errnomemory;
    SetHandleSize(table, size + Size(sizeof(varentry)));
    if (OSErr err = MemError()) return err;
    std::memcpy(deref(table) + size, entry, sizeof(varentry));
    return 0;
}

SInt16 findvars(atom* token, const UInt8* text, Handle table, varentry* entry) {
    Str255 name;
    atomtostring(token, text, name);
    UInt32 key;
    if (token->token == tkvariable)
        key = UInt32(token->link);
    else
        getkey(name, &key);
    int i = lookup(table, key, name + 1, name[0]);
    if (i < 0) return errnovariable;
    *entry = derefas<varentry>(table)[i];
    token->token = tkvariable;
    token->link = SInt32(key);
    return 0;
}

SInt16 fastfindvars(atom* token, const UInt8* text, Handle table, fred* out) {
    const varentry* e = derefas<varentry>(table);
    int n = entrycount(table);
    UInt32 key = UInt32(token->link);
    const UInt8* name = nullptr;
    int length = 0;
    for (int i = 0; i < n; ++i) {
        if (e[i].key != key) continue;
        if (!name) {
            if (token->string) {
                name = token->string + 1;
                length = token->string[0];
            } else {
                name = text + token->offset;
                length = token->length > 255 ? 255 : token->length;
            }
        }
        if (samename(e[i].name, name, length)) {
            *out = *derefas<fred>(e[i].value);
            return 0;
        }
    }
    return errnovariable;
}

SInt16 createvars(atom* token, const UInt8* text, Handle table, varentry* entry) {
    SInt16 err = findvars(token, text, table, entry);
    if (err != errnovariable) return err;
    Str255 name;
    atomtostring(token, text, name);
    if ((err = lowcreate(name, entry))) return err;
    addvars(table, entry);
    return 0;
}

SInt16 getitvars(Handle table, varentry* entry) {
    static const UInt8 it[] = {2, 'i', 't'};
    static UInt32 key = *getkey(it, &key);
    int i = lookup(table, key, it + 1, 2);
    if (i >= 0) {
        *entry = derefas<varentry>(table)[i];
        return 0;
    }
    if (lowcreate(it, entry) == 0) addvars(table, entry);
    return 0;
}

SInt16 handtoit(Handle text, Handle table) {
    varentry e;
    getitvars(table, &e);
    return handtofred(text, derefas<fred>(e.value));
}

SInt16 stringtoit(ConstStr255Param s, Handle table) {
    varentry e;
    getitvars(table, &e);
    return stringtofred(s, derefas<fred>(e.value));
}

void dumpvars(Handle table) {
    varentry* e = derefas<varentry>(table);
    int n = entrycount(table);
    for (int i = 0; i < n; ++i) {
        if (e[i].type <= -2) continue;
        if (e[i].name) DisposeHandle(e[i].name);
        killfred(e[i].value);
    }
    if (table) DisposeHandle(table);
}

int findprop(Handle list, SInt16* index, ConstStr255Param name) {
    struct upropentry {
        UInt32 key;
        Handle name;
        Handle value;
    };
    if (!deref(list)) return 0;
    UInt32 key;
    getkey(name, &key);
    const auto* e = derefas<upropentry>(list);
    int n = int(GetHandleSize(list) / Size(sizeof(upropentry)));
    for (int i = 0; i < n; ++i)
        if (e[i].key == key && samename(e[i].name, name + 1, name[0])) {
            *index = SInt16(i);
            return 1;
        }
    return 0;
}
