// Requests of external code about objects: user properties of an object
// named by a description, object records held for the external, and the
// program's globals.
#include "commands/userprops.h"
#include "externals/xcall.h"
#include "foundation/fred.h"
#include "foundation/namekey.h"
#include "foundation/numformat.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "properties/pictures.h"
#include "properties/userprops.h"
#include "script/objread.h"
#include "script/partlookup.h"
#include "shell/project.h"
#include "state/mainglobals.h"
#include "state/windloc.h"
#include "storage/records.h"
#include "storage/vir.h"

#include <algorithm>
#include <cstring>
#include <string>

// Answers the requests of an external's parameter block that concern objects: user properties,
// bitmap parts, object references, picture data and the program's globals. xobjectrequest chooses
// the branch by request number and returns false for numbers it does not know, so the dispatcher
// can try another handler. Descriptions arrive as text; describe parses them into an objread that
// has to be given back with writeobj. The property requests do that before they return, while
// xreqgetobject can leave the reference with the external until xreqreleaseobject.
static_assert(sizeof(objread) <= VL_OBJREAD_BYTES, "the object record fits the external's buffer");

namespace {

// A caller passes formquery to learn which form is supported; the answer goes to outargs[0] and
// nothing else is done.
constexpr VLWord formquery = -1;
constexpr VLWord formshort = 3;
constexpr VLWord formlong = 4;
constexpr VLWord formglobals = 2;

// The first byte is the length, so at most 255 characters are read and NULs among them are kept. A
// null address reads as empty text.
std::string pstring(VLWord w) {
    const auto* p = reinterpret_cast<const UInt8*>(w);
    return p ? std::string(reinterpret_cast<const char*>(p + 1), p[0]) : std::string();
}

// Copies the bytes before the first NUL, or the whole handle when it has none: 'ab', NUL, 'cd'
// gives "ab". A null or invalid handle reads as empty text.
std::string handletext(VLWord w) {
    const Handle h{UInt32(w)};
    if (!h || !IsValidHandle(h)) return {};
    Size size = 0;
    const UInt8* p = derefreadsize(h, &size);
    return std::string(reinterpret_cast<const char*>(p), std::find(p, p + size, 0) - p);
}

// Passes the external's own string through without copying; a null address becomes a static empty
// string, so callees can read the length byte unchecked.
ConstStringPtr pname(VLWord w) {
    static const UInt8 empty[1] = {0};
    const auto* p = reinterpret_cast<ConstStringPtr>(w);
    return p ? p : empty;
}

// Parses the description in the caller's context: 0 and the reference
// (given back with writeobj by the caller), or an error.
OSErr describe(const std::string& text, objread* ref) {
    // The atoms and script exist only while the lambda runs: xwithscript disposes of both handles
    // before it returns, so nothing may keep pointers to them.
    return xwithscript(text, [&](atom* atoms, const UInt8* script) -> OSErr {
        SInt32 count = 0;
        return readobj(xcmdhier, atoms, script, xcmdvars, &count, ref);
    });
}

bool noproperties(const objread& ref) { return ref.kind == objshare || ref.kind == objapp; }

// The list holds fixed-size entries back to back, so its byte size gives the count; an object
// without a list counts 0.
SInt32 propertycount(objread* ref) {
    const Handle list = userproplist(ref);
    return list ? SInt32(GetHandleSize(list) / Size(sizeof(upropentry))) : 0;
}

// The 0-based index of the named property; -1 when none.
SInt32 propertyindex(objread* ref, ConstStr255Param name) {
    const Handle list = userproplist(ref);
    const SInt32 n = propertycount(ref);
    for (SInt32 i = 0; i < n; ++i) {
        const upropentry e = loadrec<upropentry>(derefread(list) + i * Size(sizeof(upropentry)));
        const Handle text = e.name;
        const Size size = text ? GetHandleSize(text) : 0;
        // Lengths are compared first, so equalchars never reads past the shorter name. The size ==
        // 0 test lets an empty name match without dereferencing its handle, which may be null.
        if (size == name[0] && (size == 0 || equalchars(derefread(text), name + 1, SInt32(size)))) return i;
    }
    return -1;
}

// Formats the value as text and copies that into a new handle for the external. The value is
// disposed of whether or not the copy succeeds, so the caller must not use it afterwards. A value
// without text gives an empty handle.
SInt16 valuetohandle(fred* value, Handle* out) {
    formatfred(value, fredhand);
    const SInt16 err = value->text ? handtonewh(value->text, out) : ptrtonewh(nullptr, 0, out);
    disposfred(value);
    return err;
}

// Takes the description already decoded, so the length-prefixed and the handle forms of a request
// share this code.
void upropsrequest(VLXCmdBlock* b, SInt16 code, const std::string& description) {
    // A count answers 0 whenever it fails.
    if (code == xreqcountuprops)
        if (auto* out = reinterpret_cast<SInt32*>(b->inargs[1])) *out = 0;
    objread ref{};
    // Nothing is given back with writeobj on this path, because describe delivered no reference.
    if (describe(description, &ref)) {
        b->result = xresultfailed;
        return;
    }
    SInt16 failed = 0;
    switch (code) {
    case xreqdefineuprop: failed = lowdefine(&ref, pname(b->inargs[1]), tkdefine); break;
    case xrequndefineuprop: failed = lowdefine(&ref, pname(b->inargs[1]), tkundefine); break;
    case xreqgetuprop:
    case xreqgetupropbyindex: {
        fred value{};
        failed = code == xreqgetuprop ? lowuserprop(&ref, pname(b->inargs[1]), &value)
                                      : lowuserpropidx(&ref, SInt16(b->inargs[1]), &value);
        Handle out;
        if (!failed) failed = valuetohandle(&value, &out);
        // The external's slot is written only on success; after a failure it keeps its old
        // content.
        auto* slot = reinterpret_cast<VLHandle*>(b->inargs[2]);
        if (!failed && slot) *slot = out.id;
        break;
    }
    case xreqsetuprop:
    case xreqsetupropbyindex: {
        const Handle text{UInt32(b->inargs[2])};
        // The handle is checked here because handletext turns an invalid one into empty text,
        // which would then be stored as the property's value instead of failing.
        if (!text || !IsValidHandle(text)) {
            failed = 1;
            break;
        }
        const std::string s = handletext(b->inargs[2]);
        fred value{};
        failed = charstonewfred(s.data(), UInt32(s.size()), &value);
        if (!failed)
            failed = code == xreqsetuprop ? lowsetuserprop(&ref, pname(b->inargs[1]), &value)
                                          : lowsetuserpropidx(&ref, SInt16(b->inargs[1]), &value);
        disposfred(&value);
        break;
    }
    case xreqcountuprops:
        // Objects of kind objshare and objapp answer 0 and fail, while another object that merely
        // has no properties answers 0 and succeeds.
        if (auto* out = reinterpret_cast<SInt32*>(b->inargs[1])) *out = noproperties(ref) ? 0 : propertycount(&ref);
        failed = noproperties(ref);
        break;
    case xrequpropnametoindex: {
        // The index is 0-based. A name that is not found stores -1 and also fails the request.
        const SInt32 index = noproperties(ref) ? -1 : propertyindex(&ref, pname(b->inargs[1]));
        if (auto* out = reinterpret_cast<SInt32*>(b->inargs[2])) *out = index;
        failed = index < 0;
        break;
    }
    case xrequpropindextoname: {
        const SInt32 index = SInt32(b->inargs[1]);
        // Failure is assumed until the index proves to be in range: with 3 properties, 0 to 2 pass
        // and 3 fails.
        failed = 1;
        if (!noproperties(ref) && index >= 0 && index < propertycount(&ref)) {
            const upropentry e =
                loadrec<upropentry>(derefread(userproplist(&ref)) + index * Size(sizeof(upropentry)));
            if (auto* out = reinterpret_cast<UInt8*>(b->inargs[2])) {
                const Handle text = e.name;
                // The length has to fit one byte, so longer names are cut to 255 characters; the
                // external's buffer needs up to 256 bytes.
                const Size n = text ? std::min<Size>(GetHandleSize(text), 255) : 0;
                out[0] = UInt8(n);
                if (n) std::memcpy(out + 1, derefread(text), std::size_t(n));
            }
            failed = 0;
        }
        break;
    }
    default: failed = 1; break;
    }
    // Every case leaves the switch with break to reach this line. A case that returned directly
    // would keep the reference.
    writeobj(&ref);
    if (failed) b->result = xresultfailed;
}

// The record of the bitmap requests, valid until the next one.
#pragma pack(push, 1)
struct pixrecord {
    UInt32 pixels;    // the bitmap's pixel handle
    UInt32 clut;      // the card's or background's colour table
    Rect frame;
    UInt16 color;     // non-zero: 8 bits per pixel into the colour table, else 1 bit
    UInt16 rowbytes;
    SInt16 penword;   // the part's word after its pen size
};
#pragma pack(pop)
static_assert(sizeof(pixrecord) == 22);
pixrecord pix;

// Looks the part up in the current window's card or background list, by name, ID or number. The
// result starts as failed, so each early return reports a failure and only the last line reports
// success.
void bitmap(VLXCmdBlock* b) {
    b->result = xresultfailed;
    windloc& w = mainglobals.curwind;
    const bool card = b->inargs[0] != 0;
    const Handle list = card ? w.cardspots : w.backspots;
    if (!list || !w.proj) return;
    SInt16 index = -1;
    SInt16 err = 0;
    switch (b->request) {
    case xreqbitmapbyname: err = getspotbyname(list, 0, pname(b->inargs[1]), &index); break;
    case xreqbitmapbyid: err = getspotbyid(list, 0, UInt32(b->inargs[1]), &index); break;
    default: err = getspotbynum(list, 0, SInt16(b->inargs[1]), &index); break;
    }
    if (err || index < 0) return;
    const spot part = loadentry<spot>(list, index);
    if (part.style != stylebitmap) return;
    const SInt32 width = part.rect.right - part.rect.left;
    pix.pixels = part.contents.id;
    pix.clut = (card ? w.cardclut : w.backclut).id;
    pix.frame = part.rect;
    pix.color = spotcolorflag(part);
    // Colour rows take one byte per pixel, rounded up to a multiple of 4; other rows take one bit
    // per pixel, rounded up to 16 bits. A width of 17 gives 20 bytes in colour and (32 >> 4) * 2 =
    // 4 bytes otherwise.
    pix.rowbytes = UInt16(pix.color ? ((width + 3) & ~3) : ((width + 15) >> 4) * 2);
    pix.penword = part.pen[2];
    // The external may change the pixels.
    noteerr(changevir(w.proj, card ? w.cardrec : w.backrec));
    b->outargs[0] = VLWord(&pix);
    b->result = xresultdone;
}

} // namespace

