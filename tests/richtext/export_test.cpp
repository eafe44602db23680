// The export command: the bytes of every text format, RTF that unrtf reads,
// card images that identify, tiffinfo and pngcheck read, PICT files with
// their header, data into variables, a failed save that keeps the old
// file and says why in the result, and a field's picture in every text
// format that carries pictures.
#include "tests/card/cardworld.h"

#include "card/cardwindow.h"
#include "foundation/errors.h"
#include "platform/files.h"
#include "platform/quickdraw/pict.h"
#include "platform/scrap.h"
#include "files/export.h"
#include "files/filelayer.h"
#include "richtext/export.h"
#include "state/mainglobals.h"
#include "tests/support/configfolder.h"
#include "tests/support/namedpipe.h"
#include "tests/support/testsupport.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

using namespace cardtest;

std::vector<UInt8> bytesof(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<UInt8>(std::istreambuf_iterator<char>(in), {});
}

class Export : public CardWorld {
protected:
    void SetUp() override {
        CardWorld::SetUp();
        auto& card = tour.windows[0].cards[0];
        card.parts.push_back({2, 1, "f", "", "A\r", 0});
        card.parts.push_back({1, 2, "b", "", "", 0});
        card.parts.push_back({2, 3, "pics",
                              "on newFieldObject\rglobal seen\rput the params into seen\rend newFieldObject\r",
                              "", 300});
        addhandler("One", "on intovariable\rexport card into x\rput length(x) into msg\rend intovariable\r"
                          "on aspng\rexport card into y as png\rput char 2 to 4 of y into msg\rend aspng\r"
                          "on forgetseen\rglobal seen\rput empty into seen\rend forgetseen\r");
        ASSERT_EQ(opentour(), 0);
    }
    std::string file(const char* name) const { return (dir / name).string(); }
};

TEST_F(Export, TextFormats) {
    struct row {
        const char* word;
        std::vector<UInt8> bytes;
    } rows[] = {
        {"text", {0x41, 0x0D}},
        {"utxt", {0xFF, 0xFE, 0x41, 0x00, 0x29, 0x20}},
        {"utf8", {0xEF, 0xBB, 0xBF, 0x41, 0x0D}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.word);
        const std::string path = file(r.word);
        ASSERT_EQ(run(std::string("export text of card field 1 to ") + r.word + " file \"" + path + "\""), 0);
        EXPECT_EQ(bytesof(path), r.bytes);
    }
}

TEST_F(Export, RtfAndRtfdReadByUnrtf) {
    const std::string rtf = file("a.rtf");
    ASSERT_EQ(run("export text of card field 1 to rtf file \"" + rtf + "\""), 0);
    EXPECT_NE(testsupport::runcommand("unrtf --text '" + rtf + "' 2>/dev/null").find("A"), std::string::npos);
    const std::string rtfd = file("a.rtfd");
    ASSERT_EQ(run("export text of card field 1 to rtfd file \"" + rtfd + "\""), 0);
    EXPECT_TRUE(std::filesystem::is_directory(rtfd));
    EXPECT_EQ(bytesof(rtf), bytesof(rtfd + "/TXT.rtf"));
}

