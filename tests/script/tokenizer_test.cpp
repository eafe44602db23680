/*
 * Checks how atomize() cuts script text into an array of atoms and links the parts of handlers and
 * of try and switch structures. A test passes text to run(), which copies it into a handle,
 * tokenizes it and returns the atoms; show() and tokens() turn these into forms that compare
 * easily with a table. The keyword table is built once for the suite, while the flags that
 * tokenizing sets in the interpreter are cleared before each test. The last tests call atomize()
 * directly to control the room, the memory and the handles it gets.
 */
#include "script/tokenizer.h"

#include "foundation/atom.h"
#include "foundation/tokens.h"
#include "platform/memory.h"
#include "script/context.h"
#include "script/hier.h"
#include "script/keywords.h"
#include "state/mainglobals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int tkput = 2148;
// Command flags are indexed from 2001 and function flags from 3001, so this token has index 0 in
// fundefined.
constexpr int tkabs = 3001;

class Tokenizer : public ::testing::Test {
protected:
    // The table must exist before the first atomize(), since the tests expect keywords to be told
    // from other words.
    static void SetUpTestSuite() { ASSERT_EQ(hashtokens(), 0); }
    // The handle is cleared after disposal so that code run after this suite does not find a dead
    // table.
    static void TearDownTestSuite() {
        DisposeHandle(mainglobals.tokenhash);
        mainglobals.tokenhash = Handle{};
    }
    // Tokenizing with a hier sets these flags, and they would outlast the test that caused them.
    // One test also calls this by hand between two runs.
    void SetUp() override {
        std::memset(interp().messages.comdefined, 0, sizeof interp().messages.comdefined);
        std::memset(interp().messages.fundefined, 0, sizeof interp().messages.fundefined);
        nullhandlerseen = false;
    }

    // Tokenizes the text as a stop handle (a return and a NUL appended
    // unless raw) into an array with room for 32 atoms.
    std::vector<atom> run(const std::string& text, hier* level = nullptr, bool raw = false,
                          OSErr expect = 0) {
        // The text is kept in the member because show() cuts the atoms' words out of it. The NUL
        // is added as a one-character string, since "\0" as a C string would append nothing.
        source_ = raw ? text : text + "\r" + std::string(1, '\0');
        HandleGuard stop;
        EXPECT_EQ(PtrToHand(source_.data(), stop.out(), static_cast<Size>(source_.size())), noErr);
        HandleGuard atoms(NewHandle(32 * sizeof(atom)));
        EXPECT_EQ(atomize(stop.get(), atoms.get(), level), expect);
        // atomize() trims the array to the atoms it wrote, so the handle's size gives their count.
        Size size = GetHandleSize(atoms.get());
        EXPECT_EQ(size % sizeof(atom), 0u);
        const atom* a = derefas<atom>(atoms.get());
        // The atoms are copied out here because the guards dispose of both handles on return.
        return std::vector<atom>(a, a + size / static_cast<Size>(sizeof(atom)));
    }

    // The atoms as the text they cover: ";" a line end, "$" the end of the
    // text, ">n" a link to atom n.
    std::string show(const std::vector<atom>& atoms) const {
        // Reads source_, so it only fits atoms of the latest run; call it before running another
        // text.
        std::string out;
        for (const atom& a : atoms) {
            if (!out.empty()) out += ' ';
            if (a.token == tkendofline) out += ';';
            else if (a.token == tkendoftext) out += '$';
            else out += source_.substr(static_cast<std::size_t>(a.offset), a.length);
            // A link of -1 means none; 0 would be a link to the first atom.
            if (a.link != -1) out += '>' + std::to_string(a.link);
        }
        return out;
    }

    static std::vector<int> tokens(const std::vector<atom>& atoms) {
        std::vector<int> out;
        for (const atom& a : atoms) out.push_back(a.token);
        return out;
    }

    std::string source_;
};

struct Case {
    const char* name;
    std::string text;
    std::string shown;
    // The tables mix names and numbers: 0 is tkendofline, 1 is tkendoftext and 4 is tkunknown. The
    // link tests leave this list empty and compare only the shown text.
    std::vector<int> tokens;
};

