// The browse tool: clicks on the card and on classic and native buttons
// with the real mouse (the headless host's script), a click at a point and a
// drag along a path, and the messages each sends, in order.
#include "tests/card/headlessworld.h"

#include "card/tools.h"
#include "host/headless.h"
#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/events.h"
#include "render/controls.h"
#include "render/controlsettings.h"
#include "render/spot.h"
#include "foundation/namekey.h"
#include "tests/support/playerprocess.h"
#include "tools/makedemo/demobuilder.h"

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

using namespace cardtest;

// Handlers of the mouse messages that log each with its parameters:
// "mouseUp 2, 1;".
// The extra lines run in "mouseDown" after it logged.
std::string mouselogger(const std::string& prefix, const std::string& extra = "") {
    std::string h;
    for (std::string message :
         {"mouseDown", "mouseStillDown", "mouseUp", "mouseRelease", "mouseDoubleClick", "contextClick"}) {
        h += "on " + message + " a, b\r  global log\r  put \"" + prefix + message +
             "\" after log\r  if a is not empty then put \" \" & a after log\r"
             "  if b is not empty then put \", \" & b after log\r  put \";\" after log\r" +
             (message == "mouseDown" && !extra.empty() ? extra + "\r" : "") + "end " + message + "\r";
    }
    return h;
}

Point pt(int h, int v) { return Point{SInt16(v), SInt16(h)}; }

class Tools : public HeadlessCardWorld {
protected:
    void TearDown() override {
        mainglobals.fakeclick = 0;
        mainglobals.dragspeed = 0;
        mainglobals.allowdoubleclick = 0;
        mainglobals.contextclick = 0;
        HeadlessCardWorld::TearDown();
    }

    // Card One gets a button of the style that logs its mouse messages (and
    // runs extra lines in its "mouseDown"); the card logs its own.
    void onebutton(UInt16 style, const std::string& extra = "") {
        tour.windows[0].cards[0].parts.push_back(pb::part{1, 7, "B", mouselogger("", extra), "", style});
        addhandler("One", mouselogger("card "));
        ASSERT_EQ(opentour(), 0);
        takelog();
        // A classic button unless a test makes it native.
        change([&](spot& s) {
            s.flags &= ~spotversion4;
            s.flags |= spotautohilite;
            s.rect = Rect{0, 0, 20, 80};
        });
    }

    spot button() const { return getspot(mainglobals.curwind.cardspots, 0); }
    void change(const std::function<void(spot&)>& edit) {
        spot s = button();
        edit(s);
        putspot(mainglobals.curwind.cardspots, 0, s);
    }
    // Makes the button a native control of its style at the rectangle.
    void native(Rect r, SInt16 value, SInt16 minimum, SInt16 maximum) {
        change([&](spot& s) {
            make4spot(&s);
            s.rect = r;
            setspotctlvalue(s, value), setspotctlminimum(s, minimum), setspotctlmaximum(s, maximum);
        });
    }

    // A click at a point or a drag along a path, as the click and drag commands make them.
    SInt16 simulated(Point start, Point end, SInt16 sender) {
        mainglobals.fakeclick = 1;
        SInt16 status = handletools(start, end, sender);
        mainglobals.fakeclick = 0;
        return status;
    }

    // The real mouse: pressed at the point, held for some ticks, moved through
    // the points and let go.
    SInt16 press(Point at, const std::vector<Point>& moves = {}, int holds = 0) {
        host->down(toglobal(at));
        for (int i = 0; i < holds; ++i) host->wait(1);
        for (Point m : moves) host->move(toglobal(m));
        host->up();
        host->pump(0);
        SInt16 status = handletools(at, at, 0);
        while (!host->finished()) host->pump(0);
        FlushEvents(everyEvent, 0);
        return status;
    }
};

