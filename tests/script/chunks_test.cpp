#include "script/chunks.h"

#include "foundation/putting.h"
#include "script/hier.h"
#include "storage/objread.h"
#include "tests/support/scriptharness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

class Chunks : public ::testing::Test {
protected:
    ScriptHarness h;
};

struct ReadCase {
    const char* text;        // the value of x
    const char* expression;
    const char* expected;
};

TEST_F(Chunks, ReadsTheRangeTheExpressionNames) {
    const ReadCase cases[] = {
        {"a\rb\rc", "line 2 of x", "b"},
        {"a\rb\rc", "line 2 to 3 of x", "b\rc"},
        {"a\rb", "line 5 of x", ""},
        {"a\r\rc", "line 2 of x", ""},
        {"a\r\rc", "line 3 of x", "c"},
        {"a\rb\r", "the last line of x", "b"},
        {"a\rb\r", "last line of x", "b"},
        {"a,b, ", "item 3 of x", " "},
        {"a,b,c,d", "the middle item of x", "c"},
        {"a,b,c", "item 2 to 3 of x", "b,c"},
        {"a,b,c", "item 3 to 1 of x", "c"},
        {"one  two   three", "word 2 of x", "two"},
        {"one  two   three", "word 2 to 3 of x", "two   three"},
        {"a \"b c\" d", "word 2 of x", "\"b c\""},
        {"a \"b c\" d", "word 3 of x", "d"},
        {"a b c d e f", "word 5 to 3 of x", "e"},
        {"abcdef", "char 5 to 3 of x", ""},
        {"abcdef", "char 0 of x", ""},
        {"abc", "char 1 to 100 of x", "abc"},
        {"abc", "char 4 of x", ""},
        {"abc", "char 2 to 2 of x", "b"},
        {"", "any char of x", ""},
        {"abc", "the second char of x", "b"},
        {"a b\rc d e\rf", "word 2 of line 2 of x", "d"},
        {"a b\rc d e\rf", "line 2 of word 2 of x", "d"},
        {"a,b c,d\re", "word 2 of item 2 of line 1 of x", "c"},
        {"abcdef", "char 2 of char 3 of x", "c"}, // the later of one kind counts
        {"abcdef", "char 2 of x & char 4 of x", "bd"},
    };
    for (const ReadCase& c : cases) {
        h.set("x", c.text);
        SInt32 status = -1;
        EXPECT_EQ(h.eval(c.expression, &status), c.expected) << c.expression << " of " << c.text;
        EXPECT_EQ(status, 0) << c.expression;
    }
}

TEST_F(Chunks, ChunkNumbersMayBeExpressions) {
    h.set("x", "a\rb\rc\rd");
    h.set("i", "2");
    EXPECT_EQ(h.eval("line i of x"), "b");
    EXPECT_EQ(h.eval("line i + 1 of x"), "c");
    EXPECT_EQ(h.eval("line (i + 1) to 4 of x"), "c\rd");
    EXPECT_EQ(h.eval("char 1.9 of x"), "a"); // a double is cut to its whole part
}

TEST_F(Chunks, ParseErrors) {
    const struct {
        const char* expression;
        SInt32 status;
    } cases[] = {
        {"char -1 of x", 6},
        {"char 1 to -2 of x", 6},
        {"char 1 x", 7},
        {"char 1 to 2 x", 5},
        {"first char x", 5},
        {"char abc of x", 13},
    };
    h.set("x", "abc");
    for (const auto& c : cases) {
        SInt32 status = 0;
        h.eval(c.expression, &status);
        EXPECT_EQ(status, c.status) << c.expression;
    }
}

TEST_F(Chunks, ReadingANumberCutsItsTextAndLeavesTheVariableANumber) {
    ASSERT_EQ(h.run("put 12345 into n"), 0);
    EXPECT_EQ(h.eval("char 2 to 3 of n"), "23");
    EXPECT_EQ(h.value("n").format, freddouble);
}

TEST_F(Chunks, CountsChunks) {
    const struct {
        const char* text;
        SInt16 kind;
        SInt32 count;
    } cases[] = {
        {"", tkline, 0},         {"\r", tkline, 1},     {"a\rb", tkline, 2},
        {"a\rb\r", tkline, 2},   {"a\r\r", tkline, 2},  {"   ", tkitem, 0},
        {"a,b,", tkitem, 2},     {"a,b, \r ", tkitem, 2}, {"a, b", tkitem, 2},
        {",", tkitem, 1},        {"a", tkitem, 1},      {"  a  b\r c ", tkword, 3},
        {"\"a b\" c", tkword, 2}, {"", tkword, 0},      {"abc", tkchar, 3},
    };
    for (const auto& c : cases) {
        fred v{};
        std::string s = c.text;
        charstonewfred(s.data(), static_cast<UInt32>(s.size()), &v);
        EXPECT_EQ(countchar(&v, 0, static_cast<SInt32>(s.size()), c.kind), c.count)
            << "kind " << c.kind << " of \"" << c.text << "\"";
        disposfred(&v);
    }
}

