#include "platform/scriptmanager.h"

namespace {

SInt32 fontforce = 0;

} // namespace

SInt32 GetScriptManagerVariable(SInt16 selector) { return selector == smFontForce ? fontforce : 0; }

OSErr SetScriptManagerVariable(SInt16 selector, SInt32 value) {
    if (selector != smFontForce) return -5;
    fontforce = value;
    return noErr;
}
