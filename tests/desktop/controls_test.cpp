// The Control Manager on the headless desktop: the gallery of every kind in
// its states (text dump and golden images in a window and offscreen), hit
// testing over a grid, scripted presses on every part that tracks, ids,
// embedding, properties, data, colour procedures and draw handlers.
#include "tests/desktop/desktoptest.h"

#include "platform/appearance.h"
#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/eventhandlers.h"
#include "platform/icons.h"
#include "platform/lists.h"
#include "platform/memory.h"
#include "platform/menus.h"
#include "platform/resources.h"
#include "platform/screen.h"
#include "platform/quickdraw.h"
#include "tests/support/golden.h"
#include "tests/support/headlessdesktop.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace desktoptest;

namespace {

// What the action procedures were called with, as "part:value" entries.
std::string calls;
// The value is read at the moment of the call, so an entry shows whether tracking had already
// changed it when the action ran. Entries run together with spaces between them, and a test clears
// the string before the part it wants to check.
void record(ControlRef control, ControlPartCode part) {
    if (!calls.empty()) calls += " ";
    calls += std::to_string(part) + ":" + std::to_string(GetControl32BitValue(control));
}

// The scroll bar's own stepping, as an application's action does it.
void stepper(ControlRef control, ControlPartCode part) {
    // The bar does not move its own value for arrows and pages; this does. Stepping past an end is
    // left to SetControl32BitValue, which holds the value within the range, and record runs after
    // it so that the log shows the value that was kept: an up arrow at 30 gives "20:29".
    SInt32 v = GetControl32BitValue(control);
    switch (part) {
        case kControlUpButtonPart: v -= 1; break;
        case kControlDownButtonPart: v += 1; break;
        case kControlPageUpPart: v -= 10; break;
        case kControlPageDownPart: v += 10; break;
        default: break;
    }
    SetControl32BitValue(control, v);
    record(control, part);
}

// Answers the text of a cell of the gallery's data browser. Items are 1 and 2. A cell outside the
// table leaves the text as it was and still answers noErr, while a request to store a value is
// refused.
OSStatus browserdata(ControlRef, UInt32 item, OSType property, std::string* text, Boolean setValue) {
    if (setValue) return errDataBrowserPropertyNotSupported;
    const char* rows[2][3] = {{"Alpha", "1", "40"}, {"Beta", "2", "90"}};
    // The gallery numbers its columns '0001', '0002' and '0003', so the last character minus '1'
    // gives the index: '0003' is column 2, which holds "40" or "90".
    const int column = int(property & 0xFF) - '1';
    if (item >= 1 && item <= 2 && column >= 0 && column < 3) *text = rows[item - 1][column];
    return noErr;
}

// The right and bottom edges of a rectangle lie just past its last pixels, so the lines end one
// short of them to stay inside the pane.
void drawcross(ControlRef control, ControlPartCode) {
    Rect r;
    GetControlBounds(control, &r);
    ForeColor(redColor);
    MoveTo(r.left, r.top), LineTo(SInt16(r.right - 1), SInt16(r.bottom - 1));
    MoveTo(SInt16(r.right - 1), r.top), LineTo(r.left, SInt16(r.bottom - 1));
}

// A custom definition: a box whose left half is part 1 and right half part 2.
intptr_t halves(SInt16, ControlRef control, SInt16 message, intptr_t param) {
    Rect r;
    GetControlBounds(control, &r);
    switch (message) {
        case drawCntl: {
            RGBColor c{0x2222, 0x8888, 0x2222};
            RGBForeColor(&c);
            FrameRect(&r);
            // When drawing, the parameter names the part to redraw. Parts 1 and 2 fill their half
            // over the frame; any other value leaves the frame alone.
            if (param == 1 || param == 2) {
                Rect half = r;
                if (param == 1) half.right = SInt16((r.left + r.right) / 2); else half.left = SInt16((r.left + r.right) / 2);
                PaintRect(&half);
            }
            return 0;
        }
        case testCntl: {
            // The point comes packed in the parameter, vertical in the upper 16 bits and
            // horizontal in the lower. The casts to SInt16 bring back the sign of negative
            // coordinates.
            Point p{SInt16(param >> 16), SInt16(param & 0xFFFF)};
            if (!PtInRect(p, &r)) return 0;
            return p.h < (r.left + r.right) / 2 ? 1 : 2;
        }
        default: return 0;
    }
}

// Gives each test an empty set of controls, a document window that is the current port, and menu
// 200 with three items. The control state is process-wide, so it is reset on both sides: before,
// so that nothing is inherited, and after, before the desktop itself goes down.
class Controls : public Desktop {
protected:
    void SetUp() override {
        Desktop::SetUp();
        velcontrols::reset();
        w = window(kDocumentWindowClass, kWindowStandardDocumentAttributes, rect(20, 60, 580, 520), "Controls");
        SetPortWindowPort(w);
        sizes = NewMenu(200, PString("Sizes"));
        AppendMenu(sizes, PString("Small;Medium;Large"));
        // Inserted as a hierarchical menu, it can be found by its id 200, as the popup and bevel
        // buttons do, without taking a place in the menu bar.
        InsertMenu(sizes, hierMenu);
        calls.clear();
    }
    void TearDown() override {
        velcontrols::reset();
        Desktop::TearDown();
    }

