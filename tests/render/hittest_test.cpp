// Hit testing of every style, alone and as the topmost of overlapping parts.
#include "render/buttons.h"
#include "render/hittest.h"
#include "tests/render/renderfixture.h"

#include "foundation/namekey.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace rendertest;

spot framedonly(UInt16 style, Rect r) { return filled(part(style, r), false, true); }

TEST(HitTest, EdgesOfFilledAndFramedRectangles) {
    CardWindow window;
    spot solid = part(100, rect(20, 20, 60, 60));
    EXPECT_TRUE(lowinspot(&solid, pt(18, 40)));   // 2 outside
    EXPECT_FALSE(lowinspot(&solid, pt(17, 40)));  // 3 outside
    EXPECT_TRUE(lowinspot(&solid, pt(40, 40)));
    spot hollow = framedonly(100, rect(20, 20, 60, 60));
    for (int h = 18; h <= 22; ++h) EXPECT_TRUE(lowinspot(&hollow, pt(h, 40))) << h;
    for (int h = 23; h <= 40; ++h) EXPECT_FALSE(lowinspot(&hollow, pt(h, 40))) << h;
    spot bare = filled(part(100, rect(20, 20, 60, 60)), false, false);
    EXPECT_TRUE(lowinspot(&bare, pt(40, 40)));  // neither fill nor frame counts as solid
}

TEST(HitTest, LinesArcsAndInvisibleParts) {
    CardWindow window;
    spot line = part(103, rect(10, 10, 110, 10));
    setspotline(line, pt(10, 10), pt(110, 10));
    // The outset rectangle of a horizontal line reaches 2 above and 1 below.
    EXPECT_TRUE(lowinspot(&line, pt(50, 8)));
    EXPECT_TRUE(lowinspot(&line, pt(50, 11)));
    EXPECT_FALSE(lowinspot(&line, pt(50, 12)));
    spot slanted = part(103, rect(0, 0, 100, 100));
    setspotline(slanted, pt(0, 0), pt(100, 100));
    EXPECT_TRUE(lowinspot(&slanted, pt(50, 52)));
    EXPECT_FALSE(lowinspot(&slanted, pt(50, 58)));

    spot arc = framedonly(107, rect(0, 0, 100, 100));
    setspotarea(arc, 0, SInt16(350));
    setspotarea(arc, 2, SInt16(20));
    setspotoval(arc, rect(0, 0, 100, 100));
    Point at355, at5, at20;
    // Points on the ring at 355, 5 and 20 degrees.
    at355 = pt(46, 1), at5 = pt(54, 1), at20 = pt(67, 4);
    EXPECT_TRUE(lowinspot(&arc, at355));
    EXPECT_TRUE(lowinspot(&arc, at5));
    EXPECT_FALSE(lowinspot(&arc, at20));

    spot hidden = part(100, rect(0, 0, 10, 10));
    hidden.flags &= ~spotvisible;
    EXPECT_FALSE(lowinspot(&hidden, pt(5, 5)));
    window.showinvisibles(true);
    EXPECT_TRUE(lowinspot(&hidden, pt(5, 5)));
}

TEST(HitTest, IconOnlyButtonsAndClickThrough) {
    CardWindow window;
    spot icon = filled(part(200, rect(0, 0, 40, 40)), false, false);
    setspotarea(icon, 8, UInt32(128));
    EXPECT_TRUE(lowinspot(&icon, pt(20, 20)));  // no icon family can be found: the rectangle
    EXPECT_FALSE(lowinspot(&icon, pt(41, 20)));
    // A graphic with alternate data lets a click just outside its rectangle
    // through in browse mode unless it is framed.
    spot picture = filled(part(100, rect(10, 10, 50, 50)), true, false);
    altentry entry{1, Handle{}};
    picture.alts = NewHandle(0);
    EXPECT_EQ(PtrAndHand(&entry, picture.alts, sizeof entry), noErr);
    EXPECT_FALSE(lowinspot(&picture, pt(9, 30)));
    window.settool(601);
    EXPECT_TRUE(lowinspot(&picture, pt(9, 30)));
    DisposeHandle(picture.alts);
}

// An 'icns' family of one 'ICN#' member: a 32 by 32 icon whose mask covers
// its left half.
Handle lefthalffamily() {
    std::vector<UInt8> b = {'i', 'c', 'n', 's', 0, 0, 0, 0, 'I', 'C', 'N', '#', 0, 0, 1, 8};
    for (int plane = 0; plane < 2; ++plane)
        for (int row = 0; row < 32; ++row) b.insert(b.end(), {0xFF, 0xFF, 0x00, 0x00});
    const UInt32 size = UInt32(b.size());
    b[4] = UInt8(size >> 24), b[5] = UInt8(size >> 16), b[6] = UInt8(size >> 8), b[7] = UInt8(size);
    Handle h = NewHandle(Size(b.size()));
    std::memcpy(deref(h), b.data(), b.size());
    return h;
}

