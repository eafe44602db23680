// Pictures on the card: rendering into the picture cache with the filters
// applied, placement by aspect mode, and the pixel-image routine that every
// image of a picture passes through (operation colour, magnify, opacity,
// alpha inks, rotation and four-corner distortion).
#include "render/picturedraw.h"

#include "card/cardwindow.h"
#include "externals/pictures.h"
#include "foundation/errors.h"
#include "foundation/nomemory.h"
#include "foundation/system.h"
#include "foundation/texthand.h"
#include "platform/memory.h"
#include "platform/movies/effects.h"
#include "platform/quickdraw/pict.h"
#include "render/controls.h"
#include "render/filterlist.h"
#include "render/outline.h"
#include "render/pens.h"
#include "render/pictinfo.h"
#include "render/picturecache.h"
#include "render/spot.h"
#include "shell/windowlist.h"
#include "state/mainglobals.h"
#include "storage/partlists.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// What one DrawPictureInfo hands to the pixel-image routine.
struct drawingstate {
    // Null means that no DrawPictureInfo is running, which is what PpdataRTstdbitsproc tests
    // before it uses the other fields.
    spot* part = nullptr;
    PictInfo info{};
    RgnHandle outline{};
};
// Shared because a port's pixel-image procedure has a fixed parameter list with no room for the
// object. It holds one drawing at a time: a nested DrawPictureInfo would overwrite it and clear it
// on return.
drawingstate drawing;

constexpr SInt16 inktransparent = 36;

bool alphaink(SInt16 ink) { return ink >= graphicsModeStraightAlpha && ink <= graphicsModePreBlackAlpha; }

SInt16 copymode(SInt16 ink) { return ink < 0 ? SInt16(srcCopy) : ink; }

void setresult(SInt16 text) {
    // Short of memory the result keeps its earlier text.
    if (mainglobals.result) (void)stringtohand(resultstr(text), mainglobals.result);
}

// The deepest pixels of a picture: 1 for one-bit images only, 32 with colour images.
SInt16 deepestdepth(PicHandle picture) {
    // Plays the picture into a sink that draws nothing and only notes the images. A picture of
    // lines and text alone leaves the depth at 0, which the caller's maximum then ignores.
    struct sink : qd::PictSink {
        SInt16 depth = 0;
        void bits(const qd::PictBits& b) override { depth = std::max<SInt16>(depth, b.mono ? 1 : 32); }
    } s;
    Size size = 0;
    const UInt8* bytes = derefreadsize(picture, &size);
    Rect frame;
    if (bytes) qd::readpict(std::span<const UInt8>(bytes, size_t(size)), s, frame);
    return s.depth;
}

// Fills the destination with tiles of the source's size, rows top to bottom.
template <class F> void tiles(const Rect& d, SInt32 w, SInt32 h, const Rect& tile, F&& draw) {
    if (w <= 0 || h <= 0) return;
    // Rounds up so that a partial tile still covers the edge. A destination 100 wide with tiles of
    // 30 gives (100 + 29) / 30 = 4 columns, the last from 90 to 120; the overhang is left to the
    // clipping of the draw call.
    const SInt32 columns = (d.right - d.left + w - 1) / w, rows = (d.bottom - d.top + h - 1) / h;
    for (SInt32 row = 0; row < rows; ++row)
        for (SInt32 column = 0; column < columns; ++column) {
            Rect r = tile;
            OffsetRect(&r, SInt16(d.left + column * w - tile.left), SInt16(d.top + row * h - tile.top));
            draw(r);
        }
}

Fixed tofixed(double d) { return Fixed(std::lround(d * 65536.0)); }

