// Native controls of version-4 buttons: their life cycle around each
// drawing, the menus of popups, and a gallery of every native style in its
// states compared with its golden image.
#include "foundation/namekey.h"
#include "platform/controls.h"
#include "platform/menus.h"
#include "render/compose.h"
#include "render/controlsettings.h"
#include "render/controlmenus.h"
#include "render/controls.h"
#include "render/pens.h"
#include "tests/render/renderfixture.h"
#include "tests/support/golden.h"
#include "appshell/startup.h"
#include "platform/images.h"
#include "tests/support/playerprocess.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/testsupport.h"
#include "tests/support/xvfbserver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace rendertest;

// The key is computed from the same bytes as the name, without the final zero, so that lookups by
// key find the entry. The returned list holds one entry and passes to the part it is assigned to.
Handle uprops(const char* name, const std::string& value) {
    Handle list = NewHandle(0);
    upropentry e{};
    e.key = namekey(reinterpret_cast<const UInt8*>(name), int(std::strlen(name)));
    e.name = textfrom(name);
    e.value = textfrom(value);
    EXPECT_EQ(PtrAndHand(&e, list, sizeof e), noErr);
    return list;
}

// Fill and frame are turned off so that the image shows the control and not the part's own shape.
// make4spot presets value, minimum and maximum, so tests set their own values after this call.
spot native(UInt16 style, Rect r, const char* name = nullptr) {
    spot s = filled(part(style, r), false, false);
    make4spot(&s);
    if (name) {
        s.name = textfrom(name);
        s.flags |= spotshowname;
    }
    return s;
}

// Reads the record stored in the list, because drawing puts the control there and a test's own
// copy of the part never learns of it.
ControlRef controlof(Handle list, Size i) { return ControlRef(spotcontrol(getspot(list, i))); }

// The name has no length byte or final zero; its length is the size of the handle, and a part
// without a name gives an empty string.
std::string name(const spot& s) {
    return s.name ? std::string(reinterpret_cast<const char*>(derefread(s.name)), size_t(GetHandleSize(s.name))) : "";
}

// make4spot gives presets to whatever style it is handed: 229 gets its values and the flag here
// although typeisversion4 denies that style. Sliders such as 209 start in the middle, 50 of 0 to
// 100, and a popup starts at 1 with a maximum of 1.
TEST(NativeControls, PresetsByStyle) {
    const struct {
        UInt16 style;
        SInt16 value, minimum, maximum;
    } cases[] = {
        {201, 0, 0, 10}, {207, 0, 0, 10}, {206, 1, 1, 1}, {209, 50, 0, 100}, {217, 50, 0, 100},
        {210, 1, 0, 1},  {230, 1, 0, 1},  {218, 1, 0, 1}, {212, 0, 0, 1},    {229, 0, 0, 1},
    };
    for (const auto& c : cases) {
        spot s = part(c.style, rect(0, 0, 10, 10));
        make4spot(&s);
        EXPECT_TRUE(s.flags & spotversion4);
        EXPECT_EQ(spotctlvalue(s), c.value) << c.style;
        EXPECT_EQ(spotctlminimum(s), c.minimum) << c.style;
        EXPECT_EQ(spotctlmaximum(s), c.maximum) << c.style;
        EXPECT_EQ(spotctloptions(s), 0) << c.style;
    }
    EXPECT_TRUE(typeisversion4(201));
    EXPECT_TRUE(typeisversion4(230));
    for (UInt16 style : {200, 202, 208, 221, 224, 227, 228, 229}) EXPECT_FALSE(typeisversion4(style)) << style;
    spot s = part(209, rect(0, 0, 10, 10));
    make4spot(&s);
    // Going back clears the flag and leaves usable patterns behind, a solid pen and an empty fill,
    // in place of the native settings.
    make3spot(&s);
    EXPECT_FALSE(s.flags & spotversion4);
    EXPECT_EQ(spotpenpat(s).pat[3], 0xFF);
    EXPECT_EQ(spotfillpat(s).pat[0], 0x00);
}

TEST(NativeControls, PopupIsMadeAndDisposedAroundEachDrawing) {
    CardWindow window(200, 100);
    spot popup = native(206, rect(10, 10, 150, 30), "green");
    popup.uprops = uprops("popupData", "Red;Green\rBlue");
    // The value says item 3, Blue, while the name says green. The drawing must settle this in
    // favour of the name and write back 2, the place of Green.
    setspotctlvalue(popup, 3), setspotctlmaximum(popup, 3);
    window.add(window.card(), popup);
    // The second drawing starts with no control and no menu, so it shows that everything needed to
    // build them again is still in the part.
    for (int drawing = 0; drawing < 2; ++drawing) {
        backspot(0);
        spot after = getspot(window.card(), 0);
        EXPECT_EQ(spotcontrol(after), 0u);
        EXPECT_EQ(spotctlvalue(after), 2);
        EXPECT_EQ(name(after), "green");  // the part's name picks the current item
        // 20000 is the number a popup's menu gets, as populateMenu reports in a later test, so
        // finding nothing under it shows that the menu left the menu list.
        EXPECT_FALSE(GetMenuHandle(20000));  // its menu went with it
        EXPECT_EQ(mainglobals.drawnidx, -1);
    }
    EXPECT_EQ(velcontrols::dump(testwindow()).find("popup"), std::string::npos);
}

// While a control lives, it holds the current value and the part's record may lag behind.
// putdowncontrols copies each value into its part before disposing of the control, and the next
// drawing starts from there.
TEST(NativeControls, ValuesKeptWhenTheCardIsLeft) {
    CardWindow window(200, 100);
    window.add(window.card(), native(209, rect(10, 10, 150, 30)));
    spot check = native(204, rect(10, 40, 150, 60), "Check");
    window.add(window.card(), check);
    backspot(0);
    ControlRef slider = controlof(window.card(), 0), box = controlof(window.card(), 1);
    ASSERT_TRUE(IsValidControlHandle(slider));
    ASSERT_TRUE(IsValidControlHandle(box));
    // Parked and hidden after the drawing.
    Rect b;
    GetControlBounds(slider, &b);
    EXPECT_EQ(b.top, -30000);
    EXPECT_FALSE(IsControlVisible(slider));
    EXPECT_EQ(GetControl32BitValue(slider), 50);
    // Only the controls are changed, not the parts, so 77 and 1 can reach the records only through
    // putdowncontrols.
    SetControl32BitValue(slider, 77);
    SetControl32BitValue(box, 1);
    putdowncontrols(window.card());
    EXPECT_EQ(spotctlvalue(getspot(window.card(), 0)), 77);
    EXPECT_EQ(spotctlvalue(getspot(window.card(), 1)), 1);
    EXPECT_EQ(spotcontrol(getspot(window.card(), 0)), 0u);
    EXPECT_FALSE(IsValidControlHandle(slider));
    EXPECT_FALSE(IsValidControlHandle(box));
    // Drawn again, the slider starts from the kept value.
    backspot(0);
    // A control built from the presets would start at 50 again; 77 shows that the stored value was
    // used.
    EXPECT_EQ(GetControl32BitValue(controlof(window.card(), 0)), 77);
    putdowncontrols(window.card());
}

