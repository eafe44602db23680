// The choosers through the scripted backend: answer file, folder, volume and
// picture, the project chooser; and the tables of their object filters over
// real files (extensions with their dot, types beside extensions, aliases to
// missing targets on mounted and unmounted volumes, project names).
#include "tests/files/dialogtest.h"
#include "tests/files/filetest.h"

#include "files/dialogframe.h"
#include "files/locate.h"
#include "platform/aliases.h"
#include "platform/filesystem.h"
#include "platform/resourcefork.h"
#include "platform/screen.h"
#include "platform/textedit.h"

#include <cstring>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using dialogtest::ScriptDialogs;
using filetest::hfs;
using filetest::pstring;

// Fixture for script-driven tests and direct calls of the filters. The type and extension tables
// in answerstate are globals that the answer commands fill and the extension filter test writes
// itself, so their counts go back to zero before each test. The static helpers make real files and
// ask a filter about them.
class Choosers : public ScriptDialogs {
protected:
    void SetUp() override {
        ScriptDialogs::SetUp();
        NavResetForTesting();
        answerstate::typcount = answerstate::extensioncount = 0;
    }
    // Undoes the set-up in reverse order: the chooser state goes first, while the base fixture is
    // still in place.
    void TearDown() override {
        NavResetForTesting();
        ScriptDialogs::TearDown();
    }
    // Whether the filter shows the item at path in the browser list (and in another list).
    static bool shows(NavObjectFilterProcPtr filter, const fs::path& path, NavFilterModes mode = kNavFilteringBrowserList) {
        FSRef ref;
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr) << path;
        // The filter gets its item as a descriptor holding an FSRef, so the FSRef is copied into a
        // handle. That handle belongs to this helper, which disposes of it once the filter has
        // answered. The file must already exist, since an FSRef can't be made for a missing path.
        AEDesc item{typeFSRef, Handle()};
        EXPECT_EQ(PtrToHand(&ref, &item.dataHandle, sizeof ref), noErr);
        NavFileOrFolderInfo info;
        const bool shown = filter(&item, &info, nullptr, mode);
        DisposeHandle(item.dataHandle);
        return shown;
    }
    // An alias file at path whose record names hfspath.
    static void alias(const fs::path& path, const std::string& hfspath) {
        ResourceForkContents contents;
        ResourceItem item;
        item.type = FOUR_CHAR_CODE("alis");
        item.id = 0;
        item.data = FSWriteMinimalAlias(hfspath, "");
        contents.items.push_back(item);
        FSSidecar sidecar;
        sidecar.hasfinderinfo = true;
        // Ten bytes are copied: four of type, four of creator and two of Finder flags, whose high
        // bit marks an alias. The length is spelled out because the last byte is zero and a string
        // copy would drop it.
        std::memcpy(sidecar.finderinfo, "alisMACS\x80\x00", 10);
        sidecar.hasresourcefork = true;
        // A fatal assertion leaves only this helper, so the calling test runs on and meets a
        // missing alias file.
        ASSERT_EQ(WriteResourceFork(contents, sidecar.resourcefork), noErr);
        testsupport::writefile(path, {});
        // The data file stays empty; the Finder info and the resource fork go into a sidecar
        // beside it, so "alias to tour" gets "._alias to tour".
        testsupport::writefile(path.parent_path() / ("._" + path.filename().string()), FSWriteSidecarBytes(sidecar));
    }
    testsupport::TempDir dir;
};

