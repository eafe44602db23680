/*
 * Keeps an object's picture settings as one fixed-size record in its alternate-data list, next to
 * the picture bytes, filters and matrix. Writes to an existing record go through change, which
 * copies it out, lets a lambda edit the copy and puts it back; most getters use recordof, which
 * falls back to defaults when there is no record. New_PictInfoHandle has to run before a setter
 * can have an effect, since setters do not create a record. SetPictInfoHandle then installs a
 * picture and derives the image, source and destination rectangles, in that order, because each
 * depends on the one before. GetPictureInfo turns the same settings into text through the getters
 * and the string helpers.
 */
#include "render/pictinfo.h"

#include "foundation/geometry.h"
#include "platform/memory.h"
#include "render/filterlist.h"
#include "render/geometry.h"
#include "render/picturecache.h"
#include "render/spot.h"
#include "storage/partlists.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr UInt16 styleimagewell = 211;

// Shared edges count as inside, so a rectangle equal to bounds passes. The source rectangle
// setters rely on this to accept the whole picture as the part shown.
bool inside(const Rect& r, const Rect& bounds) {
    return r.left >= bounds.left && r.top >= bounds.top && r.right <= bounds.right && r.bottom <= bounds.bottom;
}

// Takes the width and height from size and the top-left corner from at. A size of 0,0 to 80 wide
// and 50 high, placed at left 20, top 10, gives left 20, top 10, right 100, bottom 60. With an
// empty Rect as at, it moves a frame to 0,0.
Rect sized(const Rect& size, const Rect& at) {
    return Rect{at.top, at.left, SInt16(at.top + (size.bottom - size.top)), SInt16(at.left + (size.right - size.left))};
}

// Reads, changes and writes back the record of a list; nothing without one.
template <class F> void change(Handle alts, F&& f) {
    // f edits a local copy that is written back whole. A setter called from inside f for the same
    // list would have its result overwritten, so nested changes must be made before or after.
    PictInfo info;
    if (!readpictinfo(alts, &info)) return;
    f(info);
    writepictinfo(alts, info);
}

// Lets getters answer for a list that has no valid record: they then report the values of
// tempinfo, and the list itself is not altered.
PictInfo recordof(Handle alts) {
    PictInfo info;
    if (!readpictinfo(alts, &info)) info = tempinfo();
    return info;
}

// The record stores the complement of the opacity: 30 is kept as transparency 70, and GetOpacity
// turns it back into 30. A negative opacity becomes transparency 100, and 100 or more becomes 0.
// The translucent flag is kept in step, set for every opacity below 100.
void applyopacity(PictInfo& info, SInt32 opacity) {
    if (opacity < 0) {
        info.transparency = 100;
        info.pictFlags |= picttranslucent;
    } else if (opacity < 100) {
        info.transparency = UInt16(100 - opacity);
        info.pictFlags |= picttranslucent;
    } else {
        info.transparency = 0;
        info.pictFlags &= ~UInt32(picttranslucent);
    }
}

void applymagnify(PictInfo& info, float value) {
    // Written as a negated comparison so that a NaN also lands here, along with values below 1,
    // and is stored as plain 1.0 with the flag cleared. Exactly 1.0 takes the other branch and
    // sets the flag.
    if (!(value >= 1.0f)) {
        info.magnify = 1.0f;
        info.pictFlags &= ~UInt32(pictmagnify);
    } else {
        info.magnify = value;
        info.pictFlags |= pictmagnify;
    }
}

void append(Handle text, std::string_view s) {
    if (text && !s.empty()) (void)PtrAndHand(s.data(), text, Size(s.size()));  // a short text: nothing to report
}

// Writes one line such as opacity=30 followed by a return, or just the value and the return
// without a key. An empty value still gets its key, equals sign and return, so a listing keeps its
// line.
void keyed(Handle text, bool withkey, std::string_view key, std::string_view value) {
    if (withkey) {
        append(text, key);
        append(text, "=");
    }
    append(text, value);
    append(text, "\r");
}

