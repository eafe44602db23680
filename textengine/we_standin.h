// Stand-in: the styled text engine replaces this header and its .cpp.
//
// The styled-text record of a field, reduced to what storage, putting, chunks,
// text search and indentation call: plain text with its style runs, the
// selection, feature flags, user information, properties, rectangles and the
// line list. Nothing is laid out or drawn. Its own flavors: 'styl' is the
// style scrap; 'WEcf' holds the style runs as 32-bit words (six per run:
// start, font, face << 16 | size, red << 16 | green, blue, height << 16 |
// ascent); 'WEpf' holds the alignment and a zero word; 'WEst' and 'WEru' are
// empty streams.
#pragma once

#include "platform/mactypes.h"
#include "platform/quickdraw.h"
#include "platform/textedit.h"
#include "textengine/werec.h"

// The style run at an offset.
struct WERunInfo {
    SInt32 runStart;
    SInt32 runEnd;
    SInt16 runHeight;
    SInt16 runAscent;
    TextStyle runStyle;
};

// Features (WEFeatureFlag).
enum : SInt16 {
    weFAutoScroll = 0,
    weFOutlineHilite = 2,
    weFReadOnly = 5,
    weFUndo = 6,
    weFIntCutAndPaste = 7,
    weFInhibitRecal = 9,
    weFDragAndDrop = 10,
    weFInhibitRedraw = 12,
    weFMonoStyled = 13,
    weFMultipleUndo = 14,
    weFAutoIndent = 20,
};
enum : SInt16 { weBitTest = -1, weBitClear = 0, weBitSet = 1 };

// Alignments (the same codes as a field text's tail).
enum : SInt8 { weFlushLeft = -2, weFlushRight = -1, weFlushDefault = 0, weCenter = 1, weJustify = 2 };

// What WESetStyle and WEContinuousStyle touch.
enum : UInt16 { weDoFont = 0x0001, weDoFace = 0x0002, weDoSize = 0x0004, weDoColor = 0x0008 };
constexpr UInt16 weDoAll = weDoFont | weDoFace | weDoSize | weDoColor;

// The engine's error when a user-information tag is not set.
constexpr OSErr weUndefinedSelectorErr = -50;

// --- records -----------------------------------------------------------------
// A new empty record whose default style is the current port's text style
// and fore colour (the system font at 12 points without a port).
OSErr WENew(const LongRect* destRect, const LongRect* viewRect, UInt32 features, WEReference* we);
void WEDispose(WEReference we);
// Mainly for tests: the number of records alive.
SInt32 westandincount();

// --- text ----------------------------------------------------------------------
// The record's own text handle (the engine's; do not dispose).
Handle WEGetText(WEReference we);
SInt32 WEGetTextLength(WEReference we);
// The record adopts the handle as its whole text; the style becomes one run.
OSErr WEUseText(Handle text, WEReference we);
// Applies a 'styl' scrap over the text from offset 0.
OSErr WEUseStyleScrap(Handle scrap, WEReference we);
void WECalText(WEReference we);
// Replaces [start, end) by the text; the flavors ('styl', 'WEcf') give its
// styles, else it takes the typing style or that of the character before.
// The insertion point goes to the end of the new text.
OSErr WEPut(SInt32 start, SInt32 end, const void* text, SInt32 length, UInt32 encoding, UInt32 options,
            SInt32 flavorCount, const FourCharCode* flavorTypes, const Handle* flavorHandles, WEReference we);
// Deletes the selection.
OSErr WEDelete(WEReference we);
// One flavor of the range into the handle ('TEXT', 'styl', 'WEcf', 'WEst',
// 'WEpf', 'WEru'); -50 for another flavor.
OSErr WEStreamRange(SInt32 start, SInt32 end, FourCharCode flavor, UInt32 options, Handle out, WEReference we);
// Fills the handles that are not null with the range's text and 'styl' scrap.
OSErr WECopyRange(SInt32 start, SInt32 end, Handle text, Handle styles, Handle soup, WEReference we);

// --- selection -------------------------------------------------------------------
void WEGetSelection(SInt32* selStart, SInt32* selEnd, WEReference we);
void WESetSelection(SInt32 selStart, SInt32 selEnd, WEReference we);

