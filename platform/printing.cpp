// Printing: page formats and settings as plain records in one table, pages
// drawn into ports over pixel buffers and turned into PDF pages with cairo
// (the pixels as an image, pixels copied there from finer ones as images of
// their own resolution, the text drawn through the port's text procedure as
// real text), the document handed to CUPS, written to a file or opened.
#include "platform/printing.h"

#include "platform/atomicfile.h"
#include "platform/controls.h"
#include "platform/files.h"
#include "platform/fonts.h"
#include "platform/lazylibs.h"
#include "platform/menus.h"
#include "platform/printdialogs.h"
#include "platform/quickdraw.h"
#include "platform/textutils.h"
#include "platform/userreach.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <cups/cups.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <variant>

namespace {

struct pageformat {
    double width = velprinting::defaultwidth, height = velprinting::defaultheight;
    double margin = velprinting::margin;
    UInt16 orientation = kPMPortrait;
    std::string name = velprinting::defaultpaper;  // UTF-8; empty for a size of no known name
};

struct printsettings {
    UInt32 first = 1, last = kPMPrintAllPages;  // as chosen
    UInt32 rangefirst = 1, rangelast = kPMPrintAllPages;  // the pages offered
    UInt32 copies = 1;
    std::string jobname;
};

// One text run drawn on a page, in page pixels.
struct textrun {
    double x = 0, y = 0;
    std::string macroman;
    std::vector<double> advances;  // the player's advance of each character
    SInt16 font = 0, face = 0;
    double size = 12;
    RGBColor colour{};
};

// Pixels copied onto a page from more pixels than the page holds there (a
// picture rasterized finer than the page), kept at their own resolution:
// the source's pixels, where they land and the part of that the clip let
// through (page pixels), and the page's pixels there just after the copy,
// so that what is drawn over them later still shows over them.
struct imagerun {
    Rect dest{}, shown{};
    int width = 0, height = 0;
    std::vector<UInt32> pixels;  // width x height, xRGB
    std::vector<UInt32> after;   // the page's pixels in shown, once copied
};

struct document {
    std::vector<UInt8> pdf;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    pageformat format;
    UInt32 pages = 0;
    // The page in progress.
    bool inpage = false;
    int width = 0, height = 0;
    std::vector<UInt8> pixels;
    GWorldPtr port{};
    QDProcs procs{};
    std::vector<textrun> texts;
    std::vector<imagerun> images;
};

struct session {
    OSStatus error = noErr;
    UInt16 destination = kPMDestinationPrinter;
    std::string path;
    std::string printer;  // chosen by name; empty: the default printer
    printsettings settings;
    std::unique_ptr<document> doc;
};

using object = std::variant<session, pageformat, printsettings>;

struct state {
    std::map<UInt32, object> objects;
    UInt32 next = 0x7000;
    std::string server;
    UInt32 lastpages = 0;
    std::string lastpath;
};

state& st() {
    static state s;
    return s;
}

// The id kind of each kind of object, so that one kind's id finds only that
// kind.
template <class T> struct refof;
template <> struct refof<session> { using type = PMPrintSession; };
template <> struct refof<pageformat> { using type = PMPageFormat; };
template <> struct refof<printsettings> { using type = PMPrintSettings; };
template <class T> using ref = typename refof<T>::type;

template <class T>
T* find(ref<T> id) {
    auto it = st().objects.find(id.id);
    return it == st().objects.end() ? nullptr : std::get_if<T>(&it->second);
}

template <class T>
ref<T> make(T value) {
    state& s = st();
    while (s.objects.count(++s.next) || s.next == 0) {
    }
    s.objects.emplace(s.next, object(std::move(value)));
    return ref<T>(s.next);
}

// Releases an object of the kind T; noErr for 0.
template <class T>
OSStatus release(ref<T> object) {
    if (!object) return noErr;
    auto it = st().objects.find(object.id);
    if (it == st().objects.end() || !std::holds_alternative<T>(it->second)) return kPMInvalidParameter;
    if (session* s = std::get_if<session>(&it->second); s && s->doc) {
        if (s->doc->port) DisposeGWorld(s->doc->port);
        if (s->doc->cr) cairo_destroy(s->doc->cr);
        if (s->doc->surface) cairo_surface_destroy(s->doc->surface);
    }
    st().objects.erase(it);
    return noErr;
}

// --- the print system ------------------------------------------------------

struct destlist {
    cups_dest_t* dests = nullptr;
    int count = 0;
    // No printers when CUPS's library is missing.
    destlist() {
        if (!vellazy::available(vellazy::library::cups)) return;
        if (!st().server.empty()) cupsSetServer(st().server.c_str());
        count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    }
    ~destlist() {
        if (dests) cupsFreeDests(count, dests);
    }
    destlist(const destlist&) = delete;
    destlist& operator=(const destlist&) = delete;
    // The session's printer: the one named, else the default, else the first.
    cups_dest_t* current(const std::string& name) const {
        if (count <= 0) return nullptr;
        if (!name.empty())
            for (int i = 0; i < count; ++i)
                if (!dests[i].instance && name == dests[i].name) return &dests[i];
        for (int i = 0; i < count; ++i)
            if (dests[i].is_default) return &dests[i];
        return &dests[0];
    }
};

// The printer ids name the printer by position in the session's list.
std::map<PMPrinter, std::string>& printerids() {
    static std::map<PMPrinter, std::string> ids;
    return ids;
}

// --- fonts for the PDF -----------------------------------------------------

cairo_font_face_t* pdffont(SInt16 font, SInt16 face) {
    static FT_Library library = [] {
        FT_Library l = nullptr;
        return FT_Init_FreeType(&l) == 0 ? l : nullptr;
    }();
    static std::map<std::string, std::pair<FT_Face, cairo_font_face_t*>> faces;
    bool synthbold = false, synthitalic = false;
    const std::string path = fonts::facepath(font, face, &synthbold, &synthitalic);
    const std::string key = path + (synthbold ? "+b" : "") + (synthitalic ? "+i" : "");
    auto it = faces.find(key);
    if (it != faces.end()) return it->second.second;
    FT_Face ftface = nullptr;
    cairo_font_face_t* cface = nullptr;
    if (library && !path.empty() && FT_New_Face(library, path.c_str(), 0, &ftface) == 0) {
        cface = cairo_ft_font_face_create_for_ft_face(ftface, 0);
        unsigned synth = (synthbold ? CAIRO_FT_SYNTHESIZE_BOLD : 0) | (synthitalic ? CAIRO_FT_SYNTHESIZE_OBLIQUE : 0);
        if (synth) cairo_ft_font_face_set_synthesize(cface, synth);
    } else {
        cface = cairo_toy_font_face_create("sans-serif", synthitalic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                                           (face & bold) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    }
    faces.emplace(key, std::make_pair(ftface, cface));
    return cface;
}

// --- pages -----------------------------------------------------------------

document* drawing() {
    // The page's port is current while its text procedure runs.
    GrafPtr port;
    GetPort(&port);
    for (auto& [id, o] : st().objects)
        if (session* s = std::get_if<session>(&o); s && s->doc && s->doc->inpage && s->doc->port == port)
            return s->doc.get();
    return nullptr;
}

// The page port's text procedure: the run is noted where the pen stands and
// the pen advances as the standard procedure moves it, with nothing drawn
// into the pixels.
void pagetext(SInt16 count, const void* buffer, Point numer, Point denom) {
    QDTextProcPtr standard = QDGetStandardTextProc();
    document* doc = drawing();
    GrafPtr port;
    GetPort(&port);
    GrafPortRecord* r = GetPortRecord(port);
    if (!doc || !r || count <= 0 || !buffer) {
        if (standard) standard(count, buffer, numer, denom);
        return;
    }
    const Point pen = r->pnLoc;
    const double sx = denom.h ? double(numer.h) / denom.h : 1.0;
    const double sy = denom.v ? double(numer.v) / denom.v : 1.0;
    ScopedRgn clip;
    GetPortClipRegion(port, RgnHandle(clip));
    if (r->pnVis >= 0 && PtInRgn(pen, RgnHandle(clip)) && PtInRgn(pen, r->visRgn)) {
        textrun run;
        run.x = pen.h - r->portRect.left;
        run.y = pen.v - r->portRect.top;
        run.macroman.assign(static_cast<const char*>(buffer), size_t(count));
        for (unsigned char c : run.macroman) run.advances.push_back(CharWidth(c) * sx);
        run.font = r->txFont;
        run.face = r->txFace;
        run.size = fonts::effectivesize(r->txSize) * sy;
        run.colour = r->rgbFgColor;
        doc->texts.push_back(std::move(run));
    }
    ScopedRgn empty;
    SetPortClipRegion(port, RgnHandle(empty));
    if (standard) standard(count, buffer, numer, denom);
    SetPortClipRegion(port, RgnHandle(clip));
}

// The page port's bits procedure: a copy from a direct-pixel source larger
// than where it lands, through a rectangular clip, is also kept as an image
// of the source's own pixels; every copy is drawn into the page's pixels.
void pagebits(const BitMap* srcBits, const Rect* srcRect, const Rect* dstRect, SInt16 mode, RgnHandle maskRgn) {
    StdBits(srcBits, srcRect, dstRect, mode, maskRgn);
    document* doc = drawing();
    GrafPtr port;
    GetPort(&port);
    GrafPortRecord* r = GetPortRecord(port);
    if (!doc || !r || !srcBits || !srcRect || !dstRect || mode != srcCopy || maskRgn || r->pnVis < 0) return;
    const bool direct = (srcBits->rowBytes & 0x8000) && reinterpret_cast<const PixMap*>(srcBits)->pixelSize >= 16;
    const int sw = srcRect->right - srcRect->left, sh = srcRect->bottom - srcRect->top;
    const int dw = dstRect->right - dstRect->left, dh = dstRect->bottom - dstRect->top;
    if (!direct || dw <= 0 || dh <= 0 || (sw <= dw && sh <= dh)) return;
    ScopedRgn clip, area;
    GetPortClipRegion(port, RgnHandle(clip));
    SectRgn(RgnHandle(clip), r->visRgn, RgnHandle(area));
    if (!IsRegionRectangular(RgnHandle(area))) return;
    Rect within{}, shown{};
    GetRegionBounds(RgnHandle(area), &within);
    if (!SectRect(&within, dstRect, &shown)) return;
    // Page pixels: the port's coordinates less its corner, within the page.
    const auto topage = [&](Rect x) {
        OffsetRect(&x, SInt16(-r->portRect.left), SInt16(-r->portRect.top));
        return x;
    };
    const Rect page{0, 0, SInt16(doc->height), SInt16(doc->width)};
    imagerun run;
    run.dest = topage(*dstRect);
    const Rect local = topage(shown);
    if (!SectRect(&local, &page, &run.shown)) return;
    run.width = sw;
    run.height = sh;
    run.pixels.resize(size_t(sw) * size_t(sh));
    const Rect bounds{0, 0, SInt16(sh), SInt16(sw)};
    GWorldPtr copy{};
    if (NewGWorldFromPtr(&copy, 32, &bounds, CTabHandle{}, GDHandle{}, kNativeEndianPixMap, Ptr(run.pixels.data()),
                         sw * 4) != noErr)
        return;
    {
        PortGuard guard(copy);
        CopyBits(srcBits, GetPortBitMapForCopyBits(copy), srcRect, &bounds, srcCopy, RgnHandle{});
    }
    DisposeGWorld(copy);
    const auto* px = reinterpret_cast<const UInt32*>(doc->pixels.data());
    for (int v = run.shown.top; v < run.shown.bottom; ++v)
        for (int h = run.shown.left; h < run.shown.right; ++h) run.after.push_back(px[size_t(v) * size_t(doc->width) + size_t(h)]);
    doc->images.push_back(std::move(run));
}

// The kept images over the page's pixels, each within where it was shown,
// with what was drawn over it afterwards laid on top again.
void drawimages(document& doc, double m) {
    cairo_t* cr = doc.cr;
    const auto* px = reinterpret_cast<const UInt32*>(doc.pixels.data());
    for (imagerun& run : doc.images) {
        const int w = run.shown.right - run.shown.left, h = run.shown.bottom - run.shown.top;
        cairo_save(cr);
        cairo_rectangle(cr, m + run.shown.left, m + run.shown.top, w, h);
        cairo_clip(cr);
        cairo_surface_t* image = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(run.pixels.data()), CAIRO_FORMAT_RGB24, run.width, run.height, run.width * 4);
        cairo_translate(cr, m + run.dest.left, m + run.dest.top);
        cairo_scale(cr, double(run.dest.right - run.dest.left) / run.width,
                    double(run.dest.bottom - run.dest.top) / run.height);
        cairo_set_source_surface(cr, image, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_surface_destroy(image);
        cairo_restore(cr);
        // The page's pixels that changed since: opaque, the rest clear.
        std::vector<UInt32> over(size_t(w) * size_t(h), 0);
        bool any = false;
        for (int v = 0; v < h; ++v)
            for (int x = 0; x < w; ++x) {
                const UInt32 now = px[size_t(run.shown.top + v) * size_t(doc.width) + size_t(run.shown.left + x)];
                if (now != run.after[size_t(v) * size_t(w) + size_t(x)]) {
                    over[size_t(v) * size_t(w) + size_t(x)] = now | 0xFF000000u;
                    any = true;
                }
            }
        if (!any) continue;
        cairo_surface_t* drawn = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(over.data()),
                                                                     CAIRO_FORMAT_ARGB32, w, h, w * 4);
        cairo_set_source_surface(cr, drawn, m + run.shown.left, m + run.shown.top);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_paint(cr);
        cairo_surface_destroy(drawn);
    }
}

cairo_status_t collect(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<UInt8>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

void pagesize(const pageformat& f, double* w, double* h) {
    const bool landscape = f.orientation == kPMLandscape || f.orientation == kPMReverseLandscape;
    *w = landscape ? f.height : f.width;
    *h = landscape ? f.width : f.height;
}

void drawpage(document& doc) {
    cairo_t* cr = doc.cr;
    const double m = doc.format.margin;
    cairo_save(cr);
    cairo_rectangle(cr, m, m, doc.width, doc.height);
    cairo_clip(cr);
    // Only pages with something besides white carry an image.
    const auto* px = reinterpret_cast<const UInt32*>(doc.pixels.data());
    const size_t n = size_t(doc.width) * size_t(doc.height);
    if (std::any_of(px, px + n, [](UInt32 p) { return (p & 0xFFFFFFu) != 0xFFFFFFu; })) {
        cairo_surface_t* image = cairo_image_surface_create_for_data(doc.pixels.data(), CAIRO_FORMAT_RGB24, doc.width,
                                                                     doc.height, doc.width * 4);
        cairo_set_source_surface(cr, image, m, m);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_paint(cr);
        cairo_surface_destroy(image);
    }
    drawimages(doc, m);
    for (const textrun& t : doc.texts) {
        cairo_set_font_face(cr, pdffont(t.font, t.face));
        cairo_set_font_size(cr, t.size);
        cairo_set_source_rgb(cr, t.colour.red / 65535.0, t.colour.green / 65535.0, t.colour.blue / 65535.0);
        // Each character at the player's own advance, so runs line up as on screen.
        double x = m + t.x;
        const double y = m + t.y;
        std::string utf8;
        for (size_t i = 0; i < t.macroman.size(); ++i) {
            const char c = t.macroman[i];
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && static_cast<unsigned char>(c) >= 0x20) {
                cairo_move_to(cr, x, y);
                utf8 = MacRomanToUtf8(std::string_view(&t.macroman[i], 1));
                cairo_show_text(cr, utf8.c_str());
            }
            x += t.advances[i];
        }
        if (t.face & underline) {
            cairo_set_line_width(cr, std::max(0.5, t.size / 14.0));
            cairo_move_to(cr, m + t.x, y + 1.5);
            cairo_line_to(cr, x, y + 1.5);
            cairo_stroke(cr);
        }
    }
    cairo_restore(cr);
}

// The question installed before a preview opens.
velprinting::previewgate& previewquestion() {
    static velprinting::previewgate g = nullptr;
    return g;
}

// A printer's or a preview's document goes into a new file of the player's
// private temporary folder (made by mkdtemp, the user's alone, removed with
// all it holds when the player ends): 0, or the error of writing it.
OSStatus jobfile(const std::vector<UInt8>& pdf, std::filesystem::path* file) {
    const std::string& folder = FSTemporaryFolder();
    if (folder.empty()) return dirNFErr;
    static unsigned serial = 0;
    *file = std::filesystem::path(folder) / ("job-" + std::to_string(++serial) + ".pdf");
    if (OSStatus err = WriteFileAtomically(*file, std::span<const UInt8>(pdf.data(), pdf.size()), 0600)) return err;
    st().lastpath = file->string();
    return noErr;
}

// The document goes where the session says: 0, or the error of writing it.
OSStatus deliver(session& s, const std::vector<UInt8>& pdf) {
    namespace fs = std::filesystem;
    if (s.destination == kPMDestinationFile) {
        if (s.path.empty()) return kPMInvalidParameter;
        st().lastpath = s.path;
        return WriteFileAtomically(s.path, std::span<const UInt8>(pdf.data(), pdf.size()));
    }
    fs::path file;
    if (s.destination == kPMDestinationPreview) {
        // The file stays until the player ends: the viewer xdg-open starts
        // may read it at any time after xdg-open returns.
        if (OSStatus err = jobfile(pdf, &file)) return err;
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        const char* test = std::getenv("VELMORA_TEST");
        if ((test && *test == '1') || ((!display || !*display) && (!wayland || !*wayland))) {
            std::fprintf(stderr, "print preview: %s\n", file.c_str());
            return noErr;
        }
        // The system's opener, as the gate allows.
        const std::string opener = systemprogram("xdg-open");
        std::string name = "xdg-open", path = file.string();
        char* argv[] = {name.data(), path.data(), nullptr};
        systemenvironment environment;
        pid_t pid = 0;
        if (opener.empty() || (previewquestion() && !previewquestion()()) ||
            posix_spawn(&pid, opener.c_str(), nullptr, nullptr, argv, environment.get()) != 0) {
            std::fprintf(stderr, "print preview: %s\n", file.c_str());
            return noErr;
        }
        int status = 0;
        (void)waitpid(pid, &status, 0);
        return noErr;
    }
    destlist list;
    cups_dest_t* dest = list.current(s.printer);
    if (!dest) return kPMNoDefaultPrinter;
    if (OSStatus err = jobfile(pdf, &file)) return err;
    cups_option_t* options = nullptr;
    int count = 0;
    const std::string copies = std::to_string(std::max<UInt32>(1, s.settings.copies));
    count = cupsAddOption("copies", copies.c_str(), count, &options);
    const std::string title = s.settings.jobname.empty() ? std::string("Untitled") : s.settings.jobname;
    const int job = cupsPrintFile(dest->name, file.c_str(), title.c_str(), count, options);
    cupsFreeOptions(count, options);
    // The print system has taken the document (or refused it): the file goes.
    std::error_code ec;
    fs::remove(file, ec);
    return job > 0 ? OSStatus(noErr) : OSStatus(kPMNotImplemented);
}

} // namespace

