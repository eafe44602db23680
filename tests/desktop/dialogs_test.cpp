// Dialogs on the headless desktop: the application's dialogs drawn (text
// dumps and golden images), scripted runs of the modal loop (keys, tab,
// typing, pasting, the time-out on the manual clock), alerts, a three-button
// standard alert and a sheet whose buttons reach their handler.
#include "tests/desktop/desktoptest.h"

#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/eventhandlers.h"
#include "platform/fonts.h"
#include "platform/memory.h"
#include "platform/menus.h"
#include "platform/resources.h"
#include "tests/support/testsupport.h"
#include "platform/quickdraw.h"
#include "platform/textedit.h"
#include "tests/support/golden.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using desktoptest::Desktop;
using desktoptest::PString;
using desktoptest::pt;

class Dialogs : public Desktop {
protected:
    // Both resets run while the desktop is open: this one after the base fixture has opened the
    // host, the one in TearDown before the host is closed.
    void SetUp() override {
        Desktop::SetUp();
        veldialogs::reset();
    }
    void TearDown() override {
        veldialogs::reset();
        Desktop::TearDown();
    }
    // The global point inside an item, a few pixels from its top left.
    Point at(DialogRef d, DialogItemIndex item) {
        Rect content, box;
        GetWindowBounds(GetDialogWindow(d), kWindowContentRgn, &content);
        DialogItemType type;
        ControlRef c;
        GetDialogItem(d, item, &type, &c, &box);
        // Item boxes are relative to the window's content, while the host's clicks are global, so
        // the content's origin is added. A box at (10, 10) in a content at (100, 100) gives (115,
        // 115).
        return pt(content.left + box.left + 5, content.top + box.top + 5);
    }
    // Shows a dialog in front and runs it until item 1 or 2 (or the end of the script).
    DialogItemIndex run(DialogRef d, ModalFilterProcPtr filter = nullptr) {
        ShowWindow(GetDialogWindow(d));
        SelectWindow(GetDialogWindow(d));
        DialogItemIndex item = 0;
        // Items other than 1 and 2 go round again, so a click in an edit item or a list does not
        // end the run. An item of 0 means that the script ran out, and stopping there keeps the
        // loop from waiting for input that never comes.
        do ModalDialog(filter, &item);
        while (item != 1 && item != 2 && item != 0);
        return item;
    }
};

struct Shown {
    SInt16 id;
    DialogItemIndex items;
};

TEST_F(Dialogs, EveryApplicationDialogLoadsHiddenAndDraws) {
    // Pairs of a dialog's resource id and the number of items its list must hold.
    const Shown all[] = {{50, 3}, {100, 3}, {130, 4}, {204, 3}, {650, 4}, {660, 4}, {670, 6}, {1300, 8}, {1301, 6}, {1400, 8}, {2100, 7}, {2101, 10}, {13400, 3}};
    // A Pascal string written by hand: the first byte, 0x0C, is the length 12 of the text after
    // it. It becomes the first ParamText string and shows up in item 4 of dialog 660 below.
    const UInt8 p0[] = "\x0C" "Pick a color";
    ParamText(p0, nullptr, nullptr, nullptr);
    for (const Shown& s : all) {
        DialogRef d = GetNewDialog(s.id, nullptr, kFirstWindowOfClass);
        ASSERT_TRUE(IsValidDialog(d)) << s.id;
        EXPECT_EQ(CountDITL(d), s.items) << s.id;
        EXPECT_FALSE(IsWindowVisible(GetDialogWindow(d))) << s.id;
        EXPECT_EQ(GetDialogFromWindow(GetDialogWindow(d)), d);
        // Erasing and drawing go to the current port, so the dialog's own port is set first. The
        // window is still hidden, which is why the image is taken from its port and not from the
        // screen.
        SetPortWindowPort(GetDialogWindow(d));
        Rect port;
        GetPortBounds(GetWindowPort(GetDialogWindow(d)), &port);
        EraseRect(&port);
        DrawDialog(d);
        images::PixelBuffer image = testsupport::capture(GetWindowPort(GetDialogWindow(d)));
        EXPECT_TRUE(testsupport::matchesgolden("desktop/dialog-" + std::to_string(s.id), image,
                                               {.channel = 8, .differingfraction = 0.002}))
            << s.id;
        DisposeDialog(d);
        EXPECT_FALSE(IsValidDialog(d));
    }
    DialogRef list = GetNewDialog(660, nullptr, kFirstWindowOfClass);
    // A dumped box reads top, left, bottom, right: the OK button at [264,230,284,304] is 20 high
    // and 74 wide.
    EXPECT_EQ(veldialogs::dump(list), "1 button \"OK\" [264,230,284,304] default\n"
                                      "2 button \"Cancel\" [264,146,284,220]\n"
                                      "3 user \"\" [44,16,252,304] disabled\n"
                                      "4 text \"Pick a color\" [12,16,36,304] disabled\n");
    // An id with no dialog resource gives a null reference, not an empty dialog.
    EXPECT_EQ(GetNewDialog(999, nullptr, kFirstWindowOfClass), DialogRef());
}

