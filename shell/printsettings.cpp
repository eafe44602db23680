/*
 * The token picks one setter in printing, and the status it gives leaves through a single mask.
 */
#include "shell/printsettings.h"

#include "foundation/prefvalues.h"
#include "media/printing.h"
#include "script/tokens.h"

SInt16 applyprintsetting(UInt16 word, const std::string& text, SInt32 a, SInt32 b) {
    SInt16 status = 0;
    switch (word) {
    case tkpapersize: status = setpapersize(text); break;
    case tkprinter: status = setprinter(text); break;
    case tkprintcopies: status = setprintcopies(a); break;
    case tkprintorientation: status = setprintorientation(UInt16(a)); break;
    case tkprintrange: status = setprintrange(a, b); break;
    // A word outside these five sets nothing and answers 0, as a success does.
    default: return 0;
    }
    return maskBadOSVersionErr(status);
}
