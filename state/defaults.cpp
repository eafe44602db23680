// The defaults of the global properties, from the table of words.
#include "state/defaults.h"

#include "state/mainglobals.h"

// Each function takes the rows whose resets column names it; a row without a
// global field or without a reset takes none.
#define WORD(name, number, kind, spellings, command, commandflags, function, functionflags, getter, setter, field, value, resets) \
    RESET_##resets(field, value)
#define RESET_(field, value)

void setinitialdefaults() {
    mainglobalsrec& g = mainglobals;
#define RESET_initial(field, value) g.field = value;
#define RESET_startup(field, value) g.field = value;
#define RESET_pass(field, value) g.field = value;
#define RESET_paint(field, value)
#include "state/words.def"
#undef RESET_initial
#undef RESET_startup
#undef RESET_pass
#undef RESET_paint
}

void setstartdefaults() {
    mainglobalsrec& g = mainglobals;
#define RESET_initial(field, value)
#define RESET_startup(field, value) g.field = value;
#define RESET_pass(field, value) g.field = value;
#define RESET_paint(field, value)
#include "state/words.def"
#undef RESET_initial
#undef RESET_startup
#undef RESET_pass
#undef RESET_paint
}

void setpassdefaults() {
    mainglobalsrec& g = mainglobals;
#define RESET_initial(field, value)
#define RESET_startup(field, value)
#define RESET_pass(field, value) g.field = value;
#define RESET_paint(field, value)
#include "state/words.def"
#undef RESET_initial
#undef RESET_startup
#undef RESET_pass
#undef RESET_paint
}

void setpaintdefaults() {
    mainglobalsrec& g = mainglobals;
#define RESET_initial(field, value)
#define RESET_startup(field, value)
#define RESET_pass(field, value)
#define RESET_paint(field, value) g.field = value;
#include "state/words.def"
#undef RESET_initial
#undef RESET_startup
#undef RESET_pass
#undef RESET_paint
}

#undef RESET_
#undef WORD
