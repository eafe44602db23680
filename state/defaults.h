// The defaults of the global properties, from the columns global, default and
// resets of the table of words (state/words.def).
#pragma once

// The start values of mainglobals (initmainglobaldefaults): every property
// that resets initially, at start-up or on each pass.
void setinitialdefaults();
// Every property that resets at start-up or on each pass (initparameters).
void setstartdefaults();
// The properties that reset on every pass of the event loop (lockMessages,
// lockRecent, dragSpeed, remapColor).
void setpassdefaults();
// The paint properties (lowreset): the pen, patterns, colours and paint text;
// the paint text font, which comes from the settings, is set by lowreset.
void setpaintdefaults();
