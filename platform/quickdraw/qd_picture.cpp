// Pictures: recording, playback and the stored format.
#include "platform/quickdraw/copy.h"
#include "platform/quickdraw/pict.h"
#include "platform/quickdraw/record.h"

#include "platform/fonts.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <set>

namespace qd {

// What the picture has recorded so far of the port's state, so that only
// changes are written before each drawing opcode.
struct PictureRecorder {
    // The handle the caller got from OpenPicture. It stays a ten-byte placeholder until
    // ClosePicture fills it.
    PicHandle pic;
    PictWriter writer;
    // Empty until the first clip is written, which makes the first sync write one whatever it is.
    std::optional<Region> clip;
    // The starting values from here on are what the recorder takes a reader to assume. State that
    // still equals them is not written, so changing one changes what existing drawing code
    // records.
    Point pnSize{1, 1};
    SInt16 pnMode = patCopy;
    Pattern pnPat{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
    Pattern bkPat{{0, 0, 0, 0, 0, 0, 0, 0}};
    Pattern fillPat{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
    Paint penpaint, backpaint, fillpaint;
    RGBColor fore{0, 0, 0}, back{0xFFFF, 0xFFFF, 0xFFFF};
    Point ovalsize{0, 0};
    SInt16 txFont = 0, txSize = 0, txMode = srcOr;
    Style txFace = 0;
    // Filled even when a font turns out to have no name, so each number is looked up once per
    // picture.
    std::set<SInt16> named;  // fonts whose names the picture holds
    Rect frame;
    explicit PictureRecorder(const Rect& f) : writer(f), frame(f) {}
};

// Port owns its PictureRecorder through a unique_ptr, which needs the complete type to destroy it.
// Both members are therefore defined here, after the struct.
Port::Port() = default;
Port::~Port() = default;

namespace {

// One value for all ports, set by DrawPicture and read by QDError. Reading does not clear it.
OSErr lasterror = noErr;

bool samepat(const Pattern& a, const Pattern& b) { return std::memcmp(a.pat, b.pat, 8) == 0; }

// Type 0 has no tile to compare. For the others a shared tile settles the matter without looking
// at pixels, and the contents are compared only when both tiles exist.
bool samepaint(const Paint& a, const Paint& b) {
    if (a.type != b.type) return false;
    return a.type == 0 || a.tile == b.tile || (a.tile && b.tile && *a.tile == *b.tile);
}

// Writes a pattern that changed: the one-bit opcode, or the pixel pattern
// opcode when a pixel pattern paints.
void syncpattern(PictWriter& w, int bitsop, int pixop, const Pattern& bits, const Paint& paint, Pattern& recbits,
                 Paint& recpaint) {
    // Both parts have to match. Going back from a pixel pattern to the same one-bit pattern
    // changes only the paint, yet the one-bit opcode must be written again.
    if (samepat(bits, recbits) && samepaint(paint, recpaint)) return;
    recbits = bits;
    recpaint = paint;
    if (paint.type == 0) {
        w.op(bitsop);
        w.pattern(bits);
    } else {
        w.op(pixop);
        // The one-bit pattern travels along with the tile, because Paint itself does not hold it.
        w.pixpat(patternof(paint, bits));
    }
}

// Writes the state a drawing opcode depends on where it changed.
void sync(Port& p, bool pen, bool fill = false) {
    PictureRecorder& r = *p.picture;
    PictWriter& w = r.writer;
    // Clips are kept within the frame: readers elsewhere refuse the wide-open
    // clip of a fresh port, and nothing outside the frame is shown anyway.
    Region clip = sect(getregion(p.rec.clipRgn), Region(r.frame));
    if (!r.clip || !(*r.clip == clip)) {
        w.op(0x01);
        w.region(clip);
        r.clip = clip;
    }
    if (!(p.rec.rgbFgColor == r.fore)) {
        w.op(0x1A);
        // The assignment records the value and passes it on in one step, so the recorder and the
        // written data cannot drift apart.
        w.rgb(r.fore = p.rec.rgbFgColor);
    }
    if (!(p.rec.rgbBkColor == r.back)) {
        w.op(0x1B);
        w.rgb(r.back = p.rec.rgbBkColor);
    }
    syncpattern(w, 0x02, 0x12, p.rec.bkPat, p.backpaint, r.bkPat, r.backpaint);
    if (fill) syncpattern(w, 0x0A, 0x14, p.rec.fillPat, p.fillpaint, r.fillPat, r.fillpaint);
    // Operations that do not use the pen stop here. A pen change stays pending and is written
    // before the next operation that needs it.
    if (!pen) return;
    if (!(p.rec.pnSize == r.pnSize)) {
        w.op(0x07);
        w.point(r.pnSize = p.rec.pnSize);
    }
    if (p.rec.pnMode != r.pnMode) {
        w.op(0x08);
        w.word(r.pnMode = p.rec.pnMode);
    }
    syncpattern(w, 0x09, 0x13, p.rec.pnPat, p.penpaint, r.pnPat, r.penpaint);
}

// The opcode is the family base plus the verb: painting a rectangle is 0x30 + 1 = 0x31. State goes
// first because the operands must follow the opcode directly, and the caller writes those right
// after this returns.
void shapeop(Port& p, int base, GrafVerb verb) {
    sync(p, verb == kQDGrafVerbFrame || verb == kQDGrafVerbPaint, verb == kQDGrafVerbFill);
    p.picture->writer.op(base + verb);
}

} // namespace

void picline(Port& p, Point from, Point to) {
    // Lines that define an open polygon or region are not drawing.
    if (!p.picture || p.poly || p.region) return;
    sync(p, true);
    PictWriter& w = p.picture->writer;
    w.op(0x20);
    w.point(from);
    w.point(to);
}

void picrect(Port& p, GrafVerb verb, const Rect& r) {
    if (!p.picture) return;
    shapeop(p, 0x30, verb);
    p.picture->writer.rect(r);
}

void picrrect(Port& p, GrafVerb verb, const Rect& r, int ovalwidth, int ovalheight) {
    if (!p.picture) return;
    // Point takes the vertical part first, hence height before width.
    Point size{SInt16(ovalheight), SInt16(ovalwidth)};
    // The oval size is state of its own and has to be written before shapeop, since after it the
    // writer is in the middle of the shape's operands.
    if (!(size == p.picture->ovalsize)) {
        p.picture->writer.op(0x0B);
        p.picture->writer.point(p.picture->ovalsize = size);
    }
    shapeop(p, 0x40, verb);
    p.picture->writer.rect(r);
}

void picoval(Port& p, GrafVerb verb, const Rect& r) {
    if (!p.picture) return;
    shapeop(p, 0x50, verb);
    p.picture->writer.rect(r);
}

void picarc(Port& p, GrafVerb verb, const Rect& r, int start, int arc) {
    if (!p.picture) return;
    shapeop(p, 0x60, verb);
    p.picture->writer.rect(r);
    p.picture->writer.word(start);
    p.picture->writer.word(arc);
}

void picpoly(Port& p, GrafVerb verb, PolyHandle poly) {
    if (!p.picture) return;
    Size size = GetHandleSize(poly);
    if (size < polygonHeaderSize) return;
    const Polygon* pg = derefas<Polygon>(poly);
    // Trusts neither size alone: the point count comes from the smaller of the block and polySize.
    // With a ten-byte header, 22 bytes give (22 - 10) / 4 = 3 points.
    long count = (std::min<long>(size, pg->polySize) - polygonHeaderSize) / 4;
    if (count < 0) return;
    shapeop(p, 0x70, verb);
    PictWriter& w = p.picture->writer;
    // The size is worked out from the points about to be written, so it agrees with them even when
    // polySize does not.
    w.word(int(polygonHeaderSize + 4 * count));
    w.rect(pg->polyBBox);
    for (long i = 0; i < count; ++i) w.point(pg->polyPoints[i]);
}

void picrgn(Port& p, GrafVerb verb, RgnHandle rgn) {
    if (!p.picture) return;
    shapeop(p, 0x80, verb);
    p.picture->writer.region(getregion(rgn));
}

void picbits(Port& p, const BitMap* bits, const Rect& src, const Rect& dst, int mode, RgnHandle mask) {
    if (!p.picture || !bits) return;
    PixelTarget t = targetof(bits);
    if (!t.base) return;
    // Limits the source to pixels the map really has. An empty result returns before sync, so a
    // copy of nothing leaves no state behind in the picture.
    Rect area = sectrect(src, makerect(bits->bounds.top, bits->bounds.left, bits->bounds.top + t.height,
                                       bits->bounds.left + t.width));
    int w = area.right - area.left, h = area.bottom - area.top;
    if (w <= 0 || h <= 0) return;
    sync(p, false);
    PictBits b;
    b.width = w;
    b.height = h;
    b.bounds = area;
    // src stays uncut while bounds holds the cut area, which keeps the scale between src and dst
    // as the caller asked for it.
    b.src = src;
    b.dst = dst;
    b.mode = mode;
    if (mask) {
        b.hasmask = true;
        b.mask = getregion(mask);
    }
    // Offsets of the area inside the source map, in pixels. The stored copy starts again at zero.
    int bx = area.left - bits->bounds.left, by = area.top - bits->bounds.top;
    if (t.depth == 1) {
        b.mono = true;
        // Rows are padded to whole 16-bit words: 16 pixels take 2 bytes and 17 take 4.
        b.rowbytes = ((w + 15) / 16) * 2;
        b.bits.assign(std::size_t(b.rowbytes) * std::size_t(h), 0);
        for (int y = 0; y < h; ++y) {
            const std::uint8_t* row = t.base + (by + y) * t.rowbytes;
            // Bit by bit, since the area may start in the middle of a byte. Bits run from the high
            // end: source pixel 10 is bit 5 of byte 1, while pixel 0 of the copy is always 0x80 of
            // its row.
            for (int x = 0; x < w; ++x)
                if ((row[(bx + x) >> 3] >> (7 - ((bx + x) & 7))) & 1)
                    b.bits[std::size_t(y * b.rowbytes + x / 8)] |= std::uint8_t(0x80 >> (x & 7));
        }
    } else {
        b.mono = false;
        b.pixels.resize(std::size_t(w) * std::size_t(h));
        for (int y = 0; y < h; ++y) readrow(t, bx, by + y, w, &b.pixels[std::size_t(y) * std::size_t(w)]);
    }
    p.picture->writer.bits(b);
}

void piccomment(Port& p, int kind, int size, Handle data) {
    if (!p.picture) return;
    PictWriter& w = p.picture->writer;
    // Without data the short form is written, which holds the kind alone. The long form below adds
    // a size and the bytes.
    if (size <= 0 || !deref(data)) {
        w.op(0xA0);
        w.word(kind);
        return;
    }
    // Keeps the read within the handle when the caller's size is larger than the block.
    size = std::min<int>(size, GetHandleSize(data));
    w.op(0xA1);
    w.word(kind);
    w.word(size);
    w.bytes(std::span<const std::uint8_t>(deref(data), std::size_t(size)));
}

void picorigin(Port& p, int dh, int dv) {
    if (!p.picture) return;
    p.picture->writer.op(0x0C);
    p.picture->writer.word(dh);
    p.picture->writer.word(dv);
}

// Drops an unfinished picture along with its handle. It does not show the pen again, so
// OpenPicture can go straight on to the next picture.
void disposepicture(Port& p) {
    if (p.picture) DisposeHandle(p.picture->pic);
    p.picture.reset();
}

} // namespace qd

using namespace qd;

PicHandle OpenPicture(const Rect* picFrame) {
    Port* p = current();
    if (!p || !picFrame) return PicHandle();
    // Room for the size word and the frame. Allocating before anything else means a failure leaves
    // a picture already being recorded untouched.
    const PicHandle pic(NewHandleClear(10));
    if (!pic) return pic;
    // The pen is hidden only when no picture was open. Replacing an open one reuses the hide
    // already in force, which keeps it matched by the single ShowPen in ClosePicture.
    if (p->picture) disposepicture(*p);
    else HidePen();
    p->picture = std::make_unique<PictureRecorder>(*picFrame);
    p->picture->pic = pic;
    return pic;
}

void ClosePicture() {
    Port* p = current();
    if (!p || !p->picture) return;
    std::vector<std::uint8_t> data = p->picture->writer.finish();
    // The handle and the finished data are taken out first, because resetting the recorder
    // destroys it.
    PicHandle pic = p->picture->pic;
    p->picture.reset();
    ShowPen();
    SetHandleSize(pic, Size(data.size()));
    // Dereferenced only after the resize, which may have moved the block.
    if (MemError() == noErr) std::memcpy(deref(pic), data.data(), data.size());
}

void KillPicture(PicHandle pic) { DisposeHandle(pic); }

Boolean QDIsPortPictureBeingDefined(GrafPtr port) {
    Port* p = portof(port);
    return p && p->picture;
}

// Reads the four words after the leading size word, high byte first: 0x01 0x2C is 300 and 0xFF
// 0xF6 is -10. A handle that is too short gives an empty rectangle.
Rect* QDGetPictureBounds(PicHandle pic, Rect* frame) {
    if (!frame) return frame;
    *frame = Rect{0, 0, 0, 0};
    if (GetHandleSize(pic) < 10) return frame;
    const std::uint8_t* d = deref(pic);
    auto w = [&](int at) { return SInt16(UInt16((d[at] << 8) | d[at + 1])); };
    *frame = Rect{w(2), w(4), w(6), w(8)};
    return frame;
}

// Writes the fields at the offsets QDGetPictureBounds reads. DrawPicture maps from this frame, so
// a change here scales or shifts playback without touching the opcodes.
void QDSetPictureBounds(PicHandle pic, const Rect* frame) {
    if (!frame || GetHandleSize(pic) < 10) return;
    std::uint8_t* d = deref(pic);
    const SInt16 v[4] = {frame->top, frame->left, frame->bottom, frame->right};
    for (int i = 0; i < 4; ++i) {
        d[2 + 2 * i] = std::uint8_t(UInt16(v[i]) >> 8);
        d[3 + 2 * i] = std::uint8_t(UInt16(v[i]) & 0xFF);
    }
}

void StdComment(SInt16 kind, SInt16 dataSize, Handle dataHandle) {
    if (Port* p = current()) piccomment(*p, kind, dataSize, dataHandle);
}

void PicComment(SInt16 kind, SInt16 dataSize, Handle dataHandle) {
    Port* p = current();
    if (!p) return;
    const QDProcs* procs = p->rec.grafProcs;
    // A custom procedure takes the place of StdComment, so the comment is recorded only if that
    // procedure passes it on.
    if (procs && procs->commentProc) procs->commentProc(kind, dataSize, dataHandle);
    else StdComment(kind, dataSize, dataHandle);
}

// Takes the text position from pnLoc as it stands, so it has to run before the pen moves past the
// text. Pen size, mode and pattern are not written for text.
void QDRecordPictureText(const void* text, SInt16 count) {
    Port* p = current();
    if (!p || !p->picture || !text || count <= 0) return;
    PictureRecorder& r = *p->picture;
    PictWriter& w = r.writer;
    sync(*p, false);
    if (p->rec.txFont != r.txFont) {
        // The family's name goes with its number the first time, so that
        // the picture finds the family elsewhere by name.
        if (r.named.insert(p->rec.txFont).second) {
            Str255 name;
            GetFontName(p->rec.txFont, name);
            if (name[0]) {
                w.op(0x2C);
                // The length covers the font number, the name's length byte and its letters: a
                // six-letter name gives 3 + 6 = 9.
                w.word(3 + name[0]);
                w.word(p->rec.txFont);
                w.bytes(std::span<const std::uint8_t>(name, std::size_t(name[0]) + 1));
            }
        }
        // Follows the name opcode, so that a reader has already matched the name when the number
        // selects the font.
        w.op(0x03);
        w.word(r.txFont = p->rec.txFont);
    }
    if (p->rec.txFace != r.txFace) { w.op(0x04); w.byte(r.txFace = p->rec.txFace); }
    if (p->rec.txSize != r.txSize) { w.op(0x0D); w.word(r.txSize = p->rec.txSize); }
    if (p->rec.txMode != r.txMode) { w.op(0x05); w.word(r.txMode = p->rec.txMode); }
    // The count is stored in a single byte, which limits one text opcode to 255 bytes.
    int n = std::min<int>(count, 255);
    w.op(0x28);
    w.point(p->rec.pnLoc);
    w.byte(n);
    w.bytes(std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(text), std::size_t(n)));
}

OSErr QDError() { return lasterror; }

// --- playback ----------------------------------------------------------------------------

namespace {

// Draws what a picture holds into the current port, mapping the frame onto
// the destination rectangle.
class Player : public PictSink {
public:
    Player(Port& port, const Rect& frame, const Rect& dst, const Region& clip)
        : port_(port), frame_(frame), dst_(dst), baseclip_(clip) {}
    ~Player() override {
        if (fillpp_) DisposePixPat(fillpp_);
    }
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Takes off the picture's origin first, then maps from the frame to the destination. With an
    // origin of 5 and a frame drawn at double width from zero, h 15 becomes 10 and then 20.
    Point pt(Point p) const {
        Point q{SInt16(p.v - ov_), SInt16(p.h - oh_)};
        MapPt(&q, &frame_, &dst_);
        return q;
    }
    Rect rect(const Rect& r) const {
        Point a = pt(Point{r.top, r.left}), b = pt(Point{r.bottom, r.right});
        return Rect{a.v, a.h, b.v, b.h};
    }
    // Sizes are scaled but not moved. A frame without width or height counts as 1, which avoids
    // dividing by zero.
    Point size(Point s) const {
        long fw = std::max(1, frame_.right - frame_.left), fh = std::max(1, frame_.bottom - frame_.top);
        return Point{SInt16(s.v * (dst_.bottom - dst_.top) / fh), SInt16(s.h * (dst_.right - dst_.left) / fw)};
    }
    Region region(const Region& r) const {
        // Moves the frame by the origin instead of moving the region back, which comes to the same
        // mapping as pt.
        Rect shifted = makerect(frame_.top + ov_, frame_.left + oh_, frame_.bottom + ov_, frame_.right + oh_);
        return map(r, shifted, dst_);
    }
    // A plain cast, so PictVerb and GrafVerb must keep the same numbering.
    static GrafVerb verbof(PictVerb v) { return GrafVerb(v); }

