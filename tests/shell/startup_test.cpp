/*
 * Checks start-up from the clearing of the global record to the first project window. The Shell
 * tests run it in part or up to the wait for a window, then read mainglobals and the platform
 * state it leaves. The Settings tests need no desktop: they pass raw bytes to readsettings and
 * compare the words. The Launch tests make the record with arguments, open a window and then run
 * the arguments as statements. Much of the state is global, so listeners and logs that point at a
 * test's locals are taken off before the test ends.
 */
#include "appshell/startup.h"

#include "platform/icons.h"
#include "platform/input.h"
#include "platform/network.h"
#include "platform/navigation.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/scriptmanager.h"
#include "platform/windows.h"
#include "render/controlmenus.h"
#include "script/scripterrors.h"
#include "state/mainglobals.h"
#include "shell/messagebox.h"
#include "shell/offscreen.h"
#include "storage/objects_standin.h"
#include "tests/shell/shellfixture.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace {

using shelltest::Shell;

TEST_F(Shell, StartUpRunsInTheDocumentedOrder) {
    std::vector<std::string> log;
    setstartuplog(&log);
    int started = start();
    // Taken off before the ASSERT, which may leave the test at once and would leave start-up a
    // pointer to a dead log.
    setstartuplog(nullptr);
    ASSERT_EQ(started, 1);
    const std::vector<std::string> documented = {
        "clear",       // the global record cleared
        "stack",       // the interpreter's stack budget
        "exprstack",   // the expression evaluator's stack
        "environ",     // the system version
        "initcarbonprocs",
        "initglobs",
        "initface",    // the target-name buffer
        "version",     // systems the player refuses
        "initmes",     // the message box
        "scrap",       // the clipboard
        "quicktime",
        "probe",       // the memory probe
        "offscreen",   // the offscreen buffer at screen depth
        "handlers",    // the platform event handlers
        "front",       // the front-process state
        "finderfile",  // a standalone build's start project
    };
    // Comparing whole vectors catches a missing, extra or repeated step as well as a wrong order.
    EXPECT_EQ(log, documented);
    // What start-up leaves for the rest of the player.
    EXPECT_NE(mainglobals.msgwind, WindowRef());
    EXPECT_FALSE(IsWindowVisible(mainglobals.msgwind));
    EXPECT_EQ(GetWindowKind(mainglobals.msgwind), 118);
    EXPECT_EQ(GetOffScreenDepth(), 32);
    EXPECT_EQ(mainglobals.sysversion, 0x1060);
    EXPECT_EQ(mainglobals.windcount, 0);
}

TEST_F(Shell, StartUpDefaults) {
    prepare();
    const mainglobalsrec& g = mainglobals;
    EXPECT_EQ(SInt32(g.progressticks), 3);
    EXPECT_EQ(g.tabsize, 36);
    EXPECT_EQ(UInt32(g.fgsleep), 2u);
    EXPECT_EQ(UInt32(g.bgsleep), 50u);
    EXPECT_EQ(g.allowlaunchargs, 1);
    EXPECT_EQ(g.startup, 1);
    EXPECT_EQ(g.fieldidx, -1);
    EXPECT_EQ(g.dontlimitwds, 1);     // settings word 12 is 0
    EXPECT_EQ(g.statflag1782, 1);     // word 14 is 256
    EXPECT_EQ(UInt32(g.creator), kPlayerCreator);
    EXPECT_TRUE(g.growlimit.top == 20 && g.growlimit.left == 20);
    EXPECT_GE(UInt32(g.stacklimit), 262144u);
    EXPECT_EQ(shelltest::text(g.filetype), "ttxtTEXT");
    EXPECT_EQ(shelltest::text(g.numberformat), "0.######");
    const statrec* s = derefas<statrec>(g.stat);
    ASSERT_TRUE(s);
    // Compares the raw bytes of the whole record, so a change to any settings word shows here.
    EXPECT_EQ(std::memcmp(s, &kStatDefaults, sizeof(statrec)), 0);
}

