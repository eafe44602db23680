// The settings of a field's live text record that follow its flags: read
// only, wrapping and tabs. Each lays the text out again where the change
// moves lines, and recomputes the field's scroll range.
#pragma once

#include "platform/mactypes.h"
#include "state/werec.h"

// The record's read-only feature.
void setfieldreadonly(WEReference we, bool on);
// Wrapping: with dontwrap the text breaks only at returns; turning it off
// puts the tab handling back when the field allows tabs.
void setfieldwrap(Handle partlist, SInt16 index, WEReference we, bool dontwrap, bool allowtabs, SInt16 tabsize);
// Tabs typed into the text: installed with the tab size, or removed.
void setfieldtabs(Handle partlist, SInt16 index, WEReference we, bool allowtabs, SInt16 tabsize);
// The record's tab size (0 the player-wide one), set without drawing; the
// text is laid out again.
void setfieldtabsize(Handle partlist, SInt16 index, WEReference we, SInt16 tabsize);
// Inline input for every field: the engine's input handlers installed (on)
// or removed.
void setinlinehandlers(bool on);
// Every live field record takes the player-wide tab size again.
void resetfieldtabs();