std::string rectstring(const Rect& r) {
    char b[64];
    // The text order is left, top, right, bottom, while the members of Rect are initialised as
    // top, left, bottom, right. Four 16-bit numbers need at most 28 bytes with commas and the
    // final zero, well within the buffer.
    std::snprintf(b, sizeof b, "%d,%d,%d,%d", r.left, r.top, r.right, r.bottom);
    return b;
}

// An image well counts by its style whatever its class; other objects must be graphics. Both need
// an alternate-data list.
bool haspicture(const spot& s) { return s.alts && (s.cls == classgraphic || s.style == styleimagewell); }

} // namespace

// --- the record ----------------------------------------------------------------

void SetPictInfo_NotValid(PictInfo* info) {
    info->opColor = RGBColor{65535, 65535, 65535};
    info->imageRect = info->sourceRect = info->destRect = Rect{};
    info->pictFlags = info->fieldMask = 0;
    info->rotation = 0;
    info->offset = Point{};
    info->magnify = info->zoom = 1.0f;
    info->clickThroughLevel = info->transparency = 0;
    std::memset(info->reserved, 0, sizeof info->reserved);
    std::memset(info->quad, 0, sizeof info->quad);
}

PictInfo tempinfo() {
    // Cleared first because SetPictInfo_NotValid leaves some fields alone; without this, frameRect
    // and requestedSourceRect would hold stray bytes.
    PictInfo info{};
    SetPictInfo_NotValid(&info);
    info.storageMode = 0;
    info.aspect = aspectfill;
    return info;
}

bool readpictinfo(Handle alts, PictInfo* out) {
    if (!alts) return false;
    Handle h = getaltdata(alts, altpictinfo);
    Size size = 0;
    const UInt8* bytes = h ? derefreadsize(h, &size) : nullptr;
    if (!bytes || size != Size(sizeof(PictInfo))) return false;
    // The pointer leads into the handle's block, so the bytes are copied out at once and the
    // pointer is not kept. A refused record leaves out as it was, which is why recordof has to
    // fill in defaults itself.
    std::memcpy(out, bytes, sizeof(PictInfo));
    return true;
}

void writepictinfo(Handle alts, const PictInfo& info) {
    if (!alts) return;
    Handle h = getaltdata(alts, altpictinfo);
    // An entry of another size is neither grown nor replaced, so a write to a list without a valid
    // record is dropped silently.
    if (!h || GetHandleSize(h) != Size(sizeof(PictInfo))) return;
    std::memcpy(deref(h), &info, sizeof(PictInfo));
}

int New_PictInfoHandle(spot* part) {
    if (!part->alts) part->alts = NewHandle(0);
    if (!part->alts) return 0;
    Handle info = NewHandleClear(Size(sizeof(PictInfo)));
    if (!info) return 0;
    PictInfo record = tempinfo();
    // Replaces the cleared flags with pictnew alone. While that bit is set and pictfollowsource is
    // not, offsetpicturerects copies the object's new rectangle into frameRect.
    record.pictFlags = pictnew;
    std::memcpy(deref(info), &record, sizeof record);
    setaltdata(part->alts, info, altpictinfo);
    // Running out of memory here still returns 1: the record is already in place, and the picture
    // entry is simply absent.
    if (Handle picture = NewHandle(0)) setaltdata(part->alts, picture, altpicture);
    return 1;
}

void DeletePictInfo(spot* part) {
    if (!part->alts) return;
    killpictbuffer(part);
    for (UInt32 type : {altpictinfo, altpicture, altfilters, altmatrix}) deletealt(part->alts, type);
    // The list may hold entries of other types, so it is disposed of only when these deletions
    // leave it with no bytes. The field is then cleared, since the functions here take a null list
    // to mean no picture and would otherwise use a dead handle.
    if (GetHandleSize(part->alts) == 0) {
        DisposeHandle(part->alts);
        part->alts = {};
    }
}

Rect pictureframe(const spot& s) {
    Rect frame = s.rect;
    if (s.style == styleimagewell) InsetRect(&frame, 4, 4);
    return frame;
}

