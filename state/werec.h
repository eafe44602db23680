// The styled-text record and its tables.
//
// A record is one block behind a handle (WEReference); it owns its text, the
// line array, the style and ruler tables (shared, reference-counted entries)
// and the style and paragraph run arrays, each a handle of packed entries.
// Every run array ends in the sentinel {textLength + 1, -1}; the line array
// holds lineCount + 1 records, the last starting at textLength.
//
// All records here have fixed byte layouts that other subsystems read: packed
// at 2-byte alignment, so code never binds a reference to a 32-bit field.
#pragma once

#include "platform/fonts.h"
#include "platform/mactypes.h"
#include "platform/quickdraw.h"

// A styled-text record lives in a relocatable block; it is named by its handle.
using WEReference = Handle;

#pragma pack(push, 2)

// A rectangle of 32-bit sides, top, left, bottom, right.
struct LongRect {
    SInt32 top, left, bottom, right;
};
static_assert(sizeof(LongRect) == 16);

// A point of 32-bit coordinates, vertical first.
struct LongPoint {
    SInt32 v, h;
};
static_assert(sizeof(LongPoint) == 8);

// One line of the layout.
struct WELine {
    SInt32 lineStart;
    SInt32 lineOrigin;    // top, from destRect.top
    UInt16 lineAscent;    // bit 15: the line begins a paragraph; bits 0..14 the ascent
    SInt16 lineSlop;      // pixels left over (never below 0)
    SInt16 lineIndent;    // indentation level (script text)
    Fixed lineJustAmount; // extra width per justifiable unit on a stretched line
};
static_assert(sizeof(WELine) == 18);
constexpr UInt16 weFirstLineBit = 0x8000;

// A style run or a paragraph run: {start, index into the style or ruler table}.
struct WERunEntry {
    SInt32 runStart;
    SInt32 runIndex;
};
static_assert(sizeof(WERunEntry) == 8);

// The character formatting of a run.
struct WEStyle {
    SInt16 tsFont;
    UInt8 tsFace;
    UInt8 tsFlags;          // bit 7: right to left; in a request with 0x200, the face mask
    SInt16 tsSize;
    RGBColor tsColor;
    Handle tsObject;        // object descriptor of a one-character object run
    SInt16 tsTSMHilite;
    SInt16 tsShift;         // baseline shift, positive raises
    RGBColor tsBackColor;
    SInt16 tsTransferMode;
    UInt8 tsExtraFace;      // 1 strikethrough, 2 double strikethrough, 4 small caps ...
    UInt8 tsExtraFaceMask;
    SInt16 tsUnderlineStyle;
    UInt32 tsEncoding;
    UInt32 tsLanguage;
};
static_assert(sizeof(WEStyle) == 40);

// A style table entry.
struct WEStyleEntry {
    SInt32 refCount;
    SInt16 lineHeight;
    SInt16 ascent;
    WEStyle style;
};
static_assert(sizeof(WEStyleEntry) == 48);

// The typing style: a style entry without its count.
struct WENullStyle {
    SInt16 lineHeight;
    SInt16 ascent;
    WEStyle style;
};
static_assert(sizeof(WENullStyle) == 44);

// The paragraph formatting of a run. Built from cleared memory: rulers are
// compared whole.
struct WERuler {
    SInt8 alignment;   // -2 left, -1 right, 0 default, 1 centre, 2 full
    SInt8 direction;   // -1 right to left, 0 left to right, 1 default
    UInt8 spare;
    UInt8 border;      // 0 none, 1 solid, 2 dotted, 3 thick
    Fixed leftIndent;
    Fixed rightIndent;
    Fixed firstLineIndent;
    Fixed lineSpacing; // extra leading as a fraction of the line height
    Fixed spaceBefore;
    Fixed spaceAfter;
    UInt16 paraFlags;
    UInt16 paraFlagsMask;
    SInt32 userValue;
    UInt8 reserved[124];
};
static_assert(sizeof(WERuler) == 160);

struct WERulerEntry {
    SInt32 refCount;
    WERuler ruler;
};
static_assert(sizeof(WERulerEntry) == 164);

// An embedded object's descriptor (the chain's sentinel has the same layout).
// Descriptors are chained in text order; the last one is the sentinel, whose
// offset stays at textLength + 1.
struct WEObjectDesc {
    Handle objectNext;
    Handle objectPrevious;
    SInt32 objectOffset;
    UInt32 objectType;
    Handle objectDataHandle;
    Handle objectHandlers;     // the table the kind was found in (0: none)
    SInt32 objectHandlerRow;   // the kind's row in it (-1: none)
    Handle objectOwner;        // the record
    SInt32 objectRefCon;
    Handle objectProperties;
    Point objectSize;          // v height, h width
    SInt16 objectBaseline;     // the bottom lies this far above the baseline
};
static_assert(sizeof(WEObjectDesc) == 46);

constexpr int weHookCount = 22;

