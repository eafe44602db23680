// The window classes: which kinds of window a class code names (card
// windows, palettes, externals' windows, the message box ...), as scripts
// and external code ask of a window.
#pragma once

#include "platform/mactypes.h"
#include "platform/windows.h"

// Non-zero when the window is valid and its kind fits the class code (the
// classes below).
int windowkind(WindowRef window, SInt16 classcode);

// Window classes of windowkind.
enum : SInt16 {
    classcardormessage = 100,
    classdocumentcard = 101,
    classpalettecard = 102,
    classexternal = 103,
    classdocumentlayer = 106,
    classfloating = 107,
    classforeign = 108,
    classplayer = 109,
    classmessagebox = 110,
    classbackdrop = 111,
    classtooltip = 112,
    classresourcedialog = 120,
    classdisplay = 131,
};
