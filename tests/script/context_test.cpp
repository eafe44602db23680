// The interpreter context starts empty and start-up's reset brings back its
// start values, whatever a run left in it.
#include "script/context.h"

#include <gtest/gtest.h>

namespace {

class InterpContext : public ::testing::Test {
  protected:
    void SetUp() override { resetinterp(); }
    void TearDown() override { resetinterp(); }
};

// What a find leaves behind, set to values no start value has.
void leaveafind() {
    interpcontext::findstate& f = interp().find;
    f.line = f.text = f.chunk = f.field = f.window = f.hand = Handle(0x10001);
    f.rect = Rect{10, 20, 30, 40};
    f.wind = WindowRef(7u);
    f.beg = 5;
    f.end = 9;
    f.off = 2;
    f.look = 4;
    f.give.kind = selname;
    f.bail = 3;
    f.incard = 1;
}

TEST_F(InterpContext, ResetGivesTheStartValues) {
    leaveafind();
    resetinterp();
    const interpcontext::findstate& f = interp().find;
    const struct {
        const char* name;
        long long value;
        long long expected;
    } cases[] = {
        {"find.line", f.line.id, 0},
        {"find.text", f.text.id, 0},
        {"find.chunk", f.chunk.id, 0},
        {"find.field", f.field.id, 0},
        {"find.window", f.window.id, 0},
        {"find.hand", f.hand.id, 0},
        // Nothing is framed: the frame rectangle is empty, the window none.
        {"find.rect.top", f.rect.top, 32767},
        {"find.rect.left", f.rect.left, 32767},
        {"find.rect.bottom", f.rect.bottom, -32768},
        {"find.rect.right", f.rect.right, -32768},
        {"find.wind", f.wind.id, 0},
        {"find.beg", f.beg, 0},
        {"find.end", f.end, 0},
        {"find.off", f.off, 0},
        {"find.look", f.look, 0},
        {"find.give.kind", f.give.kind, selnone},
        {"find.bail", f.bail, 0},
        {"find.incard", f.incard, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value, c.expected) << c.name;
}

} // namespace
