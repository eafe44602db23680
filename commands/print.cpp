// The print command: the current card, a number of cards or all of them,
// each drawn into a picture as on screen and spread over as many pages as it
// needs, optionally scaled, centred, framed, rasterized or labelled, or the
// text of a field laid out over pages of its own; inside a batch print job
// the pages join the open document.
#include "card/cardwindow.h"
#include "card/fieldactivation.h"
#include "card/fieldprint.h"
#include "card/navigation.h"
#include "commands/mediacommands.h"
#include "commands/merge.h"
#include "commands/syscom.h"
#include "files/export.h"
#include "files/forms.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/eventqueue.h"
#include "foundation/fred.h"
#include "foundation/nomemory.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "platform/events.h"
#include "platform/fonts.h"
#include "platform/memory.h"
#include "platform/printing.h"
#include "platform/quickdraw.h"
#include "platform/textutils.h"
#include "platform/windows.h"
#include "render/compose.h"
#include "script/destination.h"
#include "script/objread.h"
#include "script/operands.h"
#include "script/run.h"
#include "state/mainglobals.h"
#include "storage/recfields.h"
#include "storage/star.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The options a print command inside a batch job does not keep from the job.
constexpr UInt32 cardonlyoptions = 0x1 | 0x2 | 0x8 | 0x10 | 0x20 | 0x40 | 0x80 | 0x200 | 0x20000;

// The print statement, for labels with bracketed expressions, and the page
// of the card being printed.
struct statement {
    // These four are the arguments of comprint, borrowed and not owned. labeltext passes them to
    // merge so that a label's expressions are evaluated in the context of the print statement.
    hier* path = nullptr;
    atom* atoms = nullptr;
    const UInt8* text = nullptr;
    Handle vars{};
    // The page as deskprint found it, turned to fit the orientation but before the label and frame
    // are taken off. The page counts of a card are based on it.
    Rect printablerect{};
    // Cleared at the start of each printloop and set when the user or the print system cancels.
    // printloop turns it into errcancelled.
    bool abort = false;
} ps;

// The first byte of a Pascal string is its length, so the text starts at s + 1.
std::string pstr(ConstStr255Param s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

void setjobname(const std::string& fallback) {
    // A file name for printing to a file is kept in printname too, so the flag must also be set
    // before the name counts as a job name.
    std::string name = (mainglobals.printflags1906 & printjobnamed) && mainglobals.printname[0] ? pstr(mainglobals.printname) : fallback;
    if (name.empty()) name = "Untitled";
    (void)PMSetJobName(mainglobals.printsettings, MacRomanToUtf8(name));
}

std::string windowname() {
    Str255 name{};
    if (WindowRef w = mainglobals.curwind.window) GetWTitle(w, name);
    return pstr(name);
}

// --- labels ------------------------------------------------------------------

std::string trimright(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == char(0xCA)))
        s.pop_back();
    return s;
}

