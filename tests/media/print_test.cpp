// Printing cards to PDF files: the pages and their size as pdfinfo reads
// them, the card and label texts as pdftotext reads them, the page tables of
// labels, frames and page ranges, batch jobs, and the printer properties
// with no print server.
#include "tests/card/cardworld.h"

#include "commands/mediacommands.h"
#include "foundation/errors.h"
#include "foundation/texthand.h"
#include "media/printing.h"
#include "platform/events.h"
#include "platform/printing.h"
#include "state/mainglobals.h"
#include "tests/support/testsupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace cardtest;

// Finds "name:" as plain text and returns the rest of that line without its leading blanks, so
// "Pages:   3" gives "3". The first match wins. A missing name gives an empty string, which fails
// a comparison with an expected value instead of stopping the test.
std::string field(const std::string& info, const std::string& name) {
    const size_t at = info.find(name + ":");
    if (at == std::string::npos) return {};
    size_t start = info.find_first_not_of(' ', at + name.size() + 1);
    // When no newline follows, find gives npos and the huge count is cut back to the end of the
    // text, so a last line without a newline still works.
    return info.substr(start, info.find('\n', start) - start);
}

// Fixture for the tests below. SetUp only changes the tour in memory, and a test's own call to
// opensized writes and opens it, which leaves room for a derived fixture to add parts in between.
class Printing : public CardWorld {
protected:
    void SetUp() override {
        // The base goes first because the lines after it use dir and tour.
        CardWorld::SetUp();
        // No print server: the printer calls answer that there is no printer.
        velprinting::setserver((dir / "no-cupsd.sock").string());
        // One word for each card, in card order, so the words found in a PDF tell which cards were
        // printed and in what order. The loop indexes this array by card, so window 0 can have at
        // most five cards unless words are added.
        const char* words[] = {"alpha", "bravo", "charlie", "delta", "echo"};
        for (size_t i = 0; i < tour.windows[0].cards.size(); ++i)
            tour.windows[0].cards[i].parts.push_back({2, UInt32(1 + i), "f", "", words[i], 0});
    }
    // The printing state and mainglobals outlive the fixture object. What one test leaves there
    // would reach the next one in the same process, so it is cleared before the base takes its
    // world down.
    void TearDown() override {
        resetprinting();
        mainglobals.printstate = 0;
        velprinting::setserver("");
        CardWorld::TearDown();
    }
    // Opens the tour with every background height x width.
    void opensized(int height, int width) {
        // The order matters: write puts the tour in its file, patch changes the sizes in that
        // file, and open reads the result. Parts added to tour after this call are not in the
        // opened file.
        write();
        patch(tourpath(), 1, {}, [&](backrec& b) {
            // Sizes are stored in 16 bits without a sign, so they must stay within 0 to 65535.
            b.height = UInt16(height);
            b.width = UInt16(width);
        });
        // A failed ASSERT in a helper leaves only the helper. The calling test goes on and fails
        // again at its next command.
        ASSERT_EQ(open(tourpath()), 0);
    }
    std::string pdf(const char* name) const { return (dir / name).string(); }
    // The count stays text and is compared with strings such as "3". If pdfinfo fails, its message
    // is searched instead, and without "Pages:" in it the result is empty. The path stands in
    // single quotes, so it may not contain one.
    static std::string pages(const std::string& path) { return field(testsupport::runcommand("pdfinfo '" + path + "' 2>&1"), "Pages"); }
    static std::string text(const std::string& path) { return testsupport::runcommand("pdftotext -layout '" + path + "' - 2>&1"); }
    // The handle's size bounds the copy, since the text need not end in a zero byte. If there is
    // one, the string is cut at the first; if not, find gives npos and the whole text is kept.
    static std::string msgtext() {
        std::string s(reinterpret_cast<const char*>(derefread(mainglobals.msgtext)),
                      size_t(GetHandleSize(mainglobals.msgtext)));
        return s.substr(0, s.find('\0'));
    }
};

