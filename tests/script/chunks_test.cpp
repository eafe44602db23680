#include "script/chunks.h"

#include "commands/putting.h"
#include "script/hier.h"
#include "script/objread.h"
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
        EXPECT_EQ(charstonewfred(s.data(), static_cast<UInt32>(s.size()), &v), 0);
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
    EXPECT_EQ(charstonewfred(text.data(), static_cast<UInt32>(text.size()), &v), 0);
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

// Cuts of lines and items go on from where the last cut of the same text
// ended. Between such cuts the text is changed by every kind of write; each
// later cut must give what a plain split of the text as it is now gives.
std::string plainchunk(const std::string& text, char delimiter, int k) {
    int n = 1;
    std::size_t from = 0;
    for (; n < k; ++n) {
        from = text.find(delimiter, from);
        if (from == std::string::npos) return "";
        ++from;
    }
    return text.substr(from, text.find(delimiter, from) - from);
}

// Reads lines and items of s, each checked against a plain split: first a
// few far from the start (they go on from where the cuts before them
// ended), then all of them up and some down.
void checkcuts(ScriptHarness& h, char itemdelimiter, const std::string& label) {
    const std::string text = h.var("s");
    auto check = [&](const char* kind, char delimiter, int k) {
        if (::testing::Test::HasFailure()) return;
        const std::string expression = std::string(kind) + " " + std::to_string(k) + " of s";
        ASSERT_EQ(h.eval(expression), plainchunk(text, delimiter, k)) << expression << " after " << label;
    };
    auto checkall = [&](const char* kind, char delimiter) {
        const int n = int(std::count(text.begin(), text.end(), delimiter)) + 1;
        for (int k : {n, n - 1, n / 2 + 1, n / 2, n / 3, 3, 2, 1}) check(kind, delimiter, std::max(k, 1));
        for (int k = 1; k <= n + 1; ++k) check(kind, delimiter, k);
        for (int k = n + 1; k >= 1; k -= 5) check(kind, delimiter, k);
    };
    checkall("line", '\r');
    checkall("item", itemdelimiter);
    for (int k = 1; k <= 210; k += 11) {
        const std::string line = plainchunk(text, '\r', k);
        const std::string expression = "item 2 of line " + std::to_string(k) + " of s";
        ASSERT_EQ(h.eval(expression), plainchunk(line, itemdelimiter, 2)) << expression << " after " << label;
    }
}

TEST_F(Chunks, CutsAfterEveryKindOfWriteAgreeWithAPlainSplit) {
    std::string base;
    for (int k = 1; k <= 200; ++k) {
        base += "w" + std::to_string(k) + std::string(std::size_t(k % 7), 'x') + ",i" + std::to_string(k) + ",j";
        if (k < 200) base += '\r';
    }
    const struct {
        const char* label;
        std::vector<const char*> statements;
        char itemdelimiter;
    } cases[] = {
        {"put into a line", {"put \"new\" into line 5 of s"}, ','},
        {"put a long text into a line",
         {"put \"a long line that moves every line after it by more than a line\" into line 5 of s"}, ','},
        {"put lines into a line", {"put \"a\" & return & \"b\" into line 150 of s"}, ','},
        {"put a return into a char", {"put return into char 3 of line 40 of s"}, ','},
        {"put a letter into a char", {"put \"Q\" into char 3 of line 40 of s"}, ','},
        {"put an item delimiter into a char", {"put \",\" into char 2 of line 10 of s"}, ','},
        {"put lines of the same size again and again",
         {"put \"ab\" & return into char 1 to 3 of s", "put \"a\" & return & \"b\" into char 1 to 3 of s",
          "put return & \"ab\" into char 1 to 3 of s"},
         ','},
        {"put before the whole", {"put \"top\" & return before s"}, ','},
        {"put after the whole", {"put return & \"tail,\" after s"}, ','},
        {"put before a line", {"put \"mid\" & return before line 100 of s"}, ','},
        {"put after a line", {"put return & \"end\" after line 100 of s"}, ','},
        {"put beyond the last line", {"put \"far\" into line 205 of s"}, ','},
        {"put beyond the last item of a line", {"put \"far\" into item 6 of line 3 of s"}, ','},
        {"delete a line", {"delete line 3 of s"}, ','},
        {"delete an item", {"delete item 20 of s"}, ','},
        {"delete chars", {"delete char 1 to 50 of s"}, ','},
        {"delete a word", {"delete word 1 of line 7 of s"}, ','},
        {"arithmetic on a line", {"put 12 into line 12 of s", "add 1000 to line 12 of s"}, ','},
        {"put a chunk of itself into the whole", {"put line 3 to 120 of s into s"}, ','},
        {"put itself twice into the whole", {"put s & return & s into s"}, ','},
        {"put into the whole", {"put \"a,b\" & return & \"c\" into s"}, ','},
        {"another item delimiter", {"set the itemDelimiter to \"x\""}, 'x'},
        {"a copy changed", {"put s into t", "put \"x\" & return into line 1 of t", "delete line 9 of t"}, ','},
    };
    for (const auto& c : cases) {
        h.set("s", base);
        checkcuts(h, ',', std::string(c.label) + " (before)");
        for (const char* statement : c.statements) ASSERT_EQ(h.run(statement), 0) << statement;
        checkcuts(h, c.itemdelimiter, c.label);
        ASSERT_EQ(h.run("set the itemDelimiter to comma"), 0);
    }
}

