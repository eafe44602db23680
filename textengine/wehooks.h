// The tab hooks, the inline input handlers and the text pane control of the styled text engine.
#pragma once

#include "platform/appleevents.h"
#include "platform/fonts.h"
#include "platform/mactypes.h"
#include "platform/quickdraw.h"
#include "textengine/textpane.h"
#include "state/werec.h"

// The tab hooks (callback slots 383-386): they lay out tabs at multiples of
// the record's tab width from the destination's left edge.
void WETabDrawText(const void* text, SInt32 length, Fixed slop, JustStyleCode position, WEReference we);
// x: the segment's position from the line's start position (16.16).
SInt32 WETabPixelToChar(const void* text, SInt32 length, Fixed slop, Fixed* width, SInt8* edge,
                        JustStyleCode position, Fixed x, WEReference we);
// x: the segment's left edge in port coordinates.
SInt16 WETabCharToPixel(const void* text, SInt32 length, Fixed slop, SInt32 offset, SInt16 direction,
                        JustStyleCode position, SInt32 x, WEReference we);
StyledLineBreakCode WETabLineBreak(const void* text, SInt32 length, SInt32 start, SInt32 end, Fixed* width,
                                   SInt32* offset, WEReference we);
// The width of a tab whose preceding text ends position pixels right of the
// destination's left edge: the distance to the next stop (a whole width on a
// stop). A width of 0 or less steps by 36.
SInt32 wetabadvance(SInt32 position, SInt32 width);

// The underline painters. Points are pens before and after the text; lines
// lie one pixel below the baseline. A null colour paints in the port's
// foreground colour (black for the dotted line). Each keeps the pen state.
void DrawUnderline(Point p0, Point p1, SInt16 thickness, const RGBColor* colour);
void DrawDoubleUnderline(Point p0, Point p1, const RGBColor* colour);
void DrawDashedUnderline(Point p0, Point p1, const RGBColor* colour, SInt16 thickness, SInt16 period, SInt16 dash);
void DrawDotDashUnderline(Point p0, Point p1, const RGBColor* colour, SInt16 thickness, SInt16 dash, SInt16 dots);
void DrawWave(Point p0, Point p1, const RGBColor* colour);
void DrawDottedUnderline(Point p0, Point p1, const RGBColor* colour);
void DrawWordUnderline(Point p0, Point p1, const RGBColor* colour, SInt16 thickness, const void* text, SInt32 length,
                       Fixed slop, JustStyleCode position);
// The custom underline tag of the run at offset ('sngl', 'wave' ...), 0 for
// none ('deft').
FourCharCode weunderlinetag(SInt32 offset, WEReference we);
// Paints the underline of the tag between the pens (nothing for an unknown tag).
void wedrawunderline(FourCharCode tag, Point p0, Point p1, const void* text, SInt32 length, JustStyleCode position);
// Draws one run at the pen: justified, with the underline of the tag (0 for
// none) and, where the port's face has the group bit (0x80), without that bit
// and with the group mark under the run.
void wedrawrun(const void* text, SInt32 length, Fixed slop, JustStyleCode position, FourCharCode underlineTag);

// Inline input (callback slots 313-316): the text-services events 'updt',
// 'p2st', 'st2p' and 'gtxt' of a record named by their 'refc' parameter.
[[nodiscard]] OSErr WEHandleUpdateActiveInputArea(const AppleEvent* event, AppleEvent* reply, SInt32 refcon);
[[nodiscard]] OSErr WEHandlePositionToOffset(const AppleEvent* event, AppleEvent* reply, SInt32 refcon);
[[nodiscard]] OSErr WEHandleOffsetToPosition(const AppleEvent* event, AppleEvent* reply, SInt32 refcon);
[[nodiscard]] OSErr WEHandleGetSelectedText(const AppleEvent* event, AppleEvent* reply, SInt32 refcon);
// The one entry for all four: -1708 for another event class, 0 for another id.
[[nodiscard]] OSErr WEHandleTSMEvent(const AppleEvent* event, AppleEvent* reply);
// Lays a highlight range array (a 16-bit count, then 10-byte ranges {start,
// end, style} relative to the input area) over the input area; style 1
// places the selection.
[[nodiscard]] OSErr _WEHiliteRangeArray(const void* ranges, Size size, WEReference we);

// The text pane's procedures are declared with the pane (textengine/textpane.h).

// The inline input handlers of the application: installed while text
// services are allowed; 0 or a platform status.
OSStatus WEInstallTSMHandlers();
OSStatus WERemoveTSMHandlers();
