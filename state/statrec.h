// The settings record: resource 'STAT' 0 of the application, eighteen 16-bit
// words stored big-endian. Start-up copies it into a cleared 36-byte handle in
// host byte order (mainglobals.stat), where everyone reads it for the rest of
// the run.
#pragma once

#include "platform/mactypes.h"

struct statrec {
    SInt16 word[18];
};
static_assert(sizeof(statrec) == 36);

// What each word of statrec holds.
enum statword : int {
    statStandalone = 0,    // non-zero in a standalone build with a start project
    statIntlText = 1,      // non-zero: characters and words count multi-byte glyphs
    statScriptFont = 2,    // font number of a new script's editor settings
    statScriptSize = 3,    // font size of a new script's editor settings
    statScriptSetting = 4, // third editor setting of a new script
    statUnused5 = 5,
    statButtonFont =
        6, // font of button titles, clipboard text pictures, dialog items; default textFont
    statUnused7 = 7,
    statBufferDepth = 8, // pixel depth of the offscreen buffer; 0 = the main screen's
    statBufferWidth =
        9, // width instead of the screen's for the buffer and the widest window; 0 = the screen's
    statBufferHeight = 10, // the same for the height
    statAllowTSM = 11,     // initial allowTextServices when inline input exists
    statLimitWindows = 12, // 0: windows are not limited to the screen (dontLimitWindows)
    statOpenResForks = 13, // non-zero: project resource forks are opened
    statFlag14 = 14,       // non-zero sets mainglobals.statflag1782
    statWord15 = 15,       // a number 9..16 that a global property reports
    statClipPrint = 16,    // read when the clipboard picture is printed
    statSerial = 17,       // read by the serial-port and modem-dialing code
};

// Sizes of the resource: the full record and the older short form, which holds
// words 0 to 10 only.
inline constexpr int kStatSize = 36;
inline constexpr int kStatShortSize = 22;

// The built-in settings: every word when the resource is missing or has an
// unknown size, and words 11 to 17 of the short form.
inline constexpr statrec kStatDefaults = {
    {0, 0, 4, 9, 2, 4, 3, 22, 0, 0, 0, 0, 0, 0, 256, 9, 0, 0}};

// Word 0 of a standalone build, and the range word 15 is clamped into.
inline constexpr SInt16 kStatStandaloneYes = 256;
inline constexpr SInt16 kStatWord15Min = 9;
inline constexpr SInt16 kStatWord15Max = 16;