// The same default button is drawn under both tools. Under 100 it keeps its place and its default
// mark; under 601 it is parked at -30000 like other controls and is not marked as default.
TEST(NativeControls, DefaultButtonStaysOnScreenInBrowseModeOnly) {
    for (SInt16 tool : {100, 601}) {
        CardWindow window(200, 100);
        window.settool(tool);
        spot ok = native(201, rect(20, 20, 100, 40), "OK");
        ok.flags |= spotdefault;
        window.add(window.card(), ok);
        backspot(0);
        // The control is fetched only after the drawing, which creates it and records it in the
        // card's entry.
        ControlRef c = controlof(window.card(), 0);
        ASSERT_TRUE(IsValidControlHandle(c)) << tool;
        Rect b;
        GetControlBounds(c, &b);
        Boolean dflt = false;
        Size got = 0;
        GetControlData(c, 0, kControlPushButtonDefaultTag, sizeof dflt, &dflt, &got);
        if (tool == 100) {
            EXPECT_EQ(b, rect(20, 20, 100, 40));
            EXPECT_TRUE(dflt);
        } else {
            EXPECT_EQ(b.top, -30000);
            EXPECT_FALSE(dflt);
        }
        putdowncontrols(window.card());
    }
}

// A control's reference value is its part's id, negated for a part of the background, so that the
// two parts with id 5 can be told apart as 5 and -5.
TEST(NativeControls, ReferenceValuesAndSkippedParts) {
    CardWindow window(200, 100);
    spot a = native(204, rect(10, 10, 90, 30), "Card");
    a.id = 5;
    spot b = native(204, rect(10, 40, 90, 60), "Background");
    b.id = 5;
    spot narrow = native(204, rect(100, 10, 114, 30), "Narrow");  // 14 wide: not drawn, no control
    window.add(window.card(), a);
    window.add(window.card(), narrow);
    window.add(window.back(), b);
    backspot(0);
    EXPECT_EQ(GetControlReference(controlof(window.card(), 0)), 5);
    EXPECT_EQ(GetControlReference(controlof(window.back(), 0)), -5);
    // The narrow part is the second entry of the card, hence index 1; being skipped must leave its
    // control field at 0.
    EXPECT_EQ(spotcontrol(getspot(window.card(), 1)), 0u);
    putdowncontrols(window.card());
    putdowncontrols(window.back());
}

// A control that is being tracked must outlive a request to dispose of it, as the tracking still
// uses it. The request is noted in deferreddispose and the part keeps its control; once trackctl
// is cleared, the same call disposes of it.
TEST(NativeControls, TrackedControlIsRebuiltNotDisposed) {
    CardWindow window(200, 100);
    window.add(window.card(), native(213, rect(10, 10, 150, 26)));
    backspot(0);
    // dumpspotcontrol works on this copy of the record, so the part's side of the result is
    // checked on s and not on the card.
    spot s = getspot(window.card(), 0);
    ControlRef c = controlof(window.card(), 0);
    mainglobals.trackctl = c;
    mainglobals.deferreddispose = 0;
    dumpspotcontrol(&s);
    EXPECT_TRUE(IsValidControlHandle(c));
    EXPECT_EQ(spotcontrol(s), c.id);
    EXPECT_EQ(mainglobals.deferreddispose, 1);
    mainglobals.trackctl = ControlRef{};
    dumpspotcontrol(&s);
    EXPECT_FALSE(IsValidControlHandle(c));
    EXPECT_EQ(spotcontrol(s), 0u);
}

TEST(NativeControls, PropertyChangesFlushTabsAndPopupsAlways) {
    CardWindow window(200, 100);
    window.add(window.card(), native(210, rect(10, 10, 150, 80)));
    window.add(window.card(), native(209, rect(10, 85, 150, 99)));
    backspot(0);
    for (Size i = 0; i < 2; ++i) {
        spot s = getspot(window.card(), i);
        ControlRef c = ControlRef(spotcontrol(s));
        // With false only the tabs at index 0 lose their control, as a property can change their
        // content; the slider at index 1 keeps its own.
        lowflushpart(&s, false);
        EXPECT_EQ(IsValidControlHandle(c), i == 1) << i;
        // The flush changed the copy, so it goes back into the card. Otherwise the card would
        // still name the disposed control when putdowncontrols goes through it.
        putspot(window.card(), i, s);
    }
    putdowncontrols(window.card());
}

// Menu items count from 1. A bar follows each item, the last one included, so a menu without items
// gives an empty string and an empty item would show up as two bars in a row.
std::string items(MenuRef menu) {
    std::string out;
    for (UInt16 i = 1; i <= CountMenuItems(menu); ++i) {
        Str255 t;
        GetMenuItemText(menu, i, t);
        out += std::string(reinterpret_cast<const char*>(t + 1), t[0]) + "|";
    }
    return out;
}

// Semicolons and returns both separate items, and empty pieces make none, so ";;A;;B;" gives two.
// Characters with a special meaning to the Menu Manager, such as / ( and <, stay in the text
// instead of being acted on.
TEST(ControlMenus, AppendSanitizedItemsKeepsMetaCharactersAsText) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"One;Two\rThree", "One|Two|Three|"},
        {";;A;;B;", "A|B|"},
        {"Save/Quit", "Save/Quit|"},
        {"a(b", "a(b|"},
        {"a!bcd", "a!bcd|"},
        {"x!y!z", "x!y|"},  // a mark before the last character is kept: z marks the item
        {"a<b", "a<b|"},
        {"Copy\xA0", "Copy|"},  // a dagger at the end names no icon
    };
    for (const auto& c : cases) {
        // The title is a Pascal string: a length byte of 1, then the letter.
        MenuRef menu = NewMenu(301, reinterpret_cast<const UInt8*>("\x01m"));
        AppendSanitizedItems(menu, c.text);
        EXPECT_EQ(items(menu), c.expected) << c.text;
        DisposeMenu(menu);
    }
}