    // Every kind in its states.
    void gallery() {
        // The layout here is shared: the text dump, the golden image, the hit-test grid, the
        // tracking table and the popup test all depend on these rectangles, values and the order
        // of creation. A control moved or added here changes the expectations in each of them.
        ControlRef c = 0;
        // Made first, so that the controls below it land in the root as they are created. Later
        // calls to EmbedControl then move some of them deeper.
        EXPECT_EQ(CreateRootControl(w, &root), noErr);
        // The assignment in the argument yields the member r itself, whose address can be passed
        // on; a temporary from rect() has none. The rectangle is overwritten by the next call, so
        // it cannot be used to find an earlier control.
        EXPECT_EQ(CreatePushButtonControl(w, &(r = rect(10, 10, 90, 30)), "OK", &c), noErr);
        Boolean yes = true;
        SetControlData(c, 0, kControlPushButtonDefaultTag, sizeof yes, &yes);
        EXPECT_EQ(CreatePushButtonControl(w, &(r = rect(100, 10, 180, 30)), "Cancel", &c), noErr);
        EXPECT_EQ(CreatePushButtonControl(w, &(r = rect(190, 10, 270, 30)), "Pressed", &c), noErr);
        // A highlighted part stands for a button held down, without any mouse involved.
        HiliteControl(c, kControlButtonPart);
        EXPECT_EQ(CreatePushButtonControl(w, &(r = rect(280, 10, 360, 30)), "Inactive", &c), noErr);
        DeactivateControl(c);
        EXPECT_EQ(CreatePushButtonControl(w, &(r = rect(370, 10, 450, 30)), "Disabled", &c), noErr);
        DisableControl(c);
        EXPECT_EQ(CreatePushButtonControl(w, &(r = rect(460, 12, 540, 29)), "Small", &c), noErr);
        ControlSize small = kControlSizeSmall;
        SetControlData(c, 0, kControlSizeTag, sizeof small, &small);

        EXPECT_EQ(CreateCheckBoxControl(w, &(r = rect(10, 40, 90, 58)), "Off", 0, true, &c), noErr);
        EXPECT_EQ(CreateCheckBoxControl(w, &(r = rect(100, 40, 180, 58)), "On", 1, true, &c), noErr);
        // Two is the mixed state, which is why the check boxes made here have a range of 0 to 2.
        EXPECT_EQ(CreateCheckBoxControl(w, &(r = rect(190, 40, 270, 58)), "Mixed", 2, true, &c), noErr);
        EXPECT_EQ(CreateRadioButtonControl(w, &(r = rect(280, 40, 360, 58)), "Radio", 0, true, &c), noErr);
        EXPECT_EQ(CreateRadioButtonControl(w, &(r = rect(370, 40, 450, 58)), "Chosen", 1, true, &c), noErr);
        EXPECT_EQ(CreateCheckBoxControl(w, &(r = rect(460, 40, 540, 58)), "Dim", 1, true, &c), noErr);
        DeactivateControl(c);

        EXPECT_EQ(CreateBevelButtonControl(w, &(r = rect(10, 66, 90, 90)), "Bevel", kControlBevelButtonNormalBevel,
                                 kControlBehaviorPushbutton, nullptr, 0, 0, 0, &c), noErr);
        EXPECT_EQ(CreateBevelButtonControl(w, &(r = rect(100, 66, 180, 90)), "Sticky", kControlBevelButtonLargeBevel,
                                 kControlBehaviorSticky, nullptr, 0, 0, 0, &c), noErr);
        // A sticky bevel with value 1 is drawn as held down. The tracking table later presses it
        // and expects it to stay so.
        SetControl32BitValue(c, 1);
        ControlButtonContentInfo icon{kControlContentIconRef, 0, 1};
        // The menu id turns a press on this bevel into a menu choice, so hit testing answers the
        // menu part for it and not the button part.
        EXPECT_EQ(CreateBevelButtonControl(w, &(r = rect(190, 66, 270, 90)), "Menu", kControlBevelButtonSmallBevel,
                                 kControlBehaviorPushbutton, &icon, 200, 0, 0, &c), noErr);
        UInt16 rounded = kControlRoundedBevelButton;
        SetControlData(c, 0, kControlBevelButtonKindTag, sizeof rounded, &rounded);
        SInt16 place = kControlBevelButtonPlaceToRightOfGraphic;
        SetControlData(c, 0, kControlBevelButtonTextPlaceTag, sizeof place, &place);
        EXPECT_EQ(CreatePopupButtonControl(w, &(r = rect(280, 66, 400, 86)), "Size:", 200, false, -1, 0, 0, &c), noErr);
        SetControl32BitValue(c, 2);
        // With no menu the popup still gets the range 1 to 1.
        EXPECT_EQ(CreatePopupButtonControl(w, &(r = rect(410, 66, 540, 86)), "", kControlPopupButtonNoMenuID, false, -1, 0, 0, &c), noErr);

        // The view size of 20 against a range of 100 sets the length of the thumb: 20 / 120 of the
        // track. The second bar is the same but inactive, and so answers no part when hit.
        EXPECT_EQ(CreateScrollBarControl(w, &(r = rect(10, 100, 200, 116)), 30, 0, 100, 20, true, nullptr, &c), noErr);
        EXPECT_EQ(CreateScrollBarControl(w, &(r = rect(210, 100, 400, 116)), 30, 0, 100, 20, true, nullptr, &c), noErr);
        DeactivateControl(c);
        EXPECT_EQ(CreateSliderControl(w, &(r = rect(410, 96, 540, 116)), 50, 0, 100, kControlSliderPointsDownOrRight, 5, true,
                            nullptr, &c), noErr);

        ControlTabInfoRec tabs[3] = {};
        for (int i = 0; i < 3; ++i) {
            const char* names[] = {"One", "Two", "Three"};
            // The names are Pascal strings: a length byte, then the characters with no terminator.
            // "Three" stores 5 followed by its five letters.
            tabs[i].name[0] = UInt8(std::strlen(names[i]));
            std::memcpy(tabs[i].name + 1, names[i], tabs[i].name[0]);
        }
        EXPECT_EQ(CreateTabsControl(w, &(r = rect(10, 124, 270, 220)), kControlSizeNormal, 0, 3, tabs, &c), noErr);
        SetControl32BitValue(c, 2);
        Boolean no = false;
        // The part number picks the tab. The dump marks the disabled third tab with a closing "-",
        // and a press on it chooses nothing.
        SetControlData(c, 3, kControlTabEnabledFlagTag, sizeof no, &no);
        ControlRef inside = 0;
        EXPECT_EQ(CreateCheckBoxControl(w, &(r = rect(30, 160, 150, 178)), "In a tab", 1, true, &inside), noErr);
        // Created in the window first and embedded afterwards, so it leaves the root's children
        // and appears one level deeper in the dump.
        EmbedControl(inside, c);
        EXPECT_EQ(CreateGroupBoxControl(w, &(r = rect(280, 124, 400, 220)), "Group", true, &c), noErr);
        EXPECT_EQ(CreateCheckGroupBoxControl(w, &(r = rect(410, 124, 540, 220)), "Checked", 1, false, true, &c), noErr);

        EXPECT_EQ(CreateProgressBarControl(w, &(r = rect(10, 230, 150, 244)), 40, 0, 100, false, &c), noErr);
        EXPECT_EQ(CreateProgressBarControl(w, &(r = rect(160, 230, 300, 244)), 0, 0, 100, true, &c), noErr);
        EXPECT_EQ(CreateRelevanceBarControl(w, &(r = rect(310, 232, 400, 244)), 70, 0, 100, &c), noErr);
        EXPECT_EQ(CreateLittleArrowsControl(w, &(r = rect(410, 226, 423, 248)), 5, 0, 10, 1, &c), noErr);
        EXPECT_EQ(CreateChasingArrowsControl(w, &(r = rect(430, 226, 446, 242)), &c), noErr);
        EXPECT_EQ(CreateDisclosureTriangleControl(w, &(r = rect(460, 228, 540, 244)), kControlDisclosureTrianglePointDefault,
                                        "More", 0, true, true, &c), noErr);

        EXPECT_EQ(CreateDisclosureTriangleControl(w, &(r = rect(10, 256, 22, 268)), 0, "", 1, false, true, &c), noErr);
        EXPECT_EQ(CreateDisclosureButtonControl(w, &(r = rect(30, 252, 51, 272)), 0, true, &c), noErr);
        EXPECT_EQ(CreateImageWellControl(w, &(r = rect(60, 252, 110, 302)), nullptr, &c), noErr);
        EXPECT_EQ(CreatePlacardControl(w, &(r = rect(120, 256, 200, 276)), &c), noErr);
        EXPECT_EQ(CreateWindowHeaderControl(w, &(r = rect(210, 256, 330, 276)), false, &c), noErr);
        EXPECT_EQ(CreateWindowHeaderControl(w, &(r = rect(340, 256, 460, 276)), true, &c), noErr);
        EXPECT_EQ(CreateSeparatorControl(w, &(r = rect(470, 266, 530, 268)), &c), noErr);
        EXPECT_EQ(CreatePopupArrowControl(w, &(r = rect(536, 256, 550, 270)), kControlPopupArrowOrientationSouth,
                                kControlSizeNormal, &c), noErr);

        EXPECT_EQ(CreateSegmentedViewControl(w, &(r = rect(10, 310, 200, 332)), 3, &c), noErr);
        HISegmentedViewSetSegmentLabel(c, 1, "Left");
        HISegmentedViewSetSegmentLabel(c, 2, "Middle");
        HISegmentedViewSetSegmentLabel(c, 3, "Right");
        // The last segment is disabled, so the hit-test row across the segments ends in zeros.
        HISegmentedViewSetSegmentEnabled(c, 3, false);
        SetControl32BitValue(c, 2);
        EXPECT_EQ(CreateEditTextControl(w, &(r = rect(210, 312, 330, 328)), "Text", false, nullptr, &c), noErr);
        // The focus is part of what is drawn and dumped: this field shows "focus" with its caret
        // after the fourth character.
        SetKeyboardFocus(w, c, kControlEditTextPart);
        EXPECT_EQ(CreateStaticTextControl(w, &(r = rect(340, 306, 540, 340)), "Static text that wraps onto a second line.",
                                nullptr, &c), noErr);

        EXPECT_EQ(CreateDataBrowserControl(w, &(r = rect(10, 340, 300, 396)), kDataBrowserListView, &c), noErr);
        const OSType types[] = {kDataBrowserTextType, kDataBrowserCheckboxType, kDataBrowserProgressBarType};
        const char* titles[] = {"Name", "Done", "Progress"};
        for (int i = 0; i < 3; ++i) {
            DataBrowserListViewColumnDesc col{FOUR_CHAR_CODE("0001") + OSType(i), types[i], 0x70001, 20, 100,
                                              titles[i], 0, kControlFontViewSystemFont, -2};
            // Position 99 lies beyond the columns there are, so each column goes to the end and
            // they keep the order Name, Done, Progress.
            AddDataBrowserListViewColumn(c, &col, 99);
        }
        DataBrowserCallbacks callbacks;
        callbacks.itemData = browserdata;
        // The callbacks are in place before the items are added, so the browser can ask for their
        // texts from the moment it knows them.
        SetDataBrowserCallbacks(c, &callbacks);
        const UInt32 items[] = {1, 2};
        AddDataBrowserItems(c, 0, 2, items, 0);
        EXPECT_EQ(CreateRoundButtonControl(w, &(r = rect(310, 350, 340, 380)), kControlSizeNormal, nullptr, &c), noErr);
        ControlRef group = 0, a = 0, b = 0;
        EXPECT_EQ(CreateRadioGroupControl(w, &(r = rect(350, 345, 460, 395)), &group), noErr);
        EXPECT_EQ(CreateRadioButtonControl(w, &(r = rect(350, 348, 460, 366)), "First", 0, true, &a), noErr);
        EXPECT_EQ(CreateRadioButtonControl(w, &(r = rect(350, 372, 460, 390)), "Second", 0, true, &b), noErr);
        EmbedControl(a, group);
        EmbedControl(b, group);
        // The maximum is raised before the value is set, because a value is held within the range
        // of the moment. Value 2 then means the second member, and the dump shows that radio
        // turned on though neither was set directly.
        SetControl32BitMaximum(group, 2);
        SetControl32BitValue(group, 2);
        EXPECT_EQ(CreateUserPaneControl(w, &(r = rect(470, 345, 500, 375)), 0, &c), noErr);
        ControlUserPaneDrawProcPtr draw = drawcross;
        // Data passed by tag is copied from an address, so a procedure pointer is handed over
        // through a variable that holds it, with the size of the pointer.
        SetControlData(c, 0, kControlUserPaneDrawProcTag, sizeof draw, &draw);
        EXPECT_EQ(CreateCustomControl(w, &(r = rect(505, 345, 545, 375)), halves, 0, &c), noErr);

        // List boxes: one active with a row selected, one inactive.
        for (int i = 0; i < 2; ++i) {
            // The second box lies 280 to the right of the first, from 290 to 550.
            EXPECT_EQ(CreateListBoxControl(w, &(r = rect(10 + 280 * i, 404, 270 + 280 * i, 452)), false, 0, 1, false, true, 0,
                                 0, false, nullptr, &c), noErr);
            ListHandle list = 0;
            // The list belongs to the control; its handle is asked for so that rows can be filled
            // through the List Manager. Rows are added before their cells are set, since a cell
            // must exist to take a text.
            GetControlData(c, 0, kControlListBoxListHandleTag, sizeof list, &list, nullptr);
            const char* rows[] = {"First row", "Second row", "Third row", "Fourth row"};
            LAddRow(4, 0, list);
            for (SInt32 row = 0; row < 4; ++row) LSetCell(rows[row], SInt16(std::strlen(rows[row])), Cell{row, 0}, list);
            // Cells count from 0 and the dump from 1, so the selected cell 1 shows as "sel=2".
            if (i == 0) LSetSelect(true, Cell{1, 0}, list);
            else DeactivateControl(c);
        }
    }

    WindowRef w = 0;
    MenuRef sizes = 0;
    // Also serves as a spare reference in tests that make no root control.
    ControlRef root = 0;
    Rect r{};
};

// Presses the mouse at a point of the window (local), moves through the
// points given, lets go, and tracks what FindControl finds there.
struct Press {
    ControlRef control = 0;
    // Kept apart from the result: the first is the part under the mouse when pressed, the second
    // the part answered when tracking ended. Both stay 0 when the press met no control.
    ControlPartCode found = 0;
    ControlPartCode result = 0;
};

// The whole gesture is given to the host first and played afterwards, because TrackControl does
// not return until the button is up and so leaves the test no chance to move the mouse. Points are
// local to the window's content and are converted for the host.
Press press(velhost::HeadlessHost& host, WindowRef w, Point at, std::vector<Point> moves, ControlActionProcPtr action,
            int holds = 0) {
    host.down(testsupport::contentpoint(w, at));
    // Each hold is one more step with the button down and the mouse still. An arrow that repeats
    // therefore acts once for the press and once for each hold.
    for (int i = 0; i < holds; ++i) host.wait(1);
    for (Point m : moves) host.move(testsupport::contentpoint(w, m));
    host.up();
    Press out;
    testsupport::runclicks(host, w, [&](Point local, const EventRecord&) {
        out.control = FindControlUnderMouse(local, w, &out.found);
        // Tracking needs a part to start from, so a press on an inactive control or on empty
        // ground leaves the result 0.
        if (out.found) out.result = TrackControl(out.control, local, action);
    });
    return out;
}

} // namespace

// Compares the structure of the gallery with a full listing. A line gives the kind, title, bounds,
// value and range, then the state that differs from the usual; the indentation shows which control
// holds which. The bars inside the list boxes run from 0 to 1, as four rows with three in view
// leave one row to scroll.
TEST_F(Controls, TheGalleryAsText) {
    gallery();
    const std::string expected = R"(root "" [-32767,-32767,32767,32767] v=0 [0..0]
  push "OK" [10,10,90,30] v=0 [0..1] default anim
  push "Cancel" [100,10,180,30] v=0 [0..1]
  push "Pressed" [190,10,270,30] v=0 [0..1] hilite=10
  push "Inactive" [280,10,360,30] v=0 [0..1] inactive
  push "Disabled" [370,10,450,30] v=0 [0..1] disabled
  push "Small" [460,12,540,29] v=0 [0..1] size=1
  checkbox "Off" [10,40,90,58] v=0 [0..2]
  checkbox "On" [100,40,180,58] v=1 [0..2]
  checkbox "Mixed" [190,40,270,58] v=2 [0..2]
  radio "Radio" [280,40,360,58] v=0 [0..2]
  radio "Chosen" [370,40,450,58] v=1 [0..2]
  checkbox "Dim" [460,40,540,58] v=1 [0..2] inactive
  bevel "Bevel" [10,66,90,90] v=0 [0..2]
  bevel "Sticky" [100,66,180,90] v=1 [0..2]
  bevel "Menu" [190,66,270,90] v=0 [0..2] menu=200
  popup "Size:" [280,66,400,86] v=2 [1..3] menu=200
  popup "" [410,66,540,86] v=1 [1..1]
  scrollbar "" [10,100,200,116] v=30 [0..100] view=20
  scrollbar "" [210,100,400,116] v=30 [0..100] view=20 inactive
  slider "" [410,96,540,116] v=50 [0..100]
  tabs "" [10,124,270,220] v=2 [1..3] tab1="One" tab2="Two" tab3="Three"-
    checkbox "In a tab" [30,160,150,178] v=1 [0..2]
  groupbox "Group" [280,124,400,220] v=0 [0..0]
  checkgroupbox "Checked" [410,124,540,220] v=1 [0..2]
  progress "" [10,230,150,244] v=40 [0..100]
  progress "" [160,230,300,244] v=0 [0..100]
  relevance "" [310,232,400,244] v=70 [0..100]
  littlearrows "" [410,226,423,248] v=5 [0..10]
  chasingarrows "" [430,226,446,242] v=0 [0..0] anim
  triangle "More" [460,228,540,244] v=0 [0..1]
  triangle "" [10,256,22,268] v=1 [0..1]
  disclosure "" [30,252,51,272] v=0 [0..1]
  imagewell "" [60,252,110,302] v=0 [0..0]
  placard "" [120,256,200,276] v=0 [0..0]
  windowheader "" [210,256,330,276] v=0 [0..0]
  listheader "" [340,256,460,276] v=0 [0..0]
  separator "" [470,266,530,268] v=0 [0..0]
  popuparrow "" [536,256,550,270] v=0 [0..0]
  segmented "" [10,310,200,332] v=2 [1..3] seg1="Left":0 seg2="Middle":1 seg3="Right":0-
  edittext "" [210,312,330,328] v=0 [0..0] text="Text" 4-4 focus
  statictext "" [340,306,540,340] v=0 [0..0]
  databrowser "" [10,340,300,396] v=0 [0..0] col="Name":text col="Done":chbx col="Progress":prog
  round "" [310,350,340,380] v=0 [0..1]
  radiogroup "" [350,345,460,395] v=2 [0..2]
    radio "First" [350,348,460,366] v=0 [0..2]
    radio "Second" [350,372,460,390] v=1 [0..2]
  userpane "" [470,345,500,375] v=0 [0..0]
  custom "" [505,345,545,375] v=0 [0..0]
  listbox "" [10,404,270,452] v=0 [0..0] cells=4x1 sel=2
    scrollbar "" [255,404,270,452] v=0 [0..1] view=3
  listbox "" [290,404,550,452] v=0 [0..0] inactive cells=4x1
    scrollbar "" [535,404,550,452] v=0 [0..1] view=3 inactive
)";
    EXPECT_EQ(velcontrols::dump(w), expected);
}