TEST_F(Tokenizer, LinesWordsNumbersStringsAndOperators) {
    // Line ends do not simply mirror returns. A "then" starting a line drops the line end before
    // it, an "else" inside a line gets one inserted, and a continuation mark swallows the rest of
    // its line with the return. Texts with a NUL inside give their length of 7 explicitly, as the
    // string would otherwise stop at the NUL.
    const Case cases[] = {
        {"comment after a statement", "put 1 into x -- the rest", "put 1 into x ; $",
         {tkput, tknumber, tkinto, tkunknown, tkendofline, tkendoftext}},
        {"only a comment", "-- nothing", "; $", {tkendofline, tkendoftext}},
        {"comment lines add no line end", "x\r-- one\r\r  -- two\rb", "x ; b ; $",
         {tkunknown, tkendofline, tkunknown, tkendofline, tkendoftext}},
        {"blank lines give one line end", "x\r\r\rb", "x ; b ; $", {4, 0, 4, 0, 1}},
        {"a line of spaces gives a second one", "x\r  \rb", "x ; ; b ; $", {4, 0, 0, 4, 0, 1}},
        {"then at the start of a line", "if x\rthen b", "if x then b ; $",
         {tkif, 4, tkthen, 4, 0, 1}},
        {"else inside a line", "if x then b else c", "if x then b ; else c ; $",
         {tkif, 4, tkthen, 4, 0, tkelse, 4, 0, 1}},
        {"else starting a line", "b\relse c", "b ; else c ; $", {4, 0, tkelse, 4, 0, 1}},
        {"continuation", "x \xC2 ignored\r+ 1", "x + 1 ; $", {4, tkplus, tknumber, 0, 1}},
        {"strings", "\"abc\" \"de", "\"abc\" \"de ; $", {tkstring, tkstring, 0, 1}},
        {"two-character operators", "<> < > && & <= >= >",
         "<> < > && & <= >= > ; $",
         {tknotequal, tklessthan, tkgreaterthan, tkcatspace, tkconcat, tklessequal, tkgreaterequal,
          tkgreaterthan, 0, 1}},
        {"one-character operators", "( ) , - ^ * / + = \xB2\xB3\xAD",
         "( ) , - ^ * / + = \xB2 \xB3 \xAD ; $",
         {tkleftparen, tkrightparen, tkcomma, tkminus, tkpower, tkmult, tkdivide, tkplus, tkequal,
          tklessequal, tkgreaterequal, tknotequal, 0, 1}},
        {"stray characters", ": colon ; # !", ": colon ; # ! ; $", {4, tkcolon, 4, 4, 4, 0, 1}},
        {"numbers and words", "1.2.3 x.y a_1 3x .5", "1.2.3 x.y a_1 3 x .5 ; $",
         {tknumber, 4, 4, tknumber, 4, tknumber, 0, 1}},
        {"accented letters are word characters", "caf\x8E \x8D" "ard", "caf\x8E \x8D" "ard ; $",
         {4, 4, 0, 1}},
        {"card window is the current window", "go to card window", "go to card window ; $",
         {2077, tkto, tkthis, tkwindow, 0, 1}},
        {"cd wd too", "cd wd", "cd wd ; $", {tkthis, tkwindow, 0, 1}},
        {"a NUL ends the text", std::string("x b\0c d", 7), "x b $", {4, 4, 1}},
        {"also inside a string", std::string("x \"b\0c\"", 7), "x \"b $", {4, tkstring, 1}},
        {"empty", "", "; $", {0, 1}},
    };
    for (const Case& c : cases) {
        std::vector<atom> atoms = run(c.text);
        EXPECT_EQ(show(atoms), c.shown) << c.name;
        EXPECT_EQ(tokens(atoms), c.tokens) << c.name;
    }
}

TEST_F(Tokenizer, AtomsStartClearedWithTheirPositions) {
    // The returns stand at 16 and 17 but make one atom, at 16, so the next word starts at 18. The
    // string's length of 5 includes its quotes. The last two atoms cover the return and the NUL
    // that run() appended.
    std::vector<atom> atoms = run("put \"abc\" into x\r\rx");
    struct Expect {
        int offset;
        int length;
    };
    const Expect expect[] = {{0, 3}, {4, 5}, {10, 4}, {15, 1}, {16, 1}, {18, 1}, {19, 1}, {20, 1}};
    ASSERT_EQ(atoms.size(), std::size(expect));
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        EXPECT_EQ(atoms[i].offset, expect[i].offset) << i;
        EXPECT_EQ(atoms[i].length, expect[i].length) << i;
        EXPECT_EQ(atoms[i].link, -1) << i;
        EXPECT_EQ(atoms[i].string, nullptr) << i;
        EXPECT_EQ(atoms[i].number, 0.0) << i;
    }
}

