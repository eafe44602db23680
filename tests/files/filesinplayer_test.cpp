// Files in the player, headless: locked files deleted (the lock cleared
// first, or nothing deleted when it cannot be) and exported over, or not
// written into, exported files given the type of what they hold, a sidecar's
// name refused by every file command, an exported card over its window's
// own background, a file that only looks like a Word document read as text,
// a read-only file opened for reading, and the player's own unmount told to
// scripts as any other.
#include "appshell/startup.h"
#include "files/filelayer.h"
#include "platform/files.h"
#include "platform/images.h"
#include "tests/support/playerprocess.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::string_view_literals;

// The folder's Files.vl45, one card with the script and a field.
void writeproject(const fs::path& dir, const std::string& cardscript) {
    prepareglobals(0, nullptr);
    ASSERT_EQ(projectbuilder::write(dir / "Files.vl45", projectbuilder::onecard({{2, 1, "F"}}, cardscript)), noErr);
    releaseglobals();
}

// The player headless on the folder's Files.vl45 with the statements (shell
// words), after the command first (a shell prefix such as a change of its
// rights): what it printed, and "exit N".
std::string runplayer(const fs::path& dir, const std::string& statements, const std::string& first = {},
                      const std::string& steps = {}) {
    std::ofstream(dir / "steps.txt") << steps;
    return testsupport::runcommand("cd '" + dir.string() + "' && HOME='" + dir.string() +
                                   "' ASAN_OPTIONS=detect_leaks=0 " + first + " timeout -k 5 60 '" +
                                   testsupport::playerprogram().string() +
                                   "' --headless --quit --messages --script steps.txt Files.vl45 " + statements +
                                   " 2>&1; echo \"exit $?\"");
}

bool setimmutable(const fs::path& item, bool on) {
    return testsupport::runcommand("chattr " + std::string(on ? "+i" : "-i") + " '" + item.string() +
                                   "' 2>/dev/null && echo done") == "done\n";
}

// The statements that delete the item and say the result.
std::string deleting(const char* what, const fs::path& item) {
    return std::string("'delete ") + what + " posixToHFS(\"" + item.string() + "\")' 'put \"[\" & the result & \"]\"'";
}

// The statements that export to the file (the statement up to its path) and
// say the result.
std::string exporting(const std::string& statement, const fs::path& file) {
    return "'" + statement + " posixToHFS(\"" + file.string() + "\")' 'put \"[\" & the result & \"]\"'";
}

// The file's type and creator as "TYPE/CREA".
std::string typeandcreator(const fs::path& file) {
    FSRef ref;
    FSCatalogInfo info;
    if (posixpath2fsref(file.c_str(), &ref) ||
        FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr))
        return "none";
    return std::string(reinterpret_cast<const char*>(info.finderInfo), 4) + "/" +
           std::string(reinterpret_cast<const char*>(info.finderInfo + 4), 4);
}

const char* const textexport = "export text of card field 1 to text file";

} // namespace

// A locked (immutable) file, and a folder holding one in a locked subfolder,
// are deleted whole: the locks are cleared first. That takes the right to
// clear the attribute; without it nothing is deleted: the file stays with
// error 227, the folder with all it holds and error -54.
TEST(FilesInThePlayer, LockedFilesAreUnlockedToBeDeleted) {
    testsupport::TempDir dir;
    writeproject(dir.path(), "");
    const fs::path file = dir / "locked.txt", folder = dir / "folder";
    std::ofstream(file) << "x";
    fs::create_directories(folder / "sub");
    std::ofstream(folder / "plain") << "b";
    std::ofstream(folder / "sub" / "held") << "a";
    if (::geteuid() != 0 || !setimmutable(file, true)) GTEST_SKIP() << "the immutable attribute cannot be set here";
    ASSERT_TRUE(setimmutable(folder / "sub" / "held", true));
    fs::permissions(folder / "sub", fs::perms::owner_read | fs::perms::owner_exec);

    const std::string without = "setpriv --bounding-set=-linux_immutable";
    if (testsupport::runcommand(without + " true && echo ok") == "ok\n") {
        EXPECT_EQ(runplayer(dir.path(), deleting("file", file) + " " + deleting("folder", folder), without),
                  "[The file system reported error 227.]\n[The file system reported error -54.]\nexit 0\n");
        EXPECT_TRUE(fs::exists(file));
        EXPECT_TRUE(fs::exists(folder / "plain")) << "nothing of the folder is deleted";
        EXPECT_TRUE(fs::exists(folder / "sub" / "held"));
    }
    EXPECT_EQ(runplayer(dir.path(), deleting("file", file) + " " + deleting("folder", folder)),
              "[]\n[]\nexit 0\n");
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(folder));
    if (fs::exists(file)) setimmutable(file, false);
    if (fs::exists(folder / "sub" / "held")) setimmutable(folder / "sub" / "held", false);
}

