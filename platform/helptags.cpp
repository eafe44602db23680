#include "platform/helptags.h"

#include "platform/controls.h"

namespace {

constexpr OSType helpcreator = FOUR_CHAR_CODE("help");
constexpr OSType helpproctag = FOUR_CHAR_CODE("proc");

struct helpstate {
    bool displayed = true;
    SInt32 delay = 1000;
};

helpstate& state() {
    static helpstate s;
    return s;
}

} // namespace

OSStatus HMInstallControlContentCallback(ControlRef control, HMControlContentProcPtr proc) {
    if (!control) return paramErr;
    if (!proc) {
        (void)RemoveControlProperty(control, helpcreator, helpproctag);
        return noErr;
    }
    return SetControlProperty(control, helpcreator, helpproctag, sizeof proc, &proc);
}

OSStatus HMGetControlContentCallback(ControlRef control, HMControlContentProcPtr* proc) {
    if (!proc) return paramErr;
    *proc = nullptr;
    UInt32 size = 0;
    HMControlContentProcPtr found = nullptr;
    if (GetControlProperty(control, helpcreator, helpproctag, sizeof found, &size, &found) == noErr &&
        size == sizeof found)
        *proc = found;
    return noErr;
}

OSStatus HMSetHelpTagsDisplayed(Boolean displayTags) {
    state().displayed = displayTags;
    return noErr;
}

Boolean HMAreHelpTagsDisplayed() { return state().displayed; }

OSStatus HMSetTagDelay(SInt32 milliseconds) {
    if (milliseconds < 0) return paramErr;
    state().delay = milliseconds;
    return noErr;
}

OSStatus HMGetTagDelay(SInt32* milliseconds) {
    if (!milliseconds) return paramErr;
    *milliseconds = state().delay;
    return noErr;
}
