// TextEdit of the desktop layer: small editable text records of one font,
// size and face (the message box, dialog edit items, the password record,
// prompt line counting, paint text). A record keeps its text in a handle,
// breaks it into lines (wrapping at its destination rectangle's width, or
// at returns only), draws into its port within its view rectangle, and
// handles keys, clicks (shift extension, double-click words, dragging), the
// blinking caret, the selection, and cut, copy and paste through its own
// text scrap.
//
// A record is a TEHandle: a handle of the Memory Manager naming the record,
// so a disposed record's id never names another (the handle's generation).
// Every call given an unknown or disposed record does nothing.
//
// The record notices a text changed behind its back (another holder of the
// text handle writing into it: the handle's change count moved) and lays the
// text out again before its next use, pinning the selection to the text.
#pragma once

#include "platform/mactypes.h"
#include "platform/quickdraw.h"  // Style
#include "platform/refs.h"
#include "platform/textlayout.h"

#include <span>
#include <vector>

// A simple text-editing record (TEHandle) and an inline-input document
// (TSMDocumentID) are declared in platform/refs.h.

// The style of a text: font family, face bits, size and colour.
struct TextStyle {
    SInt16 tsFont;
    Style tsFace;
    UInt8 tsPad;
    SInt16 tsSize;
    RGBColor tsColor;
};
static_assert(sizeof(TextStyle) == 12);

// One element of a 'styl' style scrap: the style of the characters from
// scrpStartChar up to the next element's start. A scrap is a u16 element
// count followed by the elements.
#pragma pack(push, 2)
struct ScrpSTElement {
    SInt32 scrpStartChar;
    SInt16 scrpHeight;  // line height of the style
    SInt16 scrpAscent;
    SInt16 scrpFont;
    Style scrpFace;
    UInt8 scrpFiller;
    SInt16 scrpSize;
    RGBColor scrpColor;
};
#pragma pack(pop)
static_assert(sizeof(ScrpSTElement) == 20);

// Draws count bytes of text from first at the pen (the text of one line,
// without its return), moving the pen.
using TEDrawHookProcPtr = void (*)(SInt16 first, SInt16 count, const UInt8* text);
// Called while TEClick tracks; false ends the tracking.
using TEClickLoopProcPtr = Boolean (*)(TEHandle te);

// justification of TESetAlignment.
enum : SInt16 { teFlushDefault = 0, teCenter = 1, teFlushRight = -1, teFlushLeft = -2 };

// A record over the rectangles (local coordinates of the current port) in the
// port's text font, size and face, wrapping at destRect's width. Null when
// the rectangles are null or memory is short.
TEHandle TENew(const Rect* destRect, const Rect* viewRect);
// The same with a style of its own (a record holds one style; TESetStyle
// changes it).
TEHandle TEStyleNew(const Rect* destRect, const Rect* viewRect);
void TEDispose(TEHandle te);
bool IsValidTE(TEHandle te);

// Text. TESetText copies the bytes (the selection becomes an insertion
// point at the end) and lays the text out; it does not draw.
void TESetText(const void* text, SInt32 length, TEHandle te);
// The record's text handle (CharsHandle); writing into it is noticed.
Handle TEGetText(TEHandle te);
// Makes the record edit this handle in place (the caller keeps it and
// disposes of it after the record); its own handle is disposed of.
void TEUseTextHandle(Handle text, TEHandle te);
SInt32 TEGetLength(TEHandle te);
// Lays the text out again (line starts).
void TECalText(TEHandle te);
// Returns only: true breaks lines at returns alone; false wraps at the
// destination rectangle's width.
void TESetReturnsOnly(Boolean returnsOnly, TEHandle te);
void TESetDrawHook(TEDrawHookProcPtr hook, TEHandle te);
void TESetClickLoop(TEClickLoopProcPtr clickLoop, TEHandle te);
void TESetAlignment(SInt16 just, TEHandle te);

// Font of the record; the line height follows (ascent + descent + leading).
void TESetStyle(SInt16 font, Style face, SInt16 size, TEHandle te);
void TEGetStyle(SInt16* font, Style* face, SInt16* size, SInt16* lineHeight, SInt16* fontAscent, TEHandle te);

// Lines: nLines counts the lines holding characters (a text ending with a
// return has its insertion point after it on one more line); the line
// starts hold one more entry than lines, the last the text's length.
SInt32 TEGetLineCount(TEHandle te);
std::span<const SInt32> TEGetLineStarts(TEHandle te);
SInt16 TEGetHeight(SInt32 endLine, SInt32 startLine, TEHandle te);