// Edits the item in place. "Open", a dagger and "3" has length 6 and is cut to 4, with 3 as the
// icon and 1 as the answer. A dagger followed by "0", or by nothing, is cut off as well but names
// no icon.
TEST(ControlMenus, SmallIcon) {
    // The literals are split after the hex escape because the digit behind it would otherwise be
    // read as part of the escape.
    const struct {
        const char* item;
        SInt16 answer, icon;
        const char* left;
    } cases[] = {
        {"Open\xA0" "3", 1, 3, "Open"},
        {"Open\xA0" "0", 0, 0, "Open"},
        {"Open\xA0", 0, 0, "Open"},
        {"Plain", 0, 0, "Plain"},
        {"\x82\xA0" "3", 0, 0, "\x82\xA0" "3"},  // the second byte of a two-byte character
    };
    for (const auto& c : cases) {
        Str255 item;
        item[0] = UInt8(std::strlen(c.item));
        std::memcpy(item + 1, c.item, item[0]);
        // Starting from -1 shows that the icon is set to 0 even when the item names none.
        SInt16 icon = -1;
        EXPECT_EQ(SmallIcon(item, &icon), c.answer) << c.item;
        EXPECT_EQ(icon, c.icon) << c.item;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(item + 1), item[0]), c.left) << c.item;
    }
}

// The name and the value disagree on purpose: the name says Blue, item 3, and the value says 2.
// Which of them wins depends on spotownhilite, and the name is rewritten to match when the value
// does.
TEST(ControlMenus, PopulateMenuFindsTheCurrentItem) {
    spot s = native(206, rect(0, 0, 100, 20), "Blue");
    s.uprops = uprops("popupData", "Red;Green;Blue");
    setspotctlvalue(s, 2);
    SInt16 selected = 0, id = 0;
    // The text to look for is a Pascal string and is matched without regard to case. Its length
    // byte is a separate literal because B is also a hex digit.
    MenuRef menu = populateMenu(&s, reinterpret_cast<const UInt8*>("\x04" "BLUE"), &selected, &id);
    ASSERT_TRUE(menu);
    EXPECT_EQ(id, 20000);
    EXPECT_EQ(selected, 3);  // shared: found by its text
    EXPECT_EQ(name(s), "Blue");
    // The menu leaves the menu list before it is disposed of, so that the list does not keep a
    // dead menu and the next call can use the same number.
    DeleteMenu(id);
    DisposeMenu(menu);
    s.flags |= spotownhilite;
    // The text still says blue, but with the flag set it is ignored. The expected 2 also shows
    // that the first call left the part's value alone.
    menu = populateMenu(&s, reinterpret_cast<const UInt8*>("\x04" "blue"), &selected, &id);
    EXPECT_EQ(selected, 2);  // kept on each card: the value
    EXPECT_EQ(name(s), "Green");
    DeleteMenu(id);
    DisposeMenu(menu);
}

// Every native style in four columns: normal, hilited, disabled, and
// default with a focus ring.
TEST(NativeControls, GalleryOfEveryStyle) {
    const UInt16 styles[] = {201, 203, 204, 205, 206, 207, 209, 210, 211, 212, 213, 214, 215,
                             216, 217, 218, 219, 220, 221, 222, 223, 225, 226, 228, 229, 230};
    // The 26 styles fill 13 rows twice over, side by side. Each half is four states wide, which
    // makes the window eight cells across; a longer list of styles would need more rows or columns
    // here.
    constexpr int cellw = 100, cellh = 34, rows = 13;
    CardWindow window(8 * cellw + 10, rows * cellh + 10);
    window.erase();
    int n = 0;
    for (UInt16 style : styles) {
        for (int state = 0; state < 4; ++state, ++n) {
            // n / 4 is the index of the style. For n = 52, the first state of the fourteenth
            // style, that is 13, which gives column 4 and row 0, the top of the right half.
            int col = (n / 4 / rows) * 4 + state, row = (n / 4) % rows;
            int left = 5 + col * cellw, top = 5 + row * cellh;
            spot s = native(style, rect(left, top, left + cellw - 8, top + cellh - 6), "Ctl");
            setspotarea(s, 2, SInt16(10));
            if (style == 203 || style == 204 || style == 209 || style == 213 || style == 214 || style == 216)
                setspotctlvalue(s, 40), setspotctlmaximum(s, 100);
            // These styles take their items, tabs or segments from a property and would have no
            // content without it. The popup's list includes "Ctl" so that the part's name finds an
            // item.
            if (style == 206) s.uprops = uprops("popupData", "Ctl;Two");
            if (style == 210) s.uprops = uprops("tabData", "One\rTwo");
            if (style == 230) s.uprops = uprops("segmentData", "A\rB\rC");
            // State 0 sets no flag and is the normal look; the other three follow the column order
            // given above the test.
            if (state == 1) s.flags |= spothilite;
            if (state == 2) s.flags |= spotdisabled;
            if (state == 3) s.flags |= spotdefault | spotfocushilite;
            window.add(window.card(), s);
        }
    }
    window.settool(601);  // no default button stays on screen
    backspot(0);
    EXPECT_TRUE(testsupport::matchesgolden("render/nativegallery", testsupport::capture(window.world()),
                                           {.channel = 8, .differingfraction = 0.002}));
    putdowncontrols(window.card());
}

} // namespace

