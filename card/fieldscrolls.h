// The scroll range of a text field and the placing of its live text record
// at a scroll.
#pragma once

#include "platform/mactypes.h"
#include "storage/records.h"

struct objread;

// The largest scroll of the scrolling field the reference names: its text's
// height less the visible height inside its margins, at least 0. The open
// field's record, else the field's live one, else a record made from its
// stored text for the purpose. false when no record can be made.
bool fieldmaxscroll(const objread* ref, const spot* part, SInt32* maximum);
// Moves the live record's text so that scroll pixels lie above the view's
// top margin, and draws it again. Nothing without a live record.
void placefieldtext(const objread* ref, const spot* part, SInt32 scroll);
