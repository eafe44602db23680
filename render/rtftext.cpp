#include "render/rtftext.h"

#include "foundation/texthand.h"
#include "platform/memory.h"
#include "render/fieldconfig.h"
#include "render/fieldgeometry.h"
#include "render/spot.h"
#include "richtext/rtf.h"
#include "richtext/rtfengine.h"
#include "storage/fieldtext.h"
#include "storage/partpredicates.h"
#include "textengine/we.h"

OSErr makeWE(spot* part, WEReference* record) {
    *record = WEReference();
    if (part->contents) fixtext(part->contents);
    LongRect dest, view;
    longdestview(part, &dest, &view);
    WEReference we;
    OSErr err = WENew(&dest, &view, UInt32(1) << weFInhibitRedraw, &we);
    if (err) return err;
    weconfigure((part->flags & spotdontwrap) != 0, part->style == 301, allowsobjects(part),
                fieldisreadonly(part), fieldismonostyle(part), we);
    WEInstallScrollCallbackHook(we);
    if (usesnewtext(part)) {
        // The stored objects come back as field objects only through their
        // handlers (the RTF writer reads nothing of others).
        if (allowsobjects(part)) WEInstallObjectHandlers(we);
        err = wenewunpacktext(part, we);
    } else {
        Handle uprops = part->uprops;
        err = weunpacktext(part->contents, &uprops, we);
    }
    // A record holding only part of the text would be read or packed back as the whole.
    if (err) {
        WEDispose(we);
        return err;
    }
    *record = we;
    return noErr;
}

OSErr rtfofrecord(WEReference we, bool temporary, Handle* rtf) {
    *rtf = Handle();
    SInt32 selstart = 0, selend = 0;
    WEGetSelection(&selstart, &selend, we);
    OSErr err = noErr;
    Handle h = NewHandle(0);
    if (!h) {
        err = memFullErr;
    } else {
        EngineTextTarget target(we);
        // What WEStreamRange answers for the 'RTF ' flavour: the range, no
        // footer, no options.
        err = OSErr(RTFWriteHandleCrutch(0, WEGetTextLength(we), target, h, nullptr, 0));
        if (err) {
            DisposeHandle(h);
        } else {
            *rtf = h;
        }
    }
    if (temporary)
        WEDispose(we);
    else
        WESetSelection(selstart, selend, we);
    return err;
}
