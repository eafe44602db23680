// The Services menu handlers: the types the selection offers to a service,
// the selection copied to a service's scrap, and what a service gives back
// pasted as text, a picture or objects.
#include "clipboard/clipboardservices.h"

#include "card/cardwindow.h"
#include "card/fieldactivation.h"
#include "card/objectids.h"
#include "card/paintselect.h"
#include "card/textgraphics.h"
#include "clipboard/objectclip.h"
#include "clipboard/textclip.h"
#include "externals/externalservices.h"
#include "externals/imagedata.h"
#include "foundation/errors.h"
#include "foundation/system.h"
#include "platform/cfarray.h"
#include "platform/cfstring.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/textedit.h"
#include "properties/pictures.h"
#include "render/fieldconfig.h"
#include "render/geometry.h"
#include "render/spot.h"
#include "script/objread.h"
#include "script/path.h"
#include "shell/handlers.h"
#include "shell/utilities.h"
#include "state/mainglobals.h"
#include "storage/fieldtext.h"
#include "storage/partlists.h"
#include "storage/partpredicates.h"
#include "storage/records.h"
#include "storage/vir.h"
#include "textengine/we.h"
#include "textengine/weobjects.h"

#include <string>

namespace {

// Answers the Services events from the state of the current window: which types can be exchanged,
// what a copy puts on the scrap, and where a paste goes. A copy tries selected text, then a paint
// selection, then selected parts through objectcopy. A paste tries text at an insertion point,
// then the paint layer, then a picture or TIFF, and last the object clipboard. The tool number and
// the open graphic, field or message box decide the route. User-level failures are mostly told by
// a beep, so the returned status says little about success.
constexpr OSType typetext = FOUR_CHAR_CODE("TEXT");
constexpr OSType typepict = FOUR_CHAR_CODE("PICT");
constexpr OSType typetiff = FOUR_CHAR_CODE("TIFF");
constexpr SInt16 universaltool = 600, pointertool = 601;

bool objecttool(SInt16 tool) { return tool == universaltool || tool == pointertool; }
// These tools let a paste go into text being edited, while the object tools make a new graphic
// from a picture instead.
bool browsingtool(SInt16 tool) { return tool == browsetool || tool == browsetool + 1 || tool == texttool; }

// All globals are read here, so that servicetypes depends on its arguments alone.
servicestate currentstate() {
    servicestate s;
    s.tool = mainglobals.curwind.tool;
    s.graphicedited = graphicrecord() != WEReference();
    s.fieldopen = fieldrecord() != WEReference();
    s.messageshown = messageboxshown();
    s.textselected = selected(graphicrecord()) || selected(fieldrecord()) || messageselected();
    return s;
}

// Brackets a handler with the platform's event state.
struct carbonevent {
    // The destructor leaves the event state on every return path of a handler. Copying is ruled
    // out because a second object would leave it twice.
    carbonevent(EventHandlerCallRef call, EventRef event, void* data) { enterCarbonEvent(call, event, data); }
    ~carbonevent() { exitCarbonEvent(); }
    carbonevent(const carbonevent&) = delete;
    carbonevent& operator=(const carbonevent&) = delete;
};

void appendtypes(EventRef event, EventParamName name, const std::vector<OSType>& types) {
    CFMutableArrayRef array = nullptr;
    if (GetEventParameter(event, name, typeCFMutableArrayRef, nullptr, sizeof array, nullptr, &array) != noErr ||
        !array)
        return;
    for (OSType t : types) {
        // The code is spelled out from its high byte down, so the order of the letters does not
        // depend on the machine: 0x54455854 becomes "TEXT". The fifth byte ends the C string.
        const char code[5] = {char(t >> 24), char(t >> 16), char(t >> 8), char(t), 0};
        CFStringRef s = CFStringCreateWithCString(kCFAllocatorDefault, code, kCFStringEncodingMacRoman);
        CFArrayAppendValue(array, s);
        if (s) CFRelease(s);
    }
}

OSStatus eventscrap(EventRef event, ScrapRef* scrap) {
    return GetEventParameter(event, kEventParamScrapRef, typeScrapRef, nullptr, sizeof *scrap, nullptr, scrap);
}

// The selected text of a styled-text record as plain text.
Handle selectionof(WEReference we) {
    SInt32 start = 0, end = 0;
    WEGetSelection(&start, &end, we);
    // An empty selection gives null rather than an empty handle, so callers can take any handle as
    // real text. The caller must dispose it.
    if (start == end) return Handle();
    Handle text = NewHandle(0);
    if (text && WEStreamRange(start, end, typetext, 0, text, we) != noErr) {
        DisposeHandle(text);
        return Handle();
    }
    return text;
}

Handle selectedtext() {
    // The first open record decides alone. A graphic under edit with nothing selected gives null,
    // and the field and message box are not asked.
    if (WEReference we = graphicrecord()) return selectionof(we);
    if (WEReference we = fieldrecord()) return selectionof(we);
    if (messageselected()) {
        TEHandle te = mainglobals.msgte;
        const SInt32 start = TEGetSelStart(te), end = TEGetSelEnd(te);
        Handle all = TEGetText(te);
        Handle text{};
        // The end is checked against the text's size before the pointer is formed. A selection
        // from 3 to 8 copies the five bytes that start at offset 3.
        if (all && end <= SInt32(GetHandleSize(all))) (void)PtrToHand(deref(all) + start, &text, Size(end - start));  // short of memory there is no selected text
        return text;
    }
    return Handle();
}

// A flavor of the scrap as a new handle: null when absent or empty; *status
// the error of reading it.
Handle flavorof(ScrapRef scrap, OSType type, OSStatus* status) {
    *status = noErr;
    Size size = 0;
    // An absent or empty flavor gives null with noErr, while a failed read gives null with an
    // error. Callers use the difference to decide between trying another type and stopping.
    if (GetScrapFlavorSize(scrap, type, &size) != noErr || size <= 0) return Handle();
    Handle h = NewHandle(size);
    if (!h) {
        *status = memFullErr;
        return Handle();
    }
    Size got = size;
    if ((*status = GetScrapFlavorData(scrap, type, &got, deref(h))) != noErr) {
        DisposeHandle(h);
        return Handle();
    }
    // The scrap may deliver fewer bytes than it announced, so the handle is cut to what arrived
    // and its size can be taken as the length of the data.
    SetHandleSize(h, got);
    return h;
}

// Inserts text without styles where text is edited; true when inserted.
bool inserttext(Handle text) {
    // The text stays the caller's whether or not it is inserted. The first open record takes it,
    // in the order graphic, field, message box.
    const Size size = GetHandleSize(text);
    if (WEReference we = graphicrecord()) {
        (void)WEDelete(we);
        (void)WEInsert(deref(text), SInt32(size), Handle(), Handle(), we);
        // The record is marked changed and the graphic's rectangle recalculated only after the
        // insertion, since both must reflect the new text.
        SetWERecDirtyFlag(we, 1);
        calgraphrect();
        return true;
    }
    if (WEReference we = fieldrecord()) {
        // A field with this flag set refuses the text outright, and the message box is not tried
        // in its place.
        if (mainglobals.fieldflag1278) return false;
        mainglobals.fieldchanged = 1;
        SetWERecDirtyFlag(we, 1);
        (void)WEInsert(deref(text), SInt32(size), Handle(), Handle(), we);
        SetWERecDirtyFlag(we, 1);
        return true;
    }
    if (messageboxshown() && mainglobals.msgte) {
        TEHandle te = mainglobals.msgte;
        if (!TEIsActive(te)) TESetSelect(0, TEGetLength(te), te);
        TEInsert(deref(text), SInt32(size), te);
        return true;
    }
    return false;
}

// A new rectangle graphic holding the picture, centred in the visible card
// area; the picture is the graphic's afterwards, or freed on failure.
SInt16 newpicturegraphic(PicHandle picture, SInt16* done) {
    const windloc& w = mainglobals.curwind;
    Handle target = w.editback ? w.backspots : w.cardspots;
    // Each failure path frees the picture and returns 1, so the caller must not touch it after
    // this call. A non-zero result can also come from the newGraphic message, when the part does
    // exist and done is 1.
    if (!target) {
        KillPicture(picture);
        return 1;
    }
    Rect visible = windowrecord(w).rect;
    // The window's rectangle is turned into card coordinates by moving its corner to the scroll
    // position: 100 to 612 with a horizontal scroll of 50 becomes 50 to 562.
    OffsetRect(&visible, SInt16(-visible.left + GetControl32BitValue(w.hscroll)),
               SInt16(-visible.top + GetControl32BitValue(w.vscroll)));
    Rect frame{};
    QDGetPictureBounds(picture, &frame);
    OffsetRect(&frame, SInt16(-frame.left), SInt16(-frame.top));
    // The frame grows by the pen size on each side, which leaves room for the border around the
    // picture.
    InsetRect(&frame, SInt16(-mainglobals.penwidth), SInt16(-mainglobals.penheight));
    const SInt16 width = SInt16(frame.right - frame.left), height = SInt16(frame.bottom - frame.top);
    // Subtracting the frame's own left and top makes up for the negative corner that the growth
    // left. With a pen of 1, a picture 100 wide runs from -1 to 101, and around a centre of 306 it
    // moves by 306 - 51 + 1 = 256, to 255 and 357.
    OffsetRect(&frame, SInt16((visible.left + visible.right) / 2 - width / 2 - frame.left),
               SInt16((visible.top + visible.bottom) / 2 - height / 2 - frame.top));
    spot part{};
    defaultspot(&part);
    part.style = 100;
    part.cls = 0;
    part.flags |= spotautodim;
    // The ID is chosen before the list grows, so the new, still unwritten entry is not among those
    // searched.
    part.id = uniqueid(target, 0);
    part.rect = frame;
    const Size index = spotcount(target);
    SetHandleSize(target, (index + 1) * Size(sizeof(spot)));
    if (MemError() != noErr) {
        KillPicture(picture);
        VLBeep();
        return 1;
    }
    // The part must be stored before its picture is set, because lowsetpicturedata reaches it
    // through the list and index in ref.
    storeentry(target, index, part);
    if (w.proj) (void)changevir(w.proj, w.editback ? w.backrec : w.cardrec);  // the store notes its own errors
    objread ref{};
    ref.kind = 3;
    ref.location = w;
    ref.partlist = target;
    ref.partindex = SInt16(index);
    if (props::lowsetpicturedata(&ref, picture, 1) != 0) {
        KillPicture(picture);
        // The new part is the last entry, so shrinking the list to index entries takes it out
        // again and leaves the others untouched.
        SetHandleSize(target, index * Size(sizeof(spot)));
        VLBeep();
        return 1;
    }
    *done = 1;
    invalspot(target, SInt16(index));
    Str255 message;
    // The message is a Pascal string: the first byte holds the length, and it must match the ten
    // letters copied behind it.
    message[0] = 10;
    std::memcpy(message + 1, "newGraphic", 10);
    return SInt16(spotsend(0, target, SInt16(index), message, w.window));
}

} // namespace

