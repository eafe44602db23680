/*
 * Runs the file layer against real files in a temporary folder and judges each outcome by what is
 * on disk as well as by the returned code. Items have two spellings here: tests plant and inspect
 * them through disk paths, while the calls under test mostly get colon paths or a volume, folder
 * id and name. Several calls answer a failure with the general errfilesystem and leave the cause
 * in lastsyserr, so the tests read that straight after the failing call. Types and creators pass
 * through the Finder info, which a "._" sidecar holds where the name alone does not give it.
 */
#include "files/filelayer.h"

#include "files/paths.h"
#include "filetest.h"
#include "platform/atomicfile.h"
#include "platform/files.h"
#include "tests/support/configfolder.h"
#include "tests/support/namedpipe.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>


using namespace filetest;
namespace fs = std::filesystem;

namespace {

// Google Test builds a new fixture for each test, so every test starts with its own folder and can
// reuse names such as "src.dat" without meeting another test's files.
class FileLayer : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    // Only joins text, so it also serves for items that do not exist. The name is in the
    // colon-path spelling, where "a/b" stands for the disk's "a:b"; write and read take the disk
    // spelling instead.
    std::string at(const std::string& name) const { return hfs(dir.path()) + ":" + name; }
    void write(const std::string& name, const std::string& bytes) const {
        testsupport::writefile(dir / name, std::vector<unsigned char>(bytes.begin(), bytes.end()));
    }
    std::string read(const std::string& name) const {
        auto b = testsupport::readfile(dir / name);
        return std::string(b.begin(), b.end());
    }
    // Reads the type the layer reports, whether it comes from a sidecar or from the name. The
    // checks are EXPECT because ASSERT returns without a value and so cannot be used in a function
    // that returns one.
    OSType typeof(const std::string& name, OSType* creator = nullptr) const {
        FSRef ref;
        EXPECT_EQ(hfspath2fsref(at(name).c_str(), &ref), 0) << name;
        FSCatalogInfo info;
        EXPECT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr), noErr);
        // Joins four bytes with the highest first, whatever the host's byte order: 0x54, 0x45,
        // 0x58, 0x54 give 0x54455854, which is 'TEXT'. The type starts at byte 0 and the creator
        // at byte 4.
        auto get = [&](int o) {
            return OSType(info.finderInfo[o]) << 24 | OSType(info.finderInfo[o + 1]) << 16 |
                   OSType(info.finderInfo[o + 2]) << 8 | info.finderInfo[o + 3];
        };
        if (creator) *creator = get(4);
        return get(0);
    }
    // Sets both codes by folder id and name rather than by path. A failed ASSERT leaves only this
    // helper, so the calling test still runs on.
    void settype(const std::string& name, OSType type, OSType creator) const {
        SInt16 v;
        SInt32 d;
        ASSERT_EQ(fsfolderid(dir.path().string(), &v, &d), noErr);
        ASSERT_EQ(fssetfileinfo(v, d, pstring(name), type, creator, false), noErr);
    }
};

} // namespace

TEST_F(FileLayer, PathsReachItemsExactlyThenWithoutCase) {
    write("Notes.txt", "x");
    FSRef a, b;
    EXPECT_EQ(hfspath2fsref(at("Notes.txt").c_str(), &a), 0);
    EXPECT_EQ(hfspath2fsref(at("NOTES.TXT").c_str(), &b), 0);
    // Both spellings must lead to the same item; two successful lookups alone would not show that.
    EXPECT_EQ(FSCompareFSRefs(&a, &b), noErr);
    // A missing item on a known volume gives the system's own code, while an unknown volume gives
    // the general errfilesystem. Callers have to expect both.
    EXPECT_EQ(hfspath2fsref(at("Missing").c_str(), &a), fnfErr);
    EXPECT_EQ(hfspath2fsref("NoSuchVolume:x", &a), errfilesystem);
    EXPECT_EQ(posixpath2fsref((dir.path() / "notes.TXT").c_str(), &a), 0);
    // A name with "/" inside is stored with ":" on disk, and back.
    write("a:b", "y");
    EXPECT_EQ(hfspath2fsref(at("a/b").c_str(), &a), 0);
}

