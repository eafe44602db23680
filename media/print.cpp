// Printing: the shared session, page format and print settings of the run,
// batch print jobs, the print command (cards drawn into pictures and spread
// over pages, with labels and frames) and the printer properties.
#include "media/printing.h"

#include "commands/mediacommands.h"
#include "externals/launching.h"
#include "files/dialogs.h"
#include "files/filelayer.h"
#include "files/fileservices.h"
#include "files/paths.h"
#include "foundation/atom.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/fred.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "media/mediaservices.h"
#include "platform/fonts.h"
#include "platform/memory.h"
#include "platform/printdialogs.h"
#include "platform/printing.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/screen.h"
#include "platform/textutils.h"
#include "platform/windows.h"
#include "script/run.h"
#include "script/tokenizer.h"
#include "state/mainglobals.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

printingjob ps;

std::string pstr(ConstStr255Param s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

void setresult(const std::string& s) {
    if (!mainglobals.result) return;
    Str255 p;
    p[0] = UInt8(std::min<size_t>(s.size(), 255));
    std::memcpy(p + 1, s.data(), p[0]);
    (void)stringtohand(p, mainglobals.result);
}

void setresultitem(SInt16 item) { setresult(pstr(resultstr(item))); }

// The result text of a system error: "Printing error -30872".
void resultsystem(OSStatus e) { setresult(pstr(resultstr(resultprinterror)) + " " + std::to_string(e)); }

} // namespace

printingjob& printing() { return ps; }

void printresultitem(SInt16 item) { setresultitem(item); }

SInt16 printerror(OSStatus e, SInt16 other) {
    if (!e) return 0;
    resultsystem(e);
    if (e == kPMCancel || e == -128) return errcancelled;
    if (e == kPMNoDefaultPrinter) return errnoprinter;
    return other;
}

namespace {

// The printing dialogs run in the player's modal loop, which answers by
// itself in a run that no input can reach.
void printingdialog(DialogRef dialog, SInt16* item) { MovableModalDialog(dialog, PdialogMPstdialog, item); }

// A preview opens in the application the user's own settings choose, which a
// script can write: it opens only with the user's consent to the project's
// code, as a document that launch hands to its own application does.
// Refused, the result says so.
bool previewallowed() {
    if (projectmaystart()) return true;
    setresultitem(resultnotallowed);
    return false;
}

} // namespace

// Session, print settings with their defaults, validated; copies 1 when 0.
SInt16 printpreamble() {
    velprinting::setdialogrunner(printingdialog);
    velprinting::setpreviewgate(previewallowed);
    if (ps.copies == 0) ps.copies = 1;
    OSStatus e = noErr;
    // The global record is packed: the objects are made into locals first.
    if (!mainglobals.printsession) {
        PMPrintSession session{};
        e = PMCreateSession(&session);
        mainglobals.printsession = session;
    }
    if (!e && !mainglobals.printsettings) {
        PMPrintSettings settings{};
        e = PMCreatePrintSettings(&settings);
        mainglobals.printsettings = settings;
        if (!e) e = PMSessionDefaultPrintSettings(mainglobals.printsession, mainglobals.printsettings);
    }
    if (!e) e = PMSessionValidatePrintSettings(mainglobals.printsession, mainglobals.printsettings, nullptr);
    return printerror(e, errprintfailed);
}

// The printable rectangle of the page format, at the origin and turned with
// the orientation; false when it cannot be read.
bool printablearea(Rect* r, UInt16* orientation) {
    PMRect pr{};
    if (!mainglobals.pageformat || PMGetAdjustedPageRect(mainglobals.pageformat, &pr)) return false;
    *r = Rect{0, 0, SInt16(std::lround(pr.bottom - pr.top)), SInt16(std::lround(pr.right - pr.left))};
    if (PMGetOrientation(mainglobals.pageformat, orientation)) *orientation = 0;
    return true;
}

