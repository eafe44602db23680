// answer program headless: the local programs under the local address, a
// remote host that cannot be listed, a host that is no dotted address, a
// remote host's list with its port and names, typing in the host field, the
// scheme written once, and the statement's errors.
#include "tests/externals/remotepeer.h"
#include "tests/files/dialogtest.h"

#include "externals/processes.h"
#include "platform/controls.h"
#include "platform/lists.h"

namespace {

using dialogtest::ScriptDialogs;

class Programs : public ScriptDialogs {
protected:
    static std::string local() {
        const std::string a = velprocess::defaultinterfaceaddress();
        return a.empty() ? "127.0.0.1" : a;
    }
    static bool okenabled(DialogRef d) {
        ControlRef ok;
        EXPECT_EQ(GetDialogItemAsControl(d, 1, &ok), noErr);
        return GetControlHilite(ok) == 0;
    }
};

TEST_F(Programs, TheLocalProgramsAndTheAnswer) {
    std::string field;
    bool before = true, after = false;
    look([&](DialogRef d) {
        field = GetDialogItemString(d, 4);
        before = okenabled(d);
    });
    host->key("down");
    look([&](DialogRef d) { after = okenabled(d); });
    host->key("return");
    ASSERT_EQ(run("answer program \"Send to which program?\""), 0);
    EXPECT_EQ(field, local()) << "an empty default host is the local address";
    EXPECT_FALSE(before) << "OK waits for a choice";
    EXPECT_TRUE(after);
    EXPECT_EQ(it(), "eppc://" + local() + "/Velmora Player");

    harness->set("where", "EPPC://" + local());
    look([&](DialogRef d) { field = GetDialogItemString(d, 4); });
    host->key("down");
    host->key("return");
    ASSERT_EQ(run("answer program \"Which?\" with address where"), 0);
    EXPECT_EQ(field, local()) << "the scheme is taken off the default host";
    EXPECT_EQ(it(), "eppc://" + local() + "/Velmora Player") << "the scheme once";
}

// The prompt stands centred in its item (item 6).
TEST_F(Programs, ThePromptIsCentred) {
    images::PixelBuffer image;
    Rect prompt{};
    look([&](DialogRef d) {
        image = dialogtest::pixelsof(d);
        getdlgrect(d, 6, &prompt);
    });
    host->key("escape");
    ASSERT_EQ(run("answer program \"Choose a program\""), 0);
    ASSERT_GE(image.width, prompt.right);
    SInt32 left = prompt.right, right = prompt.left;
    for (SInt32 y = prompt.top; y < std::min<SInt32>(prompt.bottom, image.height); ++y)
        for (SInt32 x = prompt.left; x < prompt.right; ++x)
            if (dialogtest::dark(image.at(x, y))) left = std::min(left, x), right = std::max(right, x + 1);
    ASSERT_LT(left, right) << "no prompt drawn";
    EXPECT_NEAR(left - prompt.left, prompt.right - right, 2);
}

TEST_F(Programs, HostsThatGiveNoList) {
    const char* hosts[] = {"10.1.2.3", "example.org", "300.1.1.1"};
    for (const char* h : hosts) {
        harness->set("where", h);
        int rows = -1;
        look([&](DialogRef d) {
            ListBounds b;
            GetListDataBounds(ListHandle(GetWRefCon(GetDialogWindow(d))), &b);
            rows = b.bottom;
        });
        host->key("return");  // nothing: OK is disabled
        host->key("escape");
        ASSERT_EQ(run("answer program \"Which?\" using where"), 0) << h;
        EXPECT_EQ(rows, 0) << h;
        EXPECT_EQ(it(), "") << h;
        EXPECT_EQ(result(), "Cancel") << h;
    }
    // Typing in the host field replaces the host it shows, all of it
    // selected, and empties the list until it is filled again.
    int rows = -1;
    std::string field;
    host->type("9");
    look([&](DialogRef d) {
        ListBounds b;
        GetListDataBounds(ListHandle(GetWRefCon(GetDialogWindow(d))), &b);
        rows = b.bottom;
        field = GetDialogItemString(d, 4);
    });
    host->key("escape");
    ASSERT_EQ(run("answer program \"Which?\""), 0);
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(field, "9");
}

// A host given with its port is asked at that port; the names it lists (Mac
// Roman in its records) are the rows, and the host field and the answer keep
// the port, so that the answer reaches the program that was listed.
TEST_F(Programs, ARemoteHostAtItsPort) {
    std::vector<int> counts;
    remotepeer::peer p(remotepeer::lister(
        [](int) { return std::vector<std::string>{"B\x90ta", "Two words"}; }, &counts));
    harness->set("where", "127.0.0.1:" + std::to_string(p.port()));
    std::vector<std::string> rows;
    std::string field;
    look([&](DialogRef d) {
        const ListHandle list = ListHandle(GetWRefCon(GetDialogWindow(d)));
        ListBounds b;
        GetListDataBounds(list, &b);
        for (SInt16 r = 0; r < b.bottom; ++r) {
            char cell[256];
            SInt16 length = sizeof cell;
            LGetCell(cell, &length, Cell{r, 0}, list);
            rows.emplace_back(cell, std::size_t(length));
        }
        field = GetDialogItemString(d, 4);
    });
    host->key("down");
    host->key("return");
    ASSERT_EQ(run("answer program \"Which?\" with where"), 0);
    EXPECT_EQ(counts, std::vector<int>{512}) << "one request, at the port given";
    EXPECT_EQ(rows, (std::vector<std::string>{"B\x90ta", "Two words"}));
    const std::string at = "eppc://127.0.0.1:" + std::to_string(p.port());
    EXPECT_EQ(field, at);
    EXPECT_EQ(it(), at + "/B\x90ta");
}

// With no input to come the chooser answers as a person could: OK waits for
// a program to be chosen, so it is Cancel, whatever host the field shows.
TEST_F(Programs, NoInputCancels) {
    for (const char* statement : {"answer program \"Which?\"", "answer program \"Which?\" with \"example.org\""}) {
        harness->set("it", "before");
        ASSERT_EQ(run(statement), 0) << statement;
        EXPECT_EQ(it(), "") << statement;
        EXPECT_EQ(result(), "Cancel") << statement;
    }
}

TEST_F(Programs, ErrorsAndTheEntryPoint) {
    EXPECT_EQ(run("answer program \"x\" with"), 2);
    EXPECT_EQ(run("answer program \"x\" with \"1.2.3.4\" more"), 19);
    mainglobals.curwind.plugin = 1;
    EXPECT_EQ(run("answer program \"x\""), 175);
    mainglobals.curwind.plugin = 0;
    host->key("escape");
    Str255 answer;
    const unsigned char prompt[] = "\001?";
    EXPECT_EQ(xanswerprogram(prompt, nullptr, answer), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(answer + 1), answer[0]), "Cancel");
}

} // namespace
