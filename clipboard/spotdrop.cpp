// Drops that bring parts and pictures: in the pointer tools each dropped
// item becomes a part of the card (copies of the player's own parts, new
// scrolling fields of text and rich text, new rectangle graphics of
// pictures), each 10 pixels right and down of the one before; in the browse
// tools a picture dropped on a graphic that allows drops becomes its picture
// data, and one dropped on a styled field is embedded in its text.
#include "clipboard/dragreceive.h"

#include "card/cardwindow.h"
#include "card/objectids.h"
#include "card/tools.h"
#include "clipboard/draghandlers.h"
#include "clipboard/draghilite.h"
#include "clipboard/dragstate.h"
#include "clipboard/textdrag.h"
#include "foundation/nomemory.h"
#include "platform/drag.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/movies.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "properties/pictures.h"
#include "render/fieldconfig.h"
#include "render/controls.h"
#include "render/geometry.h"
#include "render/selection.h"
#include "render/spot.h"
#include "script/objread.h"
#include "script/path.h"
#include "script/scripterrors.h"
#include "shell/layering.h"
#include "shell/windowlist.h"
#include "state/mainglobals.h"
#include "storage/dupe.h"
#include "storage/fieldtext.h"
#include "storage/partlists.h"
#include "storage/vir.h"
#include "textengine/we.h"

#include <cstring>
#include <vector>

namespace {

// Part index of the list; false when there is none.
bool partat(Handle list, SInt32 index, spot* out) {
    if (!list || index < 0 || index >= spotcount(list)) return false;
    *out = getspot(list, index);
    return true;
}

constexpr UInt32 allowdragflag = 0x10000, allowdropflag = 0x20000, allowobjectsflag = 0x4000000;
constexpr UInt32 hiliteflag = 0x2000;
constexpr FlavorType objectflavor = FOUR_CHAR_CODE("MDOX");
constexpr FlavorType pictflavor = FOUR_CHAR_CODE("PICT");
constexpr FlavorType textflavor = FOUR_CHAR_CODE("TEXT");
constexpr FlavorType rtfflavor = FOUR_CHAR_CODE("RTF ");
constexpr OSErr noitem = -1;  // an item that gives no picture: passed over
constexpr UInt8 mousedrop[] = "\x09mouseDrop";

bool hasflavor(DragRef drag, DragItemRef item, FlavorType type) {
    FlavorFlags flags;
    return GetFlavorFlags(drag, item, type, &flags) == noErr;
}

// The drop point in the window's local coordinates.
Point droppoint(WindowRef window, DragRef drag) {
    Point mouse{};
    (void)GetDragMouse(drag, &mouse, nullptr);
    PortGuard guard(GetWindowPort(window));
    GlobalToLocal(&mouse);
    return mouse;
}

Handle targetlist(const windloc& w) { return w.editback ? w.backspots : w.cardspots; }

void markchanged(const windloc& w) {
    if (w.proj) (void)changevir(w.proj, w.editback ? w.backrec : w.cardrec);
}

objread partref(const windloc& w, Handle list, SInt16 index) { return partobjread(w, list, index); }

FSSpec filespec(const HFSFlavor& file) {
    FSSpec spec{};
    spec.vRefNum = file.vRefNum;
    spec.parID = file.parID;
    std::memcpy(spec.name, file.name, std::size_t(file.name[0]) + 1);
    return spec;
}

// The data fork of a picture file from byte 512: 195 when it cannot be
// read, 190 when it holds nothing after its header, 194 without memory.
SInt16 picturefile(const HFSFlavor& file, PicHandle* out) {
    const FSSpec spec = filespec(file);
    FSRef ref;
    SInt16 fork = 0;
    if (FSpMakeFSRef(&spec, &ref) || FSOpenFork(&ref, 0, nullptr, 1, &fork)) return errcantopenpicture;
    SInt64 size = 0;
    SInt16 err = 0;
    if (FSGetForkSize(fork, &size)) err = errcantopenpicture;
    else if (size <= 512) err = errcantimport;
    else if (nomemory(size + 40000)) err = errpicturememory;
    Handle data{};
    if (!err && !(data = NewHandle(Size(size - 512)))) err = errpicturememory;
    ByteCount got = 0;
    if (!err && (FSReadFork(fork, fsFromStart, 512, ByteCount(size - 512), deref(data), &got) ||
                 got != ByteCount(size - 512)))
        err = errcantopenpicture;
    (void)FSCloseFork(fork);
    if (err) {
        if (data) DisposeHandle(data);
        return err;
    }
    *out = PicHandle(data.id);
    return 0;
}

// An image file through its graphics importer: 226 when it cannot be read.
SInt16 importedfile(const HFSFlavor& file, PicHandle* out) {
    const FSSpec spec = filespec(file);
    GraphicsImportComponent ci{};
    if (GetGraphicsImporterForFile(&spec, &ci) || !ci) return errimageexport;
    Boolean valid = false;
    PicHandle picture{};
    const bool ok = GraphicsImportValidate(ci, &valid) == noErr && valid &&
                    GraphicsImportGetAsPicture(ci, &picture) == noErr && picture;
    CloseComponent(ci);
    if (!ok) return errimageexport;
    Rect frame;
    QDGetPictureBounds(picture, &frame);
    if (EmptyRect(&frame)) {
        KillPicture(picture);
        return errimageexport;
    }
    *out = picture;
    return 0;
}

// The memory a picture needs drawn: its frame at 32 bits a pixel.
SInt16 checkpicture(PicHandle picture) {
    Rect frame;
    QDGetPictureBounds(picture, &frame);
    const std::int64_t need = std::int64_t(frame.right - frame.left) * (frame.bottom - frame.top) * 4;
    return need > 0 && nomemory(need) ? errpicturememory : 0;
}

} // namespace

