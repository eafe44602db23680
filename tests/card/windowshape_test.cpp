// Custom windows shaped by named graphics of their background: the regions
// the definition procedure gives, its hit codes and the close region shown
// while the close box is tracked.
#include "tests/card/cardworld.h"

#include "card/cardwindow.h"
#include "card/windowshape.h"
#include "platform/windows.h"
#include "render/spot.h"
#include "tests/support/golden.h"

#include <vector>

namespace {

using namespace cardtest;

// Takes the horizontal coordinate first although Point stores v before h, so the braces swap them:
// pt(4, 2) gives v = 2, h = 4.
Point pt(int h, int v) { return Point{SInt16(v), SInt16(h)}; }

// A graphic of the test's own part list, in the window's local coordinates.
struct graphic {
    // Decides which optional fields build() reads: members only for stylegroup, rows only for
    // stylebitmap. For other styles both are ignored, which is why the cases can leave them out.
    UInt16 style;
    const char* name;
    // In the order top, left, bottom, right: {2, 2, 8, 12} covers rows 2 to 7 and columns 2 to 11.
    Rect rect;
    std::vector<graphic> members{};  // of a group
    std::vector<const char*> rows{};  // of a one-bit bitmap: '#' black
};

class Shapes : public CardWorld {
protected:
    // The window gets its own list back before the base class tears down, so the base never works
    // on a window that still holds the test's parts.
    void TearDown() override {
        restore();
        CardWorld::TearDown();
    }

    // Opens window 1 of Tour in the custom style with a 60 by 40 content.
    SInt16 opencustom(SInt16 style = windstylecustomwindow) {
        // The record is patched before open(), so the window comes up with the custom style and
        // size already in place. The rectangle {100, 100, 140, 160} is 40 high and 60 wide. The
        // return value is that of open(), which the tests expect to be 0.
        write();
        patch(tourpath(), 1, [&](windrec& w) {
            w.short2 = UInt16(style);
            w.rect = Rect{100, 100, 140, 160};
            w.flags = windclosebox;
        });
        return open(tourpath());
    }

    // Returns a handle of spot records laid end to end, one for each graphic in the order given;
    // the structure tests depend on that order. The caller owns the list with the names and
    // contents in it, and releases it with dispose().
    static Handle build(const std::vector<graphic>& parts) {
        Handle list = NewHandle(0);
        for (const graphic& g : parts) {
            spot s{};
            s.style = g.style;
            s.cls = classgraphic;
            s.flags = 0x08000007;
            s.rect = g.rect;
            s.draw[spotfield::showpen] = 1;
            s.pen[0] = s.pen[1] = 1;
            // An unnamed graphic keeps the empty handle of spot s{}, which dispose() checks for. A
            // name is stored as its bare characters, without the terminating zero.
            if (g.name) {
                Handle h;
                EXPECT_EQ(PtrToHand(g.name, &h, Size(std::strlen(g.name))), noErr);
                s.name = h;
            }
            // Recursion makes the group's contents a list of the same form as the outer one, so
            // groups can be nested.
            if (g.style == stylegroup) s.contents = build(g.members);
            if (g.style == styleroundrect) setspotarea<SInt16>(s, 0, 8), setspotarea<SInt16>(s, 2, 8);
            if (g.style == stylebitmap) {
                // Bytes in a row, rounded up to whole 16-bit words: a width of 6 gives (6 + 15) /
                // 16 * 2 = 2, a width of 17 gives 4.
                const int width = g.rect.right - g.rect.left, row = (width + 15) / 16 * 2;
                std::vector<UInt8> bits(std::size_t(row) * g.rows.size());
                // The leftmost pixel is the top bit of a byte, so a '#' at column 4 sets 0x08 of
                // the row's first byte and one at column 9 sets 0x40 of its second. The inner loop
                // ends at the string's terminating zero and not at the width, so a string must not
                // be longer than the row has bits, or it writes into the next row.
                for (std::size_t v = 0; v < g.rows.size(); ++v)
                    for (int h = 0; g.rows[v][h]; ++h)
                        if (g.rows[v][h] == '#') bits[v * std::size_t(row) + std::size_t(h / 8)] |= UInt8(0x80 >> (h % 8));
                Handle h;
                EXPECT_EQ(PtrToHand(bits.data(), &h, Size(bits.size())), noErr);
                s.contents = h;
            }
            // Copies the record's bytes to the end of the list. The name and contents handles go
            // along as they are and belong to the list from here on, so nothing is released when s
            // goes out of scope.
            EXPECT_EQ(PtrAndHand(&s, list, sizeof s), noErr);
        }
        return list;
    }
    // The counterpart of build(). The list itself goes last because each record, with the handles
    // to release, is read out of it.
    static void dispose(Handle list) {
        for (Size i = 0, n = spotcount(list); i < n; ++i) {
            spot s = getspot(list, i);
            if (s.name) DisposeHandle(s.name);
            // A group's contents are again a list of spots, so they need the recursion:
            // DisposeHandle alone would lose the handles of the members.
            if (s.style == stylegroup && s.contents) dispose(s.contents);
            else if (s.contents) DisposeHandle(s.contents);
        }
        DisposeHandle(list);
    }