// --- sessions ------------------------------------------------------------------

OSStatus PMCreateSession(PMPrintSession* out) {
    if (!out) return kPMInvalidParameter;
    *out = make(session{});
    return noErr;
}

OSStatus PMRelease(PMPrintSession object) { return release<session>(object); }
OSStatus PMRelease(PMPageFormat object) { return release<pageformat>(object); }
OSStatus PMRelease(PMPrintSettings object) { return release<printsettings>(object); }

OSStatus PMSessionError(PMPrintSession id) {
    session* s = find<session>(id);
    return s ? s->error : kPMInvalidParameter;
}

OSStatus PMSessionSetError(PMPrintSession id, OSStatus error) {
    session* s = find<session>(id);
    if (!s) return kPMInvalidParameter;
    s->error = error;
    return noErr;
}

OSStatus PMSessionSetDestination(PMPrintSession id, PMPrintSettings, UInt16 kind, const std::string& path) {
    session* s = find<session>(id);
    if (!s || (kind != kPMDestinationPrinter && kind != kPMDestinationFile && kind != kPMDestinationPreview))
        return kPMInvalidParameter;
    if (kind == kPMDestinationFile && path.empty()) return kPMInvalidParameter;
    s->destination = kind;
    s->path = kind == kPMDestinationFile ? path : std::string();
    return noErr;
}

