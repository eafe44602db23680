// Field objects: every picture, image link, text link and anchor of a field
// lives in its text as an 'Iota' object whose data is an iota record. Links
// arrive as 'TLnk', 'ILnk' or 'ALnk' with a 20-byte link record, pictures as
// 'PICT'; both are made iota records here. Older projects hold 'iota'.
#include "foundation/callbacks.h"
#include "render/pens.h"
#include "state/mainglobals.h"
#include "storage/dupe.h"
#include "storage/partlists.h"
#include "storage/records.h"
#include "textengine/wehooks.h"
#include "textengine/weobjects.h"
#include "textengine/weprivate.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr FlavorType kindIota = FOUR_CHAR_CODE("Iota");
constexpr FlavorType kindiota = FOUR_CHAR_CODE("iota");
constexpr FlavorType kindPICT = FOUR_CHAR_CODE("PICT");
constexpr UInt32 kindHLnk = FOUR_CHAR_CODE("HLnk");
constexpr UInt32 linkText = FOUR_CHAR_CODE("TLnk"), linkImage = FOUR_CHAR_CODE("ILnk"),
                 linkAnchor = FOUR_CHAR_CODE("ALnk");

WEObjectDesc loaddesc(Handle object) { return weloaddesc(object); }

// The iota record of a descriptor's data; false when the data holds none.
bool readiota(Handle data, iotarec* out) {
    Size size = 0;
    const UInt8* p = data ? derefreadsize(data, &size) : nullptr;
    if (!p || size != Size(sizeof(iotarec))) return false;
    std::memcpy(out, p, sizeof *out);
    return true;
}

