// Field configuration and geometry: the margins, destination, view, scroll
// bar and ruler rectangles of every field style, the settings kept in a
// field's text record, and the clamps of the stored scroll.
#include "platform/fonts.h"
#include "platform/memory.h"
#include "render/controlsettings.h"
#include "render/fieldconfig.h"
#include "render/fieldgeometry.h"
#include "render/spot.h"
#include "state/mainglobals.h"
#include "storage/partpredicates.h"
#include "textengine/we.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Gives top, left, bottom, right, the order of a Rect initializer, so the expected strings can be
// compared directly with the rectangles in the tables.
std::string str(const Rect& r) {
    return std::to_string(r.top) + "," + std::to_string(r.left) + "," + std::to_string(r.bottom) + "," +
           std::to_string(r.right);
}

class FieldGeometry : public ::testing::Test {
protected:
    // The expected rectangles rest on these widths: a bar on a field whose right edge is 220
    // starts at 220 - 15 = 205, or at 220 - 11 = 209 when small.
    void SetUp() override {
        std::memset(static_cast<void*>(&mainglobals), 0, sizeof mainglobals);
        mainglobals.fieldidx = -1;
        mainglobals.curwind.tool = toolbrowse;
        mainglobals.sbarwidth = 15;
        mainglobals.smallsbarwidth = 11;
    }
    // The globals outlive the fixture, so they are cleared to keep a tool or bar width from
    // reaching the next test.
    void TearDown() override { std::memset(static_cast<void*>(&mainglobals), 0, sizeof mainglobals); }

    // Everything not set here is zero, so a case starts with no pen, ruler, wide margins or stored
    // scroll.
    static spot field(UInt16 style, Rect r = Rect{10, 20, 110, 220}) {
        spot s{};
        s.cls = classfield;
        s.style = style;
        s.rect = r;
        return s;
    }
};