TEST_F(FileLayer, DeletingClearsTheLockAndTakesTheSidecar) {
    write("locked.dat", "data");
    // These codes are not what the name gives, so a sidecar has to appear. Without one, the later
    // check that it is gone would prove nothing.
    settype("locked.dat", FOUR_CHAR_CODE("ABCD"), FOUR_CHAR_CODE("WXYZ"));
    EXPECT_TRUE(fs::exists(dir / "._locked.dat"));
    ASSERT_EQ(fslockfile(at("locked.dat").c_str()), 0);
    SInt16 locked = 0, denied = 0;
    // The denied flag comes before the locked flag in the arguments. A locked file is expected to
    // set both.
    EXPECT_EQ(fsgetfileinfo(at("locked.dat").c_str(), &denied, &locked), 0);
    EXPECT_EQ(locked, 1);
    EXPECT_EQ(denied, 1);
    EXPECT_EQ(fsdeletefile(at("locked.dat").c_str()), 0);
    EXPECT_FALSE(fs::exists(dir / "locked.dat"));
    EXPECT_FALSE(fs::exists(dir / "._locked.dat"));
    // The second delete finds nothing, and lastsyserr tells this case from other failures.
    EXPECT_EQ(fsdeletefile(at("locked.dat").c_str()), errfilesystem);
    EXPECT_EQ(lastsyserr, fnfErr);
}

TEST_F(FileLayer, SizesStopAt32Bits) {
    {
        const int fd = ::open((dir / "sparse").c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        // Sets a length of 3 GiB, 3221225472 bytes, without writing any data. The cast to off_t
        // comes before the shift because 3 << 30 does not fit an int.
        ASSERT_EQ(::ftruncate(fd, off_t(3) << 30), 0);
        ::close(fd);
    }
    SInt32 size = 0;
    EXPECT_EQ(fsgetfilesize(at("sparse").c_str(), &size), 0);
    // The size is held at the largest SInt32, 2147483647. Cutting 3221225472 to its low 32 bits
    // would give -1073741824 instead.
    EXPECT_EQ(size, 0x7FFFFFFF);
    write("small", "12345");
    EXPECT_EQ(fsgetfilesize(at("small").c_str(), &size), 0);
    EXPECT_EQ(size, 5);
    // Starts below zero so that a call which reports success without storing anything fails the
    // last check.
    SInt32 free = -1;
    EXPECT_EQ(fsgetdiskfreespace(at("small").c_str(), &free), 0);
    EXPECT_GE(free, 0);
}

TEST_F(FileLayer, TypeTests) {
    write("a.rtf", "{\\rtf}");
    write("a.123", "x");
    write("plain", "x");
    // The name "a.123" settles no type, so the rows for it below depend on this stored one.
    settype("a.123", FOUR_CHAR_CODE("TEXT"), 0x3F3F3F3F);
    struct {
        const char* name;
        OSType type;
        bool expected;
    } cases[] = {
        {"a.rtf", FOUR_CHAR_CODE("RTF "), true},   // by extension whatever is stored
        {"a.123", FOUR_CHAR_CODE("TEXT"), true},   // digits do not count: the stored type
        {"a.123", FOUR_CHAR_CODE("PICT"), false},
        {"plain", FOUR_CHAR_CODE("TEXT"), false},
        {"missing.text", FOUR_CHAR_CODE("TEXT"), true},  // the extension alone
        {"missing.txt", FOUR_CHAR_CODE("TEXT"), false},  // ".TEXT" is wanted
        {"missing", FOUR_CHAR_CODE("TEXT"), false},
    };
    // Each row goes through a colon path, also for files that were never written. The cast to bool
    // makes any nonzero answer compare equal to true.
    for (const auto& c : cases) EXPECT_EQ(bool(fsfileistype(at(c.name).c_str(), c.type)), c.expected) << c.name;
}

// Needs a disk that tells case apart: "abc" and "ABC" exist side by side at the end.
TEST_F(FileLayer, RenamingOnlyChangesCase) {
    write("abc", "1");
    // A change of more than case returns 0 and yet does nothing, so a caller cannot take 0 as
    // proof that the file has the new name.
    EXPECT_EQ(fsrenamefile(at("abc").c_str(), at("xyz").c_str()), 0);
    EXPECT_TRUE(fs::exists(dir / "abc"));
    EXPECT_FALSE(fs::exists(dir / "xyz"));
    EXPECT_EQ(fsrenamefile(at("abc").c_str(), at("ABC").c_str()), 0);
    EXPECT_TRUE(fs::exists(dir / "ABC"));
    EXPECT_FALSE(fs::exists(dir / "abc"));
    // Another file already holds the new spelling: nothing is replaced.
    write("abc", "2");
    EXPECT_EQ(fsrenamefile(at("abc").c_str(), at("ABC").c_str()), errfilesystem);
    EXPECT_EQ(lastsyserr, dupFNErr);
    EXPECT_EQ(read("ABC"), "1");
    EXPECT_EQ(read("abc"), "2");
}

TEST_F(FileLayer, CopiesCarryForksAndTypes) {
    write("src.dat", std::string(100000, 'q'));
    // The name does not give this pair of codes, so the copy can show them only if they were
    // carried over with the data.
    settype("src.dat", FOUR_CHAR_CODE("DATA"), FOUR_CHAR_CODE("ME!!"));
    EXPECT_EQ(fscopyfile(at("src.dat").c_str(), at("copy.dat").c_str()), 0);
    EXPECT_EQ(read("copy.dat"), read("src.dat"));
    OSType creator;
    EXPECT_EQ(typeof("copy.dat", &creator), FOUR_CHAR_CODE("DATA"));
    EXPECT_EQ(creator, FOUR_CHAR_CODE("ME!!"));
    // Onto itself, in any spelling: nothing happens.
    EXPECT_EQ(fscopyfile(at("src.dat").c_str(), at("SRC.DAT").c_str()), 0);
    // Opening the destination for writing before noticing that it is the source would have emptied
    // the file; the full length shows that it was left alone.
    EXPECT_EQ(read("src.dat").size(), 100000u);
    // Onto a locked file: refused, nothing copied.
    write("locked", "keep");
    ASSERT_EQ(fslockfile(at("locked").c_str()), 0);
    EXPECT_EQ(fscopyfile(at("src.dat").c_str(), at("locked").c_str()), errfilesystem);
    EXPECT_EQ(read("locked"), "keep");
    // No hidden copy is left anywhere.
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().find(".vcopy"), std::string::npos);
}

