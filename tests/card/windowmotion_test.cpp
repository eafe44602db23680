// Card windows dragged, grown, zoomed, collapsed and layered: the messages
// the card hears and the sizes and places the windows end at.
#include "tests/card/cardworld.h"

#include "card/cardstyle.h"
#include "foundation/callbacks.h"
#include "foundation/flush.h"
#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/events.h"
#include "platform/process.h"
#include "platform/windows.h"
#include "appshell/dispatch.h"
#include "appshell/eventloop.h"
#include "shell/layering.h"
#include "shell/windowmotion.h"

#include <vector>

namespace {

using namespace cardtest;

// A replayed mouse: down along the path, up after its last point.
struct Replay {
    // The state is static because the mouse source is built from two plain static functions that
    // share it. press() has to set both fields before each gesture.
    static inline std::vector<Point> path;
    static inline std::size_t at = 0;
    // Looking at the button does not move the replay on; reading the position does. A loop that
    // polled the button without reading the position would not see it come up.
    static bool down() { return at < path.size(); }
    static Point where() {
        // Once the path is used up the last point is repeated, and an empty path gives the zero
        // point. With the points a, b, b the third reading is the last one during which the button
        // was still down.
        Point p = path.empty() ? Point{} : path[std::min(at, path.size() - 1)];
        if (at < path.size()) ++at;
        return p;
    }
};
const velevents::MouseSource replayed{Replay::down, Replay::where};

// Takes the horizontal coordinate first, whereas Point and Rect are written with the vertical one
// first.
Point pt(int h, int v) { return Point{SInt16(v), SInt16(h)}; }

Rect contentof(WindowRef window) {
    Rect r;
    GetWindowBounds(window, kWindowContentRgn, &r);
    return r;
}

// Packs the width into h and the height into v, so that a size can be compared with pt(width,
// height).
Point sizeof_(WindowRef window) {
    const Rect r = contentof(window);
    return pt(r.right - r.left, r.bottom - r.top);
}

// Fixture for gestures on a real card window: openwith() opens a tour with a changed window
// record, press() loads a replayed mouse, and the test then calls the handler for the click. The
// log afterwards holds the messages the gesture caused.
class Motion : public CardWorld {
protected:
    void SetUp() override {
        CardWorld::SetUp();
        // With this flag at 0 the background's size bounds how far a window can grow; the growing
        // test turns it on for its last row.
        mainglobals.dontlimitwds = 0;
        // The window "Tour" logs what its cards hear.
        std::string handlers;
        // The empty second argument leaves the name out of the log, so an entry reads
        // "dragWindow;" and not "dragWindow Tour;".
        for (const char* m : {"dragWindow", "resizeWindow", "presizeWindow", "collapseWindow", "expandWindow"})
            handlers += logger(m, "");
        // The second card refuses to zoom.
        handlers += "on zoomWindow how\r  global log\r  put \"zoomWindow \" & how & \";\" after log\r"
                    "  if the number of this card is 2 then exit to velmora\rend zoomWindow\r";
        addhandler("Tour", handlers);
    }
    void TearDown() override {
        // The replay is taken away first, so that closing the world and the next test do not read
        // leftover mouse points.
        velevents::setmousesource(nullptr);
        CardWorld::TearDown();
    }

    // Several tests open a window more than once, so the files of the round before are removed and
    // written afresh; otherwise an earlier patch could carry over. The log is emptied after the
    // opening, so that what a test reads next comes from its own gesture.
    SInt16 openwith(const std::function<void(windrec&)>& wind, const std::function<void(backrec&)>& back = {}) {
        std::filesystem::remove(tourpath());
        std::filesystem::remove(otherpath());
        write();
        patch(tourpath(), 1, wind, back);
        const SInt16 err = open(tourpath());
        takelog();
        return err;
    }

    // A mouse-down at start with the modifiers, the button held along the path.
    static void press(Point start, std::vector<Point> path, UInt16 modifiers = 0) {
        // start is a global point, as in a real mouse-down event, and is separate from the path,
        // which holds what tracking reads after the press.
        mainglobals.event = EventRecord{mouseDown, 0, TickCount(), start, modifiers};
        // Tracking ends at the look that finds the button up: the last point is seen twice.
        if (!path.empty()) path.push_back(path.back());
        // The path is in place and the index back at 0 before the source is installed. An empty
        // path stays empty, so the button already reads as up at the first look.
        Replay::path = std::move(path);
        Replay::at = 0;
        velevents::setmousesource(&replayed);
    }

