// Stand-in: the styled text engine's embedded objects replace this file. No
// text holds embedded objects yet; an object's descriptor is freed with its
// data, and an object draws as a 32 by 32 frame at the pen.
#include "textengine/weobjects.h"
#include "textengine/weprivate.h"

#include "platform/standins.h"

SInt32 WECountObjects(WEReference) { VELMORA_STANDIN(); return 0; }

OSErr WEGetObjectAt(SInt32, UInt32*, Handle*, WEReference) { VELMORA_STANDIN(); return paramErr; }

void _WEFreeObject(Handle object) {
    VELMORA_STANDIN();
    if (!object) return;
    if (WEObjectDesc* d = derefas<WEObjectDesc>(object)) {
        Handle data = d->objectDataHandle;
        if (data) DisposeHandle(data);
    }
    DisposeHandle(object);
}

void _WEDrawObject(Handle object) {
    VELMORA_STANDIN();
    const WEObjectDesc* d = derefas<WEObjectDesc>(object);
    Point pen;
    GetPen(&pen);
    const SInt16 width = d && d->objectSize.h > 0 ? d->objectSize.h : 32;
    const SInt16 height = d && d->objectSize.v > 0 ? d->objectSize.v : 32;
    const Rect frame{SInt16(pen.v - height), pen.h, pen.v, SInt16(pen.h + width)};
    FrameRect(&frame);
    MoveTo(SInt16(pen.h + width), pen.v);
}
