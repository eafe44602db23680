// Text links among a field's objects: their kind, and their size in the
// style of the run that holds them.
#include "platform/fonts.h"
#include "storage/partlists.h"
#include "storage/records.h"
#include "textengine/weobjects.h"
#include "textengine/weprivate.h"

#include <algorithm>
#include <cstring>

UInt32 GetLinkType(Handle iota) {
    Size size = 0;
    const UInt8* p = iota ? derefreadsize(iota, &size) : nullptr;
    if (!p || size < Size(sizeof(iotarec))) return 0;
    iotarec rec;
    std::memcpy(&rec, p, sizeof rec);
    if (!rec.alts) return 0;
    const Handle kind = getaltdata(rec.alts, 301);
    Size length = 0;
    const UInt8* k = kind ? derefreadsize(kind, &length) : nullptr;
    if (!k || length < 4) return 0;
    // The kind is kept as its four characters in reading order.
    return (UInt32(k[0]) << 24) | (UInt32(k[1]) << 16) | (UInt32(k[2]) << 8) | UInt32(k[3]);
}

void weremeasurelink(const WEStyle& style, WEReference we) {
    const Handle object = style.tsObject;
    const WEObjectDesc* d = object ? derefas<WEObjectDesc>(object) : nullptr;
    if (!d || d->objectType != FOUR_CHAR_CODE("Iota")) return;
    const Handle data = d->objectDataHandle;
    if (!data || GetHandleSize(data) != Size(sizeof(iotarec)) ||
        GetLinkType(data) != FOUR_CHAR_CODE("TLnk"))
        return;
    iotarec rec;
    std::memcpy(&rec, derefread(data), sizeof rec);
    WENullStyle metrics{};
    metrics.style = style;
    if (_WECalcFontMetrics(&metrics, we) != noErr) return;
    SInt16 width = 0;
    {
        PortGuard guard(wemeasureport(werec(we)));
        GrafPtr port = GetQDPort();
        const SInt16 font = GetPortTextFont(port), size = GetPortTextSize(port);
        const Style face = GetPortTextFace(port);
        TextFont(metrics.style.tsFont);
        TextSize(metrics.style.tsSize);
        TextFace(Style(metrics.style.tsFace | underline));
        const Handle text = rec.data;
        Size length = 0;
        const UInt8* bytes = text ? derefreadsize(text, &length) : nullptr;
        if (bytes && length > 0) width = TextWidth(bytes, 0, SInt16(std::min<Size>(length, 32767)));
        TextFont(font);
        TextSize(size);
        TextFace(face);
    }
    WEObjectDesc* out = derefas<WEObjectDesc>(object);
    if (!out) return;
    out->objectSize = Point{metrics.lineHeight, width};
    out->objectBaseline = SInt16(metrics.ascent - metrics.lineHeight);
}