// export puts a new file in the place of one that is there, as deleting it
// and making it anew would: a locked file, one that nobody may write or an
// immutable one, is unlocked first, and what is left is the exported file,
// which its owner may write.
TEST(FilesInThePlayer, ExportReplacesALockedFile) {
    testsupport::TempDir dir;
    writeproject(dir.path(), "");
    std::ofstream(dir / "probe") << "x";
    std::vector<std::string> locks = {"readonly"};
    if (::geteuid() == 0 && setimmutable(dir / "probe", true)) locks.push_back("immutable");
    setimmutable(dir / "probe", false);
    const struct {
        const char* name;
        const char* statement;
    } exports[] = {{"text.txt", textexport}, {"card.pict", "export card to file"}, {"card.png", "export card to png file"}};
    std::string statements = "'put \"new\" into card field 1'", expected;
    std::vector<fs::path> files;
    for (const std::string& lock : locks)
        for (const auto& e : exports) {
            const fs::path file = dir / (lock + "-" + e.name);
            std::ofstream(file) << "old";
            if (lock == "immutable") ASSERT_TRUE(setimmutable(file, true));
            else fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
            files.push_back(file);
            statements += " " + exporting(e.statement, file);
            expected += "[]\n";
        }
    EXPECT_EQ(runplayer(dir.path(), statements), expected + "exit 0\n");
    for (const fs::path& file : files) {
        const auto bytes = testsupport::readfile(file);
        const std::string text(bytes.begin(), bytes.end());
        if (file.extension() == ".txt") EXPECT_EQ(text, "new") << file;
        else if (file.extension() == ".png") EXPECT_EQ(text.substr(0, 4), "\x89PNG") << file;
        else EXPECT_GT(text.size(), 512u) << file;
        EXPECT_TRUE((fs::status(file).permissions() & fs::perms::owner_write) != fs::perms::none) << file;
        EXPECT_EQ(::access(file.c_str(), W_OK), 0) << file;
        setimmutable(file, false);
    }
}

// An HTML document, a web archive and the TXT.rtf of an RTFD package are
// written into a file of their name that is there, which keeps its type and
// creator; a locked one, that nobody may write or an immutable one, is not
// written: the export says that the file cannot be opened (13), and the file
// keeps its bytes.
TEST(FilesInThePlayer, ExportWritesIntoAFileThereUnlessItIsLocked) {
    testsupport::TempDir dir;
    writeproject(dir.path(), "");
    std::ofstream(dir / "probe") << "x";
    std::vector<std::string> locks = {"unlocked", "readonly"};
    if (::geteuid() == 0 && setimmutable(dir / "probe", true)) locks.push_back("immutable");
    setimmutable(dir / "probe", false);
    const struct {
        const char* name;
        const char* statement;
        const char* file;  // the file written into, in the named item
    } exports[] = {
        {"page.html", "export text of card field 1 to html file", ""},
        {"page.webarchive", "export text of card field 1 to webarchive file", ""},
        {"text.rtfd", "export text of card field 1 to rtfd file", "TXT.rtf"},
    };
    FSSidecar sidecar;
    sidecar.hasfinderinfo = true;
    std::memcpy(sidecar.finderinfo, "ABCDwxyz", 8);
    std::string statements = "'put \"new\" into card field 1'", expected;
    std::vector<std::pair<fs::path, bool>> files;
    for (const std::string& lock : locks)
        for (const auto& e : exports) {
            const fs::path item = dir / (lock + "-" + e.name);
            const fs::path file = *e.file ? item / e.file : item;
            fs::create_directories(file.parent_path());
            std::ofstream(file) << "old";
            testsupport::writefile(file.parent_path() / ("._" + file.filename().string()), FSWriteSidecarBytes(sidecar));
            if (lock == "immutable") ASSERT_TRUE(setimmutable(file, true));
            else if (lock == "readonly")
                fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
            files.emplace_back(file, lock != "unlocked");
            statements += " " + exporting(e.statement, item);
            expected += lock == "unlocked" ? "[]\n" : "[The file system reported error 13.]\n";
        }
    EXPECT_EQ(runplayer(dir.path(), statements), expected + "exit 0\n");
    for (const auto& [file, locked] : files) {
        const auto bytes = testsupport::readfile(file);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()) == "old", locked) << file;
        EXPECT_EQ(typeandcreator(file), "ABCD/wxyz") << file;
        setimmutable(file, false);
    }
}

