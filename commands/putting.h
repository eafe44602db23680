// Putting values into containers, and the small statement helpers that turn
// tokens into a keyword, a comma-joined text or a colour.
//
// pututil writes a value into, before or after a container that destination
// (script/chunks.h) has resolved: a variable, the message box, the selection
// of the field being edited, a field, or a chunk of any of them.
#pragma once

#include <vector>

#include "foundation/fred.h"
#include "foundation/tokens.h"
#include "platform/mactypes.h"

struct atom;
struct hier;
struct objread;

// Prepositions (token numbers).
enum : UInt16 { putafter = tkafter, putbefore = tkbefore, putinto = tkinto };

// Largest text an unstyled field reaches through a put.
constexpr SInt32 fieldtextlimit = 600000000;
// Bytes of new text a put may write over `replaced` bytes of an unstyled
// field whose packed text (run count, text, tail) is `stored` bytes long.
SInt64 unstyledfieldroom(SInt64 stored, SInt64 replaced);

// Writes the value into the container. Releases the value and the
// container's value on every path but a memory failure before anything was
// written (37), where the container's value is left alone.
[[nodiscard]] SInt16 pututil(objread* r, fred* value, UInt16 preposition);
// Tells the current card that the message box's text changed ("putMessage",
// mode as cardsend's), also when no window shows that card: a handler of a
// part just made on another card runs with that card current.
[[nodiscard]] SInt16 sendputmessage(SInt16 mode);
// Gives back a container that destination resolved and that nothing was put
// into: a field's reference and the container's value.
void releasecontainer(objread* r);
// What pututil does with a whole variable, for callers that hold the
// variable's own fred (heldfred of its value handle, variables.h) instead of
// a resolved container: the value goes into, before or after the variable's
// value. Releases the value; 37 for a null variable.
[[nodiscard]] SInt16 putvariable(fred* variable, fred* value, UInt16 preposition);

// The keyword a word of a statement stands for: a property, constant, name
// form or other word is taken as it is (count 1); anything else is evaluated
// and its text looked up. 4 when that fails or names no keyword.
SInt16 getoken(hier* path, atom* tokens, const UInt8* text, Handle vars, SInt32* count);
// Expressions separated by commas, their texts joined by commas into a new
// handle (null on an error); count includes the commas. With keywords each
// item names keywords (keywordexpression).
[[nodiscard]] SInt16 listonewh(hier* path, atom* tokens, const UInt8* text, Handle vars, SInt32* count, Handle* out,
                               bool keywords = false);
// The same list as a new owned text value (empty on an error).
[[nodiscard]] SInt16 listonewfred(hier* path, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* out);
// A copy of the atoms up to the first "and" outside parentheses (or the end
// of the statement), ended by an end of line: a value read from it stops
// before the "and" that joins it to the next clause.
std::vector<atom> cutatand(const atom* tokens);
// A colour written as three values from 0 to 255: 2 without exactly three,
// 39 without a comma between them, 209 for a value out of range. Each
// component is max(value x 256 - 1, 0).
[[nodiscard]] SInt16 getRGBColor(hier* path, atom* tokens, const UInt8* text, Handle vars, SInt32* count, RGBColor* out);