// The page format: a copy of the current one (or the session's default),
// validated, with the page-setup dialog unless nodialog or the state says
// it was answered. Accepted: it becomes the current one.
OSStatus printpageformat(Boolean* accepted, bool nodialog) {
    *accepted = false;
    PMPageFormat format = 0;
    OSStatus e = PMCreatePageFormat(&format);
    if (!e) e = mainglobals.pageformat ? PMCopyPageFormat(mainglobals.pageformat, format)
                                       : PMSessionDefaultPageFormat(mainglobals.printsession, format);
    if (!e) e = PMSessionValidatePageFormat(mainglobals.printsession, format, nullptr);
    if (!e) {
        if (!nodialog && !(mainglobals.printstate & 3)) {
            InitCursor();  // the dialog is answered with the arrow, whatever a script showed
            e = PMSessionPageSetupDialog(mainglobals.printsession, format, accepted);
            mainglobals.printstate = 2;
        } else {
            *accepted = true;
        }
    }
    if (!e && *accepted) {
        PMRelease(mainglobals.pageformat);
        mainglobals.pageformat = format;
    } else {
        PMRelease(format);
    }
    return e;
}

// The print dialog unless the settings were accepted; then the page range.
OSStatus printdialog(Boolean* accepted) {
    OSStatus e = noErr;
    if (!(mainglobals.printstate & 1)) {
        if (SInt16 err = printpreamble()) return err == errnoprinter ? kPMNoDefaultPrinter : -1;
        InitCursor();
        e = PMSessionPrintDialog(mainglobals.printsession, mainglobals.printsettings, mainglobals.pageformat, accepted);
        if (!e && *accepted) {
            UInt32 copies = 1;
            if (!PMGetCopies(mainglobals.printsettings, &copies)) ps.copies = copies;
        }
    } else {
        *accepted = true;
    }
    UInt32 first = 1, last = 32000;
    if (PMGetFirstPage(mainglobals.printsettings, &first)) first = 1;
    if (PMGetLastPage(mainglobals.printsettings, &last)) last = 32000;
    ps.firstpage = std::max<UInt32>(1, first);
    ps.lastpage = std::min<UInt32>(32000, last);
    ps.pagecount = 0;
    return e;
}

// The document goes to a PDF file: a path of either form as decomposepath
// finds it, a bare name a file of that name on the desktop.
SInt16 printtofile(ConstStr255Param name, OSStatus* status) {
    if (!name[0]) return errnotmacroman;
    HandleGuard h;
    if (ptrtonewh(name + 1, name[0], h.out())) return errnomemory;
    std::string path;
    if (handispath(h.get())) {
        path = scriptposixpath(h.get());
        if (path.empty()) return errnofolder;
    } else {
        // The desktop folder is made when the user has none yet.
        SInt16 vref = 0;
        SInt32 dirid = 0;
        if (FindFolder(kOnAppropriateDisk, kDesktopFolderType, true, &vref, &dirid) != noErr ||
            fsitempath(vref, dirid, name, &path) != noErr)
            return errnofolder;
    }
    *status = PMSessionSetDestination(mainglobals.printsession, mainglobals.printsettings, kPMDestinationFile, path);
    return 0;
}

// --- the shared objects ----------------------------------------------------------

void checkprinting() {}

void MyReleasePageFormat() {
    PMRelease(mainglobals.pageformat);
    mainglobals.pageformat = 0;
}
void MyReleasePrintSettings() {
    PMRelease(mainglobals.printsettings);
    mainglobals.printsettings = 0;
}
void MyReleasePrintSession() {
    PMRelease(mainglobals.printsession);
    mainglobals.printsession = 0;
}

void resetprinting() {
    MyReleasePageFormat();
    MyReleasePrintSettings();
    MyReleasePrintSession();
}

SInt16 pagesetup() {
    if (SInt16 err = printpreamble()) return err;
    const UInt16 before = mainglobals.printstate;
    mainglobals.printstate = 0;
    Boolean accepted = false;
    const OSStatus e = printpageformat(&accepted, false);
    mainglobals.printstate = before == 0 && accepted ? 2 : before;
    if (e) return printerror(e, errpagedialog);
    return accepted ? 0 : errcancelled;
}

