// Pagination of styled text for printing: the page tables, re-wrapping for
// another width without touching the record's own layout, the checks of
// the options and pages, and the margins.
#include "wefixture.h"

#include "platform/events.h"
#include "textengine/weprint.h"
#include "tests/support/testsupport.h"

#include <cstdio>

namespace {

using wetest::Record;

// Builds count one-letter paragraphs with a return between them and none at the end: 3 gives
// "a\ra\ra", and 0 gives empty text.
std::string lines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += i ? "\ra" : "a";
    return text;
}

// One pagination case. breaks holds the first line of page 0 and then the end line of each page,
// so n pages give n + 1 entries.
struct pagecase {
    const char* name;
    int linecount;
    SInt16 pageheight;  // in line heights times two: 9 is four lines and a half
    std::vector<SInt32> breaks;
};

// Fixture that turns a print session into a plain list of line numbers, which tests can compare
// with a literal.
class Pages : public Record {
protected:
    // The page table of a session over the record at its own width.
    std::vector<SInt32> table(SInt16 pageheight, SInt32 width = 60) {
        // The default width of 60 is the record's own, so the session can use the record's lines
        // as they are.
        const WEPrintOptions options{Rect{0, 0, pageheight, SInt16(width)}, 0};
        WEPrintSession session{};
        EXPECT_EQ(WENewPrintSession(&options, we, &session), noErr);
        std::vector<SInt32> out;
        // A session that could not be made gives an empty table, which matches none of the
        // expected ones.
        if (!session) return out;
        for (SInt32 page = 0; page < WECountPages(session); ++page) {
            SInt32 first = 0, end = 0;
            _WEGetPageRange(page, &first, &end, session);
            // Only page 0 adds its start; after that, each page adds its end. Ten lines at four to
            // a page give 0, 4, 8, 10.
            if (page == 0) out.push_back(first);
            out.push_back(end);
        }
        WEDisposePrintSession(session);
        return out;
    }
};

TEST_F(Pages, PageTables) {
    const SInt16 h = height();
    // A line goes on a page only if it fits whole: 4.5 line heights hold four lines, and exactly 4
    // heights hold four as well. With half a line height, each page still takes one line, so
    // pagination moves forward. Empty text still counts as one line.
    const pagecase cases[] = {
        {"ten lines, four to a page", 10, 9, {0, 4, 8, 10}},
        {"a page exactly four lines tall", 10, 8, {0, 4, 8, 10}},
        {"a line taller than the page gets a page of its own", 3, 1, {0, 1, 2, 3}},
        {"everything on one page", 3, 40, {0, 3}},
        {"empty text is one page", 0, 9, {0, 1}},
    };
    for (const pagecase& c : cases) {
        SCOPED_TRACE(c.name);
        settext(lines(c.linecount));
        // pageheight counts half lines, so 9 becomes 4.5 line heights, rounded down to whole
        // pixels.
        EXPECT_EQ(table(SInt16(c.pageheight * h / 2)), c.breaks);
    }
}

TEST_F(Pages, PageHeightsAreThoseOfTheirLines) {
    const SInt16 h = height();
    settext(lines(10));
    const WEPrintOptions options{Rect{0, 0, SInt16(4 * h + h / 2), 60}, 0};
    WEPrintSession session{};
    ASSERT_EQ(WENewPrintSession(&options, we, &session), noErr);
    EXPECT_EQ(WEGetPageHeight(0, session), 4 * h);
    EXPECT_EQ(WEGetPageHeight(2, session), 2 * h);
    EXPECT_EQ(WEGetPageHeight(7, session), 2 * h);  // pinned to the last page
    WEDisposePrintSession(session);
}