// A package is a folder the export makes: never in the player's
// configuration folder, by any path that leads there, where a folder in
// the place of the consent key or of a preferences file would keep the
// user's answers from being kept. Nothing is made: the path finds no
// folder there (186).
TEST_F(Export, NoPackageIsMadeInTheConfigurationFolder) {
    testsupport::ConfigFolder config;
    const std::filesystem::path own = config.path() / "velmora";
    std::filesystem::create_symlink(own, dir / "link");
    const struct {
        const char* form;
        std::string path;
        std::filesystem::path made;
    } cases[] = {
        {"the folder itself, not made yet", own.string(), own},
        {"a plain path", (own / "externals-key").string(), own / "externals-key"},
        {"through /proc/self/root", "/proc/self/root" + (own / "org.velmora.player.prefs").string(),
         own / "org.velmora.player.prefs"},
        {"through a link", (dir / "link" / "org.velmora.speech.prefs").string(), own / "org.velmora.speech.prefs"},
        {"a folder below", (own / "sub").string(), own / "sub"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        EXPECT_EQ(run("export text of card field 1 to rtfd file \"" + c.path + "\""), 186);
        EXPECT_FALSE(std::filesystem::exists(c.made));
        std::filesystem::create_directories(own);  // the folder there for the next forms
    }
    EXPECT_TRUE(std::filesystem::is_empty(own));
}

// Documents made through the text services: what other tools read of them.
TEST_F(Export, DocumentsReadByOtherTools) {
    struct row {
        const char* word;
        const char* command; // {} is the file
        const char* output;
    } rows[] = {
        {"html", "xmllint --noout {} 2>&1 && xmllint --xpath 'string(//*[local-name()=\"body\"])' {} | tr -d '\\n'", "A"},
        {"word_xml", "unzip -p {} word/document.xml | xmllint --xpath 'string(//*[local-name()=\"t\"])' - | tr -d '\\n'", "A"},
        {"webarchive", "plistutil -i {} -f xml | grep -o -e WebMainResource -e text/html | sort -u | tr '\\n' ' '",
         "WebMainResource text/html "},
    };
    auto packages = [] {
        size_t n = 0;
        for (const auto& e : std::filesystem::directory_iterator(FSTemporaryFolder())) n += e.path().extension() == ".rtfd";
        return n;
    };
    const size_t before = packages();
    for (const row& r : rows) {
        SCOPED_TRACE(r.word);
        const std::string path = file(r.word);
        ASSERT_EQ(run(std::string("export text of card field 1 to ") + r.word + " file \"" + path + "\""), 0);
        EXPECT_EQ(result(), "");
        std::string command = r.command;
        for (size_t at; (at = command.find("{}")) != std::string::npos;) command.replace(at, 2, "'" + path + "'");
        EXPECT_EQ(testsupport::runcommand(command), r.output);
    }
    EXPECT_EQ(packages(), before); // the temporary packages are gone

}

// Word 97-2003 documents are written by the office suite's converter when it
// is installed (wv reads them back); without it the export says that it
// failed and writes nothing.
TEST_F(Export, WordDocumentsWhereTheConverterIsInstalled) {
    const std::string doc = file("a.doc");
    ASSERT_EQ(run("export text of card field 1 to word_98 file \"" + doc + "\""), 0);
    if (testsupport::runcommand("command -v soffice").empty()) {
        EXPECT_EQ(result().substr(0, 10), resulttext(110).substr(0, 10));
        EXPECT_FALSE(std::filesystem::exists(doc));
        return;
    }
    EXPECT_EQ(result(), "");
    // wv's text writer reads it back (its RTF writer fails at random on
    // documents of this converter, whatever wrote them).
    const std::string text = doc + ".txt";
    EXPECT_EQ(testsupport::runcommand("wvText '" + doc + "' '" + text + "' >/dev/null 2>&1 && tr -d ' \\r\\n' < '" + text + "'"), "A");
}

TEST_F(Export, Errors) {
    struct row {
        const char* statement;
        SInt16 error;
    } rows[] = {
        {"export text of card button 1 to text file \"x\"", errwrongfieldstyle},
        {"export text of card field 1 to pdf file \"x\"", errunsupportedformat},
        {"export text of card field 1 to text \"x\"", errnodataorfile},
        {"export text card field 1 to text file \"x\"", errnoof},
        {"export card from 900,900 to 950,950 to png file \"x\"", erremptyrect},
        {"export card to bogus file \"x\"", errnodataorfile},
        {"export card into x as png png", errextrawords},
        {"export card at 1", errnointoorto},
    };
    for (const row& r : rows) EXPECT_EQ(run(r.statement), r.error) << r.statement;
}

TEST_F(Export, FailedSaveKeepsTheOldFileAndSetsTheResult) {
    const std::filesystem::path target = dir / "kept";
    std::filesystem::create_directories(target / "inside");
    ASSERT_EQ(run("export text of card field 1 to text file \"" + target.string() + "\""), 0);
    EXPECT_TRUE(std::filesystem::is_directory(target / "inside"));
    EXPECT_EQ(result().substr(0, 10), resulttext(110).substr(0, 10));
    // Nothing partial is left beside it.
    size_t entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) entries += e.path().filename().string().find("kept") == 0;
    EXPECT_EQ(entries, 1u);
}