    void clip(const Region& r) override {
        // Cut to the clip the port had when playback began, so a picture's own clip can narrow the
        // drawing but not widen it.
        RgnHandle h = newregion(sect(region(r), baseclip_));
        SetClip(h);
        DisposeRgn(h);
    }
    void backpattern(const Pattern& p) override { BackPat(&p); }
    void penpattern(const Pattern& p) override { PenPat(&p); }
    void fillpattern(const Pattern& p) override {
        fill_ = p;
        fillpaint_ = Paint{};
    }
    void backpixpat(const PixelPattern& p) override {
        BackPat(&p.bits);
        // Set after BackPat, so that nothing the call does to the paint can replace the pixel
        // pattern.
        port_.backpaint = paintof(p);
    }
    void penpixpat(const PixelPattern& p) override {
        PenPat(&p.bits);
        port_.penpaint = paintof(p);
    }
    // The FillC calls need a handle, so the player makes and owns one. The old one is disposed of
    // before it is replaced, and the destructor disposes of the last.
    void fillpixpat(const PixelPattern& p) override {
        fill_ = p.bits;
        fillpaint_ = paintof(p);
        if (fillpp_) DisposePixPat(fillpp_);
        fillpp_ = p.type ? newpixpat(p) : PixPatHandle();
    }
    // Shrinking can round a pen down to nothing: width 1 at half size gives 0. A pen that was
    // visible keeps at least one pixel, and a zero size stays zero.
    void pensize(Point p) override {
        Point s = size(p);
        PenSize(std::max<SInt16>(s.h, p.h > 0 ? 1 : 0), std::max<SInt16>(s.v, p.v > 0 ? 1 : 0));
    }
    void penmode(int m) override { PenMode(SInt16(m)); }
    // Origin changes are relative, so they add up over the picture.
    void origin(int dh, int dv) override {
        oh_ += dh;
        ov_ += dv;
    }
    void textfont(int f) override {
        auto it = fonts_.find(f);
        TextFont(SInt16(it == fonts_.end() ? f : it->second));
    }
    void fontname(int f, std::string_view name) override {
        Str255 pname;
        pname[0] = UInt8(std::min<std::size_t>(name.size(), 255));
        std::memcpy(pname + 1, name.data(), pname[0]);
        SInt16 here = 0;
        GetFNum(pname, &here);
        // A family unknown here keeps its number.
        if (here != 0 || f == 0) fonts_[f] = here;
    }
    void textface(int f) override { TextFace(SInt16(f)); }
    void textmode(int m) override { TextMode(SInt16(m)); }
    // The size is passed on unscaled. The scale reaches the text procedure through numer and denom
    // in text().
    void textsize(int s) override { TextSize(SInt16(s)); }
    void spaceextra(std::int32_t e) override { SpaceExtra(e); }
    void forecolor(const RGBColor& c) override { RGBForeColor(&c); }
    void backcolor(const RGBColor& c) override { RGBBackColor(&c); }
    void opcolor(const RGBColor& c) override { OpColor(&c); }
    void hilitecolor(const RGBColor& c) override { HiliteColor(&c); }
    void line(Point a, Point b) override {
        Point from = pt(a), to = pt(b);
        MoveTo(from.h, from.v);
        LineTo(to.h, to.v);
    }
    void text(Point at, std::string_view s) override {
        Point where = pt(at);
        MoveTo(where.h, where.v);
        const QDProcs* procs = port_.rec.grafProcs;
        QDTextProcPtr proc = procs && procs->textProc ? procs->textProc : QDGetStandardTextProc();
        if (!proc) return;
        // The scale as a fraction, destination over frame, with height first as Points have it.
        Point numer{SInt16(dst_.bottom - dst_.top), SInt16(dst_.right - dst_.left)};
        Point denom{SInt16(frame_.bottom - frame_.top), SInt16(frame_.right - frame_.left)};
        proc(SInt16(s.size()), s.data(), numer, denom);
    }
    void rect(PictVerb v, const Rect& r) override {
        Rect m = rect(r);
        if (v == pictFill && fillpp_) FillCRect(&m, fillpp_);
        else if (v == pictFill) FillRect(&m, &fill_);
        else shape(v, [&](GrafVerb g) { rectverb(g, m); });
    }
    void rrect(PictVerb v, const Rect& r, Point oval) override {
        Rect m = rect(r);
        // The corner ovals shrink and grow with the rectangle, so the rounding keeps its
        // proportions.
        Point o = size(oval);
        switch (v) {
        case pictFrame: FrameRoundRect(&m, o.h, o.v); break;
        case pictPaint: PaintRoundRect(&m, o.h, o.v); break;
        case pictErase: EraseRoundRect(&m, o.h, o.v); break;
        case pictInvert: InvertRoundRect(&m, o.h, o.v); break;
        case pictFill:
            if (fillpp_) FillCRoundRect(&m, o.h, o.v, fillpp_);
            else FillRoundRect(&m, o.h, o.v, &fill_);
            break;
        }
    }
    void oval(PictVerb v, const Rect& r) override {
        Rect m = rect(r);
        switch (v) {
        case pictFrame: FrameOval(&m); break;
        case pictPaint: PaintOval(&m); break;
        case pictErase: EraseOval(&m); break;
        case pictInvert: InvertOval(&m); break;
        case pictFill:
            if (fillpp_) FillCOval(&m, fillpp_);
            else FillOval(&m, &fill_);
            break;
        }
    }
    void arc(PictVerb v, const Rect& r, int start, int angle) override {
        Rect m = rect(r);
        // Only the rectangle is mapped. The angles are passed on as recorded.
        SInt16 s = SInt16(start), a = SInt16(angle);
        switch (v) {
        case pictFrame: FrameArc(&m, s, a); break;
        case pictPaint: PaintArc(&m, s, a); break;
        case pictErase: EraseArc(&m, s, a); break;
        case pictInvert: InvertArc(&m, s, a); break;
        case pictFill:
            if (fillpp_) FillCArc(&m, s, a, fillpp_);
            else FillArc(&m, s, a, &fill_);
            break;
        }
    }
    void poly(PictVerb v, std::span<const Point> points) override {
        if (points.empty()) return;
        const PolyHandle h(NewHandleClear(Size(polygonHeaderSize + 4 * points.size())));
        if (!h) return;
        Polygon* pg = derefas<Polygon>(h);
        pg->polySize = SInt16(std::min<std::size_t>(polygonHeaderSize + 4 * points.size(), 32767));
        // Starts inside out, so the first point sets all four sides. The box is built from mapped
        // points, since the polygon handed to QuickDraw lies in destination coordinates.
        Rect box{32767, 32767, -32768, -32768};
        for (std::size_t i = 0; i < points.size(); ++i) {
            Point q = pt(points[i]);
            pg->polyPoints[i] = q;
            box = Rect{std::min(box.top, q.v), std::min(box.left, q.h), std::max(box.bottom, q.v), std::max(box.right, q.h)};
        }
        pg->polyBBox = box;
        switch (v) {
        case pictFrame: FramePoly(h); break;
        case pictPaint: PaintPoly(h); break;
        case pictErase: ErasePoly(h); break;
        case pictInvert: InvertPoly(h); break;
        case pictFill:
            if (fillpp_) FillCPoly(h, fillpp_);
            else FillPoly(h, &fill_);
            break;
        }
        DisposeHandle(h);
    }
    void rgn(PictVerb v, const Region& r) override {
        RgnHandle h = newregion(region(r));
        switch (v) {
        case pictFrame: FrameRgn(h); break;
        case pictPaint: PaintRgn(h); break;
        case pictErase: EraseRgn(h); break;
        case pictInvert: InvertRgn(h); break;
        case pictFill:
            if (fillpp_) FillCRgn(h, fillpp_);
            else FillRgn(h, &fill_);
            break;
        }
        DisposeRgn(h);
    }
    void bits(const PictBits& b) override {
        PixMap pm{};
        CTabHandle table{};
        const GrafPortRecord* rec = GetPortRecord(GrafPtr(port_.id));
        const bool custom = rec && rec->grafProcs && rec->grafProcs->bitsProc;
        if (custom && !b.indexes.empty() && b.table.size() == 256) {
            // A bottleneck of the caller's sees the stored 8-bit map with
            // its colour table.
            table = CTabHandle(NewHandle(colorTableHeaderSize + 256 * Size(sizeof(ColorSpec))));
            if (table) {
                UInt8* bytes = deref(table);
                // ctSize is the number of entries less one, hence 255 for 256 colours.
                const ColorTable header{0, 0, 255, {}};
                std::memcpy(bytes, &header, colorTableHeaderSize);
                for (int i = 0; i < 256; ++i) {
                    const ColorSpec entry{SInt16(i), b.table[std::size_t(i)]};
                    std::memcpy(bytes + colorTableHeaderSize + i * Size(sizeof(ColorSpec)), &entry, sizeof entry);
                }
                pm.baseAddr = reinterpret_cast<Ptr>(const_cast<std::uint8_t*>(b.indexes.data()));
                // The high bit of rowBytes marks a PixMap rather than a BitMap. At one byte per
                // pixel the row length equals the width, so 100 pixels give 0x8064.
                pm.rowBytes = SInt16(0x8000 | b.width);
                pm.pixelSize = 8;
                pm.pixelType = 0;
                pm.cmpCount = 1;
                pm.cmpSize = 8;
                pm.pmTable = table;
            }
        }
        if (table) {
        } else if (b.mono) {
            pm.baseAddr = const_cast<std::uint8_t*>(b.bits.data());
            // With the high bit clear the record is read as a plain BitMap, whose fields are the
            // first ones of a PixMap. This branch and the next also serve when no colour table
            // could be made.
            pm.rowBytes = SInt16(b.rowbytes);
        } else {
            opaque_.resize(b.pixels.size());
            // Sets the top byte of each pixel in a copy, as the stored pixels are const. The copy
            // must outlive CopyBits, because baseAddr points into it.
            for (std::size_t i = 0; i < b.pixels.size(); ++i) opaque_[i] = b.pixels[i] | 0xFF000000u;
            pm.baseAddr = reinterpret_cast<Ptr>(opaque_.data());
            pm.rowBytes = SInt16(0x8000 | (b.width * 4));
            pm.pixelSize = 32;
            pm.pixelType = 16;
            pm.cmpCount = 3;
            pm.cmpSize = 8;
        }
        pm.bounds = b.bounds;
        // The destination and the mask are mapped. b.src is not, because it is in the coordinates
        // of the stored bitmap.
        Rect dst = rect(b.dst);
        RgnHandle mask = RgnHandle();
        if (b.hasmask) mask = newregion(region(b.mask));
        CopyBits(reinterpret_cast<const BitMap*>(&pm), GetPortBitMapForCopyBits(GrafPtr(port_.id)), &b.src, &dst,
                 SInt16(b.mode), mask);
        if (mask) DisposeRgn(mask);
        if (table) DisposeHandle(table);
    }
    void comment(int kind, std::span<const std::uint8_t> data) override {
        Handle h;
        if (!data.empty()) {
            if (PtrToHand(data.data(), &h, Size(data.size())) != noErr) return;
        }
        // Goes through PicComment, so the port's own procedure sees it, and without one the
        // comment is copied into any picture being recorded.
        PicComment(SInt16(kind), SInt16(data.size()), h);
        if (h) DisposeHandle(h);
    }

private:
    template <class Fn> void shape(PictVerb v, Fn&& fn) { fn(verbof(v)); }
    void rectverb(GrafVerb g, Rect& m) {
        switch (g) {
        case kQDGrafVerbFrame: FrameRect(&m); break;
        case kQDGrafVerbPaint: PaintRect(&m); break;
        case kQDGrafVerbErase: EraseRect(&m); break;
        case kQDGrafVerbInvert: InvertRect(&m); break;
        default: break;
        }
    }