UInt32 be32(const UInt8* p) { return (UInt32(p[0]) << 24) | (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | p[3]; }

Handle fourbytes(UInt32 v) {
    const UInt8 b[4] = {UInt8(v >> 24), UInt8(v >> 16), UInt8(v >> 8), UInt8(v)};
    Handle h;
    return PtrToHand(b, &h, 4) == noErr ? h : Handle();
}

// The id of a field object's descriptor; 0 for other objects.
UInt32 objectid(const WEObjectDesc& d) {
    if (d.objectType != kindIota && d.objectType != kindiota) return 0;
    Size size = 0;
    const UInt8* p = d.objectDataHandle ? derefreadsize(d.objectDataHandle, &size) : nullptr;
    return p && size >= 8 ? loadrec<UInt32>(p + 4) : 0;
}

// Whether an object of the record's chain holds the id, but for one at the
// offset, which an object made there replaces.
bool idtaken(WERec* r, UInt32 id, SInt32 offset) {
    // No object of the chain holds an id above the highest one noted.
    if (id > _WEHighestObjectId(r)) return false;
    for (Handle h = r->hObjectChain; h;) {
        const WEObjectDesc d = loaddesc(h);
        if (!d.objectNext) break;  // the sentinel
        if (objectid(d) == id && d.objectOffset != offset) return true;
        h = d.objectNext;
    }
    return false;
}

void framesize(PicHandle picture, WEObjectPlacement* size) {
    if (!picture) return;
    Rect frame;
    QDGetPictureBounds(picture, &frame);
    size->height = SInt16(frame.bottom - frame.top);
    size->width = SInt16(frame.right - frame.left);
}

// Turns a 20-byte link record of the kind into the iota; false for a record
// of the wrong size or kind.
bool fromlink(Handle linkdata, UInt32 link, iotarec* iota) {
    Size size = 0;
    const UInt8* p = derefreadsize(linkdata, &size);
    if (!p || size != 20 || be32(p) != link) return false;
    const Handle data(loadrec<UInt32>(p + 4)), target(loadrec<UInt32>(p + 8)), type(loadrec<UInt32>(p + 12)),
        name(loadrec<UInt32>(p + 16));
    Handle alts = NewHandle(0);
    if (!alts) return false;
    if (link != linkAnchor && target) setaltdata(alts, target, 300);
    if (Handle k = fourbytes(link)) setaltdata(alts, k, 301);
    if (link == linkImage && type) setaltdata(alts, type, 302);
    if (name) {
        if (iota->text) DisposeHandle(iota->text);
        iota->text = name;
    }
    iota->data = data;
    iota->alts = alts;
    iota->kind = kindHLnk;
    return true;
}

UInt32 linkkind(const iotarec& iota) {
    if (iota.kind != kindHLnk || !iota.alts) return 0;
    const Handle k = getaltdata(iota.alts, 301);
    Size n = 0;
    const UInt8* p = k ? derefreadsize(k, &n) : nullptr;
    return p && n >= 4 ? be32(p) : 0;
}

OSType imagetype(const iotarec& iota) {
    const Handle k = iota.alts ? getaltdata(iota.alts, 302) : Handle();
    Size n = 0;
    const UInt8* p = k ? derefreadsize(k, &n) : nullptr;
    return p && n >= 4 ? be32(p) : kindPICT;
}

// The measures of an iota's object.
void measure(const iotarec& iota, Handle object, WEObjectPlacement* size) {
    if (iota.kind == kindPICT) {
        framesize(PicHandle(Handle(iota.data)), size);
        return;
    }
    switch (linkkind(iota)) {
    case FOUR_CHAR_CODE("ILnk"):
        if (!iota.data) break;
        if (imagetype(iota) == kindPICT) {
            framesize(PicHandle(Handle(iota.data)), size);
        } else {
            Rect bounds;
            if (getimagebounds(iota.data, imagetype(iota), &bounds) == noErr) {
                size->height = SInt16(bounds.bottom - bounds.top);
                size->width = SInt16(bounds.right - bounds.left);
            }
        }
        break;
    case FOUR_CHAR_CODE("TLnk"): {
        const WEObjectDesc d = loaddesc(object);
        if (!iota.data || !werec(d.objectOwner)) break;
        WERunAttributes run;
        _WEGetExtRunInfo(d.objectOffset, &run, d.objectOwner);
        WEStyle style = run.runAttrs;
        style.tsObject = object;
        // The link's measures in the run's style (they land in the descriptor).
        weremeasurelink(style, d.objectOwner);
        const WEObjectDesc m = loaddesc(object);
        size->height = m.objectSize.v;
        size->width = m.objectSize.h;
        size->baseline = m.objectBaseline;
        break;
    }
    case FOUR_CHAR_CODE("ALnk"):
        size->height = size->width = 1;
        break;
    default: break;
    }
}

void disposeiotadata(const iotarec& iota) {
    const Handle data = iota.data;
    if (data) {
        if (iota.kind == kindPICT || (linkkind(iota) == linkImage && imagetype(iota) == kindPICT))
            KillPicture(PicHandle(data));
        else if (iota.kind != kindHLnk || linkkind(iota) != 0)
            DisposeHandle(data);
    }
    if (iota.uprops) dumprop(iota.uprops);
    if (iota.alts) dumpalt(iota.alts);
    if (iota.text) DisposeHandle(Handle(iota.text));
}

// A copy of a picture handle's bytes.
OSErr copypicture(Handle picture, Handle* out) {
    Size size = 0;
    const UInt8* p = picture ? derefreadsize(picture, &size) : nullptr;
    if (!p) return nilHandleErr;
    return PtrToHand(p, out, size);
}

// The stream of a field object: a packed deep copy under the record's own
// kind, never the record with its handles; for the clipboard and drags a
// picture (or an image link's data) as a copy under 'PICT'.
OSErr streamiota(SInt16 purpose, FlavorType* flavor, Handle* data, Handle object, bool legacy) {
    const WEObjectDesc d = loaddesc(object);
    iotarec iota;
    if (!readiota(d.objectDataHandle, &iota)) return weNotHandledErr;
    if (*data) DisposeHandle(*data);
    *data = Handle();
    const bool picture = iota.kind == kindPICT || (!legacy && linkkind(iota) == linkImage);
    if (purpose != 2 && picture && iota.data) {
        *flavor = kindPICT;
        return copypicture(iota.data, data);
    }
    // Everything else (links, and every object kept for storage or undo)
    // travels whole in its packed form, from which a paste, a drop or a
    // reading makes the same object again; a link has no other form that
    // holds its target and text.
    Handle copy = d.objectDataHandle;
    if (OSErr err = legacy ? dupelegacyiota(&copy) : dupeiota(&copy)) return err;
    if (OSErr err = legacy ? packlegacyiota(copy) : packiota(copy)) {
        DisposeHandle(copy);
        return err;
    }
    *data = copy;
    *flavor = legacy ? kindiota : kindIota;
    return noErr;
}

WEFieldObjectSender fieldobjectsender = nullptr;

// The 1-based place of the object among the open field's objects, 0 when it
// is not there.
UInt32 openfieldindex(Handle data) {
    const WEReference we = mainglobals.fieldwe;
    return data && werec(we) ? UInt32(std::max<SInt32>(0, WEGetObjectIndex(data, we))) : 0;
}

// Sends a message of a clicked object to the open field and keeps its
// status where the field's click code reads it.
void sendtoopenfield(const char* name, UInt32 index, UInt32 id, UInt32 kind, Handle first, Handle second) {
    ++mainglobals.objclickcount;
    OSErr status = noErr;
    if (fieldobjectsender) {
        const WEFieldObjectMessage m{name, mainglobals.fieldspots, mainglobals.fieldidx, mainglobals.fieldwind,
                                     index, id, kind, {first, second}};
        status = fieldobjectsender(m);
    }
    mainglobals.objclickresult = SInt16(status);
}

// The message as it is written, newFieldObject 1, 100, "PICT", "name", holds
// at most 255 characters: the name is cut to what is left of them after its
// opening quote.
constexpr Size maxmessage = 255;

// Announces a new object to the field that receives it (the inserting code
// names it in the global record).
void announce(const iotarec& iota, SInt32 offset, WEReference we) {
    if (!mainglobals.newobjextra || !mainglobals.newobjdata || !fieldobjectsender) return;
    const UInt32 index = UInt32(std::max<SInt32>(0, WECountObjectUpToOffset(we, offset)));
    char head[96];
    const int headlength = std::snprintf(head, sizeof head, "newFieldObject %lu, %lu, \"%c%c%c%c\", \"",
                                         static_cast<unsigned long>(index), static_cast<unsigned long>(iota.id),
                                         char(iota.kind >> 24), char(iota.kind >> 16), char(iota.kind >> 8),
                                         char(iota.kind));
    Size namelength = 0;
    const UInt8* name = iota.text ? derefreadsize(Handle(iota.text), &namelength) : nullptr;
    static const char untitled[] = "<Untitled>";
    const UInt8* shown = name && namelength > 0 ? name : reinterpret_cast<const UInt8*>(untitled);
    Size shownlength = name && namelength > 0 ? namelength : Size(sizeof untitled - 1);
    shownlength = std::min(shownlength, std::max<Size>(0, maxmessage - headlength));
    Handle text;
    if (PtrToHand(shown, &text, shownlength) != noErr) return;
    const WEFieldObjectMessage m{"newFieldObject", mainglobals.newobjdata, mainglobals.newobjkind,
                                 WindowRef(mainglobals.newobjextra), index, iota.id, iota.kind, {text, Handle()}};
    (void)fieldobjectsender(m);  // the sender reports a failed handler as a script error itself
    DisposeHandle(text);
}

// The clip of a link's click: the current clip within the view.
class viewclip {
public:
    explicit viewclip(WEReference we) : saved_(NewRgn()), clip_(NewRgn()) {
        WERec* r = werec(we);
        if (!r || !saved_ || !clip_) return;
        Rect view;
        WELongRectToRect(&r->viewRect, &view);
        GetClip(saved_);
        RectRgn(clip_, &view);
        SectRgn(clip_, saved_, clip_);
        SetClip(clip_);
        set_ = true;
    }
    ~viewclip() {
        if (set_) SetClip(saved_);
        if (saved_) DisposeRgn(saved_);
        if (clip_) DisposeRgn(clip_);
    }
    viewclip(const viewclip&) = delete;
    viewclip& operator=(const viewclip&) = delete;

private:
    RgnHandle saved_, clip_;
    bool set_ = false;
};

} // namespace