TEST_F(FileLayer, AFailedCopyLeavesTheDestinationAsItWas) {
    write("src.dat", std::string(50000, 's'));
    write("dest.txt", "old contents");
    settype("dest.txt", FOUR_CHAR_CODE("OLDT"), FOUR_CHAR_CODE("OLDC"));
    // The limit of 1000 is far below the 50000 bytes of the source, so the copy breaks off partway
    // instead of failing at the start.
    SetForkWriteLimitForTesting(1000);
    EXPECT_EQ(fscopyfile(at("src.dat").c_str(), at("dest.txt").c_str()), errfilesystem);
    // The limit is not part of the fixture and would outlast this test, so it is undone before
    // anything else is written. The check above is EXPECT for the same reason: a failing ASSERT
    // would return before this line.
    SetForkWriteLimitForTesting(-1);
    EXPECT_EQ(read("dest.txt"), "old contents");
    OSType creator;
    EXPECT_EQ(typeof("dest.txt", &creator), FOUR_CHAR_CODE("OLDT"));
    EXPECT_EQ(creator, FOUR_CHAR_CODE("OLDC"));
    std::size_t items = 0;
    for (const auto& e : fs::directory_iterator(dir.path())) (void)e, ++items;
    // A leftover temporary file would make the count 4, and a lost sidecar would make it 2.
    EXPECT_EQ(items, 3u);  // src.dat, dest.txt and its sidecar
}

