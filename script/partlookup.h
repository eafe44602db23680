// Finding parts (buttons, fields, graphics) in a part list and the objects
// embedded in a field's text.
//
// Parts are counted within their class in layer order ("field 2" is the
// second field whatever lies between); the class "part" counts every entry.
// Field objects are counted among the embedded objects that are field
// objects, but the index found is the object's position among all embedded
// objects. Results are 0 or a script error number: 11 no such part, 225 no
// such field object.
#pragma once

#include "foundation/atom.h"
#include "platform/mactypes.h"
#include "script/objread.h"

struct hier;

// Part classes; partany is the word "part".
enum : UInt16 {
    partgraphic = 0,
    partbutton = 1,
    partfield = 2,
    partany = 4,
    partunknown = 65535,
};

// The selector after a level's noun: "id" and an integer (13 when it is not
// one), or an operand whose text is an integer (by number) or anything else
// (by name; no name handle for an empty text).
[[nodiscard]] SInt16 viewselector(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, formpart* selector);

// Parses a part level ([ordinal] [card|background] class selector) into its
// owner (objcard or objback), class and selector; 2 when there is no class
// word. Without an owner word fields belong to the background, other parts
// to the card.
[[nodiscard]] SInt16 viewspot(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, UInt16* owner, UInt16* cls,
                formpart* selector);
// The index of the part the selector names; selectors that name nothing
// (none, previous, next) leave the index and answer 0.
[[nodiscard]] SInt16 getspotoff(Handle list, UInt16 cls, const formpart* selector, SInt16* index);
[[nodiscard]] SInt16 getspotbynum(Handle list, UInt16 cls, SInt32 n, SInt16* index);
[[nodiscard]] SInt16 getspotbyid(Handle list, UInt16 cls, UInt32 id, SInt16* index);
[[nodiscard]] SInt16 getspotbyname(Handle list, UInt16 cls, ConstStr255Param name, SInt16* index);
[[nodiscard]] SInt16 getlastspotoff(Handle list, UInt16 cls, SInt32 entries, SInt16* index);
SInt32 countspots(Handle list, UInt16 cls);

// Parses "object" ["id"] selector; 2 when the first word is not "object".
[[nodiscard]] SInt16 viewiota(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, formpart* selector);
// The index of the field object the selector names in the field the
// reference names.
[[nodiscard]] SInt16 getiotaoff(const objread* ref, const formpart* selector, SInt16* index);
[[nodiscard]] SInt16 getiotabynum(const objread* ref, SInt32 n, SInt16* index);
[[nodiscard]] SInt16 getiotabyid(const objread* ref, UInt32 id, SInt16* index);
[[nodiscard]] SInt16 getiotabyname(const objread* ref, ConstStr255Param name, SInt16* index);
SInt32 countiotas(const objread* ref);
// The 1-based number, among the field objects of its field, of the field
// object the reference names; 0 when it names none.
SInt32 iotanumber(const objread* ref);
// The ID and name of the embedded object at index (0-based among all
// embedded objects) of the field the reference names; false when it is not
// a field object or there is none.
bool iotaat(const objread* ref, SInt32 index, UInt32* id, StringPtr name);