TEST_F(Printing, CardToFileIsOneLetterPageWithItsText) {
    opensized(300, 400);
    const std::string path = pdf("card.pdf");
    ASSERT_EQ(run("print card to file \"" + path + "\""), 0);
    const std::string info = testsupport::runcommand("pdfinfo '" + path + "'");
    EXPECT_EQ(field(info, "Pages"), "1");
    // 612 x 792 points is 8.5 x 11 inches at 72 points to the inch. The 16 characters reach just
    // past the opening bracket, to the first letter of the paper name.
    EXPECT_EQ(field(info, "Page size").substr(0, 16), "612 x 792 pts (l");
    EXPECT_NE(text(path).find("alpha"), std::string::npos);
}

// A field's text is printed once, as real text: the page's image carries
// none of it (a transparent field with nothing else on the card leaves the
// page with no image at all).
TEST_F(Printing, AFieldsTextIsRealTextAndNotAlsoPixels) {
    opensized(300, 400);
    ASSERT_EQ(run("set the style of card field 1 to transparent"), 0);
    ASSERT_EQ(run("set the rect of card field 1 to 20,20,300,80"), 0);
    ASSERT_EQ(run("put \"printed once\" into card field 1"), 0);
    const std::string path = pdf("once.pdf");
    ASSERT_EQ(run("print card to file \"" + path + "\""), 0);
    EXPECT_NE(text(path).find("printed once"), std::string::npos);
    // pdfimages lists one line for each image under its headings, so a third newline would mean
    // that something was drawn as pixels.
    const std::string images = testsupport::runcommand("pdfimages -list '" + path + "' 2>&1");
    EXPECT_EQ(std::count(images.begin(), images.end(), '\n'), 2) << images;  // the two heading lines alone
}

TEST_F(Printing, AllCardsFromTheThirdWrapAround) {
    opensized(300, 400);
    // Printing starts at the current card, goes on to the last and then comes round to the first:
    // 3, 4, 5, 1, 2.
    ASSERT_EQ(run("go card 3"), 0);
    const std::string path = pdf("all.pdf");
    ASSERT_EQ(run("print all cards to file \"" + path + "\""), 0);
    EXPECT_EQ(pages(path), "5");
    const std::string t = text(path);
    size_t at = 0;
    // Each search starts where the previous word was found, so a word that comes too early is not
    // seen and the test fails on order as well as on absence.
    for (const char* word : {"charlie", "delta", "echo", "alpha", "bravo"}) {
        const size_t found = t.find(word, at);
        ASSERT_NE(found, std::string::npos) << word << " in order in\n" << t;
        at = found;
    }
}

// Pages of one card on a US Letter page (576 x 756 printable).
struct pagerow {
    // Height comes before width, as in opensized. The options are put between "print card" and "to
    // file" as they stand.
    int height, width;
    const char* options;
    const char* pages;
};

class PageTable : public Printing, public ::testing::WithParamInterface<pagerow> {};

TEST_P(PageTable, PagesOfOneCard) {
    const pagerow& r = GetParam();
    opensized(r.height, r.width);
    const std::string path = pdf("table.pdf");
    ASSERT_EQ(run(std::string("print card ") + r.options + " to file \"" + path + "\""), 0);
    EXPECT_EQ(pages(path), r.pages);
}

// Pages are counted down and across, then multiplied. 1600 high is 2 x 756 + 88, so three down;
// 1200 wide is 2 x 576 + 48, so three across, nine in all. A frame needs room beyond the card, so
// an exact fit in one direction spills to two pages and in both to four. Scaling brings the whole
// card onto one.
INSTANTIATE_TEST_SUITE_P(Cards, PageTable,
                         ::testing::Values(pagerow{600, 400, "label", "1"},  // 600 + 33 fits 756
                                           pagerow{740, 400, "label", "2"},  // 740 + 33 does not
                                           pagerow{756, 400, "", "1"},
                                           pagerow{756, 400, "frame", "2"},  // exactly the page height, framed
                                           pagerow{756, 576, "frame", "4"},  // and exactly its width
                                           pagerow{1600, 400, "", "3"},
                                           pagerow{1600, 1200, "", "9"},
                                           pagerow{1600, 1200, "scale", "1"}));