// --- page formats -----------------------------------------------------------------

OSStatus PMCreatePageFormat(PMPageFormat* out) {
    if (!out) return kPMInvalidParameter;
    *out = make(pageformat{});
    return noErr;
}

OSStatus PMSessionDefaultPageFormat(PMPrintSession id, PMPageFormat format) {
    pageformat* f = find<pageformat>(format);
    if (!find<session>(id) || !f) return kPMInvalidParameter;
    *f = pageformat{};
    return noErr;
}

OSStatus PMCopyPageFormat(PMPageFormat from, PMPageFormat to) {
    pageformat* a = find<pageformat>(from);
    pageformat* b = find<pageformat>(to);
    if (!a || !b) return kPMInvalidParameter;
    *b = *a;
    return noErr;
}

OSStatus PMSessionValidatePageFormat(PMPrintSession, PMPageFormat format, Boolean* changed) {
    pageformat* f = find<pageformat>(format);
    if (!f) return kPMInvalidParameter;
    bool c = false;
    if (f->width < 2 * f->margin + 1 || f->height < 2 * f->margin + 1) {
        *f = pageformat{};
        c = true;
    }
    if (changed) *changed = c;
    return noErr;
}

OSStatus PMGetAdjustedPageRect(PMPageFormat format, PMRect* rect) {
    pageformat* f = find<pageformat>(format);
    if (!f || !rect) return kPMInvalidParameter;
    double w = 0, h = 0;
    pagesize(*f, &w, &h);
    *rect = PMRect{0, 0, h - 2 * f->margin, w - 2 * f->margin};
    return noErr;
}