TEST_F(Tools, TheCardGetsTheClicksOnNoPart) {
    onebutton(200);
    const struct {
        SInt16 sender, speed;
        Point end;
        const char* log;
    } cases[] = {
        {sourceclick, 0, pt(200, 100), "card mouseDown;card mouseUp;"},
        {sourcedrag, 0, pt(220, 100), "card mouseDown;card mouseStillDown;card mouseStillDown;card mouseUp;"},
        // Steps of 5 to 220: one at the start and one per step, the last at the end.
        {sourcedrag, 5, pt(220, 100),
         "card mouseDown;card mouseStillDown;card mouseStillDown;card mouseStillDown;card mouseStillDown;"
         "card mouseStillDown;card mouseUp;"},
    };
    for (const auto& c : cases) {
        mainglobals.dragspeed = c.speed;
        EXPECT_EQ(simulated(pt(200, 100), c.end, c.sender), 0);
        EXPECT_EQ(takelog(), c.log) << c.sender << " " << c.speed;
    }
    // The real mouse held for two ticks.
    mainglobals.dragspeed = 0;
    EXPECT_EQ(press(pt(200, 100), {}, 2), 0);
    EXPECT_EQ(takelog(), "card mouseDown;card mouseStillDown;card mouseStillDown;card mouseUp;");
}

TEST_F(Tools, ClassicButtonsHighlightWhileTheMouseIsOverThem) {
    onebutton(200);
    // Held inside, then outside, then let go outside: highlighted while over
    // the button, "mouseRelease" at the end, and no highlight left.
    std::vector<bool> seen;
    auto look = [&] { host->call([&] { seen.push_back(button().flags & spothilite); }); };
    host->down(toglobal(pt(40, 10)));
    look();
    host->move(toglobal(pt(300, 200)));
    look();
    host->up();
    host->pump(0);
    EXPECT_EQ(handletools(pt(40, 10), pt(40, 10), sourcemouse), 0);
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(seen.front());
    // One pass of the tracking loop for each step taken while the button is
    // held: the two looks and the move.
    EXPECT_EQ(takelog(), "mouseDown;mouseStillDown;mouseStillDown;mouseStillDown;mouseRelease;");
    EXPECT_FALSE(button().flags & spothilite);
    // A click, and a drag that ends outside, are released inside (simulated clicks).
    EXPECT_EQ(simulated(pt(40, 10), pt(40, 10), sourceclick), 0);
    EXPECT_EQ(takelog(), "mouseDown;mouseUp;");
    EXPECT_FALSE(button().flags & spothilite);
    mainglobals.dragspeed = 0;
    EXPECT_EQ(simulated(pt(40, 10), pt(300, 200), sourcedrag), 0);
    EXPECT_EQ(takelog(), "mouseDown;mouseStillDown;mouseStillDown;mouseUp;");
    EXPECT_FALSE(button().flags & spothilite);
}

TEST_F(Tools, CheckBoxesToggleOncePerClickReleasedInside) {
    onebutton(204);
    // A classic check box toggles as it is pressed and keeps it on release;
    // drawn, it becomes the native control that the next clicks track.
    EXPECT_EQ(simulated(pt(40, 10), pt(40, 10), sourceclick), 0);
    EXPECT_TRUE(button().flags & spothilite);
    EXPECT_EQ(takelog(), "mouseDown;mouseUp;");
    ASSERT_TRUE(isversion4button(button()));
    EXPECT_EQ(simulated(pt(40, 10), pt(40, 10), sourceclick), 0);
    EXPECT_FALSE(button().flags & spothilite);
    EXPECT_EQ(takelog(), "mouseDown;mouseStillDown in;mouseUp;");
    // Let go outside with the real mouse: the box is as it was.
    EXPECT_EQ(press(pt(40, 10), {pt(300, 200)}), 0);
    EXPECT_FALSE(button().flags & spothilite);
    EXPECT_EQ(takelog(), "mouseDown;mouseStillDown in;mouseStillDown out;mouseRelease;");
    // A mixed check box released inside toggles between on with the mixed
    // mark (value 2) and off.
    change([](spot& s) { s.flags |= spotmixed; });
    EXPECT_EQ(simulated(pt(40, 10), pt(40, 10), sourceclick), 0);
    EXPECT_TRUE(button().flags & spothilite);
    EXPECT_EQ(takelog(), "mouseDown;mouseStillDown in;mouseUp;");
}

