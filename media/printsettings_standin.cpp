// Stand-in: the print settings of printing replace this file; every setting answers "not supported" (124).
#include "media/printing.h"
#include "platform/standins.h"

SInt16 setpapersize(const std::string&) {
    VELMORA_STANDIN();
    return 124;
}

SInt16 setprinter(const std::string&) {
    VELMORA_STANDIN();
    return 124;
}

SInt16 setprintcopies(SInt32) {
    VELMORA_STANDIN();
    return 124;
}

SInt16 setprintorientation(UInt16) {
    VELMORA_STANDIN();
    return 124;
}

SInt16 setprintrange(SInt32, SInt32) {
    VELMORA_STANDIN();
    return 124;
}
