// The engine's own routines, shared by its modules (and read by its tests).
#pragma once

#include <vector>

#include "platform/appleevents.h"
#include "platform/memory.h"
#include "textengine/we.h"

#include <string>

// --- record access ------------------------------------------------------------
// The record behind a reference; null for a null or stale one.
inline WERec* werec(WEReference we) { return we ? derefas<WERec>(we) : nullptr; }
inline WELine* welines(WERec* r) { return derefas<WELine>(r->hLines); }
inline WERunEntry* westyleruns(WERec* r) { return derefas<WERunEntry>(r->hStyleRuns); }
inline WERunEntry* weparruns(WERec* r) { return derefas<WERunEntry>(r->hParaRuns); }
inline WEStyleEntry* westyles(WERec* r) { return derefas<WEStyleEntry>(r->hStyles); }
// The style table for reading: it leaves the table's change count alone (the
// style table's index in weruns.cpp stays in step across readers).
inline const WEStyleEntry* westylesread(const WERec* r) {
    return reinterpret_cast<const WEStyleEntry*>(derefread(r->hStyles));
}
inline WERulerEntry* werulers(WERec* r) { return derefas<WERulerEntry>(r->hRulers); }
inline const UInt8* wetext(WERec* r) { return derefread(r->hText); }
inline bool wefeature(const WERec* r, int bit) { return (r->features >> bit) & 1; }
// Bit 18 of the reference: the field allows embedded objects.
inline bool weallowsobjects(const WERec* r) { return (r->refCon >> 18) & 1; }

// Held by a call that works on the record while a script's handler may run:
// an embedded object's click or new handler, a drag's drop. A handler may
// delete the field whose record it is; WEDispose then waits until the last
// hold ends, so that the call finishes its work on the record, which is no
// longer the field's. The caller learns that from the field, not from the
// record (werecord.cpp).
class recordhold {
public:
    explicit recordhold(WEReference we);
    ~recordhold();
    recordhold(const recordhold&) = delete;
    recordhold& operator=(const recordhold&) = delete;

private:
    WEReference we_;
};

// --- utilities (werecord.cpp) ----------------------------------------------------
// Option 1 clears the block; option 2 asks for temporary memory first.
[[nodiscard]] OSErr _WEAllocate(Size size, SInt16 options, Handle* h);
void _WEForgetHandle(Handle* h);
[[nodiscard]] OSErr _WECreateNewRgn(RgnHandle* rgn);
void _WEForgetRgn(RgnHandle* rgn);
// delta > 0 inserts delta bytes at offset (-1: the end), copied from data when
// not null; delta < 0 removes -delta bytes at offset (-1: the last bytes).
[[nodiscard]] OSErr _WESplice(Handle h, const void* data, SInt32 delta, SInt32 offset);
Boolean _WEBlockCmp(const void* a, const void* b, SInt32 count);
void _WEBlockClr(void* p, SInt32 count);
void _WEReorder(SInt32* a, SInt32* b);
SInt32 _WEPinInRange(SInt32 value, SInt32 low, SInt32 high);
// Selector tables: rows {tag, offset of a 4-byte field in the base}, ended by
// a row {0, weNoSelectorField}. Both the record's table and the object
// handler table are searched this way.
struct WESelectorRow {
    OSType tag;
    SInt32 field;
};
constexpr SInt32 weNoSelectorField = -1;
// The record's selector table (29 rows and the end row).
const WESelectorRow* _WEMainSelectorTable();
// The first row of the tag, else the end row; *field gets the row's field.
const WESelectorRow* _WELookupSelector(const WESelectorRow* table, OSType tag, SInt32* field);
// Copy the 4-byte field of the tag out of or into base; -50 when the tag
// names no field.
[[nodiscard]] OSErr _WEGetField(const WESelectorRow* table, OSType tag, void* value, const void* base);
OSErr _WESetField(const WESelectorRow* table, OSType tag, const void* value, void* base);
// Resizes the handle to the descriptor's data and copies it in; -109 for a
// null handle.
[[nodiscard]] OSErr _WECopyAEDescData(const AEDesc* desc, Handle h);
void _WESetStandardHooks(WEReference we);
// Property lists (a record's and an object's): items {creator, tag, size}
// and the data, back to back. The offset of the item in the block, or -1.
struct wepropertyheader {
    OSType creator;
    OSType tag;
    UInt32 size;
};
SInt32 wefindproperty(Handle block, OSType creator, OSType tag, UInt32* size);
// The standard click loop: scrolls while a click is held outside the view.
Boolean _WEStdClickLoop(WEReference we);
// The standard drop-area hilite: marks the record as tracking a drop.
[[nodiscard]] OSErr _WEStdHiliteDropArea(UInt32 drag, Boolean show, WEReference we);
void _WEResetStyleTable(WEReference we);
// Gives the record its text-services document for inline input.
[[nodiscard]] OSErr _WERegisterWithTSM(WEReference we);
// The standard procedures of the hook slots, as the callback table holds them.

