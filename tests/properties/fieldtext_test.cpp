// Setting the whole text of a field: card field 1 ("Log", text "card text")
// of the object world, from values, other fields and files of many kinds.
#include "files/fieldrecords.h"
#include "foundation/convert.h"
#include "properties/fieldtext.h"
#include "render/spot.h"
#include "card/fieldactivation.h"
#include "storage/fieldtext.h"
#include "textengine/we.h"
#include "tests/objects/world.h"
#include "tests/textservices/pdffixture.h"

#include "platform/files.h"

#include <filesystem>
#include <fstream>

namespace {

// The tests run whole statements against the object world, then read the stored text of the field
// back and compare it, so a refused statement can also be shown to have left the field alone.
class FieldText : public ObjectWorld {
protected:
    static std::string fieldtext(int index = 1) {
        // Loaded from the list at each call, since a copy taken before a statement would not show
        // what the statement changed. Index 1 is card field 1.
        const spot s = loadentry<spot>(mainglobals.curwind.cardspots, index);
        Handle h{};
        EXPECT_EQ(fieldtextcopy(&s, &h), noErr);
        // A field may give no handle at all; that reads as empty text.
        std::string t = h ? textof(h) : "";
        if (h) DisposeHandle(h);
        return t;
    }
    std::string file(const std::string& name, const std::string& bytes) {
        const auto path = dir / name;
        // Binary mode keeps returns, line feeds and zero bytes as given. The stream is a
        // temporary, so the file is closed and complete when this statement ends.
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    std::string result() { return mainglobals.result ? textof(mainglobals.result) : ""; }
};

TEST_F(FieldText, ValuesAndSources) {
    // The rows build on each other: all of them work on one field in order, and a row with an
    // error status expects the text that the row before it left. Moving or adding a row can change
    // what the later ones must expect.
    struct row {
        const char* statement;
        SInt16 status;
        const char* text;
    } rows[] = {
        {"set the text of card fld 1 to \"hello\"", 0, "hello"},
        {"set the text of char 2 of card fld 1 to \"whole\"", 0, "whole"},
        {"set the text of card fld 1 to none", 0, ""},
        {"set the text of card fld 1 to \"again\"", 0, "again"},
        {"set the text of card fld 1 to empty", 0, ""},
        {"set the text of card fld 1 to rtf data \"{\\rtf1 styled}\"", 0, "styled"},
        {"set the text of card fld 1 to the text of card fld \"Log\"", 0, "styled"},
        {"set the text of card fld 1 to rtf \"x\"", 73, "styled"},
        {"set the text of card fld 1 to the date", 181, "styled"},
        {"set the text of card fld 1 to the text card fld 1", 5, "styled"},
        {"set the text of card fld 1 to none at all", 19, "styled"},
        {"set the text of card btn 1 to \"x\"", 162, "styled"},
        {"set the text of card fld 1 to the text of card btn 1", 162, "styled"},
        {"set the text card fld 1 to \"x\"", 5, "styled"},
        {"set the text of card fld 1 \"x\"", 7, "styled"},
        {"set the rtfText of card fld 1 to \"{\\rtf1 rich {\\b bold}}\"", 0, "rich bold"},
        {"set the rtfText of card btn 1 to \"{\\rtf1 x}\"", 162, "rich bold"},
        {"set the text of card fld 1 to raw data \"as put\"", 0, "as put"},
    };
    for (const row& r : rows) {
        EXPECT_EQ(run(r.statement), r.status) << r.statement;
        EXPECT_EQ(fieldtext(), r.text) << r.statement;
    }
}

TEST_F(FieldText, FilesInTheirEncodings) {
    struct row {
        const char* name;
        // UTF-16 rows hold zero bytes, so they are built with an explicit length; from the bare
        // literal the string would stop at the first zero.
        std::string bytes;
        const char* kind; // the words before the name
        std::string text; // as the field holds it (Mac Roman)
    } rows[] = {
        {"crlf.txt", "one\r\ntwo\r\n", "file", "one\rtwo\r"},
        {"lf.txt", "one\ntwo", "file", "one\rtwo"},
        {"roman.txt", "caf\x8E", "file", "caf\x8E"},
        {"bom8.txt", "\xEF\xBB\xBF" "caf\xC3\xA9", "file", "caf\x8E"},
        {"le.txt", std::string("\xFF\xFEh\0i\0\r\0\n\0\xE9\0", 12), "file", "hi\r\x8E"},
        {"be.utxt", std::string("\0h\0i\0 \0t\0h\0e\0r\0e", 16), "file", "hi there"},
        {"plain.rtf", "{\\rtf1 from file}", "file", "from file"},
        {"source.rtf", "{\\rtf1 x}", "text file", "{\\rtf1 x}"},
        {"noextension", "{\\rtf1 named}", "file", "{\\rtf1 named}"},
        // Line ends of every kind, alone and mixed, in each form.
        {"mixed.txt", "a\nb\r\nc\rd\n", "file", "a\rb\rc\rd\r"},
        {"crcrlf.txt", "a\r\r\nb\n\n", "file", "a\r\rb\r\r"},
        {"lf8.txt", "caf\xC3\xA9\nend\n", "utf8 file", "caf\x8E\rend\r"},
        {"crlf8.txt", "caf\xC3\xA9\r\nend", "utf8 file", "caf\x8E\rend"},
        {"pair8.txt", "x\xF0\x9F\x98\x80y\n\xE2\x80\xA8z", "utf8 file", "x?y\r\rz"},
        {"lf16.txt", std::string("\xFF\xFE" "a\0\n\0b\0\n\0", 10), "file", "a\rb\r"},
        {"crlf16.txt", std::string("\xFF\xFE" "a\0\r\0\n\0b\0", 10), "file", "a\rb"},
        {"lf16be.utxt", std::string("\0a\0\n\0\xE9", 6), "file", "a\r\x8E"},
        // The pages of a PDF follow each other with nothing between them.
        {"two.pdf", pdfof({"PageOneAlpha", "PageTwoBeta"}), "pdf file", "PageOneAlphaPageTwoBeta\r"},
        {"three.pdf", pdfof({"One", "", "Three"}), "pdf file", "OneThree\r"},
    };
    // Each line end becomes one return, and a return with a line feed counts as one:
    // "a\r\r\nb\n\n" gives "a\r\rb\r\r". In pair8.txt the four-byte character has no place in Mac
    // Roman and becomes a single "?", while the line feed and the line separator after the y each
    // become a return.
    for (const row& r : rows) {
        const std::string path = file(r.name, r.bytes);
        // The kind stands in front of the quoted path and decides how the bytes are read:
        // source.rtf as "text file" shows its RTF source, while plain.rtf as "file" is read as
        // RTF.
        const std::string statement = "set the text of card fld 1 to " + std::string(r.kind) + " \"" + path + "\"";
        EXPECT_EQ(run(statement), 0) << r.name;
        EXPECT_EQ(fieldtext(), r.text) << r.name;
    }
}

TEST_F(FieldText, FilesThatGiveNoText) {
    // A known text first, so that a field cleared or changed by one of the failing sources would
    // show.
    ASSERT_EQ(run("set the text of card fld 1 to \"kept\""), 0);
    const std::string empty = file("empty.txt", "");
    // An empty file is no error but leaves the old text in place, unlike the values none and
    // empty, which clear the field.
    EXPECT_EQ(run("set the text of card fld 1 to file \"" + empty + "\""), 0);
    EXPECT_EQ(fieldtext(), "kept");
    // The two ways of finding no file differ: a path that leads nowhere stops the statement with
    // 186, while an empty name gives status 0 and reports through the result.
    EXPECT_EQ(run("set the text of card fld 1 to file \"" + (dir / "missing.txt").string() + "\""), 186);
    EXPECT_EQ(run("set the text of card fld 1 to file empty"), 0);
    EXPECT_EQ(result(), "The file can't be found.");
    EXPECT_EQ(fieldtext(), "kept");
}

TEST_F(FieldText, RTFDPackages) {
    // An RTFD document is a folder whose text is in TXT.rtf, so the statement names the folder and
    // not the file within.
    std::filesystem::create_directory(dir / "doc.rtfd");
    file("doc.rtfd/TXT.rtf", "{\\rtf1 packaged}");
    EXPECT_EQ(run("set the text of card fld 1 to file \"" + (dir / "doc.rtfd").string() + "\""), 0);
    EXPECT_EQ(fieldtext(), "packaged");
    std::filesystem::create_directory(dir / "hollow.rtfd");
    // A package without its TXT.rtf fails with 191, and the text from the first package must still
    // be there.
    EXPECT_EQ(run("set the text of card fld 1 to file \"" + (dir / "hollow.rtfd").string() + "\""), 191);
    EXPECT_EQ(fieldtext(), "packaged");
}

TEST_F(FieldText, LoadingFieldRecords) {
    // s is a local copy and is never stored back, so a record that loadfield notes in s.textrec is
    // not known to the card's list. The test has to clear up whatever it caused to be made.
    spot s = loadentry<spot>(mainglobals.curwind.cardspots, 1);
    ASSERT_EQ(s.style, 300);
    // Zero here means the field had no record yet and the one made below belongs to this test;
    // otherwise the card's entry still refers to it.
    const UInt32 live = s.textrec;
    loadfield(&s);
    ASSERT_TRUE(mainglobals.fieldwe);
    EXPECT_EQ(s.textrec, mainglobals.fieldwe.id) << "a text field keeps its record";
    const UInt32 kept = s.textrec;
    loadfield(&s);
    EXPECT_EQ(mainglobals.fieldwe.id, kept) << "loaded again, the same record";
    // Only a record made by this test is put down. Putting down one that was live before would
    // leave the card's entry with the ID of a record that is gone.
    if (!live) {
        EXPECT_EQ(putdownspotwerec(&s, 1), 0);
        s.textrec = 0;
    }
    // The same field made into a list field by its style, 302 in place of 300. textrec is cleared
    // so that the copy does not start with the text field's record.
    spot list = s;
    list.style = 302;
    list.textrec = 0;
    loadfield(&list);
    // Kept aside because the next loadfield puts another record in mainglobals.fieldwe, and this
    // one would then be out of reach.
    const WEReference first = mainglobals.fieldwe;
    EXPECT_TRUE(first);
    EXPECT_EQ(list.textrec, 0u) << "a list field keeps none";
    loadfield(&list);
    EXPECT_NE(mainglobals.fieldwe, first) << "a list field's record is built anew";
    // No spot holds either of these records, so both are disposed here, and the global is cleared
    // so that nothing goes on using a disposed one.
    WEDispose(first);
    WEDispose(mainglobals.fieldwe);
    mainglobals.fieldwe = WEReference();
}

// HTML, given as a file or as data, goes through a temporary RTFD package
// that the conversion makes in the player's temporary folder; the package
// is read and then gone.
TEST_F(FieldText, DocumentsThroughTemporaryPackages) {
    auto packages = [] {
        int n = 0;
        // With an error code the iterator does not throw: a folder that can't be opened gives no
        // entries and counts as 0.
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(FSTemporaryFolder(), ec))
            n += e.path().extension() == ".rtfd";
        return n;
    };
    // The folder is the player's, not the test's own, and may hold other packages, so the counts
    // are compared with this one and not with zero.
    const int before = packages();
    const std::string page = file("page.html", "<html><body><p>Hello <b>world</b></p></body></html>");
    struct row {
        std::string statement;
        SInt16 status;
        const char* text;
    } rows[] = {
        {"set the text of card fld 1 to file \"" + page + "\"", 0, "Hello world\r"},
        {"set the text of card fld 1 to html data \"<p>Hi <i>there</i></p>\"", 0, "Hi there\r"},
        {"set the text of card fld 1 to html file \"page.html\"", 0, "Hello world\r"},
        {"set the text of card btn 1 to html file \"page.html\"", 162, "Hello world\r"},
    };
    for (const row& r : rows) {
        EXPECT_EQ(run(r.statement), r.status) << r.statement;
        EXPECT_EQ(fieldtext(), r.text) << r.statement;
        // Checked after the refused statement too: a button as the target must leave no package
        // behind either.
        EXPECT_EQ(packages(), before) << r.statement;
    }
    // Word XML and web archives that the export command wrote come back.
    for (const char* kind : {"word_xml", "webarchive"}) {
        SCOPED_TRACE(kind);
        // Both kinds begin with "w", so the second letter decides: word_xml is written to
        // doc.docx, webarchive to doc.webarchive.
        const std::string path = (dir / (std::string("doc.") + (kind[0] == 'w' && kind[1] == 'o' ? "docx" : "webarchive"))).string();
        ASSERT_EQ(run("set the rtfText of card fld 1 to \"{\\rtf1 plain {\\b bold}}\""), 0);
        ASSERT_EQ(run(std::string("export text of card fld 1 to ") + kind + " file \"" + path + "\""), 0);
        // Emptied so that the text found afterwards can only have come from the file.
        ASSERT_EQ(run("set the text of card fld 1 to none"), 0);
        EXPECT_EQ(run("set the text of card fld 1 to file \"" + path + "\""), 0);
        // The field was exported as "plain bold" and comes back with a return at its end.
        EXPECT_EQ(fieldtext(), "plain bold\r");
        EXPECT_EQ(packages(), before);
    }
}

// A document whose name tells nothing of its kind (another extension, or
// none) is read by its signature as the document it is: a PDF the player
// printed gives the text it shows, never the RTF a conversion made of it
// shown as text.
TEST_F(FieldText, DocumentsKnownByTheirSignature) {
    const std::string printed = (dir / "card.pdf").string();
    ASSERT_EQ(run("set the text of card fld 1 to \"printed words\""), 0);
    ASSERT_EQ(run("print card 1 to file \"" + printed + "\""), 0);
    for (const char* name : {"card.data", "card"}) {
        SCOPED_TRACE(name);
        // The same bytes under names that say nothing of a PDF, so only the content can tell the
        // kind.
        std::filesystem::copy_file(printed, dir / name, std::filesystem::copy_options::overwrite_existing);
        ASSERT_EQ(run("set the text of card fld 1 to none"), 0);
        EXPECT_EQ(run("set the text of card fld 1 to file \"" + (dir / name).string() + "\""), 0);
        const std::string text = fieldtext();
        // Looks for a word and not for the whole text, because the PDF is of the whole card and
        // not of the field alone.
        EXPECT_NE(text.find("printed"), std::string::npos) << text;
        EXPECT_EQ(text.find("rtf"), std::string::npos) << text;
    }
}

TEST(FieldTextKinds, ImportedThroughPackages) {
    // The range runs past the true kinds on both sides, so the neighbours 12, 14, 17 and 23 are
    // shown to be false as well.
    for (SInt16 k = 0; k < 30; ++k)
        EXPECT_EQ(props::importsViaRTFD(k), k == 13 || (k >= 18 && k <= 22)) << k;
}

} // namespace
