// What opening windows and going between cards share: sending the messages
// of the open and close sequences, loading a card and its background into
// the working window record, and the window's size rules of a background.
#pragma once

#include "platform/mactypes.h"
#include "platform/windows.h"
#include "state/windloc.h"
#include "storage/records.h"

struct starfile;

// Sends the message to the current card of the window (mode 0: not while
// messages are locked; 2: always); the handlers' status.
[[nodiscard]] SInt16 sendcard(const char* message, WindowRef window, SInt16 mode = 0);
// The current window's use stamp changed since stamp: a handler went elsewhere.
bool movedsince(UInt32 stamp);

// Takes the record of the card in the directory entry into the location
// (record, part list and, with colour, colour table); 0, or the record
// cache's error with the location unchanged (105 for a damaged record).
[[nodiscard]] OSErr loadcard(windloc& location, const word& entry);
[[nodiscard]] OSErr loadback(windloc& location, const word& entry);
// Whether the records a go to card position cardpos of window number windnum
// of the project would take can be read (the window's, the card's and the
// background's): 0, or the error of the first that cannot, before anything
// leaves its card. Every record taken is given back.
[[nodiscard]] SInt16 checkarrival(starfile* project, SInt32 windnum, SInt32 cardpos);
// The first card position of window number windnum that a window can arrive
// at (checkarrival), passing over cards that cannot be shown because a record
// they need cannot be read (a damaged record, a disk that failed): 0 and the
// position in *cardpos; else the error of the first card (or of the window),
// also when another error (memory ran short) stops the search.
[[nodiscard]] SInt16 firstarrival(starfile* project, SInt32 windnum, SInt32* cardpos);
// Gives the location's colour tables back.
void dropcardclut(windloc& location);
void dropbackclut(windloc& location);
// Puts the card's background field texts and extras into the background's parts.
void putbacktexts(const windloc& location);
// A new card is shown in browse mode without background editing or
// invisible parts shown (the tool is left alone unless asked).
void freshcard(windloc& location, bool browse);
// A new use stamp for the window; a new window or new contents take it as
// its card stamp too.
void stamp(windloc& location, bool newcontents);
// Whether memory for three times the entry's recorded size is missing.
bool shortofmemory(const word& entry);
// The window's minimum size (user property "minimumSize" of the background,
// else of the window) and the limit to the background's size, applied to the
// window record's rectangle and the window.
void applysizerules(windloc& location);
// The size a "minimumSize" or "maximumSize" text gives (the background's
// property first, then the window's): width in h, height in v; false (0, 0)
// when neither has one that reads as two numbers, width first.
bool windowsizeproperty(const windloc& location, ConstStr255Param name, Point* size);
// The same reading of one text.
bool readsizetext(const UInt8* text, Size length, Point* size);
// Empties the project's unused cached records and the picture cache.
void purgeproject(starfile* project);
// Hides and disposes of a card window with its controls and sheet.
void disposecardwindow(windloc& location);
// The card position of a destination that named "this card".
SInt32 thiscard(SInt32 cardpos, SInt32 current);
// Closes the paint session and puts away the edited graphic text, redrawing
// the current window when either was open; the paint session's error.
[[nodiscard]] SInt16 putawaymodes();
// Takes the window record of the window index entry into the location, as
// window number windnum at the card position; 0, or the record cache's
// error with the location unchanged.
[[nodiscard]] OSErr takewindow(windloc& location, starfile* project, SInt32 windnum, const book& entry, SInt32 cardpos);

// Before a window leaves its card: enters the card into its directory entry
// (updateword), writes what changed of its card, background and window
// records and commits the project. 0, or the error of the write that failed
// (107 for a full disk, 105 for one that failed), the records still changed
// in memory: the window stays on its card, and nothing it changed is lost.
[[nodiscard]] SInt16 writeleaving(const windloc& location);

// What a window left when it changed card in place.
struct leftcard {
    starfile* project = nullptr;
    SInt32 card = 0, back = 0; // the records of the card and background left
    bool sameback = false;     // the new card shares the background
};
// Changes the location's card in place to the card at cardpos: the left
// card is written (writeleaving), the new card (and its background when it
// differs) loaded with its background texts. 0; 37 with nothing changed
// when memory for the card is short; the record cache's error (105 for a
// damaged record) with nothing changed when the card or its background
// cannot be read, or when what the card left changed cannot be written.
[[nodiscard]] SInt16 changecardrecords(windloc& location, SInt32 cardpos, leftcard* left);
// Gives the records of the card left back to the project's cache, flushes
// the project and empties its unused records (a write that fails, of what a
// handler changed since writeleaving, is noted: the card has been left).
void putleftcard(const leftcard& left);