TEST_F(FileLayer, ShortReadsAreErrors) {
    write("a", "abc");
    write("b", "");
    FSRef ra, rb;
    ASSERT_EQ(hfspath2fsref(at("a").c_str(), &ra), 0);
    ASSERT_EQ(hfspath2fsref(at("b").c_str(), &rb), 0);
    SInt16 in, out;
    ASSERT_EQ(myFSOpenFork(&ra, 0, nullptr, fsRdPerm, &in), noErr);
    ASSERT_EQ(myFSOpenFork(&rb, 0, nullptr, fsRdWrPerm, &out), noErr);
    // Ten bytes are asked of a file that holds three. The copy must report the end of the file and
    // not pass off three bytes as success.
    EXPECT_EQ(fslowcopy(in, out, 10), eofErr);
    // The failed copy leaves both forks open, so closing them stays with the caller and has to
    // succeed.
    EXPECT_EQ(myFSCloseFork(in), noErr);
    EXPECT_EQ(myFSCloseFork(out), noErr);
}

TEST_F(FileLayer, FoldersAndNewFiles) {
    EXPECT_EQ(fscreatedir(at("new").c_str()), 0);
    EXPECT_TRUE(fs::is_directory(dir / "new"));
    // Making a folder that is already there counts as success, but a file of that name is an
    // error, as the next calls show.
    EXPECT_EQ(fscreatedir(at("new").c_str()), 0);
    write("file", "x");
    EXPECT_EQ(fscreatedir(at("file").c_str()), errfilesystem);
    EXPECT_EQ(fscreatedir(""), errfilesystem);
    // Starts at 5 so that the 0 below must have been stored by the call.
    SInt16 locked = 5;
    EXPECT_EQ(fsgetfolderinfo(at("new").c_str(), &locked), 0);
    EXPECT_EQ(locked, 0);
    EXPECT_EQ(fsgetfolderinfo(at("file").c_str(), &locked), errfilesystem);
    EXPECT_EQ(fsdeletedir(at("new").c_str()), 0);
    EXPECT_EQ(fsdeletedir(at("new").c_str()), errfilesystem);
    // A missing folder gives dirNFErr, where a missing file gives fnfErr.
    EXPECT_EQ(lastsyserr, dirNFErr);

    SInt16 v;
    SInt32 d;
    ASSERT_EQ(fsfolderid(dir.path().string(), &v, &d), noErr);
    FSRef ref;
    EXPECT_EQ(fscreatefile(v, d, pstring("made"), 0, 0, nullptr, &ref), noErr);
    OSType creator;
    // A type and creator passed as 0 read back as 0x3F3F3F3F, the value used elsewhere in these
    // tests for a file without codes of its own.
    EXPECT_EQ(typeof("made", &creator), 0x3F3F3F3Fu);
    EXPECT_EQ(creator, 0x3F3F3F3Fu);
    FSSpec spec{};
    // The spec is filled in even though the call fails with dupFNErr, so a caller can go on with
    // the item that is in the way.
    EXPECT_EQ(fscreatefile(v, d, pstring("made"), 0, 0, &spec, nullptr), dupFNErr);
    EXPECT_EQ(str(spec.name), "made");
    EXPECT_EQ(spec.parID, d);
    // The same name that was just refused is accepted here, because this call takes over an
    // existing file.
    EXPECT_EQ(fsoverwritefile(v, d, pstring("made"), FOUR_CHAR_CODE("TEXT"), 0, nullptr, nullptr), noErr);
    // A file whose type cannot be kept (its sidecar's place is taken by a
    // folder) is not made, and the failure is told.
    fs::create_directory(dir / "._typeless");
    EXPECT_NE(fscreatefile(v, d, pstring("typeless"), FOUR_CHAR_CODE("TEXT"), 0, nullptr, nullptr), noErr);
    EXPECT_FALSE(fs::exists(dir / "typeless"));
    UInt32 node = 0;
    EXPECT_EQ(fspcreatedir(v, d, pstring("sub:deeper:"), &node, nullptr), errfilesystem);  // sub is missing
    EXPECT_EQ(fspcreatedir(v, d, pstring("sub"), &node, nullptr), 0);
    // The same call that failed two lines earlier now works, since "sub" exists. Only the last
    // folder of a path is made, and a colon at the end is allowed.
    EXPECT_EQ(fspcreatedir(v, d, pstring("sub:deeper:"), &node, nullptr), 0);
    EXPECT_TRUE(fs::is_directory(dir / "sub" / "deeper"));
    EXPECT_EQ(fspcreatedir(v, d, pstring("made"), nullptr, nullptr), errfilesystem);
    EXPECT_EQ(lastsyserr, dupFNErr);
}

