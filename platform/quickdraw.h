// QuickDraw: ports and offscreen worlds, regions, pens, patterns, transfer
// modes, shapes, bit copying, colour tables, pictures and image matrices,
// drawn by our own code into pixel buffers in memory.
//
// Ports (GrafPtr, CGrafPtr and GWorldPtr are one type) are 32-bit ids of port
// objects owned by this module; regions, pictures, polygons, colour tables and
// pixel maps are Handles of platform/memory. Coordinates are 16-bit local
// coordinates of the current port. A port draws into a pixel buffer, its own or
// one given, through its clip and visible regions; its pixel map's bounds place
// the buffer in local coordinates (the buffer's top-left pixel is at
// bounds.left, bounds.top), and global coordinates are local ones less that
// corner.
//
// Pixels: depth 32 stores native 32-bit words 0xAARRGGBB (drawing writes alpha
// 0xFF); depth 16 native 16-bit x1555 words; depths 1, 2, 4 and 8 store
// indexes into the pixel map's colour table, most significant bits first. The
// standard tables put white at index 0 and black at the last index.
//
// Text is drawn by the font manager (platform/fonts) through QDDrawCoverage,
// which composites glyph coverage with the port's colours and text mode.
#pragma once

#include "platform/mactypes.h"
#include "platform/memory.h"
#include "platform/quickdraw/modes.h"
#include "platform/refs.h"

#include <cstddef>
#include <cstdint>

// The handle kinds and the port (GrafPtr) are declared in platform/refs.h.

// --- records -----------------------------------------------------------------
// A plain bit map; a PixMap starts with the same fields and has the top bit of
// rowBytes set, so either can be passed where a BitMap is expected.
struct BitMap {
    Ptr baseAddr;
    SInt16 rowBytes;
    Rect bounds;
};

struct PixMap {
    Ptr baseAddr;
    SInt16 rowBytes;  // 0x8000 marks a pixel map; the low 14 bits are the row length
    Rect bounds;
    SInt16 pmVersion;
    SInt16 packType;
    SInt32 packSize;
    Fixed hRes;
    Fixed vRes;
    SInt16 pixelType;  // 0 indexed, 16 direct
    SInt16 pixelSize;
    SInt16 cmpCount;
    SInt16 cmpSize;
    OSType pixelFormat;
    CTabHandle pmTable;
    UInt32 pmExt;
};

struct ColorSpec {
    SInt16 value;
    RGBColor rgb;
};
static_assert(sizeof(ColorSpec) == 8);

// The bytes of a CTabHandle, in host byte order.
struct ColorTable {
    SInt32 ctSeed;
    UInt16 ctFlags;
    SInt16 ctSize;  // number of entries less one
    ColorSpec ctTable[1];
    static constexpr std::size_t headerbytes = 8;
};
constexpr int colorTableHeaderSize = ColorTable::headerbytes;
static_assert(offsetof(ColorTable, ctTable) == ColorTable::headerbytes);

using Style = UInt8;
enum : Style { normal = 0, bold = 1, italic = 2, underline = 4, outline = 8, shadow = 16, condense = 32, extend = 64 };


// Classic colour constants of ForeColor and BackColor.
enum : SInt32 {
    blackColor = 33, whiteColor = 30, redColor = 205, greenColor = 341,
    blueColor = 409, cyanColor = 273, magentaColor = 137, yellowColor = 69,
};

struct PenState {
    Point pnLoc;
    Point pnSize;
    SInt16 pnMode;
    Pattern pnPat;
};

struct QDProcs;

// The state of a port. Read it through GetPortRecord; change it through the
// calls below, which keep the pixel map, regions and pictures in step.
struct GrafPortRecord {
    PixMapHandle portPixMap;
    Rect portRect;
    RgnHandle visRgn;
    RgnHandle clipRgn;
    Pattern bkPat;
    Pattern fillPat;
    Pattern pnPat;
    Point pnLoc;
    Point pnSize;
    SInt16 pnMode;
    SInt16 pnVis;  // drawing happens only while 0 or more
    SInt16 txFont;
    Style txFace;
    SInt16 txMode;
    SInt16 txSize;
    Fixed spExtra;
    Fixed chExtra;
    RGBColor rgbFgColor;
    RGBColor rgbBkColor;
    RGBColor rgbOpColor;
    RGBColor rgbHiliteColor;
    SInt32 fgColor;  // pixel value of the fore colour
    SInt32 bkColor;
    const QDProcs* grafProcs;  // null: the standard procedures
};

// --- ports -------------------------------------------------------------------
void SetPort(GrafPtr port);
void GetPort(GrafPtr* port);
GrafPtr GetQDPort();  // the current port (null before any SetPort)
bool IsValidPort(GrafPtr port);
// The record of a port, or null for an invalid one. Valid until the port goes.
GrafPortRecord* GetPortRecord(GrafPtr port);
// Swaps in a port for the length of a scope and puts the previous one back.
class PortGuard {
public:
    explicit PortGuard(GrafPtr port) { GetPort(&saved_); SetPort(port); }
    ~PortGuard() { SetPort(saved_); }
    PortGuard(const PortGuard&) = delete;
    PortGuard& operator=(const PortGuard&) = delete;
private:
    GrafPtr saved_;
};