    // A point in the middle of the window's title bar.
    static Point titlebar(WindowRef window) {
        Rect r;
        GetWindowBounds(window, kWindowTitleBarRgn, &r);
        return pt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    // Grows the window by dragging its grow box by (dh, dv).
    void grow(int dh, int dv) {
        // For a window at (100, 100) of 300 by 200 the press lands at (397, 297), three pixels
        // inside the corner. The drag goes halfway and then the full distance, and the size
        // changes by that distance as far as the limits allow, not to the pointer's place.
        const Rect r = contentof(mainglobals.curwind.window);
        const Point corner = pt(r.right - 3, r.bottom - 3);
        press(corner, {pt(corner.h + dh / 2, corner.v + dv / 2), pt(corner.h + dh, corner.v + dv)});
        HandleGrowClick(mainglobals.curwind.window);
        // The source is removed at once, so that later calls in the test do not go on with this
        // drag.
        velevents::setmousesource(nullptr);
    }

};

// Dragging is left out on purpose: a test that wants a draggable window adds winddraggable itself.
constexpr UInt32 standardflags = windclosebox | windzoombox | windresizable;

// --- dragging -------------------------------------------------------------------------------

TEST_F(Motion, DraggingSendsDragWindowOnlyWhenTheWindowMoved) {
    ASSERT_EQ(openwith([](windrec& w) {
                  // Rect is top, left, bottom, right, so this window is 300 wide and 200 high. The
                  // same rectangle is used through most of this file.
                  w.rect = Rect{100, 100, 300, 400};
                  w.flags = standardflags | winddraggable;
              }),
              0);
    WindowRef window = mainglobals.curwind.window;
    const Point start = titlebar(window);
    press(start, {pt(start.h + 10, start.v + 5), pt(start.h + 30, start.v + 20)});
    HandleDragClick(window);
    // The last point counts, not the sum of the points: 100 + 30 = 130 across and 100 + 20 = 120
    // down. The stored window record has to follow the window on the screen.
    EXPECT_EQ(contentof(window).left, 130);
    EXPECT_EQ(contentof(window).top, 120);
    EXPECT_EQ(windowrecord(mainglobals.curwind).rect.left, 130);
    EXPECT_EQ(takelog(), "dragWindow;");
    // A drag that ends where it began moves nothing and says nothing.
    press(titlebar(window), {titlebar(window), titlebar(window)});
    HandleDragClick(window);
    EXPECT_EQ(contentof(window).left, 130);
    EXPECT_EQ(takelog(), "");
    // The button released before the drag begins.
    press(titlebar(window), {});
    HandleDragClick(window);
    EXPECT_EQ(contentof(window).left, 130);
    EXPECT_EQ(takelog(), "");
}

TEST_F(Motion, AWindowThatIsNotDraggableStaysWhereItIs) {
    ASSERT_EQ(openwith([](windrec& w) {
                  w.rect = Rect{100, 100, 300, 400};
                  w.flags = standardflags;
              }),
              0);
    WindowRef window = mainglobals.curwind.window;
    // The path would carry the window 40 pixels each way, so an unchanged left edge shows that the
    // flag stopped the drag.
    const Point start = titlebar(window);
    press(start, {pt(start.h + 40, start.v + 40)});
    HandleDragClick(window);
    EXPECT_EQ(contentof(window).left, 100);
    EXPECT_EQ(takelog(), "");
}

TEST_F(Motion, ABackgroundWindowComesForwardAndMovesOnlyWithTheCommandKey) {
    ASSERT_EQ(openwith([](windrec& w) {
                  w.rect = Rect{100, 100, 300, 400};
                  w.flags = standardflags | winddraggable;
              }),
              0);
    WindowRef back = mainglobals.curwind.window;
    // Another document window in front of it.
    Rect bounds{400, 500, 500, 700};
    WindowRef front = 0;
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &bounds, &front), noErr);
    // The window gets the kind that card windows have, so that the one at the back competes with a
    // window of its own sort.
    SetWindowKind(front, kindcardwindow);
    ShowWindow(front);
    SelectWindow(front);
    ASSERT_EQ(FrontNonFloatingWindow(), front);

    // With the command key it is dragged where it stands.
    Point start = titlebar(back);
    press(start, {pt(start.h + 20, start.v + 10)}, cmdKey);
    // The key is held in the keyboard state as well as in the event's modifiers, so that a look at
    // either finds it. It is let go right after the drag, because the second click below has to be
    // a plain one.
    velevents::setkey(kKeyCommand, true);
    HandleDragClick(back);
    velevents::setkey(kKeyCommand, false);
    EXPECT_EQ(contentof(back).left, 120);
    EXPECT_EQ(FrontNonFloatingWindow(), front);
    EXPECT_EQ(takelog(), "dragWindow;");

    // Without it the first click only brings it forward.
    start = titlebar(back);
    press(start, {pt(start.h + 20, start.v + 10)});
    HandleDragClick(back);
    EXPECT_EQ(contentof(back).left, 120);
    EXPECT_EQ(FrontNonFloatingWindow(), back);
    EXPECT_EQ(takelog(), "");
    DisposeWindow(front);
}

TEST_F(Motion, AModalCardWindowInFrontMovesOnlyWhenDraggable) {
    for (const bool draggable : {true, false}) {
        SCOPED_TRACE(draggable);
        // Set before the opening, so that the movable window is opened as a modal one, and put
        // back to 0 at the end of each round.
        mainglobals.allowmodal = 1;
        ASSERT_EQ(openwith([&](windrec& w) {
                      w.short2 = windstylemovable;
                      w.rect = Rect{100, 100, 300, 400};
                      w.flags = draggable ? UInt32(winddraggable) : 0u;
                  }),
                  0);
        WindowRef window = mainglobals.curwind.window;
        ASSERT_EQ(FrontWindow(), window);
        const Point start = titlebar(window);
        press(start, {pt(start.h + 25, start.v + 15)});
        // This click goes through the player's own mouse-down route, which finds the event in
        // mainglobals, and not straight to HandleDragClick as in the tests above.
        playerroutes().mousedown();
        velevents::setmousesource(nullptr);
        EXPECT_EQ(contentof(window).left, draggable ? 125 : 100);
        EXPECT_EQ(takelog(), draggable ? "dragWindow;" : "");
        releaseall();
        mainglobals.allowmodal = 0;
    }
}