void WESetFieldObjectSender(WEFieldObjectSender sender) { fieldobjectsender = sender; }

UInt32 _WEHighestObjectId(WERec* r) {
    if (!r->objectIdsKnown) {
        UInt32 top = 0;
        for (Handle h = r->hObjectChain; h;) {
            const WEObjectDesc d = loaddesc(h);
            if (!d.objectNext) break;  // the sentinel
            top = std::max(top, objectid(d));
            h = d.objectNext;
        }
        r->highestObjectId = top;
        r->objectIdsKnown = 1;
    }
    return r->highestObjectId;
}

void _WENoteObjectId(Handle object) {
    const WEObjectDesc d = loaddesc(object);
    WERec* r = werec(d.objectOwner);
    if (!r || !r->objectIdsKnown) return;
    const UInt32 kept = r->highestObjectId;  // a copy: the record is packed
    r->highestObjectId = std::max(kept, objectid(d));
}

OSErr HandleNewIota(WEObjectPlacement* size, Handle object) {
    WEObjectDesc d = loaddesc(object);
    const Handle data = d.objectDataHandle;
    if (!data) return noErr;
    if (d.objectType == kindIota) {
        Size n = 0;
        const UInt8* p = derefreadsize(data, &n);
        if (!p || n < Size(sizeof(iotarec)) || loadrec<UInt32>(p) != kindIota) return weBadObjectKindErr;
        if (OSErr err = unpackiota(data)) return err == memFullErr ? err : OSErr(weBadObjectKindErr);
        iotarec iota;
        if (!readiota(data, &iota)) return weBadObjectKindErr;
        // An object brought from another record (a drop) may come under an
        // id that another object of this record holds: it takes a new one.
        if (WERec* owner = werec(d.objectOwner); owner && idtaken(owner, iota.id, d.objectOffset)) {
            iota.id = _WEHighestObjectId(owner) + 1;
            if (iotarec* p = derefas<iotarec>(data)) p->id = iota.id;
        }
        measure(iota, object, size);
        return noErr;
    }
    iotarec iota{};
    iota.tag = kindIota;
    iota.text = NewHandle(0);
    if (!Handle(iota.text)) return memFullErr;
    switch (d.objectType) {
    case linkText:
    case linkImage:
    case linkAnchor:
        if (!fromlink(data, d.objectType, &iota)) {
            DisposeHandle(Handle(iota.text));
            return weBadObjectKindErr;
        }
        DisposeHandle(data);  // the link record; its handles now belong to the iota
        break;
    case kindPICT:
        iota.kind = kindPICT;
        iota.data = data;
        break;
    default:
        DisposeHandle(Handle(iota.text));
        return weBadObjectKindErr;
    }
    WERec* owner = werec(d.objectOwner);
    iota.id = std::max<UInt32>(100, (owner ? _WEHighestObjectId(owner) : 0) + 1);
    Handle record;
    if (OSErr err = PtrToHand(&iota, &record, sizeof iota)) {
        disposeiotadata(iota);
        return err;
    }
    if (WEObjectDesc* p = derefas<WEObjectDesc>(object)) p->objectDataHandle = record;
    wesetobjectkind(object, kindIota);
    measure(iota, object, size);
    const OSErr err = MemError();
    announce(iota, d.objectOffset, d.objectOwner);
    return err;
}