void SetOrigin(SInt16 h, SInt16 v);  // moves the local coordinates; the clip stays put
void GlobalToLocal(Point* pt);
void LocalToGlobal(Point* pt);
// Places the port's top-left corner at a global position, and sizes its rectangle.
void MovePortTo(SInt16 leftGlobal, SInt16 topGlobal);
void PortSize(SInt16 width, SInt16 height);
// Windows keep their pixels in buffers of their own. QDSetPortScreenPosition
// places the top-left pixel of a port's pixel map at a global position, which
// LocalToGlobal and GlobalToLocal then follow (0,0 unless set).
void QDSetPortScreenPosition(GrafPtr port, SInt16 h, SInt16 v);
// Points a world made by NewGWorldFromPtr at other pixels of its depth:
// width x height of them from the port's top-left corner (its origin is kept);
// the port rectangle and the visible region become that area. paramErr for a
// world that owns its pixels or rows too short.
[[nodiscard]] OSErr QDSetPortPixels(GrafPtr port, Ptr baseAddr, SInt32 rowBytes, SInt16 width, SInt16 height);
Rect* GetPortBounds(GrafPtr port, Rect* rect);
void SetPortBounds(GrafPtr port, const Rect* rect);
PixMapHandle GetPortPixMap(GrafPtr port);
const BitMap* GetPortBitMapForCopyBits(GrafPtr port);
RgnHandle GetPortVisibleRegion(GrafPtr port, RgnHandle rgn);  // copies into rgn
RgnHandle GetPortClipRegion(GrafPtr port, RgnHandle rgn);
void SetPortVisibleRegion(GrafPtr port, RgnHandle rgn);
void SetPortClipRegion(GrafPtr port, RgnHandle rgn);
SInt16 GetPortTextFont(GrafPtr port);
Style GetPortTextFace(GrafPtr port);
SInt16 GetPortTextSize(GrafPtr port);
SInt16 GetPortTextMode(GrafPtr port);
SInt16 GetPortPenMode(GrafPtr port);
Point* GetPortPenSize(GrafPtr port, Point* size);
Point* GetPortPenLocation(GrafPtr port, Point* pt);
SInt16 GetPortPenVisibility(GrafPtr port);
RGBColor* GetPortForeColor(GrafPtr port, RGBColor* color);
RGBColor* GetPortBackColor(GrafPtr port, RGBColor* color);

// --- offscreen worlds ----------------------------------------------------------
enum : UInt32 {
    pixPurge = 1u << 0, noNewDevice = 1u << 1, useTempMem = 1u << 2, keepLocal = 1u << 3,
    pixelsPurgeable = 1u << 6, pixelsLocked = 1u << 7, kNativeEndianPixMap = 1u << 8,
    clipPix = 1u << 0, stretchPix = 1u << 1, ditherPix = 1u << 2, gwFlagErr = 1u << 3,
};
using GWorldFlags = UInt32;
enum : OSErr { cDepthErr = -157, pixmapTooDeepErr = -148, rgnOverflowErr = -147, noMemForPictPlaybackErr = -145 };

// Makes a world of the given depth (1, 2, 4, 8, 16 or 32; 0 takes 32, or the
// depth of the device given with noNewDevice) over boundsRect, its pixels
// white. Indexed depths use cTable (copied), else the table of the device
// given with noNewDevice when it is of that depth, else the standard table.
// Fails with cDepthErr for other depths or a row too long for
// the 14 bits of rowBytes, memFullErr when memory runs out.
[[nodiscard]] OSErr NewGWorld(GWorldPtr* world, SInt16 depth, const Rect* boundsRect, CTabHandle cTable, GDHandle device,
                GWorldFlags flags);
// The same over pixels the caller owns (rowBytes without flag bits).
[[nodiscard]] OSErr NewGWorldFromPtr(GWorldPtr* world, UInt32 depth, const Rect* boundsRect, CTabHandle cTable, GDHandle device,
                       GWorldFlags flags, Ptr baseAddr, SInt32 rowBytes);
// Re-makes the world at a new size, depth or colour table; with clipPix or
// stretchPix the old pixels are copied over (clipped or scaled).
GWorldFlags UpdateGWorld(GWorldPtr* world, SInt16 depth, const Rect* boundsRect, CTabHandle cTable,
                         GDHandle device, GWorldFlags flags);