// --- tables (wetables.cpp) -------------------------------------------------------
SInt32 _WEPixelToLine(SInt32 v, WEReference we);
void _WEGetExtRunInfo(SInt32 offset, WERunAttributes* info, WEReference we);
void _WEGetIndStyle(SInt32 index, WERunAttributes* info, WEReference we);
void _WEGetExtParaInfo(SInt32 offset, WEParaInfo* info, WEReference we);
void _WEGetIndRuler(SInt32 index, WEParaInfo* info, WEReference we);
Boolean _WEGetIndDirection(SInt32 index, WEReference we);
// The direction callback of the display ordering: context is {first style
// run of the line, record}.
struct WESegmentContext {
    SInt32 firstRun;
    WEReference we;
};
Boolean GetSegmentDirection(SInt32 segment, void* context);
Boolean _WEOffsetInRange(SInt32 offset, SInt8 leadingEdge, SInt32 start, SInt32 end);
// Binary searches over the arrays (count entries plus one bounding entry).
SInt32 wefindline(const WELine* lines, SInt32 count, SInt32 offset);
SInt32 wefindrun(const WERunEntry* runs, SInt32 count, SInt32 offset);
// The system's text direction: left to right here.
inline bool wesystemrtl() { return false; }
// True when the paragraph's direction is right to left.
bool werulerrtl(const WERuler& ruler);

// --- layout (welayout.cpp) ----------------------------------------------------------
[[nodiscard]] OSErr _WERecalBreaks(SInt32* startLine, SInt32* endLine, WEReference we);
void _WERecalSlops(SInt32 startLine, SInt32 endLine, WEReference we);
// Breaks the changed lines and lays their slops (both of the above).
[[nodiscard]] OSErr _WERelayLines(SInt32* startLine, SInt32* endLine, WEReference we);
SInt32 _WEFindLineBreak(SInt32 lineStart, WEReference we);
void _WECalcHeights(SInt32 start, SInt32 end, SInt16* ascent, SInt16* descent, WEReference we);
StyledLineBreakCode _WERomanLineBreak(const void* text, SInt32 length, SInt32 start, SInt32 end, Fixed* width,
                                      SInt32* offset, WEReference we);
StyledLineBreakCode _WEStdLineBreak(const void* text, SInt32 length, SInt32 start, SInt32 end, Fixed* width,
                                    SInt32* offset, WEReference we);
StyledLineBreakCode _WENoWrapLineBreak(const void* text, SInt32 length, SInt32 start, SInt32 end, Fixed* width,
                                       SInt32* offset, WEReference we);
void _WEStdWordBreak(const void* text, SInt16 length, SInt16 offset, SInt8 edge, OffsetTable offsets,
                     ScriptCode script, WEReference we);
SInt16 _WEStdCharByte(const void* text, SInt16 offset, ScriptCode script, WEReference we);
SInt16 _WEStdCharType(const void* text, SInt16 offset, ScriptCode script, WEReference we);

// One segment of a line: the part of a style run that falls on it.
struct WESegment {
    SInt32 line;              // line index
    const WERunAttributes* run;
    const WERuler* ruler;
    const UInt8* text;        // the segment's first byte
    SInt32 start;             // text offset of the segment
    SInt32 length;
    JustStyleCode position;   // 0 only, 1 first, 2 last, 3 middle
    SInt32 runIndex;
};
// A segment callback: true stops the walk of the current line.
using WESegmentProc = bool (*)(const WESegment& seg, WEReference we, void* state);
void _WESegmentLoop(SInt32 startLine, SInt32 endLine, WESegmentProc proc, void* state, WEReference we);
// The display order of n runs of a line (storage order unless a bidirectional
// script is installed); false when the order array cannot be made.
bool weformatorder(SInt32 firstRun, SInt32 n, bool lineRtl, SInt32* order, WEReference we);