// Applies the enabled filters of the object's list to a rendered image; a
// record that does not read is removed, the next one taking its place.
void applyfilters(spot* part, tempbuffer& image) {
    Handle list = GetPictFilterHandle(part->alts);
    if (!list || countfilters(list) == 0 || !HasQuickTimeVideoEffects()) return;
    const Rect bounds = image.bounds;
    const SInt32 width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    // The world made below draws straight into this vector, so the vector has to live until
    // DisposeGWorld. The filters work on the same pixels, and the image is written back only when
    // at least one of them succeeded.
    std::vector<UInt32> pixels(size_t(width) * size_t(height));
    GWorldPtr world = nullptr;
    if (NewGWorldFromPtr(&world, 32, &bounds, CTabHandle{}, GDHandle{}, kNativeEndianPixMap,
                         Ptr(reinterpret_cast<UInt8*>(pixels.data())), width * 4) != noErr)
        return;
    const BitMap* imagebits = GetPortBitMapForCopyBits(image.world);
    const BitMap* worldbits = GetPortBitMapForCopyBits(world);
    {
        PortGuard guard(world);
        CopyBits(imagebits, worldbits, &bounds, &bounds, srcCopy, RgnHandle{});
    }
    bool changed = false;
    // The index moves on only after a record has been read. When one is removed the next slides
    // into the same place, and the limit is counted afresh on each turn.
    for (UInt16 i = 0; i < countfilters(list);) {
        Handle record = getfilterbyidx(list, i);
        OSType type = 0;
        UInt8 enabled = 0;
        Handle data;
        const int ok = record ? unFlattenFilterInfo(record, &type, nullptr, &enabled, nullptr, nullptr, &data) : 0;
        DisposeHandle(record);
        if (!ok) {
            const UInt16 before = countfilters(list);
            (void)killfilterbyidx(list, i);  // whether it went is read from the count below
            if (countfilters(list) == before) break;  // the walk cannot reach it: the rest is damaged
            continue;
        }
        ++i;
        if (enabled && type) {
            Size size = 0;
            const UInt8* params = derefreadsize(data, &size);
            velfx::ImageRef target{pixels.data(), width, height, width * 4};
            if (velfx::applyfilter(type, std::span<const UInt8>(params, size_t(size)), target) == noErr)
                changed = true;
        }
        DisposeHandle(data);
    }
    if (changed) {
        PortGuard guard(image.world);
        CopyBits(worldbits, imagebits, &bounds, &bounds, srcCopy, RgnHandle{});
    }
    DisposeGWorld(world);
}

// The matrix of a turned or distorted drawing from S to D.
bool picturematrix(const PictInfo& info, const Rect& s, const Rect& d, MatrixRecord* m) {
    const double sw = s.right - s.left, sh = s.bottom - s.top;
    if (sw <= 0 || sh <= 0) return false;
    const double cx = s.left + sw / 2, cy = s.top + sh / 2;
    SetIdentityMatrix(m);
    // A rotation takes precedence: the quad is read only when the rotation is 0. Its corners must
    // run top left, top right, bottom right, bottom left to match the source corners.
    if (info.rotation) {
        RotateMatrix(m, tofixed(info.rotation % 360), tofixed(cx), tofixed(cy));
    } else {
        Fixed from[8] = {tofixed(s.left), tofixed(s.top),    tofixed(s.right), tofixed(s.top),
                         tofixed(s.right), tofixed(s.bottom), tofixed(s.left),  tofixed(s.bottom)};
        Fixed to[8];
        for (int i = 0; i < 4; ++i) {
            to[2 * i] = tofixed(info.quad[i].h);
            to[2 * i + 1] = tofixed(info.quad[i].v);
        }
        if (QuadToQuadMatrix(from, to, m) != noErr) return false;
    }
    ScaleMatrix(m, tofixed((d.right - d.left) / sw), tofixed((d.bottom - d.top) / sh), tofixed(cx), tofixed(cy));
    TranslateMatrix(m, tofixed((d.left + d.right) / 2.0 - cx), tofixed((d.top + d.bottom) / 2.0 - cy));
    return true;
}

// Keeps the matrix of the latest turned or distorted drawing with the object. Without memory for
// the new handle nothing is replaced.
void storematrix(spot* part, const MatrixRecord& m) {
    if (!part->alts) return;
    Handle h;
    if (PtrToHand(&m, &h, Size(sizeof m)) == noErr) setaltdata(part->alts, h, altmatrix);
}

} // namespace

