// Object references: the words of a script that name an object ("card
// button 3", "field 2 of card 2 of window 1", "item 4 of menu 2", "me")
// resolved to the records that reach it.
//
// readobj parses and resolves a reference into an objread; the records it
// needed are taken from the record cache and project files may be opened
// for it. Whoever got a reference from readobj (or scanobj) gives it back
// exactly once with writeobj (or safewriteobj), which returns the records
// and closes project files that nothing uses any more. A reference whose
// read failed holds nothing.
//
// The parsers share the expression evaluator's arguments: the hier of the
// running level (may be null), the first token, the script text the tokens
// point into, the variable table (may be null), the tokens used (a leading
// "the" included) and the result. Results are 0 or a script error number.
#pragma once

#include "foundation/atom.h"
#include "foundation/fred.h"
#include "platform/mactypes.h"
#include "state/menuline.h"
#include "state/windloc.h"

struct hier;

// The parsed selector of one level of a reference: a part, a field object, a
// menu item, or one level of a go destination or menu location.
struct formpart {
    SInt16 kind;      // a selector kind below; in a project level the located file's volume (0 not yet)
    SInt32 value;     // the number (selnumber; thisvalue for "this") or the ID (selid)
    Handle name;      // selname: the name; project level: the file name or path. Owned; null when empty
    UInt32 directory; // project level only: the folder ID of the located file
};

enum : SInt16 {
    selnone = 0,   // none given: the current one
    sellast = 1,
    selmiddle = 2,
    selany = 3,
    selprev = 4,
    selnext = 5,
    selnumber = 6,
    selid = 7,
    selname = 8,
};
constexpr SInt32 thisvalue = -99;

// What a resolved reference took and must give back (objread.held).
enum : UInt16 {
    heldcard = 1,    // the card and background records (and their colour tables)
    heldwindow = 2,  // the window record, the head record and the window index
    heldmenu = 4,    // the menu record and the menu index
};

// A resolved object reference. The caller clears it before use; it owns no
// handle of its own.
struct objread {
    UInt16 kind;        // 0 none, 1 menu item, 2 menu, 3 part, 4 card, 5 background, 6 window,
                        // 8 project, 9 shared script, 10 the application, 11 field object
    menuline menu;      // kinds 1 and 2: the menu's entry
    SInt16 itemindex;   // kind 1: 0-based item; kind 11: object index
    UInt16 barflag;     // kinds 1, 2: the menu belongs to the menu bar; kind 11: found
    windloc location;   // the card the reference reaches
    SInt16 partindex;   // 0-based index in the part list
    UInt32 partowner;   // record id of the card or background owning the part list
    Handle partlist;    // the owner's part list
    // Container fields, filled by the chunk and container code and read by
    // the writing commands.
    SInt16 contkind;    // 0 field, 1 variable, 2 message box, 3 selection
    UInt16 chunkflag;   // 1 when a chunk of the container is the target
    UInt32 start;       // target range, byte offsets into the container's text
    UInt32 end;
    fred contvalue;     // a variable's working copy, or the container's borrowed text
    SInt32 addlines;    // line delimiters missing before the target line
    SInt32 additems;    // item delimiters missing before the target item
    SInt32 delcount;    // delimiters following the range (see the chunk code)
    UInt16 held;        // what the reference took (held... above); writeobj gives back exactly that
};

enum : UInt16 {
    objnone = 0, objitem = 1, objmenu = 2, objpart = 3, objcard = 4, objback = 5, objwind = 6,
    objproj = 8, objshare = 9, objapp = 10, objiota = 11,
};

// A reference to the part at a 0-based index of the card's or the
// background's part list of the location (whichever list it is).
objread partobjread(const windloc& where, Handle parts, SInt16 index);

// Parses and resolves the reference at the tokens. With a null ref it only
// parses and validates (records taken on the way are given back). The count
// covers the tokens parsed also when the reference names nothing.
[[nodiscard]] SInt16 readobj(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, objread* ref);
// As readobj, and also "me", "recent card" and an expression whose value is
// the text of a reference; the message box gives 59.
[[nodiscard]] SInt16 scanobj(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, objread* ref);
// The kind readobj would give, without reading anything; skippedthe (may be
// null) is 1 when a leading "the" was passed over.
UInt16 whichobj(const atom* tokens, UInt16* skippedthe);
// Gives back everything the reference took.
void writeobj(objread* ref);
// The release used after running a function in the object's context: the
// stamps and card position are those the caller took from the reference
// before. Records are always given back; the background texts of an open
// window on another card are reloaded only while it still shows the card it
// showed then.
void safewriteobj(objread* ref, UInt32 windstamp, UInt32 cardstamp, SInt32 cardpos);
// Reads the reference and answers the field's text as a new owned value.
[[nodiscard]] SInt16 sourceobject(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value);
// The plain text of a packed field text as a new owned value.
[[nodiscard]] SInt16 datatotext(Handle packed, fred* value);
// The source text of the tokens up to the end of the statement: as a
// length-prefixed string (14 when longer than 254), or into a new handle.
[[nodiscard]] SInt16 grabstring(const atom* tokens, const UInt8* text, SInt32* count, StringPtr out);
[[nodiscard]] SInt16 grabytes(const atom* tokens, const UInt8* text, SInt32* count, Handle* out);

// The balance of references and of the records they take: every successful
// readobj with a record counts one read, every writeobj or safewriteobj of a
// resolved reference one write; every record the reference code takes from
// the cache one take, every one it gives back one give. A finished script
// leaves reads == writes and takes == gives.
struct objbalance {
    SInt64 reads, writes, takes, gives;
};
objbalance objreadbalance();