// A put into a line or item notes where the written chunk ends, so that the
// next cut of the text goes on from there. Puts and deletes of lines and
// items are interleaved with reads: after each write the text must be what a
// plain model of the write gives, and each read what a plain split of that
// text gives.
class ChunkWrites : public Chunks {
protected:
    enum Op { into, before, after, del, itemdelimiter, read, append };
    struct Step {
        Op op;
        int k;             // the chunk; for itemdelimiter, the delimiter
        const char* kind;  // "line", "item", "char", or "item 2 of line" (k is the line)
        std::string value;
    };

    // The text of s as the variable holds it, read without counting a change
    // to its handle (that would drop the marks under test).
    std::string peek() {
        const fred v = h.value("s");
        if (v.format == fredstring) return std::string(reinterpret_cast<const char*>(v.str + 1), v.str[0]);
        Size size = 0;
        const UInt8* p = v.format == fredhand ? derefreadsize(v.text, &size) : nullptr;
        return p ? std::string(reinterpret_cast<const char*>(p), std::size_t(size)) : "";
    }

    // The value as a Velscript expression: quoted pieces joined by returns.
    static std::string literal(const std::string& value) {
        std::string out = "\"";
        for (char c : value) out += c == '\r' ? std::string("\" & return & \"") : std::string(1, c);
        return out + "\"";
    }

    // Chunk k of [from, to) of the text split at d: its range and the
    // delimiters missing in front of it.
    struct Place {
        std::size_t start, end;
        int missing;
    };
    static Place locate(const std::string& text, char d, int k, std::size_t from, std::size_t to) {
        std::size_t at = from;
        for (int n = 1; n < k; ++n) {
            const std::size_t q = text.find(d, at);
            if (q == std::string::npos || q >= to) return {to, to, k - n};
            at = q + 1;
        }
        const std::size_t q = text.find(d, at);
        return {at, q == std::string::npos || q >= to ? to : q, 0};
    }

    // The write of the step applied to the model text.
    static void model(std::string& text, const Step& step, char items) {
        std::string front;
        Place place;
        char d = '\r';
        if (std::string(step.kind) == "line") {
            place = locate(text, '\r', step.k, 0, text.size());
            front.assign(std::size_t(place.missing), '\r');
        } else if (std::string(step.kind) == "item") {
            d = items;
            place = locate(text, items, step.k, 0, text.size());
            front.assign(std::size_t(place.missing), items);
        } else if (std::string(step.kind) == "char") {
            d = 0;
            const std::size_t at = std::min(std::size_t(step.k), text.size() + 1) - 1;
            place = at < text.size() ? Place{at, at + 1, 0} : Place{text.size(), text.size(), 0};
        } else {  // item 2 of line k
            const Place line = locate(text, '\r', step.k, 0, text.size());
            d = items;
            place = locate(text, items, 2, line.start, line.end);
            front = std::string(std::size_t(line.missing), '\r') + std::string(std::size_t(place.missing), items);
        }
        if (step.op == append) {
            text += step.value;
            return;
        }
        const std::string written = front + step.value;
        switch (step.op) {
        case into: text.replace(place.start, place.end - place.start, written); break;
        case before: text.insert(place.start, written); break;
        case after: text.insert(place.end, written); break;
        case del:
            if (place.missing) break;
            if (place.end < text.size() && text[place.end] == d) text.erase(place.start, place.end + 1 - place.start);
            else if (place.start > 0) text.erase(place.start - 1, place.end - place.start + 1);
            else text.erase(place.start, place.end - place.start);
            break;
        case itemdelimiter:
        case read:
        case append: break;
        }
    }

