// Making a field part's styled-text record the current one
// (mainglobals.fieldwe) before its text is read or changed.
#pragma once

struct spot;

// The part's own live record (rectangle and scrolling fields) becomes
// current; otherwise a record is built from its stored text. The caller
// writes the part back.
void loadfield(spot* part);
