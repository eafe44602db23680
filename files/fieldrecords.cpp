// Making a field part's styled-text record the current one.
#include "files/fieldrecords.h"

#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "render/fieldconfig.h"
#include "render/fieldgeometry.h"
#include "render/spot.h"
#include "state/mainglobals.h"
#include "storage/fieldtext.h"
#include "storage/partpredicates.h"
#include "storage/records.h"

#include <cstring>

namespace {

bool listfield(const spot& part) { return part.style == 302 || part.style == 303; }

// A short stored text gives its style to the port, so that a new record
// starts in it: font, size and face at +4, +6 and +8 of its last 14 bytes.
void porttextstyle(Handle contents) {
    if (!contents) return;
    const Size n = GetHandleSize(contents);
    if (n >= 17 || n < Size(sizeof(fieldtail))) return;
    const UInt8* tail = derefread(contents) + n - sizeof(fieldtail);
    auto word = [&](int at) { return SInt16(UInt16(tail[at] << 8 | tail[at + 1])); };
    TextFont(word(4));
    TextSize(word(6));
    TextFace(SInt16(word(8) & 0xFF));
}

} // namespace

void loadfield(spot* part) {
    if (!part) return;
    const UInt32 live = part->textrec;
    GrafPtr port{};
    GetPort(&port);
    if (!listfield(*part) && live) {
        resyncwerects(part);
        mainglobals.fieldwe = WEReference(live);
        WESetPort(port, mainglobals.fieldwe);
        return;
    }
    if (mainglobals.fieldidx < 0) mainglobals.fieldwe = WEReference();
    porttextstyle(part->contents);
    Rect d{}, v{};
    ldestview(part, &d, &v);
    LongRect dest{}, view{};
    WERectToLongRect(&d, &dest);
    WERectToLongRect(&v, &view);
    WEReference we = createwerec(part, &dest, &view);
    if (!we) return;
    mainglobals.fieldwe = we;
    if (part->flags & spotdontwrap) {
        SetDontWrapFlag(we, true);
        WEInstallCrOnlyHook(we);
        (void)WECalText(we); // a failed layout keeps the old line starts, which still draw
    }
    if (part->style == 300 || part->style == 301) part->textrec = we.id;
}
