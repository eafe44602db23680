// Printing styled text: a record paginated for a page rectangle (its lines
// laid out again for the page's width when that differs from the record's,
// the record's own layout left as it was), single pages drawn into a
// printing port, and the print loop of a field's text through the print
// sessions of the platform.
#pragma once

#include "platform/mactypes.h"
#include "platform/printing.h"
#include "platform/quickdraw.h"
#include "state/werec.h"

#pragma pack(push, 2)

// What pagination is given: the page rectangle in the printing port's
// coordinates and a value that must lie in 0 .. page height - 1 (checked,
// otherwise unused; the print loop passes 0).
struct WEPrintOptions {
    Rect pageRect;
    SInt16 extra;
};
static_assert(sizeof(WEPrintOptions) == 10);

// A print session: one block behind a handle.
struct WEPrintSessionRec {
    Handle record;      // the text record
    Handle lines;       // the record's lines laid out for the page width; 0: its own lines serve
    Handle pageBreaks;  // page count + 1 32-bit entries: each page's first line, then the line count
    SInt32 lineCount;   // lines of the layout used
    SInt32 pageCount;
    Rect pageRect;
};
static_assert(sizeof(WEPrintSessionRec) == 28);

// The job a field is printed with.
struct WEPrintJob {
    WEReference record;
    UInt32 kind;  // 'TEXT'; not read here
    PMPrintSession session;
    PMPageFormat format;
    PMPrintSettings settings;
};

// Margins in points, 16.16 fixed: top, bottom, left, right.
struct WEPrintMargins {
    Fixed top, bottom, left, right;
};

#pragma pack(pop)

using WEPrintSession = Handle;

// Paginates the record for the options' page rectangle. -50 for a page of
// no width, a height below 1 or an extra value outside 0 .. height - 1; the
// memory or layout error otherwise. The record keeps its own layout.
[[nodiscard]] OSErr WENewPrintSession(const WEPrintOptions* options, WEReference we, WEPrintSession* session);
// Disposes the session and what it owns; a null session is ignored.
void WEDisposePrintSession(WEPrintSession session);
SInt32 WECountPages(WEPrintSession session);
// The first line of the page and the first line after it (page pinned to
// 0 .. count - 1); either pointer may be null.
void _WEGetPageRange(SInt32 page, SInt32* firstLine, SInt32* endLine, WEPrintSession session);
// The height of the page's lines (page pinned), in the session's layout.
SInt32 WEGetPageHeight(SInt32 page, WEPrintSession session);
// Draws one page into the port: pageRect null means the session's page
// rectangle; another height than the session's, or a page outside
// 0 .. count - 1, gives -50 and draws nothing. The record is restored.
[[nodiscard]] OSErr WEPrintPage(SInt32 page, GrafPtr port, const Rect* pageRect, WEPrintSession session);

// Margins below the paper's unprintable margin on their side are raised to
// it; above (the paper's extent across them - 36) / 2 they are lowered to that.
void ValidateMargins(const Rect* paperRect, const Rect* pageRect, WEPrintMargins* margins);
// The paper inset by the rounded margins.
void CalculatePageRect(const Rect* paperRect, const WEPrintMargins* margins, Rect* textRect);

// The rectangle the text of a field takes on the pages of a format (the
// paper inset by its margins, each between 0 and (the paper's extent across
// it - 36) / 2); false when the format cannot be read.
bool WEPrintTextRect(PMPageFormat format, Rect* textRect);
// Prints the record's text with the job's session, format and settings:
// the pages of the settings' range, checking for a cancel between pages.
// Always 0: a failing print call ends the printing quietly.
OSErr DoPrint(const WEPrintJob* job);