TEST_F(Pages, SameWidthUsesTheRecordsOwnLines) {
    settext("hello world foo");
    const WEPrintOptions options{Rect{0, 0, 200, 60}, 0};
    WEPrintSession session{};
    ASSERT_EQ(WENewPrintSession(&options, we, &session), noErr);
    // An empty handle in lines means the session has no line table of its own; the count of 2 is
    // then that of the record's lines at width 60.
    EXPECT_EQ(derefas<WEPrintSessionRec>(session)->lines, Handle());
    EXPECT_EQ(derefas<WEPrintSessionRec>(session)->lineCount, 2);
    WEDisposePrintSession(session);
}

TEST_F(Pages, AnotherWidthRewrapsWithoutTouchingTheRecord) {
    settext("hello world foo");
    // The line starts, the handle of the line table and the destination rectangle are noted before
    // the session is made, so that any change to the record's layout shows afterwards.
    const std::vector<SInt32> before = starts();
    const Handle ownlines = werec(we)->hLines;
    LongRect dest{};
    WEGetDestRect(&dest, we);

    const WEPrintOptions options{Rect{10, 20, 200, 140}, 0};  // 120 pixels: one line
    WEPrintSession session{};
    ASSERT_EQ(WENewPrintSession(&options, we, &session), noErr);
    // At another width the session carries its own line table: "hello world foo" takes two lines
    // in the record at 60 and one line here at 120.
    EXPECT_NE(derefas<WEPrintSessionRec>(session)->lines, Handle());
    EXPECT_EQ(derefas<WEPrintSessionRec>(session)->lineCount, 1);
    EXPECT_EQ(WEGetPageHeight(0, session), height());

    EXPECT_EQ(starts(), before);
    // The same handle as before means that the record's table was not swapped for the session's,
    // even though its contents would compare equal.
    EXPECT_EQ(werec(we)->hLines, ownlines);
    LongRect after{};
    WEGetDestRect(&after, we);
    EXPECT_EQ(std::memcmp(&after, &dest, sizeof dest), 0);
    WEDisposePrintSession(session);
    check();
}

TEST_F(Pages, BadOptionsAreRefused) {
    settext("hello");
    struct optioncase {
        const char* name;
        WEPrintOptions options;
    };
    // Each row breaks one rule: the rectangle needs a width and a height above 0, and the extra
    // must be at least 0 and less than the page height, so 100 on a page 100 high is refused.
    const optioncase cases[] = {
        {"no width", {Rect{0, 10, 100, 10}, 0}},
        {"no height", {Rect{5, 0, 5, 60}, 0}},
        {"extra below 0", {Rect{0, 0, 100, 60}, -1}},
        {"extra at the page height", {Rect{0, 0, 100, 60}, 100}},
    };
    for (const optioncase& c : cases) {
        SCOPED_TRACE(c.name);
        // The variable starts with a real handle, so the check below proves that a refused call
        // sets it to null. The handle is kept in stale because the call overwrites the variable
        // and it must still be disposed.
        WEPrintSession session = NewHandle(1);
        const Handle stale = session;
        EXPECT_EQ(WENewPrintSession(&c.options, we, &session), paramErr);
        EXPECT_EQ(session, Handle());
        DisposeHandle(stale);
    }
    WEPrintSession session{};
    EXPECT_EQ(WENewPrintSession(nullptr, we, &session), paramErr);
    WEDisposePrintSession(Handle());  // ignored
}