void DisposeGWorld(GWorldPtr world);
// The current port and device, and both at once: a world made with
// noNewDevice brings its device, any other port the device given (the main
// device when null), so what GetGWorld saved SetGWorld puts back.
void GetGWorld(CGrafPtr* port, GDHandle* device);
void SetGWorld(CGrafPtr port, GDHandle device);
PixMapHandle GetGWorldPixMap(GWorldPtr world);
Boolean LockPixels(PixMapHandle pm);
void UnlockPixels(PixMapHandle pm);
GWorldFlags GetPixelsState(PixMapHandle pm);
void SetPixelsState(PixMapHandle pm, GWorldFlags state);
Ptr GetPixBaseAddr(PixMapHandle pm);
SInt32 GetPixRowBytes(PixMapHandle pm);
SInt16 GetPixDepth(PixMapHandle pm);
Rect* GetPixBounds(PixMapHandle pm, Rect* bounds);

// --- graphics devices ------------------------------------------------------------
// A graphics device (the bytes of a GDHandle): the screen's main device
// (platform/screen.h keeps the device list) or one made by NewGDevice.
struct GDevice {
    SInt16 gdRefNum;
    SInt16 gdID;
    SInt16 gdType;  // clutType, fixedType or directType
    SInt16 gdFlags;
    PixMapHandle gdPMap;
    SInt32 gdRefCon;
    GDHandle gdNextGD;  // 0: the last device
    Rect gdRect;        // global bounds
    SInt32 gdMode;
};
enum : SInt16 { clutType = 0, fixedType = 1, directType = 2 };
// Device attribute bits (of gdFlags) of TestDeviceAttribute.
enum : SInt16 { gdDevType = 0, ramInit = 10, mainScreen = 11, allInit = 12, screenDevice = 13, noDriver = 14,
                screenActive = 15 };
// The current device: the one SetGDevice chose while it exists, else the
// main device. While a device with an indexed pixel map other than the main
// device is current, Color2Index, Index2Color and RealColor resolve against
// its colour table; otherwise against the current port's pixel map.
GDHandle GetGDevice();
void SetGDevice(GDHandle device);
// A device outside the device list with a pixel map of its own (NewPixMap)
// for the caller to fill in; refNum and mode are kept, nothing else is done
// with them.
GDHandle NewGDevice(SInt16 refNum, SInt32 mode);
void DisposeGDevice(GDHandle device);  // with its pixel map
// A pixel map record without pixels: 32 bits, direct, 72 dpi, and a copy of
// the standard 8-bit colour table that indexed use can fill in.
PixMapHandle NewPixMap();
void DisposePixMap(PixMapHandle pm);  // with its colour table
// The device a world was made for: the one given with noNewDevice, else the
// main device.
GDHandle GetGWorldDevice(GWorldPtr world);

// --- colours -----------------------------------------------------------------
void RGBForeColor(const RGBColor* color);
void RGBBackColor(const RGBColor* color);
void GetForeColor(RGBColor* color);
void GetBackColor(RGBColor* color);
void ForeColor(SInt32 color);  // one of the classic colour constants
void BackColor(SInt32 color);
void OpColor(const RGBColor* color);
void HiliteColor(const RGBColor* color);
void GetHiliteColor(RGBColor* color);

// --- text state (drawing itself is in platform/fonts) ---------------------------
void TextFont(SInt16 font);
// The face byte as given: bits 0-6 are the drawn styles, bit 7 (group)
// draws nothing and stays for the code that marks grouped text.
void TextFace(SInt16 face);
void TextMode(SInt16 mode);
void TextSize(SInt16 size);
void SpaceExtra(Fixed extra);
void CharExtra(Fixed extra);

// Composites an 8-bit coverage mask (0 nothing, 255 full) whose top-left pixel
// is at (left, top) in local coordinates into the current port: the fore colour
// where covered, with the port's text mode (srcOr blends over what is there,
// srcCopy puts the back colour behind, srcXor inverts, srcBic paints the back
// colour; other modes combine the fore colour like a pattern of that mode),
// through the clip and visible regions, at every depth (depth 1 covers a pixel
// from 128 up). Nothing is drawn while the pen is hidden.
void QDDrawCoverage(const std::uint8_t* coverage, int width, int height, int rowBytes, int left, int top);

// --- pen -----------------------------------------------------------------------
void MoveTo(SInt16 h, SInt16 v);
void Move(SInt16 dh, SInt16 dv);
void GetPen(Point* pt);

// --- single pixels ---------------------------------------------------------------
// The colour of a pixel of the current port (white outside its pixels).
void GetCPixel(SInt16 h, SInt16 v, RGBColor* color);
// Sets one pixel, through the clip and visible regions.
void SetCPixel(SInt16 h, SInt16 v, const RGBColor* color);

