// Part predicates and the upkeep of fields' text records.
#include "storage/partpredicates.h"

#include "render/fieldconfig.h"
#include "render/fieldgeometry.h"
#include "foundation/geometry.h"
#include "platform/memory.h"
#include "state/mainglobals.h"
#include "storage/dupe.h"
#include "storage/fieldtext.h"
#include "textengine/we.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A copy of a value that may sit at an unaligned place in a packed record.
template <class T> T copy(T value) { return value; }

// Everything but the style, class and rectangle is zero. The rectangle runs from 10 to 110
// vertically and 20 to 220 across, which the resync test below moves down by 40.
spot part(UInt16 style, UInt16 cls) {
    spot s{};
    s.style = style;
    s.cls = cls;
    s.rect = Rect{10, 20, 110, 220};
    return s;
}

// The predicates read the current tool and the open field from mainglobals, so each test starts
// from cleared globals and leaves them cleared for the next.
class Predicates : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(static_cast<void*>(&mainglobals), 0, sizeof mainglobals);
        // Zero is a valid field index, so clearing the globals is not enough to say that no field
        // is open.
        mainglobals.fieldidx = -1;
        mainglobals.curwind.tool = browsetool;
    }
    void TearDown() override {
        // Comes before the clearing, which would otherwise lose the handle.
        if (mainglobals.windlist) DisposeHandle(mainglobals.windlist);
        std::memset(static_cast<void*>(&mainglobals), 0, sizeof mainglobals);
    }
};

TEST_F(Predicates, ListsActAsPlainFieldsUnderTheTextTool) {
    struct {
        UInt16 style;
        SInt16 tool;
        bool list, scrolls;
    } cases[] = {
        {303, browsetool, true, false}, {303, texttool, false, true}, {302, browsetool, true, false},
        {302, texttool, false, false},  {301, browsetool, false, true}, {300, texttool, false, false},
    };
    // The same style is tried under both tools: 303 is a list when browsing, but under the text
    // tool it becomes a field that scrolls.
    for (auto c : cases) {
        mainglobals.curwind.tool = c.tool;
        spot s = part(c.style, 2);
        EXPECT_EQ(islist(&s), c.list) << c.style << " tool " << c.tool;
        EXPECT_EQ(fieldcanscroll(&s), c.scrolls) << c.style << " tool " << c.tool;
    }
}

TEST_F(Predicates, StylesAndFlags) {
    EXPECT_FALSE(usesnewtext(nullptr));
    EXPECT_FALSE(allowsobjects(nullptr));
    EXPECT_FALSE(isversion4spot(nullptr));
    spot b = part(209, 1);
    EXPECT_TRUE(hasize(&b));
    EXPECT_TRUE(hasorientation(&b));
    EXPECT_FALSE(hascontentype(&b));
    b.flags = spotversion4;
    EXPECT_TRUE(isversion4spot(&b));
    // The flag alone does not decide: with class 0 the part no longer counts, although the flag is
    // still set.
    b.cls = 0;
    EXPECT_FALSE(isversion4spot(&b));

    spot f = part(300, 2);
    f.flags = spotobjects;
    // The three settings share the byte draw[4], so each predicate has to test its own bit.
    f.draw[26 - 22] = fieldreadonly | fieldmonostyle | fieldruler;
    EXPECT_TRUE(allowsobjects(&f));
    EXPECT_TRUE(fieldisreadonly(&f));
    EXPECT_TRUE(fieldismonostyle(&f));
    EXPECT_TRUE(fieldhasruler(&f));
    f.style = 302;  // a list carries no objects and no ruler
    EXPECT_FALSE(allowsobjects(&f));
    EXPECT_FALSE(fieldhasruler(&f));
    EXPECT_TRUE(fieldisreadonly(&f));
}

TEST_F(Predicates, NoFieldIsOpenWhileFieldIndexIsNegative) {
    WEReference we;
    ASSERT_EQ(WENew(nullptr, nullptr, 0, &we), noErr);
    spot f = part(300, 2);
    // The part's text record matches the open one, so the negative index is the only thing that
    // can make the answer false.
    f.textrec = we.id;
    mainglobals.fieldwe = we;
    EXPECT_FALSE(havefield(&f));
    mainglobals.curwind.tool = texttool;
    EXPECT_FALSE(havefield(&f));
    EXPECT_FALSE(bool(mainglobals.fieldwe));  // cleared under the text tool
    mainglobals.fieldidx = 0;
    // Set again because the call under the text tool cleared it. With index 0 the field counts as
    // open, even under that tool.
    mainglobals.fieldwe = we;
    EXPECT_TRUE(havefield(&f));
    WEDispose(we);
}