OSErr HandleDisposeIota(Handle object) {
    const WEObjectDesc d = loaddesc(object);
    iotarec iota;
    if (readiota(d.objectDataHandle, &iota)) {
        disposeiotadata(iota);
        DisposeHandle(d.objectDataHandle);
    } else if (d.objectDataHandle) {
        DisposeHandle(d.objectDataHandle);
    }
    if (WEObjectDesc* p = derefas<WEObjectDesc>(object)) p->objectDataHandle = Handle();
    return MemError();
}

OSErr HandleDrawIota(const Rect* rect, Handle object) {
    const WEObjectDesc d = loaddesc(object);
    iotarec iota;
    WERec* r = werec(d.objectOwner);
    if (!r || !readiota(d.objectDataHandle, &iota)) return noErr;  // nothing to draw without its record
    Rect view;
    WELongRectToRect(&r->viewRect, &view);
    RgnHandle saved = NewRgn(), clip = NewRgn();
    if (!saved || !clip) {
        if (saved) DisposeRgn(saved);
        if (clip) DisposeRgn(clip);
        return memFullErr;
    }
    GetClip(saved);
    RectRgn(clip, &view);
    SectRgn(clip, saved, clip);
    SetClip(clip);
    OSErr err = noErr;
    if (iota.kind == kindPICT) {
        if (iota.data) DrawPicture(PicHandle(Handle(iota.data)), rect);
        if (textShouldBeGrayed()) GrayOutBox(rect);
    } else {
        switch (linkkind(iota)) {
        case FOUR_CHAR_CODE("ILnk"):
            if (iota.data) {
                if (imagetype(iota) == kindPICT)
                    DrawPicture(PicHandle(Handle(iota.data)), rect);
                else
                    err = drawimagedata(iota.data, imagetype(iota), rect, clip);
            }
            if (textShouldBeGrayed()) GrayOutBox(rect);
            break;
        case FOUR_CHAR_CODE("TLnk"): {
            if (!iota.data) {
                err = weBadObjectKindErr;
                break;
            }
            WERunAttributes run;
            _WEGetExtRunInfo(d.objectOffset, &run, d.objectOwner);
            if (run.runAttrs.tsObject != object) {
                err = weObjectNotFoundErr;
                break;
            }
            RGBColor fore;
            GetForeColor(&fore);
            RGBColor blue{0, 0, 0xFFFF};
            if (textShouldBeGrayed()) grayTextRGB(&blue);
            RGBForeColor(&blue);
            GrafPtr port = GetQDPort();
            const SInt16 font = GetPortTextFont(port), textsize = GetPortTextSize(port);
            const Style face = GetPortTextFace(port);
            TextFont(run.runAttrs.tsFont);
            TextSize(run.runAttrs.tsSize);
            TextFace(Style((run.runAttrs.tsFace & 0x7F) | underline));
            MoveTo(rect->left, SInt16(rect->top + run.runAscent));
            Size n = 0;
            const UInt8* text = derefreadsize(iota.data, &n);
            if (text && n > 0)
                DrawLinkText(text, SInt32(std::min<Size>(n, 32767)), 0, onlyStyleRun,
                             weunderlinetag(d.objectOffset, d.objectOwner));
            TextFont(font);
            TextSize(textsize);
            TextFace(face);
            RGBForeColor(&fore);
            break;
        }
        case FOUR_CHAR_CODE("ALnk"): {
            RGBColor back;
            GetBackColor(&back);
            const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
            RGBBackColor(&white);
            EraseRect(rect);
            RGBBackColor(&back);
            break;
        }
        default: break;
        }
    }
    SetClip(saved);
    DisposeRgn(saved);
    DisposeRgn(clip);
    return err;
}

