/*
 * Checks how path texts, folder ids and file references turn into one another: splitting a path,
 * finding extensions, converting between HFS and POSIX forms, and building paths back from ids.
 * The fixture makes a temporary folder the default one in mainglobals, so bare names resolve
 * there, and TearDown puts the old default back. That state is shared by the whole process, so a
 * test that changes more of it must restore it too. Most texts travel in handles, which the test
 * that made or received them disposes of.
 */
#include "files/paths.h"

#include "files/filelayer.h"
#include "files/locate.h"
#include "files/volumes.h"
#include "filetest.h"
#include "state/mainglobals.h"
#include "storage/star.h"

#include <gtest/gtest.h>

using namespace filetest;
namespace fs = std::filesystem;

namespace {

class Paths : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    SInt16 vref = 0;
    SInt32 dirid = 0;
    SInt16 savedvol = 0;
    SInt32 saveddir = 0;
    void SetUp() override {
        ASSERT_EQ(fsfolderid(dir.path().string(), &vref, &dirid), noErr);
        savedvol = mainglobals.defvol;
        saveddir = mainglobals.defdir;
        mainglobals.defvol = vref;
        mainglobals.defdir = dirid;
    }
    void TearDown() override {
        mainglobals.defvol = savedvol;
        mainglobals.defdir = saveddir;
    }
    // Clears the name and both ids before the call, so nothing left from an earlier case can pass
    // for a result. The handle is disposed of whatever the outcome.
    SInt16 decompose(const std::string& text, std::string* name, SInt16* v, SInt32* d) {
        Handle h = texthandle(text);
        Str255 n{};
        *v = 0;
        *d = 0;
        const SInt16 err = decomposepath(h, n, v, d);
        DisposeHandle(h);
        *name = str(n);
        return err;
    }
};

} // namespace

TEST_F(Paths, DecomposeTable) {
    fs::create_directory(dir / "Data");
    // Forty characters, more than the 31 that pathHasLongComponent still counts as short.
    const std::string longname(40, 'L');
    const std::string base = hfs(dir.path());
    SInt32 data = 0;
    SInt16 dv = 0;
    ASSERT_EQ(fsfolderid((dir / "Data").string(), &dv, &data), noErr);
    struct {
        std::string text;
        SInt16 err;
        std::string name;
        SInt32 folder;
    } cases[] = {
        {"Notes", 0, "Notes", dirid},                                // bare: the default folder
        {std::string("Notes\0\0", 7), 0, "Notes", dirid},            // trailing NULs ignored
        {":Data:Notes", 0, "Notes", data},                           // relative: no project, the default folder
        {base + ":Data:Missing", 0, "Missing", data},                // a file that need not exist
        {base + ":Data:" + longname, 0, longname, data},             // the long road
        {base + ":Nowhere:" + longname, 186, "", 0},                 // folder missing
        {base + ":Nowhere:File", 186, "", 0},
        {(dir / "Data" / "posix.txt").string(), 0, "posix.txt", data},  // POSIX paths too
    };
    for (const auto& c : cases) {
        std::string name;
        SInt16 v;
        SInt32 d;
        EXPECT_EQ(decompose(c.text, &name, &v, &d), c.err) << c.text;
        // For a refused path only the error is compared; its name and folder columns mean nothing.
        if (c.err) continue;
        EXPECT_EQ(name, c.name) << c.text;
        EXPECT_EQ(d, c.folder) << c.text;
    }
}

TEST_F(Paths, RelativePathsStartAtTheProjectsFolder) {
    fs::create_directories(dir / "project" / "Data");
    starfile project;
    SInt16 v;
    SInt32 d, data;
    ASSERT_EQ(fsfolderid((dir / "project").string(), &v, &d), noErr);
    ASSERT_EQ(fsfolderid((dir / "project" / "Data").string(), &v, &data), noErr);
    project.vrefnum = v;
    project.parentdirid = d;
    starfile* saved = mainglobals.curwind.proj;
    // project is a local, so the pointer must be put back before the test returns. The checks in
    // between are EXPECTs for that reason: an ASSERT would leave early with the global still
    // pointing at it.
    mainglobals.curwind.proj = &project;
    // One short name and one of 40 characters. ":Data:" is six characters long, so substr(6) is
    // the name alone.
    for (const std::string& text : {std::string(":Data:Notes"), ":Data:" + std::string(40, 'n')}) {
        std::string name;
        SInt16 rv;
        SInt32 rd;
        EXPECT_EQ(decompose(text, &name, &rv, &rd), 0) << text;
        EXPECT_EQ(rd, data) << text;
        EXPECT_EQ(name, text.substr(6)) << text;
    }
    mainglobals.curwind.proj = saved;
}

