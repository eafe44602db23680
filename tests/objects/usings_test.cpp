// Front and back scripts: where inserted scripts go in their lists, how
// removal closes the gaps, and how changed scripts are resolved again.
#include "tests/objects/world.h"

#include "script/objtext.h"
#include "script/context.h"
#include "script/hier.h"
#include "script/path.h"
#include "script/usings.h"
#include "storage/recfields.h"
#include "tests/support/playerprocess.h"

#include <fstream>

namespace {

class Usings : public ObjectWorld {
protected:
    // Inserts (or removes) the script of the object the words name.
    void use(const std::string& words, SInt16 list, SInt16 mode, usingslot* keep = nullptr) {
        objread ref{};
        ASSERT_EQ(read(words, &ref), 0) << words;
        usingscript(list, keep, &ref, mode);
        writeobj(&ref);
    }
    // The long ID of the object the words name, as slots are named.
    std::string longid(const std::string& words) {
        objread ref{};
        EXPECT_EQ(read(words, &ref), 0) << words;
        Handle out = NewHandle(0);
        switch (ref.kind) {
        case objpart: buildspotid(&ref, namelong, out); break;
        case objback: buildbackid(&ref, namelong, out); break;
        case objwind: buildwindid(&ref, namelong, out); break;
        default: buildcardid(&ref, namelong, out); break;
        }
        writeobj(&ref);
        std::string s = textof(out);
        DisposeHandle(out);
        return s;
    }
    static std::string slotname(const usingslot& s) { return s.h.kind == hiernone ? "" : textof(s.h.name); }
    std::vector<std::string> front() {
        std::vector<std::string> names;
        for (const usingslot& s : interp().paths.prehiers) names.push_back(slotname(s));
        return names;
    }
};

TEST_F(Usings, ScriptsFillAListFromItsHighEnd) {
    const char* objects[] = {"card 2", "card 3", "card 4", "window 2", "window 3", "background 2"};
    std::vector<std::string> expected(6);
    for (int i = 0; i < 6; ++i) {
        use(objects[i], usefront, 1);
        expected[std::size_t(5 - i)] = longid(objects[i]);
    }
    use("card 2 of window 2", usefront, 1);  // a seventh: no room
    use("card 2", usefront, 1);              // already there
    EXPECT_EQ(front(), expected);
    for (const usingslot& s : interp().paths.prehiers) EXPECT_EQ(s.h.slot, &s);
    EXPECT_EQ(interp().paths.prehiers[0].h.kind, hierback);
    EXPECT_EQ(interp().paths.prehiers[5].h.kind, hiercard);
}

TEST_F(Usings, RemovingClosesTheGapFromBelow) {
    use("card 2", usefront, 1);  // slot 5
    use("card 3", usefront, 1);  // slot 4
    use("card 4", usefront, 1);  // slot 3
    use("card 3", usefront, 0);
    const std::vector<std::string> expected = {"", "", "", "", longid("card 4"), longid("card 2")};
    EXPECT_EQ(front(), expected);
    EXPECT_EQ(interp().paths.prehiers[4].h.slot, &interp().paths.prehiers[4]);
    use("card 3", usefront, 0);  // not in the list: nothing happens
    EXPECT_EQ(front(), expected);
}

TEST_F(Usings, EmptyingAListKeepsTheRunningScript) {
    use("card 2", usefront, 1);
    use("card 3", usefront, 1);
    use("card 4", usefront, 1);
    const std::string running = slotname(interp().paths.prehiers[4]);  // card 3's
    killusings(usefront, &interp().paths.prehiers[4]);
    int inuse = 0;
    for (const usingslot& s : interp().paths.prehiers) inuse += s.h.kind != hiernone;
    EXPECT_EQ(inuse, 1);
    EXPECT_EQ(slotname(interp().paths.prehiers[5]), running);
    // Removing the kept slot by name is refused too.
    use("card 3", usefront, 0, &interp().paths.prehiers[5]);
    EXPECT_EQ(slotname(interp().paths.prehiers[5]), running);
}

TEST_F(Usings, ABackgroundIsNamedByItsLongName) {
    use("background 2", useback, 1);
    EXPECT_EQ(slotname(interp().paths.posthiers[5]), longid("background 2"));
    EXPECT_EQ(interp().paths.posthiers[5].h.kind, hierback);
    use("background 2", useback, 0);
    EXPECT_EQ(interp().paths.posthiers[5].h.kind, hiernone);
}

TEST_F(Usings, ListingNamesTheLaterInsertedFirst) {
    use("card 2", usefront, 1);
    use("card 3", usefront, 1);
    use("window 2", useeditfront, 1);  // editor lists are not listed
    fred v{};
    ASSERT_EQ(hiertofred(1, &v), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(fredaddr(&v)), std::size_t(getfredsize(&v))),
              longid("card 3") + "\r" + longid("card 2") + "\r");
    disposfred(&v);
    ASSERT_EQ(hiertofred(0, &v), 0);
    EXPECT_EQ(getfredsize(&v), 0);
    disposfred(&v);
}