// A scripted run of the ask dialog: what the script does, the item that ends
// the run and the answer left in the edit item.
struct AskRun {
    const char* name;
    std::function<void(velhost::HeadlessHost&)> script;
    DialogItemIndex item;
    const char* answer;
};

TEST_F(Dialogs, ScriptedRunsOfTheAskDialog) {
    // The keys go to item 4, the edit item, which has the keyboard focus from the start. Tab
    // brings the focus back to that same item with its text selected, so the next typing or cut
    // replaces or takes the whole answer.
    const AskRun runs[] = {
        {"typing then Return", [](auto& h) { h.type("hello"); h.key("return"); }, 1, "hello"},
        {"Enter", [](auto& h) { h.type("hi"); h.key("enter"); }, 1, "hi"},
        {"Escape cancels", [](auto& h) { h.type("abc"); h.key("escape"); }, 2, "abc"},
        {"command-period cancels", [](auto& h) { h.type("x"); h.key(".", cmdKey); }, 2, "x"},
        {"backspace", [](auto& h) { h.type("hellp"); h.key("backspace"); h.type("o"); h.key("return"); }, 1, "hello"},
        {"tab selects the whole answer", [](auto& h) { h.type("first"); h.key("tab"); h.type("yo"); h.key("return"); },
         1, "yo"},
        {"pasting", [](auto& h) { h.setclipboardtext("pasted"); h.key("v", cmdKey); h.key("return"); }, 1, "pasted"},
        {"cut and paste back twice",
         [](auto& h) { h.type("ab"); h.key("tab"); h.key("x", cmdKey); h.key("v", cmdKey); h.key("v", cmdKey);
                       // By now the clipboard holds the cut "ab" and the item was emptied, so the
                       // two pastes, one after the other, leave "abab".
                       h.key("return"); },
         1, "abab"},
    };
    for (const AskRun& r : runs) {
        // A fresh dialog for each run, so that no answer is carried over from the run before.
        DialogRef d = GetNewDialog(130, nullptr, kFirstWindowOfClass);
        ASSERT_TRUE(IsValidDialog(d));
        // Escape and command-period need a cancel item to press; the next test shows Escape doing
        // nothing without one.
        SetDialogCancelItem(d, 2);
        EXPECT_EQ(GetDialogKeyboardFocusItem(d), 4);
        // This only queues the input; the dialog meets it inside run, after it has been shown and
        // selected.
        r.script(*host);
        EXPECT_EQ(run(d), r.item) << r.name;
        // The text must be read before the dialog is disposed. A cancelled run keeps what was
        // typed too: the dialog does not restore the old answer.
        EXPECT_EQ(GetDialogItemString(d, 4), r.answer) << r.name;
        DisposeDialog(d);
    }
}