TEST_F(Tools, DisabledDoubleAndContextClicks) {
    onebutton(200);
    change([](spot& s) { s.flags |= spotdisabled; });
    EXPECT_EQ(simulated(pt(40, 10), pt(40, 10), sourceclick), 0);
    EXPECT_EQ(takelog(), "");
    change([](spot& s) { s.flags &= ~spotdisabled; });
    // Two clicks in the double-click time: the second is a double click only
    // with allowDoubleClick.
    for (SInt16 allow : {0, 1}) {
        mainglobals.allowdoubleclick = allow;
        mainglobals.event.when += 100;
        EXPECT_EQ(simulated(pt(40, 10), pt(40, 10), sourceclick), 0);
        mainglobals.event.when += 5;
        EXPECT_EQ(simulated(pt(40, 10), pt(40, 10), sourceclick), 0);
        EXPECT_EQ(takelog(), allow ? "mouseDown;mouseUp;mouseDoubleClick;" : "mouseDown;mouseUp;mouseDown;mouseUp;");
    }
    mainglobals.allowdoubleclick = 0;
    // A context click handled by the part ends there; on the card, the card gets it.
    mainglobals.contextclick = 1;
    EXPECT_EQ(simulated(pt(40, 10), pt(40, 10), sourceclick), 0);
    mainglobals.contextclick = 1;
    EXPECT_EQ(simulated(pt(200, 100), pt(200, 100), sourceclick), 0);
    EXPECT_EQ(takelog(), "contextClick;card contextClick;");
}

TEST_F(Tools, AHandlerThatGoesElsewhereEndsTheClick) {
    onebutton(200, "  go next card");
    EXPECT_EQ(simulated(pt(40, 10), pt(40, 10), sourceclick), -991);
    EXPECT_EQ(takelog(), "mouseDown;closeCard One;openCard Two;");
    EXPECT_EQ(mainglobals.curwind.cardpos, 2);
}

TEST_F(Tools, NativeControlsSendTheirChanges) {
    onebutton(213);
    struct row {
        UInt16 style;
        Rect rect;
        SInt16 value, minimum, maximum;
        Point at;
        int holds;
        const char* log;
        SInt16 stored;
    };
    const row rows[] = {
        // A scroll bar held on its down arrow: one step per pass while the value can grow.
        {213, Rect{100, 10, 200, 26}, 97, 0, 100, pt(18, 192), 5,
         "mouseDown;mouseStillDown down;mouseStillDown down;mouseStillDown down;mouseUp;", 100},
        {213, Rect{100, 10, 200, 26}, 5, 0, 100, pt(18, 104), 0, "mouseDown;mouseStillDown up;mouseUp;", 4},
        // Little arrows name their arrow in "mouseDown" and send each new value.
        {217, Rect{100, 10, 122, 23}, 50, 0, 100, pt(16, 104), 0, "mouseDown up;mouseStillDown 51;mouseUp;", 51},
        {217, Rect{100, 10, 122, 23}, 0, 0, 100, pt(16, 118), 0, "mouseDown down;mouseUp;", 0},
        // A slider's page: the new value once.
        {209, Rect{100, 10, 120, 210}, 50, 0, 100, pt(190, 110), 0, "mouseDown;mouseStillDown 60;mouseUp;", 60},
    };
    for (const row& r : rows) {
        change([&](spot& s) {
            s.style = r.style;
            s.flags |= spotautohilite;
        });
        native(r.rect, r.value, r.minimum, r.maximum);
        drawedit(&mainglobals.curwind, nullptr);
        EXPECT_EQ(press(r.at, {}, r.holds), 0) << r.style;
        EXPECT_EQ(takelog(), r.log) << r.style;
        EXPECT_EQ(spotctlvalue(button()), r.stored) << r.style;
        // The control is parked again after tracking.
        EXPECT_EQ(mainglobals.trackctl, ControlRef());
    }
    // The slider's page clicked by the click command: one step, then "mouseUp".
    change([](spot& s) { setspotctlvalue(s, 10); });
    EXPECT_EQ(simulated(pt(190, 110), pt(190, 110), sourceclick), 0);
    EXPECT_EQ(takelog(), "mouseDown;mouseStillDown 20;mouseUp;");
}

} // namespace

