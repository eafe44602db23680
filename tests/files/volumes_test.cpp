/*
 * Checks the volume services by feeding them a mount table in the kernel's format and comparing
 * the volumes, names and folder ids that come back. The Volumes fixture installs its own table and
 * an empty global volume list before a test and puts the saved list back afterwards, so its tests
 * share that global state only one after another. One test instead sets our list beside what
 * findmnt prints. The tests outside the fixture cover the temporary folder, whose name records the
 * process that made it, and the parser of mount table lines by itself.
 */
#include "files/volumes.h"

#include "files/filelayer.h"
#include "files/fileservices.h"
#include "files/locate.h"
#include "filetest.h"
#include "foundation/fred.h"
#include "platform/cfstring.h"
#include "platform/temporaryfolder.h"
#include "state/mainglobals.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <sys/stat.h>

using namespace filetest;
namespace fs = std::filesystem;

namespace {

// The mount points named in the table are folders made inside a fresh temporary directory, so
// paths below them can be looked up like other paths. The table itself is invented: nothing is
// mounted.
class Volumes : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    std::string table;
    Handle savedlist;
    void SetUp() override {
        fs::create_directory(dir / "usb stick");
        fs::create_directory(dir / "net");
        fs::create_directory(dir / "ram");
        const std::string base = dir.path().string();
        // Five mounts that should give three volumes: the root, the stick and the net folder. The
        // proc and tmpfs lines must drop out. The kernel writes a blank in a mount point as \040,
        // so the stick's folder "usb stick" is found only if that escape is undone.
        table = "22 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n"
                "30 22 0:5 / /proc rw - proc proc rw\n"
                "40 22 8:17 / " + base + "/usb\\040stick rw - vfat /dev/sdb1 rw\n"
                "41 22 0:40 / " + base + "/net ro - nfs server:/x ro\n"
                "42 22 0:41 / " + base + "/ram rw - tmpfs tmpfs rw\n";
        SetMountTableForTesting(table);
        // The global list is set aside and replaced by a null handle, so that a test's own list
        // never mixes with the earlier one. TearDown disposes what the test left there before it
        // restores this handle; the other order would dispose the saved list and leak the test's.
        savedlist = mainglobals.volumelist;
        mainglobals.volumelist = Handle();
    }
    void TearDown() override {
        if (mainglobals.volumelist) DisposeHandle(mainglobals.volumelist);
        mainglobals.volumelist = savedlist;
        SetMountTableForTesting("");
    }
    // Gives the volume menu's text as a string, names separated by returns. The handle is made and
    // disposed here, so callers own nothing.
    std::string volumes() {
        Handle h = NewHandle(0);
        EXPECT_EQ(buildvolumes(h), 0);
        std::string t = textof(h);
        DisposeHandle(h);
        return t;
    }
};

} // namespace

TEST_F(Volumes, MountTableGivesTheRealMounts) {
    const auto list = FSMountedVolumes();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].vRefNum, -1);
    EXPECT_EQ(list[0].name, "Linux");
    EXPECT_EQ(list[1].name, "usb stick");
    EXPECT_EQ(list[1].mountpoint, (dir / "usb stick").string());
    EXPECT_EQ(list[2].name, "net");
    EXPECT_TRUE(list[2].readonly);
    // A path belongs to the deepest volume holding it.
    SInt16 v;
    SInt32 d;
    ASSERT_EQ(fsfolderid((dir / "usb stick").string(), &v, &d), noErr);
    EXPECT_EQ(v, list[1].vRefNum);
    // 2 is the directory id of a volume's root folder in the File Manager, and the stick's mount
    // point is the root of its own volume, though on the disk it is a plain folder in the
    // temporary directory.
    EXPECT_EQ(d, 2);
    ASSERT_EQ(fsfolderid((dir / "ram").string(), &v, &d), noErr);
    EXPECT_EQ(v, -1);  // tmpfs is no volume of its own
    FSRef ref;
    // With volume and directory both 0, the trailing colon makes the text a full path that starts
    // with a volume name. The second lookup shows that the case of that name does not matter:
    // "NET:" finds "net".
    EXPECT_EQ(FSMakeFSRef(0, 0, pstring("usb stick:"), &ref), noErr);
    EXPECT_EQ(FSMakeFSRef(0, 0, pstring("NET:"), &ref), noErr);
}