// The record.
struct WERec {
    GrafPtr port;
    Handle hText;
    Handle hLines;
    Handle hStyles;
    Handle hStyleRuns;
    Handle hRulers;
    Handle hParaRuns;
    SInt32 textLength;
    SInt32 nLines;
    SInt32 nStyles;
    SInt32 nRuns;
    SInt32 nRulers;
    SInt32 nParas;
    LongRect viewRect;
    LongRect destRect;
    SInt32 selStart;
    SInt32 selEnd;
    UInt32 flags;
    UInt32 features;
    UInt32 caretTime;
    UInt32 clickTime;
    SInt32 ausdValue;
    SInt32 clickOffset;
    SInt32 anchorStart;
    SInt32 anchorEnd;
    UInt8 pendingByte;
    SInt8 clickEdge;
    UInt16 clickCount;
    GrafPtr offscreen;
    RgnHandle viewRgn;
    SInt32 refCon;
    Handle hUserInfo;
    Handle properties;
    TSMDocumentID tsmDocument;
    SInt32 inputAreaStart;
    SInt32 inputAreaEnd;
    UInt32 currentDrag;
    SInt32 dragCaretOffset;
    Handle undoStack;
    Handle redoStack;
    UInt32 modCount;
    WENullStyle nullStyle;
    Handle hObjectChain;
    Handle hoverObject;
    Handle objectHandlers;
    SInt32 tlucValue;
    // Hook slots, in this order: procedure references (0 = none).
    UInt32 clikHook, scrlHook, preHook, postHook, hidnHook, ptrkHook, xdrgHook, hidrHook, drawHook, p2cHook,
        c2pHook, lbrkHook, wbrkHook, cbytHook, ctypHook, erasHook, dtsmHook, fluxHook, undoHook, prepHook,
        fn2fHook, ff2nHook;
    SInt32 widestLine;
    // The highest id of the field objects in the chain, valid while
    // objectIdsKnown is set: a linked object raises it, and freeing an
    // object or changing one's data makes it unknown (weiota.cpp).
    UInt32 highestObjectId;
    UInt8 objectIdsKnown;
    // The chain's last descriptor, past every object: the chain is in the
    // order of the objects' offsets, so the objects past an offset are found
    // from here backwards (set by WENew).
    Handle objectSentinel;
    // The offset of the object whose click handler took the last click, -1
    // when the last click went to the text: a click on the same object
    // within the double-click time reaches its handler as a repeated one,
    // although it is no repeat for the selection (clickOffset is -1 then).
    SInt32 objectClickOffset;
    // The calls working on the record that may run a script's handler
    // meanwhile (recordhold, textengine/weprivate.h), and whether WEDispose
    // came while one ran: the record then goes when the last of them ends.
    UInt16 holds;
    UInt8 disposelater;
};
#pragma pack(pop)

// Feature bits (features).
enum : SInt16 {
    weFAutoScroll = 0,
    weFOutlineHilite = 2,
    weFReadOnly = 5,
    weFUndo = 6,
    weFIntCutAndPaste = 7,
    weFDragAndDrop = 8,
    weFInhibitRecal = 9,
    weFUseTempMem = 10,
    weFDrawOffscreen = 11,
    weFInhibitRedraw = 12,
    weFMonoStyled = 13,
    weFMultipleUndo = 14,
    weFAutoIndent = 20,
    weFNoKeyboardSync = 29,
    weFInhibitColor = 31,
};

// Internal flag bits (flags).
enum : UInt32 {
    weFMeasureWidest = 1u << 8,
    weFFastFontInfo = 1u << 13,
    weFActionOpen = 1u << 14,
    weFPrinting = 1u << 15,
    weFHeightChanged = 1u << 16,
    weFDragCaretShown = 1u << 17,
    weFDragAcceptable = 1u << 18,
    weFDropHilited = 1u << 19,
    weFActive = 1u << 20,
    weFNullStyleValid = 1u << 21,
    weFAnchorAtEnd = 1u << 22,
    weFTracking = 1u << 23,
    weFCaretVisible = 1u << 24,
    weFCaretRightToLeft = 1u << 25,
    weFBidiScript = 1u << 26,
    weFDoubleByteScript = 1u << 27,
    weFMultiScript = 1u << 28,
    weFColorQD = 1u << 31,
};

// Style mode bits.
enum : UInt32 {
    weDoFont = 0x0001,
    weDoFace = 0x0002,
    weDoSize = 0x0004,
    weDoColor = 0x0008,
    weDoAddSize = 0x0010,
    weDoToggleFace = 0x0020,
    weDoReplaceFace = 0x0040,
    weDoFaceMask = 0x0200,
    weDoExtraFace = 0x400000,
    weDoExtraFaceMask = 0x800000,
    weDoLanguage = 0x1000000,
    weDoUnderlineStyle = 0x2000000,
    weDoTransferMode = 0x4000000,
    weDoBackgroundColor = 0x8000000,
    weDoBaselineShift = 0x10000000,
    weDoAddShift = 0x20000000,
    weDoTSMHilite = 0x40000000,
    weDoObject = 0x80000000,
};
constexpr UInt32 weDoAll = weDoFont | weDoFace | weDoSize | weDoColor;
constexpr UInt32 weDoAllStyle = 0x1F40004F;  // every attribute but the highlight kind and the object
constexpr UInt32 weDoAllWithObject = 0x9F40004F;