namespace {

Handle oneprop(const char* name, const std::string& value) {
    Handle list = NewHandle(0);
    upropentry e{};
    e.key = namekey(reinterpret_cast<const UInt8*>(name), int(std::strlen(name)));
    Handle n = NewHandle(Size(std::strlen(name))), v = NewHandle(Size(value.size()));
    std::memcpy(deref(n), name, std::strlen(name));
    if (!value.empty()) std::memcpy(deref(v), value.data(), value.size());
    e.name = n, e.value = v;
    EXPECT_EQ(PtrAndHand(&e, list, sizeof e), noErr);
    return list;
}

// The point of the control's part, asked of the control itself.
Point partpoint(Handle list, ControlPartCode want) {
    spot s = getspot(list, 0);
    ControlRef c = docontrolup(&s, 0);
    Point found{};
    for (SInt16 h = SInt16(s.rect.left); c && h < s.rect.right && !found.h; ++h)
        for (SInt16 v = SInt16(s.rect.top); v < s.rect.bottom && !found.h; ++v)
            if (TestControl(c, Point{v, h}) == want) found = Point{v, h};
    docontroldown(&s);
    putspot(list, 0, s);
    return found;
}

TEST_F(Tools, TabsAndPopupsSendTheirChoice) {
    onebutton(210);
    // Tabs and segments: the second chosen, "mouseUp" with the new and the old value.
    const struct {
        UInt16 style;
        const char* magic;
        Rect r;
    } choosers[] = {{210, "tabData", Rect{40, 10, 140, 250}}, {230, "segmentData", Rect{40, 10, 64, 250}}};
    for (const auto& c : choosers) {
        change([&](spot& s) {
            s.style = c.style;
            setspotcontrol(s, 0);
            s.uprops = oneprop(c.magic, "One\rTwo\rThree");
        });
        native(c.r, 1, 0, 3);
        const Point second = partpoint(mainglobals.curwind.cardspots, 2);
        ASSERT_TRUE(second.h) << c.style;
        EXPECT_EQ(simulated(second, second, sourceclick), 0);
        EXPECT_EQ(takelog(), "mouseDown;mouseStillDown in;mouseUp 2, 1;") << c.style;
        EXPECT_EQ(spotctlvalue(button()), 2) << c.style;
    }

    // A popup dragged one item down chooses it: "mouseUp" with the value and
    // the item's text as the name.
    change([](spot& p) {
        p.style = stylepopup;
        setspotcontrol(p, 0);
        p.uprops = oneprop("popupData", "Red;Green;Blue");
    });
    native(Rect{40, 10, 60, 160}, 1, 1, 3);
    mainglobals.dragspeed = 0;
    EXPECT_EQ(simulated(pt(80, 50), pt(80, 68), sourcedrag), 0);
    EXPECT_EQ(takelog(), "mouseDown;mouseUp 2;");
    EXPECT_EQ(spotctlvalue(button()), 2);
    const spot p = button();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(derefread(p.name)), size_t(GetHandleSize(p.name))), "Green");

    // A bevel button with a menu of one value: dragged to the second item.
    change([](spot& s) {
        s.style = stylebevel;
        setspotcontrol(s, 0);
        s.uprops = oneprop("popupData", "Small;Medium;Large");
    });
    native(Rect{40, 10, 60, 110}, 0, 0, 1);
    change([](spot& s) { setBevelBtnBehavior(&s, 1024); });
    mainglobals.dragspeed = 0;
    EXPECT_EQ(simulated(pt(50, 50), pt(50, 83), sourcedrag), 0);
    EXPECT_EQ(takelog(), "mouseDown;mouseUp 2;");
    EXPECT_EQ(spotctlvalue(button()), 2);
}

