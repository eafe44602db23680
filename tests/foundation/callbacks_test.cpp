#include "foundation/callbacks.h"

#include "shell/mainglobals.h"
#include "storage/nomemory.h"
#include "storage/star.h"
#include "storage/vir.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(CallbackTable, SlotsByNumber) {
    initcarbonprocs();
    void* procs = mainglobals.procs;
    EXPECT_EQ(procs, static_cast<void*>(carbonproctable));
    // Null slots stay null; numbers outside the table give null.
    for (SInt16 n : {0, 8, 15, 31, 42, 79, 117, 262, 284, 481, -1, 482}) EXPECT_EQ(getproc(n), nullptr) << n;
    struct {
        SInt16 n;
        ProcPtr expected;
    } cases[] = {
        {72, reinterpret_cast<ProcPtr>(getvir)},
        {78, reinterpret_cast<ProcPtr>(nomemory)},
        {109, reinterpret_cast<ProcPtr>(getstar)},
        {123, reinterpret_cast<ProcPtr>(mysprintf)},
        {224, reinterpret_cast<ProcPtr>(myvsprintf)},
        {457, reinterpret_cast<ProcPtr>(verifystar)},
    };
    for (auto c : cases) EXPECT_EQ(getproc(c.n), c.expected) << c.n;

    // External code calls through the slots.
    char buffer[32];
    auto print = reinterpret_cast<int (*)(char*, const char*, ...)>(getproc(123));
    EXPECT_EQ(print(buffer, "%d-%s", 42, "x"), 4);
    EXPECT_STREQ(buffer, "42-x");
    auto length = reinterpret_cast<std::size_t (*)(const char*)>(getproc(442));
    EXPECT_EQ(length("four"), 4u);
    int a = 0, b = 0;
    EXPECT_EQ(mysscanf("7 9", "%d %d", &a, &b), 2);
    EXPECT_EQ(a + b, 16);
}

TEST(CallbackTable, NothingIsDropped) {
    for (UInt32 mask : {0u, 1u, 16u, 64u, 0xFFFFFFFFu}) EXPECT_EQ(theyMustDie(mask), 0);
}

} // namespace