// An export that cannot make its file says that the file cannot be created
// (13): a folder has its name, or its folder takes no new file (none can be
// made in /sys). Without the text services no temporary package can be had:
// an HTML document or web archive then has no package folder (186), and a
// Word XML document answers the text services' error, as a Word document
// does. No file is made. A card's picture stops with 72 instead.
TEST(FilesInThePlayer, AnExportThatCannotMakeItsFileSaysWhy) {
    testsupport::TempDir dir;
    writeproject(dir.path(), "");
    fs::create_directories(dir / "folder");
    fs::create_directories(dir / "noplugins");
    const fs::path folder = dir / "folder", sys = "/sys/velmora-export", config = dir / ".config" / "velmora";
    fs::create_directories(config);
    const struct {
        const char* statement;
        fs::path file;
        bool services;  // false: run with no text services
        const char* error;
    } cases[] = {
        {textexport, folder, true, "13"},
        {textexport, sys, true, "13"},
        {"export text of card field 1 to utf8 file", folder, true, "13"},
        {"export text of card field 1 to rtf file", sys, true, "13"},
        {"export text of card field 1 to html file", folder, true, "13"},
        {"export text of card field 1 to webarchive file", sys, true, "13"},
        {"export text of card field 1 to html file", dir / "page.html", false, "186"},
        {"export text of card field 1 to webarchive file", dir / "page.webarchive", false, "186"},
        {"export text of card field 1 to word_xml file", dir / "page.docx", false, "211"},
        // The player's configuration folder is no package folder (186):
        // nothing is written into it.
        {"export text of card field 1 to rtfd file", config, true, "186"},
    };
    for (const bool services : {true, false}) {
        std::string statements = "'put \"new\" into card field 1'", expected;
        for (const auto& c : cases)
            if (c.services == services) {
                statements += " " + exporting(c.statement, c.file);
                expected += std::string("[The file system reported error ") + c.error + ".]\n";
            }
        const std::string settings = "XDG_CONFIG_HOME='" + (dir / ".config").string() + "'" +
                                     (services ? "" : " VELMORA_PLUGIN_DIR='" + (dir / "noplugins").string() + "'");
        EXPECT_EQ(runplayer(dir.path(), statements, settings), expected + "exit 0\n");
    }
    for (const auto& c : cases)
        EXPECT_EQ(fs::is_regular_file(c.file), false) << c.statement << " " << c.file;
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_TRUE(fs::is_empty(config));
    // A card's picture whose file cannot be made stops the statements with
    // 72, whose text says so.
    for (const fs::path& file : {folder, sys})
        EXPECT_EQ(runplayer(dir.path(), exporting("export card to file", file)),
                  "velmoraplayer: Velscript Error Number 72: Can't create or open this file.\nexit 1\n")
            << file;
}

