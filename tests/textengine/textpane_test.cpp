// The styled-text pane on a window of the headless desktop: its geometry,
// the view cut to whole lines, the scroll bar's arrows, pages and thumb,
// clicks and keys with and without the focus, activation, filling from the
// application's resources, edit commands and disposal.
#include "platform/controls.h"
#include "platform/fonts.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/scrap.h"
#include "platform/screen.h"
#include "tests/support/headlessdesktop.h"
#include "textengine/textpane.h"
#include "textengine/we.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The application font at 9 points lays out 12-pixel lines.
constexpr SInt16 geneva = 3;
constexpr SInt16 points = 9;

class Pane : public ::testing::Test {
protected:
    void SetUp() override {
        fonts::settestmode(true);
        host = testsupport::opendesktop();
        const Rect content{60, 40, 360, 440};
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &content, &window), noErr);
        ShowWindow(window);
        SetPortWindowPort(window);
        records = wecount();
        // 200 wide; its text view 100 high.
        const Rect bounds{10, 10, 114, 210};
        ASSERT_EQ(STUPCreateControl(window, &bounds, &pane), noErr);
        ASSERT_EQ(STUPSetFont(pane, geneva, points, 0), noErr);
        ASSERT_TRUE(tppanevars(pane, &vars));
    }
    void TearDown() override {
        if (pane) {
            EXPECT_EQ(STUPDisposeControl(pane), noErr);
        }
        EXPECT_EQ(wecount(), records);
        DisposeWindow(window);
        testsupport::closedesktop(host);
    }
    void settext(const std::string& text) {
        ASSERT_EQ(STUPSetText(pane, text.data(), Size(text.size())), noErr);
    }
    std::string text() {
        Handle h = NewHandle(0);
        EXPECT_EQ(STUPGetText(pane, h), noErr);
        std::string out(reinterpret_cast<const char*>(derefread(h)), std::size_t(GetHandleSize(h)));
        DisposeHandle(h);
        return out;
    }
    // Thirty numbered lines.
    void lines() {
        std::string t;
        for (int i = 1; i <= 30; ++i) t += "line " + std::to_string(i) + (i < 30 ? "\r" : "");
        settext(t);
    }
    SInt32 scrolled() {
        LongRect view, dest;
        WEGetViewRect(&view, vars.record);
        WEGetDestRect(&dest, vars.record);
        return view.top - dest.top;
    }
    SInt32 value() { return GetControl32BitValue(vars.scrollBar); }
    bool focused() {
        TPPaneVars now;
        return tppanevars(pane, &now) && now.focused;
    }
    // Presses at a point of the window (local) and lets go there or after
    // dragging to another; the control under the mouse tracks the press as a
    // window's event loop would.
    void press(Point at, Point to = Point{-1, -1}) {
        if (to.v < 0) {
            host->down(testsupport::contentpoint(window, at));
            host->up();
        } else {
            host->drag(testsupport::contentpoint(window, at), testsupport::contentpoint(window, to));
        }
        testsupport::runclicks(*host, window, [&](Point local, const EventRecord& e) {
            ControlPartCode part;
            if (ControlRef control = FindControlUnderMouse(local, window, &part))
                HandleControlClick(control, local, e.modifiers, kControlOwnAction);
        });
    }

    std::unique_ptr<velhost::HeadlessHost> host;
    WindowRef window = 0;
    ControlRef pane = 0;
    TPPaneVars vars{};
    SInt32 records = 0;
};

TEST_F(Pane, TheTextViewLeavesRoomForTheScrollBar) {
    EXPECT_EQ(vars.window, window);
    EXPECT_EQ(vars.pane, pane);
    // A pane 200 wide: a text view 178 wide, a 16-pixel bar 2 inside the right edge.
    EXPECT_EQ(vars.textView.right - vars.textView.left, 178);
    EXPECT_EQ(vars.textView.left, 12);
    EXPECT_EQ(vars.textView.top, 12);
    EXPECT_EQ(vars.textView.bottom, 112);
    EXPECT_EQ(vars.textArea.right, 193);
    Rect bar;
    GetControlBounds(vars.scrollBar, &bar);
    EXPECT_EQ(bar.right - bar.left, 16);
    EXPECT_EQ(bar.right, 208);
    EXPECT_EQ(bar.top, 12);
    EXPECT_EQ(bar.bottom, 112);
    ControlKind kind;
    ASSERT_EQ(GetControlKind(vars.scrollBar, &kind), noErr);
    EXPECT_EQ(kind.kind, FOUR_CHAR_CODE("sbar"));
    EXPECT_EQ(GetControl32BitMaximum(pane), 1470);
    EXPECT_EQ(GetControl32BitValue(pane), 1470);
}