// With refreshInsertedScripts on, a changed script is resolved again on the
// next pass; an object that is gone drops out of its list.
TEST_F(Usings, ChangedScriptsAreResolvedAgain) {
    use("card button \"ok\"", usefront, 1);
    use("card 2", usefront, 1);
    const std::string button = slotname(interp().paths.prehiers[5]);
    Handle name;
    ASSERT_EQ(ptrtonewh(button.data(), SInt32(button.size()), &name), 0);

    mainglobals.refreshinsertedscripts = 0;
    markhier(hierpart, name);
    EXPECT_EQ(interp().paths.prehiers[5].stale, 0) << "without the property the old script stays";

    mainglobals.refreshinsertedscripts = 1;
    markhier(hierpart, name);
    EXPECT_EQ(interp().paths.prehiers[5].stale, 1);
    checkusings();
    EXPECT_EQ(interp().paths.prehiers[5].stale, 0);
    EXPECT_EQ(slotname(interp().paths.prehiers[5]), button) << "the button still exists";

    // The button goes: the card's part list loses its first entry.
    Handle parts = mainglobals.curwind.cardspots;
    spot first = loadentry<spot>(parts, 0);
    Munger(parts, 0, nullptr, Size(sizeof(spot)), "", 0);
    markhier(hierpart, name);
    // Another button now stands first; the slot's name still names ID 5.
    checkusings();
    EXPECT_EQ(slotname(interp().paths.prehiers[5]), longid("card 2"))
        << "the gone button's slot dropped, the others moved up";
    EXPECT_EQ(interp().paths.prehiers[4].h.kind, hiernone);
    EXPECT_EQ(PtrAndHand(&first, parts, sizeof first), noErr);  // back, so the world closes as it was made
    DisposeHandle(name);
}

TEST_F(Usings, InsertAndRemoveCommands) {
    run("insert script of card 2 into front");
    run("insert the script in card 3 into editor back");
    EXPECT_EQ(slotname(interp().paths.prehiers[5]), longid("card 2"));
    EXPECT_EQ(slotname(interp().paths.editposthiers[3]), longid("card 3"));
    run("remove all scripts from editor back");
    EXPECT_EQ(interp().paths.editposthiers[3].h.kind, hiernone);
    const struct {
        const char* statement;
        SInt16 err;
    } errors[] = {
        {"insert script of card 2 to front", 114},
        {"remove script of card 2 into front", 46},
        {"insert script card 2 into front", 5},
        {"insert script of card 2 into side", 2},
        {"remove all scripts front", 46},
        {"insert script of card 9 into front", 51},
    };
    for (const auto& e : errors) EXPECT_EQ(run(e.statement), e.err) << e.statement;
}

// The player, headless, with refreshInsertedScripts on: a button whose script
// stands in the front scripts leaves the list on the pass of the event loop
// after it is deleted. Its card, background and window have names, which
// its long ID (the name of its slot) does not hold.
TEST(UsingsInThePlayer, ADeletedPartLeavesTheFrontScriptsOnTheNextPass) {
    testsupport::TempDir dir;
    prepareglobals(0, nullptr);
    projectbuilder::project p;
    projectbuilder::window w;
    w.id = 100;
    w.name = "Tools";
    w.backs = {{200, "A", "", {}}};
    w.cards = {{300, "Intro", "", 0, {{1, 5, "OK", "on hello\r  put \"heard by OK\"\rend hello\r"}}, {}}};
    p.windows = {w};
    ASSERT_EQ(projectbuilder::write(dir / "Inserted.vl45", p), noErr);
    releaseglobals();
    // Each typed line runs in an event of its own.
    std::ofstream(dir / "steps.txt") << "wait 5\ntype hello\nkey return\n"
                                        "type delete card button \"OK\"\nkey return\n"
                                        "type put the number of lines of the frontScripts\nkey return\n";
    const std::string out = testsupport::runcommand(
        "cd '" + dir.path().string() + "' && ASAN_OPTIONS=detect_leaks=0 timeout -k 10 120 '" +
        testsupport::playerprogram().string() +
        "' --headless --quit --messages --script steps.txt Inserted.vl45 'set the refreshInsertedScripts to true' "
        "'insert script of card button \"OK\" into front' 'show message box' 2>&1; echo \"exit $?\"");
    EXPECT_EQ(out, "heard by OK\n0\nexit 0\n");
}

} // namespace