// --- scripts (wescript.cpp) -----------------------------------------------------------
// A layer of script facts that stands in for the platform's (tests install
// one to give fonts other scripts: right to left, two bytes a character).
struct wescriptlayer {
    int scriptcount;
    ScriptCode (*fonttoscript)(SInt16 font);
    bool (*rtl)(ScriptCode script);
    bool (*doublebyte)(ScriptCode script);
    // Byte type (smSingleByte, smFirstByte, smLastByte) of the byte at offset.
    SInt16 (*bytetype)(const UInt8* text, SInt32 offset, ScriptCode script);
    // The display order of n runs of a line (runRtl[i] 1 for a right-to-left run).
    void (*formatorder)(SInt32 n, bool lineRtl, const UInt8* runRtl, SInt32* order);
    ScriptCode keyboard;  // the keyboard's script
    bool dualcaret;       // the preference for a dual caret at direction boundaries
};
void wesetscriptlayer(const wescriptlayer* layer);  // null: the platform's
const wescriptlayer* wescripts();
ScriptCode wefontscript(SInt16 font);
bool wescriptrtl(ScriptCode script);
bool wescriptdoublebyte(ScriptCode script);
bool wefontrtl(SInt16 font);
// The platform's dual-caret preference (off with one script).
bool wedualcaret();
// The capability flags of a new record (multiScript, doubleByteScript, bidiScript).
UInt32 wecapabilities();

// --- drawing and styles (wedraw.cpp) ------------------------------------------------
struct WEQDEnvironment {
    GrafPtr savedPort;
    GrafPtr port;
    PenState pen;
    SInt16 font;
    Style face;
    SInt16 size;
    SInt16 mode;
    RGBColor fore;
};
// The port the record measures and draws in (a private measuring port when
// the record has none).
GrafPtr wemeasureport(WERec* r);
// The engine's own one-pixel port, where nothing drawn is seen.
GrafPtr weprivateport();
void _WESaveQDEnvironment(GrafPtr port, WEQDEnvironment* saved);
void _WERestoreQDEnvironment(const WEQDEnvironment* saved);
// Sets the current port's font, face and size to a style's.
void wesettextstyle(const WEStyle& s);
OSErr _WECalcFontMetrics(WENullStyle* entry, WEReference we);
SInt16 _WEResolveFontDesignator(SInt16 font);
void _WECopyStyle(const WEStyle* source, WEStyle* dest, UInt8 toggleFace, UInt32 mode);
void _WECopyRuler(const WERuler* source, WERuler* dest, UInt32 mode);
void _WESynchNullStyle(WEReference we);
Boolean _WEContinuousStyleRange(SInt32 start, SInt32 end, UInt32* mode, WEStyle* style, WEReference we);
void _WEDrawLines(SInt32 startLine, SInt32 endLine, Boolean erase, WEReference we);
SInt32 _WECalcPenIndent(SInt32 line, const WERuler& ruler, WEReference we);
// The same for a line record (one that need not be in the table yet).
SInt32 wepenindent(const WELine& line, const WERuler& ruler, WEReference we);
void _WEDrawBorder(SInt16 length, UInt8 style);
// Marks grouped text: a 2-pixel grey line under it from p0 across width
// pixels, unless the text begins with a return; the pen ends at p1.
void wedrawgroupmark(Point p0, Point p1, SInt32 width, const void* text, SInt32 length);
void _WEStdDrawText(const void* text, SInt32 length, Fixed slop, JustStyleCode position, WEReference we);
SInt32 _WEStdPixelToChar(const void* text, SInt32 length, Fixed slop, Fixed* width, SInt8* edge,
                         JustStyleCode position, Fixed hpos, WEReference we);
SInt16 _WEStdCharToPixel(const void* text, SInt32 length, Fixed slop, SInt32 offset, SInt16 direction,
                         JustStyleCode position, SInt32 hpos, WEReference we);
void _WEStdDrawTSMHilite(const Rect* r, SInt16 kind, WEReference we);
// Converts between the engine's style and the platform's text style.
void westyletotextstyle(const WEStyle& s, TextStyle* out);
void wetextstyletostyle(const TextStyle& t, WEStyle* out);

// --- hit testing, caret, hilite (wehit.cpp) --------------------------------------------
SInt32 _WECrossDirectionBoundary(SInt32 offset, SInt16 direction, WEReference we);
ScriptCode _WEGetContext(SInt32 offset, SInt8 edge, SInt32* start, SInt32* end, WEReference we);
void _WEGetCaretRect(SInt32 offset, SInt16 direction, Rect* r, WEReference we);
void _WEDrawCaret(SInt32 offset, SInt16 direction, Boolean dual, WEReference we);
void _WEBlinkCaret(WEReference we);
// Draws the caret at selStart again as the last blink drew it (single or dual).
void weredrawcaret(WEReference we);
void _WEHiliteRange(SInt32 start, SInt32 end, WEReference we);

