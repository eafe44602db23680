// Printing sessions of the desktop layer: one session, its page formats and
// print settings, the printers of the print system, and documents.
//
// A document's pages are ports: the caller draws each page into the port
// PMSessionGetGraphicsContext gives (its local coordinates are the page
// rectangle, 72 points an inch), and the page becomes a page of a PDF file:
// drawn pixels as an image, text as real text in the same font. The
// destination decides where the file goes: to a file (kPMDestinationFile, the
// PDF at the given path), to a printer (the PDF handed to the print system at
// the end of the document) or to a preview (the PDF opened by the system's
// `xdg-open` when the gate allows it; with no display, no opener or no leave
// the path is logged). A printer's or a preview's PDF is a file of the
// player's private temporary folder (FSTemporaryFolder): a printer's is
// removed once the print system has the job, a preview's when the player
// ends, with the folder. Printers, their model and their paper sizes
// come from the print system; with none, printer calls answer
// kPMNoDefaultPrinter.
#pragma once

#include "platform/mactypes.h"
#include "platform/refs.h"
#include "platform/slottable.h"

#include <string>
#include <vector>

// A printing session, its page format, its print settings and a printer,
// each named by a 32-bit id of its own kind (0 = none): a page format does not
// pass where print settings are wanted, and a released object stays refused.
struct PMPrintSessionKind;
struct PMPageFormatKind;
struct PMPrintSettingsKind;
struct PMPrinterKind;
using PMPrintSession = SlotId<PMPrintSessionKind>;
using PMPageFormat = SlotId<PMPageFormatKind>;
using PMPrintSettings = SlotId<PMPrintSettingsKind>;
using PMPrinter = SlotId<PMPrinterKind>;

enum : OSStatus {
    kPMCancel = 128,
    kPMNoDefaultPrinter = -30872,
    kPMNotImplemented = -30873,
    kPMKeyNotFound = -30870,
    kPMInvalidParameter = -50,
    kPMOutOfScope = -30871,
};
enum : UInt16 { kPMDestinationPrinter = 1, kPMDestinationFile = 2, kPMDestinationPreview = 4 };
enum : UInt16 { kPMPortrait = 1, kPMLandscape = 2, kPMReversePortrait = 3, kPMReverseLandscape = 4 };
constexpr UInt32 kPMPrintAllPages = 0xFFFFFFFFu;

// A rectangle in points (top, left, bottom, right).
struct PMRect {
    double top = 0, left = 0, bottom = 0, right = 0;
};

// --- sessions --------------------------------------------------------------
[[nodiscard]] OSStatus PMCreateSession(PMPrintSession* session);
// Releases a session, a page format or print settings; noErr for 0.
OSStatus PMRelease(PMPrintSession object);
OSStatus PMRelease(PMPageFormat object);
OSStatus PMRelease(PMPrintSettings object);
[[nodiscard]] OSStatus PMSessionError(PMPrintSession session);
[[nodiscard]] OSStatus PMSessionSetError(PMPrintSession session, OSStatus error);
// Where the next document goes: a printer, a file (path: a POSIX path of a
// PDF file) or a preview.
[[nodiscard]] OSStatus PMSessionSetDestination(PMPrintSession session, PMPrintSettings settings, UInt16 kind,
                                 const std::string& path);

// --- page formats ------------------------------------------------------------
[[nodiscard]] OSStatus PMCreatePageFormat(PMPageFormat* format);
[[nodiscard]] OSStatus PMSessionDefaultPageFormat(PMPrintSession session, PMPageFormat format);
[[nodiscard]] OSStatus PMCopyPageFormat(PMPageFormat from, PMPageFormat to);
[[nodiscard]] OSStatus PMSessionValidatePageFormat(PMPrintSession session, PMPageFormat format, Boolean* changed);
// The page rectangle: the printable area, top-left at (0, 0), turned with the orientation.
[[nodiscard]] OSStatus PMGetAdjustedPageRect(PMPageFormat format, PMRect* rect);
// The paper in the page rectangle's coordinates, turned with the orientation.
[[nodiscard]] OSStatus PMGetAdjustedPaperRect(PMPageFormat format, PMRect* rect);
// The paper, its top-left corner at (-left margin, -top margin), not turned.
[[nodiscard]] OSStatus PMGetUnadjustedPaperRect(PMPageFormat format, PMRect* rect);
// Another size than the paper's forgets its name.
[[nodiscard]] OSStatus PMSetUnadjustedPaperRect(PMPageFormat format, const PMRect* rect);
// The paper's name as the print system gives it (UTF-8); empty for a size
// set by hand.
[[nodiscard]] OSStatus PMGetPaperName(PMPageFormat format, std::string* name);
[[nodiscard]] OSStatus PMGetOrientation(PMPageFormat format, UInt16* orientation);
[[nodiscard]] OSStatus PMSetOrientation(PMPageFormat format, UInt16 orientation, Boolean lock);