Rect aspectrect(UInt32 aspect, SInt32 w, SInt32 h, const Rect& frame) {
    switch (aspect) {
        // Clip keeps the source size and lets it run past the frame: a source 200 wide in a frame
        // from 10 to 60 gives left 10 and right 210.
        case aspectclip: return Rect{frame.top, frame.left, SInt16(frame.top + h), SInt16(frame.left + w)};
        case aspectfit:
        case aspectcenter: {
            // w and h go in by address and come back scaled to the frame. Fit leaves the result at
            // the frame's top-left corner; center takes the same size and moves it to the middle.
            MyProportionallyScale(&w, &h, frame.right - frame.left, frame.bottom - frame.top, true);
            Rect r{frame.top, frame.left, SInt16(frame.top + h), SInt16(frame.left + w)};
            if (aspect == aspectcenter) MyCenterRectInRect(&r, &frame);
            return r;
        }
        case aspectfill:
        case aspectreset:
        // These three modes share the whole frame as their rectangle, whatever the source size. An
        // unknown mode gives an empty rectangle.
        case aspectrepeat: return frame;
        default: return Rect{};
    }
}

// Yields two different rectangles. The record gets the image size at the object's corner, while
// out gets the rectangle of the aspect mode within the frame. Callers that want the second one
// stored pass it to SetDest1Rect afterwards, as SetPictInfoHandle does.
void calcdestrect(spot* part, Rect* out) {
    const Rect frame = pictureframe(*part);
    // This copy is taken before the change below, which is harmless because that change touches
    // destRect and only aspect and sourceRect are read from the copy.
    PictInfo info = recordof(part->alts);
    change(part->alts, [&](PictInfo& i) { i.destRect = sized(i.imageRect, part->rect); });
    *out = aspectrect(info.aspect, info.sourceRect.right - info.sourceRect.left,
                      info.sourceRect.bottom - info.sourceRect.top, frame);
}

void ResetDestRect(Handle alts, const spot* part) {
    change(alts, [&](PictInfo& i) { i.destRect = sized(i.imageRect, part->rect); });
}

void SetPictInfoHandle(spot* part, Handle data, int embedded) {
    if (!part->alts) {
        // The function owns data from the moment it is called, so without a list to hold it the
        // handle must be disposed of here or it would leak.
        DisposeHandle(data);
        return;
    }
    // The old rendering is dropped before the new data goes in, so that the fetch below cannot
    // return the previous picture. Entry 2 and the storage mode that says how to read it are both
    // set before that fetch.
    killpictbuffer(part);
    setaltdata(part->alts, data, altpicture);
    SetStorageMode(part->alts, embedded ? 0 : 1);
    pictbuffer entry{};
    if (!getcachepicture(part, &entry)) {
        DeletePictInfo(part);
        return;
    }
    const Rect image = sized(entry.frame, Rect{});
    change(part->alts, [&](PictInfo& i) { i.imageRect = image; });
    // A locked object keeps its rectangle and the picture has to suit it; otherwise the object
    // takes the picture's natural size at its present corner.
    if (data && !(part->flags & spotlocked)) {
        const Rect old = part->rect;
        Rect natural = sized(image, old);
        // Growing by 4 on each side cancels the inset of pictureframe: a picture 100 by 80 makes
        // the well 108 by 88, and its inner frame is 100 by 80 again.
        if (part->style == styleimagewell) InsetRect(&natural, -4, -4);
        // A polygon's points and an arc's oval are stored apart from the object's rectangle, so
        // they must be mapped from the old one to the new one or the shape would not follow the
        // resize. The size test keeps MapPoly off contents too short for a polygon header.
        if (part->style == stylepolygon && part->contents && GetHandleSize(part->contents) >= polygonHeaderSize) {
            Rect from = old, to = natural;
            for (Rect* r : {&from, &to}) {
                // A side of length zero gives no ratio to scale by, so both rectangles are widened
                // to at least one unit before the mapping. These are copies; the object's own
                // rectangle is not widened.
                if (r->right == r->left) r->right = SInt16(r->left + 1);
                if (r->bottom == r->top) r->bottom = SInt16(r->top + 1);
            }
            MapPoly(PolyHandle(part->contents), &from, &to);
        } else if (part->style == stylearc) {
            Rect oval = spotoval(*part);
            MapRect(&oval, &old, &natural);
            setspotoval(*part, oval);
        }
        // Assigned after the mapping above, which needs the old rectangle, and before
        // calcdestrect, which reads the new one.
        part->rect = natural;
    }
    // The whole picture is shown at first. This has to come before calcdestrect, which takes the
    // source size for the aspect calculation from the record.
    change(part->alts, [&](PictInfo& i) { i.sourceRect = i.imageRect; });
    Rect dest;
    calcdestrect(part, &dest);
    SetDest1Rect(part->alts, &dest);
}