TEST_F(FieldGeometry, RectanglesOfEveryStyle) {
    enum : unsigned { wide = 1, nowrap = 2, small = 4, nobar = 8, ruler = 16, pen = 32, texttoolon = 64, scrolled = 128 };
    // For the plain 301 row, the view is the field inset by 1 and stops 1 before the bar, at 204.
    // The right margin is 3 + 15 = 18, and the destination ends at 219 - 18 = 201. Don't-wrap adds
    // 1 to that margin but lets the destination run to the view's edge. A stored scroll of 30
    // moves only the destination, from 12 to -18. A ruler takes 31 pixels, so the bar starts at 41
    // and the view at 42.
    const struct {
        UInt16 style;
        unsigned options;
        Rect rect;
        const char *margins, *dest, *view, *bar, *rulerstrip;
    } cases[] = {
        {300, 0, {10, 20, 110, 220}, "1,3,1,3", "12,24,110,216", "11,21,109,219", "10,220,110,220", "0,0,0,0"},
        {300, wide, {10, 20, 110, 220}, "4,8,1,6", "15,29,110,213", "11,21,109,219", "10,220,110,220", "0,0,0,0"},
        {300, pen, {10, 20, 110, 220}, "1,3,1,3", "14,26,108,214", "13,23,107,217", "12,218,108,218", "0,0,0,0"},
        {301, 0, {10, 20, 110, 220}, "1,3,1,18", "12,24,110,201", "11,21,109,204", "10,205,110,220", "0,0,0,0"},
        {301, wide, {10, 20, 110, 220}, "4,8,1,21", "15,29,110,198", "11,21,109,204", "10,205,110,220", "0,0,0,0"},
        {301, nowrap, {10, 20, 110, 220}, "1,3,1,19", "12,24,110,204", "11,21,109,204", "10,205,110,220", "0,0,0,0"},
        {301, small, {10, 20, 110, 220}, "1,3,1,14", "12,24,110,205", "11,21,109,208", "10,209,110,220", "0,0,0,0"},
        {301, small | nowrap, {10, 20, 110, 220}, "1,3,1,15", "12,24,110,208", "11,21,109,208", "10,209,110,220",
         "0,0,0,0"},
        {301, nobar, {10, 20, 110, 220}, "1,3,1,3", "12,24,110,216", "11,21,109,219", "10,220,110,220", "0,0,0,0"},
        {301, scrolled, {10, 20, 110, 220}, "1,3,1,18", "-18,24,80,201", "11,21,109,204", "10,205,110,220",
         "0,0,0,0"},
        {301, ruler, {10, 20, 110, 220}, "1,3,1,18", "43,24,110,201", "42,21,109,204", "41,205,110,220",
         "10,20,41,220"},
        // A ruler on a field shorter than its strip: empty heights, never negative ones.
        {300, ruler, {10, 20, 30, 220}, "1,3,1,3", "30,24,30,216", "29,21,29,219", "30,220,30,220", "10,20,41,220"},
        {302, 0, {10, 20, 110, 220}, "-1,3,3,3", "12,24,110,216", "11,21,109,219", "10,220,110,220", "0,0,0,0"},
        {303, 0, {10, 20, 110, 220}, "-1,3,3,3", "12,24,110,216", "11,21,109,219", "10,205,110,220", "0,0,0,0"},
        {303, texttoolon, {10, 20, 110, 220}, "-1,3,3,18", "10,24,108,201", "11,21,109,204", "10,205,110,220",
         "0,0,0,0"},
    };
    for (const auto& c : cases) {
        // Set for each row, since the global would otherwise carry over. The tool matters for
        // style 303: its right margin and view leave room for the bar only with the text tool.
        mainglobals.curwind.tool = (c.options & texttoolon) ? tooltext : toolbrowse;
        spot s = field(c.style, c.rect);
        if (c.options & wide) s.flags |= spotwidemargins;
        if (c.options & nowrap) s.flags |= spotdontwrap;
        if (c.options & small) setScrollBarSize(&s, 1);
        if (c.options & nobar) setScrollBarSize(&s, 2);
        if (c.options & ruler) s.draw[spotfield::options] |= optionruler;
        // A 2 by 2 pen counts only with showpen set; it then pushes the view in from 11 to 13 and
        // ends the bar at 218.
        if (c.options & pen) s.draw[spotfield::showpen] = 1, s.pen[0] = 2, s.pen[1] = 2;
        if (c.options & scrolled) setfieldscroll(&s, 30);
        Rect margins, dest, view, bar, strip;
        fldmargins(&s, &margins);
        ldestview(&s, &dest, &view);
        // A field without a bar still gets a rectangle, of zero width at its right edge: 220 to
        // 220.
        controlrect(&s, &bar);
        rulercontrolrect(&s, &strip);
        const std::string name = std::to_string(c.style) + " options " + std::to_string(c.options);
        EXPECT_EQ(str(margins), c.margins) << name;
        EXPECT_EQ(str(dest), c.dest) << name;
        EXPECT_EQ(str(view), c.view) << name;
        EXPECT_EQ(str(bar), c.bar) << name;
        EXPECT_EQ(str(strip), c.rulerstrip) << name;
        LongRect ldest, lview;
        longdestview(&s, &ldest, &lview);
        EXPECT_EQ(ldest.top, dest.top) << name;
        EXPECT_EQ(lview.right, view.right) << name;
    }
}

// The lift applies only to normal margins: the top is 11 where ldestview gives 12, but with wide
// margins both give 15. The ruler option is ignored, so the view still starts at 11, not 42.
TEST_F(FieldGeometry, TheMouseVariantStartsOnePixelHigherAndKnowsNoRuler) {
    const struct {
        UInt16 style;
        bool wide, ruler;
        const char *dest, *view;
    } cases[] = {
        {300, false, false, "11,24,110,216", "11,21,109,219"},
        {300, true, false, "15,29,110,213", "11,21,109,219"},
        {301, false, true, "11,24,110,201", "11,21,109,204"},
    };
    for (const auto& c : cases) {
        spot s = field(c.style);
        if (c.wide) s.flags |= spotwidemargins;
        if (c.ruler) s.draw[spotfield::options] |= optionruler;
        Rect dest, view;
        destview(&s, &dest, &view);
        EXPECT_EQ(str(dest), c.dest) << c.style;
        EXPECT_EQ(str(view), c.view) << c.style;
    }
}