TEST_F(Volumes, ListFollowsMountsAndUnmounts) {
    // Positions 1 and 2 hold the stick and the net folder, because volumes come in the order of
    // the table's lines. The reference numbers are kept, since the list below is changed by number
    // and not by position.
    const SInt16 stick = FSMountedVolumes()[1].vRefNum, net = FSMountedVolumes()[2].vRefNum;
    ASSERT_EQ(buildvolumelist(), noErr);
    EXPECT_EQ(volumes(), "Linux\rusb stick\rnet");
    EXPECT_TRUE(isvolocked(net));
    EXPECT_FALSE(isvolocked(stick));
    // A number that belongs to no volume counts as locked, as a read-only volume does.
    EXPECT_TRUE(isvolocked(-99));
    Str255 name;
    EXPECT_EQ(removeVolumeFromList(stick, name), 1);
    EXPECT_EQ(str(name), "usb stick");
    EXPECT_EQ(volumes(), "Linux\rnet");
    // Removing the stick a second time finds nothing: the result is 0 and the name reads "Unknown"
    // rather than keeping the name from the call before. Adding an unknown volume answers in the
    // same way.
    EXPECT_EQ(removeVolumeFromList(stick, name), 0);
    EXPECT_EQ(str(name), "Unknown");
    EXPECT_EQ(addVolumeToList(stick, name), 1);
    // A volume added again goes to the end of the list, not back to its earlier place, so the
    // stick now follows net.
    EXPECT_EQ(volumes(), "Linux\rnet\rusb stick");
    EXPECT_EQ(addVolumeToList(-42, name), 0);
    EXPECT_EQ(str(name), "Unknown");
    // The table changes: the stick is gone, another is mounted.
    fs::create_directory(dir / "cam");
    std::string changed = table;
    // Cuts the stick's whole line, from its "40 22" up to and including the newline; the + 1 takes
    // the newline, without which a blank line would stay in the table.
    changed.replace(changed.find("40 22"), changed.find('\n', changed.find("40 22")) - changed.find("40 22") + 1, "");
    changed += "43 22 8:33 / " + dir.path().string() + "/cam rw - exfat /dev/sdc1 rw\n";
    std::vector<SInt16> mounted, unmounted;
    // Installing the same table again is no change, so neither vector may receive anything.
    SetMountTableForTesting(table);
    FSCheckVolumeChanges(&mounted, &unmounted);
    EXPECT_TRUE(mounted.empty() && unmounted.empty());
    SetMountTableForTesting(changed);
    SetMountTableForTesting(table);
    SetMountTableForTesting(changed);
    // Both vectors are emptied so that the next check sees only what the second call reports.
    mounted.clear();
    unmounted.clear();
    FSCheckVolumeChanges(&mounted, &unmounted);
    EXPECT_TRUE(mounted.empty());  // the table was read already
    const auto now = FSMountedVolumes();
    // The changed table was installed twice, yet "cam" must be listed exactly once.
    EXPECT_EQ(std::count_if(now.begin(), now.end(), [](const FSMountedVolume& m) { return m.name == "cam"; }), 1);
}

TEST_F(Volumes, AgreesWithFindmnt) {
    SetMountTableForTesting("");
    const std::string listed = testsupport::runcommand("findmnt --real -n -r -o TARGET 2>/dev/null");
    // No output means that findmnt is absent or lists no real mounts; either way there is nothing
    // to compare with.
    if (listed.empty()) GTEST_SKIP() << "no findmnt";
    // Sets, so that neither the order of the mounts nor a mount point that findmnt prints twice
    // makes a difference.
    std::set<std::string> theirs, ours;
    std::istringstream in(listed);
    std::string line;
    while (std::getline(in, line)) {
        std::string target;
        for (std::size_t i = 0; i < line.size(); ++i) {
            // Raw findmnt output writes a blank or other special byte as \x and two hex digits. In
            // "/my\x20disk" the escape starts at 3, the digits "20" at 5 give a blank, and adding
            // 3 plus the loop's own step lands on the "d" at 7. The length test keeps an escape
            // cut short from being read past the end.
            if (line.compare(i, 2, "\\x") == 0 && i + 3 < line.size()) {
                target.push_back(char(std::stoi(line.substr(i + 2, 2), nullptr, 16)));
                i += 3;
            } else {
                target.push_back(line[i]);
            }
        }
        theirs.insert(target);
    }
    for (const FSMountedVolume& m : FSMountedVolumes()) ours.insert(m.mountpoint);
    EXPECT_EQ(ours, theirs);
}