TEST_F(Paths, ExtensionsAndTerminators) {
    // Colons and slashes don't end an extension: "Disk:f.ol:x" gives ".ol:x", while the longer
    // ".older:x" gives none.
    struct {
        const char* path;
        const char* extension;
    } cases[] = {{"a.rtf", ".rtf"}, {"a.12345", ""}, {"a.", ""}, {"archive.2008", ""}, {"x.b/c", ".b/c"},
                 {"noext", ""},     {"Disk:f.older:x", ""}, {"Disk:f.ol:x", ".ol:x"}};
    for (const auto& c : cases) {
        char out[16];
        grabpathextension(c.path, out);
        EXPECT_STREQ(out, c.extension) << c.path;
    }
    // With ".txt" this makes 8186 characters; at that length even an ordinary extension is
    // answered with an empty string.
    std::string huge(8182, 'a');
    huge += ".txt";
    char out[16];
    grabpathextension(huge.c_str(), out);
    EXPECT_STREQ(out, "");
    struct {
        const char* name;
        const char* extension;
    } names[] = {{"a.b", ".b"}, {"a.", ""}, {"abc", ""}, {"x.tar.gz", ".gz"}};
    // The last dot counts, so "x.tar.gz" gives ".gz", and a dot with nothing after it gives none.
    for (const auto& c : names) {
        Str255 e;
        grabfilextension(pstring(c.name), e);
        EXPECT_EQ(str(e), c.extension) << c.name;
    }
    // The explicit length keeps the NUL in the text. It already ends in one, so nullterminate
    // leaves 3 bytes; crterminate then adds a return after the NUL, making 4.
    Handle h = texthandle(std::string("ab\0", 3));
    EXPECT_EQ(nullterminate(h), 0);
    EXPECT_EQ(GetHandleSize(h), 3);
    EXPECT_EQ(crterminate(h), 0);
    EXPECT_EQ(textof(h), std::string("ab\0\r", 4));
    DisposeHandle(h);
    // A null handle is accepted and reported as success.
    EXPECT_EQ(nullterminate(Handle()), 0);
    for (auto [text, expected] : {std::pair{"a:b", true}, {"/tmp/x", true}, {"plain", false}, {"", false}}) {
        Handle t = texthandle(text);
        EXPECT_EQ(bool(handispath(t)), expected) << text;
        DisposeHandle(t);
    }
}

TEST_F(Paths, HfsAndPosixConvertBothWays) {
    // The separators trade places: a colon in a name on disk is written as a slash in an HFS path,
    // and the other way round. The base is checked to hold no slash, so the one in the results
    // comes from this name.
    fs::create_directory(dir / "a:b");  // "a/b" inside
    const std::string base = hfs(dir.path());
    EXPECT_EQ(base.find('/'), std::string::npos);
    struct {
        std::string from;
        void (*convert)(Handle);
        std::string expected;
    } cases[] = {
        {base + ":a/b:file", hfs2posix, (dir.path() / "a:b" / "file").string()},
        {(dir.path() / "a:b" / "file").string(), posix2hfs, base + ":a/b:file"},
        {base + ":caf\x8E", hfs2posixutf, (dir.path() / "caf\xC3\xA9").string()},
        {(dir.path() / "caf\xC3\xA9").string(), posixutf2hfs, base + ":caf\x8E"},
        {"~/Documents", posix2hfs, hfs(fs::path(std::getenv("HOME")) / "Documents")},
    };
    for (const auto& c : cases) {
        Handle h = texthandle(c.from);
        // The conversion rewrites the handle's own text, so the same handle is read and disposed
        // of afterwards.
        c.convert(h);
        EXPECT_EQ(textof(h), c.expected) << c.from;
        DisposeHandle(h);
    }
    // A character with no Mac Roman form: the handle keeps its text.
    Handle h = texthandle((dir.path() / "\xE2\x82\xAC\xE4\xB8\x80").string());
    const std::string before = textof(h);
    posixutf2hfs(h);
    EXPECT_EQ(textof(h), before);
    DisposeHandle(h);
}

