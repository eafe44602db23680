// The styled text engine: records, layout, drawing, hit testing, selection,
// scrolling and the splicing of text and runs. Every routine takes the
// record last; results are 16-bit codes (0 success, negative errors).
#pragma once

#include "platform/cfstring.h"
#include "platform/drag.h"
#include "platform/mactypes.h"
#include "platform/quickdraw.h"
#include "platform/textedit.h"
#include "state/werec.h"

// The style run at an offset (what callers outside the engine read).
struct WERunInfo {
    SInt32 runStart;
    SInt32 runEnd;
    SInt16 runHeight;
    SInt16 runAscent;
    TextStyle runStyle;
    Handle runObject;
};

// The extended description of a style run.
struct WERunAttributes {
    SInt32 runStart;
    SInt32 runEnd;
    SInt16 runHeight;
    SInt16 runAscent;
    WEStyle runAttrs;
};

struct WEParaInfo {
    SInt32 paraStart;
    SInt32 paraEnd;
    WERuler paraRuler;
};

enum : SInt16 { weBitToggle = -2, weBitTest = -1, weBitClear = 0, weBitSet = 1 };

// --- records (werecord.cpp) ----------------------------------------------------
// A new empty record whose default style is the current port's text style
// and fore colour.
[[nodiscard]] OSErr WENew(const LongRect* destRect, const LongRect* viewRect, UInt32 features, WEReference* we);
void WEDispose(WEReference we);
// The record adopts the handle as its whole text: one style run and one
// paragraph run; lay it out with WECalText afterwards. memFullErr, with the
// record as it was and the handle still the caller's, when its tables cannot
// be sized for it.
[[nodiscard]] OSErr WEUseText(Handle text, WEReference we);
SInt32 WEVersion();
// The file name of the numbered image written with rich text ("picture7.tiff");
// the buffer holds at least 32 bytes.
void maketiffname(char* buffer, unsigned long number);
[[nodiscard]] OSErr WEGetInfo(OSType selector, void* info, WEReference we);
OSErr WESetInfo(OSType selector, const void* info, WEReference we);
// action -1 tests, 0 clears, 1 sets, -2 toggles; answers the previous state.
SInt16 WEFeatureFlag(SInt16 feature, SInt16 action, WEReference we);
[[nodiscard]] OSErr WEGetUserInfo(FourCharCode tag, SInt32* value, WEReference we);
[[nodiscard]] OSErr WESetUserInfo(FourCharCode tag, SInt32 value, WEReference we);
OSErr WERemoveUserInfo(FourCharCode tag, WEReference we);
[[nodiscard]] OSErr WESetProperty(OSType creator, OSType tag, Size size, const void* value, WEReference we);
// Copies the property into value, a buffer of size bytes; its size comes
// back through actualSize when that is not null. -5751 when the record has
// no property of that name; paramErr, with nothing written to value, when
// the buffer is too small for it (its size still comes back). A null value
// only reports the size.
[[nodiscard]] OSErr WEGetProperty(OSType creator, OSType tag, Size size, Size* actualSize,
                                  void* value, WEReference we);
OSErr WERemoveProperty(OSType creator, OSType tag, WEReference we);
// The properties of one creator, flattened and appended to out: for each,
// in the record's order, its tag and size (32 bits each, big-endian) and its
// bytes; nothing for none. memFullErr when out cannot grow.
[[nodiscard]] OSErr wecopyproperties(OSType creator, Handle out, WEReference we);
// Sets the properties of such a flattened list under the creator; paramErr,
// and none set, when the list does not hold whole items to its end.
[[nodiscard]] OSErr wesetproperties(OSType creator, const UInt8* flat, Size size, WEReference we);
SInt32 WEGetModCount(WEReference we);
void WEResetModCount(WEReference we);
SInt32 WEGetReference(WEReference we);
void WESetReference(SInt32 reference, WEReference we);
GrafPtr WEGetPort(WEReference we);
void WESetPort(GrafPtr port, WEReference we);
// Mainly for tests: the number of records alive.
SInt32 wecount();

// --- long coordinates ----------------------------------------------------------
void WEPointToLongPoint(Point p, LongPoint* lp);
void WESetLongRect(LongRect* r, SInt32 left, SInt32 top, SInt32 right, SInt32 bottom);
void WERectToLongRect(const Rect* rect, LongRect* longRect);
void WELongRectToRect(const LongRect* longRect, Rect* rect);
void WELongPointToPoint(const LongPoint* lp, Point* p);
void WEOffsetLongRect(LongRect* rect, SInt32 h, SInt32 v);
void WEInsetLongRect(LongRect* rect, SInt32 h, SInt32 v);
Boolean WELongPointInLongRect(const LongPoint* p, const LongRect* r);