void adoptoldpicture(spot* part, Handle data) {
    if (!part->alts) {
        DisposeHandle(data);
        return;
    }
    setaltdata(part->alts, data, altpicture);
    // The frame stays empty when data is null or shorter than 10 bytes, 2 for the size word and 8
    // for the rectangle. The image and source rectangles then become 0 by 0 and the data is kept
    // all the same.
    Rect frame{};
    Size size = 0;
    // The frame sits after the picture's 16-bit size word.
    if (data && derefreadsize(data, &size) && size >= 10) QDGetPictureBounds(PicHandle(data), &frame);
    const Rect image = sized(frame, Rect{});
    change(part->alts, [&](PictInfo& i) {
        i.storageMode = 0;
        i.imageRect = i.sourceRect = image;
        i.destRect = sized(image, part->rect);
    });
}

void ChangeSpotRect(Handle alts, Handle partlist, SInt16 index) {
    if (!partlist || index < 0 || index >= spotcount(partlist)) return;
    spot s = getspot(partlist, index);
    pictbuffer entry{};
    if (!getcachepicture(&s, &entry)) return;
    // An image's bounds or a picture's frame need not start at 0,0. The shift below moves the
    // corner there, as the record's image and source rectangles are measured from it.
    Rect bounds = entry.kind == pictkindimage ? entry.image.bounds : entry.frame;
    OffsetRect(&bounds, SInt16(-bounds.left), SInt16(-bounds.top));
    Rect newrect = sized(bounds, s.rect);
    mapspot(partlist, index, &newrect, 1);
    // getspot filled a local copy, so it is fetched again after mapspot to see the object's
    // changed rectangle. A null alts is then replaced by the object's own list.
    s = getspot(partlist, index);
    if (!alts) alts = s.alts;
    change(alts, [&](PictInfo& i) {
        // The source rectangle changes only if the cached bounds fit within the recorded image;
        // otherwise the previous one stays.
        if (inside(bounds, i.imageRect)) i.sourceRect = bounds;
        i.destRect = s.rect;
    });
}

void offsetpicturerects(spot* part, const Rect* from, const Rect* to) {
    if (!part->alts) return;
    const Rect old = from ? *from : part->rect;
    // The shift is measured at the bottom-right corner, so a resize that holds the top-left corner
    // also moves frameRect and requestedSourceRect.
    const SInt16 dv = SInt16(to->bottom - old.bottom), dh = SInt16(to->right - old.right);
    change(part->alts, [&](PictInfo& i) {
        OffsetRect(&i.frameRect, dh, dv);
        OffsetRect(&i.requestedSourceRect, dh, dv);
        // In this mode the part shown follows the object, like a window moved over the picture.
        // The requested rectangle may leave the image and keeps its own position, so the view can
        // resume from there; what is shown is the nearest candidate that fits.
        if (i.pictFlags & pictfollowsource) {
            const Rect req = i.requestedSourceRect, img = i.imageRect;
            const SInt16 w = SInt16(req.right - req.left), h = SInt16(req.bottom - req.top);
            Rect cand = req;
            Rect overlap;
            if (inside(req, img)) {
                cand = req;
            } else if (SectRect(&req, &img, &overlap)) {
                cand = overlap;
                // An overlap cut off at an image edge is grown back to the requested size from
                // that edge. With a request from -10 to 30 and an image from 0 to 100, the overlap
                // is 0 to 30 and the result 0 to 40.
                if (cand.left == img.left) cand.right = SInt16(cand.left + w);
                if (cand.right == img.right) cand.left = SInt16(cand.right - w);
                if (cand.top == img.top) cand.bottom = SInt16(cand.top + h);
                if (cand.bottom == img.bottom) cand.top = SInt16(cand.bottom - h);
            } else if (req.right < img.left || req.left < img.left) {
                // Without an overlap the request slides along one axis until it meets the nearer
                // edge. A request from 120 to 160 beside an image from 0 to 100 moves by -60 to 60
                // through 100.
                OffsetRect(&cand, SInt16(img.left - req.left), 0);
            } else if (req.left > img.right || req.right > img.right) {
                OffsetRect(&cand, SInt16(img.right - req.right), 0);
            } else if (req.bottom < img.top || req.top < img.top) {
                OffsetRect(&cand, 0, SInt16(img.top - req.top));
            } else {
                OffsetRect(&cand, 0, SInt16(img.bottom - req.bottom));
            }
            // A candidate can still stick out, for example when the request is larger than the
            // image or lies beyond it on both axes. The last valid sourceRect is then kept.
            if (inside(cand, img)) i.sourceRect = cand;
        } else if (i.pictFlags & pictnew) {
            i.frameRect = *to;
        }
        i.destRect = sized(i.imageRect, old);
    });
}