// --- points and rectangles -------------------------------------------------------
void SetPt(Point* pt, SInt16 h, SInt16 v);
void AddPt(Point src, Point* dst);
void SubPt(Point src, Point* dst);
Boolean EqualPt(Point a, Point b);
void SetRect(Rect* r, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom);
void OffsetRect(Rect* r, SInt16 dh, SInt16 dv);
void InsetRect(Rect* r, SInt16 dh, SInt16 dv);
Boolean SectRect(const Rect* a, const Rect* b, Rect* dst);  // false (and dst all 0) when they miss
void UnionRect(const Rect* a, const Rect* b, Rect* dst);
Boolean PtInRect(Point pt, const Rect* r);  // the bottom and right edges are outside
// The point itself when it lies in r, else the nearest point that does (its
// right and bottom edges outside); a side of no width pins to its left or top.
Point PinRect(const Rect* r, Point pt);
void Pt2Rect(Point a, Point b, Rect* dst);
Boolean EqualRect(const Rect* a, const Rect* b);
Boolean EmptyRect(const Rect* r);
// The angle of pt seen from the centre of r, in degrees clockwise from 12
// o'clock, measured as if r were a square (so its corners are at 45, 135 ...).
void PtToAngle(const Rect* r, Point pt, SInt16* angle);
// Map from rectangle src onto rectangle dst, scaling.
void MapPt(Point* pt, const Rect* src, const Rect* dst);
void MapRect(Rect* r, const Rect* src, const Rect* dst);

// --- regions ---------------------------------------------------------------------
// A RgnHandle holds a 16-bit size, the bounding box (a Rect at offset 2) and,
// unless the region is a rectangle, its bands.
RgnHandle NewRgn();
void DisposeRgn(RgnHandle rgn);
// A new empty region for the length of a scope.
class ScopedRgn {
public:
    ScopedRgn() : rgn_(NewRgn()) {}
    ~ScopedRgn() { DisposeRgn(rgn_); }
    ScopedRgn(const ScopedRgn&) = delete;
    ScopedRgn& operator=(const ScopedRgn&) = delete;
    operator RgnHandle() const { return rgn_; }

private:
    RgnHandle rgn_;
};
void CopyRgn(RgnHandle src, RgnHandle dst);
void SetEmptyRgn(RgnHandle rgn);
void SetRectRgn(RgnHandle rgn, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom);
void RectRgn(RgnHandle rgn, const Rect* r);
void OffsetRgn(RgnHandle rgn, SInt16 dh, SInt16 dv);
void InsetRgn(RgnHandle rgn, SInt16 dh, SInt16 dv);
void SectRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
void DiffRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
void XorRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
Boolean PtInRgn(Point pt, RgnHandle rgn);
Boolean RectInRgn(const Rect* r, RgnHandle rgn);  // true when they share a pixel
Boolean EqualRgn(RgnHandle a, RgnHandle b);
Boolean EmptyRgn(RgnHandle rgn);
Rect* GetRegionBounds(RgnHandle rgn, Rect* bounds);
Boolean IsRegionRectangular(RgnHandle rgn);
void MapRgn(RgnHandle rgn, const Rect* src, const Rect* dst);
// The set pixels of a 1-bit map (pixmapTooDeepErr for a deeper pixel map).
[[nodiscard]] OSErr BitMapToRegion(RgnHandle rgn, const BitMap* bits);

// --- clipping and pen visibility --------------------------------------------------
void SetClip(RgnHandle rgn);
void GetClip(RgnHandle rgn);
void ClipRect(const Rect* r);
// Saves the current port's clip region, clips to the rectangle within it, and
// restores the saved clip at the end of a scope.
class ClipGuard {
public:
    explicit ClipGuard(const Rect& within) {
        GetClip(saved_);
        ScopedRgn r, clip;
        RectRgn(r, &within);
        SectRgn(saved_, r, clip);
        SetClip(clip);
    }
    ~ClipGuard() { SetClip(saved_); }
    ClipGuard(const ClipGuard&) = delete;
    ClipGuard& operator=(const ClipGuard&) = delete;

private:
    ScopedRgn saved_;
};
// The pen level: HidePen lowers it, ShowPen raises it, and nothing is drawn
// while it is below 0. Pictures, polygons and regions still record.
void HidePen();
void ShowPen();
// Hides the pen of the current port for the length of a scope.
class HiddenPen {
public:
    HiddenPen() { HidePen(); }
    ~HiddenPen() { ShowPen(); }
    HiddenPen(const HiddenPen&) = delete;
    HiddenPen& operator=(const HiddenPen&) = delete;
};

// --- pen -------------------------------------------------------------------------
// Lines are drawn by a pen of pnSize that hangs right of and below the points
// it passes: LineTo covers both end points.
void LineTo(SInt16 h, SInt16 v);
void Line(SInt16 dh, SInt16 dv);
void PenSize(SInt16 width, SInt16 height);
void PenMode(SInt16 mode);  // copy modes 0-7 act as the pattern modes 8-15
void PenPat(const Pattern* pat);
void BackPat(const Pattern* pat);
void PenNormal();  // size 1x1, patCopy, black pattern
void GetPenState(PenState* state);
void SetPenState(const PenState* state);
// Saves the pen of the current port and restores it at the end of a scope.
class PenStateGuard {
public:
    PenStateGuard() { GetPenState(&saved_); }
    ~PenStateGuard() { SetPenState(&saved_); }
    PenStateGuard(const PenStateGuard&) = delete;
    PenStateGuard& operator=(const PenStateGuard&) = delete;
private:
    PenState saved_;
};
// Black on white in the current port while it lives, the port's colours
// back after: copied pixels are tinted by them.
class BlackOnWhite {
public:
    BlackOnWhite() {
        GetForeColor(&fore_);
        GetBackColor(&back_);
        const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
        RGBForeColor(&black);
        RGBBackColor(&white);
    }
    ~BlackOnWhite() {
        RGBForeColor(&fore_);
        RGBBackColor(&back_);
    }
    BlackOnWhite(const BlackOnWhite&) = delete;
    BlackOnWhite& operator=(const BlackOnWhite&) = delete;
private:
    RGBColor fore_{}, back_{};
};