TEST_F(Choosers, AnswerFileFolderVolumeAndCancel) {
    testsupport::writefile(dir / "a.txt", {'a'});
    fs::create_directory(dir / "sub");
    // The answer has to be queued before the script runs, because the command asks its question
    // during run. An empty string queued the same way cancels the dialog.
    NavQueueAnswerForTesting((dir / "a.txt").string());
    ASSERT_EQ(run("answer file \"Pick a file\" of type \"TEXT\""), 0);
    EXPECT_EQ(it(), hfs(dir / "a.txt"));
    NavQueueAnswerForTesting((dir / "sub").string());
    ASSERT_EQ(run("answer folder \"Pick a folder\" at 300,200"), 0);
    EXPECT_EQ(it(), hfs(dir / "sub") + ":") << "a folder ends in a colon";
    NavQueueAnswerForTesting("");
    ASSERT_EQ(run("answer picture \"Pick a picture\""), 0);
    EXPECT_EQ(it(), "");
    EXPECT_EQ(result(), "Cancel");
    // Read after three commands and before the later ones, so the count is exactly three and the
    // indexes follow the order of asking.
    const std::vector<velnav::Question> asked = velnav::asked();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].kind, "getfile");
    EXPECT_EQ(asked[0].message, "Pick a file");
    ASSERT_EQ(asked[0].types.size(), 1u);
    EXPECT_EQ(asked[0].types[0], FOUR_CHAR_CODE("TEXT"));
    EXPECT_EQ(asked[1].kind, "choosefolder");
    EXPECT_EQ(asked[2].message, "Pick a picture");
    // A type and an extension clause: the extension filter, the types by text.
    NavQueueAnswerForTesting((dir / "a.txt").string());
    // The counts stay in answerstate after the command ends, which lets the test read how the
    // clauses were parsed: one type, two extensions.
    ASSERT_EQ(run("answer file \"x\" of type \"text\" or with extension \".TXT\", \".md\""), 0);
    EXPECT_EQ(answerstate::typcount, 1);
    EXPECT_EQ(answerstate::extensioncount, 2);
    // The external entry point: result text 1 in the name on cancel.
    NavQueueAnswerForTesting("");
    Str255 name;
    EXPECT_EQ(xanswervolume(pstring("Which disk?"), name), 0);
    EXPECT_EQ(filetest::str(name), "Cancel");
}

// The "Where is" question in our chooser window shows its whole message:
// every line of it is drawn in its box, above the Up button, whatever the
// path's length; a path too long for the screen keeps its start and its end
// around an ellipsis, and the question still fits on the screen.
TEST_F(Choosers, TheWhereIsQuestionShowsItsWholeMessage) {
    // This test needs the real window, since it measures items and pixels; the scripted answers
    // used elsewhere would draw nothing to look at.
    velnav::setbackend(velnav::Backend::chooser);
    const std::string folder = "averyveryverylongfoldernamethatexceedsthirtytwo";
    std::string deep = hfs(dir.path());
    // Each round adds a colon and 47 characters, so sixty rounds add 2880 characters, far more
    // than a question on the screen can hold.
    for (int i = 0; i < 60; ++i) deep += ":" + folder;
    const struct {
        std::string path;
        int questions;  // a long path is asked for twice
        bool whole;
    } cases[] = {
        {"Nowhere:Missing.vl45", 1, true},
        {hfs(dir.path()) + ":" + folder + ":Missing.vl45", 2, true},
        {deep + ":Missing.vl45", 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.substr(0, 60));
        std::string message;
        Rect box{}, up{}, window{};
        SInt16 lines = 0, lineheight = 0;
        std::vector<bool> drawn;  // each line's rows show text above the Up button
        // Registered before findfile opens the question and run while the dialog is up. It fills
        // the locals above by reference, and the checks read them after findfile has returned.
        look([&](DialogRef d) {
            ASSERT_TRUE(d);
            message = GetDialogItemString(d, 4);
            getdlgrect(d, 4, &box);
            getdlgrect(d, 5, &up);
            window = dialogtest::windowbounds(d);
            // TENew takes its font settings from the current port, so the dialog's port must be
            // current for the scratch record to wrap the text as the dialog does.
            PortGuard guard(GetDialogPort(d));
            // Lays the message out again in a box of the same size, just to learn its line count
            // and height. If no record can be made, lines stays 0 and the check for at least one
            // line fails.
            if (TEHandle te = TENew(&box, &box)) {
                TESetText(message.data(), SInt32(message.size()), te);
                lines = SInt16(TEGetLineCount(te));
                lineheight = TEGetHeight(1, 1, te);
                TEDispose(te);
            }
            const images::PixelBuffer image = dialogtest::pixelsof(d);
            for (SInt16 line = 0; line < lines; ++line) {
                bool dark = false;
                for (SInt32 y = box.top + line * lineheight; y < std::min<SInt32>(box.top + (line + 1) * lineheight, up.top); ++y)
                    for (SInt32 x = box.left; x < box.right && !dark; ++x) dark = dialogtest::dark(image.at(x, y));
                // Dark pixels alone are not enough: a line whose lower part reaches past the top
                // of the Up button counts as hidden.
                drawn.push_back(dark && box.top + (line + 1) * lineheight <= up.top);
            }
        });
        // One escape for each question expected, queued ahead because findfile doesn't return
        // until the questions are dismissed.
        for (int i = 0; i < c.questions; ++i) host->key("escape");
        Handle path = filetest::texthandle(c.path);
        Str255 name;
        SInt16 vref = 0;
        UInt32 dirid = 0;
        OSType type = FOUR_CHAR_CODE("MDOx"), creator = FOUR_CHAR_CODE("****");
        EXPECT_FALSE(findfile(path, name, &vref, &dirid, &type, &creator));
        DisposeHandle(path);
        if (c.whole) {
            EXPECT_EQ(message, "Where is " + c.path + "?");
        } else {
            // Forty characters are "Where is " (9) and the first 31 of the path, which shows that
            // the start survived the shortening.
            EXPECT_EQ(message.substr(0, 40), ("Where is " + c.path).substr(0, 40));
            // 0xC9 is the ellipsis in Mac Roman, the encoding of the message.
            EXPECT_NE(message.find('\xC9'), std::string::npos);
            EXPECT_EQ(message.substr(message.size() - 13), "Missing.vl45?");
        }
        // A path of more than 60 characters has to wrap; the short one, with 20, may stay on one
        // line.
        EXPECT_GE(lines, c.path.size() > 60 ? 2 : 1);
        EXPECT_LE(lines * lineheight, box.bottom - box.top) << "the box is shorter than its lines";
        EXPECT_EQ(drawn, std::vector<bool>(std::size_t(lines), true)) << "a line is hidden";
        Rect screen{};
        GetAvailableWindowPositioningBounds(GetMainDevice(), &screen);
        EXPECT_LE(window.bottom, screen.bottom);
        EXPECT_GE(window.top, screen.top);
    }
}