    // Puts the parts on the current window's background in place of its own.
    void use(const std::vector<graphic>& parts) {
        // Must come first. On a second call w.backspots is still the previous test list; without
        // the restore that list would be kept as the window's own in saved, and the real one would
        // be lost.
        restore();
        windloc& w = mainglobals.curwind;
        saved = w.backspots;
        mine = build(parts);
        w.backspots = mine;
        // The new list is handed over with putwind before the window is asked to reshape, since
        // the shape is worked out from the parts.
        putwind(w.window, &w);
        ReshapeCustomWindow(w.window);
    }
    void restore() {
        // An empty mine means that the window has its own list, so use() and TearDown() can both
        // call this at any time.
        if (!mine) return;
        windloc& w = mainglobals.curwind;
        w.backspots = saved;
        putwind(w.window, &w);
        // Disposed only after the window has its own list again, so that it never refers to
        // released parts. Clearing mine afterwards keeps a later call from disposing the same list
        // twice.
        dispose(mine);
        mine = Handle();
    }

    // A region of the window, moved to local coordinates.
    static void localregion(WindowRegionCode code, RgnHandle rgn) {
        // GetWindowRegion answers in global coordinates. Taking off the port's top left corner
        // makes the expected spans independent of where the window stands on the screen.
        WindowRef window = mainglobals.curwind.window;
        GetWindowRegion(window, code, rgn);
        Rect global;
        GetWindowBounds(window, kWindowGlobalPortRgn, &global);
        OffsetRgn(rgn, SInt16(-global.left), SInt16(-global.top));
    }