// At width 5000 a depth of 32 needs 4 * 5000 = 20000 bytes a row, over the limit, while 16 needs
// 10000 and is returned.
SInt16 picturedepth(SInt16 depth, SInt32 width) {
    while (depth > 1 && SInt32(depth / 8) * width > 16380) depth = SInt16(depth / 2);
    return SInt32(depth / 8) * width > 16380 ? 0 : depth;
}

// Expects a transparency from 0 to 100. 0 gives 255, 40 gives 153 and 100 gives 0.
UInt8 opacityalpha(UInt16 transparency) {
    return UInt8(std::lround((100.0 - transparency) / 100.0 * 255.0));
}

// A hit costs only the lookup. On a miss the picture is taken from the project or read from its
// file, rendered at its natural size when possible, and added to the cache. Until addpictbuffer is
// called, the exits here must free the key, the image and a picture read from a file themselves.
int getcachepicture(spot* part, pictbuffer* out) {
    if (findpictbuffer(part, out) >= 0) return 1;
    const Handle alts = part->alts;
    if (!alts) return 0;
    pictbuffer e{};
    if (getStorageMode(alts) == 0) {
        e.picture = GetPictDataHandle(alts);
        if (!e.picture) {
            setresult(resultnopicturedata);
            return 0;
        }
        e.kind = pictkinddata;
    } else {
        Handle path = GetPictPathHandle(alts);
        if (!path) return 0;
        PicHandle picture;
        SInt16 err = getpicturepath(path, &picture);
        // A file that is not a picture gets a second chance as an image to import, where a nonzero
        // result means failure. Other read errors end the call without a result text from here.
        if (err == errnotpict) {
            if (importimage(path, &picture)) {
                setresult(resultnopicture);
                return 0;
            }
        } else if (err) {
            return 0;
        }
        e.picture = picture;
        e.kind = pictkindfile;
    }
    // Tests the kind at the time of the call, so project data is left alone and a picture read
    // from a file is freed.
    auto release = [&] {
        if (e.kind == pictkindfile) DisposeHandle(e.picture);
    };
    QDGetPictureBounds(PicHandle(e.picture), &e.frame);
    Str255 key;
    if (!get_id_from_spot(part, key, part->id) || !(e.key = NewHandle(key[0]))) {
        release();
        return 0;
    }
    if (key[0]) std::memcpy(deref(e.key), key + 1, key[0]);

    SInt16 depth = mainglobals.buffermode > 0 ? mainglobals.buffermode : 32;
    // For inks above 255 the picture itself can raise the depth: a buffermode of 16 becomes 32
    // when the picture holds a colour image. The row limit below is applied afterwards and may
    // lower it again.
    if (spotink(*part) > 255) depth = std::max(depth, deepestdepth(PicHandle(e.picture)));
    const SInt32 width = e.frame.right - e.frame.left, height = e.frame.bottom - e.frame.top;
    depth = picturedepth(depth, width);
    if (!depth) {
        setresult(resultnopicture);
        release();
        DisposeHandle(e.key);
        return 0;
    }
    CGrafPtr savedport;
    GDHandle saveddevice;
    GetGWorld(&savedport, &saveddevice);
    const Rect bounds{0, 0, SInt16(height), SInt16(width)};
    // Rendering is optional. With caching turned off for the object, an empty frame or no buffer,
    // the entry keeps its picture and is stored as kind 1 or 3, to be played anew at each drawing.
    if (!GetDontCacheMode(alts) && width > 0 && height > 0 && CreateTempBuffer(depth, &bounds, &e.image)) {
        // Checked after the buffer exists, so that room remains for other work. If it does not,
        // the image is given back and the entry falls back to its picture.
        if (nomemory(100000)) {
            DeleteTempBuffer(&e.image);
            e.image = tempbuffer{};
        } else {
            if (!LockPixels(e.image.pixmap)) {
                VLBeep();
                DeleteTempBuffer(&e.image);
                SetGWorld(savedport, saveddevice);
                release();
                DisposeHandle(e.key);
                return 0;
            }
            // Colours, pen and clip are set afresh because the picture draws with the state of
            // this port. The saved port and device must come back on the paths that leave this
            // block.
            SetGWorld(e.image.world, GDHandle{});
            PenNormal();
            ForeColor(blackColor);
            BackColor(whiteColor);
            ClipRect(&bounds);
            EraseRect(&bounds);
            DrawPicture(PicHandle(e.picture), &bounds);
            applyfilters(part, e.image);
            UnlockPixels(e.image.pixmap);
            // The image now stands for the picture. The release has to come before the kind
            // changes, or the handle of a picture read from a file would not be disposed.
            release();
            e.picture = {};
            e.kind = pictkindimage;
        }
    }
    SetGWorld(savedport, saveddevice);
    // On failure addpictbuffer has already disposed what the entry owned, so releasing anything
    // here would free it twice.
    if (addpictbuffer(&e) < 0) return 0;
    if (out) *out = e;
    return 1;
}