// --- tables and accessors (wetables.cpp) ------------------------------------------
Handle WEGetText(WEReference we);
SInt32 WEGetTextLength(WEReference we);
SInt16 WEGetChar(SInt32 offset, WEReference we);
SInt32 WECountLines(WEReference we);
SInt32 WECountRuns(WEReference we);
SInt32 WECountParaRuns(WEReference we);
SInt32 WEOffsetToLine(SInt32 offset, WEReference we);
SInt32 WEOffsetToRun(SInt32 offset, WEReference we);
SInt32 WEOffsetToParaRun(SInt32 offset, WEReference we);
// Start of the line and start of the next one.
void WEGetLineRange(SInt32 index, SInt32* start, SInt32* end, WEReference we);
void WEGetRunRange(SInt32 index, SInt32* start, SInt32* end, WEReference we);
void WEGetParaRunRange(SInt32 index, SInt32* start, SInt32* end, WEReference we);
// offset -1: the selection's start.
void WEGetRunInfo(SInt32 offset, WERunInfo* info, WEReference we);
void WEGetIndRunInfo(SInt32 index, WERunInfo* info, WEReference we);
void WEGetParaInfo(SInt32 offset, WEParaInfo* info, WEReference we);
void WEGetIndParaInfo(SInt32 index, WEParaInfo* info, WEReference we);
Boolean WEGetRunDirection(SInt32 offset, WEReference we);
SInt8 WEGetAlignment(WEReference we);
SInt8 WEGetDirection(WEReference we);
SInt32 WEGetHeight(SInt32 startLine, SInt32 endLine, WEReference we);
void WEGetSelection(SInt32* selStart, SInt32* selEnd, WEReference we);
void WEGetViewRect(LongRect* rect, WEReference we);
void WESetViewRect(const LongRect* rect, WEReference we);
void WEGetDestRect(LongRect* rect, WEReference we);
void WESetDestRect(const LongRect* rect, WEReference we);
// The view region: a copy of the record's region (the caller disposes).
RgnHandle WEGetViewRgn(WEReference we);
void WESetViewRgn(RgnHandle region, WEReference we);
// Sets the indent level of a line; answers its previous level.
SInt16 _WESetLineIndentLevel(SInt32 index, SInt16 level, WEReference we);

// --- layout (welayout.cpp) -----------------------------------------------------------
[[nodiscard]] OSErr WECalText(WEReference we);
OSErr WEInstallCrOnlyHook(WEReference we);
OSErr WERemoveCrOnlyHook(WEReference we);
Boolean WEIsCrOnly(WEReference we);
[[nodiscard]] OSErr WESetAlignment(SInt8 alignment, WEReference we);
[[nodiscard]] OSErr WESetDirection(SInt8 direction, WEReference we);

// --- styles (wedraw.cpp) ------------------------------------------------------------
// The style common to the selection (the typing style for an empty one);
// mode comes back with the attributes that are continuous.
Boolean WEContinuousStyle(UInt16* mode, TextStyle* style, WEReference we);
Boolean WEContinuousRuler(UInt32* mode, WERuler* ruler, WEReference we);
// The typing style: true when one is set.
Boolean WEGetTypingStyle(TextStyle* style, WEReference we);

// --- run editing (weruns.cpp) -------------------------------------------------------
// Sets the attributes of mode on the selection with undo, or on the typing
// style when the selection is empty, and redraws; a mono-styled record is
// restyled whole without undo. Mode 0x80 sets the font only on text of the
// font's script, 0x100 also inside runs of other scripts. -9476 read-only.
[[nodiscard]] OSErr WESetStyle(UInt32 mode, const TextStyle* style, WEReference we);
[[nodiscard]] OSErr WESetRuler(UInt32 mode, const WERuler* ruler, WEReference we);