// --- selection and scrolling (weselect.cpp) ----------------------------------------------
Boolean _WEScrollIntoView(SInt32 offset, WEReference we);

// --- run editing (weruns.cpp) -----------------------------------------------------------
[[nodiscard]] OSErr _WENewStyle(const WEStyle* style, SInt32* index, WEReference we);
[[nodiscard]] OSErr _WENewRuler(const WERuler* ruler, SInt32* index, WEReference we);
[[nodiscard]] OSErr _WESetStyleRange(SInt32 start, SInt32 end, UInt32 mode, const WEStyle* style, WEReference we);
// One segment of a style flavor: the style given to [start, end).
struct WEStyleSegment {
    SInt32 start, end;
    WEStyle style;
};
// Styles the segments of a record whose text is one run, in one pass over the
// run table, with the result _WESetStyleRange gives segment by segment. False
// (nothing done) when the record or the segments need that slower way: more
// runs, objects, toggled faces, or segments out of order.
bool wesetstylesegments(const std::vector<WEStyleSegment>& segments, UInt32 mode, WEReference we, OSErr* err);
// Sets the style's font on the parts of [start, end) in the font's script.
[[nodiscard]] OSErr _WESmartSetFont(SInt32 start, SInt32 end, Boolean lookInside, const WEStyle* style, WEReference we);
// Applies the style to the typing style (an empty text takes it at once).
void _WESetNullStyle(UInt32 mode, const WEStyle* style, WEReference we);
[[nodiscard]] OSErr _WESetRulerRange(SInt32 start, SInt32 end, UInt32 mode, const WERuler* ruler, WEReference we);
void _WERemoveStyleRunRange(SInt32 start, SInt32 end, WEReference we);
void _WERemoveParaRunRange(SInt32 start, SInt32 end, WEReference we);
void _WEExtendToParaBoundaries(SInt32* start, SInt32* end, WEReference we);
void _WEExtendToLineBoundaries(SInt32* start, SInt32* end, WEReference we);
void _WEBumpStyleRunStart(SInt32 index, SInt32 delta, WEReference we);
void _WEBumpParaRunStart(SInt32 index, SInt32 delta, WEReference we);
[[nodiscard]] OSErr _WEInsertStyleRun(SInt32 index, SInt32 start, SInt32 styleIndex, WEReference we);
[[nodiscard]] OSErr _WEInsertParaRun(SInt32 index, SInt32 start, SInt32 rulerIndex, WEReference we);
void _WERemoveStyleRun(SInt32 index, WEReference we);
void _WERemoveParaRun(SInt32 index, WEReference we);
void _WEChangeStyleRun(SInt32 index, SInt32 styleIndex, Boolean keepObject, WEReference we);
void _WEChangeParaRun(SInt32 index, SInt32 rulerIndex, WEReference we);

// --- splicing (wesplice.cpp) -------------------------------------------------------------
[[nodiscard]] OSErr _WEInsertText(SInt32 offset, const void* bytes, SInt32 count, WEReference we);
[[nodiscard]] OSErr _WEDeleteRange(SInt32 start, SInt32 end, WEReference we);
[[nodiscard]] OSErr _WERedraw(SInt32 start, SInt32 end, WEReference we);
void _WERemoveLineRange(SInt32 start, SInt32 end, WEReference we);
void _WEBumpLineStart(SInt32 index, SInt32 delta, WEReference we);
void _WEBumpObjectOffsets(SInt32 offset, SInt32 delta, WEReference we);
Boolean _WEIsPunct(SInt32 offset, WEReference we);
// -1: a space is wanted before the pasted text, 1: after it, 0: none.
SInt16 _WEIntelligentPaste(SInt32 start, SInt32 end, WEReference we);
[[nodiscard]] OSErr _WEInsertLine(SInt32 index, const WELine* line, WEReference we);
void _WEBumpOrigin(SInt32 index, SInt32 delta, WEReference we);
void _WEColorizedErase(const Rect* r, WEReference we);

// --- embedded objects (weobjects.cpp) ------------------------------------------------------
// Unlinks the object, frees its data (through its kind's free handler when
// there is one), its properties and the descriptor.
OSErr _WEFreeObject(Handle object);
// Draws the object with the pen on the baseline at its left edge (a frame for
// a kind without handlers) and leaves the pen at its right edge.
OSErr _WEDrawObject(Handle object);
// The last descriptor of the record's chain, past every object.
Handle _WEObjectSentinel(WERec* r);