// --- growing ----------------------------------------------------------------------------------

TEST_F(Motion, GrowingWithinTheSizeProperties) {
    // A 300 x 200 window over a 500 x 400 background; the grow box pulled far out and far in.
    const struct {
        const char* name;
        // A null size leaves that property unset. Of the two background sizes a row can use one,
        // since the record gets a single property and the minimum is taken first.
        const char* backmin;
        const char* backmax;
        const char* windmax;
        bool autosize;
        bool unlimited;
        // The pull is added to 300 by 200 and then limited. Pulling by 600 asks for 900 by 800 and
        // ends at the background's 500 by 400; pulling by -200 and -150 asks for 100 by 50 and
        // ends at the minimum of 250 by 180. In the last two rows nothing limits 600 by 500.
        int dh, dv;
        int width, height;
    } cases[] = {
        {"the background bounds it", nullptr, nullptr, nullptr, false, false, 600, 600, 500, 400},
        {"maximumSize of the background", nullptr, "350, 250", "450,350", false, false, 600, 600, 350, 250},
        {"maximumSize of the window", nullptr, nullptr, "450,350", false, false, 600, 600, 450, 350},
        {"a maximumSize of one number is ignored", nullptr, "450", nullptr, false, false, 600, 600, 500, 400},
        {"minimumSize of the background", "250, 180", nullptr, nullptr, false, false, -200, -150, 250, 180},
        {"autoBackgroundSize lets it pass the background", nullptr, nullptr, nullptr, true, false, 300, 300, 600, 500},
        {"dontLimitWindows likewise", nullptr, nullptr, nullptr, false, true, 300, 300, 600, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mainglobals.dontlimitwds = c.unlimited ? 1 : 0;
        ASSERT_EQ(openwith(
                      [&](windrec& w) {
                          w.rect = Rect{100, 100, 300, 400};
                          w.flags = standardflags;
                          if (c.windmax) w.uprops = oneproperty("maximumSize", c.windmax);
                      },
                      [&](backrec& b) {
                          b.width = 500, b.height = 400;
                          // This bit of the background's flags is what the row's name calls
                          // autoBackgroundSize.
                          if (c.autosize) b.long2 |= 0x4;
                          if (c.backmin) b.uprops = oneproperty("minimumSize", c.backmin);
                          else if (c.backmax) b.uprops = oneproperty("maximumSize", c.backmax);
                      }),
                  0);
        grow(c.dh, c.dv);
        EXPECT_EQ(sizeof_(mainglobals.curwind.window), pt(c.width, c.height));
        // The card hears presizeWindow before resizeWindow, and each once, although the drag
        // passes through two points.
        EXPECT_EQ(takelog(), "presizeWindow;resizeWindow;");
        const Rect stored = windowrecord(mainglobals.curwind).rect;
        EXPECT_EQ(stored.right - stored.left, c.width);
        // The window is closed here because the next round writes and opens the same project
        // again.
        releaseall();
    }
}

TEST_F(Motion, AGrowThatChangesNothingSendsNothing) {
    ASSERT_EQ(openwith([](windrec& w) {
        w.rect = Rect{100, 100, 300, 400};
        w.flags = standardflags;
    }),
              0);
    grow(0, 0);
    EXPECT_EQ(sizeof_(mainglobals.curwind.window), pt(300, 200));
    EXPECT_EQ(takelog(), "");
    // A window that is not resizable is not grown.
    windrec record = windowrecord(mainglobals.curwind);
    // The flag is cleared in a copy of the open window's record, so it has to be stored back
    // before the grow can see it. The file on disk is not touched.
    record.flags &= ~windresizable;
    storewindowrecord(mainglobals.curwind, record);
    grow(50, 50);
    EXPECT_EQ(sizeof_(mainglobals.curwind.window), pt(300, 200));
    EXPECT_EQ(takelog(), "");
}

TEST_F(Motion, TheLiveResizeHandlerDrawsOnlyForLiveWindows) {
    // Either the window's live-resize flag or the background's automatic size is enough for the
    // handler to take the event. With neither, it answers that the event was not handled, which
    // leaves the event to others.
    const struct {
        UInt32 flags;
        bool autosize;
        OSStatus answer;
    } cases[] = {
        {standardflags, false, eventNotHandledErr},
        {standardflags | windliveresize, false, noErr},
        {standardflags, true, noErr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        ASSERT_EQ(openwith([&](windrec& w) {
                      w.rect = Rect{100, 100, 300, 400};
                      w.flags = c.flags;
                  },
                  [&](backrec& b) {
                      if (c.autosize) b.long2 |= 0x4;
                  }),
                  0);
        WindowRef window = mainglobals.curwind.window;
        // The window is resized first and the event is then built by hand with the matching
        // bounds: 350 wide and 250 high from (100, 100).
        SizeWindow(window, 350, 250, true);
        const Rect now{100, 100, 350, 450};
        EventRef event = 0;
        ASSERT_EQ(CreateEvent(nullptr, kEventClassWindow, kEventWindowBoundsChanged, 0, 0, &event), noErr);
        SetEventParameter(event, kEventParamDirectObject, typeWindowRef, 4, &window);
        SetEventParameter(event, kEventParamCurrentBounds, typeQDRectangle, sizeof now, &now);
        EXPECT_EQ(PeditRTRedrawForLiveResize(0, event, nullptr), c.answer);
        ReleaseEvent(event);
        // The parts follow without "presizeWindow"; the record keeps the live size.
        EXPECT_EQ(takelog(), "");
        if (c.answer == noErr) {
            EXPECT_EQ(windowrecord(mainglobals.curwind).rect, now);
        }
        // The event has been released by now, so the handler must not leave its reference behind
        // in the globals.
        EXPECT_EQ(mainglobals.carbonevent.event, EventRef());
        releaseall();
    }
}

TEST_F(Motion, GrowingAScrolledWindowScrollsBackToTheBackground) {
    // A scrolling window of 200 x 150 over a 400 x 300 background, scrolled to its right and bottom ends.
    ASSERT_EQ(openwith(
                  [](windrec& w) {
                      w.short2 = windstylescrolling;
                      w.rect = Rect{100, 100, 250, 300};
                      w.flags = standardflags;
                  },
                  [](backrec& b) { b.width = 400, b.height = 300; }),
              0);
    windloc& w = mainglobals.curwind;
    // The width is read from the globals and not written out, since each expected value below
    // depends on it. With bars of 15, the 200 wide window shows 185 of the card and can scroll 400
    // - 185 = 215.
    const SInt16 bar = mainglobals.sbarwidth;
    SetControl32BitValue(w.hscroll, GetControl32BitMaximum(w.hscroll));
    SetControl32BitValue(w.vscroll, GetControl32BitMaximum(w.vscroll));
    // Starting at the far ends matters: a larger window lowers the maximum, so a value left as it
    // was would point past the background. At 300 wide and bars of 15 the horizontal value has to
    // come down from 215 to 115.
    ASSERT_EQ(GetControl32BitValue(w.hscroll), 400 - (200 - bar));
    putwind(w.window, &w);
    // 100 wider and 50 higher: the card area shows the whole rest and more.
    grow(100, 50);
    ASSERT_EQ(sizeof_(w.window), pt(300, 200));
    // The vertical bar takes from the width, the horizontal bar from the height.
    EXPECT_EQ(GetControl32BitValue(w.hscroll), 400 - (300 - bar));
    EXPECT_EQ(GetControl32BitValue(w.vscroll), 300 - (200 - bar));
    // The limit is the background plus the bars.
    grow(400, 400);
    // The pull asks for 700 by 600 and is cut to the background plus the bars. The whole
    // background then shows, so both bars have nothing left to scroll and return to 0.
    EXPECT_EQ(sizeof_(w.window), pt(400 + bar, 300 + bar));
    EXPECT_EQ(GetControl32BitValue(w.hscroll), 0);
    EXPECT_EQ(GetControl32BitValue(w.vscroll), 0);
}

// --- zooming -------------------------------------------------------------------------------------

TEST_F(Motion, ZoomingOutAndInWithTheCardAskedFirst) {
    ASSERT_EQ(openwith(
                  [](windrec& w) {
                      w.rect = Rect{100, 100, 300, 400};
                      w.flags = standardflags;
                  },
                  [](backrec& b) { b.width = 500, b.height = 400; }),
              0);
    WindowRef window = mainglobals.curwind.window;
    // Refused: nothing changes and nothing more is sent.
    ASSERT_EQ(go("card 2"), 0);
    takelog();
    doCustomZoom(window);
    EXPECT_EQ(takelog(), "zoomWindow zoomout;");
    EXPECT_EQ(contentof(window), (Rect{100, 100, 300, 400}));
    EXPECT_FALSE(IsWindowInStandardState(window, nullptr, nullptr));

    ASSERT_EQ(go("card 1"), 0);
    takelog();
    doCustomZoom(window);
    // The order shows the rule: the card is asked first, and the size messages follow only when it
    // lets the zoom go on.
    EXPECT_EQ(takelog(), "zoomWindow zoomout;presizeWindow;resizeWindow;");
    // As large as the background allows, at the top left of the screen.
    EXPECT_EQ(sizeof_(window), pt(500, 400));
    EXPECT_TRUE(IsWindowInStandardState(window, nullptr, nullptr));
    EXPECT_EQ(windowrecord(mainglobals.curwind).rect.right - windowrecord(mainglobals.curwind).rect.left, 500);

    doCustomZoom(window);
    EXPECT_EQ(takelog(), "zoomWindow zoomin;presizeWindow;resizeWindow;");
    // Zooming in returns to the rectangle the window had before it was zoomed out, place included.
    EXPECT_EQ(contentof(window), (Rect{100, 100, 300, 400}));
}

TEST_F(Motion, ZoomingInAWindowNeverGivenAnotherSizeTakesItsMinimum) {
    ASSERT_EQ(openwith(
                  [](windrec& w) {
                      w.rect = Rect{100, 100, 300, 400};
                      w.flags = standardflags;
                  },
                  [](backrec& b) {
                      b.width = 500, b.height = 400;
                      b.uprops = oneproperty("minimumSize", "220,120");
                  }),
              0);
    WindowRef window = mainglobals.curwind.window;
    // The window stands in its standard state with the user state the same.
    Rect standard;
    CalculateZoomOutRect(window, &standard);
    // Only the top left of the calculated rectangle is kept; the size is made that of the
    // background, the largest the window can take.
    standard.right = SInt16(standard.left + 500), standard.bottom = SInt16(standard.top + 400);
    rectowind(&standard, window);
    SetWindowStandardState(window, &standard);
    // With both states equal there is no earlier size to return to. Zooming in then falls back to
    // the minimum size of 220 by 120, with the left edge where it was.
    SetWindowUserState(window, &standard);
    ASSERT_TRUE(IsWindowInStandardState(window, nullptr, nullptr));
    doCustomZoom(window);
    EXPECT_EQ(sizeof_(window), pt(220, 120));
    EXPECT_EQ(contentof(window).left, standard.left);
}

TEST_F(Motion, TheZoomedOutSizeKeepsToTheMaximumSizeAndTheScreen) {
    ASSERT_EQ(openwith(
                  [](windrec& w) {
                      w.rect = Rect{100, 100, 300, 400};
                      w.flags = standardflags;
                      w.uprops = oneproperty("maximumSize", "420,330");
                  },
                  [](backrec& b) { b.width = 5000, b.height = 5000; }),
              0);
    WindowRef window = mainglobals.curwind.window;
    doCustomZoom(window);
    // The background is far larger than the screen, so the window's own maximum is the limit that
    // holds here.
    EXPECT_EQ(sizeof_(window), pt(420, 330));
    // Without it the usable screen (within the offscreen buffer) is the bound.
    releaseall();
    ASSERT_EQ(openwith(
                  [](windrec& w) {
                      w.rect = Rect{100, 100, 300, 400};
                      w.flags = standardflags;
                  },
                  [](backrec& b) { b.width = 5000, b.height = 5000; }),
              0);
    window = mainglobals.curwind.window;
    Rect z;
    CalculateZoomOutRect(window, &z);
    doCustomZoom(window);
    // The calculated rectangle is cut to the grow limit from its top left corner. The smaller edge
    // is picked as an int, before it is narrowed to 16 bits.
    z.bottom = SInt16(std::min<int>(z.bottom, z.top + mainglobals.growlimit.bottom));
    z.right = SInt16(std::min<int>(z.right, z.left + mainglobals.growlimit.right));
    EXPECT_EQ(contentof(window), z);
    Rect screen;
    GetAvailableWindowPositioningBounds(GetMainDevice(), &screen);
    Rect widths;
    GetWindowStructureWidths(window, &widths);
    // z is the content rectangle, so the width of the frame above it is taken off to find the top
    // of the whole window, which touches the usable screen.
    EXPECT_EQ(z.top - widths.top, screen.top);
    EXPECT_LE(z.bottom + widths.bottom, screen.bottom);
}

TEST_F(Motion, TheZoomRequestOfTheWindowMenuGoesThroughTheCard) {
    ASSERT_EQ(openwith([](windrec& w) {
                  w.rect = Rect{100, 100, 300, 400};
                  w.flags = standardflags;
              }),
              0);
    WindowRef window = mainglobals.curwind.window;
    // The event is sent to the window as the system would send it. The noErr result means a
    // handler took it, and the log has to be the same as when doCustomZoom is called directly.
    const OSStatus taken = velhandlers::send(GetWindowEventTarget(window), kEventClassWindow, kEventWindowZoom,
                                             [&](EventRef e) {
                                                 SetEventParameter(e, kEventParamDirectObject, typeWindowRef, 4,
                                                                   &window);
                                             });
    EXPECT_EQ(taken, noErr);
    EXPECT_EQ(takelog(), "zoomWindow zoomout;presizeWindow;resizeWindow;");
}

// --- collapsing ---------------------------------------------------------------------------------

TEST_F(Motion, CollapsingAndExpandingTellTheCard) {
    EventHandlerRef handler = 0;
    const EventTypeSpec kinds[] = {{kEventClassWindow, kEventWindowCollapsed}, {kEventClassWindow, kEventWindowExpanded}};
    // The handler is installed on the application, so it hears of windows other than card windows
    // too, which the second half of the test relies on. It is removed at the end so that it does
    // not answer in later tests.
    ASSERT_EQ(InstallApplicationEventHandler(
                  NewEventHandlerUPP(reinterpret_cast<EventHandlerProcPtr>(procaddress(395))), 2, kinds, nullptr, &handler),
              noErr);
    ASSERT_EQ(openwith([](windrec& w) {
                  w.rect = Rect{100, 100, 300, 400};
                  w.flags = standardflags;
              }),
              0);
    WindowRef window = mainglobals.curwind.window;
    ASSERT_EQ(CollapseWindow(window, true), noErr);
    ASSERT_EQ(CollapseWindow(window, false), noErr);
    EXPECT_EQ(takelog(), "collapseWindow;expandWindow;");
    // A window that is not a card window is left to others.
    Rect bounds{400, 400, 500, 500};
    WindowRef plain = 0;
    EXPECT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &bounds, &plain), noErr);
    ShowWindow(plain);
    EXPECT_EQ(CollapseWindow(plain, true), noErr);
    EXPECT_EQ(takelog(), "");
    DisposeWindow(plain);
    RemoveEventHandler(handler);
}