// Copies from setting just the fields named in its mask; the rest of setting is ignored. The
// result reflects the mask and not whether a record existed: maskreset alone gives 0, while
// maskrotation gives 1 even if the write was dropped.
int SetAltToPicInfo(spot* part, const PictInfo* setting) {
    if (!part->alts) return 0;
    const UInt32 mask = setting->fieldMask;
    constexpr UInt32 actedon = maskdontcache | maskaspect | maskopcolor | maskmagnify | masksourcerect |
                               maskrotation | maskquad | maskclickthrough | maskclickthroughlevel | maskopacity;
    if (mask & maskdontcache) {
        // The cached rendering is dropped whenever this field is supplied, even if the bit does
        // not change.
        killpictbuffer(part);
        change(part->alts, [&](PictInfo& i) {
            i.pictFlags = (i.pictFlags & ~UInt32(pictdontcache)) | (setting->pictFlags & pictdontcache);
        });
    }
    if (mask & maskaspect) {
        change(part->alts, [&](PictInfo& i) { i.aspect = setting->aspect; });
        Rect dest;
        calcdestrect(part, &dest);
        SetDest1Rect(part->alts, &dest);
    }
    change(part->alts, [&](PictInfo& i) {
        if (mask & maskopcolor) {
            i.opColor = setting->opColor;
            i.pictFlags |= pictopcolor;
        }
        if (mask & maskmagnify) applymagnify(i, setting->magnify);
        if (mask & masksourcerect) {
            // A rectangle outside the image is not shown but is still remembered as the request,
            // which offsetpicturerects can later move into range.
            if (inside(setting->sourceRect, i.imageRect)) i.sourceRect = setting->sourceRect;
            i.requestedSourceRect = setting->sourceRect;
        }
        // The remainder keeps its sign: 725 becomes 5 and -370 becomes -10.
        if (mask & maskrotation) i.rotation = SInt16(setting->rotation % 360);
        if (mask & maskquad) std::memcpy(i.quad, setting->quad, sizeof i.quad);
        if (mask & maskclickthrough)
            i.pictFlags = (i.pictFlags & ~UInt32(pictclickthrough)) | (setting->pictFlags & pictclickthrough);
        // The field is unsigned, so only the upper end needs a limit here;
        // SetClickThroughThreshold takes a signed value and limits both ends.
        if (mask & maskclickthroughlevel) i.clickThroughLevel = UInt16(setting->clickThroughLevel > 255 ? 255 : setting->clickThroughLevel);
        // In a setting record this field carries the opacity itself. The cast recovers a negative
        // one from the unsigned field: 65535 reads as -1 and makes the picture fully transparent.
        if (mask & maskopacity) applyopacity(i, SInt16(setting->transparency));
    });
    return (mask & actedon) ? 1 : 0;
}

void SetPath() {}

// Four corners at 0,0 mean that no distortion is set, which is the state SetPictInfo_NotValid
// leaves. One nonzero coordinate is enough to return 0.
int EmptyQuad(const Point quad[4]) {
    for (int i = 0; i < 4; ++i)
        if (quad[i].h || quad[i].v) return 0;
    return 1;
}