SInt16 pagefile() {
    if (SInt16 err = printpreamble()) return err;
    Boolean accepted = false;
    if (mainglobals.printstate != 2 || !mainglobals.pageformat) {
        const UInt16 before = mainglobals.printstate;
        if (OSStatus e = printpageformat(&accepted, false)) return printerror(e, errpagedialog);
        if (!accepted) return errcancelled;
        if (before == 0) mainglobals.printstate = 2;
    }
    (void)PMSetPageRange(mainglobals.printsettings, 1, 32000);
    if (OSStatus e = printdialog(&accepted)) return printerror(e, errpagedialog);
    if (!accepted) return errcancelled;
    mainglobals.printstate = 1;
    return 0;
}

SInt16 openbatchprintsession(SInt16 kind, Handle path) {
    const bool nosetup = (mainglobals.printflags1906 & (printscale | printframe)) != 0;
    if (mainglobals.printsession) (void)PMSessionSetError(mainglobals.printsession, noErr);
    if (mainglobals.printflags & printbatchopen) return errprintjobopen;
    const bool noprogress = (mainglobals.printflags1906 & printnoprogress) != 0;
    mainglobals.printflags = UInt32(printbatchopen) | (kind == 2 ? UInt32(printtofilebit) : 0u) | (kind == 4 ? UInt32(printpreview) : 0u);
    if (noprogress) mainglobals.printflags |= printnoprogress;
    ps.batchstate = mainglobals.printstate;
    mainglobals.printflags1906 = (mainglobals.printflags1906 & ~0xFFFFu) | (mainglobals.printflags & 0xFFFFu);
    if (noprogress) mainglobals.printflags1906 |= printnoprogress;
    const auto fail = [&](SInt16 err) {
        if (mainglobals.printsession)
            (void)PMSessionSetDestination(mainglobals.printsession, mainglobals.printsettings, kPMDestinationPrinter, {});
        mainglobals.printflags = 0;
        mainglobals.printflags1906 = 0;
        mainglobals.printstate = ps.batchstate;
        ps.batchstate = 0;
        return err;
    };
    if (SInt16 err = printpreamble()) return fail(err);
    (void)PMSetJobName(mainglobals.printsettings, MacRomanToUtf8(pstr(mainglobals.printname)));
    if (kind == 2) {
        Str255 name{};
        const Size n = path ? std::min<Size>(GetHandleSize(path), 255) : 0;
        name[0] = UInt8(n);
        if (n) std::memcpy(name + 1, derefread(path), size_t(n));
        while (name[0] && name[name[0]] == 0) --name[0];
        OSStatus status = noErr;
        if (SInt16 err = printtofile(name, &status)) return fail(err);
        if (status) return fail(printerror(status, errprintfailed));
    } else if (kind == 4) {
        (void)PMSessionSetDestination(mainglobals.printsession, mainglobals.printsettings, kPMDestinationPreview, {});
    } else {
        (void)PMSessionSetDestination(mainglobals.printsession, mainglobals.printsettings, kPMDestinationPrinter, {});
    }
    Boolean accepted = false;
    if (OSStatus e = printpageformat(&accepted, nosetup)) return fail(printerror(e, errpagedialog));
    if (!accepted) return fail(errcancelled);
    if (OSStatus e = printdialog(&accepted)) return fail(printerror(e, errpagedialog));
    if (!accepted) return fail(errcancelled);
    (void)PMSetCopies(mainglobals.printsettings, ps.copies, false);
    if (OSStatus e = PMSessionBeginDocument(mainglobals.printsession, mainglobals.printsettings, mainglobals.pageformat))
        return fail(printerror(e, errprintfailed));
    return 0;
}

void closebatchprintsession() {
    if (!(mainglobals.printflags & printbatchopen)) return;
    const OSStatus e = PMSessionEndDocument(mainglobals.printsession);
    if (e && e != kPMCancel) resultsystem(e);
    (void)PMSessionSetError(mainglobals.printsession, noErr);
    (void)PMSessionSetDestination(mainglobals.printsession, mainglobals.printsettings, kPMDestinationPrinter, {});
    mainglobals.printflags = 0;
    mainglobals.printflags1906 = 0;
    mainglobals.printstate = ps.batchstate;
    ps.batchstate = 0;
    if (WindowRef w = mainglobals.curwind.window) SetPortWindowPort(w);
}

