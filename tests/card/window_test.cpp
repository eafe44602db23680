// Card windows: their style from the window record, the drawing of the card
// area and of the strip beyond a small card, the card scroll bars and the
// colour tables of cards.
#include "tests/card/headlessworld.h"

#include "appshell/eventloop.h"
#include "card/cardstyle.h"
#include "platform/appearance.h"
#include "card/scrollbars.h"
#include "foundation/flush.h"
#include "platform/controls.h"
#include "platform/screen.h"
#include "platform/windows.h"
#include "shell/layering.h"
#include "shell/utilities.h"
#include "foundation/namekey.h"
#include "storage/directory.h"

namespace {

using namespace cardtest;

constexpr UInt32 white = 0xFFFFFF, black = 0x000000, grey = 0xA0A0A0;

// 0xRRGGBB of a pixel of the current window's port, in card coordinates.
UInt32 pixel(int h, int v) {
    GrafPtr saved;
    GetPort(&saved);
    SetPort(GetWindowPort(mainglobals.curwind.window));
    RGBColor c;
    GetCPixel(SInt16(h), SInt16(v), &c);
    SetPort(saved);
    return (UInt32(c.red >> 8) << 16) | (UInt32(c.green >> 8) << 8) | (c.blue >> 8);
}

Rect contentof(WindowRef window) {
    Rect r;
    GetWindowBounds(window, kWindowContentRgn, &r);
    return r;
}

class Windows : public CardWorld {
protected:
    // Writes the projects with the first window's record and backgrounds changed, and opens it.
    SInt16 openwith(const std::function<void(windrec&)>& wind, const std::function<void(backrec&)>& back = {}) {
        write();
        patch(tourpath(), 1, wind, back);
        return open(tourpath());
    }
};

TEST_F(Windows, DefinitionsOfTheStyles) {
    const struct {
        SInt16 style;
        UInt32 flags;
        SInt16 definition;
    } cases[] = {
        {windstylestandard, 0, 1024},
        {windstylestandard, windresizable, 1025},
        {windstylestandard, windzoombox, 1030},
        {windstylestandard, windzoombox | windresizable, 1031},
        {windstylescrolling, windresizable, 1025},
        {windstylescrolling, windzoombox, 8},
        {windstyleroundrect, windresizable, 1024},
        {windstyledialog, windzoombox, 1042},
        {windstyleplain, 0, 1040},
        {windstyleshadow, 0, 1041},
        {windstylepalette, 0, 1057},
        {windstylepalette, windresizable, 1059},
        {windstylepalette, windzoombox, 1069},
        {windstylepalette, windzoombox | windresizable, 1071},
        {windstylemovable, windzoombox, 5},
        {windstylemetal, windzoombox, 1030},
    };
    for (const auto& c : cases)
        EXPECT_EQ(windowdefinition(c.style, c.flags), c.definition) << c.style << " " << c.flags;
}

TEST_F(Windows, AStandardWindowFromItsRecord) {
    ASSERT_EQ(openwith([](windrec& w) {
                  w.rect = Rect{100, 120, 300, 420};
                  if (w.name) SetHandleSize(w.name, 0);
              }),
              0);
    const WindowRef window = mainglobals.curwind.window;
    const Rect content = contentof(window);
    EXPECT_EQ(content.top, 100);
    EXPECT_EQ(content.left, 120);
    EXPECT_EQ(content.right - content.left, 300);
    EXPECT_EQ(GetWindowKind(window), kindcardwindow);
    WindowAttributes attributes = 0;
    GetWindowAttributes(window, &attributes);
    // Flags 15: close box, zoom box and resizable.
    EXPECT_TRUE(attributes & kWindowCloseBoxAttribute);
    EXPECT_TRUE(attributes & kWindowResizableAttribute);
    EXPECT_EQ(attributes & kWindowFullZoomAttribute, kWindowFullZoomAttribute);
    EXPECT_EQ(windowname(), "Untitled");  // an empty name takes the default
    EXPECT_FALSE(IsControlVisible(mainglobals.curwind.hscroll));
    EXPECT_FALSE(IsControlVisible(mainglobals.curwind.vscroll));
}

TEST_F(Windows, AScrollingWindowShowsItsCardScrollBars) {
    // A 150 x 100 window over a 400 x 300 background.
    ASSERT_EQ(openwith(
                  [](windrec& w) {
                      w.short2 = windstylescrolling;
                      w.rect = Rect{100, 100, 200, 250};
                  },
                  [](backrec& b) { b.height = 300, b.width = 400; }),
              0);
    const windloc& w = mainglobals.curwind;
    ASSERT_TRUE(w.hscroll && w.vscroll);
    EXPECT_TRUE(IsControlVisible(w.hscroll));
    EXPECT_TRUE(IsControlVisible(w.vscroll));
    // The card area is the window less the bars: 135 x 85.
    EXPECT_EQ(GetControl32BitMaximum(w.hscroll), 400 - 135);
    EXPECT_EQ(GetControl32BitMaximum(w.vscroll), 300 - 85);
    EXPECT_EQ(GetControlViewSize(w.hscroll), 136);
    EXPECT_EQ(GetControlViewSize(w.vscroll), 86);
    Rect bar;
    GetControlBounds(w.vscroll, &bar);
    EXPECT_EQ(bar.left, 150 - 15);
    EXPECT_EQ(bar.right, 151);

    // The down arrow steps cardScrollStep at a time, less at the end.
    SetPort(GetWindowPort(w.window));
    lowclipdown();
    for (int i = 0; i < 3; ++i) PeditRTscrollcard(w.vscroll, kControlDownButtonPart);
    EXPECT_EQ(GetControl32BitValue(w.vscroll), 60);
    SetControl32BitValue(w.vscroll, 200);
    PeditRTscrollcard(w.vscroll, kControlDownButtonPart);
    EXPECT_EQ(GetControl32BitValue(w.vscroll), 215);
    PeditRTscrollcard(w.vscroll, kControlDownButtonPart);
    EXPECT_EQ(GetControl32BitValue(w.vscroll), 215);
    PeditRTscrollcard(w.vscroll, kControlPageUpPart);
    EXPECT_EQ(GetControl32BitValue(w.vscroll), 215 - 85);
    PeditRTscrollcard(w.vscroll, kControlUpButtonPart);
    EXPECT_EQ(GetControl32BitValue(w.vscroll), 110);
    PeditRTscrollcard(w.hscroll, kControlPageDownPart);
    EXPECT_EQ(GetControl32BitValue(w.hscroll), 135);
    // The thumbs are drawn where the values put them: the vertical one (a track of 55 at 15, a thumb of 16
    // travelling 39) at 15 + 39 × 110 / 215 = 34, no longer at the top.
    ScopedRgn thumb;
    GetControlRegion(w.vscroll, kControlIndicatorPart, thumb);
    Rect t;
    GetRegionBounds(thumb, &t);
    EXPECT_EQ(t.top, 34);
    RGBColor face, track;
    GetCPixel(SInt16((t.left + t.right) / 2), SInt16((t.top + t.bottom) / 2), &face);
    GetCPixel(SInt16((t.left + t.right) / 2), 20, &track);
    EXPECT_EQ(face.red >> 8, 0xF8);
    EXPECT_EQ(track.red >> 8, 0xDD);
    // Card coordinates follow the bars.
    lowclipup();
    Rect interior;
    lowgetinterior(&interior);
    EXPECT_EQ(interior.top, 110);
    EXPECT_EQ(interior.left, 135);

    // Drawing into the window keeps the scroll: the port's origin is the
    // bars' values, and the clip leaves the bars out.
    lowclipdown();
    SetControl32BitValue(w.vscroll, 15);
    SetControl32BitValue(w.hscroll, 7);
    modeup(w.window);
    Rect port;
    GetPortBounds(GetQDPort(), &port);
    EXPECT_EQ(port.top, 15);
    EXPECT_EQ(port.left, 7);
    auto clipbounds = [] {
        RgnHandle rgn = NewRgn();
        GetClip(rgn);
        Rect r;
        GetRegionBounds(rgn, &r);
        DisposeRgn(rgn);
        return r;
    };
    Rect clip = clipbounds();
    EXPECT_EQ(clip.bottom - clip.top, 100 - mainglobals.sbarwidth);
    EXPECT_EQ(clip.right - clip.left, 150 - mainglobals.sbarwidth);
    // Hidden bars leave the whole port to draw in.
    HideControl(w.hscroll);
    HideControl(w.vscroll);
    modeup(w.window);
    clip = clipbounds();
    EXPECT_EQ(clip.bottom - clip.top, 100);
    modedown(w.window);
}

TEST_F(Windows, ABackgroundThatFitsNeedsNoScrolling) {
    ASSERT_EQ(openwith(
                  [](windrec& w) {
                      w.short2 = windstylescrolling;
                      w.rect = Rect{100, 100, 400, 500};
                  },
                  [](backrec& b) { b.height = 200, b.width = 300; }),
              0);
    const windloc& w = mainglobals.curwind;
    EXPECT_EQ(GetControl32BitMaximum(w.hscroll), 0);
    EXPECT_EQ(GetControl32BitMaximum(w.vscroll), 0);
    EXPECT_EQ(GetControl32BitValue(w.hscroll), 0);
    EXPECT_EQ(GetControl32BitValue(w.vscroll), 0);
}

TEST_F(Windows, TheStripBeyondASmallCard) {
    // A 400 x 300 window over a 250 x 200 card with a white theme.
    ASSERT_EQ(openwith(
                  [](windrec& w) {
                      w.rect = Rect{100, 100, 400, 500};
                      w.themebg = 1;
                  },
                  [](backrec& b) { b.height = 200, b.width = 250; }),
              0);
    EXPECT_EQ(pixel(100, 100), white);
    EXPECT_EQ(pixel(249, 199), white);
    // The edge lines along the card's right and bottom edges: grey as the
    // opening's visual effect draws them, black as the card's redraw does.
    for (const UInt32 edge : {grey, black}) {
        if (edge == black) drawedit(&mainglobals.curwind, nullptr);
        EXPECT_EQ(pixel(250, 100), edge);
        EXPECT_EQ(pixel(100, 200), edge);
        // The strips: dots of the grey pattern in grey on grey.
        for (auto [h, v] : {std::pair{300, 50}, std::pair{390, 290}, std::pair{100, 250}, std::pair{10, 299}})
            EXPECT_EQ(pixel(h, v), grey) << h << "," << v;
    }
}

TEST_F(Windows, AHiddenPenDrawsNothing) {
    ASSERT_EQ(openwith([](windrec& w) { w.themebg = 1; }), 0);
    const windloc w = mainglobals.curwind;
    SetPort(GetWindowPort(w.window));
    Rect r{10, 10, 20, 20};
    PaintRect(&r);
    ASSERT_EQ(pixel(15, 15), black);
    HidePen();
    drawedit(&w, nullptr);
    EXPECT_EQ(pixel(15, 15), black);
    ShowPen();
    drawedit(&w, nullptr);
    EXPECT_EQ(pixel(15, 15), white);
}

TEST_F(Windows, AWindowBelowTheScreenMovesUp) {
    const Rect screen = velscreen::bounds();
    ASSERT_EQ(openwith([&](windrec& w) { w.rect = Rect{SInt16(screen.bottom - 100), 100, SInt16(screen.bottom + 100), 400}; }),
              0);
    const Rect content = contentof(mainglobals.curwind.window);
    EXPECT_EQ(content.bottom - content.top, 200);
    EXPECT_LE(content.bottom, screen.bottom);
    Rect structure;
    GetWindowBounds(mainglobals.curwind.window, kWindowStructureRgn, &structure);
    EXPECT_EQ(structure.bottom, screen.bottom);
}

TEST_F(Windows, AnAutoCenteredWindow) {
    ASSERT_EQ(openwith([](windrec& w) {
                  w.rect = Rect{100, 50, 300, 250};
                  w.flags |= windautocenter;
              }),
              0);
    const Rect screen = velscreen::bounds();
    const Rect content = contentof(mainglobals.curwind.window);
    EXPECT_EQ((content.left + content.right) / 2, (screen.left + screen.right) / 2);
    EXPECT_EQ(content.right - content.left, 200);
}

TEST_F(Windows, APaletteStaysAboveCardWindows) {
    write();
    patch(tourpath(), 2, [](windrec& w) {
        w.short2 = windstylepalette;
        w.rect = Rect{100, 600, 200, 700};
    });
    ASSERT_EQ(open(tourpath()), 0);
    ASSERT_EQ(run("open window \"Second\""), 0);
    windloc palette{};
    ASSERT_TRUE(haswind(mainglobals.curwind.proj, 2, &palette));
    EXPECT_EQ(GetWindowKind(palette.window), kindpalettewindow);
    WindowClass c = 0;
    GetWindowClass(palette.window, &c);
    EXPECT_EQ(c, kToolbarWindowClass);
    // The card window opened later stays under it.
    ASSERT_EQ(run("go window 1"), 0);
    EXPECT_EQ(GetWindowList(), palette.window);
}

TEST_F(Windows, DefaultColourTablesKeepWhiteFirstAndBlackLast) {
    ASSERT_EQ(opentour(), 0);
    Handle table;
    getclut(mainglobals.curwind.proj, 4321, &table);
    ASSERT_TRUE(table);
    const ColorTable* t = derefas<ColorTable>(table);
    EXPECT_EQ(t->ctSize, 255);
    EXPECT_EQ(t->ctTable[0].rgb.red, 0xFFFF);
    EXPECT_EQ(t->ctTable[255].rgb.green, 0);
    DisposeHandle(table);
    // The open card has its tables while colour is on.
    EXPECT_TRUE(mainglobals.curwind.cardclut);
    EXPECT_TRUE(mainglobals.curwind.backclut);
}

TEST_F(Windows, AProjectsOwnColourTable) {
    write();
    {
        // A two-entry 'clut' stored big-endian as resource 777 of the project.
        starfile* sf = pb::openproject(tourpath());
        ASSERT_TRUE(sf);
        const UInt8 data[] = {0, 0, 0, 9, 0x80, 0, 0, 1,                       // seed, flags, size 1
                              0, 0, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC,        // entry 0
                              0, 1, 0, 0, 0, 0, 0, 0};                         // entry 1
        EXPECT_EQ(pb::addresource(sf, {777, "", FOUR_CHAR_CODE("clut"), std::string(data, data + sizeof data)}), noErr);
        EXPECT_EQ(flushstar(sf), noErr);
        EXPECT_EQ(closevir(sf), noErr);
    }
    ASSERT_EQ(open(tourpath()), 0);
    Handle table;
    EXPECT_EQ(lowclut(mainglobals.curwind.proj, 776, &table), 0);
    EXPECT_FALSE(table);
    ASSERT_EQ(lowclut(mainglobals.curwind.proj, 777, &table), 1);
    const ColorTable* t = derefas<ColorTable>(table);
    EXPECT_EQ(t->ctSize, 1);
    EXPECT_EQ(t->ctTable[0].rgb.red, 0x1234);
    EXPECT_EQ(t->ctTable[0].rgb.blue, 0x9ABC);
    EXPECT_NE(t->ctSeed, 9);
    DisposeHandle(table);
}

} // namespace