TEST_F(Pages, PrintingAPageDrawsItsLinesAndRestoresTheRecord) {
    const SInt16 h = height();
    settext(lines(6));
    // Two lines to a page make three pages of the six lines, numbered 0 to 2.
    const Rect page{0, 0, SInt16(2 * h), 60};
    const WEPrintOptions options{page, 0};
    WEPrintSession session{};
    ASSERT_EQ(WENewPrintSession(&options, we, &session), noErr);
    ASSERT_EQ(WECountPages(session), 3);

    const Rect bounds{0, 0, 100, 100};
    GWorldPtr paper{};
    ASSERT_EQ(NewGWorld(&paper, 32, &bounds, CTabHandle(), GDHandle(), 0), noErr);
    {
        PortGuard guard(paper);
        EraseRect(&bounds);
    }
    LongRect view{}, dest{};
    WEGetViewRect(&view, we);
    WEGetDestRect(&dest, we);
    // Printing has to draw with another port and other rectangles, so these fields are noted now
    // and compared after the page is printed.
    const UInt32 flags = werec(we)->flags, features = werec(we)->features;
    const GrafPtr port = werec(we)->port;

    struct pagerequest {
        SInt32 page;
        Rect rect;
        OSErr result;
    };
    // -1 and 3 are the nearest numbers outside 0 to 2. The last request has a good page number, so
    // only its rectangle, one pixel higher than the session's pages, can cause the refusal.
    const pagerequest requests[] = {
        {-1, page, paramErr},
        {3, page, paramErr},
        {1, Rect{0, 0, SInt16(2 * h + 1), 60}, paramErr},  // another height
    };
    for (const pagerequest& r : requests) EXPECT_EQ(WEPrintPage(r.page, paper, &r.rect, session), r.result);
    // Counts the pixels of the paper whose red is below half of its 16-bit range, which leaves out
    // the erased background.
    const auto inked = [&] {
        int n = 0;
        PortGuard guard(paper);
        for (SInt16 y = 0; y < 100; ++y)
            for (SInt16 x = 0; x < 100; ++x) {
                RGBColor c;
                GetCPixel(x, y, &c);
                if (c.red < 0x8000) ++n;
            }
        return n;
    };
    EXPECT_EQ(inked(), 0);  // refused pages draw nothing
    // This comes after the refused requests, which need blank paper for their count of 0. A null
    // rectangle is accepted where one of another height was not.
    EXPECT_EQ(WEPrintPage(1, paper, nullptr, session), noErr);
    EXPECT_GT(inked(), 0);

    LongRect v2{}, d2{};
    WEGetViewRect(&v2, we);
    WEGetDestRect(&d2, we);
    // Byte comparison covers all four sides of each rectangle at once.
    EXPECT_EQ(std::memcmp(&v2, &view, sizeof view), 0);
    EXPECT_EQ(std::memcmp(&d2, &dest, sizeof dest), 0);
    EXPECT_EQ(werec(we)->flags, flags);
    EXPECT_EQ(werec(we)->features, features);
    EXPECT_EQ(werec(we)->port, port);
    WEDisposePrintSession(session);
    DisposeGWorld(paper);
}

