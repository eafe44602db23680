// The answer command headless: titles, the default and cancel buttons, keys,
// "without cancel", the growth for long prompts, the button layout and the
// grammar's errors; and the item toolkit and modal loop it stands on.
#include "tests/files/dialogtest.h"

#include "platform/controls.h"
#include "platform/events.h"

#include <cstring>

namespace {

using dialogtest::ScriptDialogs;

// One run of the dialog. The script queues its input before the statement starts, because run
// returns only once the dialog has closed. It gets the fixture as well as the host, since a click
// is queued through the one and a key through the other.
struct Keys {
    const char* statement;
    std::function<void(ScriptDialogs&, velhost::HeadlessHost&)> script;
    const char* it;
};

class Answer : public ScriptDialogs {
public:
    void click(SInt16 item) { clickitem(item); }
};

// Items are numbered from the last title backwards: with "A" or "B" or "C", item 1 is C, item 2 is
// B and item 3 is A. Return and Enter press item 1, the last title; Escape and command-period
// press item 2, the one before it.
TEST_F(Answer, TitlesDefaultCancelAndKeys) {
    const Keys cases[] = {
        {"answer \"Go\"", [](auto&, auto& h) { h.key("return"); }, "OK"},
        {"answer \"Go\" with \"A\" or \"B\" or \"C\"", [](auto&, auto& h) { h.key("return"); }, "C"},
        {"answer \"Go\" with \"A\" or \"B\" or \"C\"", [](auto&, auto& h) { h.key("escape"); }, "B"},
        {"answer \"Go\" with \"A\" or \"B\" or \"C\"", [](auto& t, auto&) { static_cast<Answer&>(t).click(3); }, "A"},
        {"answer \"Go\" with \"A\" or \"B\" or \"C\"", [](auto& t, auto&) { static_cast<Answer&>(t).click(1); }, "C"},
        {"answer \"Go\" with \"A\", \"B\"", [](auto&, auto& h) { h.key("enter"); }, "B"},
        {"answer \"Go\" with \"A\", \"B\"", [](auto&, auto& h) { h.key(".", cmdKey); }, "A"},
        {"answer \"Go\" with \"A\" or \"B\" without cancel",
         [](auto&, auto& h) {
             h.key("escape");
             h.key(".", cmdKey);
             h.key("return");
         },
         "B"},
        {"answer \"Go\" with A or B", [](auto&, auto& h) { h.key("escape"); }, "A"},
    };
    for (const Keys& c : cases) {
        c.script(*this, *host);
        EXPECT_EQ(run(c.statement), 0) << c.statement;
        EXPECT_EQ(it(), c.it) << c.statement;
        // The result stays empty for a cancelled answer too, unlike ask, which puts "Cancel"
        // there; the choice shows in "it" alone.
        EXPECT_EQ(result(), "") << c.statement;
        EXPECT_FALSE(front()) << "the dialog is gone: " << c.statement;
        // The flag is global, so one left set by "without cancel" would take Escape away from the
        // dialogs that follow.
        EXPECT_EQ(mainglobals.withoutcancel, 0);
    }
}

TEST_F(Answer, GrammarErrors) {
    const std::pair<const char*, int> cases[] = {
        {"answer \"x\" with A or B or C or D", 19},
        {"answer \"x\" of \"A\"", 120},
        {"answer file \"x\" of \"TEXT\"", 121},
        {"answer \"x\" with A at 1,2 junk", 19},
        {"answer \"x\" at 10,10 with \"A\"", 19},
    };
    for (const auto& [statement, err] : cases) {
        EXPECT_EQ(run(statement), err) << statement;
        EXPECT_FALSE(front()) << statement;
    }
}

TEST_F(Answer, LongPromptsGrowTheDialog) {
    std::string three = "one\rtwo\rthree", twenty;
    for (int i = 0; i < 20; ++i) twenty += (i ? "\r" : "") + std::to_string(i);
    harness->set("linesa", three);
    harness->set("linesb", twenty);
    // The dialog grows by 16 pixels for a line past the first, up to a limit: three lines need 2 *
    // 16 = 32, while twenty would need 19 * 16 = 304 and get 208, which is 13 lines.
    const std::pair<const char*, int> cases[] = {{"answer \"short\"", 0}, {"answer linesa", 32}, {"answer linesb", 208}};
    for (const auto& [statement, growth] : cases) {
        int height = 0;
        Rect ok{};
        // The callback runs while the dialog is up, so it has to be queued before the Return that
        // closes it. It writes to locals that outlive the run.
        look([&](DialogRef d) {
            const Rect r = dialogtest::windowbounds(d);
            height = r.bottom - r.top;
            getdlgrect(d, 1, &ok);
        });
        host->key("return");
        ASSERT_EQ(run(statement), 0);
        EXPECT_EQ(height, 120 + growth) << statement;
        EXPECT_EQ(ok.bottom, 120 + growth - 20) << "the buttons move down with the prompt: " << statement;
    }
}

TEST_F(Answer, ButtonLayout) {
    // Right to left from 24 pixels inside the right edge, 10 apart, at least 70 wide.
    std::string dump;
    Rect r1{}, r2{}, r3{};
    look([&](DialogRef d) {
        getdlgrect(d, 1, &r1);
        getdlgrect(d, 2, &r2);
        getdlgrect(d, 3, &r3);
        dump = veldialogs::dump(d);
    });
    host->key("return");
    ASSERT_EQ(run("answer \"Pick\" with \"A\" or \"A much longer title\" or \"C\""), 0);
    // The window is 400 wide and item 1, the last title, stands rightmost: 70 wide, it runs from
    // 306 to 376, so item 2 ends at 296.
    EXPECT_EQ(r1.right, 400 - 24);
    EXPECT_EQ(r2.right, r1.left - 10);
    EXPECT_EQ(r3.right, r2.left - 10);
    EXPECT_EQ(r1.right - r1.left, 70);
    EXPECT_GT(r2.right - r2.left, 70);
    EXPECT_EQ(r1.bottom - r1.top, 20);
    EXPECT_NE(dump.find("\"C\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("default"), std::string::npos) << dump;

    // Titles too wide for the room share it.
    std::string wide(60, 'w');
    harness->set("wide", wide);
    look([&](DialogRef d) {
        getdlgrect(d, 1, &r1);
        getdlgrect(d, 2, &r2);
    });
    host->key("return");
    ASSERT_EQ(run("answer \"Pick\" with wide or wide"), 0);
    EXPECT_GE(r2.left, 24) << "both fit in the window";
    EXPECT_GE(r1.right - r1.left, 70);
}

// Titles too long for the buttons shrunk to the room lose their ends: each
// is drawn within its button, nothing between the buttons or left of them.
TEST_F(Answer, LongTitlesAreDrawnWithinTheirButtons) {
    images::PixelBuffer image;
    Rect r1{}, r2{};
    look([&](DialogRef d) {
        image = dialogtest::pixelsof(d);
        getdlgrect(d, 1, &r1);
        getdlgrect(d, 2, &r2);
    });
    host->key("return");
    ASSERT_EQ(run("answer \"Two long\" with \"This is a very long button title number one\" or "
                  "\"This is another very long button title two\""),
              0);
    ASSERT_GT(image.width, r1.right);
    ASSERT_EQ(r2.right, r1.left - 10);
    // The default ring of item 1 lies 4 pixels around it.
    const UInt32 background = image.at(2, r1.top);
    // Counts the pixels in the buttons' rows that differ from the background, which is sampled at
    // column 2. Of the 10 columns between the two buttons the 6 on the left are scanned; the 4
    // next to item 1 belong to its ring.
    int outside = 0;
    for (SInt32 y = r1.top; y < r1.bottom; ++y)
        for (SInt32 x = 0; x < r1.left - 4; ++x)
            if (x < r2.left || x >= r2.right) outside += image.at(x, y) != background;
    EXPECT_EQ(outside, 0) << "title pixels outside the buttons";
}

TEST_F(Answer, NoInputTakesTheDefaultAndXanswer) {
    // Headless with no input left, a dialog answers with its default button.
    EXPECT_EQ(run("answer \"x\" with \"A\" or \"B\""), 0);
    EXPECT_EQ(it(), "B");
    host->key("escape");
    const unsigned char prompt[] = "\003Why", a[] = "\001A", b[] = "\001B";
    // The entry point returns an item number instead of a title: Escape gives 2, the cancel
    // button. The second call has no titles and finds no input queued, and answers 1, the default.
    EXPECT_EQ(xanswer(prompt, 2, a, b, nullptr), 2);
    EXPECT_EQ(xanswer(prompt, 0, nullptr, nullptr, nullptr), 1);
}

// --- the item toolkit ---------------------------------------------------------------------------

class Items : public ScriptDialogs {
protected:
    // The tests refer to these items by number: 1 is OK, 2 Cancel, 3 the text field, 4 the check
    // box and 5 to 8 the radio buttons. A new item belongs at the end, or the numbers shift. The
    // caller disposes of the dialog.
    DialogRef make() {
        using veldialogs::ItemTemplate;
        std::vector<ItemTemplate> items;
        auto add = [&](UInt8 type, const char* text, int top) {
            ItemTemplate t;
            t.type = type;
            t.text = text;
            t.bounds = Rect{SInt16(top), 10, SInt16(top + 18), 200};
            items.push_back(t);
        };
        add(kButtonDialogItem, "OK", 10);
        add(kButtonDialogItem, "Cancel", 30);
        add(kEditTextDialogItem, "", 50);
        add(kCheckBoxDialogItem, "Check", 70);
        for (int i = 0; i < 4; ++i) add(kRadioButtonDialogItem, "Radio", 90 + 20 * i);
        return veldialogs::newdialog(kMovableModalWindowClass, Rect{40, 40, 240, 260}, "", items);
    }
};

TEST_F(Items, TextNumbersValuesAndRadios) {
    DialogRef d = make();
    ASSERT_TRUE(d);
    const unsigned char seven[] = "\007abcdefg";
    setext(d, 3, seven);
    Str255 out;
    // The 5 is the room in the buffer with the length byte included, so four of the seven
    // characters fit.
    getext(d, 3, out, 5);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 1), out[0]), "abcd");
    // Fractions are cut towards zero, not rounded; text that is not wholly a number gives 0, so
    // "1x" is not 1; a value too large for 16 bits stops at 32767.
    const std::pair<const char*, SInt16> numbers[] = {{"12.9", 12}, {"-3.7", -3}, {"", 0}, {"1x", 0}, {"40000", 32767}};
    for (const auto& [text, n] : numbers) {
        Str255 s;
        s[0] = UInt8(std::strlen(text));
        std::memcpy(s + 1, text, s[0]);
        setext(d, 3, s);
        EXPECT_EQ(getnum(d, 3), n) << text;
    }
    setnum(d, 3, -42);
    EXPECT_EQ(getnum(d, 3), -42);
    setdouble(d, 3, 2.5);
    EXPECT_DOUBLE_EQ(getdouble(d, 3), 2.5);