namespace {

std::string nameof(const backrec& b) {
    return b.name ? std::string(reinterpret_cast<const char*>(deref(b.name)), std::size_t(GetHandleSize(b.name))) : "";
}

TEST_F(Windows, ABackgroundsMinimumSizeEnlargesTheWindow) {
    ASSERT_EQ(openwith([](windrec& w) { w.rect = Rect{100, 100, 200, 200}; },
                       [](backrec& b) {
                           // Background A's text has one number and is ignored.
                           b.uprops = oneproperty("minimumSize", nameof(b) == "B" ? "300, 200" : "250");
                       }),
              0);
    Rect content = contentof(mainglobals.curwind.window);
    EXPECT_EQ(content.right - content.left, 100);
    ASSERT_EQ(go("card 3"), 0);
    content = contentof(mainglobals.curwind.window);
    EXPECT_EQ(content.right - content.left, 300);
    EXPECT_EQ(content.bottom - content.top, 200);
    EXPECT_EQ(windowrecord(mainglobals.curwind).rect.right, 400);
    // Going back to A keeps the size: a minimum only ever enlarges.
    ASSERT_EQ(go("card 1"), 0);
    content = contentof(mainglobals.curwind.window);
    EXPECT_EQ(content.right - content.left, 300);
}

} // namespace

