/*
 * Rebuilds a styled field's text in a temporary engine record, flattens its style if asked, and
 * packs the record back into the part in the older form. The part's property handle and objects
 * flag change only after packing succeeds. Once made, the record is disposed whether the steps
 * after it succeed or fail.
 */
#include "card/fieldforms.h"

#include "foundation/texthand.h"
#include "platform/quickdraw.h"
#include "render/fieldconfig.h"
#include "render/fieldgeometry.h"
#include "render/spot.h"
#include "storage/fieldtext.h"
#include "storage/partpredicates.h"
#include "textengine/we.h"

#include <algorithm>

OSErr converttooldscraps(spot* part, bool plain) {
    if (!usesnewtext(part)) return noErr;
    HiddenPen hidden;
    if (part->contents) fixtext(part->contents);
    LongRect r{};
    WESetLongRect(&r, part->rect.left, part->rect.top, part->rect.right, part->rect.bottom);
    WEReference we;
    if (OSErr err = WENew(&r, &r, UInt32(1) << weFUseTempMem, &we)) return err;
    if (!we) return memFullErr;
    weconfigure((part->flags & spotdontwrap) != 0, part->style == 301, false, false, fieldismonostyle(part), we);
    WEInstallScrollCallbackHook(we);
    // Only a record holding the whole text is packed back.
    OSErr err = wenewunpacktext(part, we);
    if (!err && plain) {
        const SInt32 length = WEGetTextLength(we);
        // An attribute is reported only where it is continuous over the selection, so one
        // character yields its complete style. The min keeps the selection at 0..0 in an empty
        // text.
        WESetSelection(0, std::min<SInt32>(length, 1), we);
        UInt16 mode = weDoFont | weDoFace | weDoSize;
        TextStyle ts{};
        WEContinuousStyle(&mode, &ts, we);
        ts.tsColor = RGBColor{0, 0, 0};
        WESetSelection(0, length, we);
        (void)WESetStyle(weDoFont | weDoFace | weDoSize | weDoColor | weDoReplaceFace, &ts, we); // a refused style leaves the runs
    }
    // Packing works on a local copy of the handle, so a failed pack stores no new handle in the
    // part.
    Handle uprops = part->uprops;
    if (!err) err = wepacktext(part->contents, &uprops, we, true);
    if (!err) {
        part->uprops = uprops;
        part->flags &= ~UInt32(spotobjects);
    }
    WEDispose(we);
    return err;
}
