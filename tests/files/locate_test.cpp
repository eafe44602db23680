/*
 * Checks how a file is found again from a name or an old path: findfile goes through the folders
 * remembered in mainglobals.dirqueue and, when they don't settle it, asks a "Where is" question
 * through the navigation layer. The test hooks of that layer queue an answer and list what was
 * asked, so the tests can tell a silent find from one that bothered the user. Path splitting,
 * folder and package checks and the question's event callbacks are covered as well.
 */
#include "files/locate.h"

#include "files/filelayer.h"
#include "filetest.h"
#include "platform/events.h"
#include "platform/navigation.h"
#include "state/mainglobals.h"

#include <gtest/gtest.h>

using namespace filetest;
namespace fs = std::filesystem;

namespace {

// Gives each test three empty folders and a remembered-folder queue of its own, and puts the
// previous queue back afterwards.
class Locate : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    Handle saved;
    void SetUp() override {
        saved = mainglobals.dirqueue;
        mainglobals.dirqueue = Handle();
        // Drops queued answers and the list of questions, so that counts in a test start from
        // zero.
        NavResetForTesting();
        for (const char* f : {"one", "two", "three"}) fs::create_directory(dir / f);
    }
    void TearDown() override {
        // The queue built by the test is disposed of before the saved handle overwrites the only
        // reference to it.
        if (mainglobals.dirqueue) DisposeHandle(mainglobals.dirqueue);
        mainglobals.dirqueue = saved;
        NavResetForTesting();
    }
    // Repeated calls for one folder raise the use count of its single entry instead of adding more
    // entries.
    void remember(const char* folder, int times = 1) {
        SInt16 v;
        SInt32 d;
        ASSERT_EQ(fsfolderid((dir / folder).string(), &v, &d), noErr);
        for (int i = 0; i < times; ++i) addir(v, UInt32(d));
    }
    // Uses EXPECT because ASSERT returns without a value and so compiles only in void functions.
    SInt32 idof(const char* folder) {
        SInt16 v;
        SInt32 d;
        EXPECT_EQ(fsfolderid((dir / folder).string(), &v, &d), noErr);
        return d;
    }
    void settype(const char* folder, const char* name, OSType type, OSType creator) {
        SInt16 v;
        SInt32 d;
        ASSERT_EQ(fsfolderid((dir / folder).string(), &v, &d), noErr);
        ASSERT_EQ(fssetfileinfo(v, d, pstring(name), type, creator, false), noErr);
    }
    // The type and creator go both ways: the caller sets what is wanted and reads back what the
    // file has. The name and folder are filled in even on a miss, so check the result first.
    bool find(const std::string& text, OSType* type, OSType* creator, std::string* name, UInt32* folder) {
        Handle h = texthandle(text);
        Str255 n{};
        SInt16 v = 0;
        UInt32 d = 0;
        const bool found = findfile(h, n, &v, &d, type, creator);
        DisposeHandle(h);
        *name = str(n);
        *folder = d;
        return found;
    }
    // The queue is one handle packed with folderuse records, so its size divided by the record
    // size is the count; no handle means no entries. Records are copied out, and the result stays
    // valid when the queue changes.
    std::vector<folderuse> entries() {
        std::vector<folderuse> out;
        const Handle q = mainglobals.dirqueue;
        const SInt32 n = q ? GetHandleSize(q) / SInt32(sizeof(folderuse)) : 0;
        for (SInt32 i = 0; i < n; ++i) {
            folderuse e;
            std::memcpy(&e, derefread(q) + i * sizeof e, sizeof e);
            out.push_back(e);
        }
        return out;
    }
};

} // namespace