OSStatus PMGetAdjustedPaperRect(PMPageFormat format, PMRect* rect) {
    pageformat* f = find<pageformat>(format);
    if (!f || !rect) return kPMInvalidParameter;
    double w = 0, h = 0;
    pagesize(*f, &w, &h);
    *rect = PMRect{-f->margin, -f->margin, h - f->margin, w - f->margin};
    return noErr;
}

OSStatus PMGetUnadjustedPaperRect(PMPageFormat format, PMRect* rect) {
    pageformat* f = find<pageformat>(format);
    if (!f || !rect) return kPMInvalidParameter;
    *rect = PMRect{-f->margin, -f->margin, f->height - f->margin, f->width - f->margin};
    return noErr;
}

OSStatus PMSetUnadjustedPaperRect(PMPageFormat format, const PMRect* rect) {
    pageformat* f = find<pageformat>(format);
    if (!f || !rect) return kPMInvalidParameter;
    const double w = rect->right - rect->left, h = rect->bottom - rect->top;
    if (w < 2 * f->margin + 1 || h < 2 * f->margin + 1) return kPMInvalidParameter;
    if (w != f->width || h != f->height) f->name.clear();
    f->width = w;
    f->height = h;
    return noErr;
}

OSStatus PMGetPaperName(PMPageFormat format, std::string* name) {
    pageformat* f = find<pageformat>(format);
    if (!f || !name) return kPMInvalidParameter;
    *name = f->name;
    return noErr;
}