// A custom label of three lines takes 3 x 15 + 3 = 48 pixels of every page.
TEST_F(Printing, ThreeLineLabelReservesFortyEightPixels) {
    opensized(800, 400);
    ASSERT_EQ(run("set the printLabel to \"one\" & return & \"two\" & return & \"three\""), 0);
    const std::string fits = pdf("fits.pdf");
    // 708 + 48 is exactly 756 and fits; one pixel more, below, makes 757 and starts a second page.
    // The card is 800 high so that both rectangles lie inside it.
    ASSERT_EQ(run("print card label from 0,0 to 400,708 to file \"" + fits + "\""), 0);
    EXPECT_EQ(pages(fits), "1");
    const std::string over = pdf("over.pdf");
    ASSERT_EQ(run("print card label from 0,0 to 400,709 to file \"" + over + "\""), 0);
    EXPECT_EQ(pages(over), "2");
    // The rectangle lies wholly outside the 400 x 800 card, so nothing is left to print and the
    // command reports it.
    EXPECT_EQ(run("print card from 900,900 to 950,950 to file \"" + over + "\""), erremptyrect);
}

TEST_F(Printing, PageRangeTwoToTwoPrintsOnlyTheSecondPage) {
    opensized(1600, 400);
    // A card 1600 high takes three pages, as in the table above, so a count of one shows that the
    // range was applied.
    ASSERT_EQ(run("set the printRange to 2,2"), 0);
    const std::string path = pdf("range.pdf");
    ASSERT_EQ(run("print card to file \"" + path + "\""), 0);
    EXPECT_EQ(pages(path), "1");
}

TEST_F(Printing, Labels) {
    opensized(300, 400);
    const std::string standard = pdf("standard.pdf");
    ASSERT_EQ(run("print card label to file \"" + standard + "\""), 0);
    EXPECT_NE(text(standard).find("Card 1 ID 101 of wd 1"), std::string::npos) << text(standard);

    // The part in double brackets is evaluated, so "Right [[1+2]]" comes out as "Right 3". The
    // pieces around the tab and the return are looked for one by one, because their spacing in the
    // extracted text is not fixed.
    ASSERT_EQ(run("set the printLabel to \"Left side\" & tab & \"Right [[1+2]]\" & return & \"middle\""), 0);
    const std::string custom = pdf("custom.pdf");
    ASSERT_EQ(run("print card label to file \"" + custom + "\""), 0);
    const std::string t = text(custom);
    EXPECT_NE(t.find("Left side"), std::string::npos) << t;
    EXPECT_NE(t.find("Right 3"), std::string::npos) << t;
    EXPECT_NE(t.find("middle"), std::string::npos) << t;
}

// A field of 130 numbered lines takes three pages of its own text.
class FieldPrinting : public Printing {
protected:
    // The long field joins the first card before opensized writes the tour. That card also keeps
    // its "alpha" field from the base.
    void SetUp() override {
        Printing::SetUp();
        std::string text;
        for (int i = 1; i <= 130; ++i) {
            char line[16];
            std::snprintf(line, sizeof line, "%sline %03d", i > 1 ? "\r" : "", i);
            text += line;
        }
        tour.windows[0].cards[0].parts.push_back({2, 50, "long", "", text, 0});
        opensized(300, 400);
    }
    // The numbers of the lines in the text, in the order they come.
    static std::vector<int> numbers(const std::string& t) {
        std::vector<int> out;
        for (size_t at = t.find("line "); at != std::string::npos; at = t.find("line ", at + 1))
            out.push_back(std::atoi(t.c_str() + at + 5));
        return out;
    }
};

