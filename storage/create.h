// Creation of projects, windows, backgrounds, cards and menus: the builders
// of their records with every default they start with, and the storage side
// of the "new" command (commands/syscom.h declares comnew and compact).
//
// IDs: a project's window and menu indexes hand out IDs from 100; a window
// hands out the IDs of its backgrounds and cards from one counter, also from
// 100, so a new project's first background is 100 and its first card 101.
//
// The builders take records from and give them to the record cache; every
// storage failure inside them is fatal (checkerr).
#pragma once

#include "platform/mactypes.h"

struct starfile;

// Adds a window after window number position of the project; lib is the
// window index (record 1), taken by the caller, who gives it back. Answers
// the new window's record id.
SInt32 newind(starfile* sf, Handle lib, SInt32 position);
// Adds a background and its first card after card position cardpos of the
// window (its record taken by the caller). Answers the background's record id.
SInt32 newback(starfile* sf, Handle wind, SInt32 windrec, SInt32 cardpos);
// Adds a card of the background after card position cardpos. The card takes
// backtext (the texts of the background's fields on it) and alts (its
// alternate data, may be null). Answers the card's record id.
SInt32 newcard(starfile* sf, Handle wind, SInt32 windrec, SInt32 cardpos, SInt32 backrec, SInt32 backid,
               Handle backtext, Handle alts);
// Adds a menu at the end of the project's menu index, not shown in the menu
// bar. Answers its record id.
SInt32 newmenu(starfile* sf, ConstStr255Param name);
// Creates a project file with its first window, background and card; an
// existing project file of the player at the place is replaced unless the
// player has it open. 0, or 44 when the file cannot be made (a folder, a
// foreign or locked file, or an open project is there, or the volume is
// nearly full).
SInt16 createproject(SInt16 vref, SInt32 dirid, ConstStr255Param name, bool hideextension);
// How the new-project save dialog shows the name extension: 0 as the system
// likes, 1 shown, 2 hidden ("new project show extension").
extern SInt16 extensionmode;
// Goes to the card after the current one, wrapping to the first.
SInt16 bumpcard();