// --- shapes ------------------------------------------------------------------------
// Frame outlines with the pen, Paint fills with the pen's pattern and mode,
// Erase with the background pattern, Invert inverts, Fill uses the pattern
// given, in patCopy mode.
enum GrafVerb : SInt16 { kQDGrafVerbFrame = 0, kQDGrafVerbPaint = 1, kQDGrafVerbErase = 2,
                         kQDGrafVerbInvert = 3, kQDGrafVerbFill = 4 };
void FrameRect(const Rect* r);
void PaintRect(const Rect* r);
void EraseRect(const Rect* r);
void InvertRect(const Rect* r);
void FillRect(const Rect* r, const Pattern* pat);
void FrameOval(const Rect* r);
void PaintOval(const Rect* r);
void EraseOval(const Rect* r);
void InvertOval(const Rect* r);
void FillOval(const Rect* r, const Pattern* pat);
void FrameRoundRect(const Rect* r, SInt16 ovalWidth, SInt16 ovalHeight);
void PaintRoundRect(const Rect* r, SInt16 ovalWidth, SInt16 ovalHeight);
void EraseRoundRect(const Rect* r, SInt16 ovalWidth, SInt16 ovalHeight);
void InvertRoundRect(const Rect* r, SInt16 ovalWidth, SInt16 ovalHeight);
void FillRoundRect(const Rect* r, SInt16 ovalWidth, SInt16 ovalHeight, const Pattern* pat);
// Angles in degrees, 0 at 12 o'clock, clockwise, as if r were a square.
void FrameArc(const Rect* r, SInt16 startAngle, SInt16 arcAngle);
void PaintArc(const Rect* r, SInt16 startAngle, SInt16 arcAngle);
void EraseArc(const Rect* r, SInt16 startAngle, SInt16 arcAngle);
void InvertArc(const Rect* r, SInt16 startAngle, SInt16 arcAngle);
void FillArc(const Rect* r, SInt16 startAngle, SInt16 arcAngle, const Pattern* pat);
void FramePoly(PolyHandle poly);
void PaintPoly(PolyHandle poly);
void ErasePoly(PolyHandle poly);
void InvertPoly(PolyHandle poly);
void FillPoly(PolyHandle poly, const Pattern* pat);
void FrameRgn(RgnHandle rgn);
void PaintRgn(RgnHandle rgn);
void EraseRgn(RgnHandle rgn);
void InvertRgn(RgnHandle rgn);
void FillRgn(RgnHandle rgn, const Pattern* pat);

// --- polygons ---------------------------------------------------------------------
// A PolyHandle holds polySize (bytes, at most 32767), polyBBox and the points.
struct Polygon {
    SInt16 polySize;
    Rect polyBBox;
    Point polyPoints[1];
    static constexpr std::size_t headerbytes = 10;
};
static_assert(offsetof(Polygon, polyPoints) == Polygon::headerbytes);
constexpr int polygonHeaderSize = 10;
// Starts recording the lines drawn in the current port (the pen is hidden
// meanwhile); ClosePoly ends it. The first line adds the pen position too.
PolyHandle OpenPoly();
void ClosePoly();
void KillPoly(PolyHandle poly);
void OffsetPoly(PolyHandle poly, SInt16 dh, SInt16 dv);
void MapPoly(PolyHandle poly, const Rect* src, const Rect* dst);

// --- recorded regions ----------------------------------------------------------------
// Between OpenRgn and CloseRgn the pen is hidden and the outlines framed in
// the current port (rectangles, ovals, rounded rectangles, regions) and the
// lines drawn (polygons, LineTo) make a region: the areas they enclose, where
// overlapping enclosures cancel (even-odd).
void OpenRgn();
void CloseRgn(RgnHandle dst);