// The print loop over a session to a file: the pages of the settings'
// range, none once the session was cancelled.
TEST_F(Pages, DoPrintPrintsTheRangeUntilCancelled) {
    settext(lines(200));
    PMPrintSession session{};
    PMPageFormat format{};
    PMPrintSettings settings{};
    ASSERT_EQ(PMCreateSession(&session), noErr);
    ASSERT_EQ(PMCreatePageFormat(&format), noErr);
    ASSERT_EQ(PMSessionDefaultPageFormat(session, format), noErr);
    ASSERT_EQ(PMCreatePrintSettings(&settings), noErr);
    ASSERT_EQ(PMSessionDefaultPrintSettings(session, settings), noErr);
    Rect text{};
    // The text rectangle comes from the page format and is 756 by 576 points: letter paper of 792
    // by 612 less 18 points on each side.
    ASSERT_TRUE(WEPrintTextRect(format, &text));
    EXPECT_EQ(text.top, 0);
    EXPECT_EQ(text.left, 0);
    EXPECT_EQ(text.bottom, 792 - 36);
    EXPECT_EQ(text.right, 612 - 36);
    // This session only serves to learn the page count for the expected values. It is disposed
    // before the loop, and DoPrint is given the record instead.
    const WEPrintOptions options{text, 0};
    WEPrintSession paged{};
    ASSERT_EQ(WENewPrintSession(&options, we, &paged), noErr);
    const UInt32 count = UInt32(WECountPages(paged));
    WEDisposePrintSession(paged);
    // With at least three pages, the case that starts at the second page still prints more than
    // one.
    ASSERT_GE(count, 3u);

    struct printcase {
        const char* name;
        UInt32 first, last;
        bool cancelled;
        UInt32 pages;
        // The default lets the other rows leave this field out.
        bool commandperiod = false;
    };
    // A last page of 99 lies beyond the text, and printing is expected to stop at the real end,
    // which gives count - 1 pages when it starts from the second.
    const printcase cases[] = {
        {"every page", 1, kPMPrintAllPages, false, count},
        {"from the second", 2, 99, false, count - 1},
        {"cancelled before the first page", 1, kPMPrintAllPages, true, 0},
        {"command-period typed before the first page", 1, kPMPrintAllPages, false, 0, true},
    };
    const std::string path = ::testing::TempDir() + "weprint.pdf";
    for (const printcase& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings are shared by all cases, so the allowed range and both ends are set again
        // before each document.
        ASSERT_EQ(PMSetPageRange(settings, 1, count), noErr);
        ASSERT_EQ(PMSetFirstPage(settings, c.first, false), noErr);
        ASSERT_EQ(PMSetLastPage(settings, c.last, false), noErr);
        ASSERT_EQ(PMSessionSetDestination(session, settings, kPMDestinationFile, path), noErr);
        ASSERT_EQ(PMSessionBeginDocument(session, settings, format), noErr);
        // The cancel is set after the document was begun and before DoPrint runs, so the loop
        // meets it before its first page.
        if (c.cancelled) (void)PMSessionSetError(session, kPMCancel);
        if (c.commandperiod) {
            velevents::setkey(kKeyCommand, true);
            // The event message holds the key code 0x2F in its second byte and the character in
            // its low byte. Command is down only around the post, and the event waits in the queue
            // until DoPrint runs.
            EXPECT_EQ(PostEvent(keyDown, (0x2F << 8) | '.'), noErr);
            velevents::setkey(kKeyCommand, false);
        }
        const WEPrintJob job{we, FOUR_CHAR_CODE("TEXT"), session, format, settings};
        // A cancelled run still returns noErr from DoPrint; the cancel is reported when the
        // document is ended.
        EXPECT_EQ(DoPrint(&job), noErr);
        // The cancel stays on the session, so the document is not delivered.
        EXPECT_EQ(PMSessionEndDocument(session), c.cancelled || c.commandperiod ? OSStatus(kPMCancel) : noErr);
        (void)PMSessionSetError(session, noErr);
        EXPECT_EQ(velprinting::lastdocumentpages(), c.pages);
    }
    std::remove(path.c_str());
    check();
    PMRelease(settings);
    PMRelease(format);
    PMRelease(session);
}