// Draws the gallery twice and holds both results to the same golden image with the same tolerance,
// so a difference between window and offscreen drawing fails as well.
TEST_F(Controls, TheGalleryInAWindowAndOffscreen) {
    gallery();
    Rect port;
    GetPortBounds(GetWindowPort(w), &port);
    // In the window's own port.
    SetPortWindowPort(w);
    // Clears what earlier updates of the window have left, so that the capture holds this one
    // drawing.
    EraseRect(&port);
    DrawControls(w);
    images::PixelBuffer inwindow = testsupport::capture(GetWindowPort(w));
    EXPECT_TRUE(testsupport::matchesgolden("desktop/controls-gallery", inwindow, {.channel = 8, .differingfraction = 0.002}));
    // Into an offscreen world of the same size: the same pixels.
    GWorldPtr world = nullptr;
    // Stops the test on failure, since the lines below draw into the world.
    ASSERT_EQ(NewGWorld(&world, 32, &port, 0, 0, 0), noErr);
    {
        // The current port and device are shared by all drawing, so they are saved here and put
        // back before the world is captured and disposed of.
        CGrafPtr savedport;
        GDHandle saveddevice;
        GetGWorld(&savedport, &saveddevice);
        SetGWorld(world, nullptr);
        EraseRect(&port);
        DrawControls(w);
        SetGWorld(savedport, saveddevice);
    }
    images::PixelBuffer offscreen = testsupport::capture(world);
    EXPECT_TRUE(testsupport::matchesgolden("desktop/controls-gallery", offscreen, {.channel = 8, .differingfraction = 0.002}));
    DisposeGWorld(world);
}