TEST_F(Paths, ReferencesAndNames) {
    testsupport::writefile(dir / "item", {'x'});
    FSRef ref;
    // The name is found without regard to case, and the reference then gives it as it is on disk,
    // "item".
    ASSERT_EQ(FSMakeFSRef(vref, dirid, pstring("ITEM"), &ref), noErr);
    Str255 name;
    EXPECT_EQ(FSRefGetFileName(&ref, name), 0);
    EXPECT_EQ(str(name), "item");
    Handle path;
    ASSERT_EQ(FSRefMakeHFSPath(&ref, &path), noErr);
    EXPECT_EQ(textof(path), hfs(dir.path()) + ":item");
    DisposeHandle(path);
    FSRef folder;
    // An empty name with a folder id means the folder itself, and its POSIX path ends in a slash.
    // With both ids 0 an empty name finds nothing, as below.
    ASSERT_EQ(FSMakeFSRef(vref, dirid, pstring(""), &folder), noErr);
    ASSERT_EQ(FSRefMakePOSIXPath(&folder, &path), noErr);
    EXPECT_EQ(textof(path), dir.path().string() + "/");
    DisposeHandle(path);
    EXPECT_EQ(FSMakeFSRef(0, 0, pstring("nocolon"), &ref), fnfErr);
    EXPECT_EQ(FSMakeFSRef(0, 0, pstring(""), &ref), fnfErr);
    FSSpec spec;
    // A missing file in an existing folder still fills the spec, so it can name a file yet to be
    // made. A missing folder gives a different error.
    EXPECT_EQ(FSMakeFSSpec(vref, dirid, pstring("new"), &spec), fnfErr);
    EXPECT_EQ(spec.parID, dirid);
    EXPECT_EQ(str(spec.name), "new");
    EXPECT_EQ(FSMakeFSSpec(vref, dirid, pstring(":nofolder:new"), &spec), dirNFErr);
    // A reference stays valid while its path names the same node.
    fs::rename(dir / "item", dir / "moved");
    EXPECT_TRUE(FSRefValid(&folder));
    ASSERT_EQ(FSMakeFSRef(vref, dirid, pstring("moved"), &ref), noErr);
    // Made while the old file still exists, so the two can't have the same inode number; a file
    // made after a deletion might be given the freed one.
    testsupport::writefile(dir / "other", {'y'});
    fs::rename(dir / "other", dir / "moved");  // another node under the same name
    EXPECT_FALSE(FSRefValid(&ref));
}

TEST_F(Paths, LongComponentsAndFolderPaths) {
    // The limit lies between 31 and 32 characters, and a long component counts wherever it stands
    // in the path.
    const std::string c31(31, 'a'), c32(32, 'b');
    struct {
        std::string path;
        bool expected;
    } cases[] = {{"short:path", false}, {c31 + ":" + c31, false}, {"x:" + c32, true}, {c32 + ":x", true},
                 {"a:" + std::string(8, 'c') + ":" + c32, true}};
    for (const auto& c : cases) EXPECT_EQ(bool(pathHasLongComponent(c.path.c_str())), c.expected) << c.path;

    fs::create_directories(dir / "one" / "two");
    SInt16 v;
    SInt32 d;
    ASSERT_EQ(fsfolderid((dir / "one" / "two").string(), &v, &d), noErr);
    Str255 out;
    getpath(out, 255, v, d);
    const std::string full = hfs(dir.path() / "one" / "two") + ":";
    EXPECT_EQ(str(out), full);
    // Cut short: only the names that fit whole.
    getpath(out, SInt16(full.size() - 2), v, d);
    // Two characters too few for the whole path, so "two:" is dropped entirely and the result
    // still ends in a colon.
    EXPECT_EQ(str(out), hfs(dir.path() / "one") + ":");
    // Three characters hold not even the first name, which leaves an empty string, not a piece of
    // it.
    getpath(out, 3, v, d);
    EXPECT_EQ(str(out), "");
}
