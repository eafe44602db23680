// Externals loaded from bundle folders with "load external".
#include "externals/externalservices.h"
#include "externals/xlookup.h"
#include "externals/xmodules.h"
#include "tests/card/cardworld.h"
#include "tests/externals/bundlefolder.h"

#include <filesystem>
#include <fstream>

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

} // namespace