// Selection (offsets pinned to the text; start ≤ end).
void TESetSelect(SInt32 selStart, SInt32 selEnd, TEHandle te);
SInt32 TEGetSelStart(TEHandle te);
SInt32 TEGetSelEnd(TEHandle te);
// The selection as a caret or highlight is shown only while active.
void TEActivate(TEHandle te);
void TEDeactivate(TEHandle te);
Boolean TEIsActive(TEHandle te);
// Blinks the caret once GetCaretTime has passed since it last changed.
void TEIdle(TEHandle te);
// True while the caret is drawn.
Boolean TECaretShown(TEHandle te);
// The tick at which TEIdle next blinks the caret (the record is active with
// an insertion point); false when its caret does not blink, or no such record.
Boolean TECaretDue(TEHandle te, UInt32* tick);

// Keys: printable characters, tab and return replace the selection;
// backspace (8) and forward delete (127) delete it or the character before
// or after; arrows (28 left, 29 right, 30 up, 31 down) move the insertion
// point. TEKeyModified also takes the modifiers: shift extends the selection
// with the arrows, option moves by words, command to the line's or text's
// ends. Other control characters are ignored.
void TEKey(SInt16 key, TEHandle te);
void TEKeyModified(SInt16 key, UInt16 modifiers, TEHandle te);
// Tracks a press at a local point until the button goes up: places the
// insertion point, or with extend (shift) extends the selection from its far
// end; a second press on the same offset within GetDblTime selects the word
// and dragging then extends by words. With auto-view on, dragging above or
// below the view scrolls the text a line at a time.
void TEClick(Point pt, Boolean extend, TEHandle te);

// Editing through the record's text scrap.
void TECut(TEHandle te);
void TECopy(TEHandle te);
void TEPaste(TEHandle te);
// Styled paste: the scrap's text (a record keeps one style, so the scrap's
// styles do not apply).
void TEStylePaste(TEHandle te);
void TEDelete(TEHandle te);
void TEInsert(const void* text, SInt32 length, TEHandle te);
// The text scrap: its handle, length; and its exchange with the desk
// clipboard (Mac Roman inside, UTF-8 on the host).
Handle TEScrapHandle();
inline Handle TEGetScrapHandle() { return TEScrapHandle(); }
SInt32 TEGetScrapLength();
void TESetScrapLength(SInt32 length);
[[nodiscard]] OSErr TEFromScrap();
[[nodiscard]] OSErr TEToScrap();

// Drawing into the record's port, clipped to the view rectangle: the lines
// meeting the rectangle (local coordinates), each erased first.
void TEUpdate(const Rect* rUpdate, TEHandle te);
// Draws text in a box without a record (wrapping at the box's width). A
// line whose baseline lies in the box is drawn whole, its descent below the
// box included; lines below it are cut at the box's bottom.
void TETextBox(const void* text, SInt32 length, const Rect* box, SInt16 just);
// The lines TETextBox makes of the text in a box of that width in a port's
// starting text (the system font at its size, plain), whatever the current
// port's text is; their height in *height when asked.
SInt32 TETextBoxLines(const void* text, SInt32 length, SInt16 width, SInt16* height);
// Scrolls the destination rectangle (and the text) by dh, dv.
void TEScroll(SInt16 dh, SInt16 dv, TEHandle te);
// Scrolls so that the insertion point (or the selection's start) is inside
// the view, when auto-view is on.
void TEAutoView(Boolean fAuto, TEHandle te);
void TESelView(TEHandle te);
void TESetRects(const Rect* destRect, const Rect* viewRect, TEHandle te);
Rect TEGetDestRect(TEHandle te);
Rect TEGetViewRect(TEHandle te);
GrafPtr TEGetPort(TEHandle te);

// Offsets and points: the top-left of the character boundary at offset
// (the line's top, not the baseline), and the offset nearest a point.
Point TEGetPoint(SInt32 offset, TEHandle te);
SInt32 TEGetOffset(Point pt, TEHandle te);

namespace veltextedit {

// Line breaking, a pure function of the advances: the starts of the lines of
// text (each line's first offset, below text.size()) followed by
// text.size(). A line ends after a return; with wrap it also ends before the
// word that would pass width pixels (the blanks after a word stay on its
// line), or, for a word wider than the line, before the first character that
// does not fit (every line holds at least one character).
std::vector<SInt32> linestarts(const textlayout::Advances& adv, std::span<const UInt8> text, SInt32 width,
                               bool wrap);
// The end of the line that starts at start (see linestarts).
SInt32 lineend(const textlayout::Advances& adv, std::span<const UInt8> text, SInt32 start, SInt32 width,
               bool wrap);
// Lays the text out again after an edit: the bytes [at, at + removed) of the
// old text became [at, at + inserted) of text. Only the lines from the one
// before the edit up to where the breaks fall as before are recomputed.
// starts: the old line starts, updated in place. Answers the first line whose
// start or contents changed.
SInt32 relayout(const textlayout::Advances& adv, std::span<const UInt8> text, SInt32 width, bool wrap,
                std::vector<SInt32>& starts, SInt32 at, SInt32 removed, SInt32 inserted);
// The line holding the insertion point at offset (see TEGetLineCount).
SInt32 lineof(std::span<const SInt32> starts, std::span<const UInt8> text, SInt32 offset);

} // namespace veltextedit