// Checks the geometry of the parts without any tracking: first rows of samples across the controls
// with movable or repeated parts, then single points on the other kinds.
TEST_F(Controls, TestControlOverAGrid) {
    gallery();
    // Part codes every 8 pixels along the first scroll bar (10..200 at v 108),
    // across the slider (v 106), the tabs' row (v 130) and the segments (v 320).
    auto row = [&](int from, int to, int v) {
        std::string out;
        // From 10 to 199 this gives 24 samples. The first two, at 10 and 18, fall on the left
        // arrow, five from 26 to 58 on the track before the thumb, four from 66 to 90 on the
        // thumb, eleven on the track after it and two on the right arrow.
        for (int h = from; h < to; h += 8) {
            ControlRef c = 0;
            ControlPartCode part = FindControl(pt(h, v), w, &c);
            out += (out.empty() ? "" : " ") + std::to_string(part);
        }
        return out;
    };
    // Arrows 10-25 and 184-199; the track 26-183 (158) holds a thumb of 158 × 20 / 120 = 26 that travels
    // 132, so value 30 puts it at 26 + 39 = 65..90.
    EXPECT_EQ(row(10, 200, 108), "20 20 22 22 22 22 22 129 129 129 129 23 23 23 23 23 23 23 23 23 23 23 21 21");
    EXPECT_EQ(row(210, 400, 108), "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");  // inactive
    // The slider's thumb (11 wide) travels 119: value 50 puts it at 469..479.
    EXPECT_EQ(row(410, 540, 106), "22 22 22 22 22 22 22 22 129 23 23 23 23 23 23 23 23");
    // The tabs "One" 39 wide at 70..108, "Two" 39 at 109..147, "Three" at 148..198 (titles of the test font).
    EXPECT_EQ(row(10, 270, 130), "0 0 0 0 0 0 0 1 1 1 1 1 1 2 2 2 2 2 2 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
    // Three segments share 190 pixels, about 63 each. The samples at 10 to 66 hit the first, 74 to
    // 130 the second, and those from 138 on the disabled third, which answers 0.
    EXPECT_EQ(row(10, 200, 320), "1 1 1 1 1 1 1 1 2 2 2 2 2 2 2 2 0 0 0 0 0 0 0 0");
    // Single points: every kind's part.
    struct Case { int h, v; ControlPartCode part; };
    // A zero does not always mean empty ground: the point may lie on an inactive control, in the
    // body of a tabs control or group box, or on a user pane, none of which has a part there. The
    // custom control spans 505 to 545, so its halves meet at 525, and 510 and 540 fall on either
    // side.
    const Case cases[] = {
        {50, 20, kControlButtonPart},     {140, 20, kControlButtonPart},   {300, 20, kControlNoPart},  // inactive
        {400, 20, kControlNoPart},        {50, 50, kControlCheckBoxPart},  {300, 50, kControlCheckBoxPart},
        {500, 50, kControlNoPart},        {50, 78, kControlButtonPart},    {230, 78, kControlMenuPart},
        {300, 76, kControlMenuPart},      {416, 230, kControlUpButtonPart}, {416, 244, kControlDownButtonPart},
        {470, 236, kControlTrianglePart}, {40, 262, kControlButtonPart},   {80, 280, kControlImageWellPart},
        {150, 266, kControlNoPart},       {60, 170, kControlCheckBoxPart}, {100, 200, kControlNoPart},
        {420, 130, kControlCheckBoxPart}, {420, 200, kControlNoPart},      {250, 320, kControlEditTextPart},
        {100, 360, kControlLabelPart},    {320, 360, kControlButtonPart},  {400, 380, kControlCheckBoxPart},
        {480, 360, kControlNoPart},       {510, 360, 1},                   {540, 360, 2},
        {5, 5, kControlNoPart},
    };
    for (const Case& c : cases) {
        ControlRef found = 0;
        EXPECT_EQ(FindControl(pt(c.h, c.v), w, &found), c.part) << c.h << "," << c.v;
    }
}

// Runs presses one after another on a single gallery. The controls keep their values from case to
// case, so the order of the table matters: the first scroll bar goes from 30 to 29, 32, 42, 32 and
// finally 100.
TEST_F(Controls, TrackingTables) {
    gallery();
    struct Case {
        const char* what;
        Point at;
        std::vector<Point> moves;
        // Steps the button is held still before any move. Two on the down arrow give three calls,
        // which take the value from 29 to 32.
        int holds;
        ControlActionProcPtr action;
        // The part answered at release. It is 0 when the mouse was let go off the part, even where
        // the action had already changed the value: "page up, then off the part" answers 0 and
        // still leaves 32.
        ControlPartCode result;
        // Checks the sequence of action calls, not just the outcome. The little arrow shows why:
        // it starts at 5 with seven calls, reaches 10 at the fifth, and the action is still called
        // at the end of the range. For the thumb, value 32 sits 42 into the travel of 132; a move
        // of 20 makes it 62, which is 47. The slider's 40 sits 47 into 119, and 20 more gives 67,
        // which is 56.
        const char* calls;
        SInt32 value;  // of the control pressed afterwards
    };
    const Case cases[] = {
        // Scroll bar arrows and pages repeat once per step while held over the part; the action steps.
        // Scroll bar arrows and pages repeat once per step of input while held over the part (the press,
        // each step held, each move); the action steps the value.
        {"up arrow", pt(15, 108), {}, 0, stepper, 20, "20:29", 29},
        {"down arrow held", pt(195, 108), {}, 2, stepper, 21, "21:30 21:31 21:32", 32},
        {"page down", pt(150, 108), {}, 0, stepper, 23, "23:42", 42},
        {"page up, then off the part", pt(30, 108), {pt(30, 140)}, 0, stepper, 0, "22:32", 32},
        // The live thumb (travel 132 for 100): the value and the action follow each move.
        {"thumb", pt(80, 108), {pt(100, 108), pt(120, 108), pt(400, 108)}, 0, record, 129, "129:47 129:62 129:100", 100},
        // Slider pages step a tenth; its thumb (travel 119) follows.
        {"slider page", pt(420, 106), {}, 0, record, 22, "22:40", 40},
        {"slider thumb", pt(462, 106), {pt(482, 106)}, 0, record, 129, "129:56", 56},
        // Little arrows step by their increment and stop at the range's ends.
        {"little up", pt(416, 230), {}, 6, record, 20, "20:6 20:7 20:8 20:9 20:10 20:10 20:10", 10},
        {"little down", pt(416, 244), {}, 0, record, 21, "21:9", 9},
        // Tabs and segments choose on release; a disabled one never answers.
        {"tab one", pt(80, 130), {}, 0, nullptr, 1, "", 1},
        {"tab two, let go outside", pt(120, 130), {pt(120, 200)}, 0, nullptr, 0, "", 1},
        {"disabled tab", pt(170, 130), {}, 0, nullptr, 0, "", 1},
        {"segment", pt(20, 320), {}, 0, nullptr, 1, "", 1},
        {"disabled segment", pt(190, 320), {}, 0, nullptr, 0, "", 1},
        // The mixed check box becomes checked, then unchecked.
        {"mixed", pt(200, 50), {}, 0, nullptr, 11, "", 1},
        {"mixed again", pt(200, 50), {}, 0, nullptr, 11, "", 0},
        // A radio in a group turns its group to it.
        {"radio in group", pt(360, 357), {}, 0, nullptr, 11, "", 1},
        // A sticky bevel stays down; a push button changes nothing but answers its part.
        {"sticky", pt(140, 78), {}, 0, nullptr, 10, "", 1},
        {"push", pt(140, 20), {}, 0, record, 10, "10:0", 0},
        // The hand lets go where it moved to one look later.
        {"push, then off", pt(140, 20), {pt(140, 60)}, 0, record, 0, "10:0 0:0 0:0", 0},
        {"triangle", pt(470, 236), {}, 0, nullptr, 4, "", 1},
        {"custom half", pt(510, 360), {}, 0, nullptr, 1, "", 0},
    };
    for (const Case& c : cases) {
        // The log is shared, so it is emptied before each press, while the control values are left
        // to carry over.
        calls.clear();
        SCOPED_TRACE(c.what);
        Press got = press(*host, w, c.at, c.moves, c.action, c.holds);
        EXPECT_EQ(got.result, c.result) << c.what;
        EXPECT_EQ(calls, c.calls) << c.what;
        // Reads the control that was pressed, found by the press itself. A press that meets none
        // would read the value of a null reference.
        EXPECT_EQ(GetControl32BitValue(got.control), c.value) << c.what;
    }
    // The radio group's value follows its first member.
    ControlRef group = 0;
    UInt16 count = 0;
    // Indices start at 1, so the count is also the index of the last child. The two radios are
    // embedded in the group and do not count among the root's children, which makes the group the
    // fifth from the end.
    CountSubControls(root, &count);
    GetIndexedSubControl(root, UInt16(count - 4), &group);  // before the pane, the definition and the two list boxes
    EXPECT_EQ(GetControl32BitValue(group), 1);
}

// While the mouse is held on a push button the screen shows it pressed, and
// again plain once it is let go: what the host was given, read without
// bringing the screen up to date first.
TEST_F(Controls, APressShowsOnTheScreenWhileHeld) {
    // Reads the screen in the middle of a press. The steps are queued first and the reading is one
    // of them, so it runs while TrackControl still holds the button.
    ControlRef button = 0;
    Rect bounds = rect(40, 40, 160, 64);
    EXPECT_EQ(CreatePushButtonControl(w, &bounds, "Press me", &button), noErr);
    ShowControl(button);
    DrawControls(w);
    const Point centre = testsupport::contentpoint(w, pt(100, 52));
    // A point of the button above and left of the mouse, clear of the cursor.
    const Point look = testsupport::contentpoint(w, pt(50, 46));
    // Reads the host's pixels as they stand, one row of the screen width after another, and drops
    // the top byte, which is not colour. Using screenpixel here instead would bring the screen up
    // to date and hide a press that was never shown.
    auto seen = [&] { return velscreen::pixels()[std::size_t(look.v) * velscreen::width() + look.h] & 0xFFFFFF; };
    const UInt32 plain = screenpixel(look.h, look.v);
    // Starts out equal to the plain colour, so the test fails if the reading step never runs.
    UInt32 held = plain;
    host->down(centre);
    host->wait(2);
    host->call([&] { held = seen(); });
    host->up();
    testsupport::runclicks(*host, w, [&](Point local, const EventRecord&) {
        ControlPartCode part = 0;
        if (ControlRef c = FindControlUnderMouse(local, w, &part)) TrackControl(c, local, nullptr);
    });
    EXPECT_NE(held, plain);
    EXPECT_EQ(screenpixel(look.h, look.v), plain);
}

namespace {
ControlPartCode hitpart = 0;
// Stores the part the event carries. The variable is set to 0 before the presses, so a value left
// at 0 means that no hit event arrived.
OSStatus onhit(EventHandlerCallRef, EventRef event, void*) {
    EXPECT_EQ(GetEventParameter(event, kEventParamControlPart, typeControlPartCode, nullptr, sizeof hitpart, nullptr, &hitpart), noErr);
    return noErr;
}
} // namespace

TEST_F(Controls, APressReleasedOnAControlSendsItsHitEvent) {
    ControlRef ok = 0;
    EXPECT_EQ(CreatePushButtonControl(w, &(r = rect(20, 20, 100, 40)), "OK", &ok), noErr);
    const EventTypeSpec hit{kEventClassControl, kEventControlHit};
    ASSERT_EQ(InstallControlEventHandler(ok, onhit, 1, &hit, nullptr, nullptr), noErr);
    hitpart = 0;
    // The button ends at 40, so a release at 70 is well below it. Tracking ends with no part, and
    // the event must not be sent.
    press(*host, w, pt(30, 30), {pt(30, 70)}, nullptr);  // let go outside: no hit
    EXPECT_EQ(hitpart, 0);
    press(*host, w, pt(30, 30), {}, nullptr);
    EXPECT_EQ(hitpart, kControlButtonPart);
}

// Draws the same controls straight into one world and through a recorded picture into another.
// This holds the controls to drawing operations that a picture can record and play back.
TEST_F(Controls, DrawnIntoARecordedPictureTheyLookTheSame) {
    ControlRef c = 0;
    EXPECT_EQ(CreatePushButtonControl(w, &(r = rect(10, 10, 90, 30)), "OK", &c), noErr);
    EXPECT_EQ(CreateCheckBoxControl(w, &(r = rect(10, 40, 90, 58)), "Check", 1, true, &c), noErr);
    EXPECT_EQ(CreateScrollBarControl(w, &(r = rect(10, 70, 150, 86)), 30, 0, 100, 20, true, nullptr, &c), noErr);
    EXPECT_EQ(CreateProgressBarControl(w, &(r = rect(10, 96, 150, 110)), 60, 0, 100, false, &c), noErr);
    Rect frame = rect(0, 0, 160, 120);
    GWorldPtr direct = nullptr, played = nullptr;
    ASSERT_EQ(NewGWorld(&direct, 32, &frame, 0, 0, 0), noErr);
    ASSERT_EQ(NewGWorld(&played, 32, &frame, 0, 0, 0), noErr);
    CGrafPtr savedport;
    GDHandle saveddevice;
    GetGWorld(&savedport, &saveddevice);
    SetGWorld(direct, nullptr);
    EraseRect(&frame);
    DrawControls(w);
    // The direct image is already finished here. While a picture is open, drawing goes into the
    // recording, so the second DrawControls supplies the picture and does not touch the pixels to
    // compare.
    PicHandle picture = OpenPicture(&frame);
    DrawControls(w);
    ClosePicture();
    SetGWorld(played, nullptr);
    EraseRect(&frame);
    DrawPicture(picture, &frame);
    // Put back before the worlds are disposed of, since the current port must not be one of them
    // by then.
    SetGWorld(savedport, saveddevice);
    KillPicture(picture);
    images::PixelBuffer a = testsupport::capture(direct), b = testsupport::capture(played);
    int differ = 0;
    // Compares the colour bytes and ignores the top one. Fewer than one pixel in a hundred may
    // differ: the frame of 160 by 120 has 19200 pixels, so the limit is 192.
    for (size_t i = 0; i < a.pixels.size(); ++i) differ += (a.pixels[i] & 0xFFFFFF) != (b.pixels[i] & 0xFFFFFF);
    EXPECT_LT(differ, int(a.pixels.size() / 100));
    DisposeGWorld(direct);
    DisposeGWorld(played);
}

// Starts from the gallery's popup with item 2 chosen, and works through real presses, so opening
// the menu, following the mouse and storing the choice are covered together.
TEST_F(Controls, PopupsAndBevelMenusPopUpTheirMenu) {
    gallery();
    // The menu shows under the popup with the current item (2) under the mouse; the third item is
    // one row (18) further down.
    ControlRef popup = 0;
    FindControl(pt(300, 76), w, &popup);
    // The current item lies under the mouse at 76, and 18 further down at 94 is the next row, so
    // the release there takes item 3.
    Press got = press(*host, w, pt(300, 76), {pt(330, 94)}, nullptr);
    EXPECT_EQ(got.control, popup);
    EXPECT_EQ(got.result, kControlMenuPart);
    EXPECT_EQ(GetControl32BitValue(popup), 3);
    // Let go outside the menu: nothing chosen.
    got = press(*host, w, pt(300, 76), {pt(10, 300)}, nullptr);
    // Nothing chosen must differ from choosing the current item again: the part is 0, and the
    // value stays at the 3 of the press before.
    EXPECT_EQ(got.result, kControlNoPart);
    EXPECT_EQ(GetControl32BitValue(popup), 3);
    // The bevel's menu opens below it; its choice is the menu value, not the control's value.
    ControlRef bevel = 0;
    FindControl(pt(230, 78), w, &bevel);
    // The button ends at 90 and its menu begins below, so 98 lies in the first row and one row
    // further in the second.
    got = press(*host, w, pt(230, 78), {pt(230, 98 + 18)}, nullptr);
    EXPECT_EQ(got.result, kControlMenuPart);
    SInt16 item = 0;
    GetBevelButtonMenuValue(bevel, &item);
    EXPECT_EQ(item, 2);
    EXPECT_EQ(GetControl32BitValue(bevel), 0);
}

// Follows a small tree of controls through its life: made before there is a root, embedded, moved,
// hidden, disposed of and replaced. What happens to a container must reach what it holds, and an
// id must never come to mean another control.
TEST_F(Controls, IdsAreExactAndTreesGoTogether) {
    ControlRef a = 0, b = 0, pane = 0;
    ASSERT_EQ(CreatePushButtonControl(w, &(r = rect(0, 0, 50, 20)), "A", &a), noErr);
    ASSERT_EQ(CreateUserPaneControl(w, &(r = rect(0, 30, 100, 100)), kControlSupportsEmbedding, &pane), noErr);
    ASSERT_EQ(CreateCheckBoxControl(w, &(r = rect(10, 40, 90, 58)), "B", 0, true, &b), noErr);
    // Controls can exist in a window without a root; asking for one then is an error and does not
    // make it.
    EXPECT_EQ(GetRootControl(w, &root), errNoRootControl);
    // The root takes the controls made before it.
    ASSERT_EQ(CreateRootControl(w, &root), noErr);
    ControlRef again = 0;
    EXPECT_EQ(CreateRootControl(w, &again), errRootAlreadyExists);
    UInt16 count = 0;
    CountSubControls(root, &count);
    // All three controls made earlier become children of the new root, the pane and the check box
    // still side by side.
    EXPECT_EQ(count, 3);
    ASSERT_EQ(EmbedControl(b, pane), noErr);
    EXPECT_EQ(EmbedControl(pane, b), errControlIsNotEmbedder);  // into its own child
    ControlRef parent = 0;
    GetSuperControl(b, &parent);
    EXPECT_EQ(parent, pane);
    // Moving a container moves what it holds; hiding it hides them.
    MoveControl(pane, 20, 40);
    Rect bounds;
    GetControlBounds(b, &bounds);
    // The pane went from 0,30 to 20,40, a shift of 20 across and 10 down. The check box at 10,40
    // takes the same shift and ends at 30,50.
    EXPECT_EQ(bounds.left, 30);
    EXPECT_EQ(bounds.top, 50);
    SetControlVisibility(pane, false, false);
    EXPECT_FALSE(IsControlVisible(b));
    SetControlVisibility(pane, true, false);
    DeactivateControl(pane);
    EXPECT_FALSE(IsControlActive(b));
    // An inactive container makes its children inactive too, so the check box answers no part
    // although nothing was done to it directly.
    EXPECT_EQ(TestControl(b, pt(40, 55)), kControlNoPart);
    ActivateControl(pane);
    EXPECT_EQ(TestControl(b, pt(40, 55)), kControlCheckBoxPart);
    // Views: drawing switched off draws nothing; drags are remembered per window.
    EXPECT_TRUE(HIViewIsDrawingEnabled(pane));
    HIViewSetDrawingEnabled(pane, false);
    EXPECT_FALSE(HIViewIsDrawingEnabled(pane));
    // Set to true so that the false expected below must have been written by the call.
    Boolean tracks = true;
    IsAutomaticControlDragTrackingEnabledForWindow(w, &tracks);
    EXPECT_FALSE(tracks);
    SetAutomaticControlDragTrackingEnabledForWindow(w, true);
    IsAutomaticControlDragTrackingEnabledForWindow(w, &tracks);
    EXPECT_TRUE(tracks);
    // Disposing the container disposes its children; their ids stay dead when the slots are reused.
    DisposeControl(pane);
    EXPECT_FALSE(IsValidControlHandle(pane));
    EXPECT_FALSE(IsValidControlHandle(b));
    // Two controls are made to fill the two places just freed, and since either could take either
    // place, each new id is compared with both old ones.
    ControlRef c = 0, d = 0;
    EXPECT_EQ(CreatePushButtonControl(w, &(r = rect(0, 0, 50, 20)), "C", &c), noErr);
    EXPECT_EQ(CreatePushButtonControl(w, &(r = rect(0, 0, 50, 20)), "D", &d), noErr);
    EXPECT_NE(c, pane);
    EXPECT_NE(d, b);
    EXPECT_NE(c, b);
    EXPECT_NE(d, pane);
    SetControl32BitValue(b, 1);  // a stale id does nothing
    EXPECT_EQ(GetControl32BitValue(b), 0);
    EXPECT_EQ(GetControlTitleText(c), "C");
    // Values are held within the range; a new range pulls them in.
    SetControl32BitMaximum(a, 10);
    SetControl32BitValue(a, 20);
    EXPECT_EQ(GetControl32BitValue(a), 10);
    SetControl32BitMaximum(a, 4);
    EXPECT_EQ(GetControl32BitValue(a), 4);
    // A minimum above the maximum pulls the maximum up with it: the range of 0 to 4 becomes 6 to
    // 6, and the value follows to 6.
    SetControl32BitMinimum(a, 6);
    EXPECT_EQ(GetControl32BitMaximum(a), 6);
    EXPECT_EQ(GetControl32BitValue(a), 6);
    // A control goes with its window.
    DisposeWindow(w);
    EXPECT_FALSE(IsValidControlHandle(a));
    EXPECT_FALSE(IsValidControlHandle(c));
    // The fixture's window was disposed of above, so w is given a live one again before the test
    // ends.
    w = window(kDocumentWindowClass, kWindowStandardDocumentAttributes, rect(20, 60, 580, 470), "Again");
}

// Goes through the ways of storing something with a control: properties by creator and tag, the
// reference value, and data by a tag that the kind must know. Wrong sizes and missing entries have
// errors of their own.
TEST_F(Controls, PropertiesDataAndReferences) {
    ControlRef c = 0, well = 0, triangle = 0, text = 0;
    EXPECT_EQ(CreatePushButtonControl(w, &(r = rect(0, 0, 50, 20)), "A", &c), noErr);
    const UInt8 rect8[8] = {0, 1, 0, 2, 0, 3, 0, 4};
    EXPECT_EQ(SetControlProperty(c, FOUR_CHAR_CODE("ZIZI"), FOUR_CHAR_CODE("Rect"), 8, rect8), noErr);
    UInt8 back[8] = {};
    UInt32 size = 0;
    EXPECT_EQ(GetControlProperty(c, FOUR_CHAR_CODE("ZIZI"), FOUR_CHAR_CODE("Rect"), 8, &size, back), noErr);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(back[7], 4);
    // Four bytes are too few for the 8 stored, which is a size error. A tag that was never set is
    // told apart from it below by a not-found error.
    EXPECT_EQ(GetControlProperty(c, FOUR_CHAR_CODE("ZIZI"), FOUR_CHAR_CODE("Rect"), 4, &size, back), errDataSizeMismatch);
    EXPECT_EQ(GetControlProperty(c, FOUR_CHAR_CODE("ZIZI"), FOUR_CHAR_CODE("Metl"), 2, &size, back),
              errControlPropertyNotFound);
    EXPECT_EQ(RemoveControlProperty(c, FOUR_CHAR_CODE("ZIZI"), FOUR_CHAR_CODE("Rect")), noErr);
    // The second removal fails, which proves that the first one took the property away.
    EXPECT_EQ(RemoveControlProperty(c, FOUR_CHAR_CODE("ZIZI"), FOUR_CHAR_CODE("Rect")), errControlPropertyNotFound);
    // Reference values, negative ones too (background parts).
    SetControlReference(c, -12);
    EXPECT_EQ(GetControlReference(c), -12);
    // Data by tag: sizes are checked, tags the kind lacks are refused.
    Boolean on = true;
    EXPECT_EQ(SetControlData(c, 0, kControlPushButtonDefaultTag, 1, &on), noErr);
    // The variable has one byte and the call claims four, so the size has to be refused before the
    // data is read.
    EXPECT_EQ(SetControlData(c, 0, kControlPushButtonDefaultTag, 4, &on), errDataSizeMismatch);
    EXPECT_EQ(SetControlData(c, 0, kControlTriangleLastValueTag, 2, &on), errDataNotSupported);
    EXPECT_EQ(CreateDisclosureTriangleControl(w, &(r = rect(0, 30, 12, 42)), 0, "", 1, false, true, &triangle), noErr);
    SInt16 last = 0;
    EXPECT_EQ(SetControlData(triangle, 0, kControlTriangleLastValueTag, 2, &(last = 1)), noErr);
    EXPECT_EQ(GetControlData(triangle, 0, kControlTriangleLastValueTag, 2, &last, nullptr), noErr);
    EXPECT_EQ(last, 1);
    EXPECT_EQ(CreateImageWellControl(w, &(r = rect(0, 50, 40, 90)), nullptr, &well), noErr);
    ControlButtonContentInfo info{kControlContentPictHandle, 0, 0x1234}, got{};
    // The content is stored as given: the handle number comes back unchanged and the call does not
    // need it to name a real picture.
    EXPECT_EQ(SetImageWellContentInfo(well, &info), noErr);
    Size actual = 0;
    EXPECT_EQ(GetControlData(well, 0, kControlImageWellContentTag, sizeof got, &got, &actual), noErr);
    EXPECT_EQ(got.handle, 0x1234u);
    EXPECT_EQ(actual, Size(sizeof got));
    EXPECT_EQ(CreateStaticTextControl(w, &(r = rect(0, 100, 100, 120)), "", nullptr, &text), noErr);
    // Text data carries its length in the size and has no terminator. The read below gives 5 in
    // actual, and the string is built from that and not from a closing zero.
    EXPECT_EQ(SetControlData(text, 0, kControlStaticTextTextTag, 5, "Hello"), noErr);
    char buffer[16] = {};
    EXPECT_EQ(GetControlData(text, 0, kControlStaticTextTextTag, sizeof buffer, buffer, &actual), noErr);
    EXPECT_EQ(std::string(buffer, size_t(actual)), "Hello");
    ControlKind kind;
    GetControlKind(well, &kind);
    EXPECT_EQ(kind.kind, FOUR_CHAR_CODE("well"));
    // The best rectangle of a popup is as wide as its longest item with its arrows.
    ControlRef popup = 0;
    EXPECT_EQ(CreatePopupButtonControl(w, &(r = rect(0, 130, 300, 150)), "", 200, false, -1, 0, 0, &popup), noErr);
    Rect best;
    SInt16 baseline = 0;
    EXPECT_EQ(GetBestControlRect(popup, &best, &baseline), noErr);
    EXPECT_EQ(best.bottom - best.top, 20);
    EXPECT_GT(best.right - best.left, 30);
    EXPECT_LT(best.right - best.left, 120);
    // The baseline is measured from the bottom of the control upwards, so it is negative.
    EXPECT_LT(baseline, 0);
    // A popup without a menu (-12345) has an empty range and pops up nothing.
    ControlRef lonely = 0;
    EXPECT_EQ(CreatePopupButtonControl(w, &(r = rect(0, 160, 100, 180)), "", kControlPopupButtonNoMenuID, false, -1, 0, 0, &lonely), noErr);
    EXPECT_EQ(GetControlPopupMenuHandle(lonely), MenuRef());
    // The range is the same 1 to 1 that the gallery's popup without a menu shows.
    EXPECT_EQ(GetControl32BitMaximum(lonely), 1);
}

namespace {
// Counts the runs of aroundthedrawing. The fixture does not clear it.
int drawn = 0;
OSStatus aroundthedrawing(EventHandlerCallRef call, EventRef event, void*) {
    ++drawn;
    // Paints a background, then lets the control draw itself over it.
    ControlRef control = 0;
    EXPECT_EQ(GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control, nullptr, &control), noErr);
    Rect b;
    GetControlBounds(control, &b);
    // A negative inset enlarges the rectangle by 4 on each side, so the green shows around the
    // control after the control has drawn itself over the middle.
    InsetRect(&b, -4, -4);
    ForeColor(greenColor);
    PaintRect(&b);
    // Passes the event on to the control's own drawing. Without this call the handler would
    // replace the drawing, as the next one does.
    EXPECT_EQ(CallNextEventHandler(call, event), noErr);
    return noErr;
}
// Answering noErr without passing the event on ends it here, so the control is not drawn at all.
OSStatus instead(EventHandlerCallRef, EventRef, void*) { return noErr; }
OSStatus redbackground(ControlRef, SInt16 message, SInt16, Boolean) {
    // The procedure is called with other messages too. An error for those tells the caller that
    // nothing was set and the usual colours hold.
    if (message != kControlMsgSetUpBackground) return controlHandleInvalidErr;
    RGBColor red{0xFFFF, 0, 0};
    RGBBackColor(&red);
    return noErr;
}
} // namespace

