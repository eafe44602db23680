// errorOffset and traceIsOpen: what the function words read of the recorded
// error and of the trace state.
#include "script/context.h"
#include "tests/card/cardworld.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ErrorState : public cardtest::CardWorld {
protected:
    std::string message(const std::string& expression) {
        EXPECT_EQ(run("put " + expression + " into msg"), 0) << expression;
        Handle h = mainglobals.msgtext;
        return std::string(reinterpret_cast<const char*>(deref(h)), std::size_t(GetHandleSize(h)));
    }
};

// The erring card's scriptError handler reads the position of the error.
TEST_F(ErrorState, ErrorOffsetGivesLineLineStartAndOffset) {
    addhandler("One", "on fail\rget the name of card 99\rend fail\r"
                      "on scriptError n\r  global got\r  put the errorOffset into got\rend scriptError\r");
    ASSERT_EQ(opentour(), 0);
    run("fail");
    // Line 2 starts after "on fail" and its return, at 8; the failing
    // expression "the name of card 99" at 12.
    EXPECT_EQ(global("got"), "2,8,12");
    // No error recorded: empty.
    interp().errors.offset = -1;
    EXPECT_EQ(message("the errorOffset"), "");
}

TEST_F(ErrorState, TraceIsOpenNeedsTracingAndItsOpenBit) {
    ASSERT_EQ(opentour(), 0);
    const struct {
        SInt16 tracing, mode;
        const char* open;
    } cases[] = {{0, 0, "false"}, {0, 1, "false"}, {1, 0x03E0, "false"}, {1, 0x03E1, "true"}};
    for (const auto& c : cases) {
        mainglobals.tracing = c.tracing;
        mainglobals.abortcount = c.mode;
        EXPECT_EQ(message("the traceIsOpen"), c.open) << c.tracing << "/" << c.mode;
    }
    mainglobals.tracing = 0;
    mainglobals.abortcount = 0;
}

} // namespace
