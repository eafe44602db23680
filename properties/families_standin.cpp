// Stand-in: the property families that act on what they set (flags, part, style, window, text style, picture, scroll, colour table, field text and ruler properties) and the object getters not written yet answer 43 until their code replaces them; a part word without "of" already reaches the global defaults.
#include "foundation/errors.h"
#include "platform/standins.h"
#include "properties/globals.h"
#include "properties/properties.h"
#include "script/tokens.h"
#include "foundation/convert.h"
#include "platform/memory.h"
#include "shell/mainglobals.h"

namespace props {

#define VELMORA_NOGET(name)                                                                        \
    SInt16 name(hier*, atom*, const UInt8*, Handle, SInt32*, fred*) {                              \
        VELMORA_STANDIN();                                                                         \
        return errnoproperty;                                                                      \
    }
#define VELMORA_NOSET(name)                                                                        \
    SInt16 name(hier*, atom*, const UInt8*, Handle, UInt16) {                                      \
        VELMORA_STANDIN();                                                                         \
        return errnoproperty;                                                                      \
    }

VELMORA_NOGET(propclut)
VELMORA_NOSET(setclut)

#undef VELMORA_NOGET
#undef VELMORA_NOSET

} // namespace props