TEST_F(Volumes, SmallRoutines) {
    Str255 s;
    // A Str255 holds its length in one byte, so 255 is full. Appending must leave it alone: a
    // length counted on from there would wrap to 0 and lose the text.
    s[0] = 255;
    std::memset(s + 1, 'a', 255);
    appendchar('b', s);
    EXPECT_EQ(s[0], 255);
    EXPECT_EQ(s[255], 'a');
    // Only the length is changed, so old "a" bytes still follow; the append has to overwrite the
    // byte at 2 and count it.
    s[0] = 1;
    appendchar('b', s);
    EXPECT_EQ(str(s), "ab");

    fred f{};
    // 31 and 32 characters stand on the two sides of the limit: the shorter text is kept inside
    // the fred, the longer one goes into a handle that the caller must dispose.
    CFStringRef text31 = CFStringCreateWithCString(nullptr, std::string(31, 'x').c_str(), kCFStringEncodingMacRoman);
    CFStringRef text32 = CFStringCreateWithCString(nullptr, std::string(32, 'y').c_str(), kCFStringEncodingMacRoman);
    EXPECT_EQ(CFStringtofred(text31, &f), 0);
    EXPECT_EQ(f.format, fredstring);
    EXPECT_EQ(f.str[0], 31);
    EXPECT_EQ(CFStringtofred(text32, &f), 0);
    EXPECT_EQ(f.format, fredhand);
    EXPECT_EQ(GetHandleSize(f.text), 32);
    DisposeHandle(f.text);
    CFRelease(text31);
    CFRelease(text32);
    // U+4E00 is a Chinese character with no place in MacRoman, so the conversion has to return an
    // error and not a substitute.
    const UniChar euro[] = {0x4E00};
    CFStringRef noroman = CFStringCreateWithCharacters(nullptr, euro, 1);
    fred g{};
    EXPECT_EQ(CFStringtofred(noroman, &g), 237);
    CFRelease(noroman);

    SetMountTableForTesting("");
    fs::create_directory(dir / "unique");
    FSRef folder;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>((dir / "unique").c_str()), &folder, nullptr), noErr);
    // The counter goes in as the first number to try and comes out as the one used. While the
    // folder is empty it stays 0 and the name has eight characters; once "00000000" exists, the
    // next call moves on to 1, which shows in the last digit.
    UInt32 counter = 0;
    HFSUniStr255 name;
    EXPECT_EQ(GenerateUniqueHFSUniStr(&counter, &folder, &name), noErr);
    EXPECT_EQ(counter, 0u);
    EXPECT_EQ(name.length, 8);
    testsupport::writefile(dir / "unique" / "00000000", {'x'});
    EXPECT_EQ(GenerateUniqueHFSUniStr(&counter, &folder, &name), noErr);
    EXPECT_EQ(counter, 1u);
    EXPECT_EQ(name.unicode[7], '1');
}

TEST(TemporaryFolder, PrivateAndOnePerRun) {
    const std::string& folder = FSTemporaryFolder();
    ASSERT_FALSE(folder.empty());
    struct stat st;
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    // Only the owner may read, write or enter the folder.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(FSTemporaryFolder(), folder);
    SInt16 v;
    SInt32 d;
    ASSERT_EQ(FindFolder(kOnSystemDisk, kTemporaryFolderType, true, &v, &d), noErr);
    std::string path;
    ASSERT_EQ(FSFolderPosixPath(v, UInt32(d), &path), noErr);
    EXPECT_EQ(path, folder);
    // Its name records this process, so that a later run can tell whether it is gone.
    veltemporary::Owner self, named;
    ASSERT_TRUE(veltemporary::self(&self));
    ASSERT_TRUE(veltemporary::ownerof(fs::path(folder).filename().string(), &named)) << folder;
    EXPECT_EQ(named, self);
    EXPECT_TRUE(veltemporary::running(self));
}

// A later run removes only folders whose name records a process: every
// other folder in the temporary directory, other programs' and other
// forms of ours among them, is no one's.
TEST(TemporaryFolder, OnlyNamesThatRecordAProcessHaveAnOwner) {
    // An owned name is "velmora-" in that exact case, three plain decimal numbers and six letters
    // or digits, joined by dashes. The first number may reach 2^64 - 1; one more is refused
    // instead of wrapping. An empty field, a sign, a fourth number, or a suffix of five or seven
    // characters also makes the name no one's.
    const struct {
        const char* name;
        bool owned;
        veltemporary::Owner owner;
    } cases[] = {
        {"velmora-4026531836-1234-98765-aB3dE9", true, {4026531836ull, 1234, 98765}},
        {"velmora-1-2-3-000000", true, {1, 2, 3}},
        {"velmora-18446744073709551615-2-3-zzzzzz", true, {18446744073709551615ull, 2, 3}},
        {"velmora-18446744073709551616-2-3-zzzzzz", false, {}},  // past 64 bits
        {"velmora-aB3dE9", false, {}},                           // made without /proc
        {"velmora-glue-aB3dE9", false, {}},                      // the text plug-ins' own
        {"velmora-test-aB3dE9", false, {}},
        {"velmora-bench-files-aB3dE9", false, {}},
        {"velmora-1-2-aB3dE9", false, {}},
        {"velmora-1-2-3-aB3dE", false, {}},
        {"velmora-1-2-3-aB3dE99", false, {}},
        {"velmora-1-2-3-aB.dE9", false, {}},
        {"velmora-1--3-aB3dE9", false, {}},
        {"velmora-1-+2-3-aB3dE9", false, {}},
        {"velmora-1-2-3-4-aB3dE9", false, {}},
        {"Velmora-1-2-3-aB3dE9", false, {}},
        {"xvelmora-1-2-3-aB3dE9", false, {}},
    };
    for (const auto& c : cases) {
        veltemporary::Owner owner;
        EXPECT_EQ(veltemporary::ownerof(c.name, &owner), c.owned) << c.name;
        // The owner is compared only where one is expected; the empty braces in the other rows
        // just fill the column.
        if (c.owned) {
            EXPECT_EQ(owner, c.owner) << c.name;
        }
    }
    // The pattern mkdtemp fills reads back as its owner.
    const veltemporary::Owner owner{77, 4242, 123456789};
    std::string name = veltemporary::pattern(owner);
    ASSERT_TRUE(name.ends_with("XXXXXX")) << name;
    // Stands in for mkdtemp, which replaces the six X's in place; no folder is made here.
    name.replace(name.size() - 6, 6, "Q1w2E3");
    veltemporary::Owner back;
    ASSERT_TRUE(veltemporary::ownerof(name, &back)) << name;
    EXPECT_EQ(back, owner);
}