    // The window's own list while a test list is in use, and the test list, which the fixture
    // owns.
    Handle saved{}, mine{};
};

// The rows of a region as runs: "v: left-right left-right".
std::vector<std::string> spans(RgnHandle rgn) {
    std::vector<std::string> out;
    Rect b;
    GetRegionBounds(rgn, &b);
    // Only rows within the region's bounds are listed, so an empty region gives an empty vector,
    // while a blank row between filled ones would still appear as "v:".
    for (int v = b.top; v < b.bottom; ++v) {
        std::string line = std::to_string(v) + ":";
        // The loop has no step of its own: it moves on by one pixel outside the region and jumps
        // to the end of a run inside it.
        for (int h = b.left; h < b.right;) {
            if (!PtInRgn(pt(h, v), rgn)) {
                ++h;
                continue;
            }
            // Ends one past the last pixel of the run, so pixels 2 and 3 are written as "2-4".
            int end = h;
            while (end < b.right && PtInRgn(pt(end, v), rgn)) ++end;
            line += " " + std::to_string(h) + "-" + std::to_string(end);
            h = end;
        }
        out.push_back(line);
    }
    return out;
}

// A span table of whole rectangles, rows top to bottom.
std::vector<std::string> rows(std::initializer_list<std::pair<std::pair<int, int>, std::string>> bands) {
    // The bands are half open and the runs bring their own leading space, to match spans(): {{2,
    // 4}, " 2-12"} gives "2: 2-12" and "3: 2-12".
    std::vector<std::string> out;
    for (const auto& [range, runs] : bands)
        for (int v = range.first; v < range.second; ++v) out.push_back(std::to_string(v) + ":" + runs);
    return out;
}

TEST_F(Shapes, TheStructureIsTheNamedShapesLessTheKnockoutsAfterThem) {
    ASSERT_EQ(opencustom(), 0);
    // In the group case the members cover columns 0-10 in rows 0 and 1 and 0-20 in rows 2 and 3;
    // the knockout then takes columns 2 and 3 out of all four. In the bitmap case the white pixel
    // enclosed in the second row is filled, giving "2: 1-4", and the blank last row lies outside
    // the region's bounds and so is not listed.
    const struct {
        const char* what;
        std::vector<graphic> parts;
        std::vector<std::string> structure;
    } cases[] = {
        {"no structure graphic: the port bounds",
         {{stylerect, "dragRgn", {0, 0, 5, 60}}},
         rows({{{0, 40}, " 0-60"}})},
        {"a knockout after the structure",
         {{stylerect, "structureRgn", {2, 2, 8, 12}}, {stylerect, "knockoutRgn", {4, 4, 6, 8}}},
         rows({{{2, 4}, " 2-12"}, {{4, 6}, " 2-4 8-12"}, {{6, 8}, " 2-12"}})},
        {"a knockout before it removes nothing",
         {{stylerect, "knockoutRgn", {4, 4, 6, 8}}, {stylerect, "structureRgn", {2, 2, 8, 12}}},
         rows({{{2, 8}, " 2-12"}})},
        {"names match whatever their capitals; unnamed and other names are no part",
         {{stylerect, "STRUCTURErgn", {0, 0, 2, 4}}, {stylerect, nullptr, {10, 10, 20, 20}},
          {stylerect, "closeRgn", {10, 10, 20, 20}}, {styleline, "structureRgn", {10, 10, 20, 20}}},
         rows({{{0, 2}, " 0-4"}})},
        {"a named group: unnamed members add, a knockout member removes",
         {{stylegroup, "structureRgn", {0, 0, 6, 20},
           {{stylerect, nullptr, {0, 0, 2, 10}}, {stylerect, "other", {2, 0, 4, 20}},
            {stylerect, "knockoutRgn", {0, 2, 4, 4}}}}},
         rows({{{0, 2}, " 0-2 4-10"}, {{2, 4}, " 0-2 4-20"}})},
        {"a bitmap's black pixels, with what white cannot reach from the edges",
         {{stylebitmap, "structureRgn", {1, 1, 5, 7}, {}, {"###...", "#.#...", "###.##", "......"}}},
         {"1: 1-4", "2: 1-4", "3: 1-4 5-7"}},
        {"the shape stays within the port",
         {{stylerect, "structureRgn", {30, 50, 60, 90}}},
         rows({{{30, 40}, " 50-60"}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one open window; each call replaces the parts of the case before.
        use(c.parts);
        ScopedRgn structure;
        localregion(kWindowStructureRgn, structure);
        EXPECT_EQ(spans(structure), c.structure);
    }
}

TEST_F(Shapes, RegionCodes) {
    ASSERT_EQ(opencustom(), 0);
    use({{stylerect, "structureRgn", {0, 0, 40, 60}},
         {stylerect, "dragRgn", {0, 0, 6, 60}},
         {styleoval, "closeRgn", {0, 0, 6, 6}}});
    WindowRef window = mainglobals.curwind.window;
    const struct {
        WindowRegionCode code;
        long result;
        std::vector<std::string> region;
    } cases[] = {
        {kWindowTitleBarRgn, noErr, {}},
        {kWindowGrowRgn, noErr, {}},
        {kWindowDragRgn, noErr, rows({{{0, 6}, " 0-60"}})},
        {kWindowCloseBoxRgn, noErr, {"0: 1-5", "1: 0-6", "2: 0-6", "3: 0-6", "4: 0-6", "5: 1-5"}},
        {kWindowContentRgn, noErr, rows({{{0, 40}, " 0-60"}})},
        {4, errWindowRegionCodeInvalid, {}},
        {20, errWindowRegionCodeInvalid, {}},
        {40, errWindowRegionCodeInvalid, {}},
    };
    Rect global;
    GetWindowBounds(window, kWindowGlobalPortRgn, &global);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        ScopedRgn rgn;
        // Without this the codes expected to give an empty region would pass even if the procedure
        // never touched the region it was handed.
        RectRgn(rgn, &global);  // whatever was there goes
        GetWindowRegionRec request{rgn, c.code};
        EXPECT_EQ(widget(0, window, kWindowMsgGetRegion, reinterpret_cast<long>(&request)), c.result);
        // For a refused code only the result is compared, not what is left in the region.
        if (c.result != noErr) continue;
        OffsetRgn(rgn, SInt16(-global.left), SInt16(-global.top));
        EXPECT_EQ(spans(rgn), c.region);
    }
    UInt32 features = 0;
    EXPECT_EQ(widget(0, window, kWindowMsgGetFeatures, reinterpret_cast<long>(&features)), 1);
    EXPECT_EQ(features, 0x40000012u);
}

TEST_F(Shapes, HitCodesAndTheCloseRegionOnlyWhileHighlighted) {
    ASSERT_EQ(opencustom(), 0);
    // The structure covers 30 of the port's 40 rows, so the point 30,35 lies within the port and
    // is still no hit.
    use({{stylerect, "structureRgn", {0, 0, 30, 60}},
         {stylerect, "DRAGRGN", {0, 0, 6, 60}},
         {stylerect, "closeRgn", {0, 0, 6, 6}},
         {stylerect, "closeRgn", {20, 20, 26, 26}}});
    WindowRef window = mainglobals.curwind.window;
    Rect global;
    GetWindowBounds(window, kWindowGlobalPortRgn, &global);
    const struct {
        int h, v;
        bool hilited;
        long hit;
    } cases[] = {
        {2, 2, true, wInGoAway},   {2, 2, false, wInDrag},     {30, 3, true, wInDrag},
        {30, 3, false, wInDrag},   {30, 20, true, wInContent}, {22, 22, true, wInGoAway},
        {22, 22, false, wInContent}, {30, 35, true, wNoHit},   {-5, 5, true, wNoHit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << "," << c.v << (c.hilited ? " highlighted" : ""));
        // Set before each hit test because the close regions count only in a highlighted window.
        // Otherwise the point falls through to what lies beneath: 2,2 becomes a drag hit and 22,22
        // a content hit.
        HiliteWindow(window, c.hilited);
        const Point p = pt(global.left + c.h, global.top + c.v);
        // v goes in the upper 16 bits and h in the lower. The cast through UInt16 keeps a negative
        // h, such as -5 as 0xFFFB, from spreading its sign over v.
        const long param = long((UInt32(UInt16(p.v)) << 16) | UInt16(p.h));
        EXPECT_EQ(widget(0, window, kWindowMsgHitTest, param), c.hit);
    }
}

TEST_F(Shapes, TheCloseRegionIsInvertedWhileTheCloseBoxIsTracked) {
    ASSERT_EQ(opencustom(), 0);
    use({{stylerect, "structureRgn", {0, 0, 40, 60}}, {stylerect, "closeRgn", {2, 2, 8, 8}}});
    WindowRef window = mainglobals.curwind.window;
    auto pixel = [&](int h, int v) {
        // GetCPixel reads from the current port, so the window's port has to be current for the
        // read.
        PortGuard guard(GetWindowPort(window));
        RGBColor c;
        GetCPixel(SInt16(h), SInt16(v), &c);
        return c.red;
    };
    // The first point lies in the close region, the second only in the structure; the second shows
    // that the inversion stays within the close region.
    const UInt16 before = pixel(4, 4), beside = pixel(20, 20);
    widget(0, window, kWindowMsgDraw, wInGoAway);
    EXPECT_NE(pixel(4, 4), before);
    EXPECT_EQ(pixel(20, 20), beside);
    // Asked again while pressed it stays inverted; released it is restored.
    widget(0, window, kWindowMsgDraw, wInGoAway);
    // Inverting blindly at each request would have brought the old colour back here.
    EXPECT_NE(pixel(4, 4), before);
    widget(0, window, kWindowMsgDraw, 0);
    EXPECT_EQ(pixel(4, 4), before);
    widget(0, window, kWindowMsgDraw, 0);
    EXPECT_EQ(pixel(4, 4), before);
}

} // namespace

namespace {

// The screen around the window: a rounded window with a knocked-out hole,
// a bitmap tab and its close region pressed.
TEST_F(Shapes, ACustomWindowOnTheScreen) {
    ASSERT_EQ(opencustom(windstylecustompalette), 0);
    // The tab fills rows 0 to 3 above the rounded rectangle, which starts at row 4; both carry the
    // structure's name and together make one outline.
    use({{styleroundrect, "structureRgn", {4, 0, 40, 60}},
         {stylebitmap, "structureRgn", {0, 40, 4, 56}, {}, {"..############..", ".##############.", "################",
                                                              "################"}},
         {styleoval, "knockoutRgn", {16, 24, 28, 36}},
         {stylerect, "closeRgn", {8, 4, 14, 10}}});
    WindowRef window = mainglobals.curwind.window;
    HiliteWindow(window, true);
    widget(0, window, kWindowMsgDraw, wInGoAway);
    // The drawing has to be flushed and the screen updated before the pixels are read below, or
    // the shot would miss it.
    QDFlushPortBuffer(GetWindowPort(window), RgnHandle());
    velscreen::update();
    Rect global;
    GetWindowBounds(window, kWindowGlobalPortRgn, &global);
    images::PixelBuffer shot;
    // A margin of 4 pixels on each side. The loops below must cover exactly this width and height,
    // as pixels are only appended in order; the window must also stand at least 4 pixels inside
    // the screen.
    shot.width = global.right - global.left + 8;
    shot.height = global.bottom - global.top + 8;
    for (int v = global.top - 4; v < global.bottom + 4; ++v)
        for (int h = global.left - 4; h < global.right + 4; ++h)
            shot.pixels.push_back(0xFF000000u | velscreen::pixels()[std::size_t(v) * velscreen::width() + std::size_t(h)]);
    EXPECT_TRUE(testsupport::matchesgolden("card/custom-window", shot));
    widget(0, window, kWindowMsgDraw, 0);
}

} // namespace
