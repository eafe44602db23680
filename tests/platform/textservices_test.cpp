// Text-services documents and the updates the input method's composition
// sends to the active one, as the application's 'tsvc' handler receives them.
#include "platform/appleevents.h"
#include "platform/textservices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// An update as received: refcon, text, confirmed length and the highlight
// ranges ({start, end, style} each).
struct update {
    SInt32 refcon = 0;
    std::string text;
    // 0 while the composition goes on, -1 in the update that ends it.
    SInt32 fixed = 0;
    // Flattened to three numbers a range: {0, 3, 2, 3, 3, 1} is the whole text in style 2, then an
    // empty range at caret 3 in style 1. Stays empty when the update carries no ranges.
    std::vector<SInt32> ranges;
    bool operator==(const update&) const = default;
};

// Global because the handler is a plain function with no access to the fixture; SetUp empties it.
std::vector<update> received;

// Copies one update out of the event and appends it to received. The checks are EXPECT because a
// fatal ASSERT cannot be used in a function that returns a value.
OSErr recordupdate(const AppleEvent* event, AppleEvent*, SRefCon) {
    update u;
    DescType type;
    Size size = 0;
    EXPECT_EQ(AEGetParamPtr(event, FOUR_CHAR_CODE("refc"), typeSInt32, &type, &u.refcon, 4, &size), noErr);
    char text[256];
    EXPECT_EQ(AEGetParamPtr(event, FOUR_CHAR_CODE("kdat"), typeChar, &type, text, sizeof text, &size), noErr);
    u.text.assign(text, std::size_t(size));
    EXPECT_EQ(AEGetParamPtr(event, FOUR_CHAR_CODE("fixl"), typeSInt32, &type, &u.fixed, 4, &size), noErr);
    UInt8 ranges[64];
    // The ranges are optional: the updates that end a composition have none, so a failed read here
    // is no test failure.
    if (AEGetParamPtr(event, FOUR_CHAR_CODE("hrng"), FOUR_CHAR_CODE("tray"), &type, ranges, sizeof ranges, &size) ==
        noErr) {
        SInt16 count;
        std::memcpy(&count, ranges, 2);
        // A 2-byte count is followed by 10-byte records of start, end and style. The size check
        // keeps a count larger than the data from reading past it: two ranges need 22 bytes.
        for (SInt16 i = 0; i < count && 2 + (i + 1) * 10 <= size; ++i) {
            SInt32 start, end;
            SInt16 style;
            // Copied rather than cast, as the records begin at 2, 12 and so on, where a 4-byte
            // value need not be aligned.
            std::memcpy(&start, ranges + 2 + 10 * i, 4);
            std::memcpy(&end, ranges + 6 + 10 * i, 4);
            std::memcpy(&style, ranges + 10 + 10 * i, 2);
            u.ranges.insert(u.ranges.end(), {start, end, style});
        }
    }
    received.push_back(u);
    return noErr;
}

// The documents, the composition and received outlive a single test, so the service is reset on
// both sides of each one.
class TextServices : public ::testing::Test {
protected:
    void SetUp() override {
        veltextservices::reset();
        received.clear();
        // A fatal failure here makes the framework skip the test body, which could not receive
        // updates without the handler.
        ASSERT_EQ(AEInstallEventHandler(FOUR_CHAR_CODE("tsvc"), FOUR_CHAR_CODE("updt"), &recordupdate, 0, false), noErr);
    }
    void TearDown() override {
        (void)AERemoveEventHandler(FOUR_CHAR_CODE("tsvc"), FOUR_CHAR_CODE("updt"), &recordupdate, false);
        veltextservices::reset();
    }
    static TSMDocumentID newdocument(SInt32 refcon) {
        const OSType tsvc = FOUR_CHAR_CODE("tsvc");
        TSMDocumentID d = 0;
        EXPECT_EQ(NewTSMDocument(1, &tsvc, &d, refcon), noErr);
        return d;
    }
};