    static std::string statement(const Step& step) {
        const std::string target = std::string(step.kind) + " " + std::to_string(step.k) + " of s";
        switch (step.op) {
        case into: return "put " + literal(step.value) + " into " + target;
        case before: return "put " + literal(step.value) + " before " + target;
        case after: return "put " + literal(step.value) + " after " + target;
        case del: return "delete " + target;
        case itemdelimiter: return "set the itemDelimiter to " + literal(std::string(1, char(step.k)));
        case read: return target;
        case append: return "put " + literal(step.value) + " after s";
        }
        return "";
    }

    // Runs the steps on s (starting empty), checking the text after each
    // write and reading lines and items around a written line or item. A
    // read step reads only its chunk, and a write of chars reads nothing, so
    // that the cut before the next step is the one the steps say.
    void check(const char* label, const std::vector<Step>& steps) {
        SCOPED_TRACE(label);
        ASSERT_EQ(h.run("put empty into s"), 0);
        ASSERT_EQ(h.run("set the itemDelimiter to comma"), 0);
        std::string text;
        char items = ',';
        for (const Step& step : steps) {
            const std::string command = statement(step);
            if (step.op == read) {
                const char d = std::string(step.kind) == "line" ? '\r' : items;
                ASSERT_EQ(h.eval(command), plainchunk(text, d, step.k)) << command;
                continue;
            }
            ASSERT_EQ(h.run(command), 0) << command;
            if (step.op == itemdelimiter) items = char(step.k);
            model(text, step, items);
            ASSERT_EQ(peek(), text) << "after " << command;
            if (std::string(step.kind) == "char") continue;
            for (const auto& [kind, d] : {std::pair{"line", '\r'}, std::pair{"item", items}}) {
                const int last = int(std::count(text.begin(), text.end(), d)) + 1;
                for (int k : {step.k - 1, step.k, step.k + 1, step.k + 2, last, last + 1, 1}) {
                    if (k < 1) continue;
                    const std::string read = std::string(kind) + " " + std::to_string(k) + " of s";
                    ASSERT_EQ(h.eval(read), plainchunk(text, d, k)) << read << " after " << command;
                }
            }
        }
        ASSERT_EQ(h.run("set the itemDelimiter to comma"), 0);
    }
};

