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

// What a failed run leaves behind: stacks and levels in use, an error noted,
// handlers defined.
void leavearun() {
    interpcontext& c = interp();
    c.stacks.exprdepth = 4;
    c.stacks.repeattop = c.stacks.switchtop = 2;
    c.stacks.trydepth = 1;
    c.messages.levelcap = 60;
    c.messages.leveltop = 3;
    c.messages.sending = 2;
    c.messages.comdefined[0] = c.messages.comdefined[sizeof c.messages.comdefined - 1] = 1;
    c.messages.fundefined[0] = c.messages.fundefined[sizeof c.messages.fundefined - 1] = 1;
    c.errors.offset = 7;
    c.chunk.addcount = c.chunk.delcount = 2;
    c.chunk.chunkflag = 1;
    c.chunk.tempbeg = c.chunk.tempend = 6;
}

bool cleared(const UInt8* bytes, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (bytes[i] != 0) return false;
    return true;
}

// A handler-defined flag for every command and every function token.
static_assert(sizeof interpcontext::messagestate::comdefined == tklastcommand - tkfirstcommand + 1);
static_assert(sizeof interpcontext::messagestate::fundefined == tklastfunction - tkfirstfunction + 1);

TEST_F(InterpContext, ResetGivesTheStartValues) {
    leaveafind();
    leavearun();
    resetinterp();
    const interpcontext& c = interp();
    const interpcontext::findstate& f = c.find;
    const struct {
        const char* name;
        long long value;
        long long expected;
    } cases[] = {
        // Empty stacks, no handler running, no error noted.
        {"stacks.exprdepth", c.stacks.exprdepth, -1},
        {"stacks.repeattop", c.stacks.repeattop, -1},
        {"stacks.switchtop", c.stacks.switchtop, -1},
        {"stacks.trydepth", c.stacks.trydepth, 0},
        {"messages.levelcap", c.messages.levelcap, 30},
        {"messages.leveltop", c.messages.leveltop, -1},
        {"messages.sending", c.messages.sending, 0},
        {"errors.offset", c.errors.offset, -1},
        {"chunk.addcount", c.chunk.addcount, 0},
        {"chunk.delcount", c.chunk.delcount, 0},
        {"chunk.chunkflag", c.chunk.chunkflag, 0},
        {"chunk.tempbeg", c.chunk.tempbeg, 0},
        {"chunk.tempend", c.chunk.tempend, 0},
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
    for (const auto& one : cases) EXPECT_EQ(one.value, one.expected) << one.name;
    EXPECT_TRUE(cleared(c.messages.comdefined, sizeof c.messages.comdefined));
    EXPECT_TRUE(cleared(c.messages.fundefined, sizeof c.messages.fundefined));
}

// The inserted scripts and the target-name buffer are the engine's from its
// start (filled when it starts, made by initface): a reset must not drop them,
// or every later path would lose its front and back scripts.
TEST_F(InterpContext, ResetKeepsWhatThePathsAreBuiltFrom) {
    interpcontext::pathstate& p = interp().paths;
    p.targhand = Handle(0x10002);
    p.prehiers[0].stale = 1;
    p.posthiers[posthiercount - 1].stale = 1;
    p.editprehiers[0].h.kind = hierback;
    p.editposthiers[0].h.kind = hierwind;
    resetinterp();
    EXPECT_EQ(p.targhand.id, 0x10002u);
    EXPECT_EQ(p.prehiers[0].stale, 1);
    EXPECT_EQ(p.posthiers[posthiercount - 1].stale, 1);
    EXPECT_EQ(p.editprehiers[0].h.kind, hierback);
    EXPECT_EQ(p.editposthiers[0].h.kind, hierwind);
    p = interpcontext::pathstate{};
}

} // namespace