OSStatus PMGetOrientation(PMPageFormat format, UInt16* orientation) {
    pageformat* f = find<pageformat>(format);
    if (!f || !orientation) return kPMInvalidParameter;
    *orientation = f->orientation;
    return noErr;
}

OSStatus PMSetOrientation(PMPageFormat format, UInt16 orientation, Boolean) {
    pageformat* f = find<pageformat>(format);
    if (!f || orientation < kPMPortrait || orientation > kPMReverseLandscape) return kPMInvalidParameter;
    f->orientation = orientation;
    return noErr;
}

// --- print settings ------------------------------------------------------------------

OSStatus PMCreatePrintSettings(PMPrintSettings* out) {
    if (!out) return kPMInvalidParameter;
    *out = make(printsettings{});
    return noErr;
}

OSStatus PMSessionDefaultPrintSettings(PMPrintSession id, PMPrintSettings settings) {
    printsettings* p = find<printsettings>(settings);
    if (!find<session>(id) || !p) return kPMInvalidParameter;
    *p = printsettings{};
    return noErr;
}

OSStatus PMSessionValidatePrintSettings(PMPrintSession id, PMPrintSettings settings, Boolean* changed) {
    printsettings* p = find<printsettings>(settings);
    if (!find<session>(id) || !p) return kPMInvalidParameter;
    bool c = false;
    if (p->first < 1) p->first = 1, c = true;
    if (p->last < p->first) p->last = p->first, c = true;
    if (p->copies < 1) p->copies = 1, c = true;
    if (changed) *changed = c;
    return noErr;
}

OSStatus PMSetPageRange(PMPrintSettings settings, UInt32 first, UInt32 last) {
    printsettings* p = find<printsettings>(settings);
    if (!p || first < 1 || last < first) return kPMInvalidParameter;
    // The pages the print dialog offers; the chosen first and last are read within them.
    p->rangefirst = first;
    p->rangelast = last;
    return noErr;
}

OSStatus PMGetFirstPage(PMPrintSettings settings, UInt32* first) {
    printsettings* p = find<printsettings>(settings);
    if (!p || !first) return kPMInvalidParameter;
    *first = std::clamp(p->first, p->rangefirst, p->rangelast);
    return noErr;
}

OSStatus PMGetLastPage(PMPrintSettings settings, UInt32* last) {
    printsettings* p = find<printsettings>(settings);
    if (!p || !last) return kPMInvalidParameter;
    *last = std::clamp(p->last, std::clamp(p->first, p->rangefirst, p->rangelast), p->rangelast);
    return noErr;
}

OSStatus PMSetFirstPage(PMPrintSettings settings, UInt32 first, Boolean) {
    printsettings* p = find<printsettings>(settings);
    if (!p || first < 1) return kPMInvalidParameter;
    p->first = first;
    return noErr;
}

OSStatus PMSetLastPage(PMPrintSettings settings, UInt32 last, Boolean) {
    printsettings* p = find<printsettings>(settings);
    if (!p || last < 1) return kPMInvalidParameter;
    p->last = last;
    return noErr;
}

OSStatus PMGetCopies(PMPrintSettings settings, UInt32* copies) {
    printsettings* p = find<printsettings>(settings);
    if (!p || !copies) return kPMInvalidParameter;
    *copies = p->copies;
    return noErr;
}

OSStatus PMSetCopies(PMPrintSettings settings, UInt32 copies, Boolean) {
    printsettings* p = find<printsettings>(settings);
    if (!p || copies < 1) return kPMInvalidParameter;
    p->copies = copies;
    return noErr;
}

OSStatus PMSetJobName(PMPrintSettings settings, const std::string& name) {
    printsettings* p = find<printsettings>(settings);
    if (!p) return kPMInvalidParameter;
    p->jobname = name;
    return noErr;
}

// --- dialogs -----------------------------------------------------------------------