TEST_F(FileLayer, SidecarsAppearOnlyWhenNeeded) {
    write("plain.txt", "x");
    EXPECT_EQ(typeof("plain.txt"), FOUR_CHAR_CODE("TEXT"));
    // Storing exactly what the name already gives must leave no sidecar; in the next step a
    // different creator alone is enough to need one.
    settype("plain.txt", FOUR_CHAR_CODE("TEXT"), 0x3F3F3F3F);
    EXPECT_FALSE(fs::exists(dir / "._plain.txt"));  // what the name gives
    settype("plain.txt", FOUR_CHAR_CODE("TEXT"), FOUR_CHAR_CODE("ttxt"));
    EXPECT_TRUE(fs::exists(dir / "._plain.txt"));
    // The sidecar is no item of its own and follows a rename.
    FSRef ref;
    EXPECT_EQ(hfspath2fsref(at("._plain.txt").c_str(), &ref), fnfErr);
    // Nor is it a place to copy a file to.
    const auto side = testsupport::readfile(dir / "._plain.txt");
    EXPECT_EQ(fscopyfile(at("plain.txt").c_str(), at("._plain.txt").c_str()), errfilesystem);
    EXPECT_EQ(testsupport::readfile(dir / "._plain.txt"), side);
    EXPECT_EQ(fsrenamefile(at("plain.txt").c_str(), at("PLAIN.txt").c_str()), 0);
    EXPECT_TRUE(fs::exists(dir / "._PLAIN.txt"));
    EXPECT_EQ(typeof("PLAIN.txt"), FOUR_CHAR_CODE("TEXT"));
    // Going back to what the name gives removes the sidecar again, and the type still reads as
    // TEXT.
    settype("PLAIN.txt", FOUR_CHAR_CODE("TEXT"), 0x3F3F3F3F);
    EXPECT_FALSE(fs::exists(dir / "._PLAIN.txt"));
    EXPECT_EQ(typeof("PLAIN.txt"), FOUR_CHAR_CODE("TEXT"));
    write("proj.vl45", "x");
    EXPECT_EQ(typeof("proj.vl45"), FOUR_CHAR_CODE("MDOx"));
    // A damaged sidecar reads as none; writing refuses to replace it.
    write("._plain2", std::string("\x00\x05\x16\x07 broken", 11));
    write("plain2", "x");
    // The name has no extension to fall back on, so with the sidecar ignored no type is left to
    // report.
    EXPECT_EQ(typeof("plain2"), 0x3F3F3F3Fu);
    SInt16 v;
    SInt32 d;
    ASSERT_EQ(fsfolderid(dir.path().string(), &v, &d), noErr);
    EXPECT_EQ(fssetfileinfo(v, d, pstring("plain2"), FOUR_CHAR_CODE("TEXT"), FOUR_CHAR_CODE("xxxx"), false),
              mapReadErr);
}

// A named pipe handed over as a file (dropped, imported, opened by a script)
// is refused at once; opening it would wait for a writer for ever.
TEST_F(FileLayer, NamedPipesAreNoFilesAndNothingWaitsOnThem) {
    ASSERT_EQ(::mkfifo((dir / "pipe.txt").c_str(), 0600), 0);
    FSRef ref;
    // Finding the pipe by its path succeeds; the refusal comes only when it is opened.
    ASSERT_EQ(hfspath2fsref(at("pipe.txt").c_str(), &ref), 0);
    // On Linux a read-only open of a pipe waits for a writer while a read-write open does not, so
    // each permission is tried separately.
    for (const SInt8 permission : {SInt8(fsRdPerm), SInt8(fsRdWrPerm), SInt8(fsCurPerm)}) {
        SInt16 fork = 0;
        // Starts as noErr, so an open that never ran or never stored its result fails the
        // comparison below.
        OSErr err = noErr;
        EXPECT_TRUE(testsupport::returnswithoutwaiting(dir / "pipe.txt", [&] { err = FSOpenFork(&ref, 0, nullptr, permission, &fork); }))
            << int(permission);
        EXPECT_EQ(err, notAFileErr) << int(permission);
        if (err == noErr) (void)FSCloseFork(fork);
    }
    OSErr err = noErr;
    std::vector<UInt8> bytes;
    EXPECT_TRUE(testsupport::returnswithoutwaiting(dir / "pipe.txt", [&] { err = FSReadPlainFile((dir / "pipe.txt").string(), 100, &bytes); }));
    EXPECT_EQ(err, notAFileErr);
    // A device is no file either, and a plain file reads as ever, no further
    // than the limit allows.
    EXPECT_EQ(FSReadPlainFile("/dev/zero", 100, &bytes), notAFileErr);
    write("plain.txt", "hello");
    EXPECT_EQ(FSReadPlainFile((dir / "plain.txt").string(), 100, &bytes), noErr);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "hello");
    // "hello" has five bytes and the limit is four: the read is refused rather than cut short, and
    // the text left in the vector by the read before is cleared.
    EXPECT_EQ(FSReadPlainFile((dir / "plain.txt").string(), 4, &bytes), fsDataTooBigErr);
    EXPECT_TRUE(bytes.empty());
}

