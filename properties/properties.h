// Property access: every property a script reads goes through `property`,
// every "set" statement through `comset`. Both pick the family's handler by
// the property token, from the getter and setter columns of the table of
// words (state/words.def): no text is looked up while a script runs.
//
// A getter takes the running level, the atoms at "the" or at the property
// word, the script text, the variable table, the count of atoms it used and
// the value it makes. A setter takes the same first four (the atoms at the
// word after "set") and the property token. Both answer 0, a script error
// number, or a negative interpreter status passed through.
#pragma once

#include "foundation/atom.h"
#include "foundation/fred.h"
#include "platform/mactypes.h"
#include "script/words.h"

struct hier;
struct objread;

// The value of the constant word (5001-5037) at the tokens; count 1.
[[nodiscard]] SInt16 constant(atom* tokens, SInt32* count, fred* value);
// The text of a constant word as a length-prefixed string; null for true,
// false, up and down, whose values are a boolean and a state.
const unsigned char* constanttext(SInt16 token);
// The value of the property reference at the tokens ("the" and the word, or
// the word and "of" ...). A positive error is posted at the statement.
[[nodiscard]] SInt16 property(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value);
// The value of a user property of an object ("the name of object").
[[nodiscard]] SInt16 userprop(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value);
// The "set" command; atoms at "set".
[[nodiscard]] SInt16 comset(hier* h, atom* tokens, const UInt8* text, Handle vars);
// True for a word that "the <word>" reads without an object: a global
// property, a property of the current window, or a part or text word that
// has a player-wide default. Written without "the" and without "of", such a
// word is read by its getter, which refuses it with 55.
bool globalword(UInt16 token);
// True for a property word whose getter refuses it with 55 when it is
// written without "the" and without "of": the words of globalword and every
// part or text word, whether or not the player keeps a default of it.
bool needsobjectorthe(UInt16 token);
// The value "the <word>" reads for a word of globalword: the short form of
// get.
[[nodiscard]] SInt16 globalvalue(UInt16 token, fred* value);

namespace props {

using getproc = SInt16 (*)(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value);
using setproc = SInt16 (*)(hier* h, atom* tokens, const UInt8* text, Handle vars, UInt16 word);

// The handlers of the property table, declared from its columns.
#define VELMORA_GETTER(name) [[nodiscard]] SInt16 name(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value);
#define VELMORA_SETTER(name) [[nodiscard]] SInt16 name(hier* h, atom* tokens, const UInt8* text, Handle vars, UInt16 word);
#define WORD(name, number, kind, spellings, command, commandflags, function, functionflags, getter, setter, ...) \
    WORDS_IFSET(getter, VELMORA_GETTER) WORDS_IFSET(setter, VELMORA_SETTER)
#include "state/words.def"
#undef WORD
#undef VELMORA_GETTER
#undef VELMORA_SETTER

// The current window's value of a window word (lockRecent the player's).
[[nodiscard]] SInt16 currentwindowvalue(UInt16 word, fred* value);

// The getter and setter of a token; null for a word that has none.
getproc gettertoken(UInt16 token);
setproc settertoken(UInt16 token);

// The shared front parse of an object setter: [the] word of object to.
// The count becomes the index of the first value atom. With keep 0 the
// reference is given back again; with keep 1 the caller owns it.
[[nodiscard]] SInt16 dofront(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, objread* ref, int keep);
// The getter front parse: [the] [form] word of object; the count covers
// the object. The form word (short, long, abbr) is skipped when formok.
[[nodiscard]] SInt16 getfront(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, objread* ref,
                int formok, UInt16* form);

// Reads a value and checks that the statement ends after it: the setter
// protocol's value step. On success the caller owns the value. With
// keywords the value names keywords (keywordexpression).
[[nodiscard]] SInt16 setvalue(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32 at, fred* value,
                              bool keywords = false);

// The setter protocol: the statement's form is checked without keeping the
// object, the value is read (19 when words follow it), then the object is
// parsed again and kept, so that a value that runs handlers cannot change
// what the reference holds. On success the caller owns both. With
// firstfront, the error of the first parse (0 when it passed) is told there.
[[nodiscard]] SInt16 setprotocol(hier* h, atom* tokens, const UInt8* text, Handle vars, fred* value, objread* ref,
                                 bool keywords = false, SInt16* firstfront = nullptr);

} // namespace props