// Long texts are scanned in blocks of many bytes at a time: every line of a
// text whose lines cross block boundaries at all offsets is the one a plain
// split gives, and so is the count.
TEST_F(Chunks, LongTextsAgreeWithAPlainSplit) {
    std::vector<std::string> lines;
    std::string text;
    std::uint32_t seed = 7;
    for (int i = 0; i < 3000; ++i) {
        seed = seed * 1103515245u + 12345u;
        std::string line(std::size_t(seed >> 16) % 97, char('a' + i % 26));
        if (i % 11 == 0) line.clear();
        lines.push_back(line);
        text += line;
        if (i + 1 < 3000) text += '\r';
    }
    fred v{};
    charstonewfred(text.data(), static_cast<UInt32>(text.size()), &v);
    const auto size = static_cast<SInt32>(text.size());
    EXPECT_EQ(countchar(&v, 0, size, tkline), 3000);
    for (SInt32 k = 1; k <= 3001; ++k) {
        SInt32 start = 0, end = size;
        domestchunkchar(&v, k, k, &start, &end, tkline);
        const std::string expected = k <= 3000 ? lines[std::size_t(k - 1)] : "";
        ASSERT_EQ(text.substr(std::size_t(start), std::size_t(end - start)), expected) << "line " << k;
    }
    SInt32 start = 0, end = size;
    domestchunkchar(&v, 700, 2100, &start, &end, tkline);
    SInt32 count = countchar(&v, start, end, tkline);
    EXPECT_EQ(count, 1401);
    // Counting from every offset within the first block boundaries.
    for (SInt32 from = 0; from < 70; ++from) {
        const std::string rest = text.substr(std::size_t(from));
        const SInt32 expected = SInt32(std::count(rest.begin(), rest.end(), '\r')) + (rest.back() == '\r' ? 0 : 1);
        EXPECT_EQ(countchar(&v, from, size, tkline), expected) << "from " << from;
    }
    disposfred(&v);
}

// The objread of a write target: its range, the delimiters to add and the
// delimiter count.
struct Target {
    SInt32 status;
    UInt32 start, end;
    SInt32 addlines, additems, delcount;
};

Target target(ScriptHarness& h, const std::string& words) {
    ScriptHarness::Tokens t(words);
    objread r{};
    SInt32 used = 0;
    Target out{destination(nullptr, t.atoms(), t.text(), h.vars(), &used, &r, 1, 0), 0, 0, 0, 0, 0};
    if (out.status == 0) {
        out = {0, r.start, r.end, r.addlines, r.additems, r.delcount};
        disposfred(&r.contvalue);
    }
    return out;
}

TEST_F(Chunks, WriteTargetsCarryTheirRangeAndDelimiters) {
    const struct {
        const char* text;
        const char* words;
        Target expected;
    } cases[] = {
        {"a\rb", "line 5 of x", {0, 3, 3, 3, 0, 0}},
        {"a\rb\r", "line 5 of x", {0, 4, 4, 2, 0, 0}},
        {"", "line 3 of x", {0, 0, 0, 2, 0, 0}},
        {"a\rb\rc", "line 2 of x", {0, 2, 3, 0, 0, 1}},
        {"a\rb\rc", "line 3 of x", {0, 4, 5, 0, 0, -1}},
        {"a\rb\rc", "line 1 of x", {0, 0, 1, 0, 0, 1}},
        {"a", "line 1 of x", {0, 0, 1, 0, 0, 0}},
        {"one  two", "word 1 of x", {0, 0, 3, 0, 0, 2}},
        {"a", "item 3 of line 2 of x", {0, 1, 1, 1, 2, 0}},
    };
    for (const auto& c : cases) {
        h.set("x", c.text);
        Target t = target(h, c.words);
        EXPECT_EQ(t.status, c.expected.status) << c.words;
        EXPECT_EQ(t.start, c.expected.start) << c.words << " of \"" << c.text << "\"";
        EXPECT_EQ(t.end, c.expected.end) << c.words << " of \"" << c.text << "\"";
        EXPECT_EQ(t.addlines, c.expected.addlines) << c.words << " of \"" << c.text << "\"";
        EXPECT_EQ(t.additems, c.expected.additems) << c.words << " of \"" << c.text << "\"";
        EXPECT_EQ(t.delcount, c.expected.delcount) << c.words << " of \"" << c.text << "\"";
    }
}

TEST_F(Chunks, WriteTargetErrors) {
    const struct {
        const char* words;
        SInt32 status;
    } cases[] = {
        {"empty", 45}, {"\"literal\"", 45}, {"selection", 52}, {"the selection", 52},
        {"line 1 of empty", 45}, {"put", 97}, {"card field 1", 11},
    };
    for (const auto& c : cases) EXPECT_EQ(target(h, c.words).status, c.status) << c.words;
    mainglobals.explicitvars = 1;
    EXPECT_EQ(target(h, "undeclared").status, 45);
    mainglobals.explicitvars = 0;
}

// "me" names the object only in the script of a part; elsewhere it is a
// variable like any other word.
TEST_F(Chunks, MeIsTheObjectOnlyAtAPartLevel) {
    EXPECT_EQ(target(h, "me").status, 0);
    hier part{};
    part.kind = hierpart;
    part.name = NewHandle(0);
    ScriptHarness::Tokens t("me");
    objread r{};
    SInt32 used = 0;
    EXPECT_EQ(destination(&part, t.atoms(), t.text(), h.vars(), &used, &r, 1, 0), 2); // no object resolves yet
    DisposeHandle(part.name);
}

} // namespace