namespace {

velprinting::dialogrunner& runner() {
    static velprinting::dialogrunner r = nullptr;
    return r;
}

SInt16 rundialog(DialogRef d) {
    ShowWindow(GetDialogWindow(d));
    SelectWindow(GetDialogWindow(d));
    SInt16 item = 0;
    if (runner()) runner()(d, &item);
    else ModalDialog(nullptr, &item);
    return item;
}

void setradio(DialogRef d, SInt16 item, bool on) {
    ControlRef c{};
    if (GetDialogItemAsControl(d, item, &c) == noErr) SetControlValue(c, on ? 1 : 0);
}

bool radio(DialogRef d, SInt16 item) {
    ControlRef c{};
    return GetDialogItemAsControl(d, item, &c) == noErr && GetControlValue(c) != 0;
}

// The whole number an edit item holds; false for anything else or nothing.
bool number(DialogRef d, SInt16 item, UInt32* value) {
    const std::string text = GetDialogItemString(d, item);
    size_t start = text.find_first_not_of(' '), end = text.find_last_not_of(' ');
    if (start == std::string::npos) return false;
    const std::string digits = text.substr(start, end - start + 1);
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    *value = UInt32(std::strtoul(digits.c_str(), nullptr, 10));
    return true;
}

// The papers of the session's current printer; none without a printer.
std::vector<velprinting::paper> printerpapers(PMPrintSession id) {
    std::vector<velprinting::paper> out;
    PMPrinter printer{};
    std::vector<PMPageFormat> list;
    if (PMSessionGetCurrentPrinter(id, &printer) != noErr || PMSessionCreatePageFormatList(id, printer, &list) != noErr)
        return out;
    for (PMPageFormat one : list) {
        if (const pageformat* f = find<pageformat>(one)) out.push_back({f->name, f->width, f->height});
        PMRelease(one);
    }
    return out;
}

} // namespace

namespace velprinting {
void setdialogrunner(dialogrunner r) { runner() = r; }
void setpreviewgate(previewgate g) { previewquestion() = g; }

std::string paperlabel(const paper& p) {
    char size[64];
    std::snprintf(size, sizeof size, "%g x %g points", p.width, p.height);
    return p.name.empty() ? std::string(size) : p.name + " (" + size + ")";
}

std::vector<paper> paperchoices(const std::vector<paper>& printer, const paper& current, size_t* selected) {
    std::vector<paper> out;
    for (const paper& p : printer) {
        const bool same = std::any_of(out.begin(), out.end(), [&](const paper& q) {
            return q.name == p.name && q.width == p.width && q.height == p.height;
        });
        if (!same) out.push_back(p);
    }
    // The format's own paper: by name and size, else by size alone; one the
    // printer does not list comes first.
    const auto match = [&](bool byname) {
        return std::find_if(out.begin(), out.end(), [&](const paper& p) {
            return p.width == current.width && p.height == current.height && (!byname || p.name == current.name);
        });
    };
    auto it = match(true);
    if (it == out.end()) it = match(false);
    if (it == out.end()) it = out.insert(out.begin(), current);
    if (selected) *selected = size_t(it - out.begin());
    return out;
}
} // namespace velprinting

OSStatus PMSessionPageSetupDialog(PMPrintSession id, PMPageFormat format, Boolean* accepted) {
    pageformat* f = find<pageformat>(format);
    if (!find<session>(id) || !f) return kPMInvalidParameter;
    if (accepted) *accepted = false;
    const velprinting::paper current{f->name, f->width, f->height};
    const bool landscape = f->orientation == kPMLandscape || f->orientation == kPMReverseLandscape;
    size_t selected = 0;
    const std::vector<velprinting::paper> offered =
        velprinting::paperchoices(printerpapers(id), current, &selected);
    DialogRef d = GetNewDialog(velprinting::pagesetupdialog, nullptr, WindowRef());
    if (!d) return kPMInvalidParameter;
    ControlRef popup{};
    const UInt8 untitled[1] = {0};
    MenuRef menu = NewMenu(velprinting::papermenu, untitled);
    if (GetDialogItemAsControl(d, velprinting::setuppaper, &popup) == noErr && menu) {
        for (const velprinting::paper& p : offered) {
            std::string roman;
            (void)Utf8ToMacRoman(velprinting::paperlabel(p), roman, '?');
            Str255 item;
            item[0] = UInt8(std::min<size_t>(roman.size(), 255));
            std::memcpy(item + 1, roman.data(), item[0]);
            (void)AppendMenuItemText(menu, item);
        }
        (void)SetControlPopupMenuHandle(popup, menu);
        SetControlValue(popup, SInt16(selected + 1));
    }
    setradio(d, velprinting::setupportrait, !landscape);
    setradio(d, velprinting::setuplandscape, landscape);
    SetDialogDefaultItem(d, velprinting::itemok);
    SetDialogCancelItem(d, velprinting::itemcancel);
    SInt16 item = 0;
    while ((item = rundialog(d)) != velprinting::itemok && item != velprinting::itemcancel && item != 0) {
        if (item == velprinting::setupportrait || item == velprinting::setuplandscape) {
            setradio(d, velprinting::setupportrait, item == velprinting::setupportrait);
            setradio(d, velprinting::setuplandscape, item == velprinting::setuplandscape);
        }
    }
    if (item == velprinting::itemok) {
        // The format may have gone while the dialog ran: look it up again.
        if (pageformat* now = find<pageformat>(format)) {
            const bool turned = radio(d, velprinting::setuplandscape);
            if (turned != landscape) now->orientation = turned ? kPMLandscape : kPMPortrait;
            const SInt16 chosen = popup ? GetControlValue(popup) : 0;
            if (chosen >= 1 && size_t(chosen) <= offered.size()) {
                const velprinting::paper& p = offered[size_t(chosen - 1)];
                now->name = p.name;
                now->width = p.width;
                now->height = p.height;
            }
        }
        if (accepted) *accepted = true;
    }
    DisposeDialog(d);
    if (menu) DisposeMenu(menu);
    return noErr;
}

