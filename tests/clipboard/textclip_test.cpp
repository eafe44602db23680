// The text clipboard against the host's clipboard: the text scrap going out
// as 'TEXT', and text another program put there coming in, replacing the
// object clipboard.
#include "clipboard/objectclip.h"
#include "commands/clipservices.h"
#include "host/headless.h"
#include "platform/host.h"
#include "platform/memory.h"
#include "platform/scrap.h"
#include "platform/textedit.h"
#include "state/mainglobals.h"
#include "clipboard/clipboardservices.h"
#include "shell/utilities.h"
#include "storage/records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Each test gets a new headless host, empty handles in the globals and a scrap seed matching the
// just-cleared scrap, so a later seed mismatch comes from the test itself. The tests then compare
// what the clip functions return with plain strings. taken() makes that possible: it copies the
// handle's bytes and disposes the handle, so pass it only handles the caller owns. A null handle
// reads as "<null>", which keeps it distinct from an empty one.
std::string taken(Handle h) {
    if (!h) return "<null>";
    std::string s(reinterpret_cast<const char*>(derefread(h)), std::size_t(GetHandleSize(h)));
    DisposeHandle(h);
    return s;
}

struct TextClipboard : ::testing::Test {
    velhost::HeadlessHost host;
    void SetUp() override {
        velhost::install(&host);
        mainglobals.clipspots = NewHandle(0);
        mainglobals.clipclut = NewHandle(0);
        EXPECT_EQ(ClearCurrentScrap(), noErr);
        // Read after the clear, so that the clear itself does not look like a change.
        mainglobals.scrapseed = currentscrap();
    }
    void TearDown() override {
        emptyobjectclip();
        DisposeHandle(mainglobals.clipspots);
        DisposeHandle(mainglobals.clipclut);
        mainglobals.clipspots = mainglobals.clipclut = Handle();
        // The host is a member of the fixture, so it must be uninstalled before it is destroyed.
        velhost::install(nullptr);
    }
    // Appends one raw spot record, raising entrycount<spot> by one.
    void putpart() {
        spot s{};
        s.style = 100;
        s.id = 7;
        EXPECT_EQ(PtrAndHand(&s, mainglobals.clipspots, sizeof s), noErr);
    }
    void settescrap(const std::string& roman) {
        Handle scrap = TEScrapHandle();
        // Resizing can move the block, so it is dereferenced only afterwards.
        SetHandleSize(scrap, Size(roman.size()));
        if (!roman.empty()) std::memcpy(deref(scrap), roman.data(), roman.size());
    }
};

TEST_F(TextClipboard, TextScrapGoesOutAsTextAndReachesTheHost) {
    struct Case {
        std::string roman, utf8;
    } cases[] = {
        {"plain", "plain"},
        {"caf\x8E", "caf\xC3\xA9"},       // Mac Roman e acute
        {"one\rtwo", "one\ntwo"},          // returns become line feeds
        {"", ""},
    };
    // The cases share one host; the final empty one must overwrite "one\ntwo" left by the case
    // before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        settescrap(c.roman);
        textoscrap();
        EXPECT_EQ(host.clipboardtext(), c.utf8);
        EXPECT_EQ(taken(cliptext()), c.roman);
        // The player wrote it: no change is noticed.
        EXPECT_EQ(mainglobals.scrapseed, currentscrap());
    }
}

TEST_F(TextClipboard, HostTextReplacesTheObjectClipboard) {
    putpart();
    EXPECT_STREQ(clipname(), "objects");
    // Leaves scrapseed alone, so the part put above is now out of date.
    host.setclipboardtext("from elsewhere \xE2\x82\xAC");
    EXPECT_EQ(taken(cliptext()), "from elsewhere \xDB");  // the euro sign in Mac Roman
    EXPECT_STREQ(clipname(), "text");
    EXPECT_EQ(entrycount<spot>(mainglobals.clipspots), 0);
    EXPECT_EQ(taken(clipflavors()), "TEXT,utxt");
    EXPECT_EQ(clipflavorcount(), 2);
    // Flavours count from 1, so with two of them 0 and 3 lie just outside the range.
    EXPECT_EQ(taken(clipflavor(0)), "<null>");
    EXPECT_EQ(taken(clipflavor(3)), "<null>");
    EXPECT_EQ(taken(cliprtf()), "<null>");
    EXPECT_EQ(taken(clipobject(1)), "<null>");
}

TEST_F(TextClipboard, EmptiedClipboardIsEmpty) {
    host.setclipboardtext("");
    EXPECT_EQ(ClearCurrentScrap(), noErr);
    EXPECT_STREQ(clipname(), "empty");
    // No flavours gives an empty handle, not a null one.
    EXPECT_EQ(taken(clipflavors()), "");
}

} // namespace
