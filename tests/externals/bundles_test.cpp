// Externals loaded from bundle folders with "load external".
#include "externals/externalservices.h"
#include "externals/xlookup.h"
#include "externals/xmodules.h"
#include "tests/card/cardworld.h"
#include "tests/externals/bundlefolder.h"
#include "tests/support/playerprocess.h"
#include "tests/support/testsupport.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <unistd.h>

namespace {

using cardtest::CardWorld;
namespace fs = std::filesystem;

using bundlefolder::plist;

class Bundles : public CardWorld {
protected:
    void SetUp() override {
        CardWorld::SetUp();
        setexternalconsent(xconsent::grant);
        addhandler("One", "on fn expr\r  global r\r  do \"put\" && expr && \"into r\"\rend fn\r");
        ASSERT_EQ(opentour(), 0);
    }
    void TearDown() override {
        CardWorld::TearDown();
        killcondemnedaways();
        setexternalconsent(xconsent::ask);
    }
    // A bundle folder; an empty type or executable leaves the key out.
    fs::path bundle(const std::string& name, const std::string& type, const std::string& executable,
                    const fs::path& code = VELMORA_TESTEXTERNAL) {
        return bundlefolder::make(dir / name, type, executable, code);
    }
};

TEST(PropertyLists, StringValuesOfKeys) {
    const std::string p = plist("XFcn", "a&amp;b");
    EXPECT_EQ(plistvalue(p, "VLExternalType"), "XFcn");
    EXPECT_EQ(plistvalue(p, "CFBundleExecutable"), "a&b");
    EXPECT_EQ(plistvalue(p, "Missing"), std::nullopt);
    EXPECT_EQ(plistvalue("<key>K</key><integer>1</integer>", "K"), std::nullopt);
    EXPECT_EQ(plistvalue("<key>K</key><string>open", "K"), std::nullopt);
}

TEST_F(Bundles, LoadsOnceAndCallsIt) {
    const fs::path b = bundle("Sorter.bundle", "XFcn", "sorter");
    ASSERT_EQ(run("load external \"" + b.string() + "\""), 0);
    EXPECT_EQ(result(), "sorter\rXFcn");
    ASSERT_EQ(run("fn \"sorter(1, 2)\""), 0);
    EXPECT_EQ(global("r"), "02:1|2");
    // The same kind and name again loads nothing.
    ASSERT_EQ(run("load xcmd \"" + b.string() + "\""), 0);
    EXPECT_EQ(result().rfind("That external is already loaded!", 0), 0u);
    EXPECT_EQ(xlistof(mainglobals.curwind.proj)->bundles.size(), 1u);
}

TEST_F(Bundles, ClosingInsideACallQueuesEachBundleOnce) {
    for (const char* name : {"one", "two", "three"})
        ASSERT_EQ(run("load external \"" + bundle(std::string(name) + ".bundle", "XCmd", name).string() + "\""), 0);
    ASSERT_EQ(xlistof(mainglobals.curwind.proj)->bundles.size(), 3u);
    ++mainglobals.inexternal;
    releaseall();
    --mainglobals.inexternal;
    ASSERT_TRUE(mainglobals.condemned2);
    EXPECT_EQ(GetHandleSize(mainglobals.condemned2), Size(3 * sizeof(xbundle)));
    EXPECT_FALSE(mainglobals.condemned);
    killcondemnedaways();
    EXPECT_FALSE(mainglobals.condemned2);
    EXPECT_EQ(loadedexternals, 0);
}

TEST_F(Bundles, Errors) {
    fs::create_directories(dir / "Empty.bundle");
    std::ofstream(dir / "junk") << "junk";
    const struct {
        fs::path folder;
        const char* after;
        OSErr error;
    } cases[] = {
        {dir / "nothing", "", errnotbundle},
        {dir / "junk", "", errnotbundle},
        {dir / "Empty.bundle", "", errnotexternal},
        {bundle("Odd.bundle", "XOdd", "odd"), "", errnotexternal},
        {bundle("NoCode.bundle", "XCmd", ""), "", errnotexternal},
        {bundle("Escape.bundle", "XCmd", "../../junk", ""), "", errnotexternal},
        {bundle("Junk.bundle", "XCmd", "junk", dir / "junk"), "", errnotloadable},
        {bundle("Extra.bundle", "XCmd", "extra"), " now", errextrawords},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run("load external \"" + c.folder.string() + "\"" + c.after), c.error) << c.folder;
    setexternalconsent(xconsent::refuse);
    EXPECT_EQ(run("load external \"" + bundle("Refused.bundle", "XCmd", "refused").string() + "\""),
              errrestrictedcommand);
}

// A volume of the test's own under /Volumes, linked to a folder, for as long
// as it lives; none where /Volumes cannot be made or written.
class MountedVolume {
public:
    explicit MountedVolume(const fs::path& folder) {
        std::error_code ec;
        made_ = fs::create_directory(root, ec);
        const std::string name = "velmora-test-" + std::to_string(::getpid());
        fs::create_directory_symlink(folder, root / name, ec);
        if (!ec) name_ = name;
    }
    ~MountedVolume() {
        std::error_code ec;
        if (!name_.empty()) fs::remove(root / name_, ec);
        if (made_) fs::remove(root, ec);
    }
    MountedVolume(const MountedVolume&) = delete;
    MountedVolume& operator=(const MountedVolume&) = delete;
    const std::string& name() const { return name_; }

private:
    inline static const fs::path root = "/Volumes";
    bool made_ = false;
    std::string name_;
};

// A path written with colons names its volume under /Volumes; where nothing
// is there it is the player's own colon path, as the file commands read it.
// A path without colons is used as written. One run loads each in turn.
TEST(BundlesInThePlayer, ColonPathsAreLookedForUnderVolumesFirst) {
    testsupport::TempDir dir;
    prepareglobals(0, nullptr);
    ASSERT_EQ(projectbuilder::write(dir / "Load.vl45", projectbuilder::onecard({})), noErr);
    releaseglobals();
    for (const char* name : {"one", "two", "three"})
        bundlefolder::make(dir / (std::string(name) + ".bundle"), "XCmd", name, VELMORA_TESTEXTERNAL);
    const MountedVolume volume(dir.path());
    struct Row {
        std::string path;  // an expression
        std::string said;  // the line of the result, or of the error
    };
    std::vector<Row> rows = {
        {"posixToHFS(\"" + (dir / "two.bundle").string() + "\")", "two"},
        {"\"" + (dir / "three.bundle").string() + "\"", "three"},
    };
    if (!volume.name().empty()) rows.push_back({"\"" + volume.name() + ":one.bundle\"", "one"});
    // A volume that neither place has: the error ends the run.
    rows.push_back({"\"Nowhere:one.bundle\"", "velmoraplayer: Velscript Error Number 229: This is not a bundle."});
    std::string command = "cd '" + dir.path().string() + "' && VELMORA_EXTERNALS=allow ASAN_OPTIONS=detect_leaks=0 timeout 60 '" +
                          testsupport::playerprogram().string() + "' --headless --quit --messages Load.vl45";
    std::string expected;
    for (const Row& row : rows) {
        command += " 'load external " + row.path + "' 'put the result'";
        expected += row.said + "\n";
    }
    EXPECT_EQ(testsupport::runcommand(command + " 2>&1"), expected);
    if (volume.name().empty()) GTEST_SKIP() << "no volume can be made under /Volumes here";
}
} // namespace
