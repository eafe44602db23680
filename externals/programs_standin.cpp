// Stand-in: the program lists of inter-application scripting replace this; the player lists itself alone.
#include "externals/programs.h"

#include "platform/memory.h"
#include "platform/standins.h"

#include <cstring>

Handle buildprograms() {
    VELMORA_STANDIN();
    static const char self[] = "Velmora Player\r";
    Handle h{};
    PtrToHand(self, &h, Size(std::strlen(self)));
    return h;
}