SInt16 droppedpicture(DragRef drag, DragItemRef item, PicHandle* out) {
    *out = PicHandle();
    SInt16 err = noitem;
    if (hasflavor(drag, item, pictflavor)) {
        Size size = 0;
        if (GetFlavorDataSize(drag, item, pictflavor, &size) || size <= 0) return noitem;
        Handle data = NewHandle(size);
        if (!data) return noitem;
        if (GetFlavorData(drag, item, pictflavor, deref(data), &size, 0)) {
            DisposeHandle(data);
            return noitem;
        }
        *out = PicHandle(data.id);
        err = 0;
    } else {
        HFSFlavor file;
        if (!readfileflavor(drag, item, &file)) return noitem;
        bool folder = false;
        const OSType type = droppedfiletype(file, &folder);
        if (folder) return noitem;
        if (type == pictflavor) err = picturefile(file, out);
        else if (filekind(file, false, false) == pictflavor) err = importedfile(file, out);
        else return noitem;
    }
    if (!err && (err = checkpicture(*out)) != 0) {
        KillPicture(*out);
        *out = PicHandle();
    }
    return err;
}

namespace {

// Places the part just appended to the list: a new ID, selected, and moved
// by the pointer's travel from the click that began the drag (click and
// drop in card coordinates of their own windows).
void AlignNewObject(Handle list, Point drop, Point click) {
    const SInt16 last = SInt16(spotcount(list) - 1);
    spot s;
    if (last < 0 || !partat(list, last, &s)) return;
    s.id = 0;
    putspot(list, last, s);
    s.id = uniqueid(list, 0);
    s.select = s.style == styleline ? 3 : 1;
    if (isversion4button(s)) setspotcontrol(s, 0);
    if ((s.flags & spotautohilite) && (s.flags & hiliteflag)) s.flags &= ~(hiliteflag | spotautohilite);
    putspot(list, last, s);
    Rect r = s.rect;
    OffsetRect(&r, SInt16(drop.h - click.h), SInt16(drop.v - click.v));
    mapspot(list, last, &r, 0);
    invalspot(list, last);
}

// The dragged parts of the player cloned onto the card.
bool cloneobjects(DragRef drag, DragItemRef item, Handle target, Point drop) {
    if (nomemory(Size(sizeof(objread)))) {
        showerrordialog(errnomemory);
        return false;
    }
    objread ref{};
    Size size = sizeof ref;
    if (GetFlavorData(drag, item, objectflavor, &ref, &size, 0) || size != Size(sizeof ref) || !ref.partlist)
        return false;
    std::vector<SInt16> parts;
    const SInt32 n = spotcount(ref.partlist);
    if (ref.kind == objpart) {
        if (ref.partindex < 0 || ref.partindex >= n) return false;
        parts.push_back(ref.partindex);
    } else if (ref.kind == objwind) {
        for (SInt32 i = 0; i < n; ++i) {
            spot s;
            if (partat(ref.partlist, i, &s) && s.select && (s.flags & allowdragflag)) parts.push_back(SInt16(i));
        }
    } else {
        return false;
    }
    // The event's place is the global point of the click that began the
    // drag: the part keeps its place under the pointer in whichever window
    // it is dropped.
    Point click = mainglobals.event.where;
    if (ref.location.window && IsValidWindowPtr(ref.location.window))
        click = dragcardpoint(ref.location.window, ref.location, click);
    // A duplicate into the source list adds parts after those being read.
    for (SInt16 index : parts) {
        if (clonespot(ref.partlist, index, target) != noErr) return false;
        AlignNewObject(target, drop, click);
    }
    if (ref.kind == objpart) drawread(&ref);
    mainglobals.dropped = 1;
    return true;
}

// Appends the part on top of the list and marks its owner changed; false
// when memory ran out (the part's handles are then freed).
bool appendpart(const windloc& w, Handle list, spot* part) {
    const SInt32 n = spotcount(list);
    if (PtrAndHand(part, list, Size(sizeof(spot))) != noErr || spotcount(list) != n + 1) {
        if (spotcount(list) != n) SetHandleSize(list, Size(n) * Size(sizeof(spot)));
        Handle single = NewHandle(Size(sizeof(spot)));
        if (single) {
            storerec(deref(single), *part);
            (void)dumpspot(single);
        }
        return false;
    }
    markchanged(w);
    invalspot(list, SInt16(n));
    return true;
}

Rect centred(Point at, SInt16 width, SInt16 height, SInt16 n) {
    Rect r{SInt16(at.v - height / 2), SInt16(at.h - width / 2), 0, 0};
    r.bottom = SInt16(r.top + height);
    r.right = SInt16(r.left + width);
    OffsetRect(&r, SInt16(10 * (n - 1)), SInt16(10 * (n - 1)));
    return r;
}

// The text record of a new field made by a drop: 200 by 100 pixels centred
// on the drop point, in the player's default text style; the frame in r.
WEReference newfieldrecord(Point drop, SInt16 n, Rect* r) {
    *r = centred(drop, 200, 100, n);
    const SInt16 bar = mainglobals.sbarwidth;
    const LongRect dest{r->top + 1, r->left + 3, r->bottom, r->right - bar};
    const LongRect view{r->top + 1, r->left + 1, r->bottom - 1, r->right - 1 - bar};
    WEReference we{};
    if (WENew(&dest, &view, 0, &we) != noErr || !we) return WEReference();
    (void)WEFeatureFlag(weFInhibitRedraw, weBitSet, we);
    TextStyle style{};
    style.tsFont = mainglobals.textfont;
    style.tsFace = Style(mainglobals.textstyle);
    style.tsSize = mainglobals.textsize;
    (void)WESetStyle(weDoFont | weDoFace | weDoSize, &style, we);
    return we;
}

// A new scrolling field of the record's text (the record is disposed of):
// the status of "newField", or -1 when it could not be made.
OSErr newField(const windloc& w, Handle list, Rect r, WEReference we) {
    spot s{};
    defaultspot(&s);
    s.style = stylescrollfield;
    s.cls = classfield;
    s.select = 0;
    s.id = uniqueid(list, 0);
    s.flags = 0x08000007 | 0x00100000 | spotshowframe | allowobjectsflag;
    Rect box = r;
    InsetRect(&box, SInt16(-mainglobals.penwidth), SInt16(-mainglobals.penheight));
    s.rect = box;
    s.contents = newfieldtext();
    if (!s.contents) {
        WEDispose(we);
        return -1;
    }
    wenewpacktext(&s, we);
    WEDispose(we);
    if (!appendpart(w, list, &s)) return -1;
    return sendnewspotmessage(&w, list);
}

// A new scrolling field of the rich text of drag item n (an 'RTF ' flavour,
// an RTF file, an RTFD package or a document the text services convert),
// its pictures embedded: false when the item could not be read.
bool richtextitem(const windloc& w, Handle list, DragRef drag, UInt16 n, Point drop) {
    Rect r;
    const WEReference we = newfieldrecord(drop, SInt16(n), &r);
    if (!we) return false;
    (void)WEFeatureFlag(weFUseTempMem, weBitSet, we);
    (void)WEFeatureFlag(weFInhibitRecal, weBitSet, we);
    SetAllowObjectsFlag(we, true);
    WEInstallObjectHandlers(we);
    mainglobals.newobjdata = Handle();
    mainglobals.newobjkind = 0;
    mainglobals.newobjextra = 0;
    setParsingRTF(true);
    const OSErr err = CollectOneRTFItemIntoWERec(drag, n, we);
    setParsingRTF(false);
    if (err != noErr) {
        WEDispose(we);
        return false;
    }
    return newField(w, list, r, we) != -1;
}

// A new rectangle graphic holding the picture (which it takes), centred on
// the drop point: the status of "newGraphic", or -1857 when the picture
// could not be installed (the part is removed again and 194 shown).
OSErr newPictureGraphic(const windloc& w, Handle list, SInt16 n, Point drop, PicHandle picture) {
    Rect frame;
    QDGetPictureBounds(picture, &frame);
    OffsetRect(&frame, SInt16(-frame.left), SInt16(-frame.top));
    InsetRect(&frame, SInt16(-mainglobals.penwidth), SInt16(-mainglobals.penheight));
    const SInt16 width = SInt16(frame.right - frame.left), height = SInt16(frame.bottom - frame.top);
    spot s{};
    defaultspot(&s);
    s.id = uniqueid(list, 0);
    s.style = stylerect;
    s.cls = classgraphic;
    s.flags |= spotautodim;
    s.rect = centred(drop, width, height, n);
    if (!appendpart(w, list, &s)) {
        KillPicture(picture);
        return dragNotAcceptedErr;
    }
    const SInt16 index = SInt16(spotcount(list) - 1);
    objread ref = partref(w, list, index);
    Handle data(picture.id);
    if (props::lowsetpicturedata(&ref, data, 1) != 0) {
        squashutil(list, index);
        showerrordialog(errpicturememory);
        return dragNotAcceptedErr;
    }
    return sendnewspotmessage(&w, list);
}

// A new scrolling field of the text of drag item n (a text flavour, the
// engine's styled text or a text file in any of its encodings): false when
// the item could not be read.
bool textitem(const windloc& w, Handle list, DragRef drag, UInt16 n, Point drop) {
    Rect r;
    const WEReference we = newfieldrecord(drop, SInt16(n), &r);
    if (!we) return false;
    if (CollectOneDraggedTextItem(drag, n, we) != noErr) {
        WEDispose(we);
        return false;
    }
    return newField(w, list, r, we) != -1;
}

bool pictureitem(const windloc& w, Handle list, DragRef drag, DragItemRef item, Point drop, SInt16 n) {
    PicHandle picture{};
    const SInt16 err = droppedpicture(drag, item, &picture);
    if (err == noitem) return true;
    if (err) {
        showerrordialog(err);
        return false;
    }
    return newPictureGraphic(w, list, n, drop, picture) != dragNotAcceptedErr;
}

// Whether the part is a graphic that takes picture data at the point.
bool lowinpicturespot(const spot& part, Point pt) {
    if (!(part.flags & allowdropflag) || part.style < 100 || part.style > 107) return false;
    if (part.style == 103 || part.style == 105 || part.style == 106) return false;
    return lowinsidespot(part, pt, showinvisibles());
}

// The topmost part under the local point (card parts, then background
// parts unless the background is edited), the dragged part left out.
bool topspotat(const windloc& w, Point pt, Handle* list, SInt16* index) {
    const bool showall = showinvisibles(w.wind);
    for (Handle l : {targetlist(w), w.editback ? Handle() : w.backspots}) {
        if (!l) continue;
        for (SInt32 i = spotcount(l) - 1; i >= 0; --i) {
            const objread& dragged = gDrag.dragread;
            if (dragged.kind == objpart && dragged.partlist == l && dragged.partindex == i) continue;
            spot s;
            if (partat(l, i, &s) && lowinsidespot(s, pt, showall)) {
                *list = l;
                *index = SInt16(i);
                return true;
            }
        }
    }
    return false;
}

} // namespace