TEST_F(Dialogs, ClicksTheTimeOutAndDisabledOrMissingItems) {
    // A click on Cancel.
    DialogRef d = GetNewDialog(130, nullptr, kFirstWindowOfClass);
    // The point is worked out while the dialog is still hidden, which holds because its bounds are
    // already set and showing it leaves them alone.
    host->click(at(d, 2));
    EXPECT_EQ(run(d), 2);
    DisposeDialog(d);

    // The time-out presses item 1 after its seconds without input.
    d = GetNewDialog(130, nullptr, kFirstWindowOfClass);
    // The last argument is in seconds, the waits below in ticks of which 60 make a second, so the
    // time-out is 120 ticks.
    SetDialogTimeout(d, 1, 2);
    const UInt32 start = TickCount();
    host->wait(60);
    host->type("a");  // input starts the wait again
    host->wait(130);
    EXPECT_EQ(run(d), 1);
    // The typing comes at tick 60 and the time-out 120 ticks after it, within the wait of 130, so
    // at least 180 ticks pass. Had the typing not started the count again, the run would have
    // ended at about 120 and failed here.
    EXPECT_GE(TickCount() - start, 60u + 120u);
    DisposeDialog(d);

    // Without a cancel item Escape does nothing; with item 1 disabled Return does nothing.
    d = GetNewDialog(130, nullptr, kFirstWindowOfClass);
    SetDialogItem(d, 1, kButtonDialogItem | kItemDisableBit, nullptr, nullptr);
    host->key("escape");
    host->key("return");
    EXPECT_EQ(run(d), 0);  // the script ran out
    // A hidden item takes no clicks; shown again it does.
    HideDialogItem(d, 2);
    ShowWindow(GetDialogWindow(d));
    // Hiding an item moves its box 16384 to the right, so at gives a point far outside the window.
    // Taking the same amount off gives the place where the button stood and will stand again.
    const Point cancel = pt(at(d, 2).h - 16384, at(d, 2).v);
    // The same point is clicked twice: with the item hidden the script runs out and the result is
    // 0, with it shown the result is 2.
    host->click(cancel);
    EXPECT_EQ(run(d), 0);
    ShowDialogItem(d, 2);
    host->click(cancel);
    EXPECT_EQ(run(d), 2);
    DisposeDialog(d);
}

// The idle callback is a plain function without captures, so it counts in a variable at file
// level, which the test sets to 0 before use.
int idlecalls = 0;
void onidle(DialogRef, void*) { ++idlecalls; }

TEST_F(Dialogs, IdleTimerFiresOnceAfterIdling) {
    DialogRef d = GetNewDialog(130, nullptr, kFirstWindowOfClass);
    idlecalls = 0;
    // The timer waits for 30 ticks without input. The first two waits make 80 idle ticks and one
    // call, where a repeating timer would have made two; the typing arms it again, and the last 40
    // ticks bring the second call.
    SetDialogIdleTimer(d, 30, onidle, nullptr);
    host->wait(40);
    host->wait(40);
    host->type("a");
    host->wait(40);
    host->key("return");
    EXPECT_EQ(run(d), 1);
    EXPECT_EQ(idlecalls, 2);
}

TEST_F(Dialogs, AlertWithParamTextAndAppendedIcon) {
    ParamText(PString("The disk is full."), nullptr, nullptr, nullptr);
    // The key is queued first because CautionAlert runs its own loop and returns only when an item
    // has been hit or the script has ended.
    host->key("return");
    EXPECT_EQ(CautionAlert(110, nullptr), 1);
    // An alert id without a resource returns -1 at once instead of an item number.
    EXPECT_EQ(Alert(4242, nullptr), -1);

    DialogRef d = GetNewDialog(100, nullptr, kFirstWindowOfClass);
    SetDialogItemText(d, 2, PString("Saved."));
    AppendDITL(d, 1129, appendDITLRight);
    // Dialog 100 has 3 items of its own, so the appended list brings one, and that one becomes
    // item 4.
    ASSERT_EQ(CountDITL(d), 4);
    DialogItemType type;
    ControlRef c;
    Rect box;
    GetDialogItem(d, 4, &type, &c, &box);
    EXPECT_EQ(type, kIconDialogItem | kItemDisableBit);
    // Appending on the right shifts the new item past the old content: its left edge lands at 384.
    // The window must then have grown far enough to hold it, which the port's right edge shows.
    EXPECT_EQ(box.left, 364 + 20);
    Rect port;
    GetPortBounds(GetWindowPort(GetDialogWindow(d)), &port);
    EXPECT_GE(port.right, box.right);
    // Shortening takes items off the end, so the appended icon goes and the text of item 2,
    // checked next, stays as it was set.
    ShortenDITL(d, 1);
    EXPECT_EQ(CountDITL(d), 3);
    Str255 text;
    GetDialogItemText(d, 2, text);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "Saved.");
}