// The leftovers of initglobs that only the platform can give: the generic
// document icon, the number parts of the tokenizer resource and the
// networking context.
TEST_F(Shell, StartUpKeepsTheSystemsIconTablesAndNetwork) {
    prepare();
    const mainglobalsrec& g = mainglobals;
    IconRef docicon = g.docicon;
    ASSERT_TRUE(IsValidIconRef(docicon));
    // The control-icon lookup skips the generic document for another code,
    // and gives it for the generic document's own code.
    EXPECT_FALSE(controliconref(SInt32(FOUR_CHAR_CODE("zq!7"))));
    // The lookup's result is released below although it equals g.docicon, so the lookup has to
    // hand out a reference of its own; otherwise the release would take away the record's.
    IconRef docu = controliconref(SInt32(kGenericDocumentIcon));
    EXPECT_EQ(docu, docicon);
    if (docu) ReleaseIconRef(docu);
    IconRef folder = controliconref(SInt32(FOUR_CHAR_CODE("fldr")));
    EXPECT_TRUE(IsValidIconRef(folder));
    if (folder) ReleaseIconRef(folder);

    // The number parts, big-endian 16-bit characters after a version word,
    // of the test runs' en_US.
    auto word = [&](int i) { return UInt16(g.intltables[2 * i] << 8 | g.intltables[2 * i + 1]); };
    // Each index counts 16-bit words, not bytes: '%' at index 7 is read from bytes 14 and 15, high
    // byte first.
    const struct {
        int index;
        char c;
    } parts[] = {{7, '%'}, {8, '+'}, {9, '-'}, {10, ','}, {13, '.'}, {14, 'E'}, {12, '\\'}};
    EXPECT_EQ(word(0), 1);
    for (auto p : parts) EXPECT_EQ(word(p.index), UInt8(p.c)) << p.index;
    EXPECT_EQ(g.intlword2618, SInt16('E'));

    ASSERT_NE(g.otcontext, nullptr);
    const auto* net = static_cast<const velnetwork::Context*>(g.otcontext);
    EXPECT_TRUE(net->ipv4 || net->ipv6);
}

TEST_F(Shell, StartUpSavesAndClearsTheFontForceSetting) {
    // Set to 1 first, so that the saved value and the cleared one differ and a start-up that did
    // neither would fail.
    ASSERT_EQ(SetScriptManagerVariable(smFontForce, 1), noErr);
    prepare();
    EXPECT_EQ(mainglobals.savedfontforce, 1);
    EXPECT_EQ(GetScriptManagerVariable(smFontForce), 0);
    (void)SetScriptManagerVariable(smFontForce, 0);
}

TEST_F(Shell, ExternalCodeFindsTheGlobalRecordThroughGlbl) {
    prepare();
    ASSERT_TRUE(mainglobals.glblres);
    ASSERT_EQ(GetHandleSize(mainglobals.glblres), Size(sizeof(glbldata)));
    mainglobalsrec* first = nullptr;
    // The handle's first bytes hold the address of the global record itself, not a copy of its
    // contents.
    std::memcpy(&first, deref(mainglobals.glblres), sizeof first);
    EXPECT_EQ(first, &mainglobals);
}

// The settings record by the size of its resource and the bundle key.
TEST(Settings, FormsOfTheResource) {
    // 36 bytes make 18 words and 22 bytes make 11, the two resource sizes whose words are used.
    std::vector<UInt8> full(36), shortform(22);
    // Only the low byte of each big-endian word is set, so word i reads as 100 + i, such as 103
    // for word 3.
    for (int i = 0; i < 18; ++i) full[2 * i + 1] = UInt8(100 + i);
    for (int i = 0; i < 11; ++i) shortform[2 * i + 1] = UInt8(100 + i);
    // Left at 115, word 15 would be clamped to 16; 12 comes through unchanged.
    full[31] = 12;  // word 15 in range
    struct Case {
        const char* name;
        const std::vector<UInt8>* bytes;
        Size size;
        std::optional<std::string> standalone;
        std::array<SInt16, 18> words;
    };
    const std::optional<std::string> none;
    // The short form fills words 0 to 10 and takes the rest from the defaults, while 30 bytes
    // match neither size and give defaults throughout. The bundle key then decides word 0: exactly
    // "Yes" gives 256, and "yes" turns the stored 100 into 0.
    const Case cases[] = {
        {"full", &full, 36, none,
         {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 12, 116, 117}},
        {"short", &shortform, 22, none, {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 0, 0, 0, 256, 9, 0, 0}},
        {"absent", nullptr, 0, none, {0, 0, 4, 9, 2, 4, 3, 22, 0, 0, 0, 0, 0, 0, 256, 9, 0, 0}},
        {"other size", &full, 30, none, {0, 0, 4, 9, 2, 4, 3, 22, 0, 0, 0, 0, 0, 0, 256, 9, 0, 0}},
        {"standalone", nullptr, 0, std::string("Yes"), {256, 0, 4, 9, 2, 4, 3, 22, 0, 0, 0, 0, 0, 0, 256, 9, 0, 0}},
        {"lower case", &shortform, 22, std::string("yes"),
         {0, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 0, 0, 0, 256, 9, 0, 0}},
        {"longer", nullptr, 0, std::string("Yess"), {0, 0, 4, 9, 2, 4, 3, 22, 0, 0, 0, 0, 0, 0, 256, 9, 0, 0}},
    };
    for (const Case& c : cases) {
        statrec s = readsettings(c.bytes ? c.bytes->data() : nullptr, c.size, c.standalone);
        for (int i = 0; i < 18; ++i) EXPECT_EQ(s.word[i], c.words[std::size_t(i)]) << c.name << " word " << i;
    }
}