// During a DrawPictureInfo the object's ink replaces the mode passed in. The cases are tried in
// order: magnify, then plain or tiled copies, then matrix drawing for rotation, distortion, alpha
// inks and opacity. The first two return early, so a magnified picture is neither turned nor made
// translucent.
void PpdataRTstdbitsproc(const BitMap* src, const Rect* srcrect, const Rect* dstrect, SInt16 mode, RgnHandle mask) {
    if (!drawing.part) {
        StdBits(src, srcrect, dstrect, mode, mask);
        return;
    }
    spot& part = *drawing.part;
    const PictInfo& info = drawing.info;
    const SInt16 ink = spotink(part);
    const Rect S = *srcrect, D = *dstrect;
    GrafPortRecord* port = GetPortRecord(GetQDPort());
    const RGBColor savedop = port ? port->rgbOpColor : RGBColor{};
    const RGBColor savedback = port ? port->rgbBkColor : RGBColor{};
    const bool opcolour = info.pictFlags & pictopcolor;
    if (opcolour) {
        OpColor(&info.opColor);
        if (ink == inktransparent) RGBBackColor(&info.opColor);
    }
    // Has to run on the ways out below, since the operation colour, and the background for the
    // transparent ink, would otherwise tint what the port draws next.
    auto restore = [&] {
        if (!opcolour) return;
        OpColor(&savedop);
        if (ink == inktransparent) RGBBackColor(&savedback);
    };
    const RgnHandle outline = drawing.outline;

    if ((info.pictFlags & pictmagnify) && outline) {
        Rect bounds;
        GetRegionBounds(outline, &bounds);
        if (info.magnify > 1.0f) {
            Rect source = bounds;
            // Finds which source pixels lie under the outline, then draws them into a rectangle
            // grown about the same centre and clipped to the outline. An outline 100 wide at
            // magnify 2 is inset by -50 on both sides and becomes 200 wide, so its middle half
            // fills the view.
            MapRect(&source, &D, &S);
            const SInt32 w = bounds.right - bounds.left, h = bounds.bottom - bounds.top;
            Rect grown = bounds;
            InsetRect(&grown, SInt16(-SInt32((w * double(info.magnify) - w) / 2)),
                      SInt16(-SInt32((h * double(info.magnify) - h) / 2)));
            Rect part2;
            // Near an edge the wanted source can reach outside S. Only the part inside is drawn,
            // and its target is mapped in proportion so that the scale stays the same.
            if (SectRect(&source, &S, &part2)) {
                Rect target = part2;
                MapRect(&target, &source, &grown);
                StdBits(src, &part2, &target, copymode(ink), outline);
            }
        } else {
            StdBits(src, &S, &D, copymode(ink), outline);
        }
        restore();
        return;
    }

    const bool rotated = info.rotation != 0;
    const bool distorted = !EmptyQuad(info.quad);
    const bool alpha = alphaink(ink);
    const bool translucent = info.transparency != 0 && ink == graphicsModeStraightAlpha;
    const SInt32 sw = S.right - S.left, sh = S.bottom - S.top;
    // The pictdontcache flag forces the plain copy even when a rotation, quad or alpha ink is set;
    // pictureclickthrough refuses such pictures as well.
    if ((info.pictFlags & pictdontcache) || !(rotated || distorted || alpha || translucent)) {
        if (info.aspect == aspectrepeat)
            tiles(D, sw, sh, S, [&](const Rect& r) { StdBits(src, &S, &r, copymode(ink), outline); });
        else
            StdBits(src, &S, &D, copymode(ink), outline);
        restore();
        return;
    }

    // Opacity: a 32-bit copy whose alpha is held at or below the opacity.
    const BitMap* source = src;
    std::vector<UInt32> copy;
    GWorldPtr copyworld = nullptr;
    if (translucent) {
        Rect b = src->bounds;
        const SInt32 w = b.right - b.left, h = b.bottom - b.top;
        // The high bit of rowBytes marks a PixMap; a plain BitMap has no pixelSize to read. The
        // mask 0x3FFF below strips the flag bits to leave the row length.
        const bool is32 = (src->rowBytes & 0x8000) && reinterpret_cast<const PixMap*>(src)->pixelSize == 32;
        copy.resize(size_t(std::max<SInt32>(w, 0)) * size_t(std::max<SInt32>(h, 0)));
        // When this world cannot be made the source stays the original image, drawn without the
        // opacity limit.
        if (!copy.empty() && NewGWorldFromPtr(&copyworld, 32, &b, CTabHandle{}, GDHandle{}, kNativeEndianPixMap,
                                              Ptr(reinterpret_cast<UInt8*>(copy.data())), w * 4) == noErr) {
            const BitMap* to = GetPortBitMapForCopyBits(copyworld);
            if (is32) {
                // Keep the source's own alpha.
                for (SInt32 y = 0; y < h; ++y)
                    std::memcpy(&copy[size_t(y) * size_t(w)],
                                reinterpret_cast<const UInt8*>(src->baseAddr) + y * (src->rowBytes & 0x3FFF),
                                size_t(w) * 4);
            } else {
                PortGuard guard(copyworld);
                CopyBits(src, to, &b, &b, srcCopy, RgnHandle{});
            }
            const UInt32 a = opacityalpha(info.transparency);
            // Takes the smaller of the two alphas rather than their product. At transparency 40
            // the limit is 153: a pixel of alpha 255 drops to 153 and one of alpha 100 keeps 100.
            for (UInt32& p : copy) p = (std::min(p >> 24, a) << 24) | (p & 0xFFFFFF);
            source = to;
        }
    }

    if (rotated || distorted) {
        RgnHandle clip = NewRgn();
        RectRgn(clip, &D);
        // On screen the drawing is also held inside the interior rectangle. While capturing or
        // exporting only D and the outline limit it.
        if (!mainglobals.capturing && !mainglobals.exportbits) {
            Rect interior;
            getinterior(&interior);
            RgnHandle in = NewRgn();
            RectRgn(in, &interior);
            SectRgn(clip, in, clip);
            DisposeRgn(in);
        }
        if (outline) SectRgn(clip, outline, clip);
        MatrixRecord m;
        if (picturematrix(info, S, D, &m)) {
            (void)QDDrawImageWithMatrix(source, &S, &m, copymode(ink), &info.opColor, clip);  // nothing more to draw
            storematrix(&part, m);
        }
        DisposeRgn(clip);
    } else {
        auto draw = [&](const Rect& r) {
            MatrixRecord m;
            SetIdentityMatrix(&m);
            // Scaling about the top left of S leaves that corner in place, so the move that
            // follows is simply the distance between the two corners.
            ScaleMatrix(&m, tofixed(double(r.right - r.left) / std::max<SInt32>(sw, 1)),
                        tofixed(double(r.bottom - r.top) / std::max<SInt32>(sh, 1)), tofixed(S.left),
                        tofixed(S.top));
            TranslateMatrix(&m, tofixed(r.left - S.left), tofixed(r.top - S.top));
            (void)QDDrawImageWithMatrix(source, &S, &m, copymode(ink), &info.opColor, mask);  // as above
        };
        if (info.aspect == aspectrepeat)
            tiles(D, sw, sh, S, draw);
        else
            draw(D);
    }
    // The world points into copy, so it goes first, while the vector still exists.
    if (copyworld) DisposeGWorld(copyworld);
    restore();
}