// --- layers ----------------------------------------------------------------------------------------

class Layers : public CardWorld {
protected:
    static WindowRef make(WindowClass cls, SInt16 kind, bool shown, int at) {
        Rect bounds{SInt16(100 + at), SInt16(100 + at), SInt16(200 + at), SInt16(250 + at)};
        WindowRef w = 0;
        // EXPECT is used because this function returns a value: the ASSERT macros return without
        // one and so need a void function.
        EXPECT_EQ(CreateNewWindow(cls, kWindowCloseBoxAttribute, &bounds, &w), noErr);
        SetWindowKind(w, kind);
        if (shown) ShowWindow(w);
        // Each window is recorded here so that TearDown can dispose of it even when a test stops
        // early.
        made.push_back(w);
        return w;
    }
    void TearDown() override {
        // A window can be gone by the time of the teardown, so its reference is checked before it
        // is disposed of. The list is static and outlives the fixture, so it also has to be
        // emptied for the next test.
        for (WindowRef w : made)
            if (IsValidWindowPtr(w)) DisposeWindow(w);
        made.clear();
        CardWorld::TearDown();
    }
    static inline std::vector<WindowRef> made;
};

TEST_F(Layers, TheTopWindow) {
    EXPECT_EQ(topwindow(), WindowRef());
    // The steps build up an order of preference: a hidden window counts while there is nothing
    // else, a visible palette comes before it, and a visible card window comes before the palette
    // although palettes float in front.
    WindowRef hidden = make(kDocumentWindowClass, kindcardwindow, false, 0);
    EXPECT_EQ(topwindow(), hidden);
    WindowRef palette = make(kToolbarWindowClass, kindpalettewindow, true, 10);
    EXPECT_EQ(topwindow(), palette);
    WindowRef shown = make(kDocumentWindowClass, kindcardwindow, true, 20);
    EXPECT_EQ(topwindow(), shown);
}