namespace {

// Looks downward from a part, first through the rest of its own list and then, for a card part,
// through the background, until it meets a container that encloses it. Card and background parts
// are numbered separately, which is why the same numbers occur twice below.
TEST(ControlBackgrounds, SpotparentFindsTheContainerBelow) {
    CardWindow window(300, 200);
    Handle card = window.card(), back = window.back();
    window.add(back, native(223, rect(0, 0, 300, 200)));                        // 0: background placard
    window.add(card, filled(part(100, rect(10, 10, 150, 100)), true, false));   // 0: filled rectangle
    window.add(card, native(220, rect(5, 5, 160, 110)));                        // 1: primary group: no container
    window.add(card, native(201, rect(20, 20, 80, 40)));                        // 2: inside the rectangle
    window.add(card, native(201, rect(100, 80, 150, 100)));                     // 3: touches its right edge
    window.add(card, filled(part(102, rect(200, 10, 250, 60)), false, false));  // 4: unfilled oval
    window.add(card, native(204, rect(210, 20, 240, 40)));                      // 5: inside the oval only
    window.add(back, native(210, rect(0, 120, 300, 200)));                      // 1: background tabs
    window.add(back, native(204, rect(20, 150, 80, 170)));                      // 2: background check box
    // In the first case the group box at index 1 lies nearer and encloses the button as well, but
    // it is passed over for the rectangle at 0. In the fourth, the tabs at 1 are met before the
    // placard at 0.
    const struct {
        Handle list;
        SInt16 index;
        SInt16 found;
        Handle parentlist;
        SInt16 parent;
    } cases[] = {
        {card, 2, 1, card, 0},  // the card rectangle comes before the background placard
        {card, 3, 1, back, 0},  // the right edge does not count: the placard
        {card, 5, 1, back, 0},  // an unfilled oval is no container
        {back, 2, 1, back, 1},  // the background tabs
        {card, 0, 0, card, 0},  // not a version-4 button
    };
    for (const auto& c : cases) {
        // The call replaces both the list and the index with those of the container, so it gets
        // copies and the table keeps the question.
        Handle list = c.list;
        SInt16 index = c.index;
        EXPECT_EQ(spotparent(&list, &index), c.found) << c.index;
        // When nothing is found, only the answer counts; the list and index are not compared.
        if (c.found) {
            EXPECT_EQ(list, c.parentlist) << c.index;
            EXPECT_EQ(index, c.parent) << c.index;
        }
    }
}

// The brush follows from the window's style and its theme setting. A value in the upper byte of
// the setting is the brush itself: 12 << 8 is 3072 and gives 12. Without one, style 6 gives 7, or
// 16 when the setting is 5.
TEST(ControlBackgrounds, ThemeOfTheWindow) {
    CardWindow window(50, 50);
    const struct {
        UInt16 style, theme;
        SInt16 brush;
    } cases[] = {
        {6, 0, 7}, {6, 5, 16}, {6, 12 << 8, 12}, {0, 0, 5}, {3, 0, 1}, {4, 0, 15}, {40, 0, 15}, {1, 8, 5},
    };
    for (const auto& c : cases) {
        // The record is loaded, changed in two fields and stored back, which leaves the rest of
        // the fixture's window as it was.
        windrec w = loadrec<windrec>(deref(mainglobals.curwind.wind));
        w.short2 = c.style;
        w.themebg = c.theme;
        storerec(deref(mainglobals.curwind.wind), w);
        EXPECT_EQ(getheme(&mainglobals.curwind), c.brush) << c.style << " " << c.theme;
    }
    // With no window at all the answer is 1, the same brush as for style 3.
    EXPECT_EQ(getheme(nullptr), 1);
    EXPECT_EQ(imagewellisbroken(), 0);
}

} // namespace

namespace {

// Controls with autoBackground inside a tab pane, a placard and a filled
// shape take the container's background; without it the window's.
TEST(ControlBackgrounds, GalleryOfContainers) {
    CardWindow window(330, 130);
    window.erase();
    Handle card = window.card();
    spot shape = filled(part(100, rect(10, 10, 110, 120)), true, true);
    // The fill's colour is given as an index into the colour table; the check at the end looks up
    // the same index to know which background to expect.
    shape.draw[spotfield::fillback] = 5;
    shape.id = 1;
    window.add(card, shape);
    spot tabs = native(210, rect(120, 10, 220, 120));
    tabs.uprops = uprops("tabData", "One\rTwo");
    window.add(card, tabs);
    window.add(card, native(223, rect(230, 10, 320, 120)));
    // The columns start at 20, 130 and 240, which puts one inside each of the three containers.
    // Row 0 holds the plain controls and row 1 those with the flag, a check box above a push
    // button in each.
    for (int column = 0; column < 3; ++column) {
        int left = 20 + column * 110;
        for (int row = 0; row < 2; ++row) {
            for (UInt16 style : {204, 201}) {
                int top = 45 + row * 40 + (style == 201 ? 18 : 0);
                spot s = native(style, rect(left, top, left + 80, top + 18), row ? "Auto" : "Plain");
                setspotarea(s, 2, SInt16(10));
                if (row) s.flags |= spotautobackground;
                // Ids count on from the parts already in the card, so each new part gets one that
                // is not taken.
                s.id = UInt32(spotcount(card) + 1);
                window.add(card, s);
            }
        }
    }
    window.settool(601);
    backspot(0);
    EXPECT_TRUE(testsupport::matchesgolden("render/nativecontainers", testsupport::capture(window.world()),
                                           {.channel = 8, .differingfraction = 0.002}));
    // The colour procedure of the check box on the shape gives the shape's fill colour.
    ControlRef autobox = controlof(card, 5);
    ASSERT_TRUE(IsValidControlHandle(autobox));
    RGBColor white{0xFFFF, 0xFFFF, 0xFFFF}, back;
    // Starting from white makes sure that the colour read afterwards was set by the procedure and
    // is not left over from the drawing.
    RGBBackColor(&white);
    EXPECT_EQ(Pfindbehindcolor(autobox, kControlMsgSetUpBackground, 32, true), 0);
    GetBackColor(&back);
    RGBColor fill = clutcolor(5);
    EXPECT_EQ(back.red, fill.red);
    EXPECT_EQ(back.blue, fill.blue);
    // Only the background message is answered with 0, for handled. The text colour message gets 1,
    // and a control that does not exist gets an error code.
    EXPECT_EQ(Pfindbehindcolor(autobox, kControlMsgApplyTextColor, 32, true), 1);
    EXPECT_EQ(Pfindbehindcolor(ControlRef{}, kControlMsgSetUpBackground, 32, true), controlHandleInvalidErr);
    RGBBackColor(&white);
    putdowncontrols(card);
}

} // namespace

#include "platform/fonts.h"