// --- hit testing, caret, selection, update, scrolling (weselect.cpp) ------------------
SInt32 WEGetOffset(const LongPoint* point, SInt8* edge, WEReference we);
void WEGetPoint(SInt32 offset, SInt16 direction, LongPoint* point, SInt16* lineHeight, WEReference we);
void WEFindLine(SInt32 offset, SInt8 edge, SInt32* lineStart, SInt32* lineEnd, WEReference we);
void WEFindParagraph(SInt32 offset, SInt8 edge, SInt32* paraStart, SInt32* paraEnd, WEReference we);
void WEFindWord(SInt32 offset, SInt8 edge, SInt32* wordStart, SInt32* wordEnd, WEReference we);
RgnHandle WEGetHiliteRgn(SInt32 rangeStart, SInt32 rangeEnd, WEReference we);
void WEIdle(UInt32* maxSleep, WEReference we);
Boolean WEIsActive(WEReference we);
void WESetSelection(SInt32 selStart, SInt32 selEnd, WEReference we);
void WEActivate(WEReference we);
void WEDeactivate(WEReference we);
// Redraws the record inside its view, and inside updateRgn when not null.
void WEUpdate(RgnHandle updateRgn, WEReference we);
void WEScroll(SInt32 hOffset, SInt32 vOffset, WEReference we);
void WEPinScroll(SInt32 hOffset, SInt32 vOffset, WEReference we);
Boolean WESelView(WEReference we);
// The standard erase hook: erases the rectangle, widened to the view's
// width, in white. An erase hook of the record's owner may erase through it.
void _WEStdErase(const Rect* r, WEReference we);
// An erase hook that erases nothing (text drawn over what is there).
void _WEDontErase(const Rect* r, WEReference we);
// True when the mouse (global) is over the record's visible view; sets the
// text cursor (the arrow over a draggable selection) and narrows mouseRgn to
// where it stays valid.
Boolean WEAdjustCursor(Point mouse, RgnHandle mouseRgn, WEReference we);
// Character type and byte type of the character at an offset (0 and single
// byte outside the text).
SInt16 WECharType(SInt32 offset, WEReference we);
SInt16 WECharByte(SInt32 offset, WEReference we);
// The coloured erase: erases in the port's background colour.
OSErr WEInstallEraseHook(WEReference we);
OSErr WERemoveEraseHook(WEReference we);
// Widens a range by one space next to it when it is a whole word (smart cut).
void _WEIntelligentCut(SInt32* start, SInt32* end, WEReference we);
// Invalidates the record's view region in its window so that it is redrawn.
void _WEInvalidateView(WEReference we);

// --- undo and redo (weundo.cpp) ---------------------------------------------------------
// Action kinds (WEActionKind); -1 an open sequence.
enum : SInt16 {
    weAKNone = 0,
    weAKUnspecified = 1,  // insert
    weAKTyping = 2,
    weAKCut = 3,
    weAKPaste = 4,
    weAKClear = 5,
    weAKDrag = 6,
    weAKSetStyle = 7,
    weAKSetRuler = 8,
    weAKBackspace = 9,
    weAKFwdDelete = 10,
    weAKCaseChange = 11,
    weAKObjectChange = 12,
};
constexpr OSErr weActionOpenErr = -603;
// Undo the top undo action (with single-level undo and nothing to undo, the
// top redo action); -603 while a sequence is open, -10015 with nothing to do.
[[nodiscard]] OSErr WEUndo(WEReference we);
[[nodiscard]] OSErr WERedo(WEReference we);
// A sequence of changes that undoes as one; -603 when one is open already.
[[nodiscard]] OSErr WEBeginAction(WEReference we);
// Closes the open sequence with its kind (-603 none open, -50 a kind below 1).
OSErr WEEndAction(SInt16 kind, WEReference we);
void WEClearUndo(WEReference we);
// The kind of what undo would do now; the flag tells a redo.
SInt16 WEGetUndoInfo(Boolean* redoFlag, WEReference we);
// The kind of the index-th action of the undo stack (index >= 1) or the
// redo stack (index <= -1); 0 beyond.
SInt16 WEGetIndUndoInfo(SInt32 index, WEReference we);
Boolean WEIsTyping(WEReference we);

// --- clicks (weclick.cpp) -----------------------------------------------------------------
// A mouse-down at a point of the port: caret, word (double click) or
// paragraph (triple click), shift extends; tracks while the button is held.
// A click that an embedded object's handler takes leaves the selection, and
// a second click on that object within the double-click time reaches its
// handler as a double click.
void WEClick(Point hitPoint, UInt16 modifiers, UInt32 clickTime, WEReference we);
UInt16 WEGetClickCount(WEReference we);

// --- drag and drop (wedrag.cpp) ------------------------------------------------------------
// A tracking handler's work for a record: decides at entry whether the drag
// can be taken, then blinks a drop caret at the pointer and scrolls when it
// stays outside the view. Always 0.
OSErr WETrackDrag(DragTrackingMessage message, DragRef drag, WEReference we);
// True when the record is not read-only and every item carries text.
Boolean WECanAcceptDrag(DragRef drag, WEReference we);
// Inserts the dropped items at the pointer as one undoable step; a drag of
// the record's own selection moves it unless the option key was down.
// -1852 a drag it cannot take, -1857 a drop outside the view or onto the
// dragged selection.
[[nodiscard]] OSErr WEReceiveDrag(DragRef drag, WEReference we);
Boolean WEDraggedToTrash(DragRef drag);
// Confirms a running inline input before another edit.
void WEStopInlineSession(WEReference we);