// Looks at pixels to tell who drew: one point outside the button, where only the handler paints,
// and one on its face, where the button must have drawn after the handler.
TEST_F(Controls, DrawEventsAndColourProcedures) {
    ControlRef c = 0;
    EXPECT_EQ(CreatePushButtonControl(w, &(r = rect(20, 20, 100, 40)), "Go", &c), noErr);
    const EventTypeSpec draw{kEventClassControl, kEventControlDraw};
    EventHandlerRef handler = 0;
    ASSERT_EQ(InstallControlEventHandler(c, aroundthedrawing, 1, &draw, nullptr, &handler), noErr);
    SetPortWindowPort(w);
    Rect all{0, 0, 200, 200};
    EraseRect(&all);
    Draw1Control(c);
    EXPECT_EQ(drawn, 1);
    RGBColor px;
    // The button starts at 20, and its bounds widened by 4 start at 16, so 17,17 lies in the
    // handler's border.
    GetCPixel(17, 17, &px);  // the handler's background
    EXPECT_GT(px.green >> 8, 0);
    EXPECT_EQ(px.red >> 8, 0);
    GetCPixel(24, 30, &px);  // the button's face over it
    EXPECT_EQ(px.red >> 8, 0xF8);
    // A handler that answers without passing on draws instead of the control.
    RemoveEventHandler(handler);
    // Installed once the first handler is gone, so the count and the green background no longer
    // play a part.
    InstallControlEventHandler(c, instead, 1, &draw, nullptr, &handler);
    EraseRect(&all);
    Draw1Control(c);
    GetCPixel(24, 30, &px);
    EXPECT_EQ(px.red >> 8, 0xFF);  // still white
    RemoveEventHandler(handler);
    // The colour procedure sets the background the control erases with.
    ControlRef well = 0;
    EXPECT_EQ(CreateSeparatorControl(w, &(r = rect(120, 20, 180, 22)), &well), noErr);
    SetControlColorProc(c, redbackground);
    // The result is read back from the current port, which is w: the background colour is a state
    // of the port, not something the control keeps.
    EXPECT_EQ(SetUpControlBackground(c, 32, true), noErr);
    RGBColor bg;
    GetBackColor(&bg);
    EXPECT_EQ(bg.red, 0xFFFF);
    EXPECT_EQ(bg.green, 0);
}

// Drives the animation in both ways it can advance: by calling IdleControls directly, and by
// waiting for events, which must do it on its own.
TEST_F(Controls, ADefaultButtonPulsesOnTheTickClock) {
    ControlRef ok = 0;
    EXPECT_EQ(CreatePushButtonControl(w, &(r = rect(20, 20, 100, 40)), "OK", &ok), noErr);
    Boolean on = true;
    SetControlData(ok, 0, kControlPushButtonDefaultTag, 1, &on);
    SetPortWindowPort(w);
    RGBColor first, second;
    IdleControls(w);
    // This point lies 3 to the left of the button's bounds, in the glow that a default button
    // draws around itself.
    GetCPixel(17, 30, &first);
    // The clock is moved by hand, so the step depends on ticks and not on how fast the test runs:
    // 8 ticks later the animation stands at step 2.
    velclock::advance(8);
    IdleControls(w);
    GetCPixel(17, 30, &second);
    EXPECT_NE(first.blue, second.blue);
    EXPECT_EQ(velcontrols::animationstep(ok), 2u);
    // Waiting for events draws it as the ticks go by.
    drawn = 0;
    const EventTypeSpec draw{kEventClassControl, kEventControlDraw};
    InstallControlEventHandler(ok, aroundthedrawing, 1, &draw, nullptr, nullptr);
    EventRecord e;
    // The loop runs until a wait of 8 ticks passes without an event. Updates are answered with
    // BeginUpdate and EndUpdate, which clear the update region; left unanswered, the same event
    // would come back without end.
    while (WaitNextEvent(everyEvent, &e, 8, nullptr))
        if (e.what == updateEvt) BeginUpdate(WindowRef(e.message)), EndUpdate(WindowRef(e.message));
    EXPECT_GE(drawn, 1);
    // Switched off, it stays still.
    Boolean off = false;
    SetControlData(ok, 0, kControlPushButtonDefaultTag, 1, &off);
    EXPECT_EQ(velcontrols::animationstep(ok), 0u);
}

