// Stand-in: custom-shaped windows of the shell replace this; until then a custom window is the
// rectangle of its port, all content (no drag area, no close box), whatever its background holds.
#include "shell/windowshape.h"

#include "platform/standins.h"

long widget(short, WindowRef window, short message, long param) {
    VELMORA_STANDIN();
    Rect bounds{};
    if (IsValidWindowPtr(window)) GetWindowBounds(window, kWindowGlobalPortRgn, &bounds);
    switch (message) {
    case kWindowMsgHitTest: {
        const Point p{SInt16(param >> 16), SInt16(param & 0xFFFF)};
        return PtInRect(p, &bounds) ? wInContent : wNoHit;
    }
    case kWindowMsgGetFeatures: return 1;
    case kWindowMsgGetRegion: {
        const auto* request = reinterpret_cast<const GetWindowRegionRec*>(param);
        if (!request || !request->winRgn) return paramErr;
        const WindowRegionCode code = request->regionCode;
        if (code == kWindowStructureRgn || code == kWindowContentRgn) {
            RectRgn(request->winRgn, &bounds);
            return noErr;
        }
        if (code <= 7 && code != 4) {
            SetEmptyRgn(request->winRgn);
            return noErr;
        }
        if (code == kWindowUpdateRgn) {
            SetEmptyRgn(request->winRgn);
            return noErr;
        }
        return errWindowRegionCodeInvalid;
    }
    default: return 0;
    }
}