bool dragspoticon(const spot& button) { return spoticonid(button) != 0; }

bool receiveiconinbrowsewd(WindowRef window, DragRef drag, bool* taken) {
    *taken = false;
    Point mouse{0, 0};
    (void)GetDragMouse(drag, &mouse, nullptr);
    Handle list{};
    SInt16 index = -1;
    if (!DragIsOnIconButton(mouse, &list, &index)) return false;
    const dropverdict verdict = askdrop([&] { return spotsend(0, list, index, mousedrop, window); });
    *taken = verdict == dropverdict::taken;
    spot s;
    // The handler may have taken the button away.
    if (verdict != dropverdict::perform || !partat(list, index, &s)) return true;
    Rect area;
    calcspot(list, index, &area);
    setspotarea(s, 8, spoticonid(gDrag.dragspot));
    if (isversion4button(s) && spotcontrol(s)) dumpspotcontrol(&s);  // made again with the icon when drawn
    putspot(list, index, s);
    windloc w{};
    if (getwind(window, &w)) {
        if (w.proj) (void)changevir(w.proj, list == w.backspots ? w.backrec : w.cardrec);  // the store notes its own errors
        drawedit(&w, &area);
    }
    *taken = true;
    return true;
}

void deselectparts(const windloc& window) {
    for (Handle list : {window.cardspots, window.backspots}) {
        const SInt32 n = list ? spotcount(list) : 0;
        for (SInt32 i = 0; i < n; ++i) {
            spot s;
            if (!partat(list, i, &s) || !s.select) continue;
            s.select = 0;
            putspot(list, i, s);
            invalspot(list, SInt16(i));
        }
    }
}