TEST_F(ChunkWrites, ReadsAndWritesAfterPutsAgreeWithAPlainModel) {
    auto run = [](Op op, const char* kind, int first, int last, const std::string& value) {
        std::vector<Step> steps;
        for (int k = first; first <= last ? k <= last : k >= last; k += first <= last ? 1 : -1)
            steps.push_back({op, k, kind, value + std::to_string(k)});
        return steps;
    };
    auto join = [](std::vector<std::vector<Step>> parts) {
        std::vector<Step> all;
        for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    const struct {
        const char* label;
        std::vector<Step> steps;
    } cases[] = {
        {"each line after the last", run(into, "line", 1, 40, "line ")},
        {"each item after the last", run(into, "item", 1, 40, "item ")},
        {"the same line again, longer and shorter",
         join({run(into, "line", 1, 6, "x"), {{into, 6, "line", "a much longer sixth line"}, {into, 6, "line", ""},
                                             {into, 6, "line", "6"}, {into, 6, "line", "66"}}})},
        {"lines left out", join({{{into, 3, "line", "three"}, {into, 8, "line", "eight"}},
                                 run(into, "line", 9, 12, "l"), {{into, 20, "line", "twenty"}}})},
        {"an earlier line, then on", join({run(into, "line", 1, 30, "a"), {{into, 4, "line", "back"}},
                                            run(into, "line", 25, 35, "b"), run(into, "line", 31, 27, "c")})},
        {"values holding returns",
         join({run(into, "line", 1, 5, "a"), {{into, 6, "line", "x\ry"}, {into, 7, "line", "z\r"},
                                             {into, 9, "line", "\r\r"}, {into, 12, "line", "\rlead"}},
               run(into, "line", 13, 16, "b")})},
        {"values holding item delimiters",
         join({run(into, "item", 1, 4, "a"), {{into, 5, "item", "p,q"}, {into, 7, "item", ","}},
               run(into, "item", 8, 11, "b"), {{into, 9, "item", "x\r,y"}}})},
        {"empty values", join({run(into, "line", 1, 5, ""), run(into, "line", 6, 8, "v"), {{into, 8, "line", ""}}})},
        {"deleting lines between puts",
         join({run(into, "line", 1, 12, "d"), {{del, 12, "line", ""}, {del, 3, "line", ""}, {into, 3, "line", "new"}},
               {{del, 1, "line", ""}, {del, 11, "line", ""}, {del, 10, "line", ""}, {del, 30, "line", ""}},
               run(into, "line", 10, 14, "e"), {{del, 40, "item", ""}}, run(into, "line", 15, 16, "f")})},
        {"before and after lines",
         join({run(into, "line", 1, 8, "f"), {{before, 5, "line", "pre\r"}, {after, 9, "line", "\rpost"}},
               {{before, 13, "line", "beyond"}, {after, 16, "line", "far"}}, run(into, "line", 17, 19, "g")})},
        {"lines and items of the same text",
         join({run(into, "line", 1, 6, "h"), run(into, "item", 1, 5, "i"), run(into, "line", 7, 9, "j"),
               run(into, "item", 6, 9, "k"), {{del, 2, "item", ""}, {del, 7, "line", ""}}})},
        {"items of a line",
         join({run(into, "line", 1, 4, "m"), run(into, "item 2 of line", 1, 6, "n"), run(into, "line", 7, 9, "o")})},
        {"the item delimiter changes",
         join({run(into, "item", 1, 6, "p"), {{itemdelimiter, '/', "", ""}}, run(into, "item", 1, 8, "q,"),
               {{itemdelimiter, ',', "", ""}}, run(into, "item", 7, 12, "r/")})},
        // Writes that follow no cut of their own: the cut before them ended
        // elsewhere, or the text changed since.
        {"chars after a read of a line",
         join({run(into, "line", 1, 9, "a"), {{read, 5, "line", ""}, {into, 20, "char", "Z\r"}},
               run(into, "line", 10, 12, "b")})},
        {"chars after a read and a change",
         join({run(into, "line", 1, 9, "a"),
               {{read, 5, "line", ""}, {before, 1, "char", "\r\r\r"}, {into, 13, "char", "Z"}},
               run(into, "line", 10, 12, "b")})},
        // Appends to the whole text keep what the cuts before them learned:
        // reads after them go on from there.
        {"appends between reads of lines",
         join({run(append, "line", 1, 30, "a"), run(read, "line", 1, 12, ""),
               {{append, 0, "line", "\rnew\rlines\r"}, {read, 13, "line", ""}, {read, 40, "line", ""},
                {append, 0, "line", "tail"}, {read, 41, "line", ""}, {read, 12, "line", ""}}})},
        {"a line appended, then read, again and again",
         [] {
             std::vector<Step> steps;
             for (int k = 1; k <= 25; ++k) {
                 steps.push_back({append, 0, "line", "line " + std::to_string(k) + "\r"});
                 steps.push_back({read, k, "line", ""});
                 steps.push_back({read, k + 1, "line", ""});
             }
             return steps;
         }()},
        {"an item appended, then read, again and again",
         [] {
             std::vector<Step> steps;
             for (int k = 1; k <= 25; ++k) {
                 steps.push_back({append, 0, "item", std::to_string(k) + (k % 5 ? "," : ",\r")});
                 steps.push_back({read, k, "item", ""});
             }
             return steps;
         }()},
        {"appends that end in the middle of a line",
         join({{{append, 0, "line", "ab"}, {read, 1, "line", ""}, {append, 0, "line", "cd\ref"}, {read, 1, "line", ""},
                {read, 2, "line", ""}, {append, 0, "line", "gh"}, {read, 2, "line", ""}, {read, 3, "line", ""}}})},
        {"deletes in the middle between reads",
         join({run(into, "line", 1, 30, "m"), run(read, "line", 1, 20, ""), {{del, 10, "line", ""}},
               run(read, "line", 9, 22, ""), {{del, 1, "line", ""}, {del, 1, "line", ""}}, run(read, "line", 1, 5, ""),
               {{del, 15, "item", ""}, {append, 0, "line", "\rlast"}}, run(read, "line", 25, 30, "")})},
        {"the first line deleted until none is left",
         join({run(into, "line", 1, 12, "f"),
               [] {
                   std::vector<Step> steps;
                   for (int k = 1; k <= 13; ++k) {
                       steps.push_back({del, 1, "line", ""});
                       steps.push_back({read, 1, "line", ""});
                       steps.push_back({read, 3, "line", ""});
                   }
                   return steps;
               }()})},
        {"the item delimiter is the line delimiter",
         join({run(into, "line", 1, 5, "s"), {{itemdelimiter, '\r', "", ""}}, run(into, "item", 6, 9, "t"),
               run(into, "line", 10, 12, "u"), {{del, 11, "item", ""}}, run(into, "item", 11, 14, "w")})},
    };
    for (const auto& c : cases) check(c.label, c.steps);
}

// The words of a text as the word cutter defines them: runs of spaces and
// returns part words; a word that begins with a quote runs to the next quote
// (included) or return.
std::vector<std::string> plainwords(const std::string& t) {
    std::vector<std::string> out;
    std::size_t i = 0;
    for (;;) {
        while (i < t.size() && (t[i] == ' ' || t[i] == '\r')) ++i;
        if (i == t.size()) return out;
        std::size_t j = i + 1;
        if (t[i] == '"') {
            while (j < t.size() && t[j] != '"' && t[j] != '\r') ++j;
            if (j < t.size() && t[j] == '"') ++j;
        } else {
            while (j < t.size() && t[j] != ' ' && t[j] != '\r') ++j;
        }
        out.push_back(t.substr(i, j - i));
        i = j;
    }
}

std::string plainword(const std::string& t, int k) {
    const std::vector<std::string> words = plainwords(t);
    return k >= 1 && k <= int(words.size()) ? words[std::size_t(k - 1)] : "";
}

// Words read in order go on from where the last word read ended (a mark of
// the text): words over line and item boundaries, quoted words, words of a
// line or item, in order, backwards and across appends, each checked against
// a plain split.
TEST_F(Chunks, WordsReadInAnyOrderAgreeWithAPlainSplit) {
    std::string text;
    for (int k = 1; k <= 120; ++k) {
        text += "w" + std::to_string(k);
        text += k % 9 == 0 ? "\r" : k % 13 == 0 ? "  \r " : k % 4 == 0 ? "," : " ";
        if (k % 17 == 0) text += "\"a quoted, word\" ";
        if (k % 29 == 0) text += "\"open quote\r";
    }
    h.set("s", text);
    auto check = [&](const std::string& of, const std::string& part, int k, const char* label) {
        const std::string expression = "word " + std::to_string(k) + " of " + of;
        ASSERT_EQ(h.eval(expression), plainword(part, k)) << expression << " " << label;
    };
    const int n = int(plainwords(text).size());
    for (int k = 1; k <= n + 2; ++k) check("s", text, k, "in order");
    for (int k = n + 1; k >= 1; k -= 3) check("s", text, k, "backwards");
    for (int k : {5, 6, 7, 90, 91, 3, 4, n, 1}) check("s", text, k, "scattered");
    // Ranges of words.
    for (int k = 1; k <= 20; ++k) {
        const std::string expression = "word " + std::to_string(k) + " to " + std::to_string(k + 2) + " of s";
        const std::string value = h.eval(expression);
        ASSERT_EQ(value.substr(0, plainword(text, k).size()), plainword(text, k)) << expression;
    }
    // The words of a line and of an item, each in order.
    for (int line : {1, 2, 7, 13}) {
        const std::string part = plainchunk(text, '\r', line);
        for (int k = 1; k <= 12; ++k) check("line " + std::to_string(line) + " of s", part, k, "of a line");
    }
    for (int item : {1, 3, 20}) {
        const std::string part = plainchunk(text, ',', item);
        for (int k = 1; k <= 10; ++k) check("item " + std::to_string(item) + " of s", part, k, "of an item");
    }
    // Appends: one that ends a word in the middle and goes on after.
    ASSERT_EQ(h.run("put \"tail\" after s"), 0);
    text += "tail";
    check("s", text, n, "after an append");
    check("s", text, n + 1, "after an append");
    ASSERT_EQ(h.run("put \"end more words\" after s"), 0);
    text += "end more words";
    for (int k = n - 1; k <= n + 4; ++k) check("s", text, k, "after a second append");
    // Another word delimiter: the words are others.
    ASSERT_EQ(h.run("put \"a b\" & return & \"c d\" into line 2 of s"), 0);
    text.replace(text.find('\r') + 1, plainchunk(text, '\r', 2).size(), "a b\rc d");
    for (int k = 1; k <= 40; ++k) check("s", text, k, "after a put into a line");
}

// Lines read in a scattered order go through an index of the text's line
// delimiters; appends extend it and other changes drop it.
TEST_F(Chunks, LinesReadInAScatteredOrderAgreeWithAPlainSplit) {
    std::string text;
    for (int k = 1; k <= 3000; ++k) text += "line " + std::to_string(k) + std::string(std::size_t(k % 5), 'x') + "\r";
    h.set("s", text);
    auto check = [&](int k, const char* label) {
        const std::string expression = "line " + std::to_string(k) + " of s";
        ASSERT_EQ(h.eval(expression), plainchunk(text, '\r', k)) << expression << " " << label;
    };
    int k = 1;
    for (int i = 0; i < 400; ++i, k = (k + 787) % 3000 + 1) check(k, "scattered");
    ASSERT_EQ(h.run("put \"more\" & return & \"lines\" after s"), 0);
    text += "more\rlines";
    for (int j : {3001, 3002, 3003, 1500, 2999, 64, 65, 128, 129, 2}) check(j, "after an append");
    ASSERT_EQ(h.run("delete line 700 of s"), 0);
    text.erase(text.find("\rline 700\r") + 1, std::string("line 700\r").size());
    for (int j : {3001, 3000, 699, 700, 701, 1280, 2560, 64, 65}) check(j, "after a delete");
    ASSERT_EQ(h.run("put \"new\" & return into line 1 of s"), 0);
    text = "new\r" + text.substr(text.find('\r'));
    for (int j : {3002, 1, 2, 3, 1000, 64, 65}) check(j, "after a put into the first line");
}

// A number in a variable is cut as its text under the number format of the
// moment.
TEST_F(Chunks, CutsOfANumberFollowTheNumberFormat) {
    ASSERT_EQ(h.run("put 2 / 3 into s"), 0);
    ASSERT_EQ(h.run("set the itemDelimiter to \".\""), 0);
    EXPECT_EQ(h.eval("item 2 of s"), "666667");
    ASSERT_EQ(h.run("set the numberFormat to \"0.000000000000000000000000000000000\""), 0);
    EXPECT_EQ(h.eval("item 2 of s"), "666666666666667000000000000000000");
    ASSERT_EQ(h.run("set the numberFormat to \"0.0\""), 0);
    EXPECT_EQ(h.eval("item 2 of s"), "7");
    EXPECT_EQ(h.eval("item 1 of s"), "0");
    ASSERT_EQ(h.run("set the itemDelimiter to comma"), 0);
}

// Bytes written straight into a text's handle count as a change: the cut
// after them sees them.
TEST_F(Chunks, CutsSeeBytesWrittenInPlace) {
    std::string text;
    for (int k = 0; k < 400; ++k) text += "line" + std::to_string(k) + '\r';
    fred v{};
    ASSERT_EQ(charstonewfred(text.data(), static_cast<UInt32>(text.size()), &v), 0);
    const auto size = static_cast<SInt32>(text.size());
    auto line = [&](SInt32 k) {
        SInt32 start = 0, end = size;
        domestchunkchar(&v, k, k, &start, &end, tkline);
        return std::string(reinterpret_cast<const char*>(derefread(v.text)) + start, std::size_t(end - start));
    };
    for (SInt32 k = 1; k <= 300; ++k) ASSERT_EQ(line(k), "line" + std::to_string(k - 1));
    deref(v.text)[2] = '\r';  // "li" and "e0" now
    EXPECT_EQ(line(300), "line298");
    EXPECT_EQ(line(2), "e0");
    disposfred(&v);
}

} // namespace
