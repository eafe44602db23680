// The field objects of a field as lines of text (the describe function's
// inventory of a field).
#pragma once

#include "script/objread.h"

#include <string>

// How each line gives an object: type, number, name, ID (plain); type,
// number, ID, name (ids); "type id ID" (list).
enum class objectform { plain, ids, list };

// Appends one line per field object ('Iota' or 'iota') of a rectangle or
// scrolling field, in chain order, each ending in a return; a text or
// image link adds its target (and a text link its display text). The
// record read is the field open for editing, the part's live record, or one
// made from the stored text for the listing. Nothing for other parts.
void fieldobjectlines(const objread& ref, objectform form, std::string* out);