// --- case and soup (wecase.cpp) -----------------------------------------------------------
// Upper case (which not 0) or lower case of the selection, in place, undoable.
[[nodiscard]] OSErr WEChangeCase(SInt16 which, WEReference we);
// Lays an object soup at the selection start (no undo).
[[nodiscard]] OSErr WEUseSoup(Handle soup, WEReference we);

// --- keys (wekeys.cpp) -----------------------------------------------------------------
// One key: arrows 28-31 move the selection (modifiers 0x100 command, 0x200
// shift, 0x800 option), 8 backspace, 127 forward delete, any other is typed.
// Runs of keys of one kind grow one undo action. A read-only record ignores
// all but the arrows (result 0).
[[nodiscard]] OSErr WEKey(SInt16 key, UInt16 modifiers, WEReference we);

// --- the scrap (weclipboard.cpp) -------------------------------------------------------------
// Puts the selection on the scrap as 'TEXT', 'styl', 'FISH', 'WEpf', 'WEru',
// 'WEcf', 'WEst', 'SOUP' ('TEXT' alone when mono-styled); -10013 when empty.
[[nodiscard]] OSErr WECopy(WEReference we);
[[nodiscard]] OSErr WECut(WEReference we);
// Pastes the richest text flavor of the scrap over the selection; -102 when
// it holds none, -9476 when read-only.
[[nodiscard]] OSErr WEPaste(WEReference we);
Boolean WECanPaste(WEReference we);
// The next paste looks for 'utxt' before 'TEXT'.
void WESetPreferUTXTFlag(SInt16 flag);
// Pastes 'TEXT' as script text, without the indentation of its lines (unless
// the caret is inside a quoted string); -102 without 'TEXT'.
[[nodiscard]] OSErr WEPasteTextMinusIndenting(WEReference we);
// 1 when an odd number of double quotes is in the first limit bytes.
SInt16 inquote(Handle text, SInt32 limit);

// --- font tables (wefonts.cpp) -----------------------------------------------------------
// The 'FISH' table of the fonts the text uses (hook: a family-to-name
// procedure reference, 0 for the record's own).
[[nodiscard]] OSErr WEBuildFontTable(Handle table, UInt32 familyToNameHook, WEReference we);
// Maps each entry's name to the local family number (its second number);
// changed (may be null) tells whether any number differs.
[[nodiscard]] OSErr WEUpdateFontTable(Handle table, UInt32 nameToFamilyHook, Boolean* changed);
// Renumbers the fonts of a 'styl' scrap by an updated table; always 0.
[[nodiscard]] OSErr WEUpdateStyleScrap(Handle scrap, Handle table);

// --- putting and flavors (weput.cpp, weflavors.cpp) -----------------------------------
// Replaces [start, end) by the text (encoding 0xFFF: the record's bytes;
// 0x100: UTF-16) and its flavors ('WEcf' with 'WEst', 'WEpf' with 'WEru',
// 'styl' with 'FISH', 'SOUP') as one undoable step. Options: 1 smart space,
// 2 join typing, 0x200 a byte-order mark may lead the UTF-16 text,
// wePutParagraphs 'WEpf' with 'WEru' apply also to a record that allows no
// objects (a field's own stored paragraph formats; a paste leaves it off,
// so that text pasted into such a record takes no paragraph formats).
constexpr UInt32 wePutParagraphs = 0x400;
[[nodiscard]] OSErr WEPut(SInt32 start, SInt32 end, const void* text, SInt32 length, UInt32 encoding, UInt32 options,
            SInt32 flavorCount, const FourCharCode* flavorTypes, const Handle* flavorHandles, WEReference we);
// WEPut over the selection with 'styl' and 'SOUP' (either may be null), and
// 'WEpf' and 'WEru'; smart space by the feature; -9476 when read-only.
[[nodiscard]] OSErr WEInsert(const void* text, SInt32 length, Handle styl, Handle soup, WEReference we);
[[nodiscard]] OSErr WEInsertFormattedText(const void* text, SInt32 length, Handle styl, Handle soup, Handle paraFormat,
                            Handle rulers, WEReference we);