TEST_F(Layers, TheMessageBoxLeadsTheFloatingBlock) {
    WindowRef doc = make(kDocumentWindowClass, kindcardwindow, true, 0);
    WindowRef one = make(kFloatingWindowClass, kindpalettewindow, true, 10);
    WindowRef two = make(kFloatingWindowClass, kindpalettewindow, true, 20);
    WindowRef box = make(kFloatingWindowClass, 118, true, 30);
    // orderwindows() finds the message box through this global, so the test puts its own window
    // there and restores the old one at the end.
    const WindowRef savedbox = mainglobals.msgwind;
    mainglobals.msgwind = box;
    SelectWindow(one);  // one in front of the box and of two
    BringToFront(one);
    // Before the call one stands in front of the box. Afterwards the box leads, while one and two
    // keep their order and the document stays behind them.
    orderwindows();
    std::vector<WindowRef> order;
    // Hidden windows are left out of the list, so the places checked below count visible windows.
    for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w))
        if (IsWindowVisible(w)) order.push_back(w);
    ASSERT_GE(order.size(), 4u);
    EXPECT_EQ(order[0], box);
    EXPECT_EQ(order[1], one);
    EXPECT_EQ(order[2], two);
    EXPECT_EQ(order.back(), doc);
    EXPECT_EQ(GetUserFocusWindow(), two);
    mainglobals.msgwind = savedbox;
}