TEST(Settings, WordFifteenIsClampedIntoNineToSixteen) {
    // The word is signed: -2 is stored as the bytes FF FE and must read as 9, where an unsigned
    // reading would give 65534 and clamp to 16.
    for (auto [stored, read] : {std::pair{3, 9}, {40, 16}, {9, 9}, {16, 16}, {-2, 9}}) {
        std::vector<UInt8> bytes(36);
        bytes[30] = UInt8(UInt16(stored) >> 8);
        bytes[31] = UInt8(stored);
        EXPECT_EQ(readsettings(bytes.data(), 36, std::nullopt).word[statWord15], read) << stored;
    }
}

class Launch : public Shell {
protected:
    // Start-up with the arguments, a window open, the arguments run.
    void run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "velmoraplayer");
        args_ = std::move(arguments);
        // Pointers are taken only once args_ is complete, since a later insertion could move the
        // strings and leave argv_ dangling.
        for (auto& a : args_) argv_.push_back(a.data());
        argv_.push_back(nullptr);
        prepareglobals(int(args_.size()), argv_.data());
        openwindow();
        (void)runlaunchargs();
    }
    // Members rather than locals of run, so the strings outlive the call and stay valid until the
    // fixture is destroyed.
    std::vector<std::string> args_;
    std::vector<char*> argv_;
};

TEST_F(Launch, ArgumentsRunInOrderUntilOneFails) {
    std::vector<std::string> shown;
    setmessagelistener([&](std::string_view line, bool) { shown.emplace_back(line); });
    // Clears the error first, so that the non-zero lastreportederror at the end comes from this
    // run.
    doerror(0);
    run({"-psn_0_4711", "put \"a\"", "", "put \"b\"", "-psn_0_1", "put \"c\""});
    setmessagelistener({});
    // The first process-serial argument and the empty one are skipped; a later
    // "-psn_" argument is a statement, fails, and stops the rest.
    EXPECT_EQ(shown, (std::vector<std::string>{"a", "b"}));
    EXPECT_NE(lastreportederror(), 0);
}

TEST_F(Launch, NothingRunsWhenLaunchArgumentsAreNotAllowed) {
    args_ = {"velmoraplayer", "put 1 into msg"};
    for (auto& a : args_) argv_.push_back(a.data());
    argv_.push_back(nullptr);
    // The steps of run are written out here because the flag has to change between making the
    // record and running the arguments.
    prepareglobals(2, argv_.data());
    openwindow();
    // Must follow prepareglobals, which sets this flag to 1.
    mainglobals.allowlaunchargs = 0;
    (void)runlaunchargs();
    EXPECT_EQ(shelltest::text(mainglobals.msgtext), "");
}

TEST_F(Shell, TheFirstWindowComesFromTheOpenDocumentsRequest) {
    ASSERT_EQ(start(), 1);
    testsupport::TempDir dir;
    shelltest::writeproject(dir / "Demo.vl45");
    // The request is queued before the wait, so waitforfirstwindow finds a project to open and
    // needs no chooser.
    velinput::openfiles({(dir / "Demo.vl45").string()});
    waitforfirstwindow();
    ASSERT_EQ(mainglobals.windcount, 1);
    WindowRef window = mainglobals.curwind.window;
    ASSERT_TRUE(IsValidWindowPtr(window));
    EXPECT_TRUE(IsWindowVisible(window));
    Str255 title;
    GetWTitle(window, title);
    // title[0] is the length byte and the characters start at title + 1, with no closing zero to
    // rely on.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "Demo");
    EXPECT_EQ(mainglobals.inloop, 0);
    // Closes the project while its file still exists; dir removes the folder when the test
    // returns.
    shelltest::closeprojects();
}

TEST_F(Shell, WithNoFileTheProjectChooserAsks) {
    ASSERT_EQ(start(), 1);
    testsupport::TempDir dir;
    shelltest::writeproject(dir / "Demo.vl45");
    NavResetForTesting();
    // The answer has to be waiting before waitforfirstwindow, since nobody is there to answer the
    // chooser once it asks.
    NavQueueAnswerForTesting((dir / "Demo.vl45").string());
    waitforfirstwindow();
    ASSERT_EQ(mainglobals.windcount, 1);
    // Exactly one question: the chooser was used, and it did not ask again after the queued
    // answer.
    ASSERT_EQ(velnav::asked().size(), 1u);
    EXPECT_EQ(velnav::asked()[0].message, "Where is the project?");
    EXPECT_EQ(velnav::asked()[0].kind, "getfile");
    shelltest::closeprojects();
    NavResetForTesting();
}

} // namespace
