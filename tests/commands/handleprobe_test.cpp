// The handle-validity probe, unarmed and armed.
#include "commands/handleprobe.h"
#include "platform/memory.h"
#include "state/mainglobals.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Arms the probe for one scope. The setting must be on before installsigcatchers(1), which
// otherwise leaves the probe unarmed; the destructor undoes both steps in reverse order.
struct Armed {
    SInt16 savedsetting = mainglobals.validateuserprops;
    SInt16 old = 0;
    Armed() {
        mainglobals.validateuserprops = 1;
        old = installsigcatchers(1);
    }
    ~Armed() {
        installsigcatchers(old);
        mainglobals.validateuserprops = savedsetting;
    }
};

TEST(HandleProbe, SmallValuesAndAllBitsAreNeverHandles) {
    // 0x7FFE is the last small value refused; 0x7FFF already passes when unarmed. Armed lives for
    // one pass of the loop, so each value is tried unarmed first, then armed.
    for (UInt32 v : {0u, 1u, 0x7FFEu, 0xFFFFFFFFu}) {
        EXPECT_FALSE(ishandlevalid(v)) << v;
        Armed armed;
        EXPECT_FALSE(ishandlevalid(v)) << v;
    }
}

TEST(HandleProbe, UnarmedAnswersTrueWithoutLooking) {
    EXPECT_TRUE(ishandlevalid(0x7FFF));
    EXPECT_TRUE(ishandlevalid(0xDEADBEEF));
}

TEST(HandleProbe, ArmedAsksTheMemoryManager) {
    struct sigaction before{};
    // A null new action only reads the current handler, here before arming.
    sigaction(SIGSEGV, nullptr, &before);
    Armed armed;
    Handle live = NewHandle(16);
    ASSERT_TRUE(live);
    EXPECT_TRUE(ishandlevalid(live.id));
    Handle gone = NewHandle(16);
    // The id is kept as a plain number, so it can still be probed once the handle is disposed of.
    const UInt32 stale = gone.id;
    DisposeHandle(gone);
    EXPECT_FALSE(ishandlevalid(stale));
    EXPECT_FALSE(ishandlevalid(0xDEADBEEF));
    DisposeHandle(live);
    // The handlers the process had are back after each probe.
    struct sigaction now{};
    sigaction(SIGSEGV, nullptr, &now);
    EXPECT_EQ(now.sa_handler, before.sa_handler);
}

TEST(HandleProbe, ArmingNeedsValidateUserProps) {
    const SInt16 saved = mainglobals.validateuserprops;
    mainglobals.validateuserprops = 0;
    EXPECT_EQ(installsigcatchers(1), 0);
    EXPECT_TRUE(ishandlevalid(0xDEADBEEF));  // still unarmed
    mainglobals.validateuserprops = 1;
    // installsigcatchers returns the previous state: 0 here, then 1 below, which proves this call
    // armed the probe and leaves it unarmed again.
    EXPECT_EQ(installsigcatchers(1), 0);
    EXPECT_EQ(installsigcatchers(0), 1);
    mainglobals.validateuserprops = saved;
}

} // namespace