TEST_F(Layers, HighlightingFollowsTheLayersAndSkipsSheets) {
    WindowRef back = make(kDocumentWindowClass, kindcardwindow, true, 0);
    WindowRef front = make(kDocumentWindowClass, kindcardwindow, true, 10);
    WindowRef palette = make(kToolbarWindowClass, kindpalettewindow, true, 20);
    WindowRef sheet = make(kSheetWindowClass, kindcardwindow, true, 30);
    SelectWindow(front);
    // Both highlights are set against what is wanted or expected by default, so that a call that
    // did nothing would show: back has to lose its highlight, and the sheet has to stay off
    // because sheets are passed over.
    HiliteWindow(back, true);
    HiliteWindow(sheet, false);
    // Nothing while a script restyles a window.
    mainglobals.windstyled = 1;
    hilitewindows();
    EXPECT_TRUE(IsWindowHilited(back));
    mainglobals.windstyled = 0;
    hilitewindows();
    EXPECT_TRUE(IsWindowHilited(front));
    EXPECT_FALSE(IsWindowHilited(back));
    EXPECT_TRUE(IsWindowHilited(palette));
    EXPECT_FALSE(IsWindowHilited(sheet));
    // In the background every window is shown inactive.
    mainglobals.suspended = 1;
    hilitewindows();
    EXPECT_FALSE(IsWindowHilited(front));
    EXPECT_FALSE(IsWindowHilited(palette));
    mainglobals.suspended = 0;
}

