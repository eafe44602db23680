/*
 * Checks that a CFArray takes one retain for each slot it fills, gives them back when it is
 * released, and answers a bad index, a null value or a null array with null or zero.
 */
#include "platform/cfarray.h"

#include <gtest/gtest.h>

namespace {

TEST(Arrays, HoldARetainOnEachValue) {
    CFStringRef a = CFStringCreateWithCString(nullptr, "a", kCFStringEncodingUTF8);
    CFStringRef b = CFStringCreateWithCString(nullptr, "b", kCFStringEncodingUTF8);
    const void* values[] = {a, b, a};
    CFArrayRef array = CFArrayCreate(nullptr, values, 3, nullptr);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(CFGetTypeID(array), CFArrayGetTypeID());
    EXPECT_EQ(CFArrayGetCount(array), 3);
    // One reference from creation plus one for each of the two slots that hold a makes 3.
    EXPECT_EQ(CFGetRetainCount(a), 3);
    EXPECT_EQ(CFArrayGetValueAtIndex(array, 1), b);
    EXPECT_EQ(CFArrayGetValueAtIndex(array, 3), nullptr);
    EXPECT_EQ(CFArrayGetValueAtIndex(array, -1), nullptr);
    CFRelease(array);
    EXPECT_EQ(CFGetRetainCount(a), 1);
    EXPECT_EQ(CFGetRetainCount(b), 1);

    const void* withnull[] = {a, nullptr};
    EXPECT_EQ(CFArrayCreate(nullptr, withnull, 2, nullptr), nullptr);
    EXPECT_EQ(CFGetRetainCount(a), 1);
    EXPECT_EQ(CFArrayGetCount(nullptr), 0);
    CFRelease(a);
    CFRelease(b);
}

} // namespace
