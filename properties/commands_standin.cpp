// Stand-in: the property functions replace this; the set command's stand-in is in properties_standin.cpp.
#include "commands/sysfun.h"
#include "commands/sysfun_standin.h"
#include "platform/standins.h"

SInt16 funcommon(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    VELMORA_STANDIN();
    return funstandin(path, atoms, text, vars, count, value);
}