// --- accessors -------------------------------------------------------------------

UInt32 getStorageMode(Handle alts) { return alts ? recordof(alts).storageMode : 0; }
void SetStorageMode(Handle alts, UInt32 mode) { change(alts, [&](PictInfo& i) { i.storageMode = mode; }); }

// Entry 2 holds either data or a path, and the storage mode decides which of this getter and
// GetPictPathHandle returns it; the other returns null. A list without a record reads as mode 0.
// The handle is the list's own, so callers must not dispose of it.
Handle GetPictDataHandle(Handle alts) {
    return alts && getStorageMode(alts) == 0 ? getaltdata(alts, altpicture) : Handle{};
}
Handle GetPictPathHandle(Handle alts) {
    return alts && getStorageMode(alts) == 1 ? getaltdata(alts, altpicture) : Handle{};
}
Handle GetPictFilterHandle(Handle alts) { return alts ? getaltdata(alts, altfilters) : Handle{}; }

void SetPictFilterHandle(Handle alts, Handle filters) {
    if (!alts) return;
    if (filters)
        setaltdata(alts, filters, altfilters);
    else
        deletealt(alts, altfilters);
}

int GetPictMatrix(Handle alts, MatrixRecord* matrix) {
    Handle h = alts ? getaltdata(alts, altmatrix) : Handle{};
    Size size = 0;
    const UInt8* bytes = h ? derefreadsize(h, &size) : nullptr;
    if (!bytes || size != Size(sizeof(MatrixRecord))) return 0;
    // Reached only for an entry of the exact size; on a result of 0 the caller's matrix has not
    // been touched.
    std::memcpy(matrix, bytes, sizeof(MatrixRecord));
    return 1;
}

Rect GetImageRect(Handle alts) { return alts ? recordof(alts).imageRect : Rect{}; }
Rect GetSourceRect(Handle alts) { return alts ? recordof(alts).sourceRect : Rect{}; }
Rect GetDestRect(Handle alts) { return alts ? recordof(alts).destRect : Rect{}; }

void SetSourceRect(Handle alts, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom) {
    // Rect is initialised as top, left, bottom, right, unlike the parameter order, so the values
    // are deliberately rearranged.
    const Rect r{top, left, bottom, right};
    SetSource1Rect(alts, &r);
}
void SetSource1Rect(Handle alts, const Rect* r) {
    change(alts, [&](PictInfo& i) {
        // A rectangle reaching outside the image is ignored without a report, and
        // requestedSourceRect is not updated on this path.
        if (inside(*r, i.imageRect)) i.sourceRect = *r;
    });
}
void SetDestRect(Handle alts, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom) {
    const Rect r{top, left, bottom, right};
    SetDest1Rect(alts, &r);
}
void SetDest1Rect(Handle alts, const Rect* r) { change(alts, [&](PictInfo& i) { i.destRect = *r; }); }

UInt32 GetAspectMode(Handle alts) { return alts ? recordof(alts).aspect : aspectfill; }
void SetAspectMode(Handle alts, UInt32 mode) { change(alts, [&](PictInfo& i) { i.aspect = mode; }); }

void GetOpColor(Handle alts, RGBColor* color) {
    *color = alts ? recordof(alts).opColor : RGBColor{65535, 65535, 65535};
}
void SetOpColor(Handle alts, const RGBColor* color) {
    change(alts, [&](PictInfo& i) {
        i.opColor = *color;
        i.pictFlags |= pictopcolor;
    });
}

SInt16 GetClickThrough(Handle alts) { return alts && (recordof(alts).pictFlags & pictclickthrough) ? 1 : 0; }
void SetClickThrough(Handle alts, SInt16 flag) {
    change(alts, [&](PictInfo& i) {
        if (flag)
            i.pictFlags |= pictclickthrough;
        else
            i.pictFlags &= ~UInt32(pictclickthrough);
    });
}
SInt16 GetClickThroughThreshold(Handle alts) { return alts ? SInt16(recordof(alts).clickThroughLevel) : 0; }
void SetClickThroughThreshold(Handle alts, SInt32 level) {
    // Limited before the narrowing: 300 becomes 255 and -5 becomes 0, where a bare cast would turn
    // -5 into 65531.
    change(alts, [&](PictInfo& i) { i.clickThroughLevel = UInt16(std::clamp<SInt32>(level, 0, 255)); });
}