TEST_F(Dialogs, ThreeButtonStandardAlert) {
    AlertStdAlertParamRec p;
    p.defaultText = "Save";
    p.cancelText = "Cancel";
    p.otherText = "Don't Save";
    // This ties Escape to item 2. The default button is left at the record's initial value, which
    // the dump below shows to be item 1.
    p.cancelButton = kAlertStdAlertCancelButton;
    struct Case {
        std::function<void(velhost::HeadlessHost&, DialogRef)> script;
        SInt16 item;
    };
    // The scripts take the alert as an argument because a click needs the place of a button, which
    // is known only once the alert exists. The last two cases tell the third button from Cancel.
    const Case cases[] = {
        {[](auto& h, DialogRef) { h.key("return"); }, 1},
        {[](auto& h, DialogRef) { h.key("escape"); }, 2},
        {[this](auto& h, DialogRef d) { h.click(at(d, 3)); }, 3},
        {[this](auto& h, DialogRef d) { h.click(at(d, 2)); }, 2},
    };
    // An alert is made anew for each case, since RunStandardAlert disposes it before returning.
    for (const Case& c : cases) {
        DialogRef alert;
        ASSERT_EQ(CreateStandardAlert(kAlertCautionAlert, "Save the changes to \"Home\"?",
                                      "Your changes are lost if you do not save them.", &p, &alert),
                  noErr);
        // The layout is the same in the four cases, so the dump and the image are checked once,
        // before the alert runs and is gone.
        if (c.item == 1) {
            // Save ends at the right margin, 400, and Cancel ends 12 pixels before it begins, at
            // 308. The third button stands apart at the left margin of 20.
            EXPECT_EQ(veldialogs::dump(alert),
                      "1 button \"Save\" [74,320,94,400] default\n"
                      "2 button \"Cancel\" [74,228,94,308] cancel\n"
                      "3 button \"Don't Save\" [74,20,94,110]\n"
                      "4 icon \"\" [20,20,52,52] disabled\n"
                      "5 text \"Save the changes to \"Home\"?\" [20,68,35,400] disabled\n"
                      "6 text \"Your changes are lost if you do not save them.\" [43,68,58,400] disabled\n");
            SetPortWindowPort(GetDialogWindow(alert));
            Rect port;
            GetPortBounds(GetWindowPort(GetDialogWindow(alert)), &port);
            EraseRect(&port);
            DrawDialog(alert);
            EXPECT_TRUE(testsupport::matchesgolden("desktop/dialog-threebuttons",
                                                   testsupport::capture(GetWindowPort(GetDialogWindow(alert))),
                                                   {.channel = 8, .differingfraction = 0.002}));
        }
        c.script(*host, alert);
        SInt16 hit = 0;
        ASSERT_EQ(RunStandardAlert(alert, nullptr, &hit), noErr);
        EXPECT_EQ(hit, c.item);
        EXPECT_FALSE(IsValidDialog(alert));
    }
    // Cancel 0: Escape does nothing.
    p.cancelButton = 0;
    host->key("escape");
    // The starting value is neither an item nor 0, so the check below proves that the call wrote 0
    // when no button was pressed.
    SInt16 hit = -5;
    EXPECT_EQ(StandardAlert(kAlertStopAlert, "Stop.", "", &p, &hit), noErr);
    EXPECT_EQ(hit, 0);
    // An unknown alert kind is refused with paramErr; no input is queued for it.
    EXPECT_EQ(StandardAlert(9, "Bad kind", "", &p, &hit), paramErr);
}

// The default ring stands around the default button alone: an alert whose
// default is its Cancel keeps no ring drawn around its first button, where
// the ring stood before the default moved (a movable alert draws its
// buttons as they are made).
TEST_F(Dialogs, TheDefaultRingIsAroundTheDefaultButtonOnly) {
    AlertStdAlertParamRec p;
    p.movable = true;
    p.defaultText = "Replace";
    p.cancelText = "Cancel";
    p.defaultButton = kAlertStdAlertCancelButton;
    p.cancelButton = kAlertStdAlertCancelButton;
    DialogRef alert;
    ASSERT_EQ(CreateStandardAlert(kAlertCautionAlert, "Replace it?", "", &p, &alert), noErr);
    // Dark pixels on the row two above a button, across its middle half, as
    // the alert shows while it waits.
    int rings[3] = {-1, -1, -1};
    // A call step is queued ahead of Escape, so it runs inside RunStandardAlert's loop while the
    // alert is still up. The alert could not be inspected afterwards, as it is disposed by then.
    velhost::Step look;
    look.kind = velhost::Step::Kind::call;
    look.call = [&] {
        const images::PixelBuffer image = testsupport::capture(GetWindowPort(GetDialogWindow(alert)));
        for (DialogItemIndex item : {1, 2}) {
            DialogItemType type;
            ControlRef c;
            Rect box;
            GetDialogItem(alert, item, &type, &c, &box);
            // The middle half keeps clear of the ring's rounded corners: for a button from 320 to
            // 400 the quarter is 20 and the columns are 340 to 379.
            const int y = box.top - 2, quarter = (box.right - box.left) / 4;
            rings[item] = 0;
            // The lowest byte of a pixel, its blue, is enough to tell the dark ring from the light
            // background.
            for (int x = box.left + quarter; x < box.right - quarter; ++x)
                if ((image.at(x, y) & 0xFF) < 0x80) ++rings[item];
        }
    };
    host->add(look);
    host->key("escape");
    SInt16 hit = 0;
    ASSERT_EQ(RunStandardAlert(alert, nullptr, &hit), noErr);
    EXPECT_EQ(hit, 2);
    EXPECT_GT(rings[2], 0) << "the default button has its ring";
    EXPECT_EQ(rings[1], 0) << "the first button keeps a ring it no longer has";
}