// --- field object ids (weiota.cpp) ----------------------------------------------------------
// The highest id of the record's field objects ('Iota' and 'iota'; 0 for
// none): kept in the record, so that a new object's id costs nothing however
// many the field holds; read from the chain once when it is not known.
UInt32 _WEHighestObjectId(WERec* r);
// A descriptor was just linked into its record's chain: its id raises the
// kept highest.
void _WENoteObjectId(Handle object);

// --- undo and redo (weundo.cpp) ---------------------------------------------------------
#pragma pack(push, 2)
// One action, in a handle of its own. For a sequence, savedText heads the
// chain of its members, newest first.
struct WEAction {
    Handle next;            // below on its stack, or the next member of a sequence
    SInt16 kind;            // WEActionKind; -1 an open sequence
    UInt16 saveFlags;
    Handle owner;
    SInt32 start;
    SInt32 insertedLength;  // of the range after the change
    SInt32 savedLength;     // of the range before it
    SInt32 savedSelStart;
    SInt32 savedSelEnd;
    Handle savedText;       // text; the object; a sequence's first member
    Handle styleScrap;      // private style scrap; the object's size
    Handle soup;            // objects; the object's baseline
    Handle rulerScrap;      // private ruler scrap
};
static_assert(sizeof(WEAction) == 48);
// Entries of the private scraps (after a 32-bit count).
struct WEPrivateStyle {
    SInt32 offset;
    WEStyle value;
};
static_assert(sizeof(WEPrivateStyle) == 44);
struct WEPrivateRuler {
    SInt32 offset;
    WERuler value;
};
static_assert(sizeof(WEPrivateRuler) == 164);
#pragma pack(pop)
enum : UInt16 {
    weSaveText = 1,
    weSaveStyles = 2,
    weSaveSoup = 4,
    weSaveRulers = 8,
    weSaveObject = 16,
    weSaveAll = 15,
    weSaveRedo = 0x100,
    weSaveSequence = 0x200,
};
OSErr _WEModify(SInt32 start, SInt32 end, SInt32 insertedLength, SInt16 kind, UInt16 saveFlags, WEReference we);
[[nodiscard]] OSErr _WENewAction(SInt32 start, SInt32 end, SInt32 insertedLength, SInt16 kind, UInt16 saveFlags, WEReference we,
                   Handle* out);
void _WEPushAction(Handle action);
[[nodiscard]] OSErr _WEDoAction(Handle action, WEReference we);
Handle _WEDisposeAction(Handle action);
void _WEForgetAction(Handle* stack);
void _WEAdjustUndoRange(SInt32 delta, WEReference we);
SInt16 _WEGetTypingActionKind(WEReference we);
[[nodiscard]] OSErr _WEBuildPrivateStyleScrap(SInt32 start, SInt32 end, Handle* scrap, WEReference we);
[[nodiscard]] OSErr _WEPrependStyleToPrivateStyleScrap(Handle scrap, const WEStyle* style, SInt32 n);
[[nodiscard]] OSErr _WEAppendStyleToPrivateStyleScrap(Handle scrap, const WEStyle* style, SInt32 offset);
[[nodiscard]] OSErr _WEApplyPrivateStyleScrap(SInt32 start, SInt32 end, Handle scrap, WEReference we);
[[nodiscard]] OSErr _WEBuildPrivateRulerScrap(SInt32 start, SInt32 end, Handle* scrap, WEReference we);
[[nodiscard]] OSErr _WEPrependRulerToPrivateRulerScrap(Handle scrap, const WERuler* ruler, SInt32 n);
[[nodiscard]] OSErr _WEAppendRulerToPrivateRulerScrap(Handle scrap, const WERuler* ruler, SInt32 offset);
[[nodiscard]] OSErr _WEApplyPrivateRulerScrap(SInt32 start, SInt32 end, Handle scrap, WEReference we);