// Covers the older constructor, where a number picks the kind and the value, minimum and maximum
// change their meaning with it. The table holds what the control reports afterwards, which need
// not be what was passed.
TEST_F(Controls, TheClassicConstructorByDefinitionId) {
    struct Case {
        SInt16 procID;
        OSType kind;
        SInt32 value, minimum, maximum;  // as the control holds them afterwards
    };
    const Case cases[] = {
        {pushButProc, FOUR_CHAR_CODE("push"), 1, 0, 1},
        {checkBoxProc, FOUR_CHAR_CODE("cbox"), 1, 0, 1},
        {radioButProc, FOUR_CHAR_CODE("rdio"), 1, 0, 1},
        {scrollBarProc, FOUR_CHAR_CODE("sbar"), 1, 0, 1},
        {kControlScrollBarLiveProc, FOUR_CHAR_CODE("sbar"), 1, 0, 1},
        {popupMenuProc, FOUR_CHAR_CODE("popb"), 1, 1, 3},    // the minimum names menu 200 of 3 items
        {kControlTabSmallSouthProc, FOUR_CHAR_CODE("tabs"), 1, 1, 1},
        {999, FOUR_CHAR_CODE("push"), 1, 0, 1},              // unknown: a push button
    };
    for (const Case& c : cases) {
        // For the popup, the minimum passes menu id 200 and not a bound. The control turns it into
        // the range 1 to 3 of that menu's items.
        ControlRef ref = NewControl(w, &(r = rect(10, 10, 200, 26)), PString("T"), true, 1,
                                    c.procID == popupMenuProc ? 200 : 0, 1, c.procID, 7);
        ASSERT_TRUE(IsValidControlHandle(ref)) << c.procID;
        ControlKind kind;
        GetControlKind(ref, &kind);
        EXPECT_EQ(kind.kind, c.kind) << c.procID;
        EXPECT_EQ(GetControlReference(ref), 7);
        EXPECT_EQ(GetControl32BitMinimum(ref), c.minimum) << c.procID;
        EXPECT_EQ(GetControl32BitMaximum(ref), c.maximum) << c.procID;
        EXPECT_EQ(GetControl32BitValue(ref), c.value) << c.procID;
        // Each control is disposed of before the next is made in the same rectangle.
        DisposeControl(ref);
    }
    // The classic bar keeps a square thumb; the live one's follows the view size.
    ControlRef classic = NewControl(w, &(r = rect(10, 40, 210, 56)), PString(""), true, 0, 0, 10, scrollBarProc, 0);
    EXPECT_EQ(CreateScrollBarControl(w, &(r = rect(10, 60, 210, 76)), 0, 0, 10, 10, true, nullptr, &root), noErr);
    // The view size is set on the classic bar as well, to show that its thumb stays 16 long, the
    // thickness of the bar. The live bar has a track of 200 less two arrows of 16, which is 168; a
    // view of 10 with a range of 10 covers 10 / 20 of it, which is 84.
    SetControlViewSize(classic, 10);
    ScopedRgn a, b;
    Rect ra, rb;
    GetControlRegion(classic, kControlIndicatorPart, a);
    GetControlRegion(root, kControlIndicatorPart, b);
    GetRegionBounds(a, &ra);
    GetRegionBounds(b, &rb);
    EXPECT_EQ(ra.right - ra.left, 16);
    EXPECT_EQ(rb.right - rb.left, 84);  // the track of 168 half covered
}

// Checks the order in which a background is chosen: the control's own procedure, then the
// container, and otherwise the port's colour as it stands.
TEST_F(Controls, BackgroundsComeFromTheColourProcedureOrTheContainer) {
    ControlRef tabs = 0, inside = 0, outside = 0;
    EXPECT_EQ(CreateTabsControl(w, &(r = rect(10, 10, 200, 120)), kControlSizeNormal, 0, 0, nullptr, &tabs), noErr);
    EXPECT_EQ(CreateCheckBoxControl(w, &(r = rect(20, 40, 120, 58)), "In", 0, true, &inside), noErr);
    EXPECT_EQ(CreateCheckBoxControl(w, &(r = rect(20, 140, 120, 158)), "Out", 0, true, &outside), noErr);
    EmbedControl(inside, tabs);
    SetPortWindowPort(w);
    RGBColor white{0xFFFF, 0xFFFF, 0xFFFF}, got;
    // A known starting colour, so that a control which asks for no other can be seen to leave it
    // alone.
    RGBBackColor(&white);
    SetUpControlBackground(outside, 32, true);
    GetBackColor(&got);
    EXPECT_EQ(got.red, 0xFFFF);  // nothing asked for another
    SetUpControlBackground(inside, 32, true);
    GetBackColor(&got);
    EXPECT_EQ(got.red, themebackgroundcolor(kThemeBackgroundTabPane, kThemeStateActive).red);
    // The control's own colour procedure comes first.
    SetControlColorProc(inside, redbackground);
    SetUpControlBackground(inside, 32, true);
    GetBackColor(&got);
    // White and the tab pane are both ruled out by a green of 0, which is what the red of the
    // procedure has.
    EXPECT_EQ(got.green, 0);
}

// The handler is installed on the lower button alone, so the count tells whether that one was
// drawn. The button lies at 100 to 120; the upper region ends at 50 and the lower covers 90 to
// 130.
TEST_F(Controls, UpdatingDrawsOnlyWhatTheRegionTouches) {
    ControlRef a = 0, b = 0;
    EXPECT_EQ(CreatePushButtonControl(w, &(r = rect(10, 10, 90, 30)), "A", &a), noErr);
    EXPECT_EQ(CreatePushButtonControl(w, &(r = rect(10, 100, 90, 120)), "B", &b), noErr);
    const EventTypeSpec draw{kEventClassControl, kEventControlDraw};
    InstallControlEventHandler(b, aroundthedrawing, 1, &draw, nullptr, nullptr);
    SetPortWindowPort(w);
    drawn = 0;
    ScopedRgn top, bottom;
    Rect upper = rect(0, 0, 200, 50), lower = rect(0, 90, 200, 130);
    RectRgn(top, &upper);
    RectRgn(bottom, &lower);
    UpdateControls(w, top);
    EXPECT_EQ(drawn, 0);
    UpdateControls(w, bottom);
    EXPECT_EQ(drawn, 1);
    // Hidden controls are not drawn at all.
    HideControl(b);
    UpdateControls(w, bottom);
    // The count stays at 1 although the region still covers the place where the hidden button was.
    EXPECT_EQ(drawn, 1);
}

// Separates the two sources of an action: one passed to TrackControl, and one given when the
// control was made, which has to be asked for.
TEST_F(Controls, OwnActionsAndThumbsThatAreNotLive) {
    ControlRef bar = 0, slider = 0;
    EXPECT_EQ(CreateScrollBarControl(w, &(r = rect(10, 10, 210, 26)), 50, 0, 100, 0, true, stepper, &bar), noErr);
    EXPECT_EQ(CreateSliderControl(w, &(r = rect(10, 40, 121, 60)), 0, 0, 100, kControlSliderDoesNotPoint, 0, false, record,
                        &slider), noErr);
    // -1 calls the control's own action; none calls nothing.
    calls.clear();
    press(*host, w, pt(15, 18), {}, kControlOwnAction);
    EXPECT_EQ(calls, "20:49");
    calls.clear();
    press(*host, w, pt(15, 18), {}, nullptr);
    EXPECT_EQ(calls, "");
    // Without an action the arrow moves nothing, which shows that stepping is the action's work:
    // the value is still the 49 of the press before.
    EXPECT_EQ(GetControl32BitValue(bar), 49);
    // A thumb that is not live leaves the value until it is let go, and calls no action for it.
    calls.clear();
    // The slider is 111 wide and its thumb 11, so the travel is 100 and a pixel is worth one. The
    // thumb starts at 10 with value 0; dragged from 15 to 55, it moves 40, and the value becomes
    // 40 at the release.
    press(*host, w, pt(5 + 10, 50), {pt(35, 50), pt(55, 50)}, kControlOwnAction);
    EXPECT_EQ(calls, "");
    EXPECT_EQ(GetControl32BitValue(slider), 40);
}

namespace {
// A ruler-like definition: it tracks itself, answers its regions and keeps
// 4 bytes of data under 'RUod'; its messages are logged.
std::string messages;
// The storage behind the definition's data. It is one variable for the process, so the definition
// suits a single control at a time.
UInt32 rulerdata = 0;
// Every message is logged before it is handled, including those that fall through to the default,
// so the test can check the exact order in which the Control Manager sends them.
intptr_t ruler(SInt16, ControlRef control, SInt16 message, intptr_t param) {
    messages += std::to_string(message) + " ";
    Rect r;
    GetControlBounds(control, &r);
    switch (message) {
        case kControlMsgGetFeatures:
            // Announces which of the messages below the definition handles itself: tracking,
            // regions, data and the best size.
            return kControlHandlesTracking | kControlSupportsGetRegion | kControlSupportsDataAccess |
                   kControlSupportsCalcBestRect;
        case testCntl: return 1;
        case kControlMsgHandleTracking: {
            auto* rec = reinterpret_cast<ControlTrackingRec*>(param);
            // With tracking left to the definition, it must wait for the button to be let go
            // itself. The part comes from where the press started, so moves before the release do
            // not change it.
            while (StillDown()) {}
            return rec->startPt.h < (r.left + r.right) / 2 ? 1 : 2;
        }
        case kControlMsgGetRegion: {
            auto* rec = reinterpret_cast<ControlGetRegionRec*>(param);
            Rect top = r;
            // The region is cut to the top 5 pixels so that the test can tell it from the
            // control's bounds: a top of 10 gives a bottom of 15, not 40.
            top.bottom = SInt16(top.top + 5);
            RectRgn(rec->region, &top);
            return noErr;
        }
        case kControlMsgCalcBestRect: {
            auto* size = reinterpret_cast<ControlCalcSizeRec*>(param);
            size->height = 24;
            return noErr;
        }
        case kControlMsgSetData:
        case kControlMsgGetData: {
            auto* rec = reinterpret_cast<ControlDataAccessRec*>(param);
            // An unknown tag or a size other than 4 is refused before any copying, which keeps
            // both copies within the variable.
            if (rec->tag != FOUR_CHAR_CODE("RUod") || rec->size != 4) return errDataNotSupported;
            if (message == kControlMsgSetData) std::memcpy(&rulerdata, rec->data, 4);
            else if (rec->data) std::memcpy(rec->data, &rulerdata, 4);
            return noErr;
        }
        default: return 0;
    }
}
} // namespace

// Shows that each call on a custom control reaches its definition and that the answer comes back
// unchanged, from creation to the message sent when it is disposed of.
TEST_F(Controls, CustomDefinitionsAnswerTheirMessages) {
    messages.clear();
    ControlRef c = 0;
    ASSERT_EQ(CreateCustomControl(w, &(r = rect(10, 10, 210, 40)), ruler, 0, &c), noErr);
    EXPECT_EQ(messages, "3 19 ");  // initialised, then asked for its features
    const UInt32 data = 583;
    EXPECT_EQ(SetControlData(c, 0, FOUR_CHAR_CODE("RUod"), 4, &data), noErr);
    UInt32 back = 0;
    EXPECT_EQ(GetControlData(c, 0, FOUR_CHAR_CODE("RUod"), 4, &back, nullptr), noErr);
    EXPECT_EQ(back, 583u);
    EXPECT_EQ(SetControlData(c, 0, FOUR_CHAR_CODE("xxxx"), 4, &data), errDataNotSupported);
    ScopedRgn region;
    GetControlRegion(c, kControlStructureMetaPart, region);
    Rect bounds;
    GetRegionBounds(region, &bounds);
    EXPECT_EQ(bounds.bottom, 15);
    Rect best;
    GetBestControlRect(c, &best, nullptr);
    EXPECT_EQ(best.bottom - best.top, 24);
    // The middle of the control is at 110, so a press at 200 falls in the right half.
    EXPECT_EQ(press(*host, w, pt(200, 20), {}, nullptr).result, 2);
    messages.clear();
    DisposeControl(c);
    EXPECT_EQ(messages, "4 ");
}

namespace {

// A list box of the fruits, one column, with a vertical bar.
ControlRef fruits(WindowRef w) {
    // The box is 64 high. Within its frame of 1 that leaves 62, so three rows of 16 show in full
    // and part of a fourth.
    ControlRef box = 0;
    Rect r = rect(20, 20, 160, 84);
    EXPECT_EQ(CreateListBoxControl(w, &r, false, 0, 1, false, true, 16, 0, false, nullptr, &box), noErr);
    ListHandle list = 0;
    GetControlData(box, 0, kControlListBoxListHandleTag, sizeof list, &list, nullptr);
    // Eight names in alphabetical order, with two that begin with c. The second is in small
    // letters, so that finding a row by typing can be tested with case set aside.
    const char* names[] = {"Apple", "Banana", "Cherry", "cranberry", "Date", "Elder", "Fig", "Grape"};
    LAddRow(8, 0, list);
    for (SInt32 i = 0; i < 8; ++i) LSetCell(names[i], SInt16(std::strlen(names[i])), Cell{i, 0}, list);
    return box;
}

// Asks the control for its list each time, so callers need not keep a handle that could outlive
// the box.
ListHandle listof(ControlRef box) {
    ListHandle list = 0;
    GetControlData(box, 0, kControlListBoxListHandleTag, sizeof list, &list, nullptr);
    return list;
}

std::string selected(ControlRef box) {
    std::string out;
    Cell at{};
    // LGetSelect moves the cell on to the next selected one, starting with the cell itself, so it
    // must be stepped past the one found or the loop would find it again for ever. The numbers
    // given out count from 1.
    while (LGetSelect(true, &at, listof(box))) {
        out += (out.empty() ? "" : ",") + std::to_string(at.v + 1);
        if (!LNextCell(true, true, &at, listof(box))) break;
    }
    return out;
}

} // namespace

