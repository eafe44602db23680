// Picture and TIFF objects, and image data measured and drawn through the
// still-image importers.
//
// A picture object is measured by its frame; a picture may declare a descent
// in a comment, which lowers it below the text baseline. TIFF data becomes a
// picture through the TIFF importer.
#include "foundation/callbacks.h"
#include "platform/movies.h"
#include "render/pens.h"
#include "textengine/weobjects.h"
#include "textengine/weprivate.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace {

// The descent the comment procedure found in the picture being measured.
SInt32 picturedescent;

// Reads four bytes as a big-endian number whatever the host's byte order: 00 00 01 02 gives 258.
// The caller must make sure that four bytes are there.
UInt32 be32(const UInt8* p) { return (UInt32(p[0]) << 24) | (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | p[3]; }

WEObjectDesc loaddesc(Handle object) { return weloaddesc(object); }

// Clips to the current clip intersected with a rectangle; gives the old clip
// back when it goes.
class clipguard {
public:
    // Both regions are allocated before the port is touched, so a shortage of memory leaves the
    // clip as it was and ok() false; test ok() before drawing.
    explicit clipguard(const Rect& r) : saved_(NewRgn()), clip_(NewRgn()) {
        if (!saved_ || !clip_) return;
        GetClip(saved_);
        RectRgn(clip_, &r);
        SectRgn(clip_, saved_, clip_);
        SetClip(clip_);
        ok_ = true;
    }
    // Whichever regions were allocated are freed, even for a guard that failed halfway. The port
    // must still be the one the guard was made in, since SetClip acts on the current port.
    ~clipguard() {
        if (ok_) SetClip(saved_);
        if (saved_) DisposeRgn(saved_);
        if (clip_) DisposeRgn(clip_);
    }
    clipguard(const clipguard&) = delete;
    clipguard& operator=(const clipguard&) = delete;
    bool ok() const { return ok_; }

private:
    RgnHandle saved_, clip_;
    bool ok_ = false;
};

OSErr memerror() { return MemError(); }

void put32(Handle h, UInt32 v) {
    const UInt8 b[4] = {UInt8(v >> 24), UInt8(v >> 16), UInt8(v >> 8), UInt8(v)};
    (void)PtrAndHand(b, h, 4);  // short of memory the picture data is cut
}

} // namespace

// Accepts two comment layouts, told apart by kind and fixed marker words, and writes *descent only
// on a match. Kind 100 needs at least 12 bytes because the descent is the third word, at offset 8;
// kind 498 must be exactly 24 bytes, with its markers at offsets 16 and 20 and the descent at
// offset 4.
bool wepicturedescent(const UInt8* data, Size size, SInt16 kind, SInt32* descent) {
    if (!data) return false;
    if (kind == 100 && size > 11 && be32(data) == 0x727078B7u && be32(data + 4) == 0) {
        *descent = SInt32(be32(data + 8));
        return true;
    }
    if (kind == 498 && size == 24 && be32(data + 16) == 0x70897247u && be32(data + 20) == 0x6A62AF68u) {
        *descent = SInt32(be32(data + 4));
        return true;
    }
    return false;
}

// DrawPicture calls this for the picture's comments while wemeasurepicture has it installed. The
// result goes out through picturedescent because the procedure can return nothing; if several
// comments match, the last one wins.
void _WEProcessPictureComment(SInt16 kind, SInt16 dataSize, Handle dataHandle) {
    Size size = 0;
    const UInt8* p = dataHandle ? derefreadsize(dataHandle, &size) : nullptr;
    SInt32 descent = 0;
    // The smaller of the handle's real size and the declared size counts, so a comment that
    // overstates its length is not read past its end.
    if (p && dataSize >= 0 && wepicturedescent(p, std::min<Size>(size, dataSize), kind, &descent))
        picturedescent = descent;
}

// Width and height come from the frame, but the picture is still drawn, with the pen hidden, so
// that its comments reach _WEProcessPictureComment. A descent of 7 gives a baseline of -7; no
// descent comment gives 0. Two measurements must not overlap, since the descent passes through one
// shared variable.
OSErr wemeasurepicture(PicHandle picture, GrafPtr port, WEObjectPlacement* size) {
    if (!picture) return nilHandleErr;
    Rect frame;
    QDGetPictureBounds(picture, &frame);
    size->height = SInt16(frame.bottom - frame.top);
    size->width = SInt16(frame.right - frame.left);
    PortGuard guard(port ? port : GetQDPort());
    GrafPtr current = GetQDPort();
    const QDProcs* own = GetPortGrafProcs(current);
    QDProcs procs;
    if (own)
        procs = *own;
    else
        SetStdCProcs(&procs);
    procs.commentProc = &_WEProcessPictureComment;
    SetPortGrafProcs(current, &procs);
    HidePen();
    picturedescent = 0;
    DrawPicture(picture, &frame);
    size->baseline = SInt16(-picturedescent);
    ShowPen();
    // The port must let go of procs before this stack frame ends. A null own puts the port back on
    // standard drawing.
    SetPortGrafProcs(current, own);
    return noErr;
}

