// Creation of projects, windows, backgrounds, cards and menus: the builders
// of their records with every default they start with, and the storage side
// of the "new" command (commands/syscom.h declares comnew and compact).
//
// IDs: a project's window and menu indexes hand out IDs from 100; a window
// hands out the IDs of its backgrounds and cards from one counter, also from
// 100, so a new project's first background is 100 and its first card 101.
//
// The builders take records from and give them to the record cache; each
// answers 0 or the first failure (memory short, a record that cannot be read
// or written), which goes back to the script. A builder that cannot enter
// its new record into the directory deletes the record again and leaves the
// directory's counts and IDs as they were.
#pragma once

#include "platform/mactypes.h"

struct starfile;

// Adds a window after window number position of the project; lib is the
// window index (record 1), taken by the caller, who gives it back. The new
// window's record id in id.
[[nodiscard]] OSErr newind(starfile* sf, Handle lib, SInt32 position, SInt32* id);
// Adds a background and its first card after card position cardpos of the
// window (its record taken by the caller). The background's record id in id.
[[nodiscard]] OSErr newback(starfile* sf, Handle wind, SInt32 windrec, SInt32 cardpos, SInt32* id);
// Adds a card of the background after card position cardpos. The card takes
// backtext (the texts of the background's fields on it) and alts (its
// alternate data, may be null), also when it fails. The card's record id in
// id (when given).
[[nodiscard]] OSErr newcard(starfile* sf, Handle wind, SInt32 windrec, SInt32 cardpos, SInt32 backrec, SInt32 backid,
                            Handle backtext, Handle alts, SInt32* id = nullptr);
// Adds a menu at the end of the project's menu index, not shown in the menu
// bar. Its record id in id (when given).
[[nodiscard]] OSErr newmenu(starfile* sf, ConstStr255Param name, SInt32* id = nullptr);
// Creates a project file with its first window, background and card; an
// existing project file of the player at the place is replaced unless the
// player has it open. 0, or 44 when the file cannot be made (a folder, a
// foreign or locked file, or an open project is there, or the volume is
// nearly full); another failure while writing it answers its status, and
// the half-made file is removed.
[[nodiscard]] SInt16 createproject(SInt16 vref, SInt32 dirid, ConstStr255Param name, bool hideextension);
// How the new-project save dialog shows the name extension: 0 as the system
// likes, 1 shown, 2 hidden ("new project show extension").
extern SInt16 extensionmode;
// Goes to the card after the current one, wrapping to the first.
[[nodiscard]] SInt16 bumpcard();