// Sets up the shared drawing state, then draws in one of two ways. A rendered entry is handed to
// PpdataRTstdbitsproc as one image; another entry is played with that routine installed in the
// port, so the pixel images inside the picture get the same treatment. The entry is a copy whose
// handles stay with the cache and must not be disposed here.
void DrawPictureInfo(spot* part) {
    if (!part->alts) return;
    pictbuffer e{};
    if (!getcachepicture(part, &e)) return;
    const Rect frame = pictureframe(*part);
    PictInfo info;
    const bool hasrecord = readpictinfo(part->alts, &info);
    if (!hasrecord) info = tempinfo();
    ResetDestRect(part->alts, part);
    const SInt32 w = info.sourceRect.right - info.sourceRect.left, h = info.sourceRect.bottom - info.sourceRect.top;
    const Rect D = aspectrect(hasrecord ? info.aspect : aspectfill, w, h, frame);
    drawing.part = part;
    drawing.info = info;
    // The picture shows inside the part's own shape (an oval, a rounded
    // rectangle, a polygon ...); a style without one clips to its rectangle.
    if (getrgnfromspot(part, &drawing.outline) || !drawing.outline) {
        if (!drawing.outline) drawing.outline = NewRgn();
        RectRgn(drawing.outline, &part->rect);
    }
    GrafPtr port = GetQDPort();
    // Black on white, so that the picture's pixels keep their colours: the
    // colours a fill left would tint them, drawn as an image or played.
    ForeColor(blackColor);
    BackColor(whiteColor);
    if (e.kind == pictkindimage) {
        PpdataRTstdbitsproc(GetPortBitMapForCopyBits(e.image.world), &info.sourceRect, &D, spotink(*part),
                            drawing.outline);
    } else {
        const QDProcs* saved = GetPortGrafProcs(port);
        // The port is given a pointer to this local, so the saved procedures have to be back
        // before the block ends.
        QDProcs procs;
        setstdprocs(&procs);
        procs.bitsProc = PpdataRTstdbitsproc;
        SetPortGrafProcs(port, &procs);
        if (info.aspect == aspectrepeat && hasrecord)
            tiles(D, w, h, e.frame, [&](const Rect& r) { (void)quartzdrawpict(PicHandle(e.picture), &r); });  // a picture that cannot be drawn leaves the frame blank
        else
            (void)quartzdrawpict(PicHandle(e.picture), &D);  // a picture that cannot be drawn leaves the frame blank
        SetPortGrafProcs(port, saved);
    }
    if (bgShouldBeGrayed(part)) GrayOutBox(&D);
    DisposeRgn(drawing.outline);
    // Makes PpdataRTstdbitsproc plain StdBits again and drops the handle of the outline just
    // disposed.
    drawing = drawingstate{};
}

