// The ruler control: where its indicators lie for the indents of a text
// record, how dragged values snap, its data tags, dragging the indicators
// with a replayed mouse, and its look in each unit.
#include "richtext/ruler.h"

#include "appshell/startup.h"
#include "platform/appearance.h"
#include "platform/controls.h"
#include "platform/events.h"
#include "platform/helptags.h"
#include "platform/images.h"
#include "platform/numbertexts.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/themesounds.h"
#include "platform/windows.h"
#include "render/fields.h"
#include "render/spot.h"
#include "renderfixture.h"
#include "tests/support/golden.h"
#include "tests/support/playerprocess.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/testsupport.h"
#include "textengine/we.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace rendertest;

constexpr Fixed points(double p) { return Fixed(p * 65536); }

// A ruler over the top of a 160-pixel-wide text whose left edge lies 10
// pixels inside the ruler (window x 20), in the test window.
class Ruler : public ::testing::Test {
protected:
    void SetUp() override {
        GetPort(&saved);
        SetPort(GetWindowPort(testwindow()));
        LongRect dest{50, 20, 50, 180}, view{50, 20, 150, 180};
        ASSERT_EQ(WENew(&dest, &view, 0, &we), noErr);
        Handle text = textfrom("One paragraph\rAnother");
        ASSERT_EQ(WEUseText(text, we), noErr);
        ASSERT_EQ(WECalText(we), noErr);
        WEFeatureFlag(weFUndo, weBitSet, we);
        WEFeatureFlag(weFAutoScroll, weBitSet, we);
        ASSERT_EQ(WESetUserInfo(FOUR_CHAR_CODE("RECT"), 40 << 16 | 10, we), noErr);
        const Rect bounds = rect(10, 10, 190, 41);
        ASSERT_EQ(CreateCustomControl(testwindow(), &bounds, &RulerControlDefProc, 0, &control), noErr);
        rulercontroldata data{};
        data.format = rulerdataformat;
        data.textrecord = we.id;
        data.units = rulerdataunits;
        data.rulerunit = rulerinches;
        ASSERT_EQ(SetControlData(control, 0, kRulerControlDataTag, sizeof data, &data), noErr);
        SetControlVisibility(control, true, false);
    }
    void TearDown() override {
        DisposeControl(control);
        WEDispose(we);
        SetPort(saved);
    }
    // Sets the indents of the whole text and refreshes the ruler from them.
    void indents(Fixed left, Fixed right, Fixed first) {
        WESetSelection(0, 0, we);
        for (auto [tag, value] : {std::pair{FOUR_CHAR_CODE("lein"), left}, {FOUR_CHAR_CODE("riin"), right},
                                  {FOUR_CHAR_CODE("fidt"), first}})
            ASSERT_EQ(WESetOneAttribute(0, 0x7FFFFFFF, tag, &value, 4, we), noErr);
        UpdateRulerIndents(GetRulerDataRec(control));
    }
    Fixed attribute(FourCharCode tag) {
        Fixed v = 0;
        EXPECT_EQ(WEGetOneAttribute(0, tag, &v, 4, we), noErr);
        return v;
    }
    Rect element(SInt16 n) {
        Rect r;
        GetRulerElementRect(GetRulerDataRec(control), n, &r);
        return r;
    }
    GrafPtr saved{};
    WEReference we;
    ControlRef control;
};

