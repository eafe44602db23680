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

VELMORA_NOSET(spotgrcproc)
VELMORA_NOSET(spotfldproc)
VELMORA_NOGET(propsize)
VELMORA_NOSET(sethesize)
VELMORA_NOGET(propclut)
VELMORA_NOSET(setclut)
VELMORA_NOGET(proptitle)
VELMORA_NOSET(setitle)
VELMORA_NOGET(proprtf)
VELMORA_NOSET(setrtftext)
VELMORA_NOSET(setpicturedata)
VELMORA_NOSET(setpictureinfo)
VELMORA_NOSET(setrulerinfo)
VELMORA_NOSET(setextdata)
VELMORA_NOSET(setfieldtext)
VELMORA_NOGET(propstyle)
VELMORA_NOSET(setstyle)

// Window words: only editBackground of the current window so far.
SInt16 propwind(hier*, atom* tokens, const UInt8*, Handle, SInt32* count, fred* value) {
    VELMORA_STANDIN();
    const SInt32 at = tokens[0].token == tkthe ? 1 : 0;
    if (tokens[at].token != tkeditbackground || tokens[at + 1].token == tkof) return errnoproperty;
    *count = at + 1;
    return booltonewfred(UInt16(mainglobals.curwind.editback ? 1 : 0), value);
}

SInt16 setwind(hier* h, atom* tokens, const UInt8* text, Handle vars, UInt16 word) {
    VELMORA_STANDIN();
    const SInt32 at = tokens[0].token == tkthe ? 1 : 0;
    if (word != tkeditbackground || tokens[at + 1].token != tkto) return errnoproperty;
    fred value{};
    if (SInt16 err = setvalue(h, tokens, text, vars, at + 2, &value)) return err;
    UInt16 flag = 0;
    const SInt16 err = fredtobool(&value, &flag);
    disposfred(&value);
    if (err) return err;
    // New parts go to the background of the current window.
    mainglobals.curwind.editback = SInt16(flag);
    windloc* list = mainglobals.windlist ? derefas<windloc>(mainglobals.windlist) : nullptr;
    for (SInt16 i = 0; list && i < mainglobals.windcount; ++i)
        if (list[i].window == mainglobals.curwind.window) list[i].editback = SInt16(flag);
    return 0;
}

#undef VELMORA_NOGET
#undef VELMORA_NOSET

} // namespace props