TEST_F(TextServices, DocumentsAreMadeActivatedAndDeleted) {
    const OSType tsvc = FOUR_CHAR_CODE("tsvc");
    TSMDocumentID d = 0;
    EXPECT_EQ(NewTSMDocument(0, &tsvc, &d, 0), paramErr);
    EXPECT_EQ(NewTSMDocument(1, nullptr, &d, 0), paramErr);
    const TSMDocumentID a = newdocument(7), b = newdocument(8);
    EXPECT_NE(a, b);
    EXPECT_FALSE(veltextservices::activedocument());
    EXPECT_EQ(ActivateTSMDocument(a), noErr);
    EXPECT_EQ(veltextservices::activedocument(), a);
    // Deactivating another document leaves the active one.
    EXPECT_EQ(DeactivateTSMDocument(b), noErr);
    EXPECT_EQ(veltextservices::activedocument(), a);
    // Deleting the active document also leaves none active, and its id is refused from then on.
    EXPECT_EQ(DeleteTSMDocument(a), noErr);
    EXPECT_FALSE(veltextservices::activedocument());
    for (OSErr err : {DeleteTSMDocument(a), ActivateTSMDocument(a), DeactivateTSMDocument(a), FixTSMDocument(a)})
        EXPECT_EQ(err, paramErr);
    EXPECT_EQ(FixTSMDocument(b), noErr);  // nothing composed: nothing sent
    EXPECT_TRUE(received.empty());
}

// A true result means the text was taken; false leaves it to the caller. The comparison at the end
// also shows that the refused calls sent nothing.
TEST_F(TextServices, TheCompositionGoesToTheActiveDocument) {
    // No active document: nothing is taken.
    EXPECT_FALSE(veltextservices::compose("abc", 3));
    EXPECT_FALSE(veltextservices::commit("abc"));
    const TSMDocumentID d = newdocument(42);
    ASSERT_EQ(ActivateTSMDocument(d), noErr);
    // Without a composition, confirmed text is the host's to type.
    EXPECT_FALSE(veltextservices::commit("abc"));
    EXPECT_TRUE(veltextservices::compose("abc", 3));
    EXPECT_TRUE(veltextservices::composing());
    // Caret 9 is brought back to 3, the length of "xyz", so the second range is {3, 3, 1}.
    EXPECT_TRUE(veltextservices::compose("xyz", 9));  // the caret is kept inside the text
    EXPECT_TRUE(veltextservices::commit("XYZ"));
    EXPECT_FALSE(veltextservices::composing());
    EXPECT_EQ(received, (std::vector<update>{{42, "abc", 0, {0, 3, 2, 3, 3, 1}},
                                             {42, "xyz", 0, {0, 3, 2, 3, 3, 1}},
                                             {42, "XYZ", -1, {}}}));
}

TEST_F(TextServices, FixingAndDroppingEndTheComposition) {
    const TSMDocumentID d = newdocument(5);
    ASSERT_EQ(ActivateTSMDocument(d), noErr);
    ASSERT_TRUE(veltextservices::compose("ab", 1));
    // Fixing sends the composed text once more with -1 and no ranges, so "ab" arrives twice.
    EXPECT_EQ(FixTSMDocument(d), noErr);
    EXPECT_FALSE(veltextservices::composing());
    // Dropped: an empty update that closes the area; then nothing to drop.
    ASSERT_TRUE(veltextservices::compose("cd", 0));
    EXPECT_TRUE(veltextservices::compose("", 0));
    // Still true although nothing is composed any more, but it sends no second empty update.
    EXPECT_TRUE(veltextservices::compose("", 0));
    EXPECT_EQ(received, (std::vector<update>{{5, "ab", 0, {0, 2, 2, 1, 1, 1}},
                                             {5, "ab", -1, {}},
                                             {5, "cd", 0, {0, 2, 2, 0, 0, 1}},
                                             {5, "", -1, {}}}));
}

} // namespace