// Replaces the selection by one embedded object of the kind, as one undoable
// insertion, and puts the caret after it; size {height, width} 0, 0 keeps
// the size the kind's new handler gives. On success the object owns data;
// -9476 when read-only.
[[nodiscard]] OSErr WEInsertObject(FlavorType kind, Handle data, Point size, WEReference we);
// Deletes the selection.
[[nodiscard]] OSErr WEDelete(WEReference we);
// One flavor of the range into the handle ('TEXT', 'styl', 'STXT', 'SOUP',
// 'FISH', 'WEst', 'WEcf', 'WEru', 'WEpf', 'utxt', 'UTF8', 'RTF '); -1852 for another.
// flags: the low byte the objects' purpose, 0x100 objects in 'WEst'.
[[nodiscard]] OSErr WEStreamRange(SInt32 start, SInt32 end, FourCharCode flavor, UInt32 options, Handle out, WEReference we);
// Fills the handles that are not null with the range's 'TEXT', 'styl', 'SOUP'.
[[nodiscard]] OSErr WECopyRange(SInt32 start, SInt32 end, Handle text, Handle styles, Handle soup, WEReference we);
// Applies a 'styl' scrap over the selection (no undo).
[[nodiscard]] OSErr WEUseStyleScrap(Handle scrap, WEReference we);
// The range as UTF-16 in host order (format 0: a return is U+2029, the object
// byte U+FFFC) or UTF-8 (format 2), each byte read in its run's encoding.
// With both charRuns and paraRuns ('WEcf' and 'WEpf' of the range) their
// offsets become byte offsets of the output. Options: 0x200 a byte-order
// mark first, 0x400 every UTF-16 unit swapped.
[[nodiscard]] OSErr WEGetTextRangeAsUnicode(SInt32 start, SInt32 end, Handle unicode, Handle charRuns, Handle paraRuns,
                              UInt32 variant, SInt16 format, UInt32 options, WEReference we);
// WEPut of the string's UTF-16 text.
[[nodiscard]] OSErr WEPutCFString(SInt32 start, SInt32 end, CFStringRef string, UInt32 options, WEReference we);
// Text encodings other than Mac Roman (0) that fonts give.
enum : UInt32 { weSymbolEncoding = 33, weDingbatsEncoding = 34, weVT100Encoding = 252 };
// --- attributes (weattributes.cpp) ---------------------------------------------------------
// Values by four-character tag at an offset (-1 the selection start, -2 the
// typing style); -50 unknown tag, -9471 wrong size.
[[nodiscard]] OSErr WEGetAttributes(SInt32 offset, SInt32 count, const FourCharCode* tags, void* const* values, const Size* sizes,
                      WEReference we);
[[nodiscard]] OSErr WEGetOneAttribute(SInt32 offset, FourCharCode tag, void* value, Size size, WEReference we);
// Sets values over a range with undo and redraw; -9470 read-only tag, -9472
// a field named twice, -9466 a value not in its list.
[[nodiscard]] OSErr WESetAttributes(SInt32 start, SInt32 end, SInt32 count, const FourCharCode* tags, const void* const* values,
                      const Size* sizes, WEReference we);
[[nodiscard]] OSErr WESetOneAttribute(SInt32 start, SInt32 end, FourCharCode tag, const void* value, Size size, WEReference we);
// Which candidates occur over the range, and whether the value is one.
[[nodiscard]] OSErr WEMatchAttributes(SInt32 start, SInt32 end, FourCharCode tag, Size size, SInt32 candidateCount,
                        const void* candidates, Boolean* matches, Boolean* continuous, WEReference we);
// --- tabs (wetabs.cpp) -----------------------------------------------------------------------
// Installs the tab hooks (a field that does not wrap keeps return-only
// breaks), marks the record with property ('ZIZI', 'tabs') and sets its tab
// width ('tbsz') to tabWidth, or to the global tabSize for 0; while pasting
// the width is left alone. Stops at the first error.
[[nodiscard]] OSErr WEInstallTabHooks(WEReference we, SInt16 tabWidth);
// The standard hooks come back; the width and the mark go.
OSErr WERemoveTabHooks(WEReference we);
Boolean WEIsTabHooks(WEReference we);
// 'tbsz', or 36 for a record without one.
SInt32 WEGetTabSize(WEReference we);
// Stores the width (the global tabSize for 0); nothing while pasting.
[[nodiscard]] OSErr WESetTabSize(SInt32 width, WEReference we);
// Every live text record of the open windows' fields takes the global tabSize
// (nothing while pasting).
void resetglobaltabs();
Boolean parsingRTF();
void setParsingRTF(Boolean flag);
