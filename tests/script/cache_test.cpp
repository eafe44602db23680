// The script cache: one tokenized entry per object level, shared by every
// message, evicted by last use, condemned while in use.
#include "foundation/nomemory.h"
#include "script/context.h"
#include "tests/script/enginefixture.h"

#include <string>

namespace {

class ScriptCache : public EngineTest {
protected:
    static Handle text(const std::string& s) {
        Handle h;
        EXPECT_EQ(PtrToHand(s.data(), &h, Size(s.size())), noErr);
        return h;
    }
    // A use of the entry for (kind, name), its script given as text.
    static hier use(SInt32 kind, const std::string& name, const std::string& script) {
        HandleGuard s(text(script)), n(text(name));
        hier h{};
        EXPECT_EQ(0, makehier(s.get(), kind, n.get(), &h));
        return h;
    }
    static void release(const hier& h) { releasehierserial(h.serial); }
    static int uses(SInt16 n) { return hierentry(n)->uses; }
};

TEST_F(ScriptCache, RepeatedSendsShareTheirEntries) {
    standinworld::setscript(hiercard, "on hello\rend hello\r");
    ASSERT_EQ(0, send("hello"));
    const SInt16 count = mainglobals.hiercount;
    std::vector<UInt32> serials;
    for (SInt16 i = 0; i < count; ++i) serials.push_back(hierentry(i)->serial);
    ASSERT_EQ(0, send("hello"));
    ASSERT_EQ(count, mainglobals.hiercount);  // nothing new was tokenized
    for (SInt16 i = 0; i < count; ++i) {
        EXPECT_EQ(serials[std::size_t(i)], hierentry(i)->serial);
        EXPECT_EQ(0, uses(i));
    }
}

TEST_F(ScriptCache, EvictsTheLeastRecentlyUsedIdleEntry) {
    mainglobals.scriptcache = 3;
    for (int i = 0; i < 3; ++i) release(use(hiercard, "card " + std::to_string(i), "on a\rend a\r"));
    release(use(hiercard, "card 0", "on a\rend a\r"));  // card 0 is used again: card 1 is now oldest
    release(use(hiercard, "card 3", "on a\rend a\r"));
    ASSERT_EQ(3, mainglobals.hiercount);
    std::vector<std::string> names;
    for (SInt16 i = 0; i < 3; ++i) names.push_back(handletext(hierentry(i)->name));
    EXPECT_EQ((std::vector<std::string>{"card 0", "card 2", "card 3"}), names);

    // While every entry is in use the list grows past the limit and stays;
    // a later miss evicts one idle entry.
    hier held[4];
    for (int i = 0; i < 4; ++i) held[i] = use(hiercard, "busy " + std::to_string(i), "");
    EXPECT_EQ(4, mainglobals.hiercount);
    for (const hier& h : held) release(h);
    EXPECT_EQ(4, mainglobals.hiercount);
    release(use(hiercard, "one more", ""));
    EXPECT_EQ(4, mainglobals.hiercount);
    EXPECT_EQ("busy 1", handletext(hierentry(0)->name));
    while (cleanhier()) {}
    EXPECT_EQ(0, mainglobals.hiercount);
    EXPECT_EQ(0, cleanhier());
}

TEST_F(ScriptCache, ChangedScriptInUseIsCondemnedUntilReleased) {
    hier running = use(hiercard, "Card 1", "on old\rend old\r");
    HandleGuard lower(text("card 1"));
    markhier(hiercard, lower.get());  // names compare ignoring case here
    ASSERT_EQ(1, mainglobals.hiercount);
    EXPECT_EQ(-1, hierentry(0)->stamp);

    // A lookup while it runs still finds the old tokens.
    hier again = use(hiercard, "Card 1", "on new\rend new\r");
    EXPECT_EQ(running.serial, again.serial);
    release(again);
    release(running);
    EXPECT_EQ(0, mainglobals.hiercount);  // freed with its last use

    hier fresh = use(hiercard, "Card 1", "on new\rend new\r");
    EXPECT_NE(running.serial, fresh.serial);
    EXPECT_NE(-1, fresh.firston);
    release(fresh);

    // Lookups compare exact bytes: another spelling is another entry.
    hier spelled = use(hiercard, "CARD 1", "on other\rend other\r");
    EXPECT_NE(fresh.serial, spelled.serial);
    release(spelled);
    EXPECT_EQ(2, mainglobals.hiercount);
    // Marking ignores case and treats the first entry it finds: an idle
    // entry is removed at once, one spelling at a time.
    markhier(hiercard, lower.get());
    EXPECT_EQ(1, mainglobals.hiercount);
    markhier(hiercard, lower.get());
    EXPECT_EQ(0, mainglobals.hiercount);
}

TEST_F(ScriptCache, NamesDifferingInCaseAreDifferentEntries) {
    // Two projects whose paths differ only in case each run their own script.
    hier upper = use(hiershare, "/tmp/Work/Tools.vl45", "on upper\rend upper\r");
    hier lower = use(hiershare, "/tmp/work/tools.vl45", "on lower\rend lower\r");
    EXPECT_NE(upper.serial, lower.serial);
    EXPECT_EQ(2, mainglobals.hiercount);
    hier again = use(hiershare, "/tmp/work/tools.vl45", "");
    EXPECT_EQ(lower.serial, again.serial);
    for (const hier& h : {upper, lower, again}) release(h);
}

TEST_F(ScriptCache, LevelWithoutScriptIsCachedWithoutHandlers) {
    hier h{};
    HandleGuard name(text("card ID 7"));
    ASSERT_EQ(0, makehier(mainglobals.emptyscript, hiercard, name.get(), &h));
    EXPECT_EQ(-1, h.firston);
    EXPECT_EQ(-1, h.firstfunc);
    EXPECT_EQ(1, mainglobals.hiercount);
    EXPECT_EQ("card ID 7", handletext(hierentry(0)->name));
    release(h);
}

TEST_F(ScriptCache, SharedProjectLevel) {
    // No shared project: an empty unnamed level.
    hier home{};
    ASSERT_EQ(0, buildhome(&home));
    EXPECT_EQ(hiershare, home.kind);
    EXPECT_FALSE(home.name);
    release(home);

    standinworld::setscript(hiershare, "on x\rend x\r");
    ASSERT_EQ(0, buildhome(&home));
    EXPECT_EQ("project \"/test/Home.vl45\"", handletext(home.name));
    EXPECT_NE(-1, home.firston);
    release(home);

    // The shared project is the current window's own project: empty again.
    starfile* own = mainglobals.curwind.proj;
    starfile* shared = mainglobals.shareproj;
    mainglobals.shareproj = own;
    ASSERT_EQ(0, buildhome(&home));
    EXPECT_EQ(-1, home.firston);
    release(home);
    mainglobals.shareproj = shared;
}

TEST_F(ScriptCache, MemoryCheckFreesIdleEntriesButNotOnesInUse) {
    for (int i = 0; i < 3; ++i) release(use(hiercard, "idle " + std::to_string(i), "on a\rend a\r"));
    hier running = use(hiercard, "running", "on a\rend a\r");
    ASSERT_EQ(4, mainglobals.hiercount);

    // Memory that stays short however much is freed: the check empties the
    // cache of everything it may free, and the entry in use stays.
    nomemoryreset();
    SetMemoryLimitForTesting(MemoryInUse() + 1000);
    EXPECT_EQ(1, nomemory(5000000));
    SetMemoryLimitForTesting(0);
    ASSERT_EQ(1, mainglobals.hiercount);
    EXPECT_EQ("running", handletext(hierentry(0)->name));
    release(running);
}

TEST_F(ScriptCache, MemoryShortAtAMissGivesAnEmptyLevelAnd37) {
    std::string big(4000, 'x');
    HandleGuard script(text("on x\r" + big + "\rend x\r")), name(text("big"));
    SetMemoryLimitForTesting(MemoryInUse() + 2000);
    hier h{};
    EXPECT_EQ(37, makehier(script.get(), hiercard, name.get(), &h));
    SetMemoryLimitForTesting(0);
    EXPECT_EQ(-1, h.firston);
    EXPECT_EQ(hiercard, h.kind);
    release(h);

    // A send whose level could not be made answers 37 and reports it.
    standinworld::setscript(hiercard, ("on hello\r" + big + "\rend hello\r").c_str());
    SetMemoryLimitForTesting(MemoryInUse() + 2000);
    EXPECT_EQ(37, send("hello"));
    SetMemoryLimitForTesting(0);
    EXPECT_EQ(0, interp().messages.sending);
    EXPECT_TRUE(interp().messages.curhiers == nullptr);
}

} // namespace