    const SInt16 first = getvalue(d, 4);
    docheck(d, 4);
    EXPECT_NE(getvalue(d, 4), first);
    docheck(d, 4);
    EXPECT_EQ(getvalue(d, 4), first);

    // A set button is reported as its offset from the first one: item 7 of 5 to 8 gives 7 - 5 = 2.
    // With none set the answer is one past the last item, here 9, which is not an offset.
    EXPECT_EQ(getradio(d, 5, 8), 9) << "none set";
    doradio(d, 5, 8, 7);
    EXPECT_EQ(getradio(d, 5, 8), 2);
    EXPECT_EQ(getvalue(d, 5) + getvalue(d, 6) + getvalue(d, 8), 0);
    EXPECT_EQ(getradio(d, 8, 5), 8) << "first > last";
    DisposeDialog(d);
}

TEST_F(Items, KeysOfTheStandardFilter) {
    struct Case {
        const char* name;
        bool disableok;
        bool nocancel;
        std::function<void(velhost::HeadlessHost&)> keys;
        SInt16 item;
    };
    const Case cases[] = {
        {"return", false, false, [](auto& h) { h.key("return"); }, 1},
        {"escape", false, false, [](auto& h) { h.key("escape"); }, 2},
        {"command-period", false, false, [](auto& h) { h.key(".", cmdKey); }, 2},
        {"return with item 1 disabled", true, false,
         [](auto& h) {
             // A disabled default button must ignore Return. If it did not, the loop would end
             // with item 1 before the Escape is read.
             h.key("return");
             h.key("escape");
         },
         2},
        {"no cancel", false, true,
         [](auto& h) {
             h.key("escape");
             h.key(".", cmdKey);
             h.key("return");
         },
         1},
        {"option-return is the field's", false, false,
         [](auto& h) {
             h.key("return", optionKey);
             h.key("escape");
         },
         2},
    };
    for (const Case& c : cases) {
        DialogRef d = make();
        ASSERT_TRUE(d);
        SetDialogDefaultItem(d, 1);
        if (!c.nocancel) SetDialogCancelItem(d, 2);
        mainglobals.withoutcancel = c.nocancel;
        if (c.disableok) {
            ControlRef ok;
            EXPECT_EQ(GetDialogItemAsControl(d, 1, &ok), noErr);
            HiliteControl(ok, 255);
        }
        ShowWindow(GetDialogWindow(d));
        SelectWindow(GetDialogWindow(d));
        SelectDialogItemText(d, 3, 0, 0);
        c.keys(*host);
        SInt16 item = 0;
        // The modal call returns for the text field as well, with item 3 after a paste for
        // example, so it is repeated until one of the two buttons is hit.
        do MovableModalDialog(d, PdialogRTstdialog, &item);
        while (item != 1 && item != 2);
        EXPECT_EQ(item, c.item) << c.name;
        // This flag is global and would carry over into the next case, whose Escape could then do
        // nothing.
        mainglobals.withoutcancel = 0;
        DisposeDialog(d);
        velinput::reset();
    }
}