// --- bottleneck procedures ------------------------------------------------------------
// Every drawing call goes through the port's procedures; callers may replace
// some and keep the standard ones for the rest.
using QDTextProcPtr = void (*)(SInt16 byteCount, const void* textBuf, Point numer, Point denom);
using QDLineProcPtr = void (*)(Point newPt);
using QDRectProcPtr = void (*)(GrafVerb verb, const Rect* r);
using QDRRectProcPtr = void (*)(GrafVerb verb, const Rect* r, SInt16 ovalWidth, SInt16 ovalHeight);
using QDOvalProcPtr = void (*)(GrafVerb verb, const Rect* r);
using QDArcProcPtr = void (*)(GrafVerb verb, const Rect* r, SInt16 startAngle, SInt16 arcAngle);
using QDPolyProcPtr = void (*)(GrafVerb verb, PolyHandle poly);
using QDRgnProcPtr = void (*)(GrafVerb verb, RgnHandle rgn);
using QDBitsProcPtr = void (*)(const BitMap* srcBits, const Rect* srcRect, const Rect* dstRect, SInt16 mode,
                               RgnHandle maskRgn);
using QDCommentProcPtr = void (*)(SInt16 kind, SInt16 dataSize, Handle dataHandle);

struct QDProcs {
    QDTextProcPtr textProc;
    QDLineProcPtr lineProc;
    QDRectProcPtr rectProc;
    QDRRectProcPtr rRectProc;
    QDOvalProcPtr ovalProc;
    QDArcProcPtr arcProc;
    QDPolyProcPtr polyProc;
    QDRgnProcPtr rgnProc;
    QDBitsProcPtr bitsProc;
    QDCommentProcPtr commentProc;
};
void SetStdCProcs(QDProcs* procs);
void SetStdProcs(QDProcs* procs);
// The port keeps the pointer: the record must outlive its use.
void SetPortGrafProcs(GrafPtr port, const QDProcs* procs);
const QDProcs* GetPortGrafProcs(GrafPtr port);
void StdLine(Point newPt);
void StdRect(GrafVerb verb, const Rect* r);
void StdRRect(GrafVerb verb, const Rect* r, SInt16 ovalWidth, SInt16 ovalHeight);
void StdOval(GrafVerb verb, const Rect* r);
void StdArc(GrafVerb verb, const Rect* r, SInt16 startAngle, SInt16 arcAngle);
void StdPoly(GrafVerb verb, PolyHandle poly);
void StdRgn(GrafVerb verb, RgnHandle rgn);
// The text drawing routine of the font manager, which the standard procedures
// and picture playback use; until one is installed text is not drawn.
void QDSetStandardTextProc(QDTextProcPtr proc);
QDTextProcPtr QDGetStandardTextProc();

// --- patterns -------------------------------------------------------------------------
// Patterns are 8x8 bits, top row first, most significant bit leftmost, aligned
// with the port's local coordinates; set bits draw the fore colour.
Pattern* GetQDGlobalsBlack(Pattern* pat);
Pattern* GetQDGlobalsWhite(Pattern* pat);
Pattern* GetQDGlobalsGray(Pattern* pat);
Pattern* GetQDGlobalsLightGray(Pattern* pat);
Pattern* GetQDGlobalsDarkGray(Pattern* pat);
// Pattern number index (from 1) of a pattern list held in a handle (the form
// of 'PAT#' resources); false when out of range or damaged.
Boolean GetPatternFromList(Handle list, SInt16 index, Pattern* pat);
// Pattern number index (from 1) of the 'PAT#' resource patternListID (0, the
// system's list, has 38); thePat stays as it was when either is missing.
enum : SInt16 { sysPatListID = 0 };
void GetIndPattern(Pattern* thePat, SInt16 patternListID, SInt16 index);

// --- pixel patterns ----------------------------------------------------------------------
// A pixel pattern (the bytes of a PixPatHandle). Type 0 is a one-bit pattern
// (pat1Data, and the same 8 bytes in patData) drawn in the port's colours;
// type 1 a tile of colour pixels (patMap describes the pixels in patData:
// 1 to 8 bits through its colour table, or 16 or 32 bits direct; at most 64
// by 64) drawn as they are; type 2 one colour (MakeRGBPat; entry 0 of
// patMap's colour table). pat1Data is the one-bit form every type has.
struct PixPat {
    SInt16 patType;
    PixMapHandle patMap;
    Handle patData;
    Handle patXData;
    SInt16 patXValid;
    Handle patXMap;
    Pattern pat1Data;
};
// A type 1 pattern of 8 by 8 white pixels at 32 bits, for the caller to fill.
PixPatHandle NewPixPat();
void DisposePixPat(PixPatHandle pp);  // with its pixel map and pixels
// dst becomes a copy of src (its own pixel map and pixels).
void CopyPixPat(PixPatHandle src, PixPatHandle dst);
// Makes pp the colour given (type 2), with a grey of its brightness as the
// one-bit form.
void MakeRGBPat(PixPatHandle pp, const RGBColor* color);
// A new pattern from the bytes of a 'ppat' resource; null when damaged.
PixPatHandle NewPixPatFromResourceData(const void* data, Size size);
// A new pattern from the 'ppat' resource patID of the resource chain (the
// caller disposes of it); null when it is missing or damaged.
PixPatHandle GetPixPat(SInt16 patID);
// The current port's pen and background, and the fill of the FillC calls,
// take a copy of the pattern. PenPat, BackPat and the Fill calls go back to
// one-bit patterns; SetPenState keeps a pixel pattern pen while the pen
// pattern it sets is that pattern's one-bit form.
void PenPixPat(PixPatHandle pp);
void BackPixPat(PixPatHandle pp);
// The port's pen and background as pixel patterns, into pp (type 0 for a
// one-bit pattern); pp is returned.
PixPatHandle GetPortPenPixPat(CGrafPtr port, PixPatHandle pp);
PixPatHandle GetPortBackPixPat(CGrafPtr port, PixPatHandle pp);
void FillCRect(const Rect* r, PixPatHandle pp);
void FillCOval(const Rect* r, PixPatHandle pp);
void FillCRoundRect(const Rect* r, SInt16 ovalWidth, SInt16 ovalHeight, PixPatHandle pp);
void FillCArc(const Rect* r, SInt16 startAngle, SInt16 arcAngle, PixPatHandle pp);
void FillCPoly(PolyHandle poly, PixPatHandle pp);
void FillCRgn(RgnHandle rgn, PixPatHandle pp);