OSStatus PMSessionPrintDialog(PMPrintSession id, PMPrintSettings settings, PMPageFormat, Boolean* accepted) {
    printsettings* p = find<printsettings>(settings);
    if (!find<session>(id) || !p) return kPMInvalidParameter;
    if (accepted) *accepted = false;
    DialogRef d = GetNewDialog(velprinting::printdialog, nullptr, WindowRef());
    if (!d) return kPMInvalidParameter;
    const UInt32 first = std::clamp(p->first, p->rangefirst, p->rangelast);
    const UInt32 last = std::clamp(p->last, first, p->rangelast);
    const bool all = first <= p->rangefirst && last >= p->rangelast;
    SetDialogItemString(d, velprinting::printcopies, std::to_string(p->copies));
    setradio(d, velprinting::printall, all);
    setradio(d, velprinting::printfrom, !all);
    SetDialogItemString(d, velprinting::printfirst, std::to_string(first));
    SetDialogItemString(d, velprinting::printlast,
                        p->rangelast == kPMPrintAllPages && last == kPMPrintAllPages ? std::string() : std::to_string(last));
    SelectDialogItemText(d, velprinting::printcopies, 0, 32767);
    SetDialogDefaultItem(d, velprinting::itemok);
    SetDialogCancelItem(d, velprinting::itemcancel);
    SInt16 item = 0;
    while ((item = rundialog(d)) != velprinting::itemok && item != velprinting::itemcancel && item != 0) {
        // Choosing All, or From or one of its numbers, sets the radio buttons.
        const bool from = item == velprinting::printfrom || item == velprinting::printfirst || item == velprinting::printlast;
        if (from || item == velprinting::printall) {
            setradio(d, velprinting::printall, !from);
            setradio(d, velprinting::printfrom, from);
        }
    }
    if (item == velprinting::itemok) {
        if (printsettings* now = find<printsettings>(settings)) {
            UInt32 copies = 0;
            if (number(d, velprinting::printcopies, &copies)) now->copies = std::clamp<UInt32>(copies, 1, 32000);
            if (radio(d, velprinting::printfrom)) {
                UInt32 from = 1, to = kPMPrintAllPages;
                if (!number(d, velprinting::printfirst, &from) || from < 1) from = 1;
                if (!number(d, velprinting::printlast, &to)) to = kPMPrintAllPages;
                now->first = from;
                now->last = std::max(from, to);
            } else {
                now->first = 1;
                now->last = kPMPrintAllPages;
            }
        }
        if (accepted) *accepted = true;
    }
    DisposeDialog(d);
    return noErr;
}

// --- printers ------------------------------------------------------------------------

OSStatus PMSessionCreatePrinterList(PMPrintSession id, std::vector<std::string>* names, UInt32* current) {
    session* s = find<session>(id);
    if (!s || !names) return kPMInvalidParameter;
    names->clear();
    destlist list;
    cups_dest_t* cur = list.current(s->printer);
    if (!cur) return kPMNoDefaultPrinter;
    for (int i = 0; i < list.count; ++i) {
        if (list.dests[i].instance) continue;
        if (&list.dests[i] == cur && current) *current = UInt32(names->size());
        names->push_back(list.dests[i].name);
    }
    return noErr;
}

OSStatus PMSessionSetCurrentPrinter(PMPrintSession id, const std::string& name) {
    session* s = find<session>(id);
    if (!s) return kPMInvalidParameter;
    destlist list;
    for (int i = 0; i < list.count; ++i)
        if (!list.dests[i].instance && name == list.dests[i].name) {
            s->printer = name;
            return noErr;
        }
    return list.count > 0 ? OSStatus(kPMInvalidParameter) : OSStatus(kPMNoDefaultPrinter);
}

OSStatus PMSessionGetCurrentPrinter(PMPrintSession id, PMPrinter* printer) {
    session* s = find<session>(id);
    if (!s || !printer) return kPMInvalidParameter;
    destlist list;
    cups_dest_t* cur = list.current(s->printer);
    if (!cur) return kPMNoDefaultPrinter;
    auto& ids = printerids();
    for (auto& [key, name] : ids)
        if (name == cur->name) {
            *printer = key;
            return noErr;
        }
    const PMPrinter key = PMPrinter(UInt32(0x9000 + ids.size()));
    ids.emplace(key, cur->name);
    *printer = key;
    return noErr;
}

OSStatus PMPrinterGetMakeAndModelName(PMPrinter printer, std::string* name) {
    auto it = printerids().find(printer);
    if (it == printerids().end() || !name) return kPMInvalidParameter;
    destlist list;
    for (int i = 0; i < list.count; ++i)
        if (it->second == list.dests[i].name) {
            const char* model =
                cupsGetOption("printer-make-and-model", list.dests[i].num_options, list.dests[i].options);
            *name = model ? model : "";
            return noErr;
        }
    return kPMNoDefaultPrinter;
}

OSStatus PMPrinterGetDriverReleaseInfo(PMPrinter printer, std::string*) {
    if (!printerids().count(printer)) return kPMInvalidParameter;
    return kPMKeyNotFound;  // the print system keeps no driver release texts
}

OSStatus PMSessionCreatePageFormatList(PMPrintSession id, PMPrinter printer, std::vector<PMPageFormat>* list) {
    auto it = printerids().find(printer);
    if (!find<session>(id) || it == printerids().end() || !list) return kPMInvalidParameter;
    list->clear();
    destlist dests;
    cups_dest_t* dest = nullptr;
    for (int i = 0; i < dests.count; ++i)
        if (it->second == dests.dests[i].name) dest = &dests.dests[i];
    if (!dest) return kPMNoDefaultPrinter;
    cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
    if (!info) return kPMNotImplemented;
    const int n = cupsGetDestMediaCount(CUPS_HTTP_DEFAULT, dest, info, 0);
    for (int i = 0; i < n; ++i) {
        cups_size_t size{};
        if (!cupsGetDestMediaByIndex(CUPS_HTTP_DEFAULT, dest, info, i, 0, &size)) continue;
        pageformat f;
        f.width = std::round(size.width * 72.0 / 2540.0);
        f.height = std::round(size.length * 72.0 / 2540.0);
        const char* shown = cupsLocalizeDestMedia(CUPS_HTTP_DEFAULT, dest, info, 0, &size);
        f.name = shown && *shown ? shown : size.media;
        if (f.width < 2 * f.margin + 1 || f.height < 2 * f.margin + 1) continue;
        list->push_back(make(f));
    }
    cupsFreeDestInfo(info);
    return noErr;
}