TEST_F(Pane, TheViewIsCutToWholeLines) {
    // 12-pixel lines: the 100-pixel view keeps 96, eight lines.
    ASSERT_EQ(WEGetHeight(0, 1, vars.record), 12);
    LongRect view;
    WEGetViewRect(&view, vars.record);
    EXPECT_EQ(view.bottom - view.top, 96);
    EXPECT_EQ(GetControlViewSize(vars.scrollBar), 8);
    lines();
    EXPECT_EQ(GetControl32BitMaximum(vars.scrollBar), 29);
}

TEST_F(Pane, ArrowsPagesAndTheThumbMoveTheTextByLines) {
    lines();
    struct Case {
        const char* what;
        SInt32 from;
        ControlPartCode part;
        SInt32 to;
    };
    const Case cases[] = {
        {"down", 0, kControlDownButtonPart, 1},
        {"up at the top", 0, kControlUpButtonPart, 0},
        {"up", 5, kControlUpButtonPart, 4},
        {"page down: the lines of the view", 0, kControlPageDownPart, 8},
        {"page up", 10, kControlPageUpPart, 2},
        {"page up stops at the top", 3, kControlPageUpPart, 0},
        {"down at the last line", 29, kControlDownButtonPart, 29},
        {"page down stops at the last line", 25, kControlPageDownPart, 29},
        {"another part", 6, kControlNoPart, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The thumb dropped at a value: the text follows it.
        SetControl32BitValue(vars.scrollBar, c.from);
        TPScrollActionProc(vars.scrollBar, kControlIndicatorPart);
        ASSERT_EQ(scrolled(), c.from * 12);
        TPScrollActionProc(vars.scrollBar, c.part);
        EXPECT_EQ(value(), c.to);
        EXPECT_EQ(scrolled(), c.to * 12);
    }
}

TEST_F(Pane, PressesOnTheBarAndTheText) {
    lines();
    // The down arrow at the bar's bottom, through the bar's own action.
    press(Point{108, 200});
    EXPECT_EQ(value(), 1);
    EXPECT_EQ(scrolled(), 12);
    // The live thumb dragged down: the text follows it line by line.
    press(Point{34, 200}, Point{80, 200});
    EXPECT_GT(value(), 1);
    EXPECT_EQ(scrolled(), value() * 12);
    SetControl32BitValue(vars.scrollBar, 1);
    TPScrollActionProc(vars.scrollBar, kControlIndicatorPart);
    // A press in the text takes the focus and puts the caret there: the
    // view's second line is the text's third.
    EXPECT_FALSE(focused());
    press(Point{SInt16(12 + 12 + 6), 13});
    EXPECT_TRUE(focused());
    EXPECT_TRUE(WEIsActive(vars.record));
    SInt32 start, end;
    WEGetSelection(&start, &end, vars.record);
    EXPECT_EQ(start, 14);  // "line 1\rline 2\r" is 14 characters
    EXPECT_EQ(end, 14);
    EXPECT_EQ(TPPaneHitTestProc(pane, Point{50, 50}), kTPTextAreaPart);
    EXPECT_EQ(TPPaneHitTestProc(pane, Point{50, 200}), kTPScrollBarPart);
    EXPECT_EQ(TPPaneHitTestProc(pane, Point{50, 5}), kControlNoPart);
}

TEST_F(Pane, KeysNeedTheFocus) {
    settext("abc");
    STUPSetSelection(pane, 3, 3);
    EXPECT_EQ(HandleControlKey(pane, 0, 'x', 0), kControlNoPart);
    EXPECT_EQ(text(), "abc");
    ASSERT_EQ(SetKeyboardFocus(window, pane, kTPTakeFocusPart), noErr);
    EXPECT_EQ(HandleControlKey(pane, 0, 'x', 0), kTPTextAreaPart);
    EXPECT_EQ(text(), "abcx");
    // Typing below the view scrolls to the caret, and the bar follows.
    std::string many;
    for (int i = 0; i < 12; ++i) many += "\r";
    for (char ch : many) HandleControlKey(pane, 0, SInt16(UInt8(ch)), 0);
    EXPECT_EQ(GetControl32BitMaximum(vars.scrollBar), WECountLines(vars.record) - 1);
    EXPECT_GT(value(), 0);
    EXPECT_EQ(scrolled(), value() * 12);
}

TEST_F(Pane, FocusAndActivationDriveTheRecord) {
    struct Step {
        const char* what;
        int action;  // a focus part, or 1000 deactivate, 1001 activate
        bool focused, recordactive;
    };
    const Step steps[] = {
        {"made: active, unfocused", -999, false, false},
        {"focus given", kTPTakeFocusPart, true, true},
        {"toggled off", kControlFocusNextPart, false, false},
        {"toggled on", -2, true, true},
        {"window deactivated", 1000, true, false},
        {"window activated", 1001, true, true},
        {"focus taken away", kControlFocusNoPart, false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.action == 1000)
            DeactivateControl(pane);
        else if (s.action == 1001)
            ActivateControl(pane);
        else if (s.action != -999)
            TPPaneFocusProc(pane, ControlPartCode(s.action));
        EXPECT_EQ(focused(), s.focused);
        EXPECT_EQ(bool(WEIsActive(vars.record)), s.recordactive);
    }
    // The window's focus reaches the pane's procedure both ways.
    ASSERT_EQ(SetKeyboardFocus(window, pane, kTPTakeFocusPart), noErr);
    EXPECT_TRUE(focused());
    ASSERT_EQ(ClearKeyboardFocus(window), noErr);
    EXPECT_FALSE(focused());
}

TEST_F(Pane, IdleTimeChoosesTheCursor) {
    auto image = [](ThemeCursor cursor) {
        SetThemeCursor(cursor);
        return velscreen::cursorimage();
    };
    const Cursor ibeam = image(kThemeIBeamCursor), arrow = image(kThemeArrowCursor);
    auto shown = [&](Point at, bool focus) {
        Rect content;
        GetWindowBounds(window, kWindowContentRgn, &content);
        velevents::setmouse(Point{SInt16(at.v + content.top), SInt16(at.h + content.left)});
        if (focus)
            SetKeyboardFocus(window, pane, kTPTakeFocusPart);
        else
            ClearKeyboardFocus(window);
        SetThemeCursor(kThemeWatchCursor);
        IdleControls(window);
        const Cursor now = velscreen::cursorimage();
        if (!std::memcmp(&now, &ibeam, sizeof now)) return "ibeam";
        if (!std::memcmp(&now, &arrow, sizeof now)) return "arrow";
        return "other";
    };
    EXPECT_STREQ(shown(Point{50, 50}, true), "ibeam");
    EXPECT_STREQ(shown(Point{50, 200}, true), "arrow");   // over the bar
    EXPECT_STREQ(shown(Point{50, 50}, false), "arrow");
    EXPECT_STREQ(shown(Point{200, 300}, false), "other");  // outside: left alone
}

TEST_F(Pane, FillingFromTheResources) {
    settext("before");
    EXPECT_EQ(STUPFillControl(pane, 999), resNotFound);
    EXPECT_EQ(text(), "before");
    ASSERT_EQ(STUPFillControl(pane, 128), noErr);
    EXPECT_EQ(text().rfind("Type here.\r", 0), 0u);
    SInt32 start, end;
    WEGetSelection(&start, &end, vars.record);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);
    WERunInfo run;
    WEGetRunInfo(0, &run, vars.record);
    EXPECT_EQ(run.runStyle.tsFont, geneva);
    EXPECT_EQ(run.runStyle.tsSize, points);

    // The reader: four big-endian words; fewer than eight bytes are no settings.
    STUPResource r;
    const UInt8 bytes[] = {0x00, 0x16, 0x00, 0x0C, 0x00, 0x01, 0x01, 0x2C, 0xFF};
    ASSERT_TRUE(stupparse(std::span<const UInt8>(bytes, 9), r));
    EXPECT_EQ(r.font, 22);
    EXPECT_EQ(r.size, 12);
    EXPECT_EQ(r.face, 1);
    EXPECT_EQ(r.textID, 300);
    EXPECT_FALSE(stupparse(std::span<const UInt8>(bytes, 7), r));
    EXPECT_EQ(stupfill(pane, std::span<const UInt8>(bytes, 7), std::span<const UInt8>(bytes, 2)), resNotFound);
}