// A file that export makes has the type of what it holds, with creator
// '????' (an HTML document or web archive: none), kept beside it only where
// its name does not give that type; over a file of another type, the old
// type goes with the old file. A package's text file needs none.
TEST(FilesInThePlayer, ExportedFilesHaveTheTypeOfWhatTheyHold) {
    testsupport::TempDir dir;
    writeproject(dir.path(), "");
    const struct {
        const char* name;
        const char* statement;
        std::string_view type;
        bool sidecar;
    } cases[] = {
        {"x.abc", textexport, "TEXT/????", true},
        {"t.txt", textexport, "TEXT/????", false},
        {"u.abc", "export text of card field 1 to utf8 file", "UTF8/????", true},
        {"r.txt", "export text of card field 1 to rtf file", "RTF /????", true},
        {"c.abc", "export card to file", "PICT/????", true},
        {"i.png", "export card to png file", "PNGf/????", false},
        {"j.abc", "export card to jpeg file", "JPEG/????", true},
        {"typed.abc", textexport, "TEXT/????", true},
        {"typed.png", "export card to png file", "PNGf/????", false},
        {"h.abc", "export text of card field 1 to html file", "HTML/\0\0\0\0"sv, true},
        {"w.abc", "export text of card field 1 to webarchive file", "weba/\0\0\0\0"sv, true},
    };
    std::string statements = "'put \"new\" into card field 1' 'set the fileType to \"ABCDwxyz\"'";
    for (const auto& c : cases)
        if (std::string(c.name).starts_with("typed")) {
            const std::string typed = (dir / c.name).string();
            statements += " 'open file posixToHFS(\"" + typed + "\")' 'close file posixToHFS(\"" + typed + "\")'";
        }
    std::string expected;
    for (const auto& c : cases) {
        statements += " " + exporting(c.statement, dir / c.name);
        expected += "[]\n";
    }
    // An RTFD package holds its TXT.rtf and nothing else: the text file's
    // type is the one its name gives, so no sidecar goes in beside it.
    statements += " " + exporting("export text of card field 1 to rtfd file", dir / "p.rtfd");
    expected += "[]\n";
    EXPECT_EQ(runplayer(dir.path(), statements), expected + "exit 0\n");
    for (const auto& c : cases) {
        EXPECT_EQ(typeandcreator(dir / c.name), c.type) << c.name;
        EXPECT_EQ(fs::exists(dir / ("._" + std::string(c.name))), c.sidecar) << c.name;
    }
    std::vector<std::string> package;
    for (const auto& e : fs::directory_iterator(dir / "p.rtfd")) package.push_back(e.path().filename().string());
    EXPECT_EQ(package, std::vector<std::string>{"TXT.rtf"});
    EXPECT_EQ(typeandcreator(dir / "p.rtfd" / "TXT.rtf"), "RTF /????");
}

// A card exported as it shows (not "transparent") shows over its window's
// own background, as the window does: the background a theme gives the
// window, a metal window's texture. The exported image is compared with the
// screen where the card lies there, away from its parts.
TEST(FilesInThePlayer, AnExportedCardShowsOverItsWindowsOwnBackground) {
    testsupport::TempDir dir;
    writeproject(dir.path(), "");
    const Point at{150, 200};  // a point of the card that no part covers
    for (const char* setting : {"set the themeBackground of this window to 3",
                                "set the themeBackground of this window to 5", "set the style of this window to metal"}) {
        SCOPED_TRACE(setting);
        const fs::path card = dir / "card.png", screen = dir / "screen.png";
        fs::remove(card);
        const std::string out = runplayer(dir.path(),
                                          "'" + std::string(setting) + "' " + exporting("export card to png file", card) +
                                              " 'put the left of this window & \",\" & the top of this window'",
                                          {}, "screenshot " + screen.string() + "\n");
        SInt32 left = 0, top = 0;
        ASSERT_EQ(std::sscanf(out.c_str(), "[]\n%d,%d\nexit 0\n", &left, &top), 2) << out;
        images::PixelBuffer exported, shown;
        ASSERT_EQ(images::readpng(testsupport::readfile(card), exported), noErr);
        ASSERT_EQ(images::readpng(testsupport::readfile(screen), shown), noErr);
        const UInt32 onscreen = shown.at(left + at.h, top + at.v) & 0xFFFFFF;
        EXPECT_NE(onscreen, 0xFFFFFFu) << "the window shows white";
        EXPECT_EQ(exported.at(at.h, at.v) & 0xFFFFFF, onscreen);
    }
}

