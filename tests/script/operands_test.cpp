// The shared readers of a statement's words: where a statement ends, how a
// word compares with a keyword, and an operand read as text, a name, a
// number, a list of items or a result text.
#include "foundation/errors.h"
#include "script/operands.h"
#include "tests/objects/world.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Operands, StatementEndsAtLineOrTextEnd) {
    const struct {
        int token;
        bool end;
    } cases[] = {{tkendofline, true}, {tkendoftext, true}, {tkcomma, false}, {tkto, false}, {tkthe, false}};
    for (const auto& c : cases) EXPECT_EQ(atend(c.token), c.end) << c.token;
}

// Words compare as the tokenizer compares them: A-Z fold to a-z, every other
// byte (accented letters among them) stands for itself.
TEST(Operands, WordsCompareAsTheTokenizerDoes) {
    const struct {
        const char* have;
        const char* want;
        bool same;
    } cases[] = {
        {"modal", "modal", true},
        {"MODAL", "modal", true},
        {"MoDaL", "MODAL", true},
        {"modals", "modal", false},
        {"moda", "modal", false},
        {"", "", true},
        {"", "none", false},
        {"\x8E", "\x83", false},  // é is not É: the tokenizer folds only A-Z
        {"\x8E", "\x8E", true},
        {"[", "{", false},         // bytes 32 apart that are no letters
        {"@", "`", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sameword(c.have, c.want), c.same) << c.have << " / " << c.want;
        Str255 p{};
        p[0] = UInt8(std::strlen(c.have));
        std::memcpy(p + 1, c.have, p[0]);
        EXPECT_EQ(sameword(p, c.want), c.same) << "counted " << c.have << " / " << c.want;
    }
}

class OperandReaders : public ObjectWorld {
protected:
    using textreader = SInt16 (*)(hier*, atom*, const UInt8*, Handle, SInt32*, std::string*);

    // The reader's text of the words, or "error N"; *used the atoms it took.
    static std::string read(textreader reader, const std::string& words, SInt32* used = nullptr) {
        Words w(words);
        Handle vars = NewHandle(0);
        std::string out;
        SInt32 took = 0;
        const SInt16 err = reader(nullptr, w.atoms(), w.text(), vars, &took, &out);
        dumpvars(vars);
        if (used) *used = took;
        return err ? "error " + std::to_string(err) : out;
    }
    static std::string items(const std::string& words, int n, SInt32* used) {
        Words w(words);
        Handle vars = NewHandle(0);
        std::string out;
        const SInt16 err = expritems(nullptr, w.atoms(), w.text(), vars, used, n, &out);
        dumpvars(vars);
        return err ? "error " + std::to_string(err) : out;
    }
};

// A number given where a name or a text is read is written under the number
// format, as every number turned into text is; a name loses the NULs that end
// it, a text keeps every byte.
TEST_F(OperandReaders, TextsAndNamesFollowTheNumberFormat) {
    ASSERT_EQ(run("set the numberFormat to \"0.00\""), 0);
    const struct {
        const char* words;
        std::string text, name;
        SInt32 used;
    } cases[] = {
        {"2.5", "2.50", "2.50", 1},
        {"1/4 to x", "0.25", "0.25", 3},
        {"7", "7.00", "7.00", 1},
        {"\"7.5\"", "7.5", "7.5", 1},  // a text stays as it is
        {"\"ab\" & numToChar(0)", std::string("ab\0", 3), "ab", 6},
        {"\"Tour\" & \" 2\"", "Tour 2", "Tour 2", 3},
        {"(", "error 3", "error 3", 0},  // the expression's own error
    };
    for (const auto& c : cases) {
        SInt32 used = -1;
        EXPECT_EQ(read(exprtext, c.words, &used), c.text) << c.words;
        if (c.used) { EXPECT_EQ(used, c.used) << c.words; }
        EXPECT_EQ(read(exprname, c.words), c.name) << c.words;
    }
    ASSERT_EQ(run("set the numberFormat to \"0.######\""), 0);
}

TEST_F(OperandReaders, ItemsAreJoinedByCommas) {
    const struct {
        const char* words;
        int n;
        const char* items;
        SInt32 used;
    } cases[] = {
        {"10,20", 2, "10,20", 3},
        {"1+1, 3*4 with", 2, "2,12", 7},
        {"\"10,20,30,40\"", 4, "10,20,30,40", 1},  // one operand holding them all
        {"1,2,3,4,5", 4, "1,2,3,4", 8},            // no more than n are read
        {"5 to", 2, "5", 1},
    };
    for (const auto& c : cases) {
        SInt32 used = -1;
        EXPECT_EQ(items(c.words, c.n, &used), c.items) << c.words;
        EXPECT_EQ(used, c.used) << c.words;
    }
}

// One operand's text holds the integers; what it says is read, never run.
TEST_F(OperandReaders, IntegersOfOneOperandAreData) {
    const struct {
        const char* words;
        const char* ints;  // the four read, or "error N"
        SInt32 used;
    } cases[] = {
        {"\"10,20,30,40\"", "10 20 30 40", 1},
        {"\" 1 , 2,3 ,4 \" & \"\"", "1 2 3 4", 3},
        {"\"1.9,-2.9,,4,5\"", "1 -2 0 4", 1},  // fractions truncated, empty is 0
        {"\"1,2,3\"", "error 39", 0},
        {"\"1+1,2,3,4\"", "error 13", 0},
        {"\"1,2,3,ticks()\"", "error 13", 0},
        {"10,20,30,40", "error 39", 0},  // only the first expression is the operand
    };
    for (const auto& c : cases) {
        Words w(c.words);
        Handle vars = NewHandle(0);
        SInt32 out[4] = {-1, -1, -1, -1}, used = -1;
        const SInt16 err = exprints(nullptr, w.atoms(), w.text(), vars, &used, out, 4);
        dumpvars(vars);
        const std::string got = err ? "error " + std::to_string(err)
                                    : std::to_string(out[0]) + " " + std::to_string(out[1]) + " " +
                                          std::to_string(out[2]) + " " + std::to_string(out[3]);
        EXPECT_EQ(got, c.ints) << c.words;
        if (!err) { EXPECT_EQ(used, c.used) << c.words; }
    }
}

TEST_F(OperandReaders, ResultTextGoesIntoTheResult) {
    ASSERT_TRUE(mainglobals.result);
    ASSERT_EQ(putresulttext(resultcancelled), 0);
    const StringPtr want = resultstr(resultcancelled);
    EXPECT_EQ(textof(mainglobals.result), std::string(reinterpret_cast<const char*>(want + 1), want[0]));
    // Without a result container there is nothing to write, and nothing failed.
    const Handle kept = mainglobals.result;
    mainglobals.result = Handle();
    EXPECT_EQ(putresulttext(resultcancelled), 0);
    mainglobals.result = kept;
}

} // namespace