// Follows the list and its scroll bar as parts of the box: they lie within it, move with it,
// answer its presses and end with it, whether the box is disposed of or all controls of the window
// are.
TEST_F(Controls, AListBoxOwnsItsListAndItsBar) {
    ControlRef box = fruits(w);
    ListHandle list = listof(box);
    ASSERT_TRUE(IsValidList(list));
    // The view lies inside the frame, left of the bar, which the box embeds.
    Rect view;
    GetListViewBounds(list, &view);
    EXPECT_EQ(view.top, 21);
    EXPECT_EQ(view.left, 21);
    EXPECT_EQ(view.bottom, 83);
    EXPECT_EQ(view.right, 145);
    UInt16 children = 0;
    CountSubControls(box, &children);
    ASSERT_EQ(children, 1);
    ControlRef bar = 0;
    GetIndexedSubControl(box, 1, &bar);
    EXPECT_EQ(bar, GetListVerticalScrollBar(list));
    EXPECT_NE(velcontrols::dump(w).find("listbox \"\" [20,20,160,84] v=0 [0..0] cells=8x1"), std::string::npos);
    // Moving the box moves the view and the bar.
    MoveControl(box, 40, 100);
    GetListViewBounds(list, &view);
    EXPECT_EQ(view.top, 101);
    EXPECT_EQ(view.left, 41);
    Rect barbounds;
    GetControlBounds(bar, &barbounds);
    // The box now spans 40 to 180, and the bar takes the last 15 of that, from 165.
    EXPECT_EQ(barbounds.left, 165);
    EXPECT_EQ(barbounds.top, 100);
    // A press on the second row selects it through the list; two in time are a double click.
    Press got = press(*host, w, pt(60, 100 + 1 + 16 + 5), {}, nullptr);
    EXPECT_EQ(got.result, kControlListBoxPart);
    EXPECT_EQ(selected(box), "2");
    // Starts as true, so that the false below shows the first press was reported as a single
    // click. The second press lands on the same point soon after and turns it true.
    Boolean twice = true;
    GetControlData(box, 0, kControlListBoxDoubleClickTag, sizeof twice, &twice, nullptr);
    EXPECT_FALSE(twice);
    press(*host, w, pt(60, 100 + 1 + 16 + 5), {}, nullptr);
    GetControlData(box, 0, kControlListBoxDoubleClickTag, sizeof twice, &twice, nullptr);
    EXPECT_TRUE(twice);
    // Drawn into the port: the selected row shows the highlight.
    SetPortWindowPort(w);
    Draw1Control(box);
    RGBColor row2, row1;
    // The two points lie at the same height within their rows and far to the right of the short
    // names, so the highlight alone can make them differ.
    GetCPixel(143, 100 + 1 + 16 + 8, &row2);
    GetCPixel(143, 100 + 1 + 8, &row1);
    EXPECT_NE(row2.red, row1.red);
    // Disposing of the box disposes of the list and its bar.
    DisposeControl(box);
    EXPECT_FALSE(IsValidList(list));
    EXPECT_FALSE(IsValidControlHandle(bar));
    // So does the end of the window's controls.
    box = fruits(w);
    list = listof(box);
    KillControls(w);
    EXPECT_FALSE(IsValidList(list));
    // Bad arguments make nothing.
    ControlRef none = 0;
    Rect tiny = rect(0, 0, 10, 10);
    EXPECT_EQ(CreateListBoxControl(w, &tiny, false, 0, 1, false, true, 0, 0, false, nullptr, &none), paramErr);
    // A list definition given by the caller but with no procedure cannot draw anything, so it is
    // refused.
    ListDefSpec user{kListDefUserProcType, nullptr};
    Rect fine = rect(0, 0, 100, 100);
    EXPECT_EQ(CreateListBoxControl(w, &fine, false, 0, 1, false, true, 0, 0, false, &user, &none), paramErr);
    // A refused call leaves the reference as it was, so a caller can tell that there is nothing to
    // dispose of.
    EXPECT_EQ(none, ControlRef{});
}

TEST_F(Controls, TheClassicListBoxReadsItsDescription) {
    testsupport::TempDir dir;
    const auto path = dir / "ldes.rsrc";
    ASSERT_EQ(CreateResFileAtPath(path), noErr);
    const SInt16 file = OpenResFileFromPath(path, fsRdWrPerm);
    ASSERT_GT(file, 0);
    // New resources are added to the current file, so the test file is made current before
    // AddResource.
    UseResFile(file);
    // 3 rows, 2 columns, cells 20 high and 50 wide, both bars, standard definition, no grow box.
    const UInt8 bytes[] = {0, 0, 0, 3, 0, 2, 0, 20, 0, 50, 1, 0, 1, 0, 0, 0, 0, 0};
    Handle h;
    ASSERT_EQ(PtrToHand(bytes, &h, sizeof bytes), noErr);
    // From here the handle belongs to the resource file, which is why the test does not dispose of
    // it.
    AddResource(h, FOUR_CHAR_CODE("ldes"), 500, PString("Two columns"));
    // The value passed, 500, is the id of the description and not a starting value; the maximum
    // and minimum are not used to size the list.
    ControlRef box = NewControl(w, &(r = rect(10, 10, 200, 120)), PString(""), true, 500, 0, 0, kControlListBoxProc, 9);
    ListHandle list = listof(box);
    ASSERT_TRUE(IsValidList(list));
    ListBounds cells;
    GetListDataBounds(list, &cells);
    EXPECT_EQ(cells.bottom, 3);
    EXPECT_EQ(cells.right, 2);
    Point size;
    GetListCellSize(list, &size);
    EXPECT_EQ(size.v, 20);
    EXPECT_EQ(size.h, 50);
    EXPECT_TRUE(GetListVerticalScrollBar(list));
    EXPECT_TRUE(GetListHorizontalScrollBar(list));
    EXPECT_EQ(GetControlReference(box), 9);
    // Auto-sized without a description: one column, a vertical bar, whole rows of 20.
    ControlRef sized = NewControl(w, &(r = rect(10, 130, 200, 230)), PString(""), true, 501, 0, 0,
                                  kControlListBoxAutoSizeProc, 0);
    GetListDataBounds(listof(sized), &cells);
    EXPECT_EQ(cells.right, 1);
    EXPECT_FALSE(GetListHorizontalScrollBar(listof(sized)));
    Rect view;
    GetListViewBounds(listof(sized), &view);
    GetListCellSize(listof(sized), &size);
    // The view must hold a whole number of rows, with no part of a row left at the bottom.
    EXPECT_EQ((view.bottom - view.top) % size.v, 0);
    CloseResFile(file);
    // Damaged descriptions are refused.
    velcontrols::ListDescription d;
    // A description one byte too short is refused. The 17 bytes below are enough, so the
    // eighteenth of the table is not needed.
    EXPECT_FALSE(velcontrols::parseldes(std::span<const UInt8>(bytes, 16), d));
    EXPECT_TRUE(velcontrols::parseldes(std::span<const UInt8>(bytes, 17), d));
}

namespace {
// Covers the three things a key filter can do: stop a key, let it through, and change it on the
// way. The changed character goes back through the pointer, so the control sees "-" where "_" was
// typed.
ControlKeyFilterResult nodigits(ControlRef, SInt16*, SInt16* charCode, UInt16*) {
    if (*charCode >= '0' && *charCode <= '9') return kControlKeyFilterBlockKey;
    if (*charCode == '_') *charCode = '-';
    return kControlKeyFilterPassKey;
}
} // namespace

// Sends the keys to one box in turn, so each case starts from the selection the one before it
// left. The rows are Apple, Banana, Cherry, cranberry, Date, Elder, Fig and Grape, numbered from
// 1.
TEST_F(Controls, KeysOfAListBox) {
    ControlRef box = fruits(w);
    struct Case {
        const char* what;
        SInt16 charCode;
        UInt16 modifiers;
        // Time that passes before the key. Letters typed close together build up a beginning to
        // look for: c and then r 10 ticks later look for "cr". After 100 ticks, more than a
        // second, a letter starts a new one.
        UInt32 ticksbefore;
        ControlPartCode part;
        const char* selection;
    };
    const Case cases[] = {
        {"down with nothing selected: the first row", 31, 0, 0, kControlListBoxPart, "1"},
        {"down", 31, 0, 0, kControlListBoxPart, "2"},
        {"command-down: the last row", 31, cmdKey, 0, kControlListBoxPart, "8"},
        {"down at the last row stays", 31, 0, 0, kControlListBoxPart, "8"},
        {"up", 30, 0, 0, kControlListBoxPart, "7"},
        {"command-up: the first row", 30, cmdKey, 0, kControlListBoxPart, "1"},
        {"typing c: the first row beginning with it", 'c', 0, 100, kControlListBoxPart, "3"},
        {"then r within a second: cranberry, case aside", 'r', 0, 10, kControlListBoxPart, "4"},
        {"backspace takes the r back", 8, 0, 10, kControlListBoxPart, "3"},
        {"g after a pause starts again", 'g', 0, 100, kControlListBoxPart, "8"},
        {"no row begins so: the selection stays", 'z', 0, 100, kControlListBoxPart, "8"},
        {"a control key means nothing", 3, 0, 0, kControlNoPart, "8"},
    };
    for (const Case& c : cases) {
        velclock::advance(c.ticksbefore);
        EXPECT_EQ(HandleControlKey(box, 0, c.charCode, c.modifiers), c.part) << c.what;
        EXPECT_EQ(selected(box), c.selection) << c.what;
    }
    // Home, end and the page keys scroll: 3 rows show in full of 8, a page is 3.
    ListBounds shown;
    HandleControlKey(box, 0, 1, 0);
    GetListVisibleCells(listof(box), &shown);
    EXPECT_EQ(shown.top, 0);
    HandleControlKey(box, 0, 12, 0);
    GetListVisibleCells(listof(box), &shown);
    EXPECT_EQ(shown.top, 3);
    // The end key brings the last page into view: 8 rows less the 3 that fit puts row 5, counted
    // from 0, at the top. Page up then goes back by 3 to row 2.
    HandleControlKey(box, 0, 4, 0);
    GetListVisibleCells(listof(box), &shown);
    EXPECT_EQ(shown.top, 5);
    HandleControlKey(box, 0, 11, 0);
    GetListVisibleCells(listof(box), &shown);
    EXPECT_EQ(shown.top, 2);
    // The key filter goes first; an inactive box takes no key.
    ControlKeyFilterProcPtr filter = nodigits;
    SetControlData(box, 0, kControlListBoxKeyFilterTag, sizeof filter, &filter);
    // A blocked key answers no part, just like a key that means nothing to the box.
    EXPECT_EQ(HandleControlKey(box, 0, '5', 0), kControlNoPart);
    DeactivateControl(box);
    EXPECT_EQ(HandleControlKey(box, 0, 30, 0), kControlNoPart);
    // The scrolling keys moved the view and not the selection, and the two refused keys left it
    // alone as well.
    EXPECT_EQ(selected(box), "8");
}