TEST_F(Layers, PalettesHideOnlyWhileThePlayerIsInTheBackground) {
    ASSERT_EQ(opentour(), 0);
    windloc& w = mainglobals.curwind;
    // The opened card window is turned into a palette by changing its class, which keeps the card
    // behind it open.
    HIWindowChangeClass(w.window, kToolbarWindowClass);
    ShowWindow(w.window);
    ASSERT_TRUE(IsWindowVisible(w.window));
    // Still in front: nothing changes.
    showHidePalettes(0);
    EXPECT_TRUE(IsWindowVisible(w.window));
    // dontHidePalettes keeps them.
    mainglobals.suspended = 1;
    // The player is already in the background here, so this setting alone keeps the palette
    // visible. Clearing it makes the same call hide the window.
    mainglobals.donthidepalettes = 1;
    showHidePalettes(0);
    EXPECT_TRUE(IsWindowVisible(w.window));
    mainglobals.donthidepalettes = 0;
    showHidePalettes(0);
    EXPECT_FALSE(IsWindowVisible(w.window));
    // Back in front it shows again (it was meant to be visible).
    mainglobals.suspended = 0;
    showHidePalettes(1);
    EXPECT_TRUE(IsWindowVisible(w.window));
    // The same through the switch of the front process.
    velprocess::setfront(false);
    // This time suspended is not set by hand: the switch has to work out from the front process
    // that the player went to the back, and then hide the palette.
    mfswitch(0);
    EXPECT_FALSE(IsWindowVisible(w.window));
    velprocess::setfront(true);
    mfswitch(1);
    EXPECT_TRUE(IsWindowVisible(w.window));
}

TEST_F(Layers, TheTransitionPoint) {
    // With a manual clock, time does not pass by itself, so a changed tick count shows that a
    // transition ran and took time.
    velclock::setmode(velclock::Mode::manual);
    const struct {
        // The point is what separates the first rows: -32767 in both means no transition, while 0,
        // 0 still animates, so zero must not be read as unset.
        SInt16 allow, v, h;
        bool animated;
    } cases[] = {
        {1, -32767, -32767, false},  // no point: a plain show
        {1, 0, 0, true},             // a transition without a start rectangle
        {1, 40, 60, true},           // from the point
        {0, 40, 60, false},          // transitions not allowed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v);
        mainglobals.allowtransitions = c.allow;
        mainglobals.tranlocv = c.v, mainglobals.tranloch = c.h;
        WindowRef w = make(kDocumentWindowClass, kindcardwindow, false, 0);
        // Read after the window has been made, so that only the showing is timed. The hiding is
        // timed from the tick at which the showing ended.
        const UInt32 before = TickCount();
        myShowWindow(w);
        EXPECT_TRUE(IsWindowVisible(w));
        const UInt32 shown = TickCount();
        EXPECT_EQ(shown != before, c.animated);
        myHideWindow(w);
        EXPECT_FALSE(IsWindowVisible(w));
        EXPECT_EQ(TickCount() != shown, c.animated);
    }
    mainglobals.allowtransitions = 0;
    mainglobals.tranlocv = mainglobals.tranloch = 0;
}

} // namespace

// --- styles ------------------------------------------------------------------------------------------

namespace {

// Takes over Motion for its openwith() and its way of reading window records; no mouse is replayed
// in these tests.
class Styles : public Motion {};

TEST_F(Styles, ACustomWindowIsTheShapeItsDefinitionGives) {
    for (const SInt16 style : {windstylecustomwindow, windstylecustompalette, windstylecustomdialog}) {
        SCOPED_TRACE(style);
        ASSERT_EQ(openwith([&](windrec& w) {
                      w.short2 = UInt16(style);
                      w.rect = Rect{100, 100, 300, 400};
                      w.flags = windclosebox;
                  }),
                  0);
        WindowRef window = mainglobals.curwind.window;
        ScopedRgn shape;
        ASSERT_EQ(GetWindowRegion(window, kWindowStructureRgn, shape), noErr);
        Rect bounds;
        GetRegionBounds(shape, &bounds);
        // The outline with its frame equals the content, so these windows have no title bar or
        // border of their own.
        EXPECT_EQ(bounds, contentof(window));
        WindowRef found = 0;
        // This point is 10 in from the left and 5 down from the top of the content, and it has to
        // be found as content for each of the three styles.
        EXPECT_EQ(FindWindow(pt(110, 105), &found), inContent);
        EXPECT_EQ(found, window);
        releaseall();
    }
}

TEST_F(Styles, ANewWindowGoesBehindTheFloatingWindows) {
    Rect bounds{50, 600, 150, 700};
    WindowRef palette = 0;
    ASSERT_EQ(CreateNewWindow(kToolbarWindowClass, 0, &bounds, &palette), noErr);
    SetWindowKind(palette, kindpalettewindow);
    ShowWindow(palette);
    Rect elsewhere{400, 600, 500, 700};
    WindowRef older = 0;
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &elsewhere, &older), noErr);
    ShowWindow(older);
    // Opened last, so that its place between the other two is decided by the opening and not by
    // the order in which the windows were made.
    ASSERT_EQ(openwith([](windrec& w) { w.rect = Rect{100, 100, 300, 400}; }), 0);
    // Behind the palette, in front of the documents already open.
    std::vector<WindowRef> order;
    for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w)) order.push_back(w);
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], palette);
    EXPECT_EQ(order[1], mainglobals.curwind.window);
    EXPECT_EQ(order[2], older);
    // The card's own windows are closed by the player before the two windows made by the test are
    // disposed of.
    releaseall();
    DisposeWindow(older);
    DisposeWindow(palette);
}