// Clauses of one kind add up across the command. Types A, B and C are taken and D is left over,
// which gives error 19. Extensions stop at ten: six and four pass, six and five fail.
TEST_F(Choosers, RepeatedClausesNeverOverrun) {
    NavQueueAnswerForTesting("");
    EXPECT_EQ(run("answer file \"x\" of type A or B or with type C or D"), 19)
        << "values past three types are left";
    const char* eleven = "answer file \"x\" with extension a,b,c,d,e,f or with extension g,h,i,j,k";
    EXPECT_EQ(run(eleven), 19);
    NavQueueAnswerForTesting("");
    EXPECT_EQ(run("answer file \"x\" with extension a,b,c,d,e,f or with extension g,h,i,j"), 0);
    EXPECT_EQ(answerstate::extensioncount, 10);
    // The tenth value sits at index 9, so the second clause went on after the first instead of
    // starting over.
    EXPECT_EQ(filetest::str(answerstate::extensions[9]), "j");
}

// First the bare rule on type and name, then the filter over real files. A matching type is enough
// without an extension, and an extension is enough with an unknown or zero type, case aside;
// "projects" shows that the whole extension must match.
TEST_F(Choosers, ProjectFilesByTypeAndName) {
    struct Case {
        const char* name;
        OSType type;
        bool project;
    };
    const Case cases[] = {
        {"Tour.VL45", FOUR_CHAR_CODE("????"), true},   {"Stack.PROJECT", FOUR_CHAR_CODE("????"), true},
        {"Stack.projects", FOUR_CHAR_CODE("????"), false}, {"Tour.proj2", FOUR_CHAR_CODE("TEXT"), false},
        {"Tour", FOUR_CHAR_CODE("TEXT"), false},       {"Tour", FOUR_CHAR_CODE("MDPx"), true},
        {"Tool", FOUR_CHAR_CODE("appl"), false},       {"x.vp45", 0, true},
        {"noext.", 0, false},
    };
    for (const Case& c : cases) EXPECT_EQ(bool(isprojectfile(c.type, pstring(c.name))), c.project) << c.name;

    testsupport::writefile(dir / "Tour.VL45", {'x'});
    testsupport::writefile(dir / "notes.txt", {'x'});
    fs::create_directory(dir / "folder");
    // Neither alias has a project extension in its own name, so the filter has to judge each by
    // its target. Gone.vl45 is never created.
    alias(dir / "alias to tour", hfs(dir / "Tour.VL45"));
    alias(dir / "alias to nothing", hfs(dir / "Gone.vl45"));
    EXPECT_TRUE(shows(myProjectsFilterProc, dir / "Tour.VL45"));
    EXPECT_FALSE(shows(myProjectsFilterProc, dir / "notes.txt"));
    EXPECT_TRUE(shows(myProjectsFilterProc, dir / "notes.txt", kNavFilteringRecents)) << "other lists show all";
    EXPECT_TRUE(shows(myProjectsFilterProc, dir / "folder"));
    EXPECT_TRUE(shows(myProjectsFilterProc, dir / "alias to tour"));
    EXPECT_FALSE(shows(myProjectsFilterProc, dir / "alias to nothing"));
}