OSErr HandleStreamIota(SInt16 purpose, FlavorType* flavor, Handle* data, Handle object) {
    return streamiota(purpose, flavor, data, object, false);
}

Boolean HandleClickIota(Point, UInt16 modifiers, UInt32, Handle object) {
    const WEObjectDesc d = loaddesc(object);
    iotarec iota;
    if (!readiota(d.objectDataHandle, &iota)) return false;  // an object without its record takes no click
    const bool repeated = modifiers & 1;
    const UInt32 link = linkkind(iota);
    if (iota.kind == kindPICT || link == linkAnchor) {
        if (!repeated) return false;
        sendtoopenfield("doubleClickFieldObject", openfieldindex(d.objectDataHandle), iota.id, iota.kind, Handle(),
                        Handle());
        return true;
    }
    if (!WETrackLink(object)) return false;
    // A handler that ran while the link followed the mouse (a movie's) may
    // have closed the field: the click ends there.
    if (mainglobals.fieldwe != d.objectOwner) return true;
    const Handle target = iota.alts ? getaltdata(iota.alts, 300) : Handle();
    if (!target) return false;
    sendtoopenfield(repeated ? "doubleClickFieldObject" : "clickFieldObject", openfieldindex(d.objectDataHandle),
                    iota.id, iota.kind, target, link == linkText && iota.data ? Handle(iota.data) : Handle());
    return true;
}

Boolean WETrackLink(Handle object) {
    const WEObjectDesc d = loaddesc(object);
    iotarec iota;
    if (!readiota(d.objectDataHandle, &iota)) return false;
    const UInt32 link = linkkind(iota);
    if (link != linkText && link != linkImage) return false;
    // A movie's handler, run while the link follows the mouse, may delete
    // the field: the link is drawn from its record until the tracking ends.
    const recordhold hold(d.objectOwner);
    viewclip clip(d.objectOwner);
    return link == linkImage ? TrackImageLink(d.objectDataHandle, object) : TrackTextLink(d.objectDataHandle, object);
}

// --- legacy objects ----------------------------------------------------------------------------

