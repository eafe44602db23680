// External commands and functions stored in a project: listing, loading on
// first use, the parameter block, answers, passing, errors, consent and the
// requests they make.
#include "externals/externalservices.h"
#include "externals/xcall.h"
#include "externals/xlookup.h"
#include "externals/xmodules.h"
#include "tests/card/cardworld.h"

#include <fstream>
#include <iterator>

namespace {

using cardtest::CardWorld;
namespace pb = projectbuilder;

constexpr OSType xcmdtype4 = FOUR_CHAR_CODE("XCmd");
constexpr OSType xfcntype4 = FOUR_CHAR_CODE("XFcn");

// Reads the whole file in binary mode. A file that cannot be opened gives an empty vector and no
// error, so openwithtest checks for that before it stores anything.
std::vector<UInt8> externalbytes() {
    std::ifstream in(VELMORA_TESTEXTERNAL, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes s as a Pascal string: the length in the first byte, then the characters, with no NUL
// after them. The length has a single byte and Str255 has room for 255 characters, so s must not
// be longer.
void pstr(const std::string& s, StringPtr out) {
    out[0] = UInt8(s.size());
    std::memcpy(out + 1, s.data(), s.size());
}

struct resource {
    OSType type;
    std::string name;
    std::vector<UInt8> bytes;
};

// Handlers go into the projects when openwith writes them, so a test adds its own before it calls
// openwith or openwithtest, and runs statements after that.
class Externals : public CardWorld {
protected:
    void SetUp() override {
        CardWorld::SetUp();
        setexternalconsent(xconsent::grant);
        // "fn" runs its argument as source text and leaves the value in the global r. "byref"
        // appends the variable's length, so that an invisible extra character would show.
        addhandler("One", "on fn expr\r  global r\r  do \"put\" && expr && \"into r\"\rend fn\r"
                          "on byref\r  global r\r  put \"before\" into v\r  get xtest(\"ref\", @v)\r"
                          "  put v & \"/\" & length(v) into r\rend byref\r");
    }
    void TearDown() override {
        CardWorld::TearDown();
        // Code queued while a call was running outlives its project, so the queue is emptied here.
        // The consent setting lies outside the fixture and is put back for the next test.
        killcondemnedaways();
        setexternalconsent(xconsent::ask);
    }

    // Writes the projects, adds the resources to Tour and opens it.
    void openwith(const std::vector<resource>& resources) {
        write();
        starfile* sf = pb::openproject(tourpath());
        ASSERT_TRUE(sf);
        for (const resource& r : resources) {
            Handle data;
            ASSERT_EQ(PtrToHand(r.bytes.data(), &data, Size(r.bytes.size())), noErr);
            Str255 name;
            pstr(r.name, name);
            EXPECT_GE(addres(r.type, name, data, sf), 100u) << r.name;
            DisposeHandle(data);
        }
        // The project is closed here before open reads the same path, so the resources are added
        // to the file and not to a project in use.
        ASSERT_EQ(closevir(sf), noErr);
        ASSERT_EQ(open(tourpath()), 0);
    }

    void openwithtest() {
        const auto code = externalbytes();
        ASSERT_FALSE(code.empty());
        openwith({{xcmdtype4, "xtest", code}, {xfcntype4, "xtest", code}});
    }

    // The value of a function expression, through the card's "fn" handler.
    std::string value(const std::string& expr, OSErr* err = nullptr) {
        std::string quoted;
        // The expression travels inside a script string literal, which cannot hold a quote, so
        // each one is spliced in: length("abc") is sent as fn "length(" & quote & "abc" & quote &
        // ")".
        for (char c : expr) quoted += c == '"' ? std::string("\" & quote & \"") : std::string(1, c);
        const OSErr e = run("fn \"" + quoted + "\"");
        if (err) *err = e;
        // r is not cleared beforehand, so after a failed run this can be the value of an earlier
        // call; pass err to tell them apart.
        return global("r");
    }
};

TEST_F(Externals, ListsOnlyExternalResourcesAndLoadsOnFirstCall) {
    const auto code = externalbytes();
    openwith({{FOUR_CHAR_CODE("snd "), "noise", {1, 2, 3}}, {xcmdtype4, "xtest", code}, {xfcntype4, "xtest", code}});
    xlist* list = xlistof(mainglobals.curwind.proj);
    ASSERT_TRUE(list);
    // Three resources were added, but the sound is not listed.
    ASSERT_EQ(list->entries.size(), 2u);
    EXPECT_EQ(list->entries[0].kind, xkindcommand);
    EXPECT_EQ(list->entries[0].klass, xclasscommand);
    EXPECT_EQ(list->entries[1].kind, xkindfunction);
    EXPECT_EQ(list->entries[1].klass, xclassfunction);
    for (const xentry& e : list->entries) EXPECT_EQ(e.code, nullptr);
    ASSERT_EQ(run("xtest 1"), 0);
    // Loading is per entry: the command ran and has code, while the function of the same name
    // still has none.
    EXPECT_NE(list->entries[0].code, nullptr);
    EXPECT_EQ(list->entries[1].code, nullptr);
}

TEST_F(Externals, CodeInAFatContainerRunsItsSlice) {
    const auto code = externalbytes();
    std::vector<UInt8> wrapped(4096, 0);
    // Stores v with its highest byte first, as the fat header needs: 4096 becomes 00 00 10 00.
    auto be32 = [&](std::size_t at, UInt32 v) {
        for (int i = 0; i < 4; ++i) wrapped[at + std::size_t(i)] = UInt8(v >> (24 - 8 * i));
    };
    be32(0, 0xcafebabe);
    be32(4, 1);
    be32(8, velcodeload::fatcputype());
    // The slice starts right after the 4096 bytes of header and padding, which agrees with the
    // alignment below, given as a power of two: 2^12 is 4096.
    be32(16, 4096);
    be32(20, UInt32(code.size()));
    be32(24, 12);
    wrapped.insert(wrapped.end(), code.begin(), code.end());
    openwith({{xfcntype4, "fatx", wrapped}});
    EXPECT_EQ(value("fatx(1)"), "01:1");
}

TEST_F(Externals, CommandArgumentsAndAnswers) {
    openwithtest();
    // The answer is the argument count in two digits, a colon, and the evaluated arguments joined
    // by bars. Arguments past the sixteenth are dropped.
    const struct {
        const char* statement;
        const char* result;
    } cases[] = {
        {"xtest 1+1, \"a\"", "02:2|a"},
        {"xtest 1 2", "02:1|2"},
        {"xtest", "00:"},
        {"xtest 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17", "16:1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16"},
        {"xtest \"none\"", ""},
    };
    for (const auto& c : cases) {
        // A leftover result is planted before each call; without it, the empty answer to "none"
        // would not prove that the call clears the result.
        Str255 stale;
        pstr("stale", stale);
        ASSERT_EQ(stringtohand(stale, mainglobals.result), 0);
        EXPECT_EQ(run(c.statement), 0) << c.statement;
        EXPECT_EQ(result(), c.result) << c.statement;
    }
}

TEST_F(Externals, FunctionArgumentsAnswersAndReferences) {
    addhandler("One", "function counted\r  global calls\r  add 1 to calls\r  return calls\rend counted\r");
    openwithtest();
    EXPECT_EQ(value("xtest(1+1, \"a\")"), "02:2|a");
    EXPECT_EQ(value("xtest(\"none\")"), "");
    // The seventeenth argument is never evaluated.
    EXPECT_EQ(value("xtest(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,counted(),counted())"),
              "16:1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|1");
    // The sixteenth argument is the first counted(), which gave the final 1 above; evaluating the
    // other would have made this 2.
    EXPECT_EQ(global("calls"), "1");
    // A variable passed with @ is changed in place and keeps no NUL.
    ASSERT_EQ(run("byref"), 0);
    // "changed" has 7 characters; a kept NUL would make the length 8.
    EXPECT_EQ(global("r"), "changed/7");
}

TEST_F(Externals, PassingAndErrors) {
    // A function external named like a built-in passes to it.
    const auto code = externalbytes();
    openwith({{xfcntype4, "length", code}, {xcmdtype4, "xtest", code}});
    // The built-in counts the four letters of "pass". In the next call the external answers
    // itself, where the built-in would give 3.
    EXPECT_EQ(value("length(\"pass\")"), "4");
    EXPECT_EQ(value("length(\"abc\")"), "01:abc");
    const struct {
        const char* statement;
        OSErr error;
    } cases[] = {
        {"xtest \"error\", 7", 7},
        {"xtest \"errorinfo\", 9", 9},
        {"xtest \"error\", 0", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(run(c.statement), c.error) << c.statement;
}

TEST_F(Externals, RefusedConsentRunsTheBuiltIns) {
    setexternalconsent(xconsent::refuse);
    const auto code = externalbytes();
    openwith({{xfcntype4, "length", code}});
    EXPECT_EQ(value("length(\"abc\")"), "3");
    // The entry is still listed after the refusal, but its code was never loaded.
    EXPECT_EQ(xlistof(mainglobals.curwind.proj)->entries[0].code, nullptr);
}

TEST_F(Externals, ScriptRequestsRunInTheCallersContext) {
    addhandler("One", "on hello who\r  global said\r  put who into said\rend hello\r"
                      "on broken\r  put 1 into\rend broken\r");
    openwithtest();
    // "eval" answers with the value or "failed"; "send" and "message" answer 0 when the script ran
    // and 1 when it did not.
    const struct {
        const char* expression;
        const char* value;
    } cases[] = {
        {"xtest(\"eval\", \"3*4\")", "12"},
        {"xtest(\"eval\", \"xtest(5)\")", "01:5"},  // a nested call keeps the outer block
        {"xtest(\"eval\", \"(\")", "failed"},
        {"xtest(\"send\", \"put 5 into g\")", "0"},
        {"xtest(\"send\", \"nosuchcommand\")", "1"},
        {"xtest(\"setglobal\", \"shared\", \"seven\") & xtest(\"global\", \"shared\")", "seven"},
        {"xtest(\"global\", \"nosuchglobal\")", ""},
        {"xtest(\"message\", \"hello there\")", "0"},
        {"xtest(\"message\", \"nobodyhandlesthis\")", "1"},  // no handler and no command of that name
        {"xtest(\"message\", \"broken\")", "1"},
    };
    for (const auto& c : cases) EXPECT_EQ(value(c.expression), c.value) << c.expression;
    EXPECT_EQ(global("shared"), "seven");
    EXPECT_EQ(global("said"), "there");
}

TEST_F(Externals, UnloadingWaitsWhileAnExternalRuns) {
    openwithtest();
    ASSERT_EQ(run("xtest 1"), 0);
    xlist* list = xlistof(mainglobals.curwind.proj);
    ASSERT_TRUE(list && list->entries[0].code);
    // Copied because releaseall closes the project that the list belongs to, and the entry is
    // needed again afterwards.
    const xentry loaded = list->entries[0];
    // Closing the project inside a call queues the loaded code.
    ++mainglobals.inexternal;
    // The raised count stands for a call in progress, so the code is queued instead of unloaded at
    // once.
    releaseall();
    --mainglobals.inexternal;
    ASSERT_TRUE(mainglobals.condemned);
    // Room for one entry: the function was never called, so it had no code to queue.
    EXPECT_EQ(GetHandleSize(mainglobals.condemned), Size(sizeof(xentry)));
    EXPECT_EQ(condemnaway(loaded), noErr);  // queued once
    EXPECT_EQ(GetHandleSize(mainglobals.condemned), Size(sizeof(xentry)));
    killcondemnedaways();
    EXPECT_FALSE(mainglobals.condemned);
    EXPECT_EQ(loadedexternals, 0);
}

} // namespace