// Negative scrolls become 0. Style 303 stops at 32000 while 301 keeps 100000, and a part of the
// other class stores nothing and reads 0. The round trip shows setter and getter together, not
// which of them clamps.
TEST_F(FieldGeometry, StoredScrollsAreClamped) {
    const struct {
        UInt16 style, cls;
        SInt32 set, got;
    } cases[] = {
        {301, 2, -5, 0},      {301, 2, 100000, 100000}, {300, 2, 7, 7},       {303, 2, 40000, 32000},
        {302, 2, -3, 0},      {303, 2, 120, 120},       {200, 1, 50, 0},
    };
    for (const auto& c : cases) {
        spot s = field(c.style);
        s.cls = c.cls;
        setfieldscroll(&s, c.set);
        EXPECT_EQ(getfieldscroll(&s), c.got) << c.style << " " << c.set;
    }
}

// A scrolling field's record of lines of text, with the program's settings.
class FieldRecord : public FieldGeometry {
protected:
    void SetUp() override {
        // Runs first because it clears the globals that the field geometry depends on.
        FieldGeometry::SetUp();
        fonts::settestmode(true);
        parts = NewHandle(0);
    }
    void TearDown() override {
        if (we) WEDispose(we);
        DisposeHandle(parts);
        FieldGeometry::TearDown();
    }
    // Part 0 of the list: a scrolling field whose record holds the lines.
    void make(int lines, Rect r = Rect{10, 20, 110, 220}) {
        spot s = field(301, r);
        LongRect dest, view;
        // Taking the record's rectangles from the field's own geometry makes the text start at 12
        // with a view from 11 to 109, which the scroll tests count on.
        longdestview(&s, &dest, &view);
        // A fatal assertion leaves only make(), so the calling test would carry on.
        ASSERT_EQ(WENew(&dest, &view, 0, &we), noErr);
        std::string text;
        for (int i = 0; i < lines; ++i) text += "line " + std::to_string(i + 1) + "\r";
        EXPECT_EQ(WEInsert(text.data(), SInt32(text.size()), Handle(), Handle(), we), noErr);
        EXPECT_EQ(WECalText(we), noErr);
        weconfigure(false, true, false, false, false, we);
        // Must precede the copy into parts, because the scroll functions given a part find the
        // text record through this field.
        s.textrec = we.id;
        // PtrAndHand appends, so emptying the list first keeps the new part at index 0 when make()
        // is called again.
        SetHandleSize(parts, 0);
        EXPECT_EQ(PtrAndHand(&s, parts, sizeof s), noErr);
    }
    // Follows the text only after WECalText, which sets the destination's bottom from the line
    // heights.
    SInt32 height() {
        LongRect d;
        WEGetDestRect(&d, we);
        return d.bottom - d.top;
    }
    SInt32 desttop() {
        LongRect d;
        WEGetDestRect(&d, we);
        return d.top;
    }
    Handle parts;
    WEReference we;
};

TEST_F(FieldRecord, ScrollRangeValueAndPage) {
    make(40);
    // Seeded with -1, which no result here can be, so an output left unwritten would show.
    SInt32 value = -1, minimum = -1, maximum = -1, page = -1;
    // Room: the view (98 high) less the margins 1 and 1.
    EXPECT_EQ(recalcfldscroll(parts, 0, we, false, true, &value, &minimum, &maximum, &page), 0);
    EXPECT_EQ(page, 96);
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, height() - 96);
    EXPECT_EQ(value, 0);
    // These take no argument and answer from shared state: the view's edges less the margins, 11 +
    // 1 and 109 - 1.
    EXPECT_EQ(fieldpintop(), 12);
    EXPECT_EQ(fieldpinbot(), 108);
    // Scrolled past the end: adjust pins the text's bottom to the room's.
    WEScroll(0, -(height() + 50), we);
    // The result 1 reports that the text had to be moved; the first call, with nothing to adjust,
    // gave 0.
    EXPECT_EQ(recalcfldscroll(parts, 0, we, false, true, &value, &minimum, &maximum, &page), 1);
    EXPECT_EQ(value, maximum);
    // Read from the list rather than from a local copy, since the adjusted scroll must also be
    // stored in the part.
    EXPECT_EQ(getfieldscroll(&derefas<spot>(parts)[0]), maximum);
    // A text shorter than the room: value and maximum 0, the text back at the top.
    WEScroll(0, -30, we);
    (void)WEGetTextLength(we);
    WESetSelection(0, WEGetTextLength(we), we);
    EXPECT_EQ(WEDelete(we), noErr);
    EXPECT_EQ(WEInsert("short\r", 6, Handle(), Handle(), we), noErr);
    EXPECT_EQ(WECalText(we), noErr);
    EXPECT_EQ(recalcfldscroll(parts, 0, we, false, true, &value, &minimum, &maximum, &page), 1);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(maximum, 0);
    EXPECT_EQ(desttop(), 12);
}