bool receiveitemsinpointerwd(WindowRef window, DragRef drag) {
    const windloc w = gDrag.targetdesk;
    Handle list = targetlist(w);
    if (!list) return false;
    Point drop = droppoint(window, drag);
    if (w.hscroll) drop.h = SInt16(drop.h + GetControl32BitValue(w.hscroll));
    if (w.vscroll) drop.v = SInt16(drop.v + GetControl32BitValue(w.vscroll));
    SInt16 modifiers = 0, down = 0, up = 0;
    (void)GetDragModifiers(drag, &modifiers, &down, &up);
    const bool controlkey = ((modifiers | down | up) & controlKey) != 0;
    UInt16 items = 0;
    (void)CountDragItems(drag, &items);
    bool all = true;
    for (UInt16 n = 1; n <= items && all; ++n) {
        if (nomemory(30000)) {
            all = false;
            break;
        }
        DragItemRef item;
        if (GetDragItemReferenceNumber(drag, n, &item)) {
            all = false;
            break;
        }
        if (hasflavor(drag, item, objectflavor)) {
            all = cloneobjects(drag, item, list, drop);
        } else if (hasflavor(drag, item, textflavor)) {
            all = textitem(w, list, drag, n, drop);
        } else if (hasflavor(drag, item, pictflavor)) {
            all = pictureitem(w, list, drag, item, drop, SInt16(n));
        } else {
            HFSFlavor file;
            if (!readfileflavor(drag, item, &file)) continue;
            const FlavorType kind = filekind(file, controlkey, false);
            if (kind == textflavor) all = textitem(w, list, drag, n, drop);
            else if (kind == pictflavor) all = pictureitem(w, list, drag, item, drop, SInt16(n));
            else if (kind == rtfflavor) all = richtextitem(w, list, drag, n, drop);
        }
    }
    drawedit(&w, nullptr);
    return all;
}

