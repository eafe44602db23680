// The functions without argument: funzero reads their forms and options and
// answers the mouse, keyboard and clock words itself; the other families of
// words answer through the calls below.
#pragma once

#include "foundation/fred.h"
#include "platform/mactypes.h"
#include "platform/quickdraw.h"

struct atom;
struct hier;

// One call of a word without argument: the word's token, the option word met
// (0 for none), the ID flag ("id" of windows and menus, "long" of
// systemVersion), the long form of machine, and the display asked for by
// screenRect and screenLoc (null for the one holding the current window).
struct zerocall {
    int word = 0;
    int option = 0;
    bool idflag = false;
    bool longform = false;
    GDHandle device{};
};

// Selection, find and script-state words.
[[nodiscard]] SInt16 zeroscript(hier* path, Handle vars, const zerocall& call, fred* value);
// Windows, menus, projects and screens.
[[nodiscard]] SInt16 zerowindows(const zerocall& call, fred* value);
// The clipboard words written without a clipboard keyword.
[[nodiscard]] SInt16 zeroclipboard(const zerocall& call, fred* value);
// clipBoard( followed by a clipboard keyword: its own forms.
[[nodiscard]] SInt16 clipboardforms(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, fred* value);
// Environment and system words.
[[nodiscard]] SInt16 zeroenvironment(const zerocall& call, fred* value);
// Sound, speech and printing words.
[[nodiscard]] SInt16 zerosound(const zerocall& call, fred* value);