// --- printer properties ----------------------------------------------------------------

namespace {

// The page format ready without a dialog; 0 or the error.
SInt16 readyformat() {
    if (SInt16 err = printpreamble()) return err;
    Boolean accepted = false;
    return printerror(printpageformat(&accepted, true), errprintfailed);
}

std::string sizetext(double width, double height, int form) {
    char buffer[64];
    if (form == 1) {
        const auto digits = [](double v) { return v < 10 ? 1 : v < 100 ? 2 : 3; };
        std::snprintf(buffer, sizeof buffer, "%*.2fx%*.2f", digits(width / 72.0) + 3, width / 72.0,
                      digits(height / 72.0) + 3, height / 72.0);
        return buffer;
    }
    if (form == 2) {
        Str255 name{};
        const Point size{SInt16(height), SInt16(width)};
        if (pixelstosizename(205, size, name)) return pstr(name);
        return "Custom";
    }
    std::snprintf(buffer, sizeof buffer, "%dx%d", int(width), int(height));
    return buffer;
}

std::string papertext(PMPageFormat format, int form) {
    PMRect r{};
    if (PMGetUnadjustedPaperRect(format, &r)) return {};
    return sizetext(r.right - r.left, r.bottom - r.top, form);
}

bool equalnocase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

SInt16 textvalue(const std::string& s, fred* value) {
    Handle h{};
    if (PtrToHand(s.data(), &h, Size(s.size())) != noErr) return errnomemory;
    const SInt16 err = handtonewfred(h, value);
    DisposeHandle(h);
    return err;
}

// The printer words read; errors leave the value empty.
SInt16 printervalue(int word, int form, std::string* out) {
    out->clear();
    if (SInt16 err = printpreamble()) return err;
    const PMPrintSession s = mainglobals.printsession;
    switch (word) {
    case tkprintablerect: {
        if (SInt16 err = readyformat()) return err;
        Rect r{};
        UInt16 o = 0;
        if (!printablearea(&r, &o)) return 0;
        const bool landscape = o == kPMLandscape || o == kPMReverseLandscape;
        const bool portrait = o == kPMPortrait || o == kPMReversePortrait;
        const SInt16 w = r.right - r.left, h = r.bottom - r.top;
        if ((landscape && h > w) || (portrait && w > h)) r = Rect{r.left, r.top, r.right, r.bottom};
        *out = std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
               std::to_string(r.bottom);
        return 0;
    }
    case tkprintorientation: {
        if (SInt16 err = readyformat()) return err;
        UInt16 o = 0;
        if (PMGetOrientation(mainglobals.pageformat, &o)) o = 0;
        *out = o == 2 || o == 4 ? "landscape" : o == 1 || o == 3 ? "portrait" : "unknown";
        return 0;
    }
    case tkprintrange: {
        UInt32 first = 1, last = 32000;
        if (PMGetFirstPage(mainglobals.printsettings, &first)) first = 1;
        if (PMGetLastPage(mainglobals.printsettings, &last)) last = 32000;
        *out = std::to_string(std::min<UInt32>(first, 32000)) + "," + std::to_string(std::min<UInt32>(last, 32000));
        return 0;
    }
    case tkprintcopies: {
        UInt32 copies = 1;
        if (PMGetCopies(mainglobals.printsettings, &copies)) copies = 1;
        *out = std::to_string(copies);
        return 0;
    }
    case tkprintermodel:
    case tkprinterdriver: {
        PMPrinter printer = 0;
        if (OSStatus e = PMSessionGetCurrentPrinter(s, &printer)) return printerror(e, errprintfailed);
        std::string text;
        if (word == tkprintermodel) {
            if (OSStatus e = PMPrinterGetMakeAndModelName(printer, &text)) return printerror(e, errprintfailed);
            *out = text.substr(0, 255);
            return 0;
        }
        const OSStatus e = PMPrinterGetDriverReleaseInfo(printer, &text);
        if (e == kPMKeyNotFound) {
            *out = pstr(resultstr(resultnotavailable));
            resultsystem(e);
            return 0;
        }
        if (e) return printerror(e, e == kPMNotImplemented ? errprinter : errprintfailed);
        *out = text;
        return 0;
    }
    case tkprinter:
    case tkprinters: {
        std::vector<std::string> names;
        UInt32 current = 0;
        if (PMSessionCreatePrinterList(s, &names, &current)) return 0;
        if (word == tkprinter) {
            if (current < names.size()) *out = names[current];
            return 0;
        }
        for (size_t i = 0; i < names.size(); ++i) *out += (i ? "\r" : "") + names[i];
        return 0;
    }
    case tkpapersize: {
        if (SInt16 err = readyformat()) return err;
        *out = papertext(mainglobals.pageformat, form);
        return 0;
    }
    case tkpapersizes: {
        if (SInt16 err = readyformat()) return err;
        PMPrinter printer = 0;
        if (OSStatus e = PMSessionGetCurrentPrinter(s, &printer)) return printerror(e, errprinter);
        std::vector<PMPageFormat> list;
        if (OSStatus e = PMSessionCreatePageFormatList(s, printer, &list))
            return printerror(e, e == kPMNotImplemented ? errprinter : errprintfailed);
        for (size_t i = 0; i < list.size(); ++i) {
            *out += (i ? "\r" : "") + papertext(list[i], form);
            PMRelease(list[i]);
        }
        return 0;
    }
    default: return errnofunction;
    }
}

} // namespace