TEST_F(Items, ClicksOutsideBeepAndPasteReportsTheField) {
    DialogRef d = make();
    ShowWindow(GetDialogWindow(d));
    SelectWindow(GetDialogWindow(d));
    SelectDialogItemText(d, 3, 0, 0);
    host->setclipboardtext("pasted");
    host->click(Point{5, 600});  // outside: a beep, nothing chosen
    host->key("v", cmdKey);
    SInt16 item = 0;
    MovableModalDialog(d, PdialogRTstdialog, &item);
    EXPECT_EQ(item, 3);
    MovableModalDialog(DialogRef(), PdialogRTstdialog, &item);
    EXPECT_EQ(item, 0) << "a null dialog returns at once";
    DisposeDialog(d);
}

TEST(CollectToReturn, LinesOfAText) {
    std::string text = "first\r\r" + std::string(300, 'x') + "\rlast";
    text.push_back('\0');
    const UInt8* p = reinterpret_cast<const UInt8*>(text.c_str());
    Str255 line;
    SInt16 truncated = 0;
    // True means that the line ended at a return, false that the text ended at its zero byte; the
    // line is filled in both cases.
    EXPECT_TRUE(collectoreturn(&p, line, &truncated));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(line + 1), line[0]), "first");
    EXPECT_EQ(*p, 13) << "left on the return";
    // Stepping over the return is the caller's part. Without it the next call would stop at the
    // same return and give an empty line.
    ++p;
    EXPECT_TRUE(collectoreturn(&p, line, &truncated));
    EXPECT_EQ(line[0], 0);
    ++p;
    // The 300 characters do not fit in a Str255: 255 are kept, the flag is set, and the pointer
    // still passes over the other 45 to the return.
    EXPECT_TRUE(collectoreturn(&p, line, &truncated));
    EXPECT_EQ(line[0], 255);
    EXPECT_EQ(truncated, 1);
    ++p;
    EXPECT_FALSE(collectoreturn(&p, line, nullptr));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(line + 1), line[0]), "last");
}

} // namespace