TEST_F(Locate, RememberedFoldersInOrder) {
    testsupport::writefile(dir / "two" / "Doc", {'2'});
    testsupport::writefile(dir / "three" / "Doc", {'3'});
    settype("two", "Doc", FOUR_CHAR_CODE("TEXT"), FOUR_CHAR_CODE("ttxt"));
    settype("three", "Doc", FOUR_CHAR_CODE("PICT"), FOUR_CHAR_CODE("8BIM"));
    // The order decides the first case below: "one" has no Doc, so "three" answers before "two"
    // although both hold a match.
    remember("one");
    remember("three");
    remember("two");
    struct {
        OSType type, creator;
        bool found;
        const char* folder;
        OSType gottype, gotcreator;
    } cases[] = {
        {0, FOUR_CHAR_CODE("****"), true, "three", FOUR_CHAR_CODE("PICT"), FOUR_CHAR_CODE("8BIM")},
        {FOUR_CHAR_CODE("TEXT"), 0, true, "two", FOUR_CHAR_CODE("TEXT"), FOUR_CHAR_CODE("ttxt")},
        {FOUR_CHAR_CODE("MDOx"), 0, false, nullptr, 0, 0},
    };
    for (const auto& c : cases) {
        // Copies, because the search writes the found values over the wanted ones.
        OSType type = c.type, creator = c.creator;
        std::string name;
        UInt32 folder = 0;
        EXPECT_EQ(find("Doc", &type, &creator, &name, &folder), c.found);
        if (!c.found) continue;
        EXPECT_EQ(folder, UInt32(idof(c.folder)));
        EXPECT_EQ(name, "Doc");
        EXPECT_EQ(type, c.gottype);
        EXPECT_EQ(creator, c.gotcreator);
    }
    // Each search that was answered asked nobody; the missing one asked once.
    const auto asked = NavQuestionsAskedForTesting();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Where is Doc?");
}

TEST_F(Locate, ApplicationsFindTheirAliases) {
    testsupport::writefile(dir / "one" / "Tool", {'a'});
    settype("one", "Tool", FOUR_CHAR_CODE("adrp"), FOUR_CHAR_CODE("MACS"));
    remember("one");
    OSType type = FOUR_CHAR_CODE("APPL"), creator = 0;
    std::string name;
    UInt32 folder;
    EXPECT_TRUE(find("Tool", &type, &creator, &name, &folder));
    // A search for an application also accepts an alias to one, and reports the type really found.
    EXPECT_EQ(type, FOUR_CHAR_CODE("adrp"));
}

TEST_F(Locate, UseCounts) {
    remember("one", 2);
    remember("two");
    ASSERT_EQ(entries().size(), 2u);
    EXPECT_EQ(entries()[0].uses, 2u);
    testsupport::writefile(dir / "one" / "f", {'x'});
    FSRef ref;
    ASSERT_EQ(posixpath2fsref((dir / "one" / "f").c_str(), &ref), 0);
    // Each close of a file in "one" takes one use away. The count goes from 2 to 1 and both
    // entries stay (1 + 1); then it reaches 0 and the entry is dropped (1 + 0).
    for (int expected : {1, 0}) {
        SInt16 fork;
        ASSERT_EQ(FSOpenFork(&ref, 0, nullptr, fsRdPerm, &fork), noErr);
        EXPECT_EQ(fsclose(fork), noErr);
        EXPECT_EQ(entries().size(), std::size_t(1 + expected));
    }
    EXPECT_EQ(entries()[0].folder, UInt32(idof("two")));
}

TEST_F(Locate, AMovedFileIsFoundThroughTheQuestion) {
    testsupport::writefile(dir / "three" / "Moved.vl45", {'p'});
    const std::string old = hfs(dir.path() / "one") + ":Moved.vl45";
    // The folder exists but lacks the file: asked at once, without searching.
    remember("three");
    // One answer serves one question; the later searches in this test get none.
    NavQueueAnswerForTesting((dir / "three" / "Moved.vl45").string());
    OSType type = FOUR_CHAR_CODE("MDOx"), creator = 0;
    std::string name;
    UInt32 folder = 0;
    EXPECT_TRUE(find(old, &type, &creator, &name, &folder));
    EXPECT_EQ(folder, UInt32(idof("three")));
    EXPECT_EQ(name, "Moved.vl45");
    ASSERT_EQ(NavQuestionsAskedForTesting().size(), 1u);
    EXPECT_EQ(NavQuestionsAskedForTesting()[0], "Where is " + old + "?");
    // A folder that is gone: the remembered folders are tried with the whole
    // path first (a relative path inside them), then the question.
    const std::string gone = hfs(dir.path()) + ":gone:Moved.vl45";
    // "three" does hold Moved.vl45, but not under this whole path, so the search fails after one
    // more question, the second in all.
    EXPECT_FALSE(find(gone, &type, &creator, &name, &folder));
    EXPECT_EQ(NavQuestionsAskedForTesting().size(), 2u);
    // A long path that is missing is asked about twice.
    NavResetForTesting();
    const std::string longpath = hfs(dir.path()) + ":" + std::string(40, 'x') + ":Moved.vl45";
    EXPECT_TRUE(find(longpath, &type, &creator, &name, &folder));  // found in a remembered folder
    // One question went unanswered, and the file was still found in "three" by its name alone.
    EXPECT_EQ(NavQuestionsAskedForTesting().size(), 1u);
    const std::string longmissing = hfs(dir.path()) + ":" + std::string(40, 'x') + ":Nothing.vl45";
    EXPECT_FALSE(find(longmissing, &type, &creator, &name, &folder));
    // One from the search before plus two for this one.
    EXPECT_EQ(NavQuestionsAskedForTesting().size(), 3u);
}