void servicetypes(const servicestate& s, std::vector<OSType>* copytypes, std::vector<OSType>* pastetypes) {
    copytypes->clear();
    pastetypes->clear();
    if (s.textselected) copytypes->push_back(typetext);
    // Pictures are offered even when nothing is selected, so the copy handler has to cope with an
    // empty selection, which it does with a beep.
    copytypes->push_back(typepict);
    if (s.graphicedited || s.fieldopen || s.messageshown || objecttool(s.tool)) pastetypes->push_back(typetext);
    // With a browsing tool, an open field and no selection, the copy list is PICT and the paste
    // list TEXT, PICT, TIFF. With only the message box shown, the paste list is TEXT alone.
    if (objecttool(s.tool) || s.fieldopen) {
        pastetypes->push_back(typepict);
        pastetypes->push_back(typetiff);
    }
}

SInt16 tifftopict(Handle data, PicHandle* picture) {
    *picture = PicHandle();
    if (!data) return errcantimport;
    const SInt16 err = importimagedata(data, typetiff, picture);
    // An import that reports success but yields no picture, or an empty one, counts as a failure,
    // so a result of 0 guarantees a picture with content. The data stays the caller's in every
    // case.
    if (!err && (!*picture || GetHandleSize(*picture) == 0)) {
        if (*picture) KillPicture(*picture);
        *picture = PicHandle();
        return errcantimport;
    }
    return err;
}