TEST_F(Ruler, IndicatorsAndTrack) {
    Rect track;
    GetIndicatorTrackRect(GetRulerDataRec(control), &track);
    const Rect expectedtrack = rect(10, 6, 170, 24);
    EXPECT_TRUE(EqualRect(&track, &expectedtrack));
    struct Case {
        double left, right, first;
        Rect one, two, three, four;
    };
    const Case cases[] = {
        {0, 0, 0, rect(5, 14, 16, 24), rect(165, 14, 176, 24), rect(5, 6, 16, 14), rect(5, 23, 16, 30)},
        // Integer parts only: 10.9 places the left indicator from 15 to 26.
        {10.9, 20.5, 5.99, rect(15, 14, 26, 24), rect(145, 14, 156, 24), rect(20, 6, 31, 14),
         rect(15, 23, 26, 30)},
        // A hanging first line sits left of the left indent.
        {36, 0, -18, rect(41, 14, 52, 24), rect(165, 14, 176, 24), rect(23, 6, 34, 14), rect(41, 23, 52, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        indents(points(c.left), points(c.right), points(c.first));
        const Rect expected[] = {c.one, c.two, c.three, c.four};
        for (SInt16 n = 1; n <= 4; ++n) {
            const Rect r = element(n);
            EXPECT_TRUE(EqualRect(&r, &expected[n - 1])) << "indicator " << n << ": " << r.left << "," << r.top
                                                         << "," << r.right << "," << r.bottom;
        }
        const Rect none = element(5);
        EXPECT_TRUE(EmptyRect(&none));
    }
}

TEST_F(Ruler, HitTestingInWindowCoordinates) {
    indents(points(36), 0, points(-18));
    struct Case {
        Point where;
        intptr_t part;
    };
    // The control's top left is (10, 10): indicator rectangles move by it.
    const Case cases[] = {
        {pt(56, 30), 1}, {pt(180, 30), 2}, {pt(38, 20), 3}, {pt(56, 38), 4},
        {pt(100, 30), 0}, {pt(56, 5), 0}, // outside the control
    };
    for (const Case& c : cases) {
        const intptr_t param = (intptr_t(UInt16(c.where.v)) << 16) | UInt16(c.where.h);
        EXPECT_EQ(RulerControlDefProc(0, control, testCntl, param), c.part) << c.where.h << "," << c.where.v;
    }
}

TEST(RulerSnapping, ToTheStepOfTheUnits) {
    struct Case {
        UInt16 units;
        double value, snapped;
    };
    const Case cases[] = {
        {rulerinches, 40, 36},      {rulerinches, 41, 45},      {rulerinches, 4.5, 0}, {rulerinches, 4.6, 9},
        {rulercentimetres, 10, 7},  {rulercentimetres, 11, 14}, {rulerpoints, 15, 10}, {rulerpoints, 16, 20},
        {rulerpicas, 18, 12},       {rulerpicas, 19, 24},
        // Negative values never round away from zero.
        {rulerinches, -40, -36},    {rulerinches, -44, -36},    {rulerpicas, -23, -12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeIndicatorDragDiscrete(c.units, points(c.value)), points(c.snapped))
            << c.units << " " << c.value;
}

TEST_F(Ruler, DataTags) {
    struct Case {
        const char* tag;
        Size size;
        OSErr set;
    };
    const Case cases[] = {
        {"RUlm", 4, noErr}, {"RUmt", 2, noErr}, {"RUrt", 2, noErr}, {"RUnt", 2, noErr}, {"RUps", 1, noErr},
        {"RUsh", 1, noErr}, {"RUsv", 1, noErr}, {"RUdi", 1, noErr}, {"RUud", 1, noErr}, {"RUdc", 1, noErr},
        {"Port", 4, noErr}, {"RUmt", 4, rulerdatasizemismatch}, {"RUps", 2, rulerdatasizemismatch},
        {"RUxx", 1, rulerdatanotsupported},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        const OSType tag = OSType(c.tag[0]) << 24 | OSType(c.tag[1]) << 16 | OSType(c.tag[2]) << 8 | OSType(c.tag[3]);
        const UInt32 value = 0x01020302;
        EXPECT_EQ(SetControlData(control, 0, tag, c.size, &value), c.set);
        if (c.set != noErr) continue;
        UInt32 back = 0;
        EXPECT_EQ(GetControlData(control, 0, tag, sizeof back, &back, nullptr), noErr);
        // Each value keeps its own width.
        const UInt32 mask = c.size == 4 ? 0xFFFFFFFFu : c.size == 2 ? 0xFFFFu : 0xFFu;
        EXPECT_EQ(back, value & mask);
    }
    UInt32 back = 0;
    EXPECT_EQ(GetControlData(control, 0, FOUR_CHAR_CODE("RUwe"), 4, &back, nullptr), noErr);
    EXPECT_EQ(back, we.id);
    // A control without its state answers neither.
    ControlRef plain;
    const Rect bounds = rect(0, 0, 20, 20);
    ASSERT_EQ(CreatePushButtonControl(testwindow(), &bounds, "", &plain), noErr);
    UInt16 width = 0;
    ControlDataAccessRec access{FOUR_CHAR_CODE("RUmt"), 0, 2, &width};
    EXPECT_EQ(RulerControlDefProc(0, plain, kControlMsgGetData, intptr_t(&access)), rulerdatanotsupported);
    EXPECT_EQ(SetRulerData(FOUR_CHAR_CODE("RUmt"), &width, 2, plain), rulerdatanotsupported);
    DisposeControl(plain);
}

// A replayed mouse along a path of window points: down until the last. At
// each step it notes whether the column at sampledx through the text shows
// the guide line (any pixel in it below the text not white).
std::vector<Point> path;
size_t step = 0;
SInt16 sampledx = 0;
std::vector<bool> linesseen;
bool columnmarked(SInt16 x) {
    for (SInt16 y = 120; y < 142; ++y) { // below the text
        RGBColor c;
        GetCPixel(x, y, &c);
        if (c.red != 0xFFFF || c.green != 0xFFFF || c.blue != 0xFFFF) return true;
    }
    return false;
}
bool pathdown() {
    linesseen.push_back(columnmarked(sampledx));
    if (step + 1 < path.size()) {
        ++step;
        return true;
    }
    return false;
}
Point pathwhere() { return path[step]; }

TEST_F(Ruler, DraggingWritesOnceWithUndo) {
    struct Case {
        const char* what;
        bool snap;
        double left, right, first; // before
        std::vector<int> xs;       // the mouse's window x, the first is the press
        int v;                     // the mouse's window y
        SInt16 answer;
        double newleft, newright, newfirst;
    };
    const Case cases[] = {
        {"released where pressed", true, 0, 0, 0, {20, 20}, 28, 0, 0, 0, 0},
        {"left indent to 40 snaps to 36", true, 0, 0, 0, {20, 40, 60}, 28, 1, 36, 0, -36},
        {"left indent to 41 snaps to 45", true, 0, 0, 0, {20, 61}, 28, 1, 45, 0, -45},
        {"hanging drag keeps the first line", false, 18, 0, 9, {38, 56}, 28, 1, 36, 0, -9},
        {"first line", false, 18, 0, 0, {38, 50}, 20, 3, 18, 0, 12},
        {"mover takes the first line along", false, 18, 0, 9, {38, 50}, 38, 4, 30, 0, 9},
        {"right indicator kept 72 from the left", false, 10, 0, 0, {180, 40}, 28, 2, 10, 78, 0},
        // The view ends at x 100: the last place inside it counts.
        {"outside the view the indicator stays", false, 0, 0, 0, {20, 50, 104, 101}, 28, 1, 30, 0, -30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        indents(points(c.left), points(c.right), points(c.first));
        const UInt8 snap = c.snap;
        ASSERT_EQ(SetControlData(control, 0, FOUR_CHAR_CODE("RUdi"), 1, &snap), noErr);
        LongRect view{50, 20, 150, c.xs.size() == 4 ? 100 : 180};
        WESetViewRect(&view, we);
        WEClearUndo(we);
        path.clear();
        for (int x : c.xs) {
            Point p = pt(x, c.v);
            LocalToGlobal(&p);
            path.push_back(p);
        }
        step = 0;
        // The text area is plain white before the drag.
        const Rect text = rect(20, 50, 180, 150);
        RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
        RGBForeColor(&white);
        PaintRect(&text);
        ForeColor(blackColor);
        sampledx = SInt16(20 + c.left);
        linesseen.clear();
        const velevents::MouseSource source{pathdown, pathwhere};
        velevents::setmousesource(&source);
        const SInt16 answer = TrackRuler(control, pt(c.xs.front(), c.v));
        velevents::setmousesource(nullptr);
        EXPECT_EQ(answer, c.answer);
        // The guide line stood at the starting place while the drag began,
        // and is gone afterwards.
        ASSERT_FALSE(linesseen.empty());
        if (c.answer != 2) {
            EXPECT_TRUE(linesseen.front());
        }
        for (SInt16 x = 20; x < 180; x += 1) EXPECT_FALSE(columnmarked(x)) << x;
        EXPECT_EQ(attribute(FOUR_CHAR_CODE("lein")), points(c.newleft));
        EXPECT_EQ(attribute(FOUR_CHAR_CODE("riin")), points(c.newright));
        EXPECT_EQ(attribute(FOUR_CHAR_CODE("fidt")), points(c.newfirst));
        EXPECT_EQ(rulerdata(GetRulerDataRec(control)).pressed, 0);
        // Automatic scrolling is back on after the drag.
        EXPECT_EQ(WEFeatureFlag(weFAutoScroll, weBitTest, we), 1);
        Boolean redo = false;
        EXPECT_EQ(WEGetUndoInfo(&redo, we) != 0, c.answer != 0);
        if (c.answer == 0) continue;
        // One change, undone in one step.
        ASSERT_EQ(WEUndo(we), noErr);
        EXPECT_EQ(attribute(FOUR_CHAR_CODE("lein")), points(c.left));
        EXPECT_EQ(attribute(FOUR_CHAR_CODE("riin")), points(c.right));
        EXPECT_EQ(attribute(FOUR_CHAR_CODE("fidt")), points(c.first));
    }
}

// The values window beside the mouse shows the dragged value in the units
// at every position; the drag sound plays only when asked for.
TEST_F(Ruler, ValuesWindowAndDragSound) {
    struct Case {
        const char* what;
        UInt8 valueswindow, sounds;
        std::vector<int> xs;
        int v;
        std::vector<std::string> shown;  // at the press, every move, and where released
    };
    const Case cases[] = {
        {"left indent, snapped", 1, 0, {20, 40, 60}, 28, {"0.000 in", "0.250 in", "0.500 in", "0.500 in"}},
        {"right indent", 1, 1, {180, 150}, 28, {"0.000 in", "0.375 in", "0.375 in"}},
        {"first line, relative to the left indent", 1, 0, {20, 11, 47}, 20, {"0.000 in", "0.000 in", "0.375 in", "0.375 in"}},
        {"no values window", 0, 1, {20, 60}, 28, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        indents(0, 0, 0);
        ASSERT_EQ(SetControlData(control, 0, FOUR_CHAR_CODE("RUsv"), 1, &c.valueswindow), noErr);
        ASSERT_EQ(SetControlData(control, 0, FOUR_CHAR_CODE("RUps"), 1, &c.sounds), noErr);
        path.clear();
        for (int x : c.xs) {
            Point p = pt(x, c.v);
            LocalToGlobal(&p);
            path.push_back(p);
        }
        step = 0;
        const UInt32 sounds = velthemesounds::begun();
        const std::string windows = velwindows::dump();
        const velevents::MouseSource source{pathdown, pathwhere};
        velevents::setmousesource(&source);
        TrackRuler(control, pt(c.xs.front(), c.v));
        velevents::setmousesource(nullptr);
        EXPECT_EQ(rulervaluestexts(), c.shown);
        EXPECT_EQ(velthemesounds::begun() - sounds, c.sounds);
        EXPECT_EQ(velthemesounds::current(), kThemeDragSoundNone);
        EXPECT_EQ(velwindows::dump(), windows);  // the values window is gone
    }
}

// Help tags over the indicators: their hot rectangles and texts, nothing
// elsewhere; the ruler's setting turns the system's tags on and off.
// The values window as it stands before the button is released (0.500 in).
images::PixelBuffer valuesshot;
bool pathdownshooting() {
    if (step == 2) {
        if (WindowRef w = GetFrontWindowOfClass(kHelpWindowClass, true)) valuesshot = testsupport::capture(GetWindowPort(w));
    }
    return pathdown();
}

TEST_F(Ruler, ValuesWindowLook) {
    indents(0, 0, 0);
    path.clear();
    for (int x : {20, 40, 60}) {
        Point p = pt(x, 28);
        LocalToGlobal(&p);
        path.push_back(p);
    }
    step = 0;
    valuesshot = images::PixelBuffer();
    const velevents::MouseSource source{pathdownshooting, pathwhere};
    velevents::setmousesource(&source);
    TrackRuler(control, pt(20, 28));
    velevents::setmousesource(nullptr);
    ASSERT_GT(valuesshot.width, 0);
    EXPECT_TRUE(testsupport::matchesgolden("render/ruler-values", valuesshot, {.channel = 8, .differingfraction = 0.01}));
}

TEST_F(Ruler, HelpTagsOverTheIndicators) {
    HMControlContentProcPtr proc = nullptr;
    ASSERT_EQ(HMGetControlContentCallback(control, &proc), noErr);
    EXPECT_EQ(proc, &RulerIndicatorHelpContentProc);
    indents(points(18), points(9), points(9));
    const auto global = [](Point p) {
        LocalToGlobal(&p);
        return p;
    };
    for (SInt16 n = rulerleftindicator; n <= rulermoverindicator; ++n) {
        SCOPED_TRACE(n);
        Rect r = element(n);
        OffsetRect(&r, 10, 10);  // the control's top left in the window
        const Point inside{SInt16((r.top + r.bottom) / 2), SInt16((r.left + r.right) / 2)};
        if (GetPartPointedTo(control, inside) != n) continue;  // covered by an earlier indicator
        SInt16 provided = -1;
        HMHelpContentRec content{};
        ASSERT_EQ(RulerIndicatorHelpContentProc(control, global(inside), kHMSupplyContent, &provided, &content), noErr);
        EXPECT_EQ(provided, kHMContentProvided);
        EXPECT_EQ(content.version, kMacHelpVersion);
        EXPECT_EQ(content.tagSide, kHMOutsideBottomCenterAligned);
        const Point topleft = global(Point{r.top, r.left});
        EXPECT_EQ(content.absHotRect.top, topleft.v);
        EXPECT_EQ(content.absHotRect.left, topleft.h);
        EXPECT_EQ(content.absHotRect.right - content.absHotRect.left, r.right - r.left);
        EXPECT_EQ(content.content[kHMMinimumContentIndex].resourceID, rulerhelpstrings);
        EXPECT_EQ(content.content[kHMMinimumContentIndex].index, n);
        EXPECT_EQ(content.content[kHMMaximumContentIndex].index, n + 5);
        Str255 shorttext{}, longtext{};
        GetIndString(shorttext, rulerhelpstrings, n);
        GetIndString(longtext, rulerhelpstrings, SInt16(n + 5));
        EXPECT_GT(shorttext[0], 0);
        EXPECT_GT(longtext[0], shorttext[0]);
    }
    SInt16 provided = -1;
    EXPECT_EQ(RulerIndicatorHelpContentProc(control, global(pt(100, 45)), kHMSupplyContent, &provided, nullptr), noErr);
    EXPECT_EQ(provided, kHMContentNotProvided);  // the scale, no indicator
    provided = -1;
    EXPECT_EQ(RulerIndicatorHelpContentProc(control, global(pt(20, 28)), kHMDisposeContent, &provided, nullptr), noErr);
    EXPECT_EQ(provided, -1);

    for (const UInt8 on : {UInt8(0), UInt8(1)}) {
        ASSERT_EQ(SetControlData(control, 0, FOUR_CHAR_CODE("RUsh"), 1, &on), noErr);
        EXPECT_EQ(bool(HMAreHelpTagsDisplayed()), bool(on));
        SInt32 delay = 0;
        HMGetTagDelay(&delay);
        EXPECT_EQ(delay, 800);
    }

    // Resting on an indicator shows its short text in the desktop's tag window.
    {
        Rect r = element(rulerleftindicator);
        OffsetRect(&r, 10, 10);
        const Point inside{SInt16((r.top + r.bottom) / 2), SInt16((r.left + r.right) / 2)};
        ASSERT_EQ(GetPartPointedTo(control, inside), rulerleftindicator);
        velhelp::reset();
        ASSERT_EQ(HMSetTagDelay(0), noErr);
        velevents::setmouse(global(inside));
        velhelp::idle();  // comes to rest
        velhelp::idle();  // rested for the delay
        Str255 shorttext{};
        GetIndString(shorttext, rulerhelpstrings, rulerleftindicator);
        EXPECT_TRUE(velhelp::tagwindow());
        EXPECT_EQ(velhelp::tagtext(), std::string(reinterpret_cast<const char*>(shorttext + 1), shorttext[0]));
        velhelp::reset();
        ASSERT_EQ(HMSetTagDelay(800), noErr);
        SetPort(GetWindowPort(testwindow()));
    }

    const Rect bounds = rect(10, 60, 190, 91);
    ControlRef plain{};
    ASSERT_EQ(CreatePushButtonControl(testwindow(), &bounds, "", &plain), noErr);
    EXPECT_EQ(RulerIndicatorHelpContentProc(plain, global(pt(20, 70)), kHMSupplyContent, &provided, nullptr),
              errHMIllegalContentForMinimumState);
    DisposeControl(plain);
}

TEST(RulerValues, TextsInEachUnit) {
    struct Case {
        double points;
        UInt16 units;
        const char* text;
    };
    const Case cases[] = {
        {36, rulerinches, "0.500 in"},       {-36, rulerinches, "-0.500 in"},  {0, rulerinches, "0.000 in"},
        {0.01, rulerinches, "0.000 in"},     {-0.01, rulerinches, "0.000 in"}, {28, rulercentimetres, "1.000 cm"},
        {36.4, rulerpoints, "36 pt"},        {-12.6, rulerpoints, "-13 pt"},   {18, rulerpicas, "1.50 pi"},
        {1000, rulerinches, "13.889 in"},
    };
    for (const Case& c : cases) {
        Str255 text{};
        ASSERT_EQ(GetPascalStringFromFixedValue(points(c.points), c.units, text), noErr);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(text + 1), text[0]), c.text) << c.points;
    }
    velnumbers::SetNumberLocaleForTesting("de_DE");
    Str255 text{};
    ASSERT_EQ(GetPascalStringFromFixedValue(points(36), rulerinches, text), noErr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text + 1), text[0]), "0,500 in");
    velnumbers::SetNumberLocaleForTesting(nullptr);
}

// A styled field's ruler in each unit (the field's stored setting is the
// units plus one), and in an inactive window.
TEST(RulerLook, OnAStyledFieldInEachUnit) {
    struct Case {
        const char* golden;
        UInt8 storedunit;
        bool active;
    };
    const Case cases[] = {
        {"render/ruler-inches", 1, true},   {"render/ruler-centimetres", 2, true},
        {"render/ruler-points", 3, true},   {"render/ruler-picas", 4, true},
        {"render/ruler-inactive", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        CardWindow window(240, 90);
        HiliteWindow(testwindow(), c.active);
        spot field = filled(part(300, rect(5, 5, 235, 85)), false, true);
        setspotbyte(field, spotfield::options, optionruler);
        setspotbyte(field, spotfield::rulerunit, c.storedunit);
        field.contents = packedtext("Ruled text");
        window.erase();
        LowDrawField(&field, 0, Handle(), 0, 32);
        EXPECT_TRUE(testsupport::matchesgolden(c.golden, testsupport::capture(window.world()),
                                               {.channel = 8, .differingfraction = 0.002}));
        DisposeHandle(field.contents);
    }
    HiliteWindow(testwindow(), true);
}

// The player run headless: while the open field's left indicator is dragged
// the guide line runs from the text down the window, past the field's
// bottom, to the window's bottom less a scroll bar's width and 2 pixels, and
// it is gone once the mouse is released.
TEST(RulerInThePlayer, TheGuideLineRunsDownTheWindowPastTheField) {
    testsupport::TempDir dir;
    prepareglobals(0, nullptr);
    projectbuilder::part field;
    field.cls = 2;
    field.id = 1;
    field.text = "Ruled text";
    ASSERT_EQ(projectbuilder::write(dir / "Ruled.vl45", projectbuilder::onecard({field})), noErr);
    releaseglobals();
    // The window's content from 100,100 to 700,500 on the screen, the
    // field's from 120,140 to 500,300; its left indicator at 126,160.
    std::ofstream(dir / "steps.txt") << "wait 5\nclick 300 200\nwait 5\ndown 126 160\nmove 140 160\nmove 166 160\n"
                                        "wait 2\nscreenshot during.png\nup\nwait 2\nscreenshot after.png\n";
    ASSERT_EQ(testsupport::runheadless(dir.path(), {"--script", "steps.txt", "Ruled.vl45",
                                                    "set the rect of window 1 to 100,100,700,500",
                                                    "set the rect of card field 1 to 20,40,400,200",
                                                    "set the allowObjects of card field 1 to true",
                                                    "set the showRuler of card field 1 to true"}),
              "exit 0\n");
    // The columns below the field that hold a dotted line (dark pixels on
    // more than 20 rows; the card's edge crosses them on one) with the
    // lowest of those pixels.
    auto below = [&](const char* shot) {
        images::PixelBuffer pixels;
        EXPECT_EQ(images::readpng(testsupport::readfile(dir / shot), pixels), noErr) << shot;
        std::vector<std::pair<int, int>> columns;
        for (int x = 121; x < 500 && pixels.width >= 500 && pixels.height >= 500; ++x) {
            int lowest = 0, dark = 0;
            for (int y = 304; y < 500; ++y) {
                const UInt32 p = pixels.at(x, y);
                if (((p >> 16) & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60) {
                    lowest = y;
                    ++dark;
                }
            }
            if (dark > 20) columns.push_back({x, lowest});
        }
        return columns;
    };
    SInt32 scrollbar = 15;
    ASSERT_EQ(GetThemeMetric(kThemeMetricScrollBarWidth, &scrollbar), noErr);
    const auto during = below("during.png");
    ASSERT_EQ(during.size(), 1u);
    EXPECT_GE(during.front().second, 500 - scrollbar - 2 - 2);
    EXPECT_LT(during.front().second, 500 - scrollbar - 2);
    EXPECT_TRUE(below("after.png").empty());
}

} // namespace