// The player's configuration folder (preferences, consent records and their
// key) is out of the file commands' reach, by any path that leads there.
TEST_F(FileLayer, TheConfigurationFolderIsRefused) {
    testsupport::ConfigFolder config;
    const fs::path own = config.path() / "velmora";
    fs::create_directories(own);
    // The single '#' is a marker: the later writes carry 'x', so any that got through would show.
    testsupport::writefile(own / "org.velmora.player.prefs", {'#'});
    fs::create_directory_symlink(own, dir / "link");
    // A path is judged by where it leads, through links and "..", and also when nothing exists
    // there yet. The match is on whole folder names, so "velmora2" and the parent folder stay open
    // to the file commands.
    const struct {
        fs::path path;
        bool refused;
    } cases[] = {
        {own, true},
        {own / "org.velmora.player.prefs", true},
        {own / "not-made-yet", true},
        {own / "sub" / "deeper", true},
        {dir / "link" / "org.velmora.player.prefs", true},
        {config.path() / "velmora" / ".." / "velmora" / "x", true},
        {config.path(), false},
        {config.path() / "velmora2", false},
        {dir / "link-not", false},
    };
    for (const auto& c : cases) EXPECT_EQ(FSIsPrivatePath(c.path.string()), c.refused) << c.path;

    FSRef ref;
    EXPECT_NE(posixpath2fsref((own / "org.velmora.player.prefs").c_str(), &ref), 0);
    EXPECT_NE(posixpath2fsref((dir / "link" / "org.velmora.player.prefs").c_str(), &ref), 0);
    EXPECT_NE(hfspath2fsref((hfs(own) + ":org.velmora.player.prefs").c_str(), &ref), 0);
    SInt16 v;
    SInt32 d;
    EXPECT_NE(fsfolderid(own.string(), &v, &d), noErr);
    // The parent folder is allowed, so its id can be had, and the next call uses it to try to
    // reach the private folder through colons in a name.
    ASSERT_EQ(fsfolderid(config.path().string(), &v, &d), noErr);
    // A name with colons is one name in the folder given, not a way into it.
    (void)fscreatefile(v, d, pstring(":velmora:made"), 0, 0, nullptr, &ref);
    // The result of the call is ignored because only its effect matters: whether it failed or made
    // an oddly named file, nothing may appear in the private folder.
    EXPECT_FALSE(fs::exists(own / "made"));
    const std::vector<UInt8> bytes{'x'};
    EXPECT_EQ(WriteFileAtomically(own / "org.velmora.player.prefs", bytes), permErr);
    // This target does not exist yet, so the refusal must come from the folder the link leads to.
    EXPECT_EQ(WriteFileAtomically(dir / "link" / "other", bytes), permErr);
    EXPECT_EQ(testsupport::readfile(own / "org.velmora.player.prefs"), std::vector<unsigned char>{'#'});
    // The player's own stores still write there.
    EXPECT_EQ(WritePrivateFileAtomically(own / "org.velmora.player.prefs", bytes), noErr);
    std::vector<UInt8> read;
    // Reading stays refused even after the private write succeeded: that exception belongs to the
    // one call and does not open the folder to others.
    EXPECT_EQ(FSReadPlainFile((own / "org.velmora.player.prefs").string(), 100, &read), permErr);
}