SInt16 servicespictpaste(ScrapRef scrap, SInt16* done) {
    *done = 0;
    if (!scrap && GetCurrentScrap(&scrap) != noErr) return 1;
    OSStatus status = noErr;
    OSType type = typepict;
    PicHandle picture(flavorof(scrap, typepict, &status));
    // For a PICT both names hold the same handle. For a TIFF, data is the original bytes and
    // picture the conversion, two blocks to be freed separately; the comparisons further down keep
    // a shared handle from being freed twice.
    Handle data = picture;
    // TIFF is tried only when the PICT is absent, not when reading it failed.
    if (!picture && status == noErr) {
        type = typetiff;
        data = flavorof(scrap, typetiff, &status);
        if (!data && status == noErr) return 1;
        if (data) {
            const SInt16 err = tifftopict(data, &picture);
            if (err) {
                DisposeHandle(data);
                return err;
            }
        }
    }
    // Lack of memory ends quietly and other read errors beep. Both return 0, so only done tells
    // whether something was pasted.
    if (status == memFullErr) return 0;
    if (status != noErr) {
        VLBeep();
        return 0;
    }
    const SInt16 tool = mainglobals.curwind.tool;
    if (browsingtool(tool)) {
        WEReference we = fieldrecord();
        if (we && GetAllowObjectsFlag(we)) {
            // These three globals identify the open field for the time of the insertion and are
            // reset straight after it, so they hold for no other object.
            mainglobals.newobjdata = mainglobals.fieldspots;
            mainglobals.newobjkind = mainglobals.fieldidx;
            mainglobals.newobjextra = mainglobals.fieldwind.id;
            SInt32 start = 0, end = 0;
            WEGetSelection(&start, &end, we);
            // The selection is deleted first and the object goes in at its start, so it takes the
            // place of what was selected.
            if (start != end) (void)WEDelete(we);
            // The object keeps the type found on the scrap: a TIFF is inserted as its original
            // bytes, not as the converted picture.
            const OSErr err = _WEInsertObjectAtOffset(start, type, data, Point{0, 0}, we);
            mainglobals.newobjdata = Handle();
            mainglobals.newobjkind = 0;
            mainglobals.newobjextra = 0;
            // After a successful insertion the data belongs to the text record and must not be
            // freed here. On failure it is still ours and is disposed.
            if (err == noErr) *done = 1;
            else {
                VLBeep();
                DisposeHandle(data);
            }
        } else {
            VLBeep();
            DisposeHandle(data);
        }
        // A picture converted from a TIFF is not used in a field, so it is freed whatever the
        // outcome.
        if (picture && picture != data) KillPicture(picture);
        return 0;
    }
    // From here on only the picture matters, so the TIFF bytes go. The picture then passes to
    // newpicturegraphic, or is freed when the tool can take none.
    if (data != picture) DisposeHandle(data);
    if (objecttool(tool)) return newpicturegraphic(picture, done);
    KillPicture(picture);
    return 0;
}