// A null list gives 0, but a list without a record gives 100, because the default transparency is
// 0.
SInt16 GetOpacity(Handle alts) { return alts ? SInt16(100 - recordof(alts).transparency) : 0; }
void SetOpacity(Handle alts, SInt32 opacity) { change(alts, [&](PictInfo& i) { applyopacity(i, opacity); }); }

float GetMag(Handle alts) { return alts ? recordof(alts).magnify : 1.0f; }
void SetMag(Handle alts, float value) { change(alts, [&](PictInfo& i) { applymagnify(i, value); }); }

float GetZoom(Handle alts) { return alts ? recordof(alts).zoom : 1.0f; }
// Unlike SetMag, this stores any value as given. The flag only records whether it differs from
// 1.0.
void SetZoom(Handle alts, float value) {
    change(alts, [&](PictInfo& i) {
        i.zoom = value;
        if (value != 1.0f)
            i.pictFlags |= pictzoom;
        else
            i.pictFlags &= ~UInt32(pictzoom);
    });
}

Point GetOffset(Handle alts) { return alts ? recordof(alts).offset : Point{}; }
void SetOffset(Handle alts, SInt16 h, SInt16 v) {
    change(alts, [&](PictInfo& i) {
        // Point is initialised with v first. The flag is set even for an offset of 0,0.
        i.offset = Point{v, h};
        i.pictFlags |= pictoffset;
    });
}

void GetQuad(Handle alts, Point quad[4]) {
    // The caller's array is left alone for a null list, so it should be cleared beforehand, as
    // GetPictureInfo does.
    if (!alts) return;
    const PictInfo info = recordof(alts);
    std::memcpy(quad, info.quad, sizeof info.quad);
}

SInt16 GetDontCacheMode(Handle alts) { return alts && (recordof(alts).pictFlags & pictdontcache) ? 1 : 0; }
void SetDontCacheMode(spot* part, SInt16 flag) {
    if (!part->alts) return;
    killpictbuffer(part);
    change(part->alts, [&](PictInfo& i) {
        if (flag)
            i.pictFlags |= pictdontcache;
        else
            i.pictFlags &= ~UInt32(pictdontcache);
    });
}

// --- texts -------------------------------------------------------------------------

void getrectstring(Handle text, bool withkey, std::string_view key, const Rect& r) {
    keyed(text, withkey, key, rectstring(r));
}

void getquadstring(Handle text, bool withkey, const Point quad[4]) {
    char b[128];
    std::snprintf(b, sizeof b, "%d,%d,%d,%d,%d,%d,%d,%d", quad[0].h, quad[0].v, quad[1].h, quad[1].v, quad[2].h,
                  quad[2].v, quad[3].h, quad[3].v);
    keyed(text, withkey, "quad", b);
}

void getlongstring(Handle text, bool withkey, std::string_view key, SInt32 value) {
    keyed(text, withkey, key, std::to_string(value));
}

void getopcolorstring(Handle text, bool withkey, const RGBColor& color) {
    char b[48];
    std::snprintf(b, sizeof b, "%d,%d,%d", color.red, color.green, color.blue);
    keyed(text, withkey, "opColor", b);
}

void getaspectstring(Handle text, bool withkey, UInt32 aspect) {
    // The order must match the aspect constants 0 to 5, since the mode is used directly as the
    // index.
    static constexpr const char* words[] = {"clip", "fit", "fill", "reset", "center", "repeat"};
    keyed(text, withkey, "aspect", aspect < 6 ? words[aspect] : "unknown");
}