TEST_F(Pane, EditCommands) {
    settext("abc def");
    STUPSetSelection(pane, 0, 3);
    EXPECT_EQ(STUPDoEditCommand(pane, kTPCopy), noErr);
    STUPSetSelection(pane, 7, 7);
    EXPECT_GE(STUPDoEditCommand(pane, kTPPaste), 0);
    EXPECT_EQ(text(), "abc defabc");
    STUPSetSelection(pane, 0, 4);
    EXPECT_GE(STUPDoEditCommand(pane, kTPClear), 0);
    EXPECT_EQ(text(), "defabc");
    // A cut of nothing fails and says so; the text stays.
    STUPSetSelection(pane, 2, 2);
    EXPECT_LT(STUPDoEditCommand(pane, kTPCut), 0);
    EXPECT_EQ(text(), "defabc");
}

TEST_F(Pane, WhatIsAPaneAndWhatGoesWithIt) {
    EXPECT_TRUE(IsSTUPControl(pane));
    EXPECT_FALSE(IsSTUPControl(ControlRef()));
    EXPECT_FALSE(IsSTUPControl(vars.scrollBar));
    const Rect bounds{200, 10, 240, 100};
    ControlRef plain;
    ASSERT_EQ(CreateUserPaneControl(window, &bounds, 0, &plain), noErr);
    EXPECT_FALSE(IsSTUPControl(plain));
    // Calls given a control that is no open pane do nothing.
    EXPECT_EQ(STUPSetText(plain, "x", 1), errInvalidControl);
    EXPECT_EQ(STUPCloseControl(plain), errInvalidControl);
    DisposeControl(plain);

    // Opening an open pane again keeps what it has.
    settext("kept");
    EXPECT_EQ(STUPOpenControl(pane), noErr);
    EXPECT_EQ(text(), "kept");
    EXPECT_EQ(wecount(), records + 1);

    const ControlRef bar = vars.scrollBar;
    ASSERT_EQ(STUPDisposeControl(pane), noErr);
    EXPECT_FALSE(IsValidControlHandle(pane));
    EXPECT_FALSE(IsValidControlHandle(bar));
    EXPECT_EQ(STUPDisposeControl(pane), errInvalidControl);
    pane = 0;
}

TEST_F(Pane, DrawingShowsTheTextTheFrameAndTheRing) {
    settext("MMMM");
    auto pixel = [](int h, int v) {
        RGBColor c;
        GetCPixel(SInt16(h), SInt16(v), &c);
        return (UInt32(c.red >> 8) << 16) | (UInt32(c.green >> 8) << 8) | UInt32(c.blue >> 8);
    };
    auto inked = [&](const Rect& r) {
        int dark = 0;
        for (int v = r.top; v < r.bottom; ++v)
            for (int h = r.left; h < r.right; ++h) dark += pixel(h, v) != 0xFFFFFF;
        return dark;
    };
    SetPortWindowPort(window);
    Draw1Control(pane);
    EXPECT_GT(inked(Rect{12, 12, 24, 40}), 0);          // the text's first characters
    EXPECT_NE(pixel(9, 60), 0xFFFFFFu);                 // the frame just outside the left edge
    const UInt32 unfocused = pixel(8, 60);
    ASSERT_EQ(SetKeyboardFocus(window, pane, kTPTakeFocusPart), noErr);
    Draw1Control(pane);
    EXPECT_NE(pixel(8, 60), unfocused);                 // the ring around it
}

} // namespace