// --- descriptor streams (westream.cpp) ---------------------------------------------------
// The writer's state: the output handle (the caller's), the capacity the
// writer has given it, the bytes written, the depth (-1 nothing open) and the
// offsets of the open containers' headers.
struct WEStream {
    Handle h;
    Size capacity;
    Size written;
    SInt32 depth;
    Size offsets[4];
};
// An item of a stream: its data type, the handle, and the offset of its
// data-type word (0: the stream itself).
struct WEDataDesc {
    FourCharCode type;
    Handle h;
    Size offset;
};
OSErr _WEStream_Open(Handle h, WEStream* stream);
[[nodiscard]] OSErr _WEStream_OpenList(WEStream* stream);
[[nodiscard]] OSErr _WEStream_OpenRecord(WEStream* stream, FourCharCode type);
[[nodiscard]] OSErr _WEStream_WriteKeyDesc(WEStream* stream, FourCharCode key, FourCharCode type, const void* data, Size size);
OSErr _WEStream_CloseRecord(WEStream* stream);
OSErr _WEStream_CloseList(WEStream* stream);
[[nodiscard]] OSErr _WEStream_Close(WEStream* stream);
[[nodiscard]] OSErr _WEDataDesc_CountItems(const WEDataDesc* desc, SInt32* count);
[[nodiscard]] OSErr _WEDataDesc_GetNthItem(const WEDataDesc* desc, SInt32 index, FourCharCode* key, WEDataDesc* item);
[[nodiscard]] OSErr _WEDataDesc_GetKeyItem(const WEDataDesc* desc, FourCharCode key, WEDataDesc* item);
// A pointer into the handle to the item's data (null when it overruns).
const UInt8* _WEDataDesc_GetData(const WEDataDesc* desc, Size* size);
[[nodiscard]] OSErr _WEDataDesc_CopyData(const WEDataDesc* desc, Size* size, void* buffer, Size maximum);

// --- style and ruler scraps (wescraps.cpp), font tables (wefonts.cpp) ----------------------
using WEFontFamilyToNameProcPtr = OSErr (*)(SInt16 family, Str255 name);
using WENameToFontFamilyProcPtr = OSErr (*)(ConstStr255Param name, SInt16 stored, SInt16* family);
#pragma pack(push, 2)
struct WEUniqueStyle {
    SInt32 index;
    SInt16 lineHeight;
    SInt16 ascent;
    WEStyle style;
};
static_assert(sizeof(WEUniqueStyle) == 48);
struct WEUniqueRuler {
    SInt32 index;
    WERuler ruler;
};
static_assert(sizeof(WEUniqueRuler) == 164);
#pragma pack(pop)
[[nodiscard]] OSErr _WEGetUniqueStyles(SInt32 start, SInt32 end, Handle h, SInt32* count, WEReference we);
[[nodiscard]] OSErr _WEGetUniqueRulers(SInt32 start, SInt32 end, Handle h, SInt32* count, WEReference we);
[[nodiscard]] OSErr _WEBuildCharFormatScrap(SInt32 start, SInt32 end, Handle h, WEReference we);
[[nodiscard]] OSErr _WEBuildParaFormatScrap(SInt32 start, SInt32 end, Handle h, WEReference we);
// flags: the low byte the objects' stream purpose, 0x100 objects wanted.
[[nodiscard]] OSErr _WEBuildStyleScrap(SInt32 start, SInt32 end, UInt32 flags, Handle h, WEReference we);
[[nodiscard]] OSErr _WEBuildRulerScrap(SInt32 start, SInt32 end, Handle h, WEReference we);
[[nodiscard]] OSErr _WEAddStyleToStream(const WEStyle* style, UInt32 familyToNameHook, WEStream* stream);
[[nodiscard]] OSErr _WEAddRulerToStream(const WERuler* ruler, WEStream* stream);
// The object's key items: 'obj ' (its data as its stream handler gives it for
// the purpose, typed by the flavor), 'objs' its size, 'objb' a baseline not 0.
[[nodiscard]] OSErr _WEAddObjectToStream(SInt16 purpose, Handle object, WEStream* stream);
// A handle of WEStyle (objects: WEObjectDesc handles) / WERuler records.
[[nodiscard]] OSErr _WEParseStyleScrap(Handle scrap, Handle* styleArray, SInt16 allocationFlags, UInt32 nameToFamilyHook);
[[nodiscard]] OSErr _WEParseRulerScrap(Handle scrap, Handle* rulerArray);
void _WEForgetStyleArray(Handle* styleArray);
[[nodiscard]] OSErr _WEMapFontName(ConstStr255Param name, SInt16 fontNumber, UInt32 encoding, UInt32 nameToFamilyHook,
                     SInt16* font);