    Port& port_;
    Rect frame_, dst_;
    Region baseclip_;
    Pattern fill_{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
    Paint fillpaint_;
    PixPatHandle fillpp_;  // the fill when it is a pixel pattern
    // The origin built up so far, in picture coordinates.
    int oh_ = 0, ov_ = 0;
    std::vector<std::uint32_t> opaque_;
    std::map<int, int> fonts_;  // the picture's font numbers to ours
};

// Saves what playback changes in the port and puts it back.
class PortStateGuard {
public:
    explicit PortStateGuard(Port& p)
        : p_(p), rec_(p.rec), clip_(getregion(p.rec.clipRgn)), pen_(p.penpaint), back_(p.backpaint),
          fill_(p.fillpaint) {}
    ~PortStateGuard() {
        // These fields keep their current values: the saved handles may be out of date by now, and
        // the pen's position and visibility remain as playback left them.
        RgnHandle visRgn = p_.rec.visRgn, clipRgn = p_.rec.clipRgn;
        PixMapHandle pm = p_.rec.portPixMap;
        Point pen = p_.rec.pnLoc;
        SInt16 vis = p_.rec.pnVis;
        p_.rec = rec_;
        p_.rec.visRgn = visRgn;
        p_.rec.clipRgn = clipRgn;
        p_.rec.portPixMap = pm;
        p_.rec.pnLoc = pen;
        p_.rec.pnVis = vis;
        // Puts the old shape back into the region the port holds now.
        setregion(clipRgn, clip_);
        p_.penpaint = pen_;
        p_.backpaint = back_;
        p_.fillpaint = fill_;
    }
    PortStateGuard(const PortStateGuard&) = delete;
    PortStateGuard& operator=(const PortStateGuard&) = delete;

private:
    Port& p_;
    GrafPortRecord rec_;
    Region clip_;
    Paint pen_, back_, fill_;
};

} // namespace

void DrawPicture(PicHandle pic, const Rect* dstRect) {
    lasterror = noErr;
    Port* p = current();
    if (!p || !dstRect || GetHandleSize(pic) < 10) {
        lasterror = paramErr;
        return;
    }
    // Play from a copy: procedures called meanwhile may move or change the handle.
    std::vector<std::uint8_t> data(deref(pic), deref(pic) + GetHandleSize(pic));
    Rect frame;
    QDGetPictureBounds(pic, &frame);
    // Built before PenNormal changes the pen and before the player exists, so it is destroyed last
    // and restores the port after the player has finished. It does so on a failed read as well.
    PortStateGuard guard(*p);
    // Gives the pen size, mode and pattern that a new PictureRecorder starts from, which a picture
    // leaves unwritten if it never changes them.
    PenNormal();
    Player player(*p, frame, *dstRect, getregion(p->rec.clipRgn));
    Rect readframe;
    // Opcodes are drawn as they are read, so what came before an error stays on the port.
    if (!readpict(data, player, readframe)) lasterror = paramErr;
}