// --- styles ------------------------------------------------------------------------
void WEGetRunInfo(SInt32 offset, WERunInfo* info, WEReference we);
// The number of style runs of the whole text (at least 1).
SInt32 WECountRuns(WEReference we);
// The style common to the selection (the typing style for an empty one);
// mode comes back with the attributes that are continuous.
Boolean WEContinuousStyle(UInt16* mode, TextStyle* style, WEReference we);
// Sets the attributes of mode on the selection, or on the typing style when
// the selection is empty.
void WESetStyle(UInt16 mode, const TextStyle* style, WEReference we);
// The typing style: true when one is set.
Boolean WEGetTypingStyle(TextStyle* style, WEReference we);
void WESetAlignment(SInt8 alignment, WEReference we);
SInt8 WEGetAlignment(WEReference we);
// 'pjst' gives the alignment as 'left', 'cent', 'rght', 'full' or 'deft'.
OSErr WEGetOneAttribute(SInt32 offset, FourCharCode tag, void* value, Size size, WEReference we);

// --- settings ------------------------------------------------------------------------
// action -1 tests, 0 clears, 1 sets; answers the previous state.
SInt16 WEFeatureFlag(SInt16 feature, SInt16 action, WEReference we);
OSErr WEGetUserInfo(FourCharCode tag, SInt32* value, WEReference we);
OSErr WESetUserInfo(FourCharCode tag, SInt32 value, WEReference we);
OSErr WESetProperty(OSType creator, OSType tag, Size size, const void* value, WEReference we);
// Copies at most *size bytes; *size becomes the property's size. -50 when unset.
OSErr WEGetProperty(OSType creator, OSType tag, Size* size, void* value, WEReference we);
SInt32 WEGetModCount(WEReference we);
void WEResetModCount(WEReference we);
SInt32 WEGetReference(WEReference we);
void WESetReference(SInt32 reference, WEReference we);
GrafPtr WEGetPort(WEReference we);
void WESetPort(GrafPtr port, WEReference we);

// --- rectangles ------------------------------------------------------------------------
void WEGetViewRect(LongRect* rect, WEReference we);
void WESetViewRect(const LongRect* rect, WEReference we);
void WEGetDestRect(LongRect* rect, WEReference we);
void WESetDestRect(const LongRect* rect, WEReference we);
void WERectToLongRect(const Rect* rect, LongRect* longRect);
void WELongRectToRect(const LongRect* longRect, Rect* rect);
void WEOffsetLongRect(LongRect* rect, SInt32 h, SInt32 v);
// The view region: a copy of the record's region handle (the caller disposes).
RgnHandle WEGetViewRgn(WEReference we);
void WESetViewRgn(RgnHandle region, WEReference we);

// --- lines -----------------------------------------------------------------------------
void WEUpdate(Handle updateRgn, WEReference we);
SInt32 WECountLines(WEReference we);
// Start of the line and start of the next one.
void WEGetLineRange(SInt32 index, SInt32* start, SInt32* end, WEReference we);
// Sets the indent level of a line; answers its previous level.
SInt16 _WESetLineIndentLevel(SInt32 index, SInt16 level, WEReference we);
// Invalidates the record's view region in its window so that it is redrawn.
void _WEInvalidateView(WEReference we);

// --- fonts by name -----------------------------------------------------------------------
// The 'FISH' font table of the fonts the text uses: a 16-byte header {0, 0,
// count, 0}, count entries {i16 font, i16 local font, u32 name offset, u32
// name length, 0}, then the names; offsets count from the table's start.
OSErr WEBuildFontTable(Handle table, SInt32 unused, WEReference we);
// Looks up each name of the table and stores the local number in its entry;
// changed is set when any number differs.
OSErr WEUpdateFontTable(Handle table, SInt32 unused, Boolean* changed);
// Renumbers the runs of a 'styl' scrap through the table.
OSErr WEUpdateStyleScrap(Handle scrap, Handle table);

// --- hooks and embedded objects: nothing to install in this record ----------------
void WEInstallTabHooks(WEReference we, SInt16 setting);
void InstallPictureObject(WEReference we);
void InstallTIFFObject(WEReference we);
void InstallHyperlinkObjects(WEReference we);
void InstallIotaObject(WEReference we);
// Makes a record active (its selection drawn active) or inactive.
void WEActivate(WEReference we);
void WEDeactivate(WEReference we);