// --- print settings ---------------------------------------------------------------
[[nodiscard]] OSStatus PMCreatePrintSettings(PMPrintSettings* settings);
[[nodiscard]] OSStatus PMSessionDefaultPrintSettings(PMPrintSession session, PMPrintSettings settings);
[[nodiscard]] OSStatus PMSessionValidatePrintSettings(PMPrintSession session, PMPrintSettings settings, Boolean* changed);
[[nodiscard]] OSStatus PMSetPageRange(PMPrintSettings settings, UInt32 first, UInt32 last);
[[nodiscard]] OSStatus PMGetFirstPage(PMPrintSettings settings, UInt32* first);
[[nodiscard]] OSStatus PMGetLastPage(PMPrintSettings settings, UInt32* last);
[[nodiscard]] OSStatus PMSetFirstPage(PMPrintSettings settings, UInt32 first, Boolean lock);
[[nodiscard]] OSStatus PMSetLastPage(PMPrintSettings settings, UInt32 last, Boolean lock);
[[nodiscard]] OSStatus PMGetCopies(PMPrintSettings settings, UInt32* copies);
[[nodiscard]] OSStatus PMSetCopies(PMPrintSettings settings, UInt32 copies, Boolean lock);
[[nodiscard]] OSStatus PMSetJobName(PMPrintSettings settings, const std::string& name);

// --- dialogs -------------------------------------------------------------------
// The page-setup and print dialogs (platform/printdialogs.h): the page
// setup's orientation, the print dialog's copies and page range, written
// back only when accepted.
[[nodiscard]] OSStatus PMSessionPageSetupDialog(PMPrintSession session, PMPageFormat format, Boolean* accepted);
[[nodiscard]] OSStatus PMSessionPrintDialog(PMPrintSession session, PMPrintSettings settings, PMPageFormat format,
                              Boolean* accepted);

// --- printers ----------------------------------------------------------------------
// The names of the print system's printers and the index of the session's
// current one (the default printer at first); kPMNoDefaultPrinter when there is none.
[[nodiscard]] OSStatus PMSessionCreatePrinterList(PMPrintSession session, std::vector<std::string>* names, UInt32* current);
[[nodiscard]] OSStatus PMSessionSetCurrentPrinter(PMPrintSession session, const std::string& name);
[[nodiscard]] OSStatus PMSessionGetCurrentPrinter(PMPrintSession session, PMPrinter* printer);
[[nodiscard]] OSStatus PMPrinterGetMakeAndModelName(PMPrinter printer, std::string* name);
// The driver's release texts; kPMKeyNotFound when the driver gives none.
[[nodiscard]] OSStatus PMPrinterGetDriverReleaseInfo(PMPrinter printer, std::string* version);
// The paper sizes the printer offers, as page formats the caller releases.
[[nodiscard]] OSStatus PMSessionCreatePageFormatList(PMPrintSession session, PMPrinter printer, std::vector<PMPageFormat>* list);

// --- documents -----------------------------------------------------------------------
// The NoDialog forms do the same: no progress window is shown here.
[[nodiscard]] OSStatus PMSessionBeginDocument(PMPrintSession session, PMPrintSettings settings, PMPageFormat format);
[[nodiscard]] OSStatus PMSessionEndDocument(PMPrintSession session);
[[nodiscard]] OSStatus PMSessionBeginPage(PMPrintSession session, PMPageFormat format, const PMRect* frame);
[[nodiscard]] OSStatus PMSessionEndPage(PMPrintSession session);
// The port of the page begun (0 outside a page).
[[nodiscard]] OSStatus PMSessionGetGraphicsContext(PMPrintSession session, GrafPtr* port);

namespace velprinting {
// The print system's server: CUPS_SERVER style ("/path/to/socket" or
// "host:port"); empty takes the environment's. For tests that start their own.
void setserver(const std::string& server);
// The paper of new page formats when the print system names none: US Letter.
constexpr double defaultwidth = 612, defaultheight = 792, margin = 18;
constexpr const char* defaultpaper = "US Letter";
// Pages of the last document ended (for tests and the log).
UInt32 lastdocumentpages();
std::string lastdocumentpath();
// Whether the PDF of a preview may be handed to the system's xdg-open, which
// starts the application the user's own settings choose (and a script can
// write those): asked when a preview's document ends, once the opener is
// found. The player installs the question; without one a preview opens.
using previewgate = bool (*)();
void setpreviewgate(previewgate gate);
} // namespace velprinting