// A name alone names a file of the player's desktop folder, the one it
// chose at start (a folder of the user's other than ~/Desktop when that is
// missing).
TEST_F(Export, ANameAloneGoesToTheDesktopFolder) {
    const std::filesystem::path desk = dir / "desk";
    std::filesystem::create_directories(desk);
    SInt16 vref = 0;
    SInt32 dirid = 0;
    ASSERT_EQ(fsfolderid(desk.string(), &vref, &dirid), noErr);
    const SInt16 savedvol = mainglobals.desktopvol;
    const SInt32 saveddir = mainglobals.desktopdir;
    mainglobals.desktopvol = vref;
    mainglobals.desktopdir = dirid;
    EXPECT_EQ(run("export text of card field 1 to text file \"notes.txt\""), 0);
    mainglobals.desktopvol = savedvol;
    mainglobals.desktopdir = saveddir;
    EXPECT_EQ(result(), "");
    EXPECT_EQ(bytesof(desk / "notes.txt"), (std::vector<UInt8>{0x41, 0x0D}));
}

TEST_F(Export, CardImagesReadByOtherTools) {
    const Point size = backgroundsize(mainglobals.curwind);
    const std::string dims = std::to_string(size.h) + "x" + std::to_string(size.v);
    struct row {
        const char* word;
        const char* format;
        const char* extension;  // by which identify knows the format
    } rows[] = {{"png", "PNG", "png"},  {"jpeg", "JPEG", "jpeg"},      {"tiff", "TIFF", "tiff"},
                {"bmp", "BMP3", "bmp"}, {"gif", "GIF", "gif"},         {"Photoshop", "PSD", "psd"},
                {"targa", "TGA", "tga"}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.word);
        const std::string path = file((std::string("card.") + r.extension).c_str());
        ASSERT_EQ(run(std::string("export card to ") + r.word + " file \"" + path + "\""), 0);
        EXPECT_EQ(testsupport::runcommand("identify -format '%m %wx%h' '" + path + "' 2>&1"), std::string(r.format) + " " + dims);
    }
    EXPECT_NE(testsupport::runcommand("pngcheck '" + file("card.png") + "'").find("OK"), std::string::npos);
    EXPECT_NE(testsupport::runcommand("tiffinfo '" + file("card.tiff") + "' 2>&1").find("Compression Scheme: PackBits"), std::string::npos);
    // Image files of the movie format: an image description, then the data.
    const std::string qtif = file("card.qtif");
    ASSERT_EQ(run("export card to qtif file \"" + qtif + "\""), 0);
    const std::vector<UInt8> atoms = bytesof(qtif);
    ASSERT_GT(atoms.size(), 8u);
    EXPECT_EQ(std::string(atoms.begin() + 4, atoms.begin() + 8), "idsc");
    const std::string part = file("part.png");
    ASSERT_EQ(run("export card from 10,10 to 5,5 to png file \"" + part + "\""), 0);
    EXPECT_EQ(testsupport::runcommand("identify -format '%wx%h' '" + part + "'"), "5x5");
}

