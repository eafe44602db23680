// The ask command headless: typed answers, the default answer, cancel, the
// password's key, the growth for long prompts and answers, ask file through
// the scripted chooser; and ask list: rows, numbers and texts, empty lines,
// preselected rows, buttons, type-ahead, arrows and the wheel.
#include "tests/files/dialogtest.h"
#include "tests/files/filetest.h"

#include "foundation/namekey.h"
#include "tests/support/golden.h"
#include "platform/lists.h"

#include <cstring>
#include <fstream>
#include <filesystem>
#include <tuple>

namespace {

namespace fs = std::filesystem;
using dialogtest::ScriptDialogs;

using Script = std::function<void(velhost::HeadlessHost&)>;
// One run of a dialog, with both places it reports to. A plain ask leaves the result empty when
// accepted, and "Cancel" with an empty "it" when cancelled; ask list puts the title of the pressed
// button in the result instead.
struct Case {
    const char* statement;
    Script script;
    const char* it;
    const char* result;
};

class Ask : public ScriptDialogs {
protected:
    void check(const Case& c) {
        c.script(*host);
        EXPECT_EQ(run(c.statement), 0) << c.statement;
        EXPECT_EQ(it(), c.it) << c.statement;
        EXPECT_EQ(result(), c.result) << c.statement;
        EXPECT_FALSE(front()) << c.statement;
    }
    // The text that "it" should hold for a password: the key of the typed text, printed as a
    // signed 32-bit number. A key with its top bit set is therefore negative, 0xFFFFFFFF being
    // "-1".
    static std::string key(const char* text) {
        std::uint32_t k = 0;
        getkey(filetest::pstring(text), &k);
        return std::to_string(SInt32(k));
    }
};

TEST_F(Ask, TypedDefaultCancelAndPassword) {
    // The cases below keep a pointer into this string, so it has to outlive them unchanged.
    const std::string secret = key("Secret");
    // Typing replaces the default answer: "Al" over "Bob" gives "Al", not "BobAl". The key of a
    // password ignores case and is taken from the text after editing, so "Secrex", a backspace and
    // "t" give the key of "Secret".
    const Case cases[] = {
        {"ask \"Name?\"", [](auto& h) { h.type("Ann"), h.key("return"); }, "Ann", ""},
        {"ask \"Name?\" with \"Bob\"", [](auto& h) { h.key("return"); }, "Bob", ""},
        {"ask \"Name?\" with \"Bob\"", [](auto& h) { h.type("Al"), h.key("enter"); }, "Al", ""},
        {"ask \"Name?\" with \"Bob\"", [](auto& h) { h.key("escape"); }, "", "Cancel"},
        {"ask \"Name?\" with \"Bob\" without cancel",
         [](auto& h) { h.key("escape"), h.key(".", cmdKey), h.key("return"); }, "Bob", ""},
        {"ask password \"Word?\"", [](auto& h) { h.type("Secret"), h.key("return"); }, secret.c_str(), ""},
        {"ask password \"Word?\"", [](auto& h) { h.type("SECRET"), h.key("return"); }, secret.c_str(), ""},
        {"ask password \"Word?\" with \"ignored\"",
         [](auto& h) { h.type("Secrex"), h.key("backspace"), h.type("t"), h.key("return"); }, secret.c_str(), ""},
        {"ask password \"Word?\"", [](auto& h) { h.type("x"), h.key("escape"); }, "", "Cancel"},
    };
    for (const Case& c : cases) check(c);
    EXPECT_EQ(passte[0], 0) << "the typed password is not kept";
}

TEST_F(Ask, PasswordFieldShowsBullets) {
    std::string shown;
    host->type("abc");
    // Item 4 is the answer field. The callback is queued after the three letters and before the
    // Return, so it reads the field while they are still in it.
    look([&](DialogRef d) { shown = GetDialogItemString(d, 4); });
    host->key("return");
    ASSERT_EQ(run("ask password \"Word?\""), 0);
    EXPECT_EQ(shown, "\xA5\xA5\xA5");
}

TEST_F(Ask, TheInstrumentPicker) {
    // The order of the cases matters: the last two open no dialog and expect the 7 that the fifth
    // left in "it". Down goes from 41 to 42, and Up from 0 gives 1, so the choice does not fall
    // below the first instrument.
    const Case cases[] = {
        {"ask instrument \"Which?\"", [](auto& h) { h.key("return"); }, "1", ""},
        {"ask instrument \"Which?\" with 41", [](auto& h) { h.key("down"), h.key("return"); }, "42", ""},
        {"ask instrument \"Which?\" with 0", [](auto& h) { h.key("up"), h.key("return"); }, "1", ""},
        {"ask instrument \"Which?\" with 5", [](auto& h) { h.key("escape"); }, "", "Cancel"},
        // Accepted, the result is empty, not what the cancel before left.
        {"ask instrument \"Which?\" with 7", [](auto& h) { h.key("return"); }, "7", ""},
        // No instrument of that number: nothing is asked, nothing changes.
        {"ask instrument \"Which?\" with 200", [](auto&) {}, "7", ""},
        {"ask instrument \"Which?\" with -3", [](auto&) {}, "7", ""},
    };
    for (const Case& c : cases) check(c);
}

TEST_F(Ask, ErrorsAndGrowth) {
    EXPECT_EQ(run("ask \"x\" at 10,10 with \"y\""), 19) << "clauses in their order only";
    EXPECT_EQ(run("ask \"x\" with \"y\" junk"), 19);
    std::string twenty, one = "answer";
    for (int i = 0; i < 20; ++i) twenty += (i ? "\r" : "") + std::to_string(i);
    harness->set("longtext", twenty);
    harness->set("shorttext", one);
    harness->set("threelines", "a\rb\rc");
    // Growth goes by lines of 16 pixels and stops at 12 of them. A prompt of 20 lines needs 19
    // more and gets 12, for a height of 130 + 192 = 322. In the last case the prompt needs 2 more
    // and the answer 19, yet the dialog is no higher: the two share the limit.
    const std::pair<const char*, int> cases[] = {
        {"ask \"one line\" with shorttext", 0},
        {"ask longtext with shorttext", 12 * 16},
        {"ask threelines with longtext", 12 * 16},
    };
    for (const auto& [statement, growth] : cases) {
        int height = 0;
        look([&](DialogRef d) {
            const Rect r = dialogtest::windowbounds(d);
            height = r.bottom - r.top;
        });
        host->key("return");
        ASSERT_EQ(run(statement), 0) << statement;
        EXPECT_EQ(height, 130 + growth) << statement;
    }
}

// The answer box of a grown dialog shows its text, and what is typed, inside
// the box on every line it has: a line of the box with no ink in it is text
// drawn (or typed) somewhere else.
TEST_F(Ask, GrownAnswerBoxHoldsItsText) {
    // The 23 words and the spaces between them make 114 characters without a return, so this
    // prompt can grow the dialog only by being wrapped.
    std::string words;
    for (int i = 0; i < 23; ++i) words += i ? " word" : "word";
    harness->set("words", words);
    harness->set("twolines", "Line one\rLine two");
    const struct {
        const char* statement;
        const char* typed;  // nullptr: the default answer stays
        int lines;          // lines of the box that hold text
    } cases[] = {
        {"ask \"Short\" with twolines", nullptr, 2},
        {"ask words with \"single\"", nullptr, 1},
        {"ask words with \"single\"", "abc", 1},
        {"ask words with twolines", nullptr, 2},
    };
    for (const auto& c : cases) {
        images::PixelBuffer image;
        Rect box{};
        if (c.typed) host->type(c.typed);
        look([&](DialogRef d) {
            if (!d) return;
            getdlgrect(d, 4, &box);
            image = testsupport::capture(GetWindowPort(GetDialogWindow(d)));
        });
        host->key("escape");
        ASSERT_EQ(run(c.statement), 0) << c.statement;
        ASSERT_GT(image.width, 0) << c.statement;
        EXPECT_EQ((box.bottom - box.top) / 16, c.lines) << c.statement;
        for (int line = 0; line < c.lines; ++line) {
            int ink = 0;
            // For the first line this reads rows 3 to 16 of the box, for the second rows 19 to 32,
            // and it stays 3 pixels in from the sides so that the edge of the box is not counted
            // as ink.
            for (int y = box.top + 3 + 16 * line; y < box.top + 1 + 16 * (line + 1) && y < image.height; ++y)
                for (int x = box.left + 3; x < box.right - 3 && x < image.width; ++x)
                    if ((image.at(x, y) & 0xFFFFFF) != 0xFFFFFF) ++ink;
            // An insertion point one pixel wide covers at most the 14 rows read for a line, so it
            // cannot pass for text by itself.
            EXPECT_GT(ink, 20) << c.statement << ": line " << line + 1 << " of the box is empty";
        }
    }
}

TEST_F(Ask, AskFileThroughTheChooser) {
    NavResetForTesting();
    testsupport::TempDir dir;
    NavQueueAnswerForTesting((dir / "new.txt").string());
    ASSERT_EQ(run("ask file \"Save as:\" with \"untitled.txt\" hide extension"), 0);
    EXPECT_EQ(it(), filetest::hfs(dir / "new.txt")) << "a file that need not exist";
    // Either sentence is accepted: what counts is that the result reports the state of the
    // extension, not which state it is.
    EXPECT_TRUE(result() == "The file extension is hidden." || result() == "The file extension is shown.") << result();
    EXPECT_EQ(mainglobals.saveextension, 0);
    ASSERT_FALSE(velnav::asked().empty());
    EXPECT_EQ(velnav::asked().back().kind, "putfile");
    EXPECT_EQ(velnav::asked().back().savename, "untitled.txt");
    NavQueueAnswerForTesting("");
    ASSERT_EQ(run("ask file \"Save as:\""), 0);
    EXPECT_EQ(it(), "");
    EXPECT_EQ(result(), "Cancel");
    NavResetForTesting();
}

// The player's own save chooser: a name that is taken is replaced only when
// the user says so (Cancel, the default, keeps the chooser up), and a name it
// cannot save under is refused with the reason; with no input to come the
// question and the chooser answer for the user by cancelling.
TEST_F(Ask, TheSaveChooserAsksBeforeReplacingAndSaysWhyANameIsRefused) {
    NavResetForTesting();
    // The chooser's own dialog runs here, so the answers come from typed keys and clicks instead
    // of a queued path.
    velnav::setbackend(velnav::Backend::chooser);
    testsupport::TempDir dir;
    std::ofstream(dir / "taken.txt") << "keep";
    fs::create_directory(dir / "box");
    harness->set("where", dir.path().string() + "/");
    ASSERT_EQ(run("set the defaultFolder to where"), 0);
    // After the name is typed and Save pressed: Replace clicked; Return (the
    // question's Cancel, or the refusal's OK) and then Escape in the chooser;
    // or no input left.
    enum class then { replace, back, nothing };
    const struct {
        const char* name;
        then steps;
        std::string it;
        std::string told;  // what the question or the refusal says, in part
    } cases[] = {
        {"taken.txt", then::replace, filetest::hfs(dir / "taken.txt"), "already exists"},
        {"taken.txt", then::back, "", "already exists"},
        {"taken.txt", then::nothing, "", "already exists"},
        {"a/b", then::back, "", "\"a/b\" can't be used"},
        {"a:b", then::back, "", "\"a:b\" can't be used"},
        {"box", then::back, "", "\"box\" is a folder"},
        {"new.txt", then::nothing, filetest::hfs(dir / "new.txt"), ""},
    };
    for (const auto& c : cases) {
        std::string told;
        // The typed name takes the place of the suggested "untitled". Return then presses Save,
        // which brings up the question or the refusal, and the callback queued next reads its text
        // from item 5. A free name brings up neither, and told stays empty.
        host->type(c.name);
        host->key("return");
        look([&](DialogRef d) {
            if (d) told = GetDialogItemString(d, 5);
        });
        if (c.steps == then::replace) clickitem(1);
        // The Return dismisses only the question or the refusal. The chooser is then up again and
        // needs the Escape, which leaves "it" empty.
        if (c.steps == then::back) host->key("return"), host->key("escape");
        ASSERT_EQ(run("ask file \"Save as:\" with \"untitled\""), 0) << c.name;
        EXPECT_EQ(it(), c.it) << c.name;
        if (c.told.empty())
            EXPECT_EQ(told, "") << c.name;
        else
            EXPECT_NE(told.find(c.told), std::string::npos) << c.name << ": " << told;
    }
    // Even the case that clicks Replace leaves the file as it was: the command hands back a path
    // and writes nothing.
    EXPECT_EQ(testsupport::readfile(dir / "taken.txt"), std::vector<unsigned char>({'k', 'e', 'e', 'p'}));
    EXPECT_FALSE(front());
    NavResetForTesting();
}

// --- ask list ---------------------------------------------------------------------------------------

class AskList : public Ask {
protected:
    // The dialog keeps its list in the reference constant of its window. With no dialog up there
    // is no list, and the answer is 0.
    static ListHandle frontlist() {
        DialogRef d = front();
        return d ? ListHandle(GetWRefCon(GetDialogWindow(d))) : 0;
    }
    void wheel(SInt32 delta, UInt16 modifiers) {
        velhost::Step s;
        s.kind = velhost::Step::Kind::wheel;
        s.amount = delta;
        s.modifiers = modifiers;
        s.call = nullptr;
        velhost::Step where;
        where.kind = velhost::Step::Kind::call;
        where.call = [] {
            if (DialogRef d = front()) velinput::mousemoved(itempoint(d, 3));
        };
        // The pointer has to be over the list before the wheel turns. The move is a step that runs
        // later, because the steps are queued before the statement starts and item 3 has no
        // position until the dialog is up.
        host->add(where);
        s.where = Point{0, 0};
        host->add(s);
    }
};

TEST_F(AskList, AnswersTitlesAndErrors) {
    ScriptHarness& h = *harness;
    // Empty lines get no row: apple, banana and cherry are rows 1, 2 and 3, although cherry is the
    // fourth line of the text.
    h.set("fruit", "apple\rbanana\r\rcherry\r\r");
    // With no row chosen, Down takes the first and Up the last. Rows that do not exist are dropped
    // from hilitedLines, so 0,99,2 leaves 2. A second "with" replaces the first. Several rows come
    // back as numbers joined by commas, or as texts joined by returns.
    const Case cases[] = {
        {"ask list fruit", [](auto& k) { k.key("down"), k.key("return"); }, "1", "OK"},
        {"ask list fruit", [](auto& k) { k.key("up"), k.key("return"); }, "3", "OK"},
        {"ask list fruit return text", [](auto& k) { k.key("up"), k.key("return"); }, "cherry", "OK"},
        {"ask list fruit with \"A\" or \"B\"", [](auto& k) { k.key("down"), k.key("escape"); }, "", "A"},
        {"ask list fruit with \"A\" or \"B\"", [](auto& k) { k.key("down"), k.key("return"); }, "1", "B"},
        {"ask list fruit with \"A\" or \"B\" with \"X\" or \"Y\"", [](auto& k) { k.key("escape"); }, "", "X"},
        {"ask list fruit hilitedLines 0,99,2", [](auto& k) { k.key("return"); }, "2", "OK"},
        {"ask list fruit using selReset hilitedLines 1,3", [](auto& k) { k.key("return"); },
         "1,3", "OK"},
        {"ask list fruit using selReset hilitedLines 1,3 return text",
         [](auto& k) { k.key("return"); }, "apple\rcherry", "OK"},
        {"ask list fruit prompt \"Pick one\" at 300,200", [](auto& k) { k.key("down"), k.key("down"), k.key("return"); },
         "2", "OK"},
    };
    for (const Case& c : cases) check(c);
    EXPECT_EQ(run("ask list fruit return words"), 153);
    EXPECT_EQ(run("ask list fruit sideways"), 2);
    EXPECT_FALSE(front());
}

// Two buttons too wide for their row both give way, each wider than a third
// of the room by 2 pixels a round, until they stand side by side in the
// dialog; one no wider than a third keeps its size. The cancel button is
// there to click.
TEST_F(AskList, TwoWideButtonsShareTheirRow) {
    const std::pair<const char*, const char*> cases[] = {
        {"Short", "A very long title for the default button, long enough"},
        {"Cancel this choice now", "Accept the chosen line"},
        {"No", "Yes"},
    };
    for (const auto& [cancel, ok] : cases) {
        harness->set("cancel", cancel);
        harness->set("ok", ok);
        Rect port{}, box[2]{};
        int best[2]{};
        look([&](DialogRef d) {
            GetWindowPortBounds(GetDialogWindow(d), &port);
            for (SInt16 item = 1; item <= 2; ++item) {
                getdlgrect(d, item, &box[item - 1]);
                ControlRef c;
                // A failed ASSERT in here leaves the callback, not the test, so the statement
                // still runs to its end.
                ASSERT_EQ(GetDialogItemAsControl(d, item, &c), noErr);
                Rect r{};
                SInt16 baseline;
                GetBestControlRect(c, &r, &baseline);
                best[item - 1] = std::max(70, r.right - r.left);
            }
        });
        clickitem(2);
        ASSERT_EQ(run("ask list \"one\" & return & \"two\" with cancel or ok"), 0) << cancel;
        EXPECT_EQ(result(), cancel);
        // The 32 is two spaces of 16 pixels, one right of the buttons and one between them. In a
        // port 332 wide, for example, a third would be (332 - 32) / 3 = 100.
        const int portwidth = port.right - port.left, third = (portwidth - 32) / 3;
        const int width[2] = {box[0].right - box[0].left, box[1].right - box[1].left};
        EXPECT_EQ(box[0].right, port.right - 16) << cancel;
        EXPECT_EQ(box[1].right, box[0].left - 16) << cancel;
        EXPECT_GE(box[1].left, 16) << cancel;
        EXPECT_LE(width[0] + width[1] + 32, portwidth - 16) << cancel;
        const int lost[2] = {best[0] - width[0], best[1] - width[1]};
        for (int i = 0; i < 2; ++i) {
            if (best[i] <= third) {
                EXPECT_EQ(lost[i], 0) << cancel << ": button " << i + 1;
            }
            EXPECT_EQ(lost[i] % 2, 0) << cancel << ": button " << i + 1;
        }
        if (best[0] > third && best[1] > third) {
            EXPECT_EQ(lost[0], lost[1]) << cancel << ": both give way alike";
        }
    }
}

TEST_F(AskList, TypeAheadWithinNinetyTicks) {
    harness->set("names", "apple\rbanana\rbc\rcherry");
    // Letters typed in quick succession build up one search text. "b" and then "c" after 100 ticks
    // starts again with "c" and finds cherry, where "bc" typed at once finds the row bc. Backspace
    // takes the last letter off again, so "bx" can still become "bc".
    const Case cases[] = {
        {"ask list names return text", [](auto& k) { k.type("bc"), k.key("return"); }, "bc", "OK"},
        {"ask list names return text", [](auto& k) { k.type("b"), k.wait(100), k.type("c"), k.key("return"); },
         "cherry", "OK"},
        {"ask list names return text",
         [](auto& k) { k.type("bx"), k.key("backspace"), k.type("c"), k.key("return"); }, "bc", "OK"},
    };
    for (const Case& c : cases) check(c);
    // A cell matches a typed text it begins with, exactly; a shorter cell never does.
    const std::tuple<const char*, const char*, SInt16> matches[] = {
        {"banana", "ban", 0}, {"ban", "bana", 1}, {"Banana", "ban", 1}, {"", "", 1}, {"b", "b", 0},
    };
    // The function answers 0 for a match and 1 for none, so a search can go on while it gets 1.
    // Case counts, and an empty typed text matches nothing, not even an empty cell.
    for (const auto& [cell, typed, answer] : matches)
        EXPECT_EQ(PlistRTasklistmatchproc(cell, typed, SInt16(std::strlen(cell)), SInt16(std::strlen(typed))), answer)
            << cell << " / " << typed;
}

TEST_F(AskList, ShortListsShowTenRowsAndTheWheelScrolls) {
    std::string many;
    for (int i = 1; i <= 100; ++i) many += "line " + std::to_string(i) + "\r";
    harness->set("many", many);
    harness->set("few", "a\rb\rc");
    int rows = 0;
    look([&](DialogRef d) {
        Rect r;
        getdlgrect(d, 3, &r);
        rows = (r.bottom - r.top) / 16;
    });
    host->key("return");
    ASSERT_EQ(run("ask list few"), 0);
    EXPECT_EQ(rows, 10);

    std::vector<SInt32> tops;
    // Queues a reading of the first visible row. It has to be called right after a wheel step, so
    // that it records the effect of that step and no later one. Rows count from 0 here, unlike in
    // the answers.
    auto top = [&] {
        look([&](DialogRef) {
            ListBounds visible;
            GetListVisibleCells(frontlist(), &visible);
            tops.push_back(visible.top);
        });
    };
    const std::pair<UInt16, SInt32> steps[] = {{0, 1}, {optionKey, 5}, {cmdKey, 10}, {cmdKey | optionKey, 20}};
    for (const auto& [modifiers, step] : steps) {
        (void)step;
        wheel(-1, modifiers);
        top();
    }
    wheel(1, 0);
    top();
    host->key("escape");
    ASSERT_EQ(run("ask list many"), 0);
    ASSERT_EQ(tops.size(), 5u);
    // A turn of -1 moves the list on by 1, 5, 10 or 20 rows with no key, option, command or both
    // held. From row 0 the top is thus 1, then 1 + 5 = 6, 6 + 10 = 16 and 16 + 20 = 36; the last
    // turn, of 1, goes back a row to 35.
    EXPECT_EQ(tops[0], 1);
    EXPECT_EQ(tops[1], 6);
    EXPECT_EQ(tops[2], 16);
    EXPECT_EQ(tops[3], 36);
    EXPECT_EQ(tops[4], 35);
}

TEST_F(AskList, ClicksAndDoubleClicks) {
    harness->set("fruit", "apple\rbanana\rcherry");
    // A double click on a row of a one-line list ends it as OK.
    velhost::Step at;
    at.kind = velhost::Step::Kind::call;
    // The press is a call because the place of the row is known only once the dialog is up. Two
    // presses, with a release after each and no wait between them, make the double click.
    for (int i = 0; i < 2; ++i) {
        at.call = [] {
            DialogRef d = front();
            Point p = itempoint(d, 3);
            p.v = SInt16(p.v + 16);  // the second row
            velinput::mousemoved(p);
            velinput::mousebutton(true, 1);
        };
        host->add(at);
        host->up();
    }
    ASSERT_EQ(run("ask list fruit return text"), 0);
    EXPECT_EQ(it(), "banana");
    EXPECT_FALSE(front());
}

TEST_F(AskList, TheEntryPointForExternalCode) {
    const UInt8 lines[] = "one\rtwo\r";
    asklistrec r{};
    r.items = lines;
    r.h = r.v = -1;
    r.buttons = 1;
    std::memcpy(r.title1, "\002Go", 3);
    r.selflags = SInt8(0x80);
    // Preselected rows are 16-bit numbers counted from 1, so 2 bytes hold a single row.
    r.hilited = NewHandle(2);
    const SInt16 second = 2;
    std::memcpy(deref(r.hilited), &second, 2);
    // This handle starts empty and receives the answer as text. It stays the caller's to dispose
    // of, unlike r.hilited, which the call takes over and clears.
    Handle result = NewHandle(0);
    host->key("return");
    EXPECT_EQ(xrunlist(&r, result), 1);
    EXPECT_EQ(ScriptHarness::handletext(result), "2");
    EXPECT_FALSE(r.hilited) << "the dialog disposes of the preselected rows";
    DisposeHandle(result);
}

} // namespace
