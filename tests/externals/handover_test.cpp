// The quick relaunch from the editor on a pinned clock: a hand-over 3
// seconds old opens its project at the stored window and card, one 6 seconds
// old or cleared does not, and the keys are cleared either way. The project
// is named by an alias record.
#include "externals/handover.h"
#include "foundation/errors.h"
#include "platform/aliases.h"
#include "platform/cfprefs.h"
#include "platform/textutils.h"
#include "shell/project.h"
#include "tests/card/cardworld.h"
#include "tests/support/playerprocess.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace {

using cardtest::CardWorld;

class Handover : public CardWorld {
protected:
    void TearDown() override {
        SetDateTimeForTesting(0);
        for (const char* k : {"trantime", "tranfile", "tranwind", "trancard"})
            prefs::set(kVelmoraPreferencesDomain, k, std::nullopt);
        CardWorld::TearDown();
    }
    void store(UInt32 time, const std::string& file) {
        auto number = [](std::int64_t n) {
            prefs::Value v;
            v.number = n;
            return v;
        };
        std::string hfs = "Linux" + file;
        std::replace(hfs.begin(), hfs.end(), '/', ':');
        const std::vector<UInt8> alias = FSWriteMinimalAlias(hfs, file);
        prefs::Value f;
        f.kind = prefs::Value::data;
        f.bytes.assign(alias.begin(), alias.end());
        prefs::set(kVelmoraPreferencesDomain, "trantime", number(time));
        prefs::set(kVelmoraPreferencesDomain, "tranwind", number(2));
        prefs::set(kVelmoraPreferencesDomain, "trancard", number(2));
        prefs::set(kVelmoraPreferencesDomain, "tranfile", f);
    }
    static std::int64_t stored(const char* key) {
        const auto v = prefs::get(kVelmoraPreferencesDomain, key);
        return v ? v->number : -1;
    }
};

TEST_F(Handover, FreshHandOversOpenTheirWindowAndCard) {
    write();
    const UInt32 now = 3000000000u;
    SetDateTimeForTesting(now);
    const struct {
        UInt32 age;
        bool stale;  // trantime 0
        bool opens;
    } cases[] = {{3, false, true}, {6, false, false}, {0, true, false}};
    for (const auto& c : cases) {
        releaseall();
        mainglobals.restoring = 0;
        store(c.stale ? 0 : now - c.age, tourpath().string());
        EXPECT_EQ(quickrelaunch(), 0) << c.age;
        EXPECT_EQ(mainglobals.windcount > 0, c.opens) << c.age;
        if (c.opens) {
            EXPECT_EQ(mainglobals.curwind.windidnum, 110);
            EXPECT_EQ(mainglobals.curwind.cardid, 112);
        }
        for (const char* k : {"trantime", "tranwind", "trancard"}) EXPECT_EQ(stored(k), 0) << k << " " << c.age;
        EXPECT_FALSE(prefs::get(kVelmoraPreferencesDomain, "tranfile"));
    }
    // A fresh hand-over whose file is gone still restores (the hand-back
    // follows at the quit); nothing opens, and the open fails as for a
    // project that cannot be found.
    releaseall();
    ASSERT_EQ(open(tourpath()), 0);
    mainglobals.restoring = 0;
    store(now - 1, (dir / "Gone.vl45").string());
    EXPECT_EQ(quickrelaunch(), errcantopenproject);
    EXPECT_EQ(mainglobals.restoring, 1);
    EXPECT_EQ(mainglobals.windcount, 1);
    // A path in place of an alias record names nothing.
    mainglobals.restoring = 0;
    store(now - 1, "");
    prefs::Value path;
    path.kind = prefs::Value::data;
    path.bytes = tourpath().string();
    prefs::set(kVelmoraPreferencesDomain, "tranfile", path);
    EXPECT_EQ(quickrelaunch(), errcantopenproject);
}

// The player started with no project takes a fresh hand-over as its first
// project, at the stored window and card; without one it has no window.
// The keys are written just before the player starts, stamped with the
// machine's time then: the hand-over stays fresh for five seconds.
TEST_F(Handover, APlayerStartedWithoutAProjectTakesAFreshHandOver) {
    write();
    std::string hfs = "Linux" + tourpath().string();
    std::replace(hfs.begin(), hfs.end(), '/', ':');
    std::string hex;
    for (UInt8 b : FSWriteMinimalAlias(hfs, tourpath().string())) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", b);
        hex += two;
    }
    const std::filesystem::path config = dir / "config";
    std::filesystem::create_directories(config / "velmora");
    const struct {
        const char* time;  // the shell's words for "trantime"
        const char* shown;
    } cases[] = {
        {"$(( $(date +%s) + 2082844800 ))", "card ID 112\nexit 0\n"},
        {"0", "exit 0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        const std::string prefs = (config / "velmora" / "org.velmora.player.prefs").string();
        const std::string command =
            "cd '" + dir.path().string() + "' && printf '\"trantime\" = integer %s\\n\"tranwind\" = integer 2\\n"
            "\"trancard\" = integer 2\\n\"tranfile\" = data " + hex + "\\n' \"" + c.time + "\" > '" + prefs +
            "' && HOME='" + dir.path().string() + "' XDG_CONFIG_HOME='" + config.string() +
            "' ASAN_OPTIONS=detect_leaks=0 timeout -k 10 120 '" + testsupport::playerprogram().string() +
            "' --headless --quit --messages 'put the id of this card' 2>/dev/null; echo \"exit $?\"";
        EXPECT_EQ(testsupport::runcommand(command), c.shown);
    }
}

} // namespace