TEST_F(Export, PictFileAndDataIntoVariables) {
    const std::string path = file("card.pict");
    ASSERT_EQ(run("export card to file \"" + path + "\""), 0);
    const std::vector<UInt8> bytes = bytesof(path);
    ASSERT_GT(bytes.size(), 512u + 10u);
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.begin() + 512, [](UInt8 b) { return b == 0; }));
    ASSERT_EQ(run("intovariable"), 0);
    const std::string msg(reinterpret_cast<const char*>(derefread(mainglobals.msgtext)),
                          size_t(GetHandleSize(mainglobals.msgtext)));
    EXPECT_EQ(msg.substr(0, msg.find(char(0))), std::to_string(bytes.size() - 512));
    ASSERT_EQ(run("aspng"), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(derefread(mainglobals.msgtext)), 3), "PNG");
}

// A field holding a picture read from an RTF file: the field is told of
// the new object, and every format that carries pictures exports it.
TEST_F(Export, APictureOfTheFieldGoesAlong) {
    const Rect frame{0, 0, 12, 20};
    qd::PictWriter picture(frame);
    picture.op(0x31); // paintRect
    picture.rect(frame);
    std::string hex;
    char two[3];
    for (UInt8 b : picture.finish()) {
        std::snprintf(two, sizeof two, "%02x", b);
        hex += two;
    }
    const std::string source = file("source.rtf");
    std::ofstream(source) << "{\\rtf1 a{\\pict\\macpict\\picw20\\pich12 " << hex << "}b}";
    ASSERT_EQ(run("set the allowObjects of card field \"pics\" to true"), 0);
    ASSERT_EQ(run("set the text of card field \"pics\" to rtf file \"" + source + "\""), 0);
    EXPECT_EQ(global("seen"), "newFieldObject \"1\",\"100\",\"PICT\",\"<Untitled>\"");

    struct row {
        const char* word;
        const char* command; // {} is the file
        const char* output;
    } rows[] = {
        {"rtf", "grep -c 'pict.macpict.picw20.pich12' {}", "1\n"},
        {"rtfd", "ls {}; grep -c 'NeXTGraphic picture1.tiff' {}/TXT.rtf", "TXT.rtf\npicture1.tiff\n1\n"},
        {"html", "xmllint --xpath 'count(//*[local-name()=\"img\"])' {}", "1\n"},
        {"word_xml", "unzip -l {} | grep -c 'word/media/image1'", "1\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.word);
        const std::string path = file((std::string("pics.") + r.word).c_str());
        ASSERT_EQ(run(std::string("export text of card field \"pics\" to ") + r.word + " file \"" + path + "\""), 0);
        EXPECT_EQ(result(), "");
        std::string command = r.command;
        for (size_t at; (at = command.find("{}")) != std::string::npos;) command.replace(at, 2, "'" + path + "'");
        EXPECT_EQ(testsupport::runcommand(command), r.output);
    }

    // The package read back: its attachment is a picture object again, told
    // to the field as a pasted one is.
    ASSERT_EQ(run("forgetseen"), 0);
    ASSERT_EQ(run("set the text of card field \"pics\" to rtfd file \"" + file("pics.rtfd") + "\""), 0);
    EXPECT_EQ(global("seen"), "newFieldObject \"1\",\"100\",\"PICT\",\"<Untitled>\"");
    EXPECT_EQ(mainglobals.newobjdata, Handle());
    const std::string again = file("again.rtf");
    ASSERT_EQ(run("export text of card field \"pics\" to rtf file \"" + again + "\""), 0);
    EXPECT_EQ(testsupport::runcommand("grep -c 'pict.macpict.picw20.pich12' '" + again + "'"), "1\n");
}

} // namespace