// A sidecar's name ("._t.txt", which holds t.txt's type, creator and
// resource fork) names no item for any file command, in any path form: a
// bare name, a relative path (taken without the long-name road), a full path
// through a folder whose name is too long for the short road, and a POSIX
// path. Each command fails as for an item it cannot have, and every sidecar
// keeps its bytes.
TEST(FilesInThePlayer, ASidecarIsNoItemOfAnyFileCommand) {
    testsupport::TempDir dir;
    writeproject(dir.path(), "");
    const fs::path deep = dir / "a folder whose name is longer than the short road takes";
    fs::create_directories(deep);
    FSSidecar sidecar;
    sidecar.hasfinderinfo = true;
    std::memcpy(sidecar.finderinfo, "ABCDwxyz", 8);
    sidecar.hasresourcefork = true;
    sidecar.resourcefork.assign(300, 7);
    const std::vector<UInt8> sidecarbytes = FSWriteSidecarBytes(sidecar);
    for (const fs::path& folder : {dir.path(), deep}) {
        std::ofstream(folder / "t.txt") << "old";
        testsupport::writefile(folder / "._t.txt", sidecarbytes);
    }
    const std::string forms[] = {"\"._t.txt\"", "\":._t.txt\"", "posixToHFS(\"" + (deep / "._t.txt").string() + "\")",
                                 "\"" + (dir / "._t.txt").string() + "\""};
    const struct {
        const char* statement;  // the file's path follows
        const char* result;
    } commands[] = {
        {"open file", "The file could not be created."},
        {"write \"new\" to file", "File not open."},
        {"delete file", "The file system reported error 56."},
        {"new folder", "The item is not available."},
    };
    std::string statements = "'put \"new\" into card field 1'", expected;
    for (const std::string& form : forms)
        for (const auto& c : commands) {
            statements += " '" + std::string(c.statement) + " " + form + "' 'put \"[\" & the result & \"]\"'";
            expected += std::string("[") + c.result + "]\n";
        }
    EXPECT_EQ(runplayer(dir.path(), statements), expected + "exit 0\n");
    // An export stops with its error: the text's path finds no folder, the
    // pictures' no file.
    const struct {
        const char* statement;  // the file's path follows
        const char* error;
    } exports[] = {
        {"export text of card field 1 to text file", "186: Can't find the file or folder."},
        {"export text of card field 1 to rtfd file", "186: Can't find the file or folder."},
        {"export card to png file", "227: The file system reported an error."},
        {"export card to file", "227: The file system reported an error."},
    };
    for (const std::string& form : forms)
        for (const auto& e : exports)
            EXPECT_EQ(runplayer(dir.path(), "'" + std::string(e.statement) + " " + form + "'"),
                      std::string("velmoraplayer: Velscript Error Number ") + e.error + "\nexit 1\n")
                << e.statement << " " << form;
    // A new project stops the statements with its error.
    const struct {
        std::string form;
        const char* error;
    } projects[] = {
        {forms[0], "44: Only an unlocked project file of this player can be deleted."},
        {forms[3], "227: The file system reported an error."},
    };
    for (const auto& p : projects)
        EXPECT_EQ(runplayer(dir.path(), "'new project " + p.form + "'"),
                  std::string("velmoraplayer: Velscript Error Number ") + p.error + "\nexit 1\n")
            << p.form;
    for (const fs::path& folder : {dir.path(), deep}) {
        EXPECT_EQ(testsupport::readfile(folder / "._t.txt"), sidecarbytes) << folder;
        EXPECT_EQ(typeandcreator(folder / "t.txt"), "ABCD/wxyz") << folder;
        EXPECT_FALSE(fs::exists(folder / "._._t.txt")) << "the sidecar has none of its own";
    }
}

// The compound-document signature of a Word document in a file named as
// text, or not named at all: no converter takes it, and its bytes are text.
TEST(FilesInThePlayer, AWordSignatureThatNoConverterTakesIsText) {
    testsupport::TempDir dir;
    writeproject(dir.path(), "on t1 p\r  set the text of card field 1 to file p\r"
                             "  put \"[\" & the result & \"] \" & char 9 to 19 of card field 1\rend t1\r");
    for (const char* name : {"fake.txt", "fake"})
        std::ofstream(dir / name) << "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1hello world";
    EXPECT_EQ(runplayer(dir.path(), "'t1 posixToHFS(\"" + (dir / "fake.txt").string() +
                                        "\")' 't1 posixToHFS(\"" + (dir / "fake").string() + "\")'"),
              "[] hello world\n[] hello world\nexit 0\n");
}

// A file nobody may write opens for reading (also for root, who could write
// it): it is read, and a write to it is refused as write-protected.
TEST(FilesInThePlayer, AReadOnlyFileOpensForReading) {
    testsupport::TempDir dir;
    writeproject(dir.path(), "on t1 p\r  open file p\r  put \"open [\" & the result & \"]\"\r"
                             "  read from file p until eof\r  put \"read [\" & it & \"]\"\r"
                             "  write \"x\" to file p\r  put \"write [\" & the result & \"]\"\r"
                             "  close file p\rend t1\r");
    const fs::path file = dir / "notes.txt";
    std::ofstream(file) << "hello";
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(runplayer(dir.path(), "'t1 posixToHFS(\"" + file.string() + "\")'"),
              "open []\nread [hello]\nwrite [The disk or file is write-protected.]\nexit 0\n");
    EXPECT_EQ(testsupport::readfile(file).size(), 5u);
}