OSStatus PcopyRThandlegetservicetypesproc(EventHandlerCallRef call, EventRef event, void* data) {
    carbonevent bracket(call, event, data);
    // The lists are worked out afresh for each event, since the tool and selection may have
    // changed since the last one.
    std::vector<OSType> copytypes, pastetypes;
    servicetypes(currentstate(), &copytypes, &pastetypes);
    appendtypes(event, kEventParamServiceCopyTypes, copytypes);
    appendtypes(event, kEventParamServicePasteTypes, pastetypes);
    return noErr;
}

OSStatus PcopyRThandleservicecopyproc(EventHandlerCallRef call, EventRef event, void* data) {
    carbonevent bracket(call, event, data);
    ScrapRef scrap{};
    // The scrap of this system is the one clipboard: clearing it makes a new one.
    if (eventscrap(event, &scrap) != noErr || ClearCurrentScrap() != noErr || GetCurrentScrap(&scrap) != noErr) {
        VLBeep();
        return noErr;
    }
    // Text comes first: while some is selected, neither the paint selection nor selected parts are
    // copied.
    if (Handle text = selectedtext()) {
        (void)PutScrapFlavor(scrap, typetext, 0, GetHandleSize(text), deref(text));
        DisposeHandle(text);
        return noErr;
    }
    if (mainglobals.paintidx >= 0 && (mainglobals.rectsel || mainglobals.lassosel)) {
        servicescopybits(scrap);
        return noErr;
    }
    if (mainglobals.curwind.tool < 600) {
        VLBeep();
        return noErr;
    }
    // The selected parts go to the emptied object clipboard and, as a
    // picture, to the scrap; the scrap being the system clipboard here, a
    // copied card goes too.
    killall();
    SInt16 done = 0;
    // The status and done are both tested, because objectcopy returns 0 with done at 0 when
    // nothing was selected.
    if (objectcopy(&mainglobals.curwind, &done) != 0 || !done) VLBeep();
    return noErr;
}

