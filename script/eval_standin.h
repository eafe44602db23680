// Stand-in: the expression evaluator (script/eval.h) replaces this header and its .cpp.
// The least evaluator the chunk, putting and command code need: literals,
// constants, variables, chunks, the message box, parentheses, unary minus,
// built-in function calls and the common two-operand operators applied left
// to right (no binding levels).
#pragma once

#include "foundation/fred.h"
#include "platform/mactypes.h"

struct atom;
struct hier;

// Evaluates the whole expression at the tokens into an owned value; count =
// tokens used; 3 when there is nothing to evaluate.
SInt16 expression(hier* path, atom* tokens, Handle text, Handle vars, SInt32* count, fred* value);
// Evaluates one operand; 16 for a word that is no value.
SInt16 factor(hier* path, atom* tokens, Handle text, Handle vars, SInt32* count, fred* value);
// a op b with numbers or variables and + - * /: 0 and count + 3, else 1 (not handled).
SInt16 miniexpression(hier* path, atom* tokens, Handle text, Handle vars, SInt32* count, fred* value);