// Ruler mode bits.
enum : UInt32 {
    weDoDirection = 0x0001,
    weDoAlignment = 0x0002,
    weDoLeftIndent = 0x0004,
    weDoRightIndent = 0x0008,
    weDoFirstLineIndent = 0x0010,
    weDoLineSpacing = 0x0020,
    weDoSpaceBefore = 0x0040,
    weDoSpaceAfter = 0x0080,
    weDoSpare = 0x0200,
    weDoBorder = 0x0400,
};
constexpr UInt32 weDoAllRuler = 0x6FF;

// Alignments.
enum : SInt8 { weFlushLeft = -2, weFlushRight = -1, weFlushDefault = 0, weCenter = 1, weJustify = 2 };
// Directions.
enum : SInt8 { weDirRightToLeft = -1, weDirLeftToRight = 0, weDirDefault = 1 };

// Hit-test edges.
enum : SInt8 { kTrailingEdge = 0, kLeadingEdge = -1, kObjectEdge = 2 };

// Result codes of the engine.
enum : OSErr {
    weCantUndoErr = -10015,
    weEmptySelectionErr = -10013,
    weReadOnlyErr = -9476,
    weObjectNotFoundErr = -9477,
    weUndefinedSelectorErr = -50,
    weNotHandledErr = -1708,
    weFlavorNotSupportedErr = -1852,
    weMalformedErr = -1702,
    weWrongTypeErr = -1703,
    weNoSuchItemErr = -1705,
    weNewerVersionErr = -1706,
    weNotAnItemErr = -1760,
    weNoFlavorErr = -102,
    wePropertyNotFoundErr = -5751,
};

// --- hook procedures (record last) -----------------------------------------
using WEClickLoopProcPtr = Boolean (*)(WEReference);
using WEScrolledProcPtr = void (*)(WEReference);
using WEDrawTextProcPtr = void (*)(const void* text, SInt32 length, Fixed slop, JustStyleCode position,
                                   WEReference);
// Pixel to character within a segment: width is lowered by what it passed.
using WEPixelToCharProcPtr = SInt32 (*)(const void* text, SInt32 length, Fixed slop, Fixed* width,
                                        SInt8* edge, JustStyleCode position, Fixed hpos, WEReference);
using WECharToPixelProcPtr = SInt16 (*)(const void* text, SInt32 length, Fixed slop, SInt32 offset,
                                        SInt16 direction, JustStyleCode position, SInt32 hpos, WEReference);
using WELineBreakProcPtr = StyledLineBreakCode (*)(const void* text, SInt32 length, SInt32 start, SInt32 end,
                                                   Fixed* width, SInt32* offset, WEReference);
using WEWordBreakProcPtr = void (*)(const void* text, SInt16 length, SInt16 offset, SInt8 edge,
                                    OffsetTable offsets, ScriptCode script, WEReference);
using WECharByteProcPtr = SInt16 (*)(const void* text, SInt16 offset, ScriptCode script, WEReference);
using WECharTypeProcPtr = SInt16 (*)(const void* text, SInt16 offset, ScriptCode script, WEReference);
using WEEraseProcPtr = void (*)(const Rect* r, WEReference);
using WEDrawTSMHiliteProcPtr = void (*)(const Rect* r, SInt16 kind, WEReference);
using WEHiliteDropAreaProcPtr = OSErr (*)(UInt32 drag, Boolean show, WEReference);
// Before a drag the record starts is tracked: non-zero cancels it.
using WEPreTrackDragProcPtr = OSErr (*)(UInt32 drag, WEReference);
// Supplies a flavor a dragged item lacks (h null: only whether it can).
using WETranslateDragProcPtr = OSErr (*)(UInt32 drag, UInt32 item, FourCharCode flavor, Handle h, SInt32 offset,
                                         WEReference);
using WEFluxProcPtr = void (*)(SInt32 offset, SInt32 delta, WEReference);
using WENotifyProcPtr = void (*)(SInt32 startLine, SInt32 endLine, WEReference);

// Procedure references: hook slots and user info hold 32-bit numbers that
// stand for procedures of this program.
using WEProcPtr = void (*)();
UInt32 weprocref(WEProcPtr proc);
WEProcPtr weproc(UInt32 ref);
template <class F> UInt32 weprocref(F* f) { return weprocref(reinterpret_cast<WEProcPtr>(f)); }
template <class F> F weprocas(UInt32 ref) { return reinterpret_cast<F>(weproc(ref)); }