// A borderless rectangle button showing only the family of its "iconData".
spot familybutton() {
    spot icon = filled(part(200, rect(0, 0, 40, 40)), false, false);
    icon.uprops = NewHandle(0);
    upropentry e{};
    const UInt8 name[] = "iconData";
    e.key = namekey(name, 8);
    e.name = NewHandle(8);
    std::memcpy(deref(e.name), name, 8);
    e.value = lefthalffamily();
    EXPECT_EQ(PtrAndHand(&e, icon.uprops, sizeof e), noErr);
    return icon;
}

void dumpbutton(spot& s) {
    const upropentry e = loadentry<upropentry>(s.uprops, 0);
    DisposeHandle(e.name);
    DisposeHandle(e.value);
    DisposeHandle(s.uprops);
}

// A button drawn with its icon family: the family's pixels centred in the
// button, and the button marked as drawn from a family.
TEST(ButtonIcons, AFamilyIsPlottedInTheButton) {
    CardWindow window(60, 60);
    spot icon = familybutton();
    Rect all = rect(0, 0, 60, 60);
    EraseRect(&all);
    buttoname(&icon);
    RGBColor left, right;
    GetCPixel(10, 20, &left);
    GetCPixel(30, 20, &right);
    EXPECT_EQ(left.red, 0);
    EXPECT_EQ(right.red, 0xFFFF);
    EXPECT_TRUE(spotoptions(icon) & optionicnsdrawn);
    dumpbutton(icon);
}

TEST(HitTest, IconFamilyButtonsAreHitOnTheirIconsImage) {
    CardWindow window;
    spot icon = familybutton();
    // The icon is 32 by 32, centred: its left half lies from 4 to 19.
    EXPECT_TRUE(lowinspot(&icon, pt(10, 20)));
    EXPECT_FALSE(lowinspot(&icon, pt(30, 20)));
    EXPECT_EQ(testicnsbtn(pt(30, 20), &icon, IconRef{}), 0);
    // Editing tools hit the whole rectangle.
    window.settool(601);
    EXPECT_TRUE(lowinspot(&icon, pt(30, 20)));
    dumpbutton(icon);
}

// Overlapping parts of every style, bottom first; each point names the
// topmost part it hits (-1 for none).
TEST(HitTest, TopmostOfOverlappingParts) {
    CardWindow window(300, 200);
    Handle card = window.card();
    auto add = [&](spot s) { return window.add(card, s); };
    SInt16 background = add(part(100, rect(0, 0, 300, 200)));
    SInt16 roundrect = add(framedonly(101, rect(10, 10, 90, 60)));
    SInt16 oval = add(part(102, rect(100, 10, 180, 60)));
    spot l = part(103, rect(190, 10, 290, 60));
    setspotline(l, pt(190, 10), pt(290, 60));
    SInt16 line = add(l);
    spot p = part(104, rect(10, 70, 90, 130));
    p.contents = polygon({pt(10, 130), pt(50, 70), pt(90, 130), pt(10, 130)});
    SInt16 poly = add(p);
    SInt16 text = add(part(106, rect(100, 70, 180, 130)));
    spot a = part(107, rect(240, 70, 290, 120));
    setspotarea(a, 0, SInt16(0));
    setspotarea(a, 2, SInt16(90));
    setspotoval(a, rect(190, 70, 290, 170));
    SInt16 arc = add(a);
    spot g = part(108, rect(10, 140, 90, 190));
    g.contents = partlist({part(100, rect(10, 140, 40, 190)), part(102, rect(60, 140, 90, 190))});
    SInt16 group = add(g);
    SInt16 button = add(part(200, rect(100, 140, 140, 160)));
    SInt16 push = add(part(201, rect(150, 140, 210, 160)));
    SInt16 nothing = add(part(208, rect(220, 140, 290, 160)));
    SInt16 field = add(part(300, rect(220, 165, 290, 195)));
    spot h = part(100, rect(100, 170, 140, 195));
    h.flags &= ~spotvisible;
    add(h);
    (void)nothing;

    struct {
        int h, v;
        SInt16 expected;
        const char* what;
    } points[] = {
        {50, 10, roundrect, "round rectangle's frame"},
        {50, 35, background, "inside the hollow round rectangle"},
        {140, 35, oval, "filled oval"},
        {101, 11, background, "oval's corner, outside the ellipse"},
        {240, 35, line, "on the line"},
        {240, 20, background, "off the line"},
        {50, 120, poly, "inside the polygon"},
        {15, 75, background, "beside the polygon's slope"},
        {120, 100, text, "text graphic"},
        {270, 85, arc, "inside the quarter arc"},
        {288, 72, background, "outside the ellipse of the arc"},
        {230, 85, background, "outside the arc's quarter"},
        {25, 160, group, "group's first child"},
        {50, 160, background, "between the group's children"},
        {120, 150, button, "rectangle button"},
        {180, 150, push, "push button"},
        {150, 140, background, "push button's rounded corner"},
        {250, 150, background, "a style that is never hit"},
        {250, 180, field, "field"},
        {120, 180, background, "an invisible part"},
        {310, 100, -1, "outside every part"},
    };
    for (auto c : points) EXPECT_EQ(topmostspot(card, pt(c.h, c.v)), c.expected) << c.what;
    EXPECT_EQ(ptinspot(card, 99, pt(1, 1)), 0);
    EXPECT_EQ(ptinspot(nullptr, 0, pt(1, 1)), 0);
}

} // namespace
