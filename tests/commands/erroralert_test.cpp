// The scriptError command shows the error alert for its number, limited to
// 16 bits.
#include "files/dialogs.h"
#include "tests/card/cardworld.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ErrorAlert : public cardtest::CardWorld {};

// A number outside the range goes to the nearest limit instead of wrapping: 70000 would wrap to
// 4464 but shows 32767. The last row shows that a whole expression is evaluated first.
TEST_F(ErrorAlert, ShowsTheNumberWithinSixteenBits) {
    ASSERT_EQ(opentour(), 0);
    const struct {
        const char* statement;
        const char* title;
    } cases[] = {
        {"scriptError 70000", "Velscript Error Number 32767:"},
        {"scriptError -40000", "Velscript Error Number -32768:"},
        {"scriptError 2 + 3", "Velscript Error Number 5:"},
    };
    for (const auto& c : cases) {
        // Emptied for each row, so a count of 1 can only be this statement's alert.
        alertlog::clear();
        EXPECT_EQ(run(c.statement), 0) << c.statement;
        ASSERT_EQ(alertlog::count(), 1) << c.statement;
        const unsigned char* t = alertlog::title();
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(t + 1), t[0]), c.title);
    }
}

} // namespace