// The theme brush colours what the window manager erases; the card's port
// keeps a white back colour, so copies of the card are not tinted.
TEST_F(Windows, ThemeBrushAndPaletteOfANewWindow) {
    const struct {
        SInt16 style;
        UInt16 themebg;
        ThemeBrush brush;
    } cases[] = {
        {windstylestandard, 0, 5},       // the style's own brush
        {windstylestandard, 1, 15},      // "documentWindow"
        {windstyleplain, 0, 15},
        {windstyledialog, 0x0300, 3},    // a brush number in the high byte
        {windstylepalette, 0, 7},
    };
    write();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        patch(tourpath(), 1, [&](windrec& w) {
            w.short2 = c.style;
            w.themebg = c.themebg;
        });
        ASSERT_EQ(open(tourpath()), 0);
        const WindowRef window = mainglobals.curwind.window;
        RGBColor expected, content;
        GetThemeBrushAsColor(c.brush, 32, true, &expected);
        ASSERT_EQ(GetWindowContentColor(window, &content), noErr);
        EXPECT_EQ(content.red >> 8, expected.red >> 8);
        EXPECT_EQ(content.green >> 8, expected.green >> 8);
        EXPECT_EQ(content.blue >> 8, expected.blue >> 8);
        EXPECT_EQ(GetPalette(window), mainglobals.palette);
        GrafPtr saved;
        GetPort(&saved);
        SetPort(GetWindowPort(window));
        RGBColor back;
        GetBackColor(&back);
        SetPort(saved);
        EXPECT_EQ(back.red & back.green & back.blue, 0xFFFF);
        releaseall();
    }
}