SInt16 zeroprinting(const zerocall& call, fred* value) {
    // paperSize(inches) and paperSize(name) arrive as the call's option.
    const int form = call.option == tkinches ? 1 : call.option == tkname ? 2 : 0;
    std::string text;
    const SInt16 err = printervalue(call.word, form, &text);
    if (err == errnofunction) return err;
    if (SInt16 e = textvalue(err ? std::string() : text, value)) return e;
    return err;
}

bool pixelstosizename(SInt16 list, Point size, Str255 name) {
    name[0] = 0;
    Handle strings = GetResource(FOUR_CHAR_CODE("STR#"), list);
    if (!strings) return false;
    const SInt16 count = GetHandleSize(strings) >= 2 ? SInt16((derefread(strings)[0] << 8) | derefread(strings)[1]) : 0;
    struct item {
        std::string name;
        int width, height;
    };
    std::vector<item> items;
    for (SInt16 i = 1; i <= count; ++i) {
        Str255 s;
        GetIndString(s, list, i);
        const std::string t = pstr(s);
        if (t.empty()) continue;
        const size_t eq = t.find('=');
        if (eq == std::string::npos) return false;
        size_t at = eq + 1;
        if (at < t.size() && t[at] == '\r') ++at;
        int w = 0, h = 0;
        if (std::sscanf(t.c_str() + at, "%dx%d", &w, &h) != 2) return false;
        items.push_back({t.substr(0, eq), w, h});
    }
    for (int tolerance = 0; tolerance <= 2; ++tolerance)
        for (const item& it : items) {
            const bool same = std::abs(it.width - size.h) <= tolerance && std::abs(it.height - size.v) <= tolerance;
            const bool turned = std::abs(it.width - size.v) <= tolerance && std::abs(it.height - size.h) <= tolerance;
            if (same || turned) {
                name[0] = UInt8(std::min<size_t>(it.name.size(), 255));
                std::memcpy(name + 1, it.name.data(), name[0]);
                return true;
            }
        }
    return false;
}