TEST_F(Dialogs, AboutBox) {
    // An empty string gets no item: with the third one empty the box has its icon and three texts.
    DialogRef about = veldialogs::aboutbox("Velmora Player", "Version 1.0", "", "\xA9 The Velmora authors");
    ASSERT_TRUE(IsValidDialog(about));
    WindowRef w = GetDialogWindow(about);
    EXPECT_EQ(GetWindowKind(w), kApplicationWindowKind);
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_EQ(FrontWindow(), w);
    EXPECT_EQ(veldialogs::dump(about), "1 icon \"\" [20,118,84,182] disabled\n"
                                       "2 text \"Velmora Player\" [96,20,114,280] disabled\n"
                                       "3 text \"Version 1.0\" [120,20,136,280] disabled\n"
                                       "4 text \"\xA9 The Velmora authors\" [142,20,156,280] disabled\n");
    // What the window shows once the box is up: nobody else draws it.
    EXPECT_TRUE(testsupport::matchesgolden("desktop/dialog-about", testsupport::capture(GetWindowPort(w)),
                                           {.channel = 8, .differingfraction = 0.002}));
    // A second call replaces the first.
    DialogRef again = veldialogs::aboutbox("Velmora Player", "Version 1.0", "A player of cards.", "");
    EXPECT_FALSE(IsValidDialog(about));
    EXPECT_EQ(CountDITL(again), 4);
}