OSStatus PcopyRThandleservicepasteproc(EventHandlerCallRef call, EventRef event, void* data) {
    carbonevent bracket(call, event, data);
    ScrapRef scrap{};
    OSStatus status = eventscrap(event, &scrap);
    // An event without a scrap falls back to the current one. The event's own error is kept in
    // status and returned by the failure paths below.
    if (status != noErr && GetCurrentScrap(&scrap) != noErr) return status;
    const SInt16 tool = mainglobals.curwind.tool;
    OSStatus readstatus = noErr;
    if (Handle text = flavorof(scrap, typetext, &readstatus)) {
        // Text that finds no place to go does not end the paste; the picture routes below still
        // get their turn.
        const bool inserted = browsingtool(tool) && inserttext(text);
        DisposeHandle(text);
        if (inserted) return noErr;
    } else if (readstatus != noErr) {
        VLBeep();
    }
    if (mainglobals.paintidx >= 0) {
        Size size = 0;
        if (GetScrapFlavorSize(scrap, typepict, &size) == noErr && size > 0) {
            servicespastebits(scrap);
            return noErr;
        }
    }
    if (fieldrecord() || objecttool(tool)) {
        SInt16 done = 0;
        (void)servicespictpaste(scrap, &done);
        // Only done matters here. A picture that could not be placed leads on to the tool test,
        // and with an object tool to the object clipboard.
        if (done) return noErr;
    }
    if (tool < 600) {
        VLBeep();
        return status;
    }
    SInt16 done = 0;
    // The last resort goes through checkscrap in objectpaste. As with copying, a status of 0 with
    // done at 0 means that nothing was there.
    if (objectpaste(&done) != 0 || !done) {
        VLBeep();
        return status;
    }
    return noErr;
}