// Covers both entry points: one hands back a full reply record, the other just the chosen file's
// name.
TEST_F(Choosers, TheProjectChooser) {
    testsupport::writefile(dir / "Tour.VL45", {'x'});
    NavQueueAnswerForTesting((dir / "Tour.VL45").string());
    NavReplyRecord reply;
    ASSERT_EQ(myNavGetProjectDialogReply(pstring("Open which project?"), &reply), noErr);
    ASSERT_TRUE(reply.validRecord);
    std::string path;
    // The selection is read before the reply is disposed of, as it belongs to the record.
    EXPECT_EQ(FSRefPosixPath(&reply.selection, &path), noErr);
    EXPECT_EQ(path, (dir / "Tour.VL45").string());
    NavDisposeReply(&reply);
    ASSERT_EQ(velnav::asked().size(), 1u);
    EXPECT_EQ(velnav::asked()[0].message, "Open which project?");
    Str255 name;
    NavQueueAnswerForTesting((dir / "Tour.VL45").string());
    ASSERT_EQ(myNavGetProjectDialog(nullptr, name, nullptr, nullptr), noErr);
    EXPECT_EQ(filetest::str(name), "Tour.VL45");
    NavQueueAnswerForTesting("");
    NavReplyRecord none;
    const OSStatus err = myNavGetProjectDialogReply(nullptr, &none);
    // A cancel may come back as userCanceledErr or as noErr with an invalid record; callers have
    // to check for both.
    EXPECT_TRUE(err == userCanceledErr || (err == noErr && !none.validRecord)) << err;
}

// Fills the answerstate tables directly instead of running a script, so each row tests the filter
// apart from the parsing of clauses.
TEST_F(Choosers, ExtensionFilterTable) {
    testsupport::writefile(dir / "a.txt", {'x'});
    testsupport::writefile(dir / "b.md", {'x'});
    testsupport::writefile(dir / "plain", {'x'});
    fs::create_directory(dir / "folder");
    alias(dir / "to a", hfs(dir / "a.txt"));
    alias(dir / "to gone", hfs(dir / "gone.txt"));
    alias(dir / "to elsewhere", "Nowhere Disk:away:gone.txt");
    struct Case {
        std::vector<const char*> types, extensions;
        const char* item;
        bool shown;
    };
    const Case cases[] = {
        {{}, {"txt"}, "a.txt", false},   // without the dot nothing matches
        {{}, {".TXT"}, "a.txt", true},   // with it, case aside
        {{}, {".txt"}, "b.md", false},
        {{}, {".txt"}, "plain", false},
        {{"text"}, {".md"}, "a.txt", true},  // types by text beside extensions
        {{"text"}, {".md"}, "b.md", true},
        {{}, {".txt"}, "folder", true},
        {{}, {".txt"}, "to a", true},
        {{}, {".txt"}, "to gone", false},      // the volume is there: the target is gone
        {{}, {".txt"}, "to elsewhere", true},  // not mounted: the stored name decides
        {{}, {".md"}, "to elsewhere", false},
    };
    for (const Case& c : cases) {
        // The counts are set anew for each row and bound what the filter reads. Strings from
        // earlier rows stay in the arrays: "text" is still in types[0] when a later row sets the
        // type count to 0.
        answerstate::typcount = SInt16(c.types.size());
        // Copies the whole 256-byte Pascal string, length byte included.
        for (std::size_t i = 0; i < c.types.size(); ++i) std::memcpy(answerstate::types[i], pstring(c.types[i]).s, 256);
        answerstate::extensioncount = SInt16(c.extensions.size());
        for (std::size_t i = 0; i < c.extensions.size(); ++i)
            std::memcpy(answerstate::extensions[i], pstring(c.extensions[i]).s, 256);
        EXPECT_EQ(shows(NavLaunchServicesFilterProc, dir / c.item), c.shown) << c.item;
    }
}

TEST_F(Choosers, ImageFilterTable) {
    EXPECT_EQ(BuildFileTypeList(), noErr);
    const std::pair<const char*, bool> cases[] = {
        {"photo.JPG", true}, {"shot.png", true}, {"pic.tiff", true}, {"notes.txt", false}, {"image", false},
    };
    for (const auto& [name, shown] : cases) {
        // Each file holds the single byte x, so no verdict can come from image data; the name
        // decides, and "image" without an extension stays hidden.
        testsupport::writefile(dir / name, {'x'});
        EXPECT_EQ(shows(myImagesFilterProc, dir / name), shown) << name;
    }
}

} // namespace