namespace {

// With font 0, sizes of 0 and below turn into negative font numbers, and the flags then no longer
// claim a size. With a real font, size 0 becomes 12 and -1 becomes 9.
TEST(ControlFonts, GetFontSizeMetaFontsAndSizes) {
    // Face 1 at size -1 is taken up by the font number: -3 instead of -2, with face 0 left over.
    // Face 3 keeps -2 and loses the 1, leaving 2. The answer is not simply whether the record
    // changed: font 20 at 14 answers 0, font 0 at 14 answers 1, and both stay as they were.
    const struct {
        SInt16 font, size, face;
        SInt16 answer, outfont, outsize, outface, outflags;
    } cases[] = {
        {0, 0, 0, 1, -1, 0, 0, 1},   {0, -1, 1, 1, -3, -1, 0, 3},   {0, -1, 0, 1, -2, -1, 0, 1},
        {0, -1, 2, 1, -2, -1, 2, 3}, {0, -1, 3, 1, -2, -1, 2, 3},   {0, -2, 0, 1, -5, -2, 0, 1},
        {1, 0, 0, 1, 1, 12, 0, 7},   {1, -1, 0, 1, 1, 9, 0, 7},     {0, 14, 0, 1, 0, 14, 0, 7},
        {20, 14, 0, 0, 20, 14, 0, 7}, {20, 0, 0, 1, 20, 12, 0, 7},  {20, -1, 0, 1, 20, 9, 0, 7},
        {GetAppFont(), 14, 0, 1, GetAppFont(), 14, 0, 7},
    };
    for (const auto& c : cases) {
        ControlFontStyleRec r{};
        // 7 marks font, face and size as all given, so each bit missing from the expected flags
        // was cleared by the call.
        r.flags = 7, r.font = c.font, r.size = c.size, r.style = c.face;
        EXPECT_EQ(GetFontSize(&r), c.answer) << c.font << "/" << c.size << "/" << c.face;
        EXPECT_EQ(r.font, c.outfont) << c.font << "/" << c.size << "/" << c.face;
        EXPECT_EQ(r.size, c.outsize) << c.font << "/" << c.size << "/" << c.face;
        EXPECT_EQ(r.style, c.outface) << c.font << "/" << c.size << "/" << c.face;
        EXPECT_EQ(r.flags, c.outflags) << c.font << "/" << c.size << "/" << c.face;
    }
}

// The string starts out zeroed, so a font number that yields no name reads as an empty string.
std::string fontnameof(SInt16 font) {
    Str255 n{};
    GetFontName(font, n);
    return std::string(reinterpret_cast<const char*>(n + 1), n[0]);
}

// Gives an empty string both for a missing property and for an empty one; the handle is only read
// here, not released.
std::string propvalue(const spot& s, const char* name) {
    Str255 n;
    n[0] = UInt8(std::strlen(name));
    std::memcpy(n + 1, name, n[0]);
    Handle h = spotmagicdata(s, n);
    return h ? std::string(reinterpret_cast<const char*>(derefread(h)), size_t(GetHandleSize(h))) : "";
}

// Font numbers can differ from one machine to the next while names hold, so the part keeps the
// name in "__textFont". Each of the three parts starts with a different amount of knowledge and
// must end with the right number and the name stored.
TEST(ControlFonts, AquaFontAndTheKeptFontName) {
    // The name is taken from the running system, not written out, so the test only needs font 3 to
    // exist under some name.
    const std::string times = fontnameof(3);
    ASSERT_FALSE(times.empty());
    // "aquaFont" gives the font and size, to the record and the part.
    spot a = native(201, rect(0, 0, 80, 20), "A");
    // The property holds the font's name on its first line and the size on its second. They
    // replace the font 0 and size 12 of the record below.
    a.uprops = uprops("aquaFont", times + "\r18");
    ControlFontStyleRec r{7, 0, 12, 0, 0, 0, {}, {}};
    OverrideControlFont(&a, &r);
    EXPECT_EQ(r.font, 3);
    EXPECT_EQ(r.size, 18);
    EXPECT_EQ(spottextfont(a), 3);
    EXPECT_EQ(spottextsize(a), 18);
    EXPECT_EQ(propvalue(a, "__textFont"), times);
    // A font whose number is unknown here is found again by the name kept.
    spot b = native(201, rect(0, 0, 80, 20), "B");
    b.uprops = uprops("__textFont", times);
    // 31999 stands for no installed font, so the number 3 expected below can only have come from
    // the stored name.
    ControlFontStyleRec k{7, 31999, 14, 0, 0, 0, {}, {}};
    OverrideControlFont(&b, &k);
    EXPECT_EQ(k.font, 3);
    EXPECT_EQ(propvalue(b, "__textFont"), times);
    // Without one, the name is kept from now on.
    spot c = native(201, rect(0, 0, 80, 20), "C");
    ControlFontStyleRec f{7, 3, 14, 0, 0, 0, {}, {}};
    OverrideControlFont(&c, &f);
    EXPECT_EQ(propvalue(c, "__textFont"), times);
}

// Works like strtok, with the string on the first call and null to go on, but two separators in a
// row give an empty field where strtok would skip it: "a,,b" has three fields, not two.
TEST(ControlFonts, MyStrTokAnswersEmptyFields) {
    std::vector<std::string> fields;
    for (const char* f = myStrTok("a,,b", ","); f; f = myStrTok(nullptr, ",")) fields.push_back(f);
    EXPECT_EQ(fields, (std::vector<std::string>{"a", "", "b"}));
}

} // namespace

namespace {

// Icons are found by number, and a four-character system code counts as one. A number that leads
// to no icon is not an error: the content falls back to text only.
TEST(ControlIcons, ContentOfIconNumbers) {
    CardWindow window(300, 60);
    IconRef folder = controliconref(SInt32(FOUR_CHAR_CODE("fold")));
    EXPECT_TRUE(IsValidIconRef(folder));
    // The icon reference belongs to the caller, who has to release it.
    if (folder) ReleaseIconRef(folder);
    EXPECT_FALSE(controliconref(12345));  // no family of the project, no resource
    ControlButtonContentInfo content{};
    EXPECT_FALSE(controlcontent(4, 128, false, &content));
    EXPECT_EQ(content.contentType, kControlContentTextOnly);

    // Icon buttons: a push button and a bevel with a system icon; the bevel's
    // icon is given back with its control.
    spot push = native(201, rect(10, 10, 140, 50), "Folder");
    // The icon's number lies at offset 8 of the part's area and takes four bytes, wide enough for
    // a four-character code.
    setspotarea(push, 8, UInt32(FOUR_CHAR_CODE("fold")));
    spot bevel = native(205, rect(150, 10, 290, 50), "Bevel");
    setspotarea(bevel, 8, UInt32(FOUR_CHAR_CODE("fold")));
    setspotarea(bevel, 6, SInt16(-2));
    window.erase();
    window.add(window.card(), push);
    window.add(window.card(), bevel);
    window.settool(601);
    backspot(0);
    ControlRef b = controlof(window.card(), 1);
    ASSERT_TRUE(IsValidControlHandle(b));
    ControlButtonContentInfo held{};
    Size got = 0;
    ASSERT_EQ(GetControlData(b, 0, kControlBevelButtonContentTag, sizeof held, &held, &got), noErr);
    EXPECT_EQ(held.contentType, kControlContentIconRef);
    // The content record carries the icon in its general handle field; the type checked just above
    // tells that it may be read as an icon reference.
    IconRef ref = IconRef(held.handle);
    EXPECT_TRUE(IsValidIconRef(ref));
    EXPECT_TRUE(testsupport::matchesgolden("render/nativeicons", testsupport::capture(window.world()),
                                           {.channel = 8, .differingfraction = 0.002}));
    // The owners are counted before the controls go, because the icon can be shared. Afterwards it
    // is enough that one owner fewer is left or that the icon is gone altogether.
    const UInt16 owners = GetIconRefOwners(ref);
    putdowncontrols(window.card());
    EXPECT_TRUE(!IsValidIconRef(ref) || GetIconRefOwners(ref) < owners) << owners;
}

} // namespace