TEST_F(Predicates, ResyncLeavesAnUnchangedRecordAlone) {
    spot f = part(301, 2);
    LongRect dest, view;
    longdestview(&f, &dest, &view);
    WEReference we;
    ASSERT_EQ(WENew(&dest, &view, 0, &we), noErr);
    f.textrec = we.id;
    // Scrolling shows up as a shifted destination rectangle. It must not count as a change, or a
    // resync would throw away the user's scroll position.
    dest.top -= 30;  // scrolled
    WESetDestRect(&dest, we);
    EXPECT_FALSE(fldrecthaschanged(&f));
    resyncwerects(&f);
    LongRect after;
    WEGetDestRect(&after, we);
    EXPECT_TRUE(EqualLongRect(&after, &dest));

    // Moved: the view follows, and the stored scroll stays applied.
    f.rect = Rect{50, 20, 150, 220};
    // After a move the scroll comes from the part's stored value, so the expected top is the new
    // view's top plus the top margin minus 30. The text height is carried over from the old
    // rectangle.
    setfieldscroll(&f, 30);
    EXPECT_TRUE(fldrecthaschanged(&f));
    resyncwerects(&f);
    LongRect newdest, newview, recview;
    longdestview(&f, &newdest, &newview);
    WEGetViewRect(&recview, we);
    WEGetDestRect(&after, we);
    EXPECT_TRUE(EqualLongRect(&recview, &newview));
    Rect margins;
    fldmargins(&f, &margins);
    EXPECT_EQ(copy(after.top), newview.top + margins.top - 30);
    EXPECT_EQ(after.bottom - after.top, dest.bottom - dest.top);
    WEDispose(we);
}

TEST_F(Predicates, CleaningRecordsPacksChangedTextUnlessAskedToKeepIt) {
    WEReference edited, clean;
    ASSERT_EQ(WENew(nullptr, nullptr, 0, &edited), noErr);
    ASSERT_EQ(WENew(nullptr, nullptr, 0, &clean), noErr);
    EXPECT_EQ(WEPut(0, 0, "new", 3, 0xFFF, 0, 0, nullptr, nullptr, edited), noErr);
    // This flag marks the record as changed, and it decides which of the two records the first
    // cleaning spares.
    SetWERecDirtyFlag(edited, 1);
    spot a = part(300, 2), b = part(301, 2);
    a.textrec = edited.id;
    b.textrec = clean.id;
    Handle list = NewHandle(0);
    EXPECT_EQ(PtrAndHand(&a, list, sizeof a), noErr);
    EXPECT_EQ(PtrAndHand(&b, list, sizeof b), noErr);
    windloc w{};
    w.cardspots = list;
    EXPECT_EQ(PtrToHand(&w, &mainglobals.windlist, sizeof w), noErr);
    mainglobals.windcount = 1;

    // Keeping changed records: only the unchanged one goes.
    EXPECT_EQ(cleanwerecs(1), 1);
    EXPECT_EQ(UInt32(loadentry<spot>(list, 1).textrec), 0u);
    EXPECT_EQ(cleanwerecs(1), 0);
    EXPECT_NE(UInt32(loadentry<spot>(list, 0).textrec), 0u);
    // Without: the edited text is packed into the part first.
    EXPECT_EQ(cleanwerecs(0), 1);
    spot packed = loadentry<spot>(list, 0);
    EXPECT_EQ(UInt32(packed.textrec), 0u);
    Handle text;
    // Hands out a separate handle, which the test has to free.
    ASSERT_EQ(fieldtextcopy(&packed, &text), noErr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(deref(text)), 3), "new");
    DisposeHandle(text);
    // TearDown disposes of the window list's handle alone, so the parts it refers to are freed
    // here.
    EXPECT_EQ(dumpspot(list), noErr);
}

TEST_F(Predicates, AutoIndentSettings) {
    WEReference we;
    ASSERT_EQ(WENew(nullptr, nullptr, 0, &we), noErr);
    EXPECT_EQ(GetAutoIndentSize(we), 0);
    EXPECT_EQ(GetAutoIndentSpaceWidth(we), 0);
    // The size and the feature flag are independent: a size of 4 does not turn indenting on.
    SetAutoIndentSize(we, 4);
    EXPECT_EQ(GetAutoIndentSize(we), 4);
    EXPECT_FALSE(WEGetAutoIndentFlag(we));
    WEFeatureFlag(weFAutoIndent, weBitSet, we);
    EXPECT_TRUE(WEGetAutoIndentFlag(we));
    WEDispose(we);
}

} // namespace
