// Printing styled text: pagination, single pages and the print loop.
#include "textengine/weprint.h"

#include "platform/events.h"
#include "platform/memory.h"
#include "render/compose.h"
#include "textengine/we.h"
#include "textengine/weprivate.h"

#include <algorithm>
#include <cmath>

namespace {

WEPrintSessionRec* sessionrec(WEPrintSession session) {
    return session ? derefas<WEPrintSessionRec>(session) : nullptr;
}

SInt32* breaks(const WEPrintSessionRec* s) { return derefas<SInt32>(s->pageBreaks); }

// The record with the session's lines in place of its own while it lives.
class sessionlines {
public:
    // Page breaks index the layout they were made from, so that layout must be in the record while
    // lines are measured or drawn. A null s->lines means the record's own layout was used and
    // nothing is swapped. The record must exist: callers check it first.
    sessionlines(const WEPrintSessionRec* s) : we_(s->record) {
        WERec* r = werec(we_);
        lines_ = r->hLines;
        count_ = r->nLines;
        if (s->lines) {
            r->hLines = s->lines;
            r->nLines = s->lineCount;
        }
    }
    // Array and count go back together, since the count describes that array. The session keeps
    // ownership of the lines it lent.
    ~sessionlines() {
        WERec* r = werec(we_);
        r->hLines = lines_;
        r->nLines = count_;
    }
    sessionlines(const sessionlines&) = delete;
    sessionlines& operator=(const sessionlines&) = delete;

private:
    WEReference we_;
    Handle lines_;
    SInt32 count_;
};

// The page breaks of a layout: each page's first line, then the line count.
// A page holds at least one line, even one taller than the page.
OSErr paginate(const WELine* lines, SInt32 count, SInt32 height, Handle table, SInt32* pages) {
    *pages = 0;
    SInt32 line = 0;
    const auto append = [&](SInt32 value) -> OSErr {
        const Size at = GetHandleSize(table);
        SetHandleSize(table, at + Size(sizeof(SInt32)));
        if (OSErr err = MemError()) return err;
        *reinterpret_cast<SInt32*>(deref(table) + at) = value;
        return noErr;
    };
    while (line < count) {
        if (OSErr err = append(line)) return err;
        SInt32 next = line + 1;
        while (next < count && lines[next + 1].lineOrigin - lines[line].lineOrigin <= height) ++next;
        ++*pages;
        line = next;
    }
    // This closing entry gives the last page an end line like the others. Empty text gets a table
    // of one zero and no pages.
    return append(count);
}

// Rounds to the nearest integer, then pins it to what a Rect coordinate can hold: 40000 becomes
// 32767.
SInt16 pin16(double v) { return SInt16(std::clamp<long>(std::lround(v), -32767, 32767)); }

} // namespace

OSErr WENewPrintSession(const WEPrintOptions* options, WEReference we, WEPrintSession* session) {
    if (!session) return paramErr;
    *session = Handle();
    WERec* r = werec(we);
    if (!options || !r) return paramErr;
    const Rect page = options->pageRect;
    const SInt32 width = SInt32(page.right) - page.left, height = SInt32(page.bottom) - page.top;
    if (width <= 0 || height < 1 || options->extra < 0 || options->extra >= height) return paramErr;

    Handle block = NewHandleClear(sizeof(WEPrintSessionRec));
    Handle table = NewHandle(0);
    if (!block || !table) {
        if (block) DisposeHandle(block);
        if (table) DisposeHandle(table);
        return memFullErr;
    }

    // Laid out again for the page's width on a copy of the line array; the
    // record's own array, count, rectangle and flags come back afterwards.
    Handle rewrapped{};
    const Handle ownlines = r->hLines;
    const SInt32 owncount = r->nLines;
    const LongRect owndest = r->destRect;
    const UInt32 ownflags = r->flags;
    const SInt32 ownwidest = r->widestLine;
    OSErr err = noErr;
    // If the page is as wide as the destination, the existing layout serves and the session's
    // lines stay null.
    if (width != owndest.right - owndest.left) {
        Handle copy = ownlines;
        err = HandToHand(&copy);
        if (!err) {
            r = werec(we);
            // The copy goes in before WECalText so that the new layout is not written over the
            // record's own array. The handle is read back afterwards, in case the layout put
            // another in its place.
            r->hLines = copy;
            WESetLongRect(&r->destRect, page.left, page.top, page.right, page.bottom);
            err = WECalText(we);
            r = werec(we);
            rewrapped = r->hLines;
        }
    }
    SInt32 count = r->nLines, pages = 0;
    if (!err) err = paginate(welines(r), count, height, table, &pages);
    // This comes before the error test, so the record gets its own layout back even when the
    // layout or the pagination failed. If the copy itself failed, nothing was changed and
    // rewrapped is null.
    if (rewrapped) {
        r = werec(we);
        r->hLines = ownlines;
        r->nLines = owncount;
        r->destRect = owndest;
        r->flags = ownflags;
        r->widestLine = ownwidest;
    }
    if (err) {
        if (rewrapped) DisposeHandle(rewrapped);
        DisposeHandle(table);
        DisposeHandle(block);
        return err;
    }
    // The session now owns the break table and any rewrapped lines. The record is only referred
    // to, and WEDisposePrintSession leaves it alone.
    WEPrintSessionRec* s = sessionrec(block);
    s->record = we;
    s->lines = rewrapped;
    s->pageBreaks = table;
    s->lineCount = count;
    s->pageCount = pages;
    s->pageRect = page;
    *session = block;
    return noErr;
}