SInt16 setprinting(SInt16 word, fred* value) {
    Str255 s{};
    if (SInt16 err = fredtostring(value, s)) return err;
    const std::string text = pstr(s);
    if (SInt16 err = printpreamble()) return err;
    switch (word) {
    case tkprintorientation: {
        // The first word of the value, as the tokenizer reads it.
        Handle atoms{};
        if (SInt16 err = tokenizefred(value, &atoms)) return err;
        const UInt16 first = derefas<atom>(atoms)[0].token;
        DisposeHandle(atoms);
        UInt16 o = 0;
        if (first == tkportrait) o = kPMPortrait;
        else if (first == tklandscape) o = kPMLandscape;
        else return errsyntax;
        if (SInt16 err = readyformat()) return err;
        if (OSStatus e = PMSetOrientation(mainglobals.pageformat, o, false)) resultsystem(e);
        return 0;
    }
    case tkprintrange: {
        // Two whole numbers separated by a comma (blanks around them allowed).
        SInt32 v[2] = {0, 0};
        const size_t comma = text.find(',');
        if (comma == std::string::npos) return errnocomma;
        for (int i = 0; i < 2; ++i) {
            const std::string item = i ? text.substr(comma + 1) : text.substr(0, comma);
            char* end = nullptr;
            const long n = std::strtol(item.c_str(), &end, 10);
            while (end && (*end == ' ' || *end == '\t')) ++end;
            if (!end || *end || item.find_first_not_of(" \t") == std::string::npos) return errnotinteger;
            v[i] = SInt32(std::clamp<long>(n, -2000000000L, 2000000000L));
        }
        OSStatus e = noErr;
        if (v[0] == 0 && v[1] == 0) {
            e = PMSetPageRange(mainglobals.printsettings, 1, kPMPrintAllPages);
            if (!e) e = PMSetFirstPage(mainglobals.printsettings, 1, false);
            if (!e) e = PMSetLastPage(mainglobals.printsettings, kPMPrintAllPages, false);
        } else {
            const UInt32 first = UInt32(v[0] <= 0 ? 1 : std::min<SInt32>(v[0], 32000));
            const UInt32 last = UInt32(std::max<SInt32>(std::min<SInt32>(v[1], 32000), SInt32(first)));
            e = PMSetPageRange(mainglobals.printsettings, first, last);
            if (!e) e = PMSetFirstPage(mainglobals.printsettings, first, false);
            if (!e) e = PMSetLastPage(mainglobals.printsettings, last, false);
        }
        return printerror(e, errprinter);
    }
    case tkprintcopies: {
        SInt32 n = 0;
        if (SInt16 err = fredtolong(value, &n)) return err;
        n = std::clamp<SInt32>(n, 1, 32000);
        ps.copies = UInt32(n);
        return printerror(PMSetCopies(mainglobals.printsettings, UInt32(n), false), errprinter);
    }
    case tkprinter: {
        std::vector<std::string> names;
        UInt32 current = 0;
        if (!PMSessionCreatePrinterList(mainglobals.printsession, &names, &current))
            for (const std::string& n : names)
                if (equalnocase(n, text)) {
                    if (OSStatus e = PMSessionSetCurrentPrinter(mainglobals.printsession, n)) resultsystem(e);
                    break;
                }
        MyReleasePageFormat();
        (void)readyformat();
        return 0;
    }
    case tkpapersize: {
        int form = 0;
        for (char c : text)
            if (std::isalpha(static_cast<unsigned char>(c)) && c != 'x' && c != 'X') form = 2;
        if (!form && text.find('.') != std::string::npos) form = 1;
        if (SInt16 err = readyformat()) return err;
        PMPrinter printer = 0;
        if (OSStatus e = PMSessionGetCurrentPrinter(mainglobals.printsession, &printer))
            return printerror(e, e == kPMNotImplemented ? errprinter : errprintfailed);
        std::vector<PMPageFormat> list;
        if (OSStatus e = PMSessionCreatePageFormatList(mainglobals.printsession, printer, &list))
            return printerror(e, e == kPMNotImplemented ? errprinter : errprintfailed);
        bool done = false;
        for (PMPageFormat f : list) {
            if (!done && !PMSessionValidatePageFormat(mainglobals.printsession, f, nullptr) &&
                equalnocase(papertext(f, form), text)) {
                PMRect r{};
                if (!PMGetUnadjustedPaperRect(f, &r) && !PMCopyPageFormat(f, mainglobals.pageformat) &&
                    !PMSetUnadjustedPaperRect(mainglobals.pageformat, &r))
                    done = true;
            }
            PMRelease(f);
        }
        if (!done) setresultitem(resultnopapersize);
        return 0;
    }
    default: return errnoproperty;
    }
}