bool ReceivePictDropInBrowseWd(WindowRef window, DragRef drag) {
    gDrag.topbeforedrag = topwindow();
    bool taken = false;
    UInt16 items = 0;
    DragItemRef item;
    const windloc w = gDrag.targetdesk;
    bool graphic = false;
    if (CountDragItems(drag, &items) == noErr && items == 1 && GetDragItemReferenceNumber(drag, 1, &item) == noErr) {
        Point pt = droppoint(window, drag);
        if (w.hscroll) pt.h = SInt16(pt.h + GetControl32BitValue(w.hscroll));
        if (w.vscroll) pt.v = SInt16(pt.v + GetControl32BitValue(w.vscroll));
        Handle list{};
        SInt16 index = -1;
        spot part;
        if (topspotat(w, pt, &list, &index) && partat(list, index, &part) && lowinpicturespot(part, pt)) {
            graphic = true;
            PicHandle picture{};
            const SInt16 err = droppedpicture(drag, item, &picture);
            if (err > 0) showerrordialog(err);
            if (!err) {
                const dropverdict verdict =
                    askdrop([&] { return mainglobals.lockmessages ? OSErr(0) : spotsend(0, list, index, mousedrop, window); });
                if (verdict == dropverdict::perform) {
                    objread ref = partref(w, list, index);
                    Handle data(picture.id);
                    picture = PicHandle();
                    taken = props::lowsetpicturedata(&ref, data, 1) == 0;
                } else {
                    taken = verdict == dropverdict::taken;
                }
                if (picture) KillPicture(picture);
            }
        }
    }
    if (!graphic && items == 1) taken = receivepictureinbrowsefield(window, drag);
    myHideDragHilite();
    return taken;
}