TEST(ToolUtilities, LimitbitsShrinksFromTheFixedCorner) {
    const struct {
        Rect r;
        Point start, end;
        SInt32 limit;
        SInt16 depth, colour;
        Rect out;
    } cases[] = {
        // Without colour one reduction by 1 in 100 is all.
        {Rect{0, 0, 100, 200}, Point{0, 0}, Point{100, 200}, 10, 0, 0, Rect{0, 0, 99, 198}},
        // The start at the bottom right keeps that corner.
        {Rect{0, 0, 100, 200}, Point{100, 200}, Point{0, 0}, 10, 0, 0, Rect{1, 2, 100, 200}},
        // Colour: shrunk by 1 in 100 until the bitmap fits 20000 bytes.
        {Rect{0, 0, 300, 100}, Point{0, 0}, Point{300, 100}, 20000, 0, 1, Rect{0, 0, 240, 80}},
        // A limit that nothing meets ends with an empty rectangle.
        {Rect{0, 0, 100, 100}, Point{0, 0}, Point{100, 100}, -1, SInt16(0x8000), 1, Rect{0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        Rect r = c.r;
        limitbits(&r, c.start, c.end, c.limit, c.depth, c.colour);
        EXPECT_EQ(r.top, c.out.top);
        EXPECT_EQ(r.left, c.out.left);
        EXPECT_EQ(r.bottom, c.out.bottom);
        EXPECT_EQ(r.right, c.out.right);
    }
}

} // namespace

namespace {

TEST_F(Tools, EditingToolsAndTheirResults) {
    onebutton(200);
    // Tools that do nothing, and tools whose creation made nothing.
    for (SInt16 tool : {606, 409, 424, 150, 700, 201, 300, 400, 500, 603}) {
        mainglobals.curwind.tool = tool;
        EXPECT_EQ(handletools(pt(200, 100), pt(200, 100), sourceclick), 0) << tool;
    }
    EXPECT_EQ(takelog(), "");
    // The polygon tools create once per event.
    mainglobals.curwind.tool = 206;
    mainglobals.toolbusy = 0;
    // A click places one vertex: no polygon (66).
    EXPECT_EQ(handletools(pt(200, 100), pt(200, 100), sourceclick), 66);
    EXPECT_EQ(mainglobals.toolbusy, 1);
    EXPECT_EQ(handletools(pt(200, 100), pt(200, 100), sourceclick), 0);
    mainglobals.toolbusy = 0;
    mainglobals.curwind.tool = toolbrowse;

    // A made part is told so: 0 with the part last in the list; -993 and
    // errors are not; a paint session's new bitmap gets "newGraphic".
    Handle parts = mainglobals.curwind.cardspots;
    EXPECT_EQ(newmessage(parts, -993), 0);
    EXPECT_EQ(newmessage(parts, 25), 25);
    EXPECT_EQ(takelog(), "");
    EXPECT_EQ(newmessage(parts, 0), 0);
    EXPECT_EQ(cardpaintmessage(parts, -993), 0);
    EXPECT_EQ(cardpaintmessage(parts, 0), 0);
    EXPECT_EQ(cardpaintmessage(parts, 37), 37);
    mainglobals.lockmessages = 1;
    EXPECT_EQ(newmessage(parts, 0), 0);
    mainglobals.lockmessages = 0;
    EXPECT_EQ(takelog(), "");

    // squashutil takes the part away and raises the layer serial.
    const UInt16 serial = mainglobals.layerserial;
    squashutil(parts, 0);
    EXPECT_EQ(spotcount(parts), 0);
    EXPECT_EQ(mainglobals.layerserial, UInt16(serial + 1));
    EXPECT_EQ(simulated(pt(40, 10), pt(40, 10), sourceclick), 0);
    EXPECT_EQ(takelog(), "card mouseDown;card mouseUp;");
}

} // namespace

namespace {

TEST_F(Tools, TheTrackedControlIsRebuiltThenDisposedAfterTracking) {
    onebutton(213);
    change([](spot& s) { s.flags |= spotautohilite; });
    native(Rect{100, 10, 200, 26}, 10, 0, 100);
    drawedit(&mainglobals.curwind, nullptr);
    // While the arrow is held, a property change disposes of the part's control.
    ControlRef during{};
    host->down(toglobal(pt(18, 192)));
    host->call([&] {
        spot s = button();
        during = ControlRef(spotcontrol(s));
        dumpspotcontrol(&s);
        putspot(mainglobals.curwind.cardspots, 0, s);
        // The tracked control stays, rebuilt, until tracking ends.
        EXPECT_EQ(mainglobals.deferreddispose, 1);
        EXPECT_TRUE(IsValidControlHandle(during));
    });
    host->up();
    host->pump(0);
    EXPECT_EQ(handletools(pt(18, 192), pt(18, 192), sourcemouse), 0);
    EXPECT_TRUE(during);
    EXPECT_FALSE(IsValidControlHandle(during));
    // Drawn again afterwards with a control of its own, and each step kept.
    EXPECT_NE(spotcontrol(button()), during.id);
    EXPECT_EQ(mainglobals.deferreddispose, 0);
    EXPECT_EQ(spotctlvalue(button()), 12);
}

// The player run headless: a radio button holding a group of choices
// ("radioData") takes a click on any of them, the real mouse's or the click
// command's; the choice becomes its value and its name, and "mouseUp" says
// the value. A press let go outside the choice changes nothing.
TEST(ToolsInThePlayer, ARadioGroupTakesAClickOnAChoice) {
    testsupport::TempDir dir;
    prepareglobals(0, nullptr);
    ASSERT_EQ(pb::write(dir / "Radio.orig",
                        pb::onecard({}, "on mouseDown\r  put \"down\"\rend mouseDown\r"
                                        "on mouseRelease\r  put \"release\" && the short name of the target && "
                                        "the currentValue of the target\rend mouseRelease\r"
                                        "on mouseUp v\r  put \"up\" && v && the short name of the target && "
                                        "the currentValue of the target\rend mouseUp\r")),
              noErr);
    releaseglobals();
    // The window's content at 100,100 on the screen. The button at 20,20 to
    // 140,40 of the card has its choices side by side, r1 at 127,130 and r2
    // at 215,130; at 20,20 to 120,140 one above the other, 18 high, at the
    // top and the bottom.
    const struct {
        const char* rect;
        int value;            // chosen before
        const char* steps;    // the input after the statements
        const char* click;    // a statement run after them
        const char* printed;  // what the handlers printed, and how the run ended
    } cases[] = {
        {"20,20,140,40", 2, "click 127 130\n", "", "down\nup 1 r1 1\nexit 0\n"},
        {"20,20,140,40", 1, "click 215 130\n", "", "down\nup 2 r2 2\nexit 0\n"},
        {"20,20,140,40", 1, "click 127 130\n", "", "down\nup 1 r1 1\nexit 0\n"},
        {"20,20,140,40", 1, "down 215 130\nmove 300 300\nup\n", "", "down\nrelease r1 1\nexit 0\n"},
        {"20,20,140,40", 1, "", "click at 115,30", "down\nup 2 r2 2\nexit 0\n"},
        {"20,20,120,140", 1, "click 127 230\n", "", "down\nup 2 r2 2\nexit 0\n"},
        // Between the choices, inside the button, nothing is hit.
        {"20,20,120,140", 1, "click 127 180\n", "", "exit 0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rect) + " " + c.steps + c.click);
        std::filesystem::copy_file(dir / "Radio.orig", dir / "Radio.vl45",
                                   std::filesystem::copy_options::overwrite_existing);
        std::ofstream(dir / "steps.txt") << "wait 10\n" << c.steps << "wait 10\n";
        std::vector<std::string> arguments{"--messages",
                                           "--script",
                                           "steps.txt",
                                           "Radio.vl45",
                                           "set the rect of window 1 to 100,100,500,400",
                                           "new button",
                                           "set the script of last card button to empty",
                                           "set the style of last card button to radioButton",
                                           "set the name of last card button to \"RB\"",
                                           "set the rect of last card button to " + std::string(c.rect),
                                           "define radioData of last card button",
                                           "set the radioData of last card button to \"r1\" & return & \"r2\"",
                                           "set the currentValue of last card button to " + std::to_string(c.value)};
        if (*c.click) arguments.emplace_back(c.click);
        EXPECT_EQ(testsupport::runheadless(dir.path(), arguments), c.printed);
    }
}

// Writes the project file from a source text of velmora_makedemo.
void buildproject(const std::filesystem::path& file, const std::string& text) {
    demo::source source;
    std::string error;
    ASSERT_TRUE(demo::parse(text, &source, &error)) << error;
    prepareglobals(0, nullptr);
    std::filesystem::remove(file);
    const bool built = demo::build(source, file, &error);
    releaseglobals();
    ASSERT_TRUE(built) << error;
}

// The player run headless: a check box or radio button of a native control
// too small to be drawn (less than 15 wide or 12 high) has no control, and a click on it
// does nothing; one just large enough takes it. The card says the box's
// hilite as it closes at the end of the run.
TEST(ToolsInThePlayer, ACheckBoxTooSmallToBeDrawnTakesNoClick) {
    testsupport::TempDir dir;
    const struct {
        const char* style;
        const char* rect;  // top left bottom right
        const char* printed;
    } cases[] = {
        {"204", "20 20 34 34", "false\nexit 0\n"},
        {"204", "20 20 31 40", "false\nexit 0\n"},
        {"203", "20 20 34 34", "false\nexit 0\n"},
        {"204", "20 20 34 35", "up true\ntrue\nexit 0\n"},
        {"203", "20 20 34 35", "up true\ntrue\nexit 0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.style) + " " + c.rect);
        ASSERT_NO_FATAL_FAILURE(buildproject(dir / "Box.vl45", std::string("window \"W\" rect 100 100 400 500\n"
                                                                          "background \"B\"\ncard \"C\" background \"B\"\n"
                                                                          "script\non closeCard\n"
                                                                          "  put the hilite of button 1\n"
                                                                          "end closeCard\nend script\nbutton ") +
                                                                  c.style + " \"Box\" rect " + c.rect +
                                                                  " control\nscript\non mouseUp\n  put \"up\" && the hilite of me\n"
                                                                  "end mouseUp\nend script\n"));
        std::ofstream(dir / "steps.txt") << "wait 10\nclick 126 126\nwait 10\n";
        EXPECT_EQ(testsupport::runheadless(dir.path(), {"--messages", "--script", "steps.txt", "Box.vl45",
                                                        "set the rect of window 1 to 100,100,500,400"}),
                  c.printed);
    }
}

// The player run headless: a filled polygon is the area its points enclose,
// closed back to its first point whether or not its last point repeats it:
// a click inside it reaches the graphic, one outside it the card.
TEST(ToolsInThePlayer, AFilledPolygonIsClosedBackToItsFirstPoint) {
    testsupport::TempDir dir;
    // The window's content at 100,100 on the screen: the polygon's corners
    // at 20,100, 80,100 and 20,160 of the card; 35,120 lies inside it, 70,150
    // outside, far from its edges.
    const struct {
        const char* points;
        const char* click;
        const char* printed;
    } cases[] = {
        {"20 100 80 100 20 160", "click 135 220", "graphic\nexit 0\n"},
        {"20 100 80 100 20 160 20 100", "click 135 220", "graphic\nexit 0\n"},
        {"20 100 80 100 20 160", "click 170 250", "card\nexit 0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.points) + " " + c.click);
        ASSERT_NO_FATAL_FAILURE(buildproject(dir / "Polygon.vl45",
                                             std::string("window \"W\" rect 100 100 400 500\nbackground \"B\"\n"
                                                         "card \"C\" background \"B\"\nscript\non mouseUp\n"
                                                         "  put \"card\"\nend mouseUp\nend script\n"
                                                         "graphic 104 fill 37 rect 100 20 160 80 points ") +
                                                 c.points +
                                                 "\nscript\non mouseUp\n  put \"graphic\"\nend mouseUp\nend script\n"));
        std::ofstream(dir / "steps.txt") << "wait 10\n" << c.click << "\nwait 10\n";
        EXPECT_EQ(testsupport::runheadless(dir.path(), {"--messages", "--script", "steps.txt", "Polygon.vl45",
                                                        "set the rect of window 1 to 100,100,500,400"}),
                  c.printed);
    }
}

} // namespace

namespace {

// The player run headless: a handler that makes a held push button a popup
// (its style set while the mouse is still down on it) leaves the button's
// control to the tracker, which lets it go once the mouse is up: the control
// the press began on is gone, so the click ends as one let go outside it
// ("mouseRelease"), and the button is a popup afterwards.
TEST(ToolsInThePlayer, AButtonMadeAPopupWhileItIsHeldEndsItsClick) {
    testsupport::TempDir dir;
    prepareglobals(0, nullptr);
    ASSERT_EQ(pb::write(dir / "Held.vl45",
                        pb::onecard({}, "on mouseStillDown\r  global made\r  if made is empty then\r"
                                        "    put true into made\r    set the style of the target to popupMenu\r"
                                        "    put \"made\" && the style of the target\r  end if\rend mouseStillDown\r"
                                        "on mouseUp\r  put \"up\" && the style of the target\rend mouseUp\r"
                                        "on mouseRelease\r  put \"release\" && the style of the target\r"
                                        "end mouseRelease\r")),
              noErr);
    releaseglobals();
    // The window's content at 100,100 on the screen; the button at 20,20 to
    // 100,44 of the card.
    std::ofstream(dir / "steps.txt") << "wait 10\ndown 160 132\nwait 5\nup\nwait 10\n";
    EXPECT_EQ(testsupport::runheadless(dir.path(), {"--messages", "--script", "steps.txt", "Held.vl45",
                                                    "set the rect of window 1 to 100,100,500,400", "new button",
                                                    "set the script of last card button to empty",
                                                    "set the style of last card button to roundRect",
                                                    "set the rect of last card button to 20,20,100,44"}),
              "made popupMenu\nrelease popupMenu\nexit 0\n");
}

} // namespace