void WEDisposePrintSession(WEPrintSession session) {
    WEPrintSessionRec* s = sessionrec(session);
    if (!s) return;
    if (Handle lines = s->lines) DisposeHandle(lines);
    if (Handle table = s->pageBreaks) DisposeHandle(table);
    DisposeHandle(session);
}

SInt32 WECountPages(WEPrintSession session) {
    const WEPrintSessionRec* s = sessionrec(session);
    return s ? s->pageCount : 0;
}

// Pages count from 0 and endLine is one past the page's last line. A page out of range is pinned:
// page 9 of three gives page 2. Either result pointer may be null.
void _WEGetPageRange(SInt32 page, SInt32* firstLine, SInt32* endLine, WEPrintSession session) {
    const WEPrintSessionRec* s = sessionrec(session);
    if (!s || s->pageCount < 1) {
        if (firstLine) *firstLine = 0;
        if (endLine) *endLine = 0;
        return;
    }
    page = std::clamp<SInt32>(page, 0, s->pageCount - 1);
    if (firstLine) *firstLine = breaks(s)[page];
    if (endLine) *endLine = breaks(s)[page + 1];
}

SInt32 WEGetPageHeight(SInt32 page, WEPrintSession session) {
    const WEPrintSessionRec* s = sessionrec(session);
    if (!s || !werec(s->record)) return 0;
    SInt32 first = 0, end = 0;
    _WEGetPageRange(page, &first, &end, session);
    s = sessionrec(session);
    sessionlines use(s);
    return WEGetHeight(first, end, s->record);
}

// Borrows the record to draw one page: port, rectangles, features, flags and lines are replaced,
// then restored. A page out of range, or a rectangle whose height differs from the session's,
// draws nothing and returns paramErr, since the breaks hold only for the height they were made
// for.
OSErr WEPrintPage(SInt32 page, GrafPtr port, const Rect* pageRect, WEPrintSession session) {
    const WEPrintSessionRec* s = sessionrec(session);
    if (!s || !werec(s->record)) return paramErr;
    const WEReference we = s->record;
    const Rect rect = pageRect ? *pageRect : s->pageRect;
    const bool valid = page >= 0 && page < s->pageCount &&
                       rect.bottom - rect.top == s->pageRect.bottom - s->pageRect.top;

    WERec* r = werec(we);
    const GrafPtr ownport = r->port;
    const LongRect ownview = r->viewRect, owndest = r->destRect;
    const UInt32 ownfeatures = r->features, ownflags = r->flags;
    RgnHandle ownrgn = NewRgn();
    if (ownrgn) CopyRgn(r->viewRgn, ownrgn);
    {
        sessionlines use(s);
        r = werec(we);
        r->port = port;
        r->features &= ~((UInt32(1) << weFOutlineHilite) | (UInt32(1) << weFDrawOffscreen));
        r->flags = (r->flags & ~weFActive) | weFPrinting;
        if (valid) {
            SInt32 first = 0, end = 0;
            _WEGetPageRange(page, &first, &end, session);
            r = werec(we);
            const WELine* lines = welines(r);
            const SInt32 above = lines[first].lineOrigin, height = lines[end].lineOrigin - above;
            const SInt32 destheight = owndest.bottom - owndest.top;
            // The destination is shifted up by the height of the earlier pages so that the page's
            // first line lands at rect.top: with 700 above and a top of 36, the text starts at
            // -664.
            WESetLongRect(&r->destRect, rect.left, rect.top - above, rect.right, rect.top - above + destheight);
            LongRect view{};
            // The view stops at the end of the page's last line, which keeps the next page's first
            // line from showing in the space left below.
            WESetLongRect(&view, rect.left, rect.top, rect.right, rect.top + height);
            WESetViewRect(&view, we);
            WEUpdate(RgnHandle(), we);
        }
    }
    // The record's own lines are already back here, because the inner scope has ended; the view is
    // restored against them.
    r = werec(we);
    r->port = ownport;
    r->destRect = owndest;
    r->features = ownfeatures;
    r->flags = ownflags;
    WESetViewRect(&ownview, we);
    // The region goes back after the rectangle so that the saved region has the last word.
    if (ownrgn) {
        WESetViewRgn(ownrgn, we);
        DisposeRgn(ownrgn);
    }
    return valid ? noErr : paramErr;
}