// --- copying bits -------------------------------------------------------------------------
// Copies srcRect of srcBits onto dstRect of dstBits, scaling (nearest pixel)
// when the sizes differ, in a transfer mode, through maskRgn (destination
// coordinates; null for none). A copy into the current port's pixels goes
// through its bits procedure and its clip and visible regions. One-bit
// sources draw the fore colour for set bits and the back colour for clear
// ones; deeper sources are coloured by fore and back when those are not black
// and white. Overlapping copies within one map are safe.
void CopyBits(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect, const Rect* dstRect, SInt16 mode,
              RgnHandle maskRgn);
void StdBits(const BitMap* srcBits, const Rect* srcRect, const Rect* dstRect, SInt16 mode, RgnHandle maskRgn);
// Copies where the one-bit mask (over maskRect) is set, in srcCopy.
void CopyMask(const BitMap* srcBits, const BitMap* maskBits, const BitMap* dstBits, const Rect* srcRect,
              const Rect* maskRect, const Rect* dstRect);
// As CopyMask with a mode and a mask region; a deeper mask blends: black takes
// all of the source, white none, greys in between.
void CopyDeepMask(const BitMap* srcBits, const BitMap* maskBits, const BitMap* dstBits, const Rect* srcRect,
                  const Rect* maskRect, const Rect* dstRect, SInt16 mode, RgnHandle maskRgn);
// Colour search procedures decide for CalcCMask and SeedCFill which colours
// paint may run over: returning true with *position 0 lets it, with 1 stops
// it; returning false leaves the decision to the colour comparison.
using ColorSearchProcPtr = Boolean (*)(RGBColor* rgb, SInt32* position);
// One-bit masks of what paint poured in from the edges cannot reach. CalcMask
// works on one-bit rows (words 16-bit words wide; srcRow and dstRow bytes
// apart) and pours over clear bits. CalcCMask works on any map: paint runs
// over every colour but seedRGB, the boundary (black when null), 4-connected,
// and around the map where srcRect is larger than it.
void CalcMask(const void* srcPtr, void* dstPtr, SInt16 srcRow, SInt16 dstRow, SInt16 height, SInt16 words);
void CalcCMask(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect, const Rect* dstRect,
               const RGBColor* seedRGB, ColorSearchProcPtr matchProc, SInt32 matchData);
// One-bit masks of where paint poured at a seed point runs: SeedFill over
// one-bit rows as CalcMask takes them, through the clear bits 4-connected to
// (seedH, seedV) (counted from the first bit of the first row; nothing when
// that bit is set or outside); SeedCFill over any map, through the pixels of
// exactly the seed pixel's colour.
void SeedFill(const void* srcPtr, void* dstPtr, SInt16 srcRow, SInt16 dstRow, SInt16 height, SInt16 words,
              SInt16 seedH, SInt16 seedV);
void SeedCFill(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect, const Rect* dstRect, SInt16 seedH,
               SInt16 seedV, ColorSearchProcPtr matchProc, SInt32 matchData);
// Moves the bits of r (within the clip and visible regions) by dh, dv in the
// current port, erases what is uncovered and returns it in updateRgn.
void ScrollRect(const Rect* r, SInt16 dh, SInt16 dv, RgnHandle updateRgn);