[[nodiscard]] OSErr _WEBuildFontTableForRange(SInt32 start, SInt32 end, Handle h, UInt32 familyToNameHook, WEReference we);
[[nodiscard]] OSErr _WEFontFamilyToQDFontName(SInt16 family, Str255 name, UInt32 familyToNameHook);
[[nodiscard]] OSErr _WEQDFontNameToFontFamily(ConstStr255Param name, SInt16 fontNumber, UInt32 encoding, UInt32 nameToFamilyHook,
                                SInt16* family);

// --- Unicode conversion (weunicode.cpp) -----------------------------------------------------
ScriptCode _WEFontFamilyToScript(SInt16 family);
// Mac Roman (0) but for Symbol (33), Zapf Dingbats (34) and VT100 (252).
OSErr _WEFontFamilyToTextEncoding(SInt16 family, UInt32* encoding);
OSErr _WETextEncodingToFontFamily(UInt32 encoding, SInt16* family);
// Appends UTF-16 text (host order) to the text handle, each stretch in the
// encoding of its 'WEcf' run's style in the style array (an index the array
// lacks reads as Mac Roman; no runs, all Mac Roman); the run starts of both
// arrays become offsets of the text (either may be null).
[[nodiscard]] OSErr _WEConvertStyledUnicode(const void* unicode, SInt32 byteLength, UInt32 unicodeEncoding, Handle* charRuns,
                              Handle paraRuns, Handle styleArray, Handle textHandle);
// Appends UTF-16 text (host order) to the text handle, each character in
// Mac Roman, else in Symbol, else in Zapf Dingbats (a character both hold
// stays in the run it is in), else "?"; the encoding runs {offset from the
// first byte appended, encoding}, 8 bytes each, replace what encodingRuns
// held. The run starts of paraRuns (may be null) become offsets of the text.
[[nodiscard]] OSErr _WEConvertUnicodeToMultiScriptText(const void* unicode, SInt32 unitCount, Handle textHandle,
                                                       Handle encodingRuns, Handle paraRuns);
// Whether UTF-16 text (host order, after a byte-order mark of either order)
// holds a character that Mac Roman lacks and Symbol or Zapf Dingbats holds:
// its 'TEXT' would turn that into "?", which the text's own runs keep.
bool weunicodeneedsruns(const void* unicode, Size byteLength);
// The converter's fallback: U+FFFC (2 bytes) becomes the object byte 1;
// anything else cannot be mapped (-8754); no room for the byte is -8750.
[[nodiscard]] OSStatus _WEUnicodeToTextFallbackProc(const UniChar* source, std::size_t sourceLength, std::size_t* sourceRead,
                                      UInt8* destination, std::size_t destinationLength,
                                      std::size_t* destinationWritten);
void _WEEndianSwap(const void* source, void* destination, SInt32 unitCount);
void _WEMapCCsMacToUnicode(UniChar* units, SInt32 count);
void _WEMapCCsUnicodeToMac(UniChar* units, SInt32 count);
void _WEBumpRunArray(Handle runs, SInt32 delta);

// --- range flavors (weflavors.cpp), applying flavors (weformat.cpp) ------------------------
SInt32 _WECalcTextEditStyleScrapSize(SInt32 start, SInt32 end, WEReference we);
void _WEFillTextEditStyleScrap(SInt32 start, SInt32 end, UInt8* scrap, WEReference we);
[[nodiscard]] OSErr _WEBuildSTXT(SInt32 start, SInt32 end, Handle h, WEReference we);
[[nodiscard]] OSErr _WEBuildSoup(SInt32 start, SInt32 end, SInt16 purpose, Handle h, WEReference we);
// The soup of a typing action as keys delete around it: an object deleted in
// front of the kept range goes first (streamed for an internal copy) and the
// kept entries move by the n characters put in front; one deleted after it
// is appended at the offset. Without an object only the entries move.
[[nodiscard]] OSErr _WEPrependObjectToSoup(Handle soup, Handle object, SInt32 n);
[[nodiscard]] OSErr _WEAppendObjectToSoup(Handle soup, Handle object, SInt16 purpose, SInt32 offset);
[[nodiscard]] OSErr _WEApplyCharacterFormatting(SInt32 start, SInt32 end, Handle runs, Handle styles, WEReference we);
[[nodiscard]] OSErr _WEApplyParagraphFormatting(SInt32 start, SInt32 end, Handle runs, Handle rulers, WEReference we);
[[nodiscard]] OSErr _WEApplyTextEditStyleScrap(SInt32 start, SInt32 end, Handle scrap, WEReference we);
[[nodiscard]] OSErr _WEApplySoup(SInt32 start, Handle soup, WEReference we);
// Gives each encoding run {offset, encoding} whose encoding differs from that
// of the font at start the family of its encoding.
[[nodiscard]] OSErr _WEApplyEncodingScrap(SInt32 start, SInt32 end, Handle runs, WEReference we);