// Files named by a bare name, in the desktop folder, up to the longest name
// the folder takes: a name whose file can be made (with the type and creator
// the player keeps beside it) is opened, written, read and closed; a longer
// one (the file beside it would have a name too long for the folder) is
// refused with the result that says so, and nothing is open under it. A file
// of the longest name that is there already opens, and every file is deleted
// by its name.
TEST(FilesInThePlayer, ALongNameOpensItsFileOrSaysItCannot) {
    testsupport::TempDir dir;
    writeproject(dir.path(), "function named n, code\r  put empty into f\r  repeat n times\r"
                             "    put numToChar(code) after f\r  end repeat\r  return f\rend named\r"
                             "on t n, code\r  put named(n, code) into f\r  open file f\r"
                             "  put \"open [\" & the result & \"]\" into r\r  write \"hello\" to file f\r"
                             "  put \" write [\" & the result & \"]\" after r\r  put empty into it\r"
                             "  read from file f at 0 until eof\r"
                             "  put \" read [\" & it & \"] [\" & the result & \"]\" after r\r"
                             "  close file f\r  put \" close [\" & the result & \"]\" after r\r"
                             "  delete file f\r  put \" delete [\" & the result & \"]\" after r\r  put r\rend t\r");
    const fs::path desktop = dir / "Desktop";
    const std::string works = "open [] write [] read [hello] [] close [] delete []\nexit 0\n";
    const std::string refused = "open [The file could not be created.] write [File not open.] read [] "
                                "[File not open.] close [File not open.] delete [The file system reported error 56.]\nexit 0\n";
    const struct {
        int length;  // characters
        int code;    // of each character: "f", or an accented "e" (two bytes on disk)
        bool there;  // the file is there before
        bool opens;
    } cases[] = {
        {245, 'f', false, true}, {246, 'f', false, true}, {253, 'f', false, true},  {254, 'f', false, false},
        {255, 'f', false, false}, {256, 'f', false, false}, {255, 'f', true, true}, {126, 142, false, true},
        {127, 142, false, false}, {128, 142, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + (c.code == 'f' ? " f" : " accented e") + (c.there ? ", there" : ""));
        fs::remove_all(desktop);
        fs::create_directory(desktop);
        if (c.there) std::ofstream(desktop / std::string(std::size_t(c.length), 'f')) << "there";
        EXPECT_EQ(runplayer(dir.path(), "'t " + std::to_string(c.length) + "," + std::to_string(c.code) + "'"),
                  c.opens ? works : refused);
        // Nothing is left behind: no file, no temporary file, no file beside one.
        EXPECT_TRUE(fs::is_empty(desktop));
    }
}

// A volume the player unmounts itself leaves the volumes function, and
// "volumeUnmount" is sent for it, as for another program's unmount. The
// volume is a folder bound on another in a mount namespace of the player's
// own (skipped where none can be made).
TEST(FilesInThePlayer, ThePlayersOwnUnmountIsToldAsAnyOther) {
    testsupport::TempDir dir;
    writeproject(dir.path(), "on v\r  put return & the volumes & return into x\r"
                             "  put \"listed: \" & (x contains return & \"stick\" & return)\rend v\r"
                             "on volumeUnmount n\r  put \"volumeUnmount \" & n\rend volumeUnmount\r"
                             "on mouseUp\r  v\rend mouseUp\r");
    fs::create_directories(dir / "source");
    fs::create_directories(dir / "stick");
    const std::string bound = "unshare --user --map-root-user --mount sh -c \"mount --make-rprivate / && mount --bind '" +
                              (dir / "source").string() + "' '" + (dir / "stick").string() + "' && exec \\\"\\$@\\\"\" sh";
    if (testsupport::runcommand(bound + " true && echo ok") != "ok\n") GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(runplayer(dir.path(), "v 'unmount volume \"stick:\"'", bound, "wait 5\nclick 300 300\n"),
              "listed: true\nvolumeUnmount stick\nlisted: false\nexit 0\n");
}