// Links run forward from the opener through each part to the "end". In the first case try is atom
// 3 and links to catch, atom 8, which links to the end, atom 11. In a structure left open the
// opener has no link and its first part points back to it. An opener at atom 0 gets no link, which
// is why the other texts begin with another word.
TEST_F(Tokenizer, TryAndSwitchStructuresLinkToTheirParts) {
    const Case cases[] = {
        {"try with catch", "on t\rtry\rput 1\rcatch e\rend try\rend t",
         "on t ; try>8 ; put 1 ; catch>11 e ; end try ; end t ; $", {}},
        {"try without catch", "on t\rtry\rput 1\rend try",
         "on t ; try>8 ; put 1 ; end try ; $", {}},
        {"nested try closes the innermost first",
         "on t\rtry\rcatch\rtry\rcatch\rend try\rend try",
         "on t ; try>5 ; catch>14 ; try>9 ; catch>11 ; end try ; end try ; $", {}},
        {"switch with cases", "x\rswitch y\rcase 1\rcase 2\rend switch",
         "x ; switch>5 y ; case>8 1 ; case>11 2 ; end switch ; $", {}},
        {"switch inside try", "x\rtry\rswitch\rcase 1\rend switch\rcatch\rend try",
         "x ; try>12 ; switch>6 ; case>9 1 ; end switch ; catch>14 ; end try ; $", {}},
        {"exit try and exit switch change nothing", "x\rtry\rexit try\rend try",
         "x ; try>7 ; exit try ; end try ; $", {}},
        {"end without an open structure", "x\rend try\rend switch", "x ; end try ; end switch ; $", {}},
        {"switch left open", "x\rswitch\rcase 1\rcase 2",
         "x ; switch ; case>2 1 ; case 2 ; $", {}},
        {"try left open", "x\rtry\rcatch", "x ; try ; catch>2 ; $", {}},
        {"the first atom is never chained", "try\rcatch\rend try", "try ; catch>4 ; end try ; $", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(show(run(c.text)), c.shown) << c.name;
}

TEST_F(Tokenizer, HandlersAreChainedOnlyWithAHier) {
    // Besides real handlers, the script holds an "on" in the middle of a line and an "on" followed
    // by a number; neither may enter the chain.
    const std::string script =
        "\r\ron mouseUp\rput on x\rend mouseUp\rfunction abs n\rend abs\r"
        "on myMessage\rend myMessage\rfunction f\r on 3\r";
    hier level{};
    // -1 marks an empty chain. The zeros from the initializer would name atom 0.
    level.firston = level.firstfunc = -1;
    std::vector<atom> atoms = run(script, &level);
    EXPECT_EQ(show(atoms), "; on mouseUp>19 ; put on x ; end mouseUp ; function abs>25 n ; end abs ; "
                           "on myMessage ; end myMessage ; function f ; on 3 ; $");
    // Chains run between name atoms, not between the words "on" or "function": mouseUp is atom 2
    // and links to myMessage, atom 19, while abs is atom 12 and links to f, atom 25.
    EXPECT_EQ(level.firston, 2);
    EXPECT_EQ(level.firstfunc, 12);
    // 2110 is the token of mouseUp, which puts its flag at index 109.
    EXPECT_EQ(interp().messages.comdefined[2110 - 2001], 1);
    EXPECT_EQ(interp().messages.fundefined[tkabs - 3001], 1);
    // Summing both tables shows that no other flag was set: myMessage and f are chained but are no
    // keywords, so they raise none.
    int flagged = 0;
    for (std::uint8_t f : interp().messages.comdefined) flagged += f;
    for (std::uint8_t f : interp().messages.fundefined) flagged += f;
    EXPECT_EQ(flagged, 2);

    // Without a hier nothing is chained and no flag is set.
    SetUp();
    EXPECT_EQ(show(run(script)), "; on mouseUp ; put on x ; end mouseUp ; function abs n ; end abs ; "
                                 "on myMessage ; end myMessage ; function f ; on 3 ; $");
    EXPECT_EQ(interp().messages.comdefined[2110 - 2001], 0);
}

// Handlers of the messages the event loop sends on null events (idle,
// mouseWithin) are noted, in any case; other names, functions, uses of the
// names and scripts tokenized without a hier are not.
TEST_F(Tokenizer, HandlersOfNullEventMessagesAreNoted) {
    // "idler" and "idl" guard against matching on a prefix, in either direction.
    const struct {
        const char* script;
        bool withhier, noted;
    } cases[] = {
        {"on idle\rend idle", true, true},
        {"on IDLE\rend IDLE", true, true},
        {"on mouseWithin\rend mouseWithin", true, true},
        {"on idle\rend idle", false, false},
        {"on idler\rend idler", true, false},
        {"on idl\rend idl", true, false},
        {"function idle\rend idle", true, false},
        {"on mouseUp\r  send idle to me\r  put mouseWithin into x\rend mouseUp", true, false},
    };
    for (const auto& c : cases) {
        // The flag is cleared for each case, or one noted handler would make the later cases look
        // noted too.
        nullhandlerseen = false;
        hier level{};
        level.firston = level.firstfunc = -1;
        run(c.script, c.withhier ? &level : nullptr);
        EXPECT_EQ(nullhandlerseen, c.noted) << c.script;
    }
    // Leaves the flag clear for tests outside this fixture, which do not go through its SetUp().
    nullhandlerseen = false;
}

TEST_F(Tokenizer, AtomsLongerThanTheirLengthFieldCoverAsMuchAsItHolds) {
    // Wrapped, the length would cover only the first 4466 characters.
    std::vector<atom> atoms = run("\"" + std::string(70000, 'x') + "\" y");
    ASSERT_EQ(atoms.size(), 4u);
    EXPECT_EQ(atoms[0].token, tkstring);
    EXPECT_EQ(atoms[0].length, 65535);
    EXPECT_EQ(atoms[1].offset, 70003);
    EXPECT_EQ(atoms[1].length, 1);
}

// Each of the 1500 lines gives three atoms (put, x and a line end) and the end of the text one
// more, 4501 in all. The extra return adds none, because it only follows another return.
TEST_F(Tokenizer, ArraysGrowFromAnyRoomAndEndTrimmed) {
    std::string text;
    for (int i = 0; i < 1500; ++i) text += "put x\r";
    // Rooms are in bytes: none at all, too little for one atom, and larger ones. The final size
    // must be the same whatever the start.
    for (Size room : {0, 1, 32 * 32, 5000 * 32}) {
        source_ = text + "\r" + std::string(1, '\0');
        HandleGuard stop;
        ASSERT_EQ(PtrToHand(source_.data(), stop.out(), static_cast<Size>(source_.size())), noErr);
        HandleGuard atoms(NewHandle(room));
        ASSERT_EQ(atomize(stop.get(), atoms.get(), nullptr), 0);
        ASSERT_EQ(GetHandleSize(atoms.get()), static_cast<Size>(4501 * sizeof(atom))) << room;
        const atom* a = derefas<atom>(atoms.get());
        EXPECT_EQ(a[4499].token, tkendofline);
        EXPECT_EQ(a[4500].token, tkendoftext);
    }
}

TEST_F(Tokenizer, WhenTheArrayCannotGrowTheAnswerIs37AndTheAtomsStillEnd) {
    std::string text;
    // 3000 words need 3002 atoms, far beyond the 32 there is room for.
    for (int i = 0; i < 3000; ++i) text += "x ";
    source_ = text + "\r" + std::string(1, '\0');
    HandleGuard stop;
    ASSERT_EQ(PtrToHand(source_.data(), stop.out(), static_cast<Size>(source_.size())), noErr);
    HandleGuard atoms(NewHandle(32 * sizeof(atom)));
    // Room for one step of growth, not for a second.
    SetMemoryLimitForTesting(MemoryInUse() + 1100 * sizeof(atom));
    OSErr status = atomize(stop.get(), atoms.get(), nullptr);
    // Lifted before any check, because a failing ASSERT leaves the test at once and would keep the
    // limit on for the tests that follow.
    SetMemoryLimitForTesting(0);
    EXPECT_EQ(status, 37);
    Size count = GetHandleSize(atoms.get()) / static_cast<Size>(sizeof(atom));
    // The array keeps the one growth step that succeeded.
    ASSERT_EQ(count, 32 + atomgrowth);
    const atom* a = derefas<atom>(atoms.get());
    // Even a cut-off array closes with tkendoftext in its last slot, so a reader that runs to that
    // atom still stops inside the array.
    EXPECT_EQ(a[count - 1].token, tkendoftext);
    EXPECT_EQ(a[count - 2].token, tkunknown);
}

TEST_F(Tokenizer, TextsThatAreNoStopHandlesAreReadOnlyToTheirEnd) {
    const Case cases[] = {
        {"word at the end", "put x", "put x $", {tkput, 4, 1}},
        {"open string", "x \"abc", "x \"abc $", {4, tkstring, 1}},
        {"comment", "x -- abc", "x $", {4, 1}},
        {"continuation", "x \xC2 abc", "x $", {4, 1}},
        {"operator", "x <", "x < $", {4, tklessthan, 1}},
        {"nothing", "", "$", {1}},
    };
    for (const Case& c : cases) {
        // Raw text has neither return nor NUL, so only the handle's size can stop the scan. With
        // no return at the end there is no line end before the end of the text either.
        std::vector<atom> atoms = run(c.text, nullptr, true);
        EXPECT_EQ(show(atoms), c.shown) << c.name;
        EXPECT_EQ(tokens(atoms), c.tokens) << c.name;
    }
}

TEST_F(Tokenizer, NullHandlesAreRefused) {
    HandleGuard atoms(NewHandle(0));
    HandleGuard text(NewHandle(0));
    // One handle is null in each call and the other valid, so each check is tested by itself. An
    // empty text handle is no error; the test above tokenizes one.
    EXPECT_EQ(atomize(Handle{}, atoms.get(), nullptr), 1);
    EXPECT_EQ(atomize(text.get(), Handle{}, nullptr), 1);
}

} // namespace