// A static text item as high as its lines down to the last baseline shows
// that line's descenders below its box; a line whose baseline lies below the
// box is cut at the box's bottom.
TEST_F(Dialogs, AStaticTextsLastLineKeepsItsDescenders) {
    constexpr int left = 20, top = 20, width = 120;
    const struct {
        const char* text;
        int lines;        // whole lines above the last one the box holds
        bool baseline;    // the box ends at that line's baseline, else halfway to it
        bool inkbelow;    // dark pixels below the box
    } cases[] = {
        {"gy", 0, true, true},
        {"Ag\rgy", 1, true, true},
        {"gy\rgy", 1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The item starts without a box because its height depends on the font, whose measures can
        // be asked for only once the dialog exists and its port is current. SetDialogItem gives it
        // the real box below.
        veldialogs::ItemTemplate item;
        item.type = kStaticTextDialogItem | kItemDisableBit;
        item.text = c.text;
        DialogRef d = veldialogs::newdialog(kMovableModalWindowClass, Rect{0, 0, 120, 200}, "", {item});
        ASSERT_TRUE(IsValidDialog(d));
        const WindowRef w = GetDialogWindow(d);
        SetPortWindowPort(w);
        FontInfo font{};
        GetFontInfo(&font);
        // Without a descent there would be no rows below the baseline to look at.
        ASSERT_GT(font.descent, 1);
        const int line = font.ascent + font.descent + font.leading;
        // Taking an ascent of 12, a descent of 3 and a leading of 1, a line is 16 high. The second
        // case ends at 20 + 16 + 12 = 48, on the second line's baseline; the third ends at 20 + 16
        // + 6 = 42, halfway down to it.
        const int bottom = top + c.lines * line + (c.baseline ? font.ascent : font.ascent / 2);
        const Rect box{SInt16(top), SInt16(left), SInt16(bottom), SInt16(left + width)};
        SetDialogItem(d, 1, item.type, nullptr, &box);
        Rect all;
        GetPortBounds(GetWindowPort(w), &all);
        EraseRect(&all);
        DrawDialog(d);
        const images::PixelBuffer image = testsupport::capture(GetWindowPort(w));
        int dark = 0;
        // The rows just below the box are searched. In the first two cases they hold the
        // descenders of g and y; in the third they lie across the body of the second line, so dark
        // pixels there would mean that the line was not cut.
        for (int y = bottom; y < bottom + font.descent + font.leading; ++y)
            for (int x = left; x < left + width; ++x)
                if ((image.at(x, y) & 0xFF) < 0x80) ++dark;
        EXPECT_EQ(dark > 0, c.inkbelow) << dark;
        DisposeDialog(d);
    }
}

TEST_F(Dialogs, MenuFromItsResource) {
    testsupport::TempDir dir;
    const auto path = dir / "menus.rsrc";
    ASSERT_EQ(CreateResFileAtPath(path), noErr);
    const SInt16 file = OpenResFileFromPath(path, fsRdWrPerm);
    ASSERT_GT(file, 0);
    // The new file is made the current one, so AddResource puts the menu into it and GetMenu finds
    // it there.
    UseResFile(file);
    // Menu 200 "Edit": the menu and item 1 enabled, item 2 not; Cut with key X, Copy checked and bold.
    const UInt8 bytes[] = {0, 200, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 4, 'E', 'd', 'i', 't',
                           3, 'C', 'u', 't', 0, 'X', 0, 0,
                           4, 'C', 'o', 'p', 'y', 0, 0, 0x12, 1,
                           0};
    Handle h;
    ASSERT_EQ(PtrToHand(bytes, &h, sizeof bytes), noErr);
    // From here the handle belongs to the resource file, so the test does not dispose it.
    AddResource(h, FOUR_CHAR_CODE("MENU"), 200, PString("Edit"));
    MenuRef menu = GetMenu(200);
    ASSERT_TRUE(menu);
    EXPECT_EQ(GetMenuID(menu), 200);
    ASSERT_EQ(CountMenuItems(menu), 2);
    Str255 text;
    GetMenuItemText(menu, 2, text);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "Copy");
    CharParameter key = 0;
    GetItemCmd(menu, 1, &key);
    EXPECT_EQ(key, 'X');
    EXPECT_TRUE(IsMenuItemEnabled(menu, 1));
    EXPECT_FALSE(IsMenuItemEnabled(menu, 2));
    DisposeMenu(menu);
    // No menu resource has the id 201, so nothing comes back.
    EXPECT_FALSE(GetMenu(201));
    // The file is closed before the temporary directory, declared first and so destroyed last,
    // goes away.
    CloseResFile(file);
}

// The references of the buttons hit, in the order of the hits. The handler is a plain function, so
// it leaves them here for the test to read.
std::vector<SRefCon> sheethits;
OSStatus onsheethit(EventHandlerCallRef, EventRef event, void*) {
    ControlRef control;
    EXPECT_EQ(GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control, nullptr, &control), noErr);
    // A sheet button's control reference is its item number, which lets the test compare these
    // values with the items from DialogSelect.
    sheethits.push_back(GetControlReference(control));
    return noErr;
}

TEST_F(Dialogs, SheetButtonsReachTheirHandler) {
    WindowRef parent = desktoptest::window(kDocumentWindowClass, kWindowStandardDocumentAttributes,
                                           desktoptest::rect(40, 60, 540, 420), "card");
    const EventTypeSpec hit{kEventClassControl, kEventControlHit};
    ASSERT_EQ(InstallWindowEventHandler(parent, onsheethit, 1, &hit, nullptr, nullptr), noErr);
    AlertStdAlertParamRec p;
    p.cancelText = "Cancel";
    DialogRef sheet;
    // The sheet sends its hits to the target given here. That is the parent window's, where the
    // handler was installed, so the handler needs no installing on the sheet itself.
    ASSERT_EQ(CreateStandardSheet(kAlertNoteAlert, "Revert to the saved version?", "", &p,
                                  GetWindowEventTarget(parent), &sheet),
              noErr);
    ASSERT_EQ(ShowSheetWindow(GetDialogWindow(sheet), parent), noErr);
    sheethits.clear();
    // The points are taken after ShowSheetWindow, because attaching the sheet to its parent
    // decides where it stands on the screen.
    host->click(at(sheet, 2));
    host->click(at(sheet, 1));
    std::vector<DialogItemIndex> items;
    // A sheet has no modal loop of its own: the events come through the ordinary loop and
    // DialogSelect turns them into items. The sheet also stays up after Cancel is hit, so the
    // second click still finds it.
    runscript([&](EventRecord& e) {
        DialogRef d;
        DialogItemIndex item;
        if (IsDialogEvent(&e) && DialogSelect(&e, &d, &item)) items.push_back(item);
    });
    EXPECT_EQ(items, (std::vector<DialogItemIndex>{2, 1}));
    EXPECT_EQ(sheethits, (std::vector<SRefCon>{2, 1}));
    // Hits do not close the sheet; this call does, and disposes its dialog.
    EXPECT_EQ(CloseStandardSheet(sheet, 0), noErr);
    EXPECT_FALSE(IsValidDialog(sheet));
}

} // namespace

