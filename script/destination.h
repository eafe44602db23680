// Go destinations and menu locations: a card reached through a project, a
// window, a background and a card ("card 3 of background 2 of window 2 of
// project Archive", "next card", "last card of this background"), and a menu
// of a project. The parsed form is a `form` (four levels) or a `tray` (two);
// resolving it finds the project (opening its file when it is not open yet),
// the window number and the card position, or the menu number.
//
// Numbering: windows and menus by their position in the project's index,
// cards by their position in the window's card order, backgrounds by their
// first use along the cards. IDs and names select the first match; names
// compare by name key first, then ignoring case. Results are 0 or a script
// error number: 2 syntax, 37 memory, 51 no such card, 53 the window has no
// cards, 60 no such background, 61 no such window, 62 the project file was
// not found, 63 no such menu; the file checks give their message numbers.
#pragma once

#include "foundation/atom.h"
#include "platform/mactypes.h"
#include "script/objread.h"

struct hier;
struct starfile;

struct form {
    formpart card;
    formpart back;
    formpart wind;
    formpart proj;
};

struct tray {
    formpart menu;
    formpart proj;
};

// Level kinds of viewcard and viewmenu.
enum : UInt16 {
    levelnone = 0,
    levelitem = 1,
    levelmenu = 2,
    levelcard = 4,
    levelback = 5,
    levelwind = 6,
};

// At start, the tokens begin with the level itself; otherwise they must begin
// with "of" or "in", which is consumed (without it: no level, count 0).
[[nodiscard]] SInt16 viewcard(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, UInt16* level,
                formpart* selector, UInt16 atstart);
[[nodiscard]] SInt16 viewstack(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, formpart* selector);
// On an error the partial form is left for the caller to dispose.
[[nodiscard]] SInt16 buildform(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, form* destination,
                 UInt16 atstart);
// Resolves a destination to a project, a card position (thisvalue for this
// card) and a window number. A project opened here stays open on success.
[[nodiscard]] SInt16 formtonums(form* destination, starfile** project, SInt32* cardpos, SInt32* windnum, UInt16 asshared);
// Parses and resolves a destination into the reference's location (ref may
// be null: parse and validate only).
[[nodiscard]] SInt16 lowcard(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, objread* ref, UInt16 atstart);
// The record id of the n-th background by first use.
[[nodiscard]] SInt16 backnumtoid(starfile* project, Handle window, SInt32 n, UInt32* backrec);
// Finds the project of a project level among the open ones, locating its file
// when needed (the level then holds its volume, folder and file name).
[[nodiscard]] SInt16 hasfile(formpart* level, UInt16* found, starfile** project);
// The open project of the file with this volume, folder and name (the name
// compared ignoring case); null when it is not open.
starfile* openbyidentity(SInt16 vref, SInt32 dirid, ConstStr255Param name);

[[nodiscard]] SInt16 viewmenu(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, UInt16* kind,
                formpart* selector, UInt16 atstart);
[[nodiscard]] SInt16 buildtray(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, tray* location,
                 UInt16 atstart);
[[nodiscard]] SInt16 traytonums(tray* location, starfile** project, SInt32* menunumber);
// Parses and resolves a menu reference into the reference's menu fields.
[[nodiscard]] SInt16 lowmenu(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, objread* ref, UInt16 atstart);