namespace {

// A rectangle graphic, a line graphic and an image well; the handlers keep their results in
// globals and msg, since each statement run alone has its own locals.
class ExportPicture : public CardWorld {
protected:
    void SetUp() override {
        CardWorld::SetUp();
        auto& card = tour.windows[0].cards[0];
        card.parts.push_back({0, 1, "g", "", "", 100});
        card.parts.push_back({0, 2, "ln", "", "", 103});
        card.parts.push_back({1, 3, "well", "", "", 211});
        addhandler("One",
                   "on stored\rglobal p, v\rexport card from 0,0 to 20,10 into p\r"
                   "set the pictureData of card graphic \"g\" to display p\r"
                   "export raw picture of card graphic \"g\" into v\rput (v is p) & length(p) into msg\rend stored\r"
                   "on intov\rglobal v\rexport raw pictData of card graphic \"g\" into v\rput length(v) into msg\r"
                   "end intov\r");
        ASSERT_EQ(opentour(), 0);
    }
    std::string file(const char* name) const { return (dir / name).string(); }
    std::string msg() const {
        const std::string m(reinterpret_cast<const char*>(derefread(mainglobals.msgtext)),
                            size_t(GetHandleSize(mainglobals.msgtext)));
        return m.substr(0, m.find(char(0)));
    }
    OSErr linkto(const std::string& path) {
        return run("set the pictureData of card graphic \"g\" to reference file \"" + path + "\"");
    }
};

TEST_F(ExportPicture, Errors) {
    struct row {
        const char* statement;
        SInt16 error;
    } rows[] = {
        {"export picture of card graphic \"ln\" to file \"x\"", errnopicturestyle},
        {"export raw picture of card graphic \"ln\" into x", errnopicturestyle},
        {"export raw card graphic 1 into x", errsyntax},
        {"export raw picture card graphic 1 into x", errnoof},
        {"export raw picture of card 1 into x", errnopart},
        {"export picture of card 1 to file \"x\"", errnopart},
        {"export raw picture of card graphic 1 at x", errnointoorto},
        {"export raw picture of card graphic 1 into x", errnopictres},  // no picture yet
        {"export raw picture of card button \"well\" into x", errnopictres},  // an image well may hold one
    };
    for (const row& r : rows) EXPECT_EQ(run(r.statement), r.error) << r.statement;
}

TEST_F(ExportPicture, StoredPictureDataAsTheyAreAndRendered) {
    ASSERT_EQ(run("stored"), 0);
    const std::string stored = msg();
    ASSERT_EQ(stored.substr(0, 4), "true");
    const size_t size = std::stoul(stored.substr(4));

    const std::string raw = file("raw.pict");
    ASSERT_EQ(run("export raw picture of card graphic \"g\" to picture file \"" + raw + "\""), 0);
    EXPECT_EQ(bytesof(raw).size(), 512 + size);

    struct row {
        const char* target;
        const char* check;  // what identify says, or empty for a PICT file
    } rows[] = {{"png file", "PNG 20x10"}, {"gif file", "GIF 20x10"}, {"file", ""}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.target);
        const std::string path = file("g.out");
        std::filesystem::remove(path);
        ASSERT_EQ(run(std::string("export picture of card graphic \"g\" to ") + r.target + " \"" + path + "\""), 0);
        if (*r.check)
            EXPECT_EQ(testsupport::runcommand("identify -format '%m %wx%h' '" + path + "' 2>&1"), r.check);
        else
            EXPECT_GT(bytesof(path).size(), 512u + 10u);
    }
    const std::string part = file("part.png");
    ASSERT_EQ(run("export picture of card graphic \"g\" from 5,5 to 50,50 to png file \"" + part + "\""), 0);
    EXPECT_EQ(testsupport::runcommand("identify -format '%wx%h' '" + part + "'"), "15x5");
    EXPECT_EQ(run("export picture of card graphic \"g\" from 30,30 to 40,40 to png file \"" + part + "\""),
              erremptyrect);

    ASSERT_EQ(run("export raw picture of card graphic \"g\" to clipBoard"), 0);
    ScrapRef scrap{};
    Size flavor = 0;
    ASSERT_EQ(GetCurrentScrap(&scrap), noErr);
    ASSERT_EQ(GetScrapFlavorSize(scrap, FOUR_CHAR_CODE("PICT"), &flavor), noErr);
    EXPECT_EQ(size_t(flavor), size);
}