// --- documents -----------------------------------------------------------------------

OSStatus PMSessionBeginDocument(PMPrintSession id, PMPrintSettings settings, PMPageFormat format) {
    session* s = find<session>(id);
    pageformat* f = find<pageformat>(format);
    printsettings* p = find<printsettings>(settings);
    if (!s || !f || !p) return kPMInvalidParameter;
    if (s->doc) return kPMOutOfScope;
    if (s->destination == kPMDestinationPrinter) {
        destlist list;
        if (!list.current(s->printer)) return s->error = kPMNoDefaultPrinter;
    }
    // Documents are made by cairo: none without its library.
    if (!vellazy::available(vellazy::library::cairo)) return s->error = kPMNotImplemented;
    s->settings = *p;
    auto doc = std::make_unique<document>();
    doc->format = *f;
    double w = 0, h = 0;
    pagesize(*f, &w, &h);
    doc->surface = cairo_pdf_surface_create_for_stream(collect, &doc->pdf, w, h);
    if (cairo_surface_status(doc->surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(doc->surface);
        return s->error = memFullErr;
    }
    if (!s->settings.jobname.empty())
        cairo_pdf_surface_set_metadata(doc->surface, CAIRO_PDF_METADATA_TITLE, s->settings.jobname.c_str());
    doc->cr = cairo_create(doc->surface);
    s->doc = std::move(doc);
    s->error = noErr;
    return noErr;
}

OSStatus PMSessionBeginPage(PMPrintSession id, PMPageFormat, const PMRect*) {
    session* s = find<session>(id);
    if (!s || !s->doc) return kPMOutOfScope;
    if (s->error) return s->error;
    document& doc = *s->doc;
    if (doc.inpage) return kPMOutOfScope;
    double w = 0, h = 0;
    pagesize(doc.format, &w, &h);
    doc.width = int(std::lround(w - 2 * doc.format.margin));
    doc.height = int(std::lround(h - 2 * doc.format.margin));
    doc.pixels.assign(size_t(doc.width) * size_t(doc.height) * 4, 0xFF);
    const Rect bounds{0, 0, SInt16(doc.height), SInt16(doc.width)};
    if (!doc.port) {
        if (NewGWorldFromPtr(&doc.port, 32, &bounds, CTabHandle{}, GDHandle{}, kNativeEndianPixMap,
                             Ptr(doc.pixels.data()), doc.width * 4) != noErr)
            return s->error = memFullErr;
        SetStdCProcs(&doc.procs);
        doc.procs.textProc = pagetext;
        doc.procs.bitsProc = pagebits;
        SetPortGrafProcs(doc.port, &doc.procs);
    } else {
        (void)QDSetPortPixels(doc.port, Ptr(doc.pixels.data()), doc.width * 4, SInt16(doc.width), SInt16(doc.height));
        PortGuard guard(doc.port);
        SetOrigin(0, 0);
        ClipRect(&bounds);
        PenNormal();
        TextFont(0);
        TextSize(0);
        TextFace(0);
        ForeColor(blackColor);
        BackColor(whiteColor);
    }
    doc.texts.clear();
    doc.images.clear();
    doc.inpage = true;
    return noErr;
}

OSStatus PMSessionEndPage(PMPrintSession id) {
    session* s = find<session>(id);
    if (!s || !s->doc || !s->doc->inpage) return kPMOutOfScope;
    document& doc = *s->doc;
    doc.inpage = false;
    if (s->error) return s->error;
    double w = 0, h = 0;
    pagesize(doc.format, &w, &h);
    cairo_pdf_surface_set_size(doc.surface, w, h);
    drawpage(doc);
    cairo_show_page(doc.cr);
    ++doc.pages;
    doc.texts.clear();
    doc.images.clear();
    return noErr;
}

OSStatus PMSessionEndDocument(PMPrintSession id) {
    session* s = find<session>(id);
    if (!s || !s->doc) return kPMOutOfScope;
    std::unique_ptr<document> doc = std::move(s->doc);
    if (doc->port) DisposeGWorld(doc->port);
    cairo_destroy(doc->cr);
    cairo_surface_finish(doc->surface);
    const bool good = cairo_surface_status(doc->surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(doc->surface);
    st().lastpages = doc->pages;
    if (s->error) return s->error;  // a cancelled or failed document is not delivered
    if (!good) return s->error = ioErr;
    if (OSStatus err = deliver(*s, doc->pdf)) return s->error = err;
    return noErr;
}

OSStatus PMSessionGetGraphicsContext(PMPrintSession id, GrafPtr* port) {
    session* s = find<session>(id);
    if (!port) return kPMInvalidParameter;
    *port = GrafPtr();
    if (!s || !s->doc || !s->doc->inpage) return kPMOutOfScope;
    *port = s->doc->port;
    return noErr;
}

namespace velprinting {

void setserver(const std::string& server) {
    st().server = server;
    if (vellazy::available(vellazy::library::cups)) cupsSetServer(server.empty() ? nullptr : server.c_str());
}

UInt32 lastdocumentpages() { return st().lastpages; }
std::string lastdocumentpath() { return st().lastpath; }

} // namespace velprinting