// Fully justified lines are set as text in the PDF like any other line:
// every word of the paragraph comes out of pdftotext in order.
TEST_F(Pages, JustifiedLinesArePrintedAsText) {
    // Sixty numbered words, "word0 word1" and so on, make a single paragraph in which a missing or
    // misplaced word can be named.
    std::string words;
    for (int i = 0; i < 60; ++i) words += (i ? " word" : "word") + std::to_string(i);
    settext(words);
    const FourCharCode full = FOUR_CHAR_CODE("full");
    // Full justification is set over the whole text, from 0 to its length; the value is passed by
    // address together with its size.
    ASSERT_EQ(WESetOneAttribute(0, SInt32(words.size()), FOUR_CHAR_CODE("pjst"), &full, sizeof full, we), noErr);
    PMPrintSession session{};
    PMPageFormat format{};
    PMPrintSettings settings{};
    ASSERT_EQ(PMCreateSession(&session), noErr);
    ASSERT_EQ(PMCreatePageFormat(&format), noErr);
    ASSERT_EQ(PMSessionDefaultPageFormat(session, format), noErr);
    ASSERT_EQ(PMCreatePrintSettings(&settings), noErr);
    ASSERT_EQ(PMSessionDefaultPrintSettings(session, settings), noErr);
    const std::string path = ::testing::TempDir() + "justified.pdf";
    ASSERT_EQ(PMSessionSetDestination(session, settings, kPMDestinationFile, path), noErr);
    ASSERT_EQ(PMSessionBeginDocument(session, settings, format), noErr);
    const WEPrintJob job{we, FOUR_CHAR_CODE("TEXT"), session, format, settings};
    EXPECT_EQ(DoPrint(&job), noErr);
    // The document has to be ended before pdftotext reads the file.
    ASSERT_EQ(PMSessionEndDocument(session), noErr);
    // The lone dash sends the text to standard output. Error output is merged into it, so a
    // failing tool shows up in the message of the assertion below.
    const std::string text = testsupport::runcommand("pdftotext -layout '" + path + "' - 2>&1");
    size_t at = 0;
    for (int i = 0; i < 60; ++i) {
        const std::string word = "word" + std::to_string(i);
        const size_t found = text.find(word, at);
        ASSERT_NE(found, std::string::npos) << word << " in order in\n" << text;
        // The search goes on after the word just found, so a word that comes too early in the
        // output does not count: word1 must follow word0.
        at = found + word.size();
    }
    std::remove(path.c_str());
    PMRelease(settings);
    PMRelease(format);
    PMRelease(session);
}

TEST(PrintMargins, ValidateMargins) {
    // Letter paper with its printable page 18 points inside on every side.
    const Rect paper{-18, -18, 774, 594}, page{0, 0, 756, 576};
    struct margincase {
        const char* name;
        SInt32 in, vertical, horizontal;  // points
    };
    // The limits are worked out per axis. 0 rises to the 18 points between the paper and the
    // printable page. 400 falls to 378 vertically and 288 horizontally, which leaves 36 points
    // between opposite margins: 792 - 2 * 378 = 36.
    const margincase cases[] = {
        {"0 is raised to the unprintable margin", 0, 18, 18},
        {"inside the limits it stays", 72, 72, 72},
        {"above half the extent less 36 is lowered", 400, (792 - 36) / 2, (612 - 36) / 2},
    };
    for (const margincase& c : cases) {
        SCOPED_TRACE(c.name);
        // Margins are 16.16 fixed-point numbers, so whole points go into the upper 16 bits.
        const Fixed in = Fixed(c.in) << 16;
        WEPrintMargins m{in, in, in, in};
        ValidateMargins(&paper, &page, &m);
        EXPECT_EQ(m.top, Fixed(c.vertical) << 16);
        EXPECT_EQ(m.bottom, Fixed(c.vertical) << 16);
        EXPECT_EQ(m.left, Fixed(c.horizontal) << 16);
        EXPECT_EQ(m.right, Fixed(c.horizontal) << 16);
    }
}

TEST(PrintMargins, CalculatePageRectRoundsTheMargins) {
    const Rect paper{-18, -18, 774, 594};
    // The last two margins sit on either side of a half: 18.5 rounds up to 19 and puts the left
    // edge at -18 + 19 = 1, while the value just below 18.5 rounds down to 18 and puts the right
    // edge at 594 - 18 = 576.
    const WEPrintMargins m{Fixed(18) << 16, Fixed(18) << 16, (Fixed(18) << 16) + 0x8000, (Fixed(18) << 16) + 0x7FFF};
    Rect text{};
    CalculatePageRect(&paper, &m, &text);
    EXPECT_EQ(text.top, 0);
    EXPECT_EQ(text.left, 1);
    EXPECT_EQ(text.bottom, 756);
    EXPECT_EQ(text.right, 1 + 612 - (19 + 18));
}

} // namespace