TEST_F(Locate, NamesAndFolders) {
    Handle path = texthandle("Disk:a:b:name");
    Handle folder, name;
    // Makes two new handles that the caller must dispose of; the folder part keeps its closing
    // colon.
    ASSERT_EQ(splitnames(path, &folder, &name), noErr);
    EXPECT_EQ(textof(folder), "Disk:a:b:");
    EXPECT_EQ(textof(name), "name");
    DisposeHandle(folder);
    DisposeHandle(name);
    DisposeHandle(path);
    Str255 f, n;
    // The name ends at the return, so "z" is dropped.
    EXPECT_EQ(shortsplitnames(pstring("x:y\rz"), f, n), 1);
    EXPECT_EQ(str(f), "x:");
    EXPECT_EQ(str(n), "y");
    testsupport::writefile(dir / "one" / "file", {'x'});
    Handle h = texthandle(hfs(dir.path() / "one" / "file"));
    // Starts at 9 so that the zeros expected after a miss are known to have been written.
    UInt32 id = 9;
    SInt16 v = 9;
    EXPECT_FALSE(dirthere(h, &id, &v));
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(v, 0);
    DisposeHandle(h);
    h = texthandle(hfs(dir.path() / "one"));
    EXPECT_TRUE(dirthere(h, &id, &v));
    EXPECT_EQ(id, UInt32(idof("one")));
    DisposeHandle(h);
    SInt16 dv;
    SInt32 dd;
    ASSERT_EQ(fsfolderid(dir.path().string(), &dv, &dd), noErr);
    EXPECT_TRUE(isfolder(pstring("one"), dv, dd));
    EXPECT_FALSE(isfile(pstring("one"), dv, dd));
    // The two names differ only in case, so both can exist only on a case-sensitive disk.
    fs::create_directory(dir / "Notes.RTFD");
    fs::create_directory(dir / "Notes.rtfd");
    FSSpec spec{};
    spec.vRefNum = dv;
    spec.parID = dd;
    // Length byte 10 and ten letters, 11 bytes in all.
    std::memcpy(spec.name, "\x0ANotes.RTFD", 11);
    // Only the lower-case extension counts as a package; the parent number is optional.
    EXPECT_FALSE(FSpIsPackage(&spec, nullptr));
    std::memcpy(spec.name, "\x0ANotes.rtfd", 11);
    UInt32 parent = 0;
    EXPECT_TRUE(FSpIsPackage(&spec, &parent));
    EXPECT_EQ(parent, UInt32(dd));
    Handle longpath;
    // The last name need not exist, but its folder must: the unknown number below fails.
    EXPECT_EQ(newgetlongpath(pstring("not yet"), dv, dd, &longpath, 0, nullptr), 0);
    EXPECT_EQ(textof(longpath), hfs(dir.path()) + ":not yet");
    DisposeHandle(longpath);
    EXPECT_EQ(newgetlongpath(pstring("x"), dv, 999999, &longpath, 0, nullptr), errfilesystem);
}

namespace {

// While a "Where is" question is up, an inter-application event (an
// open-documents event, say) is marked and handed on at once; other events
// and the start leave the mark alone.
TEST(LocateQuestion, EventsWhileTheQuestionIsUp) {
    const struct {
        NavEventCallbackMessage selector;
        EventKind what;
        SInt16 gotopen;
    } cases[] = {
        {kNavCBEvent, kHighLevelEvent, 1},
        {kNavCBEvent, nullEvent, 0},
        {kNavCBStart, kHighLevelEvent, 0},
    };
    // Both callbacks have to pass the same cases.
    for (auto* proc : {askusernaveventproc, shortaskusernaveventproc})
        for (const auto& c : cases) {
            // Cleared each round, or the mark from the first case would carry over into those that
            // expect 0.
            mainglobals.gotopen = 0;
            EventRecord e{};
            e.what = c.what;
            NavCBRec params{};
            params.event = &e;
            proc(c.selector, &params, nullptr);
            EXPECT_EQ(mainglobals.gotopen, c.gotopen) << c.what;
        }
    // The flag is shared with the rest of the program, so it is left clear.
    mainglobals.gotopen = 0;
}

} // namespace
