// The card history: the recent list (every card shown, newest first), the
// forth list (cards left by going back, so that going forth returns to them)
// and the push list of the push and pop commands.
//
// A list is a handle of entries, each an unsigned 16-bit length (native
// order) and that many bytes of text, newest first, with no terminator. An
// entry is the long description of a card ("card ID 101 of window ID 100 of
// project "/path/name.vl45""), which the go-destination parser resolves back
// to the card. The lists live for the run (mainglobals.recent, forthcards,
// pushed) and are never saved.
#pragma once

#include "foundation/atom.h"
#include "platform/mactypes.h"

struct hier;
struct form;

// Lists over this many bytes lose their oldest entry before each insertion.
constexpr Size historylimit = 10000;

// Inserts a copy of the text at the front; a text over 65535 bytes is ignored.
void handinsert(Handle list, Handle text);
// Removes the first entry and gives its text in a new handle. An empty list,
// or one whose first entry runs past its end, is emptied and gives null.
void handcut(Handle list, Handle* out);
// Drops the oldest entry when the list is over historylimit.
void limitlist(Handle list);

// Adds the current card to the recent list, unless lockRecent is set (the
// global or the window's flag) or the card is the newest entry already.
void addrecent();
// The recent-card reference: a new handle with the newest entry's text;
// null when the list holds fewer than two entries or is damaged.
void getrecent(Handle* out);
// Fill the destination of going back (through the recent list, keeping the
// card left in the forth list) and of going forth; 0 with an empty
// destination when there is nowhere to go, else the status of parsing it.
[[nodiscard]] SInt16 backcard(hier* h, Handle vars, form* destination);
[[nodiscard]] SInt16 forthcard(hier* h, Handle vars, form* destination);

// push [recent] card | push object: puts a card description on the push
// list. pop card [into|before|after container]: takes the newest one and goes
// there or puts it into the container.
[[nodiscard]] SInt16 compush(hier* h, atom* tokens, const UInt8* text, Handle vars);
[[nodiscard]] SInt16 compop(hier* h, atom* tokens, const UInt8* text, Handle vars);