// Lines of the mount table as the kernel writes them, and the volume each
// gives: the options are whole words of the mount's or the file system's
// list, fields stand between any blanks, optional fields come before the
// dash, mount points and sources are unescaped, pseudo file systems and
// lines that are not mounts give nothing.
TEST(MountTable, LinesGiveTheirVolumes) {
    // Options such as rootcontext=x and errors=remount-ro contain "ro" without being that word, so
    // they leave a volume writable. Escapes are octal: \134 is 64 + 24 + 4 = 92, a backslash.
    const struct {
        const char* line;
        bool listed;
        const char* mountpoint;
        const char* fstype;
        const char* source;
        bool readonly;
    } cases[] = {
        {"50 22 8:2 / /data rw,relatime - ext4 /dev/sda2 rw", true, "/data", "ext4", "/dev/sda2", false},
        {"50 22 8:2 / /data ro,relatime - ext4 /dev/sda2 rw", true, "/data", "ext4", "/dev/sda2", true},
        {"50 22 8:2 / /data rw,noatime,ro - ext4 /dev/sda2 rw", true, "/data", "ext4", "/dev/sda2", true},
        {"50 22 8:2 / /data rw - ext4 /dev/sda2 ro,errors=remount-ro", true, "/data", "ext4", "/dev/sda2", true},
        {"50 22 8:2 / /data rw,rootcontext=x - ext4 /dev/sda2 errors=remount-ro", true, "/data", "ext4", "/dev/sda2",
         false},
        {"50 22 8:2 / /data rw shared:1 master:2 - xfs /dev/sdc rw", true, "/data", "xfs", "/dev/sdc", false},
        {"50\t22 8:2  /   /data\trw -  ext4  /dev/sda2 rw", true, "/data", "ext4", "/dev/sda2", false},
        {"50 22 8:2 / /media/my\\040disk rw - vfat /dev/sd\\134b rw", true, "/media/my disk", "vfat", "/dev/sd\\b",
         false},
        {"50 22 0:5 / /run rw - tmpfs tmpfs rw", false, "", "", "", false},
        {"50 22 8:2 / /data rw ext4 /dev/sda2 rw", false, "", "", "", false},
        {"50 22 8:2 / relative rw - ext4 /dev/sda2 rw", false, "", "", "", false},
        {"", false, "", "", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Each line follows a root line that is known to parse, so a refused line leaves one
        // volume, not an empty result that could also mean that nothing was read.
        const std::vector<FSMountedVolume> found =
            FSParseMountTable(std::string("22 1 8:1 / / rw - ext4 /dev/sda1 rw\n") + c.line + "\n");
        ASSERT_EQ(found.size(), c.listed ? 2u : 1u);
        EXPECT_EQ(found[0].mountpoint, "/");
        if (!c.listed) continue;
        EXPECT_EQ(found[1].mountpoint, c.mountpoint);
        EXPECT_EQ(found[1].fstype, c.fstype);
        EXPECT_EQ(found[1].source, c.source);
        EXPECT_EQ(found[1].readonly, c.readonly);
    }
    // A later mount on the same point hides the earlier one.
    const std::vector<FSMountedVolume> stacked = FSParseMountTable(
        "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n50 22 8:2 / /data rw - ext4 /dev/sda2 rw\n"
        "51 50 8:3 / /data ro - ext4 /dev/sda3 rw\n");
    // Three lines give two volumes: sda3 takes the place of sda2 at /data, together with its
    // read-only state.
    ASSERT_EQ(stacked.size(), 2u);
    EXPECT_EQ(stacked[1].source, "/dev/sda3");
    EXPECT_TRUE(stacked[1].readonly);
}