OSStatus quartzdrawpict(PicHandle picture, const Rect* dest) {
    // No system picture renderer here: every picture plays through the port's procedures.
    DrawPicture(picture, dest);
    return 0;
}

SInt16 NewBitMap(BitMap* bits, const Rect* r) {
    const SInt32 width = std::max<SInt32>(r->right - r->left, 0), height = std::max<SInt32>(r->bottom - r->top, 0);
    // Rows are padded to whole 16-bit words: 16 pixels take 2 bytes, 17 take 4.
    bits->rowBytes = SInt16((width + 15) / 16 * 2);
    bits->bounds = *r;
    bits->baseAddr = nullptr;
    const Size bytes = Size(bits->rowBytes) * height;
    if (nomemory(bytes)) return errnomemory;
    bits->baseAddr = NewPtrClear(bytes);
    // An empty rectangle needs no bytes and succeeds even with a null base address.
    return bits->baseAddr || bytes == 0 ? 0 : errnomemory;
}

// True means that the click passes through the picture. It is decided by the quad's shape first,
// then by the rendered pixel under the point; where no pixel can be tested the picture keeps the
// click. The copy of the object is there because getcachepicture takes one that is not const.
bool pictureclickthrough(const spot* cpart, Point pt) {
    spot part = *cpart;
    PictInfo info;
    if (!readpictinfo(part.alts, &info)) return false;
    if (!(info.pictFlags & pictclickthrough) || (info.pictFlags & pictdontcache)) return false;
    const SInt16 ink = spotink(part);
    const bool transparent = ink == inktransparent || alphaink(ink);
    const bool noquad = EmptyQuad(info.quad);
    if (noquad && !transparent) return false;
    pictbuffer e{};
    if (!getcachepicture(&part, &e)) return false;
    Rect image = e.kind == pictkindimage ? e.image.bounds : e.frame;
    OffsetRect(&image, SInt16(-image.left), SInt16(-image.top));
    Point p{SInt16(pt.v - part.rect.top), SInt16(pt.h - part.rect.left)};
    if (!noquad) {
        PolyHandle poly = OpenPoly();
        if (!poly) return false;
        MoveTo(info.quad[0].h, info.quad[0].v);
        for (int i : {1, 2, 3, 0}) LineTo(info.quad[i].h, info.quad[i].v);
        ClosePoly();
        Rect objrect = part.rect;
        OffsetRect(&objrect, SInt16(-objrect.left), SInt16(-objrect.top));
        // The quad is given in picture coordinates while the point is relative to the object, so
        // the polygon is scaled to the object's size before the test.
        if (!(objrect == image)) MapPoly(poly, &image, &objrect);
        RgnHandle rgn = NewRgn();
        OpenRgn();
        FramePoly(poly);
        CloseRgn(rgn);
        const bool in = PtInRgn(p, rgn);
        DisposeRgn(rgn);
        KillPoly(poly);
        // Outside the distorted shape the click passes whatever the ink. Inside, an opaque ink
        // keeps it, and only the other inks need the pixel.
        if (!in) return true;
        if (!transparent) return false;
        MatrixRecord m, inverse;
        if (!GetPictMatrix(part.alts, &m) || !InverseMatrix(&m, &inverse)) return false;
        Point q = pt;
        if (TransformPoints(&inverse, &q, 1) != noErr) return false;
        p = q;
    } else {
        Rect dest = aspectrect(info.aspect, info.sourceRect.right - info.sourceRect.left,
                               info.sourceRect.bottom - info.sourceRect.top, pictureframe(part));
        Rect source = info.sourceRect;
        OffsetRect(&source, part.rect.left, part.rect.top);
        Point q = pt;
        // Undoes the placement of the picture. With the object at (100,50), a 200 by 100 source
        // and a destination of 100 by 50 at the same corner, a click at (150,75) maps to
        // (200,100), and less the corner that is pixel (100,50).
        if (!(dest == source)) MapPt(&q, &dest, &source);
        p = Point{SInt16(q.v - part.rect.top), SInt16(q.h - part.rect.left)};
    }
    if (e.kind != pictkindimage || !PtInRect(p, &image)) return false;
    PixMapHandle pm = e.image.pixmap;
    const Ptr base = GetPixBaseAddr(pm);
    const SInt32 rowbytes = GetPixRowBytes(pm);
    const SInt16 depth = GetPixDepth(pm);
    if (!base) return false;
    if (ink == inktransparent) {
        RGBColor c;
        {
            PortGuard guard(e.image.world);
            GetCPixel(p.h, p.v, &c);
        }
        // Needs an exact match in all three components; a nearly equal colour keeps the click.
        return c.red == info.opColor.red && c.green == info.opColor.green && c.blue == info.opColor.blue;
    }
    if (depth != 32) return false;
    const UInt8* pixel = reinterpret_cast<const UInt8*>(base) + p.v * rowbytes + p.h * 4;
    // The level itself still passes: at level 10 an alpha of 10 lets the click through and 11
    // keeps it.
    return pixel[3] <= info.clickThroughLevel;
}