TEST_F(ExportPicture, PictureFiles) {
    // A JPEG the graphic refers to: copied byte for byte, imported as a picture.
    const std::string jpeg = file("card.jpg");
    ASSERT_EQ(run("export card from 0,0 to 20,10 to jpeg file \"" + jpeg + "\""), 0);
    ASSERT_EQ(linkto(jpeg), 0);
    const std::string copy = file("copy.jpg");
    ASSERT_EQ(run("export raw picture of card graphic \"g\" to file \"" + copy + "\""), 0);
    EXPECT_EQ(bytesof(copy), bytesof(jpeg));
    ASSERT_EQ(run("intov"), 0);
    EXPECT_GT(std::stoul(msg()), 10u);
    const std::string imported = file("imported.pict");
    ASSERT_EQ(run("export raw picture of card graphic \"g\" to picture file \"" + imported + "\""), 0);
    EXPECT_EQ(bytesof(imported).size(), std::stoul(msg()));  // not named .pict: no header
    const std::string png = file("rendered.png");
    ASSERT_EQ(run("export picture of card graphic \"g\" to png file \"" + png + "\""), 0);
    EXPECT_EQ(testsupport::runcommand("identify -format '%wx%h' '" + png + "'"), "20x10");

    // A PICT file copied keeps its one header.
    const std::string pict = file("card.PICT");
    ASSERT_EQ(run("export card from 0,0 to 20,10 to file \"" + pict + "\""), 0);
    ASSERT_EQ(linkto(pict), 0);
    const std::string pictcopy = file("copy.pict");
    ASSERT_EQ(run("export raw picture of card graphic \"g\" to file \"" + pictcopy + "\""), 0);
    EXPECT_EQ(bytesof(pictcopy), bytesof(pict));

    // A file gone since: the importer's 183 into a variable, and for a copy.
    const std::string gone = file("gone.jpg");
    std::filesystem::copy_file(jpeg, gone);
    ASSERT_EQ(linkto(gone), 0);
    std::filesystem::remove(gone);
    EXPECT_EQ(run("intov"), errcantreadfile);
    EXPECT_EQ(run("export raw picture of card graphic \"g\" to file \"" + copy + "\""), errcantreadfile);
}

// The file a graphic refers to, copied raw, is read only when it is a plain
// file, in the same open that reads it, and nothing waits (a pipe put in its
// place between asking its size and opening it held the copy in open());
// a named pipe, a folder and a device answer 183, "Can't find or read the
// file", as a missing file does (they answered 227).
TEST_F(ExportPicture, AReferredFileThatIsNoPlainFileIsNotCopied) {
    const std::string jpeg = file("card.jpg");
    ASSERT_EQ(run("export card from 0,0 to 20,10 to jpeg file \"" + jpeg + "\""), 0);
    const std::string copy = file("copy.jpg");
    const struct {
        const char* what;
        void (*make)(const std::filesystem::path&);
    } cases[] = {
        {"a named pipe", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"a folder", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); }},
        {"a device", [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/zero", p); }},
        {"nothing", [](const std::filesystem::path&) {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string linked = file("linked.jpg");
        std::filesystem::copy_file(jpeg, linked, std::filesystem::copy_options::overwrite_existing);
        ASSERT_EQ(linkto(linked), 0);
        std::filesystem::remove(linked);
        c.make(linked);
        SInt16 err = 0;
        EXPECT_TRUE(testsupport::returnswithoutwaiting(linked, [&] {
            err = run("export raw picture of card graphic \"g\" to file \"" + copy + "\"");
        }));
        EXPECT_EQ(err, errcantreadfile);
        std::filesystem::remove(linked);
    }
}

} // namespace
