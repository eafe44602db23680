// Reads of a block as a record or as an array entry, checked against the
// block's size where reads are checked (the sanitizer and Debug builds): a
// read the block cannot hold ends the process naming the caller's line.
#include "platform/memory.h"
#include "storage/records.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct pair32 {
    UInt32 a, b;
};

TEST(CheckedReadsDeathTest, AReadTheBlockCannotHoldNamesItsCaller) {
#if !VELMORA_CHECKED_READS
    GTEST_SKIP() << "reads are checked in the sanitizer and Debug builds";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* what;
        Size size;  // of the block read
        std::function<void(Handle)> read;
        bool fails;
    } cases[] = {
        {"the last entry", 12, [](Handle h) { (void)loadentry<UInt32>(h, 2); }, false},
        {"one entry past the end", 12, [](Handle h) { (void)loadentry<UInt32>(h, 3); }, true},
        {"an entry half past the end", 10, [](Handle h) { (void)loadentry<UInt32>(h, 2); }, true},
        {"a negative entry", 12, [](Handle h) { (void)loadentry<UInt32>(h, -1); }, true},
        {"a store past the end", 8, [](Handle h) { storeentry<pair32>(h, 1, pair32{1, 2}); }, true},
        {"a record the block holds", 8, [](Handle h) { (void)derefas<pair32>(h)->b; }, false},
        {"a record longer than the block", 6, [](Handle h) { (void)derefas<pair32>(h)->a; }, true},
        {"an empty block as an array", 0, [](Handle h) { (void)derefas<pair32>(h); }, false},
    };
    for (const auto& c : cases) {
        Handle h = NewHandleClear(c.size);
        ASSERT_TRUE(h) << c.what;
        if (c.fails) {
            EXPECT_DEATH(c.read(h), "tests/storage/checkedreads_test.cpp:[0-9]+: a read of") << c.what;
        } else {
            c.read(h);
        }
        DisposeHandle(h);
    }
#endif
}

} // namespace