TEST_F(FieldPrinting, TheTextInOrderOverItsPages) {
    const std::string path = pdf("field.pdf");
    ASSERT_EQ(run("print card field \"long\" to file \"" + path + "\""), 0);
    EXPECT_EQ(pages(path), "3");
    std::vector<int> expected(130);
    for (int i = 0; i < 130; ++i) expected[size_t(i)] = i + 1;
    // Comparing the whole list catches a line lost, repeated or moved at a page break, which a
    // page count would miss.
    EXPECT_EQ(numbers(text(path)), expected);
}

TEST_F(FieldPrinting, OnlyThePagesOfTheRange) {
    // An end beyond the last page is no error: of the three pages, 2 and 3 are printed.
    ASSERT_EQ(run("set the printRange to 2,99"), 0);
    const std::string path = pdf("range.pdf");
    ASSERT_EQ(run("print card field \"long\" to file \"" + path + "\""), 0);
    EXPECT_EQ(pages(path), "2");
    const std::vector<int> seen = numbers(text(path));
    ASSERT_FALSE(seen.empty());
    EXPECT_GT(seen.front(), 1);  // the first page is left out
    EXPECT_EQ(seen.back(), 130);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

TEST_F(FieldPrinting, InsideABatchJobAndWithCardOnlyWords) {
    const std::string path = pdf("batch.pdf");
    ASSERT_EQ(run("open print job to file \"" + path + "\""), 0);
    ASSERT_EQ(run("print card"), 0);
    ASSERT_EQ(run("print card field \"long\""), 0);
    ASSERT_EQ(run("close print job"), 0);
    // One page for the card and three for the field. Neither print command names a file, so both
    // go to the open job.
    EXPECT_EQ(pages(path), "4");

    // These words apply to a card only. After a field they are refused as extra words, while
    // "rasterized" before it is already a syntax error.
    for (const char* words : {"frame", "scale", "center", "label", "from 0,0 to 10,10"})
        EXPECT_EQ(run(std::string("print card field \"long\" ") + words), errextrawords) << words;
    EXPECT_EQ(run("print rasterized card field \"long\""), errsyntax);
}

// A command-period typed while a card or a field prints cancels the job:
// the command succeeds with the cancel in the result and nothing is written.
TEST_F(FieldPrinting, CommandPeriodCancelsTheJob) {
    for (const char* what : {"card", "card field \"long\""}) {
        SCOPED_TRACE(what);
        const std::string path = pdf("cancelled.pdf");
        // PostEvent takes no modifier keys, so the command key has to be down while the event is
        // posted. It is released at once so that it does not affect the commands that follow.
        velevents::setkey(kKeyCommand, true);
        // A key event's message has the key code in its second byte and the character in its
        // lowest. The event waits in the queue until the print command looks for it.
        EXPECT_EQ(PostEvent(keyDown, (0x2F << 8) | '.'), noErr);
        velevents::setkey(kKeyCommand, false);
        EXPECT_EQ(run(std::string("print ") + what + " to file \"" + path + "\""), 0);
        EXPECT_EQ(result(), resulttext(resultcancelled));
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

TEST_F(Printing, BatchJobGathersPagesUntilClosed) {
    opensized(300, 400);
    const std::string path = pdf("batch.pdf");
    ASSERT_EQ(run("open print job to file \"" + path + "\""), 0);
    ASSERT_EQ(run("print card"), 0);
    ASSERT_EQ(run("go next"), 0);
    ASSERT_EQ(run("print card frame"), 0);
    EXPECT_FALSE(std::filesystem::exists(path));  // written when the job closes
    ASSERT_EQ(run("close print job"), 0);
    EXPECT_EQ(pages(path), "2");
    EXPECT_NE(text(path).find("bravo"), std::string::npos);
}

TEST_F(Printing, ErrorInsideBatchJobEndsIt) {
    opensized(300, 400);
    const std::string path = pdf("ended.pdf");
    ASSERT_EQ(run("open print job to file \"" + path + "\""), 0);
    ASSERT_EQ(run("print card"), 0);
    // A second open while a job is open is an error, and the error ends the first job. The card
    // already gathered is still written, hence the one page below.
    EXPECT_EQ(run("open print job to preview"), errprintjobopen);
    EXPECT_EQ(mainglobals.printflags, 0u);
    EXPECT_EQ(pages(path), "1");
}

TEST_F(Printing, FailedSaveKeepsNoPartialFile) {
    opensized(300, 400);
    const std::string path = (dir / "missing" / "out.pdf").string();
    EXPECT_EQ(run("print card to file \"" + path + "\""), errprintfailed);
    // Only the fixed words and the space after them are compared, since the detail that follows
    // depends on the failure.
    EXPECT_EQ(result().substr(0, resulttext(resultprinterror).size() + 1), resulttext(resultprinterror) + " ");
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

TEST_F(Printing, PrinterWordsWithoutPrintServer) {
    ASSERT_EQ(opentour(), 0);
    // Asking for the list of printers succeeds without a server, while the model and a print with
    // neither file nor open job need a printer and fail.
    EXPECT_EQ(run("put the printers into x"), 0);
    EXPECT_EQ(run("get the printerModel"), errnoprinter);
    EXPECT_EQ(result(), resulttext(resultprinterror) + " -30872");
    EXPECT_EQ(run("print card"), errnoprinter);
}

TEST_F(Printing, SettersClampTheirValues) {
    ASSERT_EQ(opentour(), 0);
    struct row {
        const char* set;
        const char* get;
        const char* expect;
    } rows[] = {
        {"set the printRange to 5,2", "the printRange", "5,5"},
        {"set the printRange to 40000,50000", "the printRange", "32000,32000"},
        {"set the printRange to 0,0", "the printRange", "1,32000"},
        {"set the printCopies to 0", "the printCopies", "1"},
        {"set the printCopies to -3", "the printCopies", "1"},
        {"set the printCopies to 4", "the printCopies", "4"},
        {"set the printOrientation to landscape", "the printOrientation", "landscape"},
        {"set the printOrientation to portrait", "the printableRect", "0,0,576,756"},
        {"set the printOrientation to landscape", "the printableRect", "0,0,756,576"},
        {"set the printOrientation to portrait", "the paperSize", "612x792"},
        {"set the printOrientation to portrait", "paperSize(inches)", "8.50x11.00"},
        {"set the printOrientation to portrait", "paperSize(name)", "US Letter"},
    };
    // The rows run in order in one session, so each sets its own value first. A range end below
    // its start is raised to it (5,2 gives 5,5), numbers above 32000 come down to it, and 0,0
    // gives the full 1,32000. Copies never go below 1. Landscape swaps the sides of the printable
    // area.
    for (const row& r : rows) {
        SCOPED_TRACE(r.set);
        ASSERT_EQ(run(r.set), 0);
        ASSERT_EQ(run(std::string("put ") + r.get + " into msg"), 0);
        EXPECT_EQ(msgtext(), r.expect);
    }
    EXPECT_EQ(run("set the printOrientation to sideways"), errsyntax);
}

TEST_F(Printing, PaperNamesWithinTwoPoints) {
    struct row {
        SInt16 width, height;
        const char* name;
    } rows[] = {
        {612, 792, "US Letter"}, {792, 612, "US Letter"}, {614, 790, "US Letter"},
        {615, 792, ""},          {595, 842, "A4"},        {596, 843, "A4"},
    };
    for (const row& r : rows) {
        Str255 name;
        // Point takes the vertical value first, hence height before width. Either orientation
        // matches: 614 x 790 is two off on both sides and still US Letter, 615 is three off and
        // has no name.
        const bool found = pixelstosizename(205, Point{r.height, r.width}, name);
        // A Str255 keeps its length in byte 0 and its characters from byte 1. Without a match the
        // length must be zero as well as the answer false.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(name + 1), name[0]), r.name) << r.width << "x" << r.height;
        EXPECT_EQ(found, r.name[0] != 0);
    }
}

} // namespace
