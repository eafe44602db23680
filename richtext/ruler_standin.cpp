// Stand-in: the rich text ruler control replaces this; it only frames its bounds (no indents, tabs).
#include "richtext/ruler.h"

#include "platform/controls.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/standins.h"

#include <cstring>

namespace {

// Keeps one data record per control in a handle, whose id is stored as a property of the control.
// The control procedure routes the set, get and dispose messages to helpers that replace, copy out
// or free that record. All of them, and GetRulerDataRec, find it through the same property lookup.
constexpr OSType rulercreator = FOUR_CHAR_CODE("rucr");
constexpr OSType rulerrecordtag = FOUR_CHAR_CODE("ruda");

// Answers a null handle when the property is absent or is not exactly one id in size.
Handle datarecord(ControlRef control) {
    UInt32 id = 0, size = 0;
    if (GetControlProperty(control, rulercreator, rulerrecordtag, sizeof id, &size, &id) != noErr ||
        size != sizeof id)
        return Handle();
    return Handle(id);
}

// Removing the property with the handle keeps later lookups from finding a disposed record.
void disposerecord(ControlRef control) {
    if (Handle h = datarecord(control)) DisposeHandle(h);
    RemoveControlProperty(control, rulercreator, rulerrecordtag);
}

OSErr setdata(ControlRef control, const ControlDataAccessRec& access) {
    if (access.tag != kRulerControlDataTag) return errDataNotSupported;
    if (access.size != Size(sizeof(rulercontroldata)) || !access.data) return errDataSizeMismatch;
    Handle h;
    if (OSErr err = PtrToHand(access.data, &h, access.size)) return err;
    // The old record goes only once the new copy exists, so a failed PtrToHand leaves it in place.
    disposerecord(control);
    const UInt32 id = h.id;
    return OSErr(SetControlProperty(control, rulercreator, rulerrecordtag, sizeof id, &id));
}

OSErr getdata(ControlRef control, ControlDataAccessRec& access) {
    if (access.tag != kRulerControlDataTag) return errDataNotSupported;
    Handle h = datarecord(control);
    if (!h) return errDataNotSupported;
    const Size have = GetHandleSize(h);
    // With null data only the size is reported, so a caller can ask first and then bring a large
    // enough buffer.
    if (access.data) {
        if (access.size < have) return errDataSizeMismatch;
        std::memcpy(access.data, derefread(h), size_t(have));
    }
    access.size = have;
    return noErr;
}

} // namespace

intptr_t RulerControlDefProc(SInt16, ControlRef control, SInt16 message, intptr_t param) {
    VELMORA_STANDIN();
    switch (message) {
    case drawCntl: {
        Rect bounds;
        GetControlBounds(control, &bounds);
        FrameRect(&bounds);
        return 0;
    }
    case dispCntl:
        disposerecord(control);
        return 0;
    case kControlMsgGetFeatures:
        return intptr_t(kControlSupportsDataAccess);
    case kControlMsgSetData:
        return setdata(control, *reinterpret_cast<const ControlDataAccessRec*>(param));
    case kControlMsgGetData:
        return getdata(control, *reinterpret_cast<ControlDataAccessRec*>(param));
    default:
        return 0;
    }
}

// This is the control's own handle, not a copy: the next successful set or the dispose message
// frees it.
Handle GetRulerDataRec(ControlRef control) {
    VELMORA_STANDIN();
    return datarecord(control);
}

Boolean UpdateRulerIndents(Handle) {
    VELMORA_STANDIN();
    return false;
}

Boolean UpdateRulerTabs(Handle) {
    VELMORA_STANDIN();
    return false;
}

void ActivateRuler(ControlRef, Boolean) {
    VELMORA_STANDIN();
}