// --- handlers ----------------------------------------------------------------------------------

OSErr HandleNewPicture(WEObjectPlacement* size, Handle object) {
    // A converted TIFF arrives here too: its data is now a picture, so its kind has to change with
    // it.
    wesetobjectkind(object, FOUR_CHAR_CODE("PICT"));
    const WEObjectDesc d = loaddesc(object);
    const PicHandle picture = PicHandle(d.objectDataHandle);
    if (!picture) return noErr;
    WERec* r = werec(d.objectOwner);
    const GrafPtr port = r ? wemeasureport(r) : GrafPtr();
    if (port) SetPort(port);
    if (OSErr err = wemeasurepicture(picture, port, size)) return err;
    // The picture becomes a field object with an id.
    return HandleNewIota(size, object);
}

OSErr HandleDisposePicture(Handle object) {
    const WEObjectDesc d = loaddesc(object);
    if (d.objectDataHandle) KillPicture(PicHandle(d.objectDataHandle));
    // The field is cleared because _WEFreeObject disposes of a data handle it still finds in the
    // descriptor.
    if (WEObjectDesc* p = derefas<WEObjectDesc>(object)) p->objectDataHandle = Handle();
    return memerror();
}

OSErr HandleDrawPicture(const Rect* rect, Handle object) {
    const WEObjectDesc d = loaddesc(object);
    clipguard clip(*rect);
    if (!clip.ok()) return memFullErr;
    if (d.objectDataHandle) DrawPicture(PicHandle(d.objectDataHandle), rect);
    if (textShouldBeGrayed()) GrayOutBox(rect);
    return noErr;
}

OSErr HandleStreamPicture(SInt16, FlavorType*, Handle*, Handle) { return noErr; }

// Converts the object into a picture object. A missing importer is an error, but data that the
// importer rejects or cannot convert leaves the object with its TIFF data intact.
OSErr HandleNewTIFF(WEObjectPlacement* size, Handle object) {
    const WEObjectDesc d = loaddesc(object);
    const ComponentInstance importer = OpenDefaultComponent(GraphicsImporterComponentType, FOUR_CHAR_CODE("TIFF"));
    if (!importer) return -2003;
    OSErr err = GraphicsImportSetDataHandle(importer, d.objectDataHandle);
    Boolean valid = false;
    if (!err) err = GraphicsImportValidate(importer, &valid);
    if (err || !valid) {
        CloseComponent(importer);
        return noErr;  // kept as a blank TIFF object
    }
    PicHandle picture = PicHandle();
    err = GraphicsImportGetAsPicture(importer, &picture);
    CloseComponent(importer);
    if (err || !picture) return noErr;
    // The TIFF data goes only once a picture exists. The new handle must be stored before
    // HandleNewPicture runs, because that loads the descriptor afresh.
    if (d.objectDataHandle) DisposeHandle(d.objectDataHandle);
    if (WEObjectDesc* p = derefas<WEObjectDesc>(object)) p->objectDataHandle = Handle(picture);
    return HandleNewPicture(size, object);
}

OSErr HandleDisposeTIFF(Handle object) {
    const WEObjectDesc d = loaddesc(object);
    if (d.objectDataHandle) DisposeHandle(d.objectDataHandle);
    if (WEObjectDesc* p = derefas<WEObjectDesc>(object)) p->objectDataHandle = Handle();
    return memerror();
}

OSErr HandleDrawTIFF(const Rect*, Handle) { return noErr; }

// --- installers --------------------------------------------------------------------------------

OSErr InstallPictureObject(WEReference we) {
    return weinstallobjecthandlers(
        FOUR_CHAR_CODE("PICT"),
        {procof<callbacks::newpicture>(), procof<callbacks::disposepicture>(),
         procof<callbacks::drawpicture>(), procof<callbacks::clickpicture>(), nullptr},
        we);
}

OSErr InstallTIFFObject(WEReference we) {
    return weinstallobjecthandlers(FOUR_CHAR_CODE("TIFF"),
                                   {procof<callbacks::newtiff>(), procof<callbacks::disposetiff>(),
                                    procof<callbacks::drawtiff>(), nullptr, nullptr},
                                   we);
}

// --- image data --------------------------------------------------------------------------------

Handle MyCreateDataReferenceHandle(Handle data) {
    Handle ref = NewHandle(0);
    if (!ref) return Handle();
    // The reference names the data by its id and holds no image bytes, so the data must stay
    // allocated while the reference is in use.
    const UInt32 id = data.id;  // the handle itself, as memory holds it
    if (PtrAndHand(&id, ref, sizeof id)) {
        DisposeHandle(ref);
        return Handle();
    }
    return ref;
}

// The name is a Pascal string directly behind the four-byte id, so it must be added before the
// extension atoms. A null name still writes a zero length byte, which keeps the following atoms in
// their expected place.
OSErr AddFilenamingExtension(Handle ref, ConstStr255Param fileName) {
    if (!ref) return nilHandleErr;
    if (!fileName) {
        const UInt8 zero = 0;
        return PtrAndHand(&zero, ref, 1);
    }
    return PtrAndHand(fileName, ref, Size(fileName[0]) + 1);
}