namespace {

// The special entry in the popup's data stands for the whole font table. The expected items come
// from the same table in the same order, each cut to the 255 bytes a Pascal string can hold.
TEST(ControlMenus, PopupOfFontsListsTheFontTable) {
    spot s = native(206, rect(0, 0, 100, 20), "Fonts");
    // The literal is split because F is a hex digit and would otherwise join the escape before it.
    s.uprops = uprops("popupData", "\xA8" "FONT");
    SInt16 selected = 0, id = 0;
    MenuRef menu = populateMenu(&s, reinterpret_cast<const UInt8*>("\x05" "Fonts"), &selected, &id);
    ASSERT_TRUE(menu);
    std::string expected;
    for (const std::string& family : fonts::familynames()) expected += family.substr(0, 255) + "|";
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(items(menu), expected);
    EXPECT_TRUE(GetMenuHandle(id));  // a popup's menu goes into the menu list
    DeleteMenu(id);
    DisposeMenu(menu);
}

} // namespace

#include "script/objread.h"

namespace {

TEST(ControlIcons, TabsTakeTheirIconsAndGiveThemBack) {
    CardWindow window(300, 100);
    spot tabs = native(210, rect(10, 10, 290, 90));
    setContentType(&tabs, 5);
    // Each line is a tab, and its fields are separated by tab characters: the title, whether it is
    // enabled, and its icon. Later fields may be left out, as in the last line, and the three
    // lines give the control a maximum of 3.
    tabs.uprops = uprops("tabData", "Files\ttrue\tfold\rOff\tfalse\rPlain");
    window.add(window.card(), tabs);
    window.settool(601);
    backspot(0);
    ControlRef c = controlof(window.card(), 0);
    ASSERT_TRUE(IsValidControlHandle(c));
    EXPECT_EQ(GetControl32BitMaximum(c), 3);
    ControlButtonContentInfo content{};
    Size got = 0;
    // The part code picks the tab, counting from 1, so this asks for the icon of "Files" and the
    // call after it for the state of "Off".
    ASSERT_EQ(GetControlData(c, 1, kControlTabImageContentTag, sizeof content, &content, &got), noErr);
    EXPECT_EQ(content.contentType, kControlContentIconRef);
    // Set to true beforehand, so that false must have come from the control.
    Boolean enabled = true;
    GetControlData(c, 2, kControlTabEnabledFlagTag, sizeof enabled, &enabled, &got);
    EXPECT_FALSE(enabled);
    // A property change flushes tabs even without all.
    objread ref{};
    ref.kind = objpart;
    ref.partlist = window.card();
    ref.partindex = 0;
    lowflush(&ref, 0);
    EXPECT_FALSE(IsValidControlHandle(c));
    EXPECT_EQ(spotcontrol(getspot(window.card(), 0)), 0u);
}

} // namespace

namespace {

// Squashing parks and hides the controls without disposing of them, and unsquashing brings the
// default button back to its old place, so c stays valid throughout. A control being tracked is
// not moved.
TEST(ControlParking, SquashAndUnsquashTheDefaultButton) {
    CardWindow window(200, 100);
    spot ok = native(201, rect(20, 20, 100, 40), "OK");
    ok.flags |= spotdefault;
    window.add(window.card(), ok);
    backspot(0);
    ControlRef c = controlof(window.card(), 0);
    ASSERT_TRUE(IsValidControlHandle(c));
    // Reads the bounds afresh at each use, as every call below may move the control.
    auto bounds = [&] {
        Rect b;
        GetControlBounds(c, &b);
        return b;
    };
    EXPECT_EQ(bounds(), rect(20, 20, 100, 40));
    SquashControls(&mainglobals.curwind);
    EXPECT_EQ(bounds().top, -30000);
    EXPECT_FALSE(IsControlVisible(c));
    // The fixture's window has to count as open for UnsquashDefaults to be called on it by index;
    // the count is put back to 0 at the end.
    mainglobals.windcount = 1;
    UnsquashDefaults(&mainglobals.curwind, 0);
    EXPECT_EQ(bounds(), rect(20, 20, 100, 40));
    EXPECT_TRUE(IsControlVisible(c));
    SquashThrobbers(&mainglobals.curwind);
    EXPECT_EQ(bounds().top, -30000);
    // The tracked control is left where it is.
    UnsquashDefaults(&mainglobals.curwind, 0);
    mainglobals.trackctl = c;
    SquashControls(&mainglobals.curwind);
    EXPECT_EQ(bounds(), rect(20, 20, 100, 40));
    // Cleared before putdowncontrols, since disposing of a control that is still tracked would be
    // put off and the control would outlive the test.
    mainglobals.trackctl = ControlRef{};
    mainglobals.windcount = 0;
    putdowncontrols(window.card());
}

} // namespace