// A dialog's own loop hands other windows' updates to updateBehind: a card
// window is redrawn and validated, the dialog's own update and no window are
// left to the dialog.
TEST_F(Windows, UpdatesBehindADialog) {
    ASSERT_EQ(opentour(), 0);
    const WindowRef card = mainglobals.curwind.window;
    Rect all;
    GetWindowPortBounds(card, &all);
    InvalWindowRect(card, &all);
    const auto update = [](WindowRef w) {
        EventRecord e{};
        e.what = updateEvt;
        e.message = w.id;
        return e;
    };
    const EventRecord own = update(card), none = update(WindowRef());
    EXPECT_EQ(updateBehind(card, &own), 0);
    EXPECT_EQ(updateBehind(0, &none), 0);
    EXPECT_EQ(updateBehind(0, &own), 1);
    ScopedRgn pending;
    GetWindowRegion(card, kWindowUpdateRgn, pending);
    EXPECT_TRUE(EmptyRgn(pending));
}

namespace {

using namespace cardtest;

class Highlights : public HeadlessCardWorld {
protected:
    // The event loop's passes until no event is left.
    static void settle() {
        looppass pass;
        do {
            pass.hadevent = true;  // no sleep
            eventpass(pass);
        } while (pass.hadevent);
    }
    // The open window of that title.
    static WindowRef windowof(const std::string& title) {
        for (SInt16 i = 0; i < mainglobals.windcount; ++i) {
            const WindowRef w = derefas<windloc>(mainglobals.windlist)[i].window;
            Str255 t;
            GetWTitle(w, t);
            if (std::string(reinterpret_cast<const char*>(t + 1), t[0]) == title) return w;
        }
        return WindowRef();
    }
};

// A window opened in front redraws the window it takes the highlight from,
// and itself; a window further back, off before and after, is not drawn
// again (every window behind was redrawn at each opening, so that opening a
// window cost more with every window open).
TEST_F(Highlights, OpeningAWindowRedrawsOnlyTheWindowsWhoseHighlightChanges) {
    for (const char* window : {"Tour", "Second", "Far"}) addhandler(window, logger("updateWindow", window));
    ASSERT_EQ(opentour(), 0);
    ASSERT_EQ(run("open window \"Second\""), 0);
    settle();
    takelog();
    ASSERT_EQ(open(otherpath()), 0);
    settle();
    const std::string log = takelog();
    EXPECT_NE(log.find("updateWindow Second;"), std::string::npos) << log;
    EXPECT_EQ(log.find("updateWindow Tour;"), std::string::npos) << log;
    EXPECT_FALSE(IsWindowHilited(windowof("Tour")));
    EXPECT_FALSE(IsWindowHilited(windowof("Second")));
    EXPECT_TRUE(IsWindowHilited(windowof("Far")));
}

} // namespace