OSErr AddMacOSFileTypeDataRefExtension(Handle ref, OSType fileType) {
    if (!ref) return nilHandleErr;
    // An atom's size counts itself: 4 bytes of size, 4 of 'ftyp' and 4 of file type.
    put32(ref, 12);
    put32(ref, FOUR_CHAR_CODE("ftyp"));
    put32(ref, fileType);
    return MemError();
}

OSErr AddMIMETypeDataRefExtension(Handle ref, ConstStr255Param mimeType) {
    if (!ref) return nilHandleErr;
    if (!mimeType) return paramErr;
    // The 9 covers the size, the atom type and the string's length byte. A MIME type of 9
    // characters, such as image/png, makes an atom of 18 bytes.
    put32(ref, UInt32(mimeType[0]) + 9);
    put32(ref, FOUR_CHAR_CODE("mime"));
    return PtrAndHand(mimeType, ref, Size(mimeType[0]) + 1);
}

OSErr AddInitDataDataRefExtension(Handle ref, Ptr initData) {
    if (!ref) return nilHandleErr;
    if (!initData) return paramErr;
    const Size size = GetPtrSize(initData);
    put32(ref, UInt32(size) + 8);
    put32(ref, FOUR_CHAR_CODE("data"));
    return PtrAndHand(initData, ref, size);
}

Handle createHandleDataRefWithExtensions(Handle data, ConstStr255Param fileName, OSType fileType,
                                         ConstStr255Param mimeType, Ptr initData) {
    Handle ref = MyCreateDataReferenceHandle(data);
    if (!ref) return Handle();
    OSErr err = AddFilenamingExtension(ref, fileName);
    if (!err && fileType) err = AddMacOSFileTypeDataRefExtension(ref, fileType);
    if (!err && mimeType) err = AddMIMETypeDataRefExtension(ref, mimeType);
    // Initial data is added only when the reference has no data handle to point to.
    if (!err && initData && !data) err = AddInitDataDataRefExtension(ref, initData);
    if (err) {
        DisposeHandle(ref);
        return Handle();
    }
    return ref;
}

namespace {

// The importer of the reference's type (its 'ftyp' atom) with the data set.
OSErr importerfor(Handle data, OSType type, ComponentInstance* out) {
    *out = ComponentInstance();
    const UInt8 empty = 0;
    Handle ref = createHandleDataRefWithExtensions(data, &empty, type, nullptr, Ptr());
    if (!ref) return memFullErr;
    // The type travels in the reference's 'ftyp' atom, after the name.
    Size size = 0;
    const UInt8* p = derefreadsize(ref, &size);
    OSType chosen = type;
    // With the empty name, the id takes 4 bytes and the name 1, so the atom's size sits at offset
    // 5, 'ftyp' at 9 and the type at 13. A zero type adds no atom, which leaves 5 bytes; the size
    // test then fails and the type passed in stands.
    if (size >= 4 + 1 + 12 && be32(p + 5 + 4) == FOUR_CHAR_CODE("ftyp")) chosen = be32(p + 5 + 8);
    DisposeHandle(ref);
    const ComponentInstance ci = OpenDefaultComponent(GraphicsImporterComponentType, chosen);
    if (!ci) return -2003;
    // On failure the importer is closed here and *out stays empty; on success the caller has to
    // close it.
    if (OSErr err = GraphicsImportSetDataHandle(ci, data)) {
        CloseComponent(ci);
        return err;
    }
    *out = ci;
    return noErr;
}

} // namespace

OSErr getimagebounds(Handle data, OSType type, Rect* bounds) {
    ComponentInstance ci;
    if (OSErr err = importerfor(data, type, &ci)) return err;
    const OSErr err = GraphicsImportGetNaturalBounds(ci, bounds);
    CloseComponent(ci);
    return err;
}

OSErr drawimagedata(Handle data, OSType type, const Rect* rect, RgnHandle clip) {
    ComponentInstance ci;
    if (OSErr err = importerfor(data, type, &ci)) return err;
    PicHandle picture = PicHandle();
    OSErr err = GraphicsImportGetAsPicture(ci, &picture);
    CloseComponent(ci);
    if (err || !picture) return err ? err : OSErr(memFullErr);
    RgnHandle saved = NewRgn();
    // The given clip narrows the port's clip and does not replace it. Without a region to save the
    // old clip in, the port's clip is left alone, since it could not be restored.
    if (saved && clip) {
        GetClip(saved);
        RgnHandle both = NewRgn();
        if (both) {
            SectRgn(saved, clip, both);
            SetClip(both);
            DisposeRgn(both);
        }
    }
    DrawPicture(picture, rect);
    if (saved) {
        if (clip) SetClip(saved);
        DisposeRgn(saved);
    }
    KillPicture(picture);
    return noErr;
}

OSErr getimagefilebounds(const FSSpec* file, Rect* bounds) {
    ComponentInstance ci;
    if (OSErr err = GetGraphicsImporterForFile(file, &ci)) return err;
    const OSErr err = GraphicsImportGetNaturalBounds(ci, bounds);
    CloseComponent(ci);
    return err;
}