namespace {

// The shape of the rectangle decides the layout: 100 by 100 stacks the members, 280 by 20 sets
// them side by side.
TEST(NativeControls, RadioGroupMembersStackedOrInARow) {
    const struct {
        Rect r;
        bool stacked;
    } cases[] = {{rect(10, 10, 110, 110), true}, {rect(10, 10, 290, 30), false}};
    for (const auto& c : cases) {
        CardWindow window(300, 150);
        spot radio = native(203, c.r, "B");
        setspotarea(radio, 2, SInt16(12));
        radio.uprops = uprops("radioData", "A\r\rB\rC");
        setspotctlvalue(radio, 2);
        // The control is made directly, without a drawing, so the part stays outside the card and
        // the test has to take the control down itself.
        ControlRef group = docontrolup(&radio, 0);
        ASSERT_TRUE(IsValidControlHandle(group));
        UInt16 n = 0;
        CountSubControls(group, &n);
        ASSERT_EQ(n, 3);  // the empty line makes no button
        EXPECT_EQ(GetControl32BitValue(group), 2);
        Rect first, second, third;
        ControlRef m{};
        GetIndexedSubControl(group, 1, &m), GetControlBounds(m, &first);
        GetIndexedSubControl(group, 2, &m), GetControlBounds(m, &second);
        GetIndexedSubControl(group, 3, &m), GetControlBounds(m, &third);
        if (c.stacked) {
            // Members are 18 high and spread over the full height, so their tops lie at 10, 51 and
            // 92 and the last one ends at 110, the bottom of the rectangle.
            EXPECT_EQ(first, rect(10, 10, 110, 28));
            EXPECT_EQ(second.top - first.top, 41);  // (100 - 18) / 2
            EXPECT_EQ(third.top - second.top, 41);
        } else {
            // In a row each member has the full height of the part, starts where the one before it
            // ends, and the last must not pass the right edge.
            EXPECT_EQ(first.top, 10);
            EXPECT_EQ(first.bottom, 30);
            EXPECT_EQ(second.left, first.right);
            EXPECT_LE(third.right, 290);
        }
        // Parked, the members go with the group.
        docontroldown(&radio);
        // m still names the third member from above. Hiding the group must hide it as well, though
        // only the group was taken down.
        EXPECT_FALSE(IsControlVisible(m));
        dumpspotcontrol(&radio);
        EXPECT_FALSE(IsValidControlHandle(group));
    }
}

// The player run headless on a segmented control of three segments: the
// segment its value names is drawn as the chosen one (in the theme's
// selection colour), whether the value is the first one the control gets,
// one set after another, or the last segment.
TEST(PlayerControls, ASegmentedControlShowsTheSegmentOfItsValue) {
    testsupport::TempDir dir;
    // Writing a project needs the globals set up in this process; they are released again before
    // the player runs as a process of its own.
    prepareglobals(0, nullptr);
    projectbuilder::part button;
    button.id = 1;
    ASSERT_EQ(projectbuilder::write(dir / "Segments.orig", projectbuilder::onecard({button})), noErr);
    releaseglobals();
    const struct {
        const char* statements;
        int segment;
    } cases[] = {
        {"", 1},
        {"'set the currentValue of card button 1 to 1'", 1},
        {"'set the currentValue of card button 1 to 2' 'set the currentValue of card button 1 to 1'", 1},
        {"'set the currentValue of card button 1 to 2'", 2},
        {"'set the currentValue of card button 1 to 3'", 3},
    };
    // Where the chosen segment lies: the mean column of the pixels in the
    // selection colour (far more blue than red), or -1 when there is none.
    std::vector<int> column;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statements);
        // Each case starts from a fresh copy of the project, so nothing an earlier run may have
        // saved can carry over.
        std::filesystem::copy_file(dir / "Segments.orig", dir / "Segments.vl45",
                                   std::filesystem::copy_options::overwrite_existing);
        // Without this a run that wrote no image would be judged by the picture of the case before
        // it.
        std::filesystem::remove(dir / "shot.png");
        // The exit code is printed after the player's own output, error output included. As the
        // whole output must read "exit 0", a message from the player fails the case just as a bad
        // exit does.
        const std::string command =
            "cd '" + dir.path().string() + "' && ASAN_OPTIONS=detect_leaks=0 timeout -k 10 120 '" +
            testsupport::playerprogram().string() +
            "' --headless --quit --screenshot shot.png Segments.vl45 'set the rect of window 1 to 100,100,500,400' "
            "'set the style of card button 1 to segmented' "
            "'set the segmentData of card button 1 to \"L1\" & return & \"L2\" & return & \"L3\"' "
            "'set the rect of card button 1 to 40,40,300,70' " +
            std::string(c.statements) + " 2>&1; echo \"exit $?\"";
        ASSERT_EQ(testsupport::runcommand(command), "exit 0\n");
        images::PixelBuffer shot;
        ASSERT_EQ(images::readpng(testsupport::readfile(dir / "shot.png"), shot), noErr);
        long sum = 0, count = 0;
        // The window lies at 100,100 and the button at 40,40 to 300,70 within it, so the scan
        // covers columns 140 to 399 and rows 140 to 169 of the image.
        for (int v = 100 + 40; v < 100 + 70; ++v)
            for (int h = 100 + 40; h < 100 + 300; ++h) {
                const UInt32 p = shot.at(h, v);
                // Blue has to exceed red by more than 64, which leaves out greys and faint tints
                // at the edges of the letters.
                if (int(p & 0xFF) > int((p >> 16) & 0xFF) + 64) sum += h, ++count;
            }
        EXPECT_GT(count, 100);
        column.push_back(count ? int(sum / count) : -1);
    }
    // Makes sure that each case delivered a column before they are compared by index below.
    ASSERT_EQ(column.size(), std::size(cases));
    // The three ways to value 1 show the same segment, left of segment 2,
    // which lies left of segment 3.
    EXPECT_EQ(column[1], column[0]);
    EXPECT_EQ(column[2], column[0]);
    // Entry 3 is the run with value 2 and entry 4 the one with value 3, so the chosen segment has
    // to move right as the value grows.
    EXPECT_LT(column[0], column[3]);
    EXPECT_LT(column[3], column[4]);
}