// Tests the editing rules first as a plain function on a string, where each case stands alone,
// then the same keys through a control with its filter, and finally the kinds that turn arrow keys
// into steps.
TEST_F(Controls, KeysOfEditTextArrowsPopupsAndBars) {
    // Edit text: a text and its selection after each key.
    struct EditCase {
        const char* what;
        const char* text;
        SInt16 selstart, selend;
        SInt16 charCode;
        UInt16 modifiers;
        // Whether the key was taken, which is not whether it changed anything: backspace at the
        // start is taken and leaves the text as it is.
        bool used;
        const char* after;
        SInt16 afterstart, afterend;
    };
    const EditCase edits[] = {
        {"typed at the caret", "ac", 1, 1, 'b', 0, true, "abc", 2, 2},
        {"typed over the selection", "abcd", 1, 3, 'x', 0, true, "axd", 2, 2},
        {"backspace", "abc", 3, 3, 8, 0, true, "ab", 2, 2},
        {"backspace at the start", "abc", 0, 0, 8, 0, true, "abc", 0, 0},
        {"backspace over the selection", "abcd", 1, 3, 8, 0, true, "ad", 1, 1},
        {"forward delete", "abc", 1, 1, 127, 0, true, "ac", 1, 1},
        {"forward delete at the end", "abc", 3, 3, 127, 0, true, "abc", 3, 3},
        {"left", "abc", 2, 2, 28, 0, true, "abc", 1, 1},
        {"left collapses a selection to its start", "abc", 1, 3, 28, 0, true, "abc", 1, 1},
        {"shift-left extends", "abc", 2, 3, 28, shiftKey, true, "abc", 1, 3},
        {"right at the end", "abc", 3, 3, 29, 0, true, "abc", 3, 3},
        {"shift-right extends", "abc", 0, 1, 29, shiftKey, true, "abc", 0, 2},
        {"home", "abc", 2, 2, 1, 0, true, "abc", 0, 0},
        {"shift-end", "abc", 1, 1, 4, shiftKey, true, "abc", 1, 3},
        {"up means nothing", "abc", 1, 1, 30, 0, false, "abc", 1, 1},
        {"command keys are not typed", "abc", 1, 1, 'v', cmdKey, false, "abc", 1, 1},
        {"a selection past the end is pinned", "abc", 9, 12, 'x', 0, true, "abcx", 4, 4},
    };
    for (const EditCase& c : edits) {
        std::string text = c.text;
        // Copies, because the function changes the text and both ends of the selection in place.
        // The last case shows the pinning: 9 and 12 are brought back to 3, the length of "abc",
        // and the x typed there leaves the caret at 4.
        SInt16 a = c.selstart, b = c.selend;
        EXPECT_EQ(velcontrols::editkey(text, a, b, c.charCode, c.modifiers), c.used) << c.what;
        EXPECT_EQ(text, c.after) << c.what;
        EXPECT_EQ(a, c.afterstart) << c.what;
        EXPECT_EQ(b, c.afterend) << c.what;
    }
    // The control edits its text, through its key filter.
    ControlRef edit = 0;
    EXPECT_EQ(CreateEditTextControl(w, &(r = rect(10, 10, 200, 26)), "ab", false, nullptr, &edit), noErr);
    ControlKeyFilterProcPtr filter = nodigits;
    SetControlData(edit, 0, kControlKeyFilterTag, sizeof filter, &filter);
    EXPECT_EQ(HandleControlKey(edit, 0, 'c', 0), kControlEditTextPart);
    EXPECT_EQ(HandleControlKey(edit, 0, '7', 0), kControlNoPart);
    EXPECT_EQ(HandleControlKey(edit, 0, '_', 0), kControlEditTextPart);
    char text[8] = {};
    Size got = 0;
    GetControlData(edit, 0, kControlEditTextTextTag, sizeof text, text, &got);
    // The 7 was stopped by the filter and the underscore came through as a minus, so "ab" became
    // "abc-".
    EXPECT_EQ(std::string(text, size_t(got)), "abc-");
    // Selects the "ab", which the next key replaces: "abc-" becomes "Zc-", with the caret after
    // the Z at 1.
    ControlEditTextSelectionRec sel{0, 2};
    SetControlData(edit, 0, kControlEditTextSelectionTag, sizeof sel, &sel);
    HandleControlKey(edit, 0, 'Z', 0);
    GetControlData(edit, 0, kControlEditTextTextTag, sizeof text, text, &got);
    EXPECT_EQ(std::string(text, size_t(got)), "Zc-");
    GetControlData(edit, 0, kControlEditTextSelectionTag, sizeof sel, &sel, nullptr);
    EXPECT_EQ(sel.selStart, 1);
    EXPECT_EQ(sel.selEnd, 1);

    // Little arrows step by their increment within the range; the action hears of it.
    ControlRef arrows = 0;
    EXPECT_EQ(CreateLittleArrowsControl(w, &(r = rect(210, 10, 223, 32)), 8, 0, 10, 2, &arrows), noErr);
    SetControlAction(arrows, record);
    calls.clear();
    EXPECT_EQ(HandleControlKey(arrows, 0, 30, 0), kControlUpButtonPart);
    EXPECT_EQ(HandleControlKey(arrows, 0, 30, 0), kControlUpButtonPart);
    EXPECT_EQ(HandleControlKey(arrows, 0, 31, 0), kControlDownButtonPart);
    EXPECT_EQ(HandleControlKey(arrows, 0, 'x', 0), kControlNoPart);
    // From 8 in steps of 2 the first key reaches the limit of 10. The second stays there but is
    // still reported, and the third goes back to 8.
    EXPECT_EQ(calls, "20:10 20:10 21:8");

    // A popup takes the next enabled item; a scroll bar's action gets the part.
    DisableMenuItem(sizes, 2);
    ControlRef popup = 0;
    EXPECT_EQ(CreatePopupButtonControl(w, &(r = rect(10, 40, 150, 60)), "", 200, false, -1, 0, 0, &popup), noErr);
    EXPECT_EQ(HandleControlKey(popup, 0, 31, 0), kControlMenuPart);
    // The popup starts at item 1 and passes over the disabled item 2. At the last item a further
    // key finds nothing to move to and answers no part, so the value stays.
    EXPECT_EQ(GetControl32BitValue(popup), 3);
    EXPECT_EQ(HandleControlKey(popup, 0, 31, 0), kControlNoPart);
    EXPECT_EQ(HandleControlKey(popup, 0, 30, 0), kControlMenuPart);
    EXPECT_EQ(GetControl32BitValue(popup), 1);
    ControlRef bar = 0;
    EXPECT_EQ(CreateScrollBarControl(w, &(r = rect(10, 70, 200, 86)), 50, 0, 100, 10, true, stepper, &bar), noErr);
    calls.clear();
    EXPECT_EQ(HandleControlKey(bar, 0, 12, 0), kControlPageDownPart);
    EXPECT_EQ(HandleControlKey(bar, 0, 28, 0), kControlUpButtonPart);
    // The keys reach the stepper as parts: page down adds 10 to 50, and the left arrow counts as
    // the up button and takes 1 off.
    EXPECT_EQ(calls, "23:60 20:59");
    // A hidden control takes no key; a stale one neither.
    HideControl(arrows);
    EXPECT_EQ(HandleControlKey(arrows, 0, 30, 0), kControlNoPart);
    DisposeControl(popup);
    EXPECT_EQ(HandleControlKey(popup, 0, 30, 0), kControlNoPart);
}

// Moves the focus through a window in the order the controls were made. The push button does not
// take it and the hidden field is passed over, which leaves the first field and the list box, with
// a wrap from the last to the first.
TEST_F(Controls, TheFocusMovesAmongTheControlsThatTakeIt) {
    ControlRef a = 0, push = 0, b = 0, hidden = 0;
    EXPECT_EQ(CreateEditTextControl(w, &(r = rect(10, 10, 200, 26)), "", false, nullptr, &a), noErr);
    EXPECT_EQ(CreatePushButtonControl(w, &(r = rect(10, 40, 90, 60)), "OK", &push), noErr);
    EXPECT_EQ(CreateEditTextControl(w, &(r = rect(10, 70, 200, 86)), "", false, nullptr, &hidden), noErr);
    HideControl(hidden);
    b = fruits(w);
    ControlRef focus = 0;
    const ControlRef forward[] = {a, b, a};
    for (ControlRef want : forward) {
        ASSERT_EQ(AdvanceKeyboardFocus(w), noErr);
        GetKeyboardFocus(w, &focus);
        EXPECT_EQ(focus, want);
    }
    // The focus is on the first field here, so going backwards wraps round to the list box.
    ReverseKeyboardFocus(w);
    GetKeyboardFocus(w, &focus);
    EXPECT_EQ(focus, b);
    ClearKeyboardFocus(w);
    GetKeyboardFocus(w, &focus);
    EXPECT_EQ(focus, ControlRef{});
    DisposeControl(a);
    DisposeControl(b);
    // The push button and the hidden field are still in the window, but neither can take the
    // focus, so the move fails.
    EXPECT_EQ(AdvanceKeyboardFocus(w), errCouldntSetFocus);
}

// Checks the content of a button by sampling pixels: a black and white icon whose halves are
// known, the same one dimmed, and a system icon, of which the test knows no more than that it must
// show.
TEST_F(Controls, ButtonContentIsDrawnByTheIconServices) {
    // An 'ICON' whose left half is set: black on the left of the content, white on the right.
    std::vector<UInt8> bits(128);
    // An 'ICON' has 32 rows of 32 bits, 4 bytes to a row and 128 in all. Setting the first two
    // bytes of each row makes the left 16 pixels black.
    for (int row = 0; row < 32; ++row) bits[size_t(row) * 4] = 0xFF, bits[size_t(row) * 4 + 1] = 0xFF;
    Handle icon;
    ASSERT_EQ(PtrToHand(bits.data(), &icon, Size(bits.size())), noErr);
    IconRef folder;
    ASSERT_EQ(GetIconRef(0, kSystemIconsCreator, FOUR_CHAR_CODE("fldr"), &folder), noErr);
    struct Case {
        const char* what;
        ControlButtonContentInfo content;
        bool enabled;
    };
    const Case cases[] = {
        {"ICON handle", {kControlContentICON, 0, icon.id}, true},
        {"ICON handle, disabled", {kControlContentICON, 0, icon.id}, false},
        {"icon reference", {kControlContentIconRef, 0, folder.id}, true},
    };
    SetPortWindowPort(w);
    for (const Case& c : cases) {
        Rect all;
        GetPortBounds(GetWindowPort(w), &all);
        EraseRect(&all);
        ControlRef bevel = 0;
        EXPECT_EQ(CreateBevelButtonControl(w, &(r = rect(10, 10, 60, 60)), "", kControlBevelButtonNormalBevel,
                                 kControlBehaviorPushbutton, &c.content, 0, 0, 0, &bevel), noErr);
        if (!c.enabled) DisableControl(bevel);
        Draw1Control(bevel);
        RGBColor left, right, face;
        // The button spans 10 to 60 and the icon is 32 wide, so centred it covers 19 to 50. Thus
        // 20 lies in its black half and 50 in its white half, while 12,12 is outside it on the
        // button's face.
        GetCPixel(20, 35, &left);
        GetCPixel(50, 35, &right);
        GetCPixel(12, 12, &face);
        if (c.content.contentType == kControlContentICON) {
            EXPECT_LT(left.red, c.enabled ? 0x1000 : 0xF000) << c.what;
            // Enabled, the black half must be pure black. Disabled, it must be lighter than 0x2000
            // but still darker than 0xF000, which means dimmed and not gone.
            if (c.enabled) EXPECT_EQ(left.red, 0) << c.what; else EXPECT_GT(left.red, 0x2000) << c.what;
            EXPECT_GT(right.red, 0xE000) << c.what;
        } else {
            // Some of the folder's pixels differ from the button's face.
            bool differs = false;
            // Takes every second pixel along one row through the icon and stops at the first that
            // differs from the face, since the icon's own colours are not fixed here.
            for (int h = 15; h < 55 && !differs; h += 2) {
                RGBColor p;
                GetCPixel(SInt16(h), 35, &p);
                differs = p.red != face.red || p.green != face.green || p.blue != face.blue;
            }
            EXPECT_TRUE(differs) << c.what;
        }
        DisposeControl(bevel);
    }
    ReleaseIconRef(folder);
    // Two of the buttons used this handle one after the other, so it is released once both are
    // gone. Disposing of a button does not release its content.
    DisposeHandle(icon);
}
