/*
 * Checks how script text is indented: the spaces each line gets, where a selection ends up and the
 * level computed for each line. The first four tests go through run, which turns bars into
 * returns, has the text indented and turns the returns back, so a whole script reads as one line.
 * Offsets count bytes from 0, and a return counts as one.
 */
#include "script/indent.h"

#include "platform/memory.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Scripts are written with "|" for returns and read back the same way.
std::string cr(std::string s) {
    // The parameter is a copy, so the caller's string keeps its bars.
    for (char& c : s)
        if (c == '|') c = '\r';
    return s;
}
std::string bars(std::string s) {
    for (char& c : s)
        if (c == '\r') c = '|';
    return s;
}

struct Indented {
    std::string text;
    SInt32 start, end;
};

// start and end are copies whose addresses go to indent, so the moved selection comes back only in
// the result.
Indented run(const std::string& script, SInt16 tab, SInt32 start = 0, SInt32 end = 0) {
    std::string source = cr(script);
    Handle h;
    // EXPECT is used because ASSERT returns without a value, which does not compile in a function
    // that returns one.
    EXPECT_EQ(PtrToHand(source.data(), &h, static_cast<Size>(source.size())), noErr);
    Handle out = indent(h, &start, &end, tab, 0);
    EXPECT_TRUE(out);
    std::string text(reinterpret_cast<const char*>(deref(out)), std::size_t(GetHandleSize(out)));
    // The result is a second handle; the source must still hold its own bytes.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(deref(h)), std::size_t(GetHandleSize(h))), source);
    DisposeHandle(out);
    DisposeHandle(h);
    return {bars(text), start, end};
}

// A level is worth tab spaces: with tab 1, switch gets 1, case 2 and the body 3. A continued line
// goes one level deeper than its statement, so tab 3 gives 3 and then 6. A tab of 12 yields only 8
// spaces, and 0 strips the indentation. Block words inside quotes or comments change no level.
TEST(Indent, BlocksInsideHandlers) {
    const struct {
        const char* script;
        SInt16 tab;
        const char* expected;
    } cases[] = {
        {"on mouseUp|if x then|repeat 3|beep|end repeat|else|put 1|end if|end mouseUp",
         2,
         "on mouseUp|  if x then|    repeat 3|      beep|    end repeat|  else|    put 1|  end if|end mouseUp"},
        {"if x then|put 1|else|put 2|end if", 2, "if x then|put 1|else|put 2|end if"},
        {"   on a|      put 1 \xC2|  & 2|end a", 3, "on a|   put 1 \xC2|      & 2|end a"},
        {"on a|switch x|case 1|beep|case 2|beep|end switch|end a", 1,
         "on a| switch x|  case 1|   beep|  case 2|   beep| end switch|end a"},
        {"function f|try|put 1|catch e|put 2|end try|end f", 1,
         "function f| try|   put 1|  catch e|   put 2| end try|end f"},
        {"on a|if x then put 1|else put 2|put 3|end a", 2, "on a|  if x then put 1|  else put 2|  put 3|end a"},
        {"on a|if x then put 1|else|put 2|end if|end a", 2, "on a|  if x then put 1|  else|    put 2|  end if|end a"},
        {"on a|if x|then|put 1|end if|end a", 1, "on a| if x| then|  put 1| end if|end a"},
        {"on a|if x then repeat|put 1|end repeat|end a", 1, "on a| if x then repeat|  put 1| end repeat|end a"},
        {"on a|put \"-- end a\"|-- end b|put 1|end a", 1, "on a| put \"-- end a\"| -- end b| put 1|end a"},
        {"on a|  put 1|end a", 12, "on a|        put 1|end a"},
        {"on a|  put 1|    end a", 0, "on a|put 1|end a"},
        {"ON a|REPEAT|Beep|END REPEAT|End A", 1, "ON a| REPEAT|  Beep| END REPEAT|End A"},
    };
    for (const auto& c : cases) EXPECT_EQ(run(c.script, c.tab).text, c.expected) << c.script;
}

// Copying starts at the line that does not fit: after "end b" even the well-formed handler "on c"
// gets no indentation.
TEST(Indent, AMismatchLeavesTheRestAsItWas) {
    const struct {
        const char* script;
        const char* expected;
    } cases[] = {
        {"on a|put 1|end b|  put 2|on c|put 3|end c", "on a| put 1|end b|  put 2|on c|put 3|end c"},
        {"on a|repeat|end if|  put 1", "on a| repeat|end if|  put 1"},
        {"on a|if x then|else|else|  put 1", "on a| if x then| else|else|  put 1"},
        {"on a|repeat|on b|  put 1", "on a| repeat|on b|  put 1"},
        {"on|  put 1", "on|  put 1"},
        {"on a|if x else then|  put 1", "on a|if x else then|  put 1"},
    };
    for (const auto& c : cases) EXPECT_EQ(run(c.script, 1).text, c.expected) << c.script;
}

// Two blocks are open after "repeat", so tab 2 leaves 4 spaces.
TEST(Indent, AnOpenBlockAtTheEndLeavesItsIndentationAfterTheLastReturn) {
    EXPECT_EQ(run("on a|repeat|", 2).text, "on a|  repeat|    ");
    EXPECT_EQ(run("on a|put 1|end a|", 2).text, "on a|  put 1|end a|");
}

TEST(Indent, TheSelectionStaysOnItsCharacters) {
    // "on a|    put 1|end a": the caret in the leading spaces of line 2 goes
    // to its first character; an offset inside the text moves with it.
    Indented r = run("on a|    put 1|end a", 2, 6, 10);
    EXPECT_EQ(r.text, "on a|  put 1|end a");
    EXPECT_EQ(r.start, 7);   // before "put"
    EXPECT_EQ(r.end, 8);     // after "p"
    // Offset 11 is the end of the text; two spaces before "put" and two after the last return move
    // it to 15.
    Indented e = run("on a|put 1|", 2, 11, 11);
    EXPECT_EQ(e.text, "on a|  put 1|  ");
    EXPECT_EQ(e.start, 15);
}

TEST(Indent, InPlaceReplacesTheText) {
    std::string source = cr("on a|put 1|end a");
    Handle h;
    ASSERT_EQ(PtrToHand(source.data(), &h, static_cast<Size>(source.size())), noErr);
    SInt32 start = 0, end = 0;
    // The same handle stays valid while its text grows from 16 to 19 bytes.
    xvl4indent(h, &start, &end, 3);
    EXPECT_EQ(bars(std::string(reinterpret_cast<const char*>(deref(h)), std::size_t(GetHandleSize(h)))),
              "on a|   put 1|end a");
    DisposeHandle(h);
}

// Six lines give seven levels, because the empty end after the last return counts too.
TEST(Indent, LevelsOfEveryLine) {
    std::string s = cr("on a|if x then|put 1 \xC2|2|end if|end a|");
    SInt16 last = -1;
    std::vector<SInt16> levels =
        indentlevels(reinterpret_cast<const UInt8*>(s.data()), static_cast<SInt32>(s.size()), &last);
    EXPECT_EQ(levels, (std::vector<SInt16>{0, 1, 2, 3, 1, 0, 0}));
    EXPECT_EQ(last, 0);
}

} // namespace