TEST_F(Styles, RestylingSizesNarrowPalettesAndGivesScrollingWindowsTheirZoomStates) {
    // The first palette is 8 wide and 50 high: its zoom box needs room in the title, so the width
    // becomes 50. The side-titled one is 40 wide and 8 high and becomes 10 by 40. The last one is
    // just as narrow as the first but has no zoom box, and keeps its 8.
    const struct {
        UInt32 flags;
        Rect rect;
        int width, height;
    } palettes[] = {
        {windzoombox, Rect{100, 100, 150, 108}, 50, 50},                  // top title: width becomes the height
        {windzoombox | windsidetitle, Rect{100, 100, 108, 140}, 10, 40},  // side title: height the width, width 10
        {windzoombox, Rect{100, 100, 150, 140}, 40, 50},                  // wide enough
        {0, Rect{100, 100, 150, 108}, 8, 50},                             // no zoom box
    };
    for (const auto& c : palettes) {
        SCOPED_TRACE(c.flags);
        ASSERT_EQ(openwith([&](windrec& w) {
                      w.short2 = windstylepalette;
                      w.rect = c.rect;
                      w.flags = c.flags;
                  }),
                  0);
        // The opening alone is not what is tested: resetproc restyles the open window, and the new
        // size is read back from its stored record.
        resetproc(&mainglobals.curwind);
        const Rect r = windowrecord(mainglobals.curwind).rect;
        EXPECT_EQ(r.right - r.left, c.width);
        EXPECT_EQ(r.bottom - r.top, c.height);
        releaseall();
    }
    ASSERT_EQ(openwith([](windrec& w) {
                  w.short2 = windstylescrolling;
                  w.rect = Rect{100, 100, 300, 400};
                  w.flags = standardflags;
              }),
              0);
    WindowRef window = mainglobals.curwind.window;
    resetproc(&mainglobals.curwind);
    Rect user, standard;
    GetWindowUserState(window, &user);
    GetWindowStandardState(window, &standard);
    EXPECT_EQ(user, windowrecord(mainglobals.curwind).rect);
    // The standard state is rebuilt here step by step: the offscreen bounds drawn in by 3, the top
    // lowered by the menu bar's height and 18 more, and the result cut to the usable screen. The
    // user state is simply the record's rectangle.
    Rect expected = GetOffScreenBounds();
    InsetRect(&expected, 3, 3);
    expected.top = SInt16(expected.top + mainglobals.mbarheight + 18);
    Rect screen;
    GetAvailableWindowPositioningBounds(GetMainDevice(), &screen);
    SectRect(&expected, &screen, &expected);
    EXPECT_EQ(standard, expected);
}

} // namespace

namespace {

TEST_F(Styles, AResizableMetalWindowDrawsItsGrowBox) {
    ASSERT_EQ(openwith([](windrec& w) {
                  w.short2 = windstylemetal;
                  w.rect = Rect{100, 100, 300, 400};
                  w.flags = windclosebox | windresizable;
              }),
              0);
    WindowRef window = mainglobals.curwind.window;
    ASSERT_TRUE(IsMetalWindow(window));
    SetPortWindowPort(window);
    drawgrow(&mainglobals.curwind);
    SetPortWindowPort(window);
    // Drawing can leave the port set elsewhere or scrolled, so the port is set again and its
    // origin put at the content's corner before pixels are read.
    SetOrigin(0, 0);
    auto grey = [](int h, int v) {
        RGBColor c;
        GetCPixel(SInt16(h), SInt16(v), &c);
        // A pixel that is not grey gives -1, which matches none of the expected levels, so a
        // tinted grow box fails as well as a wrong shade.
        return c.red == c.green && c.green == c.blue ? c.red >> 8 : -1;
    };
    const int r = 300, b = 200;
    // The diagonals from the outermost inwards, and the corner point in the last level.
    EXPECT_EQ(grey(r - 9, b - 9), 49);
    EXPECT_EQ(grey(r - 9, b - 8), 236);
    EXPECT_EQ(grey(r - 3, b - 3), 49);   // line 12
    EXPECT_EQ(grey(r - 2, b - 3), 236);  // line 13
    EXPECT_EQ(grey(r - 2, b - 2), 213);
    // Clicks in the 15 by 15 square at the corner grow it.
    EXPECT_TRUE(IsGrowClickInMetalWindow(window, pt(100 + r - 5, 100 + b - 5)));
    EXPECT_FALSE(IsGrowClickInMetalWindow(window, pt(100 + r - 20, 100 + b - 5)));
}

} // namespace