// --- clicks and drags (weclick.cpp, wedrag.cpp) -------------------------------------------
// The hit of a point of the port; in script text a point left of a line's
// indentation hits as if just after it.
SInt32 _WEHitWithIndentation(Point p, SInt8* edge, WEReference we);
// 128: the mouse did not move, no drag.
[[nodiscard]] OSErr _WEDrag(Point hitPoint, UInt16 modifiers, UInt32 clickTime, WEReference we);
// The selection's hilite region in global coordinates and, when its area is
// within the translucent-drag limit, an image of it (0 otherwise).
[[nodiscard]] OSErr _WEMakeDragImage(GWorldPtr* offscreen, RgnHandle* region, WEReference we);
// A new region: the one-pixel outline of region.
[[nodiscard]] OSErr _WEOutlineRgn(RgnHandle region, RgnHandle* outline);
// The drag's send procedure: the item is the sending record.
[[nodiscard]] OSErr _WESendFlavor(FlavorType flavor, void* refcon, DragItemRef item, DragRef drag);
[[nodiscard]] OSErr _WEReceiveDragItem(DragRef drag, DragItemRef item, SInt32 offset, WEReference we);
// Tests for a flavor (h null) or fetches it into h; the translation hook
// answers for a flavor the item lacks.
[[nodiscard]] OSErr _WEGetFlavor(DragRef drag, DragItemRef item, FlavorType flavor, Handle h, SInt32 offset, WEReference we);
[[nodiscard]] OSErr _WEExtractFlavor(DragRef drag, DragItemRef item, FlavorType flavor, SInt16 options, Handle* h, SInt32 offset,
                       WEReference we);
// Whether the key was down at the drag's mouse-down or mouse-up.
Boolean _WEIsOptionDrag(DragRef drag);
Boolean _WEIsShiftDrag(DragRef drag);
Boolean _WEIsControlDrag(DragRef drag);
Boolean _WEIsCommandDrag(DragRef drag);
// True when the drag's first item came from this record.
Boolean _WEIsOwnDrag(DragRef drag, WEReference we);
// Moves or blinks the drop caret; -1 hides it.
void _WEUpdateDragCaret(SInt32 offset, WEReference we);

// --- keys (wekeys.cpp) ---------------------------------------------------------------------
SInt32 _WEArrowOffset(SInt16 action, SInt32 offset, WEReference we);
void _WEDoArrowKey(SInt16 key, UInt16 modifiers, WEReference we);
[[nodiscard]] OSErr _WETypeChar(UInt8 c, WEReference we);
[[nodiscard]] OSErr _WEBackspace(WEReference we);
[[nodiscard]] OSErr _WEForwardDelete(WEReference we);

// --- the scrap (weclipboard.cpp) ----------------------------------------------------------
// The styled flavors a paste or a drop looks for, from row 0: {flavor, next
// row when found, next row when missing}, ended by flavor 0.
struct WEPasteLookup {
    FourCharCode flavor;
    int found, missing;
};
extern const WEPasteLookup _wePasteLookupTable[];
[[nodiscard]] OSErr _WEGetScrapHandle(FourCharCode flavor, SInt16 options, Handle* out);
Boolean _WEHasScrapFlavor(FourCharCode flavor);
[[nodiscard]] OSErr _WEPutScrapHandle(FourCharCode flavor, Handle h);

// --- attributes (weattributes.cpp) --------------------------------------------------------
// The table size of an attribute tag (0 variable, or absent).
Size _WEGetAttributeSize(FourCharCode tag);
// The locale of a language text of length bytes: none for an empty text,
// -9471 for 32 bytes or more, -50 (paramErr) for a text the platform does
// not know as a locale.
[[nodiscard]] OSErr _WESetLanguage(const char* text, Size length, UInt32* locale);
// The text of a locale, NUL-terminated, into a buffer of bufferSize bytes:
// empty for none; -9471 for a zero-size buffer or one not larger than the text.
[[nodiscard]] OSErr _WEGetLanguage(UInt32 locale, char* buffer, Size bufferSize);

// --- checks ------------------------------------------------------------------------------
// True when the record keeps every invariant of its tables; otherwise why
// tells which one failed.
bool wecheckinvariants(WEReference we, std::string* why);