void ValidateMargins(const Rect* paper, const Rect* page, WEPrintMargins* margins) {
    const auto limit = [](Fixed* margin, SInt32 unprintable, SInt32 extent) {
        const Fixed least = Fixed(unprintable) << 16;
        // Holding each margin to half of what remains after 36 units keeps a strip for text: 792
        // units of paper allow 378 a side. The unprintable edge is tested first and wins if it is
        // larger.
        const Fixed most = Fixed((extent - 36) << 16) / 2;
        if (*margin < least) *margin = least;
        else if (*margin > most) *margin = most;
    };
    const SInt32 height = paper->bottom - paper->top, width = paper->right - paper->left;
    limit(&margins->top, page->top - paper->top, height);
    limit(&margins->bottom, paper->bottom - page->bottom, height);
    limit(&margins->left, page->left - paper->left, width);
    limit(&margins->right, paper->right - page->right, width);
}

void CalculatePageRect(const Rect* paper, const WEPrintMargins* margins, Rect* text) {
    // Adding half before the shift rounds to the nearest unit, so 36.5 becomes 37.
    const auto round = [](Fixed f) { return SInt32((f + 0x8000) >> 16); };
    const SInt32 top = round(margins->top), bottom = round(margins->bottom);
    const SInt32 left = round(margins->left), right = round(margins->right);
    text->top = SInt16(paper->top + top);
    text->left = SInt16(paper->left + left);
    text->bottom = SInt16(text->top + (paper->bottom - paper->top) - (bottom + top));
    text->right = SInt16(text->left + (paper->right - paper->left) - (left + right));
}

// Margins are the gaps between the paper and its printable page: a paper top of -18 and a page top
// of 0 give 18, and the text then starts at 0. On failure *textRect is not written.
bool WEPrintTextRect(PMPageFormat format, Rect* textRect) {
    PMRect paper{}, page{};
    if (PMGetAdjustedPaperRect(format, &paper) || PMGetAdjustedPageRect(format, &page)) return false;
    const Rect p{pin16(paper.top), pin16(paper.left), pin16(paper.bottom), pin16(paper.right)};
    const auto margin = [](double m, SInt32 extent) {
        // Each margin lies between 0 and (the paper's extent across it - 36) / 2.
        const double most = std::max(0.0, (extent - 36) / 2.0);
        // std::clamp needs ordered bounds, which the floor of zero on most ensures for paper under
        // 36 units. The factor 65536 makes a Fixed: 18.5 becomes 1212416.
        return Fixed(std::lround(std::clamp(m, 0.0, most) * 65536.0));
    };
    const SInt32 height = p.bottom - p.top, width = p.right - p.left;
    const WEPrintMargins margins{margin(page.top - paper.top, height), margin(paper.bottom - page.bottom, height),
                                 margin(page.left - paper.left, width), margin(paper.right - page.right, width)};
    CalculatePageRect(&p, &margins, textRect);
    return true;
}

OSErr DoPrint(const WEPrintJob* job) {
    if (!job || !job->record) return noErr;
    setPrintingAFieldFlag(1);
    WEPrintSession session{};
    Rect text{};
    if (WEPrintTextRect(job->format, &text)) {
        const WEPrintOptions options{text, 0};
        if (WENewPrintSession(&options, job->record, &session) == noErr) {
            UInt32 first = 1, last = kPMPrintAllPages;
            if (PMGetFirstPage(job->settings, &first)) first = 1;
            if (PMGetLastPage(job->settings, &last)) last = kPMPrintAllPages;
            // The settings count pages from 1, the session from 0. Pages 2 to 9 of a five-page
            // text become 1 to 4; with no pages, to is -1 and the loop does not run.
            const SInt64 from = SInt64(std::max<UInt32>(first, 1)) - 1;
            const SInt64 to = std::min<SInt64>(last, WECountPages(session)) - 1;
            for (SInt64 page = from; page <= to; ++page) {
                // A command-period typed while the pages go out cancels the
                // job as it does for cards: the document is not delivered.
                if (PMSessionError(job->session) == kPMCancel) break;
                if (CheckEventQueueForUserCancel()) {
                    (void)PMSessionSetError(job->session, kPMCancel);
                    break;
                }
                if (PMSessionBeginPage(job->session, job->format, nullptr)) break;
                GrafPtr port{};
                bool good = PMSessionGetGraphicsContext(job->session, &port) == noErr && port;
                if (good) good = WEPrintPage(SInt32(page), port, &text, session) == noErr;
                // PMSessionEndPage stands first in the test so that a page that was begun is also
                // ended when its drawing failed.
                if (PMSessionEndPage(job->session) || !good) break;
            }
        }
    }
    // The session is still null if no text rectangle or session could be made, which
    // WEDisposePrintSession accepts.
    WEDisposePrintSession(session);
    setPrintingAFieldFlag(0);
    return noErr;
}