TEST_F(Dialogs, AListBoxItemIsMarkedAndTakesClicksAndKeys) {
    testsupport::TempDir dir;
    const auto path = dir / "listbox.rsrc";
    ASSERT_EQ(CreateResFileAtPath(path), noErr);
    const SInt16 file = OpenResFileFromPath(path, fsRdWrPerm);
    ASSERT_GT(file, 0);
    // The file has to be current from here until the dialog is made, since the dialog's third item
    // is built from the control resource added to it.
    UseResFile(file);
    // 'CNTL' 600: a list box (definition 352) without a description.
    const UInt8 cntl[] = {0, 0, 0, 0, 0, 80, 0, 150, 0, 0, 1, 0, 0, 0, 0, 0, 0x01, 0x60, 0, 0, 0, 0, 0};
    Handle h;
    ASSERT_EQ(PtrToHand(cntl, &h, sizeof cntl), noErr);
    AddResource(h, FOUR_CHAR_CODE("CNTL"), 600, PString("List"));
    std::vector<veldialogs::ItemTemplate> items(3);
    items[0] = {Rect{100, 160, 120, 230}, kButtonDialogItem, "OK", 0};
    items[1] = {Rect{100, 80, 120, 150}, kButtonDialogItem, "Cancel", 0};
    // This item names its control by resource id, 600, where the buttons carry a title and 0.
    items[2] = {Rect{10, 10, 90, 150}, kResourceControlDialogItem, "", 600};
    DialogRef d = veldialogs::newdialog(kMovableModalWindowClass, Rect{100, 100, 230, 340}, "Pick", items);
    ASSERT_TRUE(IsValidDialog(d));
    // Return presses the default item, so without this the last key of the script would not end
    // the run.
    SetDialogDefaultItem(d, 1);
    ControlRef box = 0;
    ASSERT_EQ(GetDialogItemAsControl(d, 3, &box), noErr);
    // The list belongs to the control and is only borrowed here: disposing the dialog disposes it
    // too, as the last check shows.
    ListHandle list = 0;
    ASSERT_EQ(GetControlData(box, 0, kControlListBoxListHandleTag, sizeof list, &list, nullptr), noErr);
    ASSERT_TRUE(IsValidList(list));
    EXPECT_EQ(GetListRefCon(list), SInt32(FOUR_CHAR_CODE("LIST")));
    LAddRow(6, 0, list);
    // Cell has its row first, so i walks down the six rows of the single column.
    for (SInt32 i = 0; i < 6; ++i) LSetCell("row", 3, Cell{i, 0}, list);
    Point cell;
    GetListCellSize(list, &cell);
    // A click on the second row, then the down arrow: the third row; Return ends it.
    Point second = at(d, 3);
    // The point from at lies 5 pixels inside the box, in the first row; adding one cell height
    // moves it to the same place in the second.
    second.v = SInt16(second.v + cell.v);
    host->click(second);
    host->key("down");
    host->key("return");
    EXPECT_EQ(run(d), 1);
    // The search starts at row 0 and stops at the first selected cell. Finding row 2, counted from
    // 0, therefore also shows that the clicked row 1 lost its selection when the arrow moved on.
    Cell selected{};
    ASSERT_TRUE(LGetSelect(true, &selected, list));
    EXPECT_EQ(selected.v, 2);
    DisposeDialog(d);
    EXPECT_FALSE(IsValidList(list));
    CloseResFile(file);
}