void getpathstring(Handle text, bool withkey, Handle alts) {
    std::string value;
    if (alts) {
        // A null list gives an empty value. With a list, the path is used only in mode 1; in mode
        // 0, or in mode 1 without an entry 2, the text is the word embedded.
        Handle path = getStorageMode(alts) == 1 ? getaltdata(alts, altpicture) : Handle{};
        if (path) {
            Size size = 0;
            const UInt8* bytes = derefreadsize(path, &size);
            while (size > 0 && bytes[size - 1] == 0) --size;
            // Trailing zero bytes are cut off first, so a path stored with a terminator does not
            // carry it into the text. A path of zeros alone comes out empty.
            value.assign(reinterpret_cast<const char*>(bytes), size_t(size));
        } else {
            value = "embedded";
        }
    }
    keyed(text, withkey, "picturePath", value);
}

void getmagnifystring(Handle text, bool withkey, float magnify) {
    // The largest finite float prints as 39 digits, a point and 6 decimals, which fits with room
    // to spare.
    char b[64];
    std::snprintf(b, sizeof b, "%f", double(magnify));
    keyed(text, withkey, "magnify", b);
}

void GetPictureInfo(const spot* part, Handle text, std::string_view key) {
    if (!text) return;
    // An object that cannot show a picture is treated as having no list, even if it has one. Its
    // keys still produce text, such as 0,0,0,0 for a rectangle or false for pictureData.
    const Handle alts = haspicture(*part) ? Handle(part->alts) : Handle{};
    const PictInfo info = recordof(alts);
    // Appends the value of one key and tells whether the word was known. The default record behind
    // info is not reported for an object without a list; the tests on alts give zeros instead.
    auto one = [&](std::string_view k, bool withkey) {
        if (k == "dontCacheBits") keyed(text, withkey, k, GetDontCacheMode(alts) ? "true" : "false");
        else if (k == "destRect") getrectstring(text, withkey, k, alts ? info.destRect : Rect{});
        else if (k == "imageRect") getrectstring(text, withkey, k, alts ? info.imageRect : Rect{});
        else if (k == "sourceRect") getrectstring(text, withkey, k, alts ? info.sourceRect : Rect{});
        else if (k == "magnify") getmagnifystring(text, withkey, GetMag(alts));
        else if (k == "opColor") {
            RGBColor c;
            GetOpColor(alts, &c);
            getopcolorstring(text, withkey, c);
        } else if (k == "pictureData") keyed(text, withkey, k, alts ? "true" : "false");
        else if (k == "picturePath") getpathstring(text, withkey, alts);
        else if (k == "rotation") getlongstring(text, withkey, k, alts ? info.rotation : 0);
        else if (k == "quad") {
            Point q[4] = {};
            GetQuad(alts, q);
            getquadstring(text, withkey, q);
        } else if (k == "filters") getfilterstring(text, withkey, "filters", GetPictFilterHandle(alts));
        else if (k == "clickThrough") keyed(text, withkey, k, GetClickThrough(alts) ? "true" : "false");
        else if (k == "clickThroughLevel") getlongstring(text, withkey, k, GetClickThroughThreshold(alts));
        else if (k == "aspect") getaspectstring(text, withkey, GetAspectMode(alts));
        else if (k == "opacity") getlongstring(text, withkey, k, GetOpacity(alts));
        else return false;
        return true;
    };
    auto droplastreturn = [&](Size before) {
        Size size = GetHandleSize(text);
        // The length before the call guards text already there: if nothing was appended, a return
        // that ended the caller's text must stay.
        if (size > before && derefread(text)[size - 1] == '\r') SetHandleSize(text, size - 1);
    };
    const Size before = GetHandleSize(text);
    if (key == "pictureInfo" || key == "pictInfo") {
        for (std::string_view k : {"dontCacheBits", "destRect", "imageRect", "magnify", "opColor", "pictureData",
                                   "picturePath", "sourceRect", "rotation", "quad", "filters", "clickThrough",
                                   "clickThroughLevel", "aspect", "opacity"})
            one(k, true);
        droplastreturn(before);
        return;
    }
    if (key == "pictData") key = "pictureData";
    if (key == "pictPath") key = "picturePath";
    // The short names were replaced above, so one needs to know only the full words. An unknown
    // word appends nothing and skips the trimming.
    if (one(key, false)) droplastreturn(before);
}