OSErr HandleNewLegacyIota(WEObjectPlacement* size, Handle object) {
    const WEObjectDesc d = loaddesc(object);
    Size n = 0;
    const UInt8* p = d.objectDataHandle ? derefreadsize(d.objectDataHandle, &n) : nullptr;
    if (!p || n <= 9 || loadrec<UInt32>(p) != kindiota) return noErr;
    if (OSErr err = unpacklegacyiota(d.objectDataHandle)) return err == memFullErr ? err : OSErr(weBadObjectKindErr);
    iotarec iota;
    if (readiota(d.objectDataHandle, &iota) && iota.kind == kindPICT) framesize(PicHandle(Handle(iota.data)), size);
    return noErr;
}

OSErr HandleDisposeLegacyIota(Handle object) {
    const WEObjectDesc d = loaddesc(object);
    iotarec iota;
    if (readiota(d.objectDataHandle, &iota)) {
        if (iota.kind == kindPICT && iota.data) KillPicture(PicHandle(Handle(iota.data)));
        if (iota.uprops) dumprop(iota.uprops);
        if (iota.text) DisposeHandle(Handle(iota.text));
    }
    if (d.objectDataHandle) DisposeHandle(d.objectDataHandle);
    if (WEObjectDesc* p = derefas<WEObjectDesc>(object)) p->objectDataHandle = Handle();
    return MemError();
}

OSErr HandleDrawLegacyIota(const Rect* rect, Handle object) {
    const WEObjectDesc d = loaddesc(object);
    iotarec iota;
    if (!readiota(d.objectDataHandle, &iota) || iota.kind != kindPICT || !iota.data) return noErr;
    RgnHandle saved = NewRgn(), clip = NewRgn();
    if (saved && clip) {
        GetClip(saved);
        RectRgn(clip, rect);
        SectRgn(clip, saved, clip);
        SetClip(clip);
        DrawPicture(PicHandle(Handle(iota.data)), rect);
        if (textShouldBeGrayed()) GrayOutBox(rect);
        SetClip(saved);
    }
    if (saved) DisposeRgn(saved);
    if (clip) DisposeRgn(clip);
    return noErr;
}

OSErr HandleStreamLegacyIota(SInt16 purpose, FlavorType* flavor, Handle* data, Handle object) {
    return streamiota(purpose, flavor, data, object, true);
}

Boolean HandleClickLegacyIota(Point, UInt16 modifiers, UInt32, Handle object) {
    const WEObjectDesc d = loaddesc(object);
    iotarec iota;
    if (!(modifiers & 1) || !readiota(d.objectDataHandle, &iota)) return false;
    sendtoopenfield("doubleClickFieldObject", openfieldindex(d.objectDataHandle), iota.id, iota.kind, Handle(),
                    Handle());
    return true;
}

Boolean HandleClickPicture(Point, UInt16 modifiers, UInt32, Handle object) {
    if (!(modifiers & 1)) return false;
    const WEObjectDesc d = loaddesc(object);
    sendtoopenfield("doubleClickFieldObject", openfieldindex(d.objectDataHandle), 0, 0, Handle(), Handle());
    return true;
}

// --- installers --------------------------------------------------------------------------------

OSErr InstallHyperlinkObjects(WEReference we) {
    for (FlavorType kind : {linkText, linkImage, linkAnchor})
        if (OSErr err = weinstallobjecthandlers(
                kind,
                {procof<callbacks::newlink>(), procof<callbacks::disposelink>(),
                 procof<callbacks::drawlink>(), procof<callbacks::clicklink>(), nullptr},
                we))
            return err;
    return noErr;
}

OSErr InstallIotaObject(WEReference we) {
    if (OSErr err =
            weinstallobjecthandlers(kindIota,
                                    {procof<callbacks::newiota>(), procof<callbacks::disposeiota>(),
                                     procof<callbacks::drawiota>(), procof<callbacks::clickiota>(),
                                     procof<callbacks::streamiota>()},
                                    we))
        return err;
    return weinstallobjecthandlers(
        kindiota,
        {procof<callbacks::newlegacyiota>(), procof<callbacks::disposelegacyiota>(),
         procof<callbacks::drawlegacyiota>(), procof<callbacks::clicklegacyiota>(),
         procof<callbacks::streamlegacyiota>()},
        we);
}