// True means the request was recognised, not that it succeeded; success or failure is in the
// block's result.
bool xobjectrequest(VLXCmdBlock* b) {
    if (b->request >= xreqbitmapbyname && b->request <= xreqbitmapbynumber) {
        bitmap(b);
        return true;
    }
    const SInt16 code = b->request;
    if (code >= xreqdefineuprop && code <= xrequpropindextoname) {
        upropsrequest(b, code, pstring(b->inargs[0]));
        return true;
    }
    // The handle forms are numbered ten above the length-prefixed ones. Only the description
    // differs: property names stay length-prefixed in both.
    if (code >= xreqdefineuprop + 10 && code <= xrequpropindextoname + 10) {
        upropsrequest(b, SInt16(code - 10), handletext(b->inargs[0]));
        return true;
    }
    switch (code) {
    case xreqgetobject: {
        const VLWord form = b->inargs[2];
        if (form == formquery) {
            b->outargs[0] = formshort;
            return true;
        }
        // An unknown form is refused with the trace alert, before anything is parsed.
        if (form != formshort && form != formlong) return xforcetrace(b), true;
        objread ref{};
        if (describe(form == formshort ? pstring(b->inargs[0]) : handletext(b->inargs[0]), &ref)) {
            b->result = xresultfailed;
            return true;
        }
        // Held until the external gives it back with request 4501.
        if (auto* out = reinterpret_cast<objread*>(b->inargs[1])) std::memcpy(out, &ref, sizeof ref);
        else writeobj(&ref);
        return true;
    }
    case xreqreleaseobject: {
        const VLWord form = b->inargs[1];
        if (form == formquery) b->outargs[0] = formshort;
        else if (form == formshort) {
            if (auto* held = reinterpret_cast<objread*>(b->inargs[0])) {
                // The bytes are copied into a local record, so the external's buffer may have any
                // alignment. The buffer itself is not cleared; a reference is to be released once.
                objread ref;
                std::memcpy(&ref, held, sizeof ref);
                writeobj(&ref);
            }
        } else {
            xforcetrace(b);
        }
        return true;
    }
    case xreqinstallpicture:
    case xreqinstallpicturelong: {
        // The picture becomes the part's picture data; on a failure it stays
        // the external's.
        objread ref{};
        if (describe(code == xreqinstallpicture ? pstring(b->inargs[0]) : handletext(b->inargs[0]), &ref)) {
            b->result = xresultfailed;
            return true;
        }
        const PicHandle picture{UInt32(b->inargs[1])};
        Rect frame{};
        QDGetPictureBounds(picture, &frame);
        // Puts the edges in order, so a frame with top 50 and bottom 10 becomes 10 to 50. The
        // picture keeps these bounds even when setting the part's data fails.
        const Rect normal{std::min(frame.top, frame.bottom), std::min(frame.left, frame.right),
                          std::max(frame.top, frame.bottom), std::max(frame.left, frame.right)};
        QDSetPictureBounds(picture, &normal);
        if (props::lowsetpicturedata(&ref, picture, 1)) b->result = xresultfailed;
        return true;
    }
    case xreqgetglobals: {
        const VLWord form = b->inargs[0];
        if (form == formquery) b->outargs[0] = 1;
        else if (form == formglobals) {
            // This is the live address, not a copy: what the external writes there changes the
            // program's state at once. The second word is the engine entry table set by
            // fillcarbonprocs.
            b->outargs[0] = VLWord(&mainglobals);
            b->outargs[1] = VLWord(mainglobals.xinit2524);
            b->outargs[2] = 0;
            b->outargs[3] = 0;
        } else {
            xforcetrace(b);
        }
        return true;
    }
    default: return false;
    }
}