namespace {

using namespace cardtest;

// A card of a field and a button whose handlers change them in loops.
class ScreenFlushes : public Highlights {
protected:
    void SetUp() override {
        Highlights::SetUp();
        auto& parts = tour.windows[0].cards[0].parts;
        parts.push_back(pb::part{2, 1, "F", "", "hello", 0});
        parts.push_back(pb::part{1, 2, "B", "", "", 0});
        addhandler("One",
                   "on changetext\r  repeat with i = 1 to 40\r    get the mouseH\r    put i into card field \"F\"\r  end repeat\r"
                   "end changetext\r"
                   "on changehilite\r  repeat 41 times\r    get the mouseH\r"
                   "    set the hilite of card button \"B\" to not the hilite of card button \"B\"\r"
                   "  end repeat\rend changehilite\r");
        ASSERT_EQ(opentour(), 0);
        const Rect places[] = {{10, 10, 40, 200}, {60, 10, 90, 100}};
        for (SInt16 i = 0; i < 2; ++i) {
            spot s = getspot(mainglobals.curwind.cardspots, i);
            s.rect = places[i];
            putspot(mainglobals.curwind.cardspots, i, s);
        }
        Rect all;
        GetWindowPortBounds(mainglobals.curwind.window, &all);
        InvalWindowRect(mainglobals.curwind.window, &all);
        settle();
    }
    // How many of the rectangles presented since the last call meet part n.
    int presentedover(SInt16 n) {
        Rect r = getspot(mainglobals.curwind.cardspots, n).rect;
        const Point topleft = toglobal(Point{r.top, r.left}), bottomright = toglobal(Point{r.bottom, r.right});
        r = Rect{topleft.v, topleft.h, bottomright.v, bottomright.h};
        int count = 0;
        for (const Rect& p : host->takepresented()) {
            Rect both;
            if (SectRect(&p, &r, &both)) ++count;
        }
        return count;
    }
};

// The hand, read once a pass by the loops above: each fifth reading moves
// the clock a tick on, so that forty passes take eight ticks.
int readings = 0;
const velevents::MouseSource ticking{[] { return false; },
                                     [] {
                                         if (++readings % 5 == 0) velclock::advance(1);
                                         return Point{0, 0};
                                     }};

// Drawing flushes a window at most once a thirtieth of a second, and the
// statements of a handler flush what waits at most once a tick: a handler
// that changes a field's text or a button's highlight forty times in eight
// ticks shows them on the screen about once a tick, not at every change.
// The last change shows once the event loop has run.
TEST_F(ScreenFlushes, ChangesInAHandlerLoopShowAtMostOnceATick) {
    const struct {
        const char* handler;
        SInt16 part;
    } cases[] = {{"changetext", 0}, {"changehilite", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.handler);
        velclock::advance(10);
        host->takepresented();
        velevents::setmousesource(&ticking);
        ASSERT_EQ(run(c.handler), 0);
        velevents::setmousesource(nullptr);
        EXPECT_LE(presentedover(c.part), 8 + 2);
        velclock::advance(1);  // the main loop flushes what waits a tick later
        settle();
        EXPECT_FALSE(QDIsPortBufferDirty(GetWindowPort(mainglobals.curwind.window)));
    }
}

} // namespace