// --- colour tables --------------------------------------------------------------------------
// The standard tables: 1, 2, 4 and 8 are the default tables of those depths,
// 34, 36 and 40 grey ramps of 4, 16 and 256 levels; white is entry 0 and
// black the last. Null for other ids. The caller disposes of the copy.
CTabHandle GetCTable(SInt16 id);
void DisposeCTable(CTabHandle table);
// A table from the bytes of a 'clut' resource (big-endian); null when damaged.
CTabHandle NewCTableFromResourceData(const void* data, Size size);
SInt32 GetCTSeed();          // a seed no table has had yet
void CTabChanged(CTabHandle table);  // gives the table a new seed after its entries change
// Colours and pixel values of the current port: for indexed ports the index
// of the nearest colour of its table, for direct ports the pixel value.
SInt32 Color2Index(const RGBColor* color);
void Index2Color(SInt32 index, RGBColor* color);
void RealColor(const RGBColor* color, Boolean* exact);  // whether the port shows it exactly
void InvertColor(RGBColor* color);
// Sets count + 1 entries of the current port's colour table from start (-1:
// at each entry's own value) and gives the table a new seed.
void SetEntries(SInt16 start, SInt16 count, const ColorSpec* table);

// --- pictures ------------------------------------------------------------------------------
// A PicHandle holds picture data as stored in files (after their 512-byte
// header): the low 16 bits of its size, the frame, and version 1 or 2 opcodes,
// all big-endian.
// Starts recording the drawing of the current port into a new picture (the
// pen is hidden meanwhile; drawing goes through the bottleneck procedures).
PicHandle OpenPicture(const Rect* picFrame);
void ClosePicture();
// Plays a picture into the current port, its frame scaled onto dstRect,
// through the port's bottleneck procedures. Damaged data stops the playback
// at the damage; QDError reports it.
void DrawPicture(PicHandle pic, const Rect* dstRect);
void KillPicture(PicHandle pic);
Rect* QDGetPictureBounds(PicHandle pic, Rect* frame);
void QDSetPictureBounds(PicHandle pic, const Rect* frame);
// A comment in the picture being recorded (through the comment procedure).
void PicComment(SInt16 kind, SInt16 dataSize, Handle dataHandle);
// Whether a picture is being recorded in the port.
Boolean QDIsPortPictureBeingDefined(GrafPtr port);
void StdComment(SInt16 kind, SInt16 dataSize, Handle dataHandle);
// For the font manager's text drawing: records count bytes of text drawn at
// the pen with the port's text settings when a picture is open.
void QDRecordPictureText(const void* text, SInt16 count);
// The result of the last picture call: noErr, or paramErr for damaged data.
[[nodiscard]] OSErr QDError();

// --- image matrices -------------------------------------------------------------------------
// Points are row vectors [x y 1] times the matrix: entries [i][0] and [i][1]
// are Fixed (16.16), [i][2] Fract (2.30); [2][0] and [2][1] translate.
struct MatrixRecord {
    Fixed matrix[3][3];
};
struct FixedPoint {
    Fixed x;
    Fixed y;
};
enum : SInt16 { identityMatrixType = 0, translateMatrixType = 1, scaleMatrixType = 2,
                scaleTranslateMatrixType = 3, linearMatrixType = 4, linearTranslateMatrixType = 5,
                perspectiveMatrixType = 6 };
void SetIdentityMatrix(MatrixRecord* m);
void CopyMatrix(const MatrixRecord* src, MatrixRecord* dst);
Boolean EqualMatrix(const MatrixRecord* a, const MatrixRecord* b);
SInt16 GetMatrixType(const MatrixRecord* m);
// Each of these applies a further transformation after what m already does.
void TranslateMatrix(MatrixRecord* m, Fixed dx, Fixed dy);
void ScaleMatrix(MatrixRecord* m, Fixed sx, Fixed sy, Fixed aboutX, Fixed aboutY);
void RotateMatrix(MatrixRecord* m, Fixed degrees, Fixed aboutX, Fixed aboutY);  // clockwise on screen
void SkewMatrix(MatrixRecord* m, Fixed skewX, Fixed skewY, Fixed aboutX, Fixed aboutY);
void ConcatMatrix(const MatrixRecord* a, MatrixRecord* b);  // b becomes a followed by b
Boolean InverseMatrix(const MatrixRecord* m, MatrixRecord* inverse);  // false when singular
[[nodiscard]] OSErr TransformPoints(const MatrixRecord* m, Point* points, SInt32 count);
[[nodiscard]] OSErr TransformFixedPoints(const MatrixRecord* m, FixedPoint* points, SInt32 count);
// The bounding box of a transformed rectangle; points (4, optional) get its corners.
Boolean TransformRect(const MatrixRecord* m, Rect* r, FixedPoint* points);
// The matrix mapping the quadrilateral src (four Fixed x, y pairs) onto dst.
[[nodiscard]] OSErr QuadToQuadMatrix(const Fixed* src, const Fixed* dst, MatrixRecord* m);
// Draws srcRect of a pixel map through a matrix into the current port with a
// transfer mode or one of the alpha graphics modes (opColor weighs
// graphicsModeStraightAlphaBlend and blend), within the clip, visible and
// mask regions. paramErr for a singular matrix.
[[nodiscard]] OSErr QDDrawImageWithMatrix(const BitMap* srcBits, const Rect* srcRect, const MatrixRecord* matrix, SInt16 mode,
                            const RGBColor* opColor, RgnHandle maskRgn);