// The label lines of the current card and their height in pixels; none when
// labels are off or a custom label does not merge.
void labeltext(std::vector<std::string>* lines, SInt16* height) {
    // Cleared before anything can fail: each early return below then means no label and no height,
    // and the card still prints.
    lines->clear();
    *height = 0;
    if (!(mainglobals.printflags1906 & printlabelled)) return;
    Handle custom = mainglobals.printlabel;
    if (custom && GetHandleSize(custom) > 0 && derefread(custom)[0]) {
        std::string t(reinterpret_cast<const char*>(derefread(custom)), size_t(GetHandleSize(custom)));
        // Only the text up to the first NUL counts, whatever the size of the handle.
        t = t.substr(0, t.find('\0'));
        Handle h{};
        // Works on a copy because merge replaces the value it is given. The stored label keeps its
        // brackets and is merged afresh for each card.
        if (PtrToHand(t.data(), &h, Size(t.size())) != noErr) return;
        fred value{};
        const SInt16 made = handtonewfred(h, &value);
        DisposeHandle(h);
        if (made) return;
        if (merge(ps.path, ps.atoms, ps.text, ps.vars, &value)) {
            disposfred(&value);
            return;
        }
        Handle out{};
        if (fredtonewh(&value, &out)) {
            disposfred(&value);
            return;
        }
        disposfred(&value);
        std::string merged(reinterpret_cast<const char*>(derefread(out)), size_t(GetHandleSize(out)));
        DisposeHandle(out);
        merged = merged.substr(0, merged.find('\0'));
        size_t start = 0;
        // Splits at returns: "a\rb\r" gives "a", "b" and an empty last line, which is dropped, so
        // the height is 2 * 15 + 3 = 33. A label that merges to nothing keeps its single empty
        // line.
        while (start <= merged.size()) {
            const size_t end = merged.find('\r', start);
            lines->push_back(merged.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        if (!lines->empty() && lines->back().empty() && lines->size() > 1) lines->pop_back();
        *height = SInt16(lines->size() * 15 + 3);
        return;
    }
    const windloc& w = mainglobals.curwind;
    std::string card;
    if (Handle n = w.card ? recordname(w.card) : Handle()) {
        card.assign(reinterpret_cast<const char*>(derefread(n)), size_t(GetHandleSize(n)));
        card = card.substr(0, card.find('\0'));
    }
    card = trimright(card);
    if (card.empty()) card = "Untitled";
    std::string wname = trimright(windowname());
    if (wname.empty()) wname = "Untitled";
    UInt32 now = 0;
    GetDateTime(&now);
    Str255 time, date;
    TimeString(now, true, time);
    DateString(now, abbrevDate, date);
    // The tab is a sign to drawlabel: what stands before it is set at the left edge, what follows
    // at the right.
    lines->push_back(wname + ": " + card + "\t" + pstr(time));
    const std::string project = w.proj ? pstr(w.proj->name) : std::string();
    lines->push_back("Card " + std::to_string(w.cardpos) + " ID " + std::to_string(w.cardid) + " of wd " +
                     std::to_string(w.windid) + " of project \"" + project + "\"\t" + pstr(date));
    *height = 33;
}

// --- one card ------------------------------------------------------------------

// The current card drawn into a new picture over its rectangle, as on screen.
SInt16 cardpicture(const Rect& cardrect, PicHandle* out) {
    *out = PicHandle();
    const SInt32 width = cardrect.right - cardrect.left, height = cardrect.bottom - cardrect.top;
    // An empty or inverted rectangle is refused before any drawing world is made.
    if (width <= 0 || height <= 0) return errnocardpicture;
    GWorldPtr world{};
    if (NewGWorld(&world, 32, &cardrect, CTabHandle{}, GDHandle{}, 0) != noErr) return errnocardpicture;
    PicHandle picture{};
    {
        PortGuard guard(world);
        // These globals steer drawing elsewhere, so their former values are kept and put back once
        // the picture is closed. The block ends before DisposeGWorld so that the guard leaves the
        // world while it still exists.
        const SInt16 scrap = mainglobals.scrapdrawing, capturing = mainglobals.capturing;
        mainglobals.scrapdrawing = 1;
        mainglobals.capturing = 1;
        const Rect capturerect = mainglobals.capturerect;
        mainglobals.capturerect = cardrect;
        picture = OpenPicture(&cardrect);
        PenNormal();
        ForeColor(blackColor);
        BackColor(whiteColor);
        // The erase is part of the recording, so the picture carries its own white background.
        EraseRect(&cardrect);
        backspot(0);
        ClosePicture();
        mainglobals.capturing = capturing;
        mainglobals.capturerect = capturerect;
        mainglobals.scrapdrawing = scrap;
    }
    DisposeGWorld(world);
    // A picture of 9 bytes or less counts as failed. It is killed here, and the caller finds a
    // null *out.
    if (!picture || GetHandleSize(Handle(picture.id)) <= 9) {
        if (picture) KillPicture(picture);
        return errnocardpicture;
    }
    *out = picture;
    return 0;
}

// The picture redrawn at up to eight times its size and kept as pixels.
SInt16 rasterize(PicHandle* picture, const Rect& cardrect) {
    SInt32 w = cardrect.right - cardrect.left, h = cardrect.bottom - cardrect.top;
    // Doubles up to three times while the width stays within 16383 / 4 = 4095. A card 500 by 400
    // reaches 4000 by 3200, eight times its size; one 640 by 480 stops at 2560 by 1920, since 5120
    // would be too wide.
    for (int i = 0; i < 3; ++i) {
        const SInt32 limit = i < 2 ? 65536 : 32768;
        if (w * 2 > 16383 / 4 || h * 2 >= limit) break;
        w *= 2;
        h *= 2;
    }
    const Rect big{0, 0, SInt16(h), SInt16(w)};
    GWorldPtr world{};
    if (NewGWorld(&world, 32, &big, CTabHandle{}, GDHandle{}, 0) != noErr) return errnocardpicture;
    PicHandle pixels{};
    {
        PortGuard guard(world);
        DrawPicture(*picture, &big);
        // The new picture has the card's own frame but records the enlarged pixels, so it takes
        // the same place on the page with finer detail when printed.
        pixels = OpenPicture(&cardrect);
        const BitMap* bits = GetPortBitMapForCopyBits(world);
        CopyBits(bits, bits, &big, &cardrect, srcCopy, RgnHandle{});
        ClosePicture();
    }
    DisposeGWorld(world);
    // On failure *picture still holds the original and stays the caller's to kill. On success the
    // original is killed here and replaced.
    if (!pixels || GetHandleSize(Handle(pixels.id)) <= 9) {
        if (pixels) KillPicture(pixels);
        return errnocardpicture;
    }
    KillPicture(*picture);
    *picture = pixels;
    return 0;
}

void drawlabel(const std::vector<std::string>& lines, const Rect& port, SInt16 right) {
    if (lines.empty()) return;
    TextFont(3);
    TextSize(9);
    TextFace(0);
    PenNormal();
    // The width reaches to the drawing's right edge when that lies beyond the page. With a page
    // from 0 to 540 and right = 1000, the right-hand text ends at 997 and is clipped; on the next
    // page, from 540 to 1080, it ends at 1077 and shows.
    const SInt16 width = std::max<SInt16>(right, port.right) - port.left;
    // The baseline of the first line, chosen so that the last one lies 3 pixels above the bottom:
    // two lines on a page ending at 700 are drawn at 682 and 697.
    SInt16 y = SInt16(port.bottom - 3 - 15 * SInt16(lines.size() - 1));
    for (const std::string& line : lines) {
        const size_t tab = line.find('\t');
        if (tab != std::string::npos) {
            const std::string left = line.substr(0, tab);
            const std::string rightpart = trimright(line.substr(tab + 1));
            MoveTo(port.left, y);
            DrawText(left.data(), 0, SInt16(left.size()));
            // Capped so that a text wider than the page starts at the left edge and not before it.
            const SInt16 rw = std::min<SInt16>(TextWidth(rightpart.data(), 0, SInt16(rightpart.size())), SInt16(width - 3));
            MoveTo(SInt16(port.left + width - 3 - rw), y);
            DrawText(rightpart.data(), 0, SInt16(rightpart.size()));
        } else {
            const SInt16 lw = TextWidth(line.data(), 0, SInt16(line.size()));
            MoveTo(SInt16(port.left + (width - lw) / 2), y);
            DrawText(line.data(), 0, SInt16(line.size()));
        }
        y = SInt16(y + 15);
    }
}

// The pages of one card: column by column, each page the picture moved by
// the page's offset, with the label and frame.
SInt16 printloop(PicHandle picture, Rect dest, SInt32 down, SInt32 across, const Rect& area,
                 const std::vector<std::string>& label) {
    ps.abort = false;
    // Makes room for the frame, which is drawn one pixel outside the picture.
    if (mainglobals.printflags1906 & printframe) OffsetRect(&dest, 1, 1);
    if (OSStatus e = PMSessionError(mainglobals.printsession)) return printerror(e, errprintfailed);
    // Having already reached the last page wanted is a normal end, not an error.
    if (across <= 0 || printing().pagecount >= printing().lastpage) return 0;
    const SInt16 aw = area.right - area.left, ah = area.bottom - area.top;
    SInt16 result = 0;
    for (SInt32 col = 0; col < across && !result && !ps.abort && printing().pagecount < printing().lastpage; ++col) {
        for (SInt32 row = 0; row < down && !result && printing().pagecount < printing().lastpage; ++row) {
            // The count runs on over all cards of the command, and pages before the range are
            // counted without being drawn. For pages 3 to 4 with two pages a card, the first card
            // only raises the count to 2 and the second prints.
            ++printing().pagecount;
            if (printing().pagecount < printing().firstpage) continue;
            if (CheckEventQueueForUserCancel()) {
                ps.abort = true;
                break;
            }
            if (OSStatus e = PMSessionBeginPage(mainglobals.printsession, mainglobals.pageformat, nullptr)) {
                if (e == kPMCancel) ps.abort = true;
                else result = printerror(e, errprintfailed);
                break;
            }
            GrafPtr port{};
            if (!PMSessionGetGraphicsContext(mainglobals.printsession, &port) && port) {
                PortGuard guard(port);
                // Moving the origin selects the part of the picture this page shows: with aw =
                // 540, column 1 starts at horizontal 540 of the card. bounds is read afterwards
                // and so is in the same coordinates, which places the label on the visible page.
                SetOrigin(SInt16(col * aw), SInt16(row * ah));
                Rect bounds;
                GetPortBounds(port, &bounds);
                ClipRect(&bounds);
                DrawPicture(picture, &dest);
                drawlabel(label, bounds, dest.right);
                if (mainglobals.printflags1906 & printframe) {
                    Rect frame = dest;
                    InsetRect(&frame, -1, -1);
                    const RGBColor gray{32767, 32767, 32767};
                    RGBForeColor(&gray);
                    PenNormal();
                    FrameRect(&frame);
                    // Sets the foreground colour back to black after the grey frame.
                    ForeColor(blackColor);
                }
            }
            // Each page that was begun is ended here, also when no drawing port could be had.
            if (OSStatus e = PMSessionEndPage(mainglobals.printsession)) {
                if (e == kPMCancel) ps.abort = true;
                else result = printerror(e, errprintfailed);
            }
        }
    }
    // A cancel takes precedence over an error noted in result.
    if (ps.abort) return errcancelled;
    return result;
}

// The current card into the open document, over as many pages as it needs.
SInt16 deskprint(const Rect* area) {
    if (PMSessionError(mainglobals.printsession) == kPMCancel) return errcancelled;
    UInt16 orientation = 0;
    Rect page{};
    const bool known = printablearea(&page, &orientation);
    ps.printablerect = page;
    Rect avail = page;
    if (known) {
        // The sides are exchanged when they contradict the orientation. A landscape page reported
        // as 540 wide and 720 high gives Rect{0, 0, 540, 720}, which is 720 wide and 540 high, as
        // bottom comes before right.
        const SInt16 w = avail.right - avail.left, h = avail.bottom - avail.top;
        if ((orientation == kPMLandscape && h > w) || (orientation == kPMPortrait && w > h)) {
            avail = Rect{0, 0, w, h};
            ps.printablerect = avail;
        }
    }
    std::vector<std::string> label;
    SInt16 labelheight = 0;
    if (known) {
        labeltext(&label, &labelheight);
        // The label takes its strip from the bottom and the frame one pixel on each side. Both are
        // left out when the printable area is not known.
        avail.bottom = SInt16(avail.bottom - labelheight);
        if (mainglobals.printflags1906 & printframe) InsetRect(&avail, 1, 1);
    }
    const Point size = backgroundsize(mainglobals.curwind);
    Rect cardrect = area ? *area : Rect{0, 0, size.v, size.h};
    const SInt32 cw = cardrect.right - cardrect.left, ch = cardrect.bottom - cardrect.top;
    const SInt32 pw = ps.printablerect.right - ps.printablerect.left, ph = ps.printablerect.bottom - ps.printablerect.top;
    SInt32 across = 1, down = 1;
    if (!(mainglobals.printflags1906 & printscale) && pw > 0 && ph > 0) {
        // Rounded up: a card 1000 wide on a page of 540 needs (1000 + 539) / 540 = 2 columns. A
        // scaled card skips this and keeps one page.
        across = (cw + pw - 1) / pw;
        down = (ch + labelheight + ph - 1) / ph;
        // The frame lies outside the card, so a card exactly as wide or high as the page needs one
        // page more for the far edge.
        if (mainglobals.printflags1906 & printframe) {
            if (cw == pw) ++across;
            if (ch == ph && !labelheight) ++down;
        }
    }
    PicHandle picture{};
    if (SInt16 err = cardpicture(cardrect, &picture)) return err;
    // Scaling implies rasterizing. If that fails the original picture is still owned here and has
    // to be killed.
    if (mainglobals.printflags1906 & (printrasterized | printscale)) {
        if (SInt16 err = rasterize(&picture, cardrect)) {
            KillPicture(picture);
            return err;
        }
    }
    // The drawing starts at 0,0 whatever part of the card was chosen, since printloop counts its
    // page offsets from there.
    Rect dest = cardrect;
    OffsetRect(&dest, SInt16(-cardrect.left), SInt16(-cardrect.top));
    if (mainglobals.printflags1906 & printscale) {
        const double sx = double(avail.right - avail.left) / std::max<SInt32>(1, cw);
        const double sy = double(avail.bottom - avail.top) / std::max<SInt32>(1, ch);
        // The smaller ratio makes both sides fit and keeps the proportions. It enlarges as well:
        // 400 by 300 into 540 by 667 gives min(1.35, 2.22) and so 540 by 405.
        const double s = std::min(sx, sy);
        dest = Rect{avail.top, avail.left, SInt16(avail.top + std::lround(ch * s)), SInt16(avail.left + std::lround(cw * s))};
    }
    if (mainglobals.printflags1906 & printcenter) {
        const SInt16 w = dest.right - dest.left, h = dest.bottom - dest.top;
        // A drawing 400 wide in an area of 540 moves 70 to the right.
        const SInt16 left = SInt16(avail.left + (avail.right - avail.left - w) / 2);
        const SInt16 top = SInt16(avail.top + (avail.bottom - avail.top - h) / 2);
        dest = Rect{top, left, SInt16(top + h), SInt16(left + w)};
    }
    const SInt16 err = printloop(picture, dest, down, across, avail, label);
    KillPicture(picture);
    return err;
}

// count cards from the current one, going to the next card between them.
SInt16 printutil(SInt32 count) {
    form destination{};
    destination.card.kind = selnext;
    SInt16 status = 0;
    // The count is tested after a card is printed, so at least one is tried, and there is no move
    // past the last: three cards take two moves. Reaching the last page wanted also ends the loop.
    for (SInt32 i = 0; printing().pagecount < printing().lastpage; ++i) {
        if ((status = deskprint(nullptr))) break;
        if (i + 1 >= count) break;
        // The next card is sought from the present position, so this has to be renewed before each
        // move.
        destination.card.value = mainglobals.curwind.cardpos;
        if ((status = gotowindow(&destination))) break;
        if ((status = isabort(0))) break;
    }
    disposeform(&destination);
    return status;
}

// The number of pages count cards need, from the current one.
UInt32 estimatepages(SInt32 count, const Rect* area) {
    Rect page{};
    UInt16 orientation = 0;
    // A scaled card takes exactly one page.
    if (mainglobals.printflags1906 & printscale) return UInt32(std::max<SInt32>(1, count));
    if (!printablearea(&page, &orientation)) return 1;
    SInt16 w = page.right - page.left, h = page.bottom - page.top;
    // The same exchange of sides as in deskprint, here also for the reversed orientations.
    if (((orientation == kPMLandscape || orientation == kPMReverseLandscape) && h > w) ||
        ((orientation == kPMPortrait || orientation == kPMReversePortrait) && w > h))
        std::swap(w, h);
    if (mainglobals.printflags1906 & printlabelled) {
        // The custom label's lines (as many as its text has) or the standard two.
        SInt16 lines = 2, height = 33;
        if (Handle custom = mainglobals.printlabel; custom && GetHandleSize(custom) > 0 && derefread(custom)[0]) {
            std::string t(reinterpret_cast<const char*>(derefread(custom)), size_t(GetHandleSize(custom)));
            t = t.substr(0, t.find('\0'));
            // A closing return adds no line, as in labeltext. The lines are counted before
            // merging, so returns that an expression would bring in are not seen.
            if (!t.empty() && t.back() == '\r') t.pop_back();
            lines = SInt16(1 + std::count(t.begin(), t.end(), '\r'));
            height = SInt16(lines * 15 + 3);
        }
        h = SInt16(h - height);
    }
    if (mainglobals.printflags1906 & printframe) w = SInt16(w - 4), h = SInt16(h - 4);
    if (w <= 0 || h <= 0) return 1;
    const Point size = backgroundsize(mainglobals.curwind);
    const SInt32 cw = area ? area->right - area->left : size.h, ch = area ? area->bottom - area->top : size.v;
    // Rows times columns, both rounded up. With 540 by 687 left on the page, a card 1000 by 700
    // takes 2 * 2 = 4 pages and three cards 12, each card being taken to be as large as the
    // current one.
    const UInt32 one = UInt32(((ch + h - 1) / h) * ((cw + w - 1) / w));
    return std::max<UInt32>(1, one * UInt32(std::max<SInt32>(1, count)));
}

// A print job with its dialogs: the page range offered is 1 .. what
// estimate() answers once the page format is chosen, and body() draws the
// pages into the open document.
template <class Estimate, class Body> SInt16 printjob(Estimate estimate, Body body) {
    if (SInt16 err = printpreamble()) return err;
    setjobname(windowname());
    (void)PMSessionSetDestination(mainglobals.printsession, mainglobals.printsettings, kPMDestinationPrinter, {});
    Boolean accepted = false;
    // Read before the page format step, so the test below goes by the state the command itself set
    // and not by what that call may leave.
    const UInt16 before = mainglobals.printstate;
    if (OSStatus e = printpageformat(&accepted, false)) return printerror(e, errpagedialog);
    if (!accepted) return errcancelled;
    if (before == 0) mainglobals.printstate = 2;
    (void)PMSetPageRange(mainglobals.printsettings, 1, std::max<UInt32>(1, estimate()));
    if (OSStatus e = printdialog(&accepted)) return printerror(e, errpagedialog);
    if (!accepted) return errcancelled;
    // Printing to a file takes precedence over the preview when both are asked for.
    if (mainglobals.printflags1906 & printtofilebit) {
        OSStatus status = noErr;
        if (SInt16 err = printtofile(mainglobals.printname, &status)) return err;
        if (status) return printerror(status, errprintfailed);
    } else if (mainglobals.printflags1906 & printpreview) {
        (void)PMSessionSetDestination(mainglobals.printsession, mainglobals.printsettings, kPMDestinationPreview, {});
    }
    mainglobals.printstate |= 1;
    (void)PMSetCopies(mainglobals.printsettings, printing().copies, false);
    // Once the document has begun there is no return before PMSessionEndDocument, so body's error
    // is only kept and dealt with below.
    if (OSStatus e = PMSessionBeginDocument(mainglobals.printsession, mainglobals.printsettings, mainglobals.pageformat))
        return printerror(e, errprintfailed);
    SInt16 err = 0;
    {
        GrafPtr saved;
        // body draws into the ports of the pages, so the caller's port is put back before the
        // document ends.
        GetPort(&saved);
        err = body();
        SetPort(saved);
    }
    // Marks the session as cancelled so that ending the document does not go through as a complete
    // job. The mark is cleared and the destination set back to the printer afterwards, because the
    // session is kept for later jobs.
    if (err) (void)PMSessionSetError(mainglobals.printsession, kPMCancel);
    const OSStatus e = PMSessionEndDocument(mainglobals.printsession);
    (void)PMSessionSetError(mainglobals.printsession, noErr);
    (void)PMSessionSetDestination(mainglobals.printsession, mainglobals.printsettings, kPMDestinationPrinter, {});
    // The error from body comes first, as the one from ending the document may only follow from
    // it.
    if (err) return err;
    return printerror(e, errprintfailed);
}

// count cards (-2: the current card, -1: a referenced card's window).
SInt16 printfile(SInt32 count, const Rect* area) {
    // The negative counts stand for a single card. They reach deskprint directly, without the loop
    // over cards.
    const SInt32 cards = count < 0 ? 1 : count;
    return printjob([&] { return estimatepages(cards, area); },
                    [&] { return count <= 1 ? deskprint(area) : printutil(count); });
}

// A field's text: as many pages as it takes on the chosen paper.
SInt16 printfieldfile(const fieldprint& field) {
    return printjob([&] { return field.pages(mainglobals.pageformat); },
                    [&] {
                        // No status is taken from print, so the body always answers 0.
                        field.print(mainglobals.printsession, mainglobals.pageformat, mainglobals.printsettings);
                        return SInt16(0);
                    });
}

// These words begin an object reference. comprint uses this to tell a bare card, the current one,
// from card followed by words that name something.
bool isobjectword(int t) {
    return t == tkcard || t == tkbackground || t == tkwindow || t == tkproject || t == tkfield || t == tkbutton ||
           t == tkpart || t == tkthis || t == tkgraphic;
}

} // namespace

SInt16 printcurrentwindow() {
    // Checked before the editing modes are closed, so that a shortage of memory leaves them as
    // they are.
    if (nomemory(500000)) return errnomemory;
    if (SInt16 err = putdownmodes()) return err;
    if (SInt16 err = putdownfield()) return err;
    return printfile(-2, nullptr);
}

// --- the print command ---------------------------------------------------------------

SInt16 comprint(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    const bool batch = (mainglobals.printflags & printbatchopen) != 0;
    // Inside a batch only the options of the single card are cleared; the others and the job name
    // belong to the open job. Outside one, nothing carries over from the command before.
    if (batch) mainglobals.printflags1906 &= ~cardonlyoptions;
    else {
        mainglobals.printflags1906 = 0;
        mainglobals.printname[0] = 0;
    }
    // Active editing is put down before drawing, for the field first and then for the parts of
    // both the card and the background.
    if (SInt16 err = putdownfield()) return err;
    putdownwerecs(mainglobals.curwind.cardspots, 0);
    putdownwerecs(mainglobals.curwind.backspots, 0);
    // An error left in the session by an earlier job would make deskprint and printloop stop at
    // once.
    if (mainglobals.printsession) (void)PMSessionSetError(mainglobals.printsession, noErr);

    atom* a = atoms + 1;
    enum { current, cards } what = current;
    SInt32 count = 1;
    fieldprint field;
    bool isfield = false;
    if (a->token == tkrasterized && a[1].token == tkcard) {
        mainglobals.printflags1906 |= printrasterized;
        ++a;
    }
    // Tested before the plain number, which would otherwise try to read all as an expression. The
    // count is taken from the current window's record.
    if (a->token == tkall && (a[1].token == tkcards || a[1].token == tkcard)) {
        what = cards;
        count = SInt32(windowrecord(mainglobals.curwind).cardcount);
        a += 2;
    } else if (a->token == tkcard && !isobjectword(a[1].token) && a[1].token != tknumber) {
        ++a;
    } else if (isobjectword(a->token)) {
        objread ref{};
        SInt32 used = 0;
        if (SInt16 err = scanobj(path, a, text, vars, &used, &ref)) return err;
        const UInt16 kind = ref.kind;
        bool failed = false;
        isfield = field.open(&ref, &failed);
        // The reference is written back as soon as field has been opened, ahead of the tests that
        // may return.
        writeobj(&ref);
        if (isfield && (mainglobals.printflags1906 & printrasterized)) return errsyntax;
        if (failed) return errprintfailed;
        if (!isfield && (kind < 4 || kind > 8)) return errsyntax;
        a += used;
    } else {
        SInt32 used = 0;
        // Anything else has to be a number of cards, and the word card or cards after it is
        // optional.
        if (SInt16 err = exprlong(path, a, text, vars, &used, &count)) return err;
        a += used;
        if (a->token == tkcard || a->token == tkcards) ++a;
        what = cards;
    }

    Rect area{};
    bool hasarea = false;
    for (; !atend(a->token);) {
        const int t = a->token;
        const bool cardonly = t == tkcenter || t == tkframe || t == tkscale || t == tklabel || t == tkrasterized ||
                              t == tkfrom;
        // A field is laid out by fieldprint, not drawn as a card picture, so options for the
        // picture are refused instead of being ignored.
        if (isfield && cardonly) return errextrawords;
        if (t == tkand) {
            ++a;
        } else if (t == tkjobname) {
            std::string name;
            SInt32 used = 0;
            if (atend(a[1].token)) return errsyntax;
            if (SInt16 err = exprname(path, a + 1, text, vars, &used, &name)) return err;
            a += 1 + used;
            // In a batch the name is still evaluated and its words consumed, but the open job
            // keeps its own.
            if (!batch) {
                // Stored as a Pascal string, whose single length byte allows at most 255
                // characters.
                mainglobals.printname[0] = UInt8(std::min<size_t>(name.size(), 255));
                std::memcpy(mainglobals.printname + 1, name.data(), mainglobals.printname[0]);
                mainglobals.printflags1906 |= printjobnamed;
            }
        } else if (t == tkto) {
            if (a[1].token == tkpreview) {
                // Where the pages go was settled when the batch document was opened, so a
                // different destination is an error here.
                if (batch) return errprintjobopen;
                mainglobals.printflags1906 |= printpreview;
                mainglobals.printstate = 1;
                a += 2;
            } else if (a[1].token == tkfile) {
                if (batch) return errprintjobopen;
                if (atend(a[2].token)) return errsyntax;
                std::string name;
                SInt32 used = 0;
                if (SInt16 err = exprname(path, a + 2, text, vars, &used, &name)) return err;
                mainglobals.printname[0] = UInt8(std::min<size_t>(name.size(), 255));
                std::memcpy(mainglobals.printname + 1, name.data(), mainglobals.printname[0]);
                mainglobals.printflags1906 |= printtofilebit;
                mainglobals.printstate = 1;
                a += 2 + used;
            } else {
                return errsyntax;
            }
        } else if (t == tkcenter) {
            mainglobals.printflags1906 |= printcenter;
            ++a;
        } else if (t == tkframe) {
            mainglobals.printflags1906 |= printframe;
            ++a;
        } else if (t == tkscale) {
            mainglobals.printflags1906 |= printscale;
            ++a;
        } else if (t == tklabel) {
            mainglobals.printflags1906 |= printlabelled;
            ++a;
        } else if (t == tkrasterized) {
            mainglobals.printflags1906 |= printrasterized;
            ++a;
        } else if (t == tkfrom) {
            const Point size = backgroundsize(mainglobals.curwind);
            // Starts as the whole background before fromtorect reads the statement into it.
            area = Rect{0, 0, size.v, size.h};
            SInt32 used = 0;
            if (SInt16 err = fromtorect(path, a + 1, text, vars, &used, &area)) return err;
            a += 1 + used;
            hasarea = true;
        } else if (t == tkwith) {
            ++a;
            if (a->token == tkdialog) {
                mainglobals.printstate = 2;
                ++a;
            } else {
                mainglobals.printstate = 0;
            }
        } else if (t == tkwithout) {
            ++a;
            // Takes a run of words such as "progress or dialog" and stops at the first other word,
            // which the outer loop then reads as an option. In a batch they are consumed without
            // effect.
            for (; a->token == tkprogress || a->token == tkdialog || a->token == tkdialogs || a->token == tkor; ++a) {
                if (batch) continue;
                if (a->token == tkprogress) mainglobals.printflags1906 |= printnoprogress;
                else if (a->token == tkdialog) mainglobals.printstate |= 2;
                else if (a->token == tkdialogs) mainglobals.printstate |= 1;
            }
        } else {
            return errextrawords;
        }
    }

    ps.path = path;
    ps.atoms = atoms;
    ps.text = text;
    ps.vars = vars;
    // The page count and range live outside this function and are reset for each command;
    // otherwise the pages of the last one would count towards this one's limit.
    printing().pagecount = 0;
    printing().firstpage = 1;
    printing().lastpage = 32000;
    SInt16 err = 0;
    const Rect* areap = hasarea ? &area : nullptr;
    const SInt16 locked = mainglobals.lockmessages;
    if (isfield) {
        if (!batch) {
            err = printfieldfile(field);
        } else {
            // A batch has its document open already, so the pages are drawn straight into it
            // without the dialogs and the begin and end that printjob adds.
            if (SInt16 e = printpreamble()) return e;
            field.print(mainglobals.printsession, mainglobals.pageformat, mainglobals.printsettings);
        }
    } else if (!batch) {
        if (what == cards) {
            // Set while printing goes from card to card and put back right after the call, before
            // the status is looked at, so a failure does not leave it on.
            mainglobals.lockmessages = 1;
            err = printfile(count, areap);
            mainglobals.lockmessages = locked;
        } else {
            err = printfile(-2, areap);
        }
    } else {
        if (SInt16 e = printpreamble()) return e;
        UInt32 first = 1, last = 32000;
        // The open job's own page range applies. A call that fails leaves the defaults, and the
        // results are kept within 1 to 32000.
        if (!PMGetFirstPage(mainglobals.printsettings, &first)) printing().firstpage = std::max<UInt32>(1, first);
        if (!PMGetLastPage(mainglobals.printsettings, &last)) printing().lastpage = std::min<UInt32>(32000, last);
        if (what == cards) {
            mainglobals.lockmessages = 1;
            err = printutil(count);
            mainglobals.lockmessages = locked;
        } else {
            err = deskprint(areap);
        }
        // A card that fails or is cancelled ends the whole batch session, not just this command.
        if (err) closebatchprintsession();
    }
    // statmoved is not treated as a failure of the command.
    if (err == statmoved) return 0;
    // A cancel is reported through the result item, and the handler goes on as after a success.
    if (err == errcancelled) {
        printresultitem(resultcancelled);
        return 0;
    }
    return err;
}