// The player in a window under a virtual X server, clicked by xdotool: a
// popup whose menu closes, an item chosen or not, leaves the card as it was
// around it: its title is drawn once (not again over itself) and nothing of
// it lands at the card's corner.
TEST(PopupsInAWindow, APopupsMenuLeavesTheCardAsItWasAroundThePopup) {
    // The command prints a path only when both tools are there, so empty output means that one is
    // missing.
    if (testsupport::runcommand("command -v xdotool >/dev/null && command -v import").empty())
        GTEST_FAIL() << "xdotool and ImageMagick's import are needed (tools/setup.sh installs them)";
    testsupport::XvfbServer server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb cannot start here";
    testsupport::TempDir dir;
    prepareglobals(0, nullptr);
    std::vector<projectbuilder::part> popups(2);
    // The names serve as titles, since showName is turned on for both parts below.
    for (UInt32 i = 0; i < 2; ++i) popups[i].id = i + 1, popups[i].name = i ? "P3" : "P1";
    ASSERT_EQ(projectbuilder::write(dir / "Popups.vl45", projectbuilder::onecard(popups)), noErr);
    releaseglobals();
    const std::string x = "DISPLAY=" + server.display() + " ";
    int out = -1;
    // The card at 100,100 of the screen: popup 1 from 120 to 320 across and
    // 120 to 140 down, popup 2 from 200 to 220 down.
    const pid_t pid = testsupport::startplayer(
        dir.path(),
        {"--screen", "640x480", "--messages", "Popups.vl45", "set the rect of window 1 to 100,100,500,400",
         "set the style of card button 1 to popupMenu", "set the style of card button 2 to popupMenu",
         "set the showName of card button 1 to true", "set the showName of card button 2 to true",
         "set the popupData of card button 1 to \"Open\" & return & \"Bold<B\" & return & \"Plain\"",
         "set the popupData of card button 2 to \"Alpha;Beta;Gamma\"",
         "set the rect of card button 1 to 20,20,220,40", "set the rect of card button 2 to 20,100,220,120",
         "put \"ready\""},
        &out, {{"DISPLAY", server.display()}, {"VELMORA_HOST", "sdl"}, {"WAYLAND_DISPLAY", ""}, {"SDL_AUDIODRIVER", "dummy"}});
    ASSERT_GT(pid, 0);
    // "ready" is put by the last statement, so once it arrives the earlier ones have run and both
    // popups are set up.
    const bool ready = testsupport::waitforline(out, "ready") == "ready";
    std::string id = ready ? testsupport::runcommand(x + "timeout 30 xdotool search --sync --pid " +
                                                     std::to_string(pid) + " 2>/dev/null | head -1")
                           : std::string();
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    // The window as the X server shows it; empty when it cannot be read.
    auto shot = [&] {
        const std::filesystem::path file = dir / "shot.png";
        std::filesystem::remove(file);
        testsupport::runcommand(x + "import -window " + id + " png:'" + file.string() + "' 2>/dev/null");
        images::PixelBuffer image;
        // An image smaller than the window is refused as well, because the comparisons below read
        // fixed pixel positions up to 640 by 480.
        if (!std::filesystem::exists(file) || images::readpng(testsupport::readfile(file), image) != noErr ||
            image.width < 640 || image.height < 480)
            return images::PixelBuffer{};
        return image;
    };
    // The window once it no longer changes (two seconds at most), having
    // first changed from what it was when given.
    auto settled = [&](const images::PixelBuffer* from) {
        // Two equal shots in a row, a tenth of a second apart, count as settled. With a starting
        // image given, they must also differ from it, or the wait could end before the menu has
        // opened. After 20 rounds the last shot is returned as it is.
        images::PixelBuffer last = shot();
        for (int i = 0; i < 20; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            images::PixelBuffer now = shot();
            // Has to be worked out before now is moved into last.
            const bool same = now.pixels == last.pixels;
            last = std::move(now);
            if (same && (!from || last.pixels != from->pixels)) break;
        }
        return last;
    };
    auto xdotool = [&](const std::string& args) { testsupport::runcommand(x + "xdotool " + args + " 2>/dev/null"); };
    auto at = [&](int h, int v) { return "mousemove --window " + id + " " + std::to_string(h) + " " + std::to_string(v); };
    auto pixels = [](const images::PixelBuffer& image, int left, int top, int right, int bottom) {
        // The top byte of each pixel is masked off, so that only the colours are compared.
        std::vector<UInt32> out;
        for (int v = top; v < bottom; ++v)
            for (int h = left; h < right; ++h) out.push_back(image.at(h, v) & 0xFFFFFF);
        return out;
    };
    images::PixelBuffer before, after;
    if (!id.empty()) {
        // The pointer rests at the same far corner for the first and the last shot, so a
        // difference between them cannot come from where it stands.
        xdotool(at(600, 450));
        before = settled(nullptr);
        // Popup 2's menu, which opens under the popup's left end with its
        // current item over the popup: the second item chosen.
        xdotool(at(300, 210) + " mousedown 1");
        images::PixelBuffer open = settled(&before);
        // The popup reaches from 200 to 220 down with the current item, Alpha, over it, so 228
        // falls on the item below, Beta.
        xdotool(at(150, 228));
        xdotool("mouseup 1");
        images::PixelBuffer chosen = settled(&open);
        // Popup 1's menu: pressed and let go on the popup, then closed by a click away.
        xdotool(at(300, 130) + " mousedown 1");
        open = settled(&chosen);
        xdotool(at(310, 130));
        xdotool("mouseup 1");
        // No starting image is given, because letting go on the popup may leave the open menu
        // looking just as it did.
        open = settled(nullptr);
        xdotool(at(600, 450) + " click 1");
        after = settled(&open);
    }
    ::kill(pid, SIGTERM);
    // The player is ended before the assertions that can leave the test early, so that a failure
    // does not leave it running.
    EXPECT_EQ(testsupport::ending(pid, 30), "exit 0");
    ::close(out);
    ASSERT_TRUE(ready) << "the player did not run its statements";
    ASSERT_FALSE(id.empty()) << "the player's window did not appear";
    ASSERT_FALSE(before.pixels.empty() || after.pixels.empty()) << "the window could not be read";
    // This area ends at row 118, just above popup 1, which starts at 120; anything drawn there
    // came from a menu and not from the part.
    EXPECT_TRUE(pixels(after, 100, 100, 180, 118) == pixels(before, 100, 100, 180, 118)) << "the card's corner changed";
    EXPECT_TRUE(pixels(after, 110, 120, 170, 140) == pixels(before, 110, 120, 170, 140)) << "popup 1's title changed";
    // Popup 2 is expected to differ, as it now shows Beta. This also proves that the clicks
    // arrived, without which the two comparisons above would hold even if nothing had happened.
    EXPECT_FALSE(pixels(after, 180, 200, 320, 220) == pixels(before, 180, 200, 320, 220)) << "popup 2 shows its item";
}

} // namespace