TEST_F(FieldRecord, WesetscrollLimitsToTheText) {
    make(40);
    spot s = derefas<spot>(parts)[0];
    const SInt32 most = height() - 96;
    // The top is 12 less the scroll, so 25 gives -13, and 100000 is cut to the text's height less
    // the 96-pixel room.
    const struct {
        SInt32 value, top;
    } cases[] = {{25, 12 - 25}, {100000, 12 - most}, {0, 12}};
    for (auto c : cases) {
        wesetscroll(&s, c.value);
        EXPECT_EQ(desttop(), c.top) << c.value;
    }
    make(2);
    // Fetched again because the earlier copy still names the first record. Two lines fit in the
    // room, so a scroll of 40 leaves the top at 12.
    s = derefas<spot>(parts)[0];
    wesetscroll(&s, 40);
    EXPECT_EQ(desttop(), 12);
}

TEST_F(FieldRecord, SettingsInTheRecord) {
    make(1);
    // Returns -1 when the property is missing, to tell that apart from a stored 0 or 1.
    auto dont = [&]() -> SInt32 {
        SInt32 v = -1;
        if (WEGetProperty(FOUR_CHAR_CODE("ZIZI"), FOUR_CHAR_CODE("dont"), sizeof v, nullptr, &v, we) != noErr) return -1;
        return v;
    };
    // Clearing don't-wrap when it was never set leaves the property unmade.
    weconfigure(false, true, false, false, false, we);
    EXPECT_EQ(dont(), -1);
    EXPECT_FALSE(WEIsCrOnly(we));
    weconfigure(true, true, true, false, false, we);
    // Repeated on purpose: configuring twice with the same arguments must leave the same settings.
    weconfigure(true, true, true, false, false, we);
    EXPECT_TRUE(GetDontWrapFlag(we));
    EXPECT_TRUE(WEIsCrOnly(we));
    EXPECT_EQ(dont(), 1);
    EXPECT_TRUE(GetAllowObjectsFlag(we));
    EXPECT_EQ(WEGetReference(we) & 0x70000, 0x70000);
    weconfigure(false, false, false, true, false, we);
    EXPECT_FALSE(GetDontWrapFlag(we));
    EXPECT_FALSE(WEIsCrOnly(we));
    // Once made, the property stays and is set to 0, unlike the first call, which never created
    // it.
    EXPECT_EQ(dont(), 0);
    EXPECT_FALSE(GetScrollBarFlag(we));
    EXPECT_EQ(WEFeatureFlag(weFAutoScroll, weBitTest, we), 0);
    EXPECT_EQ(WEFeatureFlag(weFReadOnly, weBitTest, we), 1);
    // Read-only is never switched off here.
    weconfigure(false, false, false, false, false, we);
    EXPECT_EQ(WEFeatureFlag(weFReadOnly, weBitTest, we), 1);

    spot s = field(301);
    s.flags |= spotwidemargins;
    // The stored margins include the bar: with wide margins the right one is 6 + 15 = 21.
    SetFieldMargins(&s, we);
    Rect margins{};
    EXPECT_EQ(GetFieldMargins(we, &margins), noErr);
    EXPECT_EQ(str(margins), "4,8,1,21");
    // An empty reference is not an error; the caller's rectangle must come back unchanged.
    Rect untouched{9, 9, 9, 9};
    EXPECT_EQ(GetFieldMargins(WEReference(), &untouched), noErr);
    EXPECT_EQ(str(untouched), "9,9,9,9");
    EXPECT_FALSE(GetScrollBarFlag(WEReference()));
}

} // namespace
