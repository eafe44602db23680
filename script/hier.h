// The script hierarchy record and the script cache.
//
// A hier is one level of a message path and, at the same time, one entry of
// the script cache (mainglobals.hierlist, mainglobals.hiercount): the
// tokenized script of one object, keyed by its level kind and the object's
// long name. Every message path takes one use of each cache entry it holds
// for the time of its send; a using slot (a front or back script) holds one
// use for as long as the script is inserted. Holders copy the record by value
// and never own its handles: the handles belong to the cache entry.
#pragma once

#include "foundation/atom.h"
#include "platform/mactypes.h"

#include <cstdint>

struct usingslot;

struct hier {
    SInt32 kind;             // level kind (below); 0 in an empty using slot
    SInt32 uses;             // message paths and using slots holding this entry
    Handle script;           // the cache's own copy of the script text
    Handle atoms;            // the tokenized script
    Handle name;             // the object's long name; with kind, the cache key
    const UInt8* text;       // address of the text of script (atom offsets point into it)
    atom* tokens;            // address of the atom array of atoms
    UInt32 serial;           // use stamp taken when the entry was made; names it for release
    SInt32 stamp;            // use stamp of the last use; -1 condemned
    SInt32 firston;          // atom index of the first "on" handler name, -1 for none
    SInt32 firstfunc;        // atom index of the first "function" handler name, -1 for none
    usingslot* slot;         // in a path element or a using slot: the slot it mirrors
};

// Level kinds.
enum : SInt32 {
    hiernone = 0,
    hieritem = 1,     // menu item; also the run-handler level
    hierpart = 2,     // menu, or a button, field or graphic
    hiercard = 3,
    hierback = 4,
    hierwind = 5,
    hierproj = 6,
    hiershare = 7,    // the shared project: always the last level of a path
};

// A front or back script: a copy of the cache entry of the inserted
// object's script (its slot field naming the slot itself) and a stale flag
// set when that object's script changed.
struct usingslot {
    hier h;
    UInt16 stale;
};

// The sizes of the four lists of inserted scripts (the interpreter context's
// paths), filled with copies of emptyhier at start. A path copies them from
// slot 0 upwards.
constexpr int prehiercount = 6;
constexpr int posthiercount = 6;
constexpr int editprehiercount = 4;
constexpr int editposthiercount = 4;

// The empty level: kind 0, the empty script, no handlers, named "indirect".
// Not in the cache; fills every empty using slot.
extern hier emptyhier;

// Finds or makes the cache entry for (kind, name), takes one use of it and
// copies it into the destination, which is always filled. 0, or 37 when
// memory is short (the level then has no handlers).
[[nodiscard]] OSErr makehier(Handle script, SInt32 kind, Handle name, hier* destination);
// Evicts the least recently used idle entry: 1 when one went, else 0.
int cleanhier();
// The script of the object (kind, name; case ignored) changed: an idle entry
// goes, one in use is condemned and freed when its last use ends. Flags
// matching using slots stale when refreshInsertedScripts is on.
void markhier(SInt32 kind, Handle name);
// Gives back one use of every cache entry held by the path, from its first
// element through its shared-project level.
void dumphier(hier* path);
// Gives back the use of the cache entry with this serial (a using slot's).
void releasehierserial(UInt32 serial);
// Removes entry n from the list without releasing its handles.
void killhier(SInt16 n);
// Builds emptyhier and fills the using slots (start-up).
void inithiers();
// The background level of the current window; the shared-project level.
[[nodiscard]] OSErr buildback(hier* destination);
[[nodiscard]] OSErr buildhome(hier* destination);
// Unscrambles the body of a secured script in place (form 0 or 1).
void codescript(Handle script, SInt16 form);

// The cache entry at index n (0-based) of mainglobals.hierlist, or null.
hier* hierentry(SInt16 n);
