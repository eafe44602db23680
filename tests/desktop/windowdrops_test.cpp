// The player program in a window under a virtual X server, with another X
// program dragging files and text onto it (XDND): whatever one drag carries
// reaches the card's "mouseDrop" handler as one drop, its items in order.
// Skipped only when Xvfb cannot start.
#include "appshell/startup.h"
#include "tests/desktop/dragsource.h"
#include "tests/support/playerprocess.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/testsupport.h"
#include "tests/support/xvfbserver.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The card says what each drop held on a line of its own: "drop" and the
// number of items, then each item in brackets: its flavors, then the file's
// path or each line of the text, after a bar each.
constexpr const char* cardscript =
    "on mouseDrop\r"
    "  put the dragFlavors into kinds\r"
    "  put \"drop\" && the number of lines of kinds into out\r"
    "  repeat with i = 1 to the number of lines of kinds\r"
    "    put \" [\" & line i of kinds after out\r"
    "    if item 1 of line i of kinds is \"hfs \" then\r"
    "      put \"|\" & dragData(i, \"hfs \") after out\r"
    "    else\r"
    "      put dragData(i, \"TEXT\") into t\r"
    "      repeat with j = 1 to the number of lines of t\r"
    "        put \"|\" & line j of t after out\r"
    "      end repeat\r"
    "    end if\r"
    "    put \"]\" after out\r"
    "  end repeat\r"
    "  put out\r"
    "end mouseDrop\r";

// The field says who dropped on it: the number of items, the first file's
// path and its own text before the drop, in brackets.
constexpr const char* fieldscript =
    "on mouseDrop\r"
    "  put \"field\" && the number of lines of the dragFlavors && dragData(1, \"hfs \") && \"[\" & me & \"]\"\r"
    "end mouseDrop\r";

class WindowDrops : public ::testing::Test {
protected:
    void SetUp() override {
        if (server.display().empty()) GTEST_SKIP() << "Xvfb cannot start here";
        prepareglobals(0, nullptr);
        projectbuilder::part field;
        field.cls = 2;
        field.id = 1;
        field.script = fieldscript;
        ASSERT_EQ(projectbuilder::write(dir / "Drops.vl45", projectbuilder::onecard({field}, cardscript)), noErr);
        releaseglobals();
        fs::create_directory(dir / "in");
        for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) std::ofstream(dir / "in" / name) << name;
    }
    void TearDown() override {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (out >= 0) close(out);
    }
    // Starts the player in a window on the server, running the statements
    // and then saying "ready".
    void start(std::vector<std::string> statements) {
        statements.insert(statements.begin(), {"--messages", "Drops.vl45"});
        statements.push_back("put \"ready\"");
        pid = testsupport::startplayer(dir.path(), statements, &out,
                                       {{"DISPLAY", server.display()},
                                        {"VELMORA_HOST", "sdl"},
                                        {"WAYLAND_DISPLAY", ""},
                                        {"SDL_AUDIODRIVER", "dummy"}});
        ASSERT_GT(pid, 0);
        ASSERT_EQ(testsupport::waitforline(out, "ready"), "ready");
    }
    // Ends it as a session ends it: how it ended.
    std::string terminate() {
        kill(pid, SIGTERM);
        const std::string how = testsupport::ending(pid, 60);
        pid = 0;
        return how;
    }
    std::string uri(const char* name) const { return "file://" + (dir / "in" / name).string(); }
    testsupport::XvfbServer server;
    testsupport::TempDir dir;
    pid_t pid = 0;
    int out = -1;
};

// The card window's content covers 0,40 to 500,440 of the player's screen,
// which its X window shows from its own 0,0: the drops come at 100,150. They
// follow each other, so that a drag handed on as several drops shows in the
// line of the next.
TEST_F(WindowDrops, EachDragReachesTheCardAsOneDrop) {
    ASSERT_NO_FATAL_FAILURE(start({"set the rect of window 1 to 0,40,500,440", "set the allowDragAndDrop to true",
                                   "set the allowFavoriteFlavors to true", "define \"favoriteFlavors\" of this card",
                                   "set the favoriteFlavors of this card to \"hfs TEXT\""}));
    // Each item: its flavors and what it holds, up to the end of the path
    // (the folder's own path before it).
    using Item = std::pair<std::string, std::string>;
    const struct {
        const char* what;
        const char* type;
        std::string data;
        std::vector<Item> items;
    } drops[] = {
        {"three files",
         "text/uri-list",
         uri("a.txt") + "\r\n" + uri("b.txt") + "\r\n" + uri("c.txt") + "\r\n",
         {{"hfs ", ":in:a.txt"}, {"hfs ", ":in:b.txt"}, {"hfs ", ":in:c.txt"}}},
        {"a text of two lines", "text/plain", "first line\nsecond line", {{"TEXT,utxt", "|first line|second line"}}},
        {"one file", "text/uri-list", uri("d.txt") + "\r\n", {{"hfs ", ":in:d.txt"}}},
    };
    for (const auto& d : drops) {
        SCOPED_TRACE(d.what);
        ASSERT_EQ(testsupport::dragonto(server.display(), 100, 150, d.type, d.data), "finished");
        const std::string line = testsupport::waitforline(out, "drop");
        ASSERT_EQ(line.substr(0, line.find(' ', 5)), "drop " + std::to_string(d.items.size())) << line;
        std::vector<std::string> items;
        for (std::size_t at = line.find(" ["); at != std::string::npos; at = line.find(" [", at + 1))
            items.push_back(line.substr(at + 2, line.find(']', at) - at - 2));
        ASSERT_EQ(items.size(), d.items.size()) << line;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const auto& [flavors, end] = d.items[i];
            EXPECT_EQ(items[i].substr(0, items[i].find('|')), flavors) << line;
            EXPECT_TRUE(items[i].ends_with(end)) << line;
        }
    }
    EXPECT_EQ(terminate(), "exit 0");
}

// Without favourite flavors the browse tool takes one text file on a field,
// its text inserted, and refuses a drag of several: the field's handler
// hears the one file alone, and the field holds its text alone. The field
// covers 300,200 to 480,380 of the card, at 300,240 of the screen.
TEST_F(WindowDrops, TheBrowseToolTakesOneTextFileAndRefusesSeveral) {
    ASSERT_NO_FATAL_FAILURE(start({"set the rect of window 1 to 0,40,500,440", "set the allowDragAndDrop to true",
                                   "set the rect of card field 1 to 300,200,480,380",
                                   "set the allowDrop of card field 1 to true"}));
    const std::string several = uri("a.txt") + "\r\n" + uri("b.txt") + "\r\n" + uri("c.txt") + "\r\n";
    const std::string one = uri("d.txt") + "\r\n";
    for (const std::string* files : {&several, &one, &one})
        ASSERT_EQ(testsupport::dragonto(server.display(), 350, 300, "text/uri-list", *files), "finished");
    for (const char* text : {"[]", "[d.txt]"}) {
        const std::string line = testsupport::waitforline(out, "field");
        EXPECT_TRUE(line.starts_with("field 1 ") && line.ends_with(std::string(":in:d.txt ") + text)) << line;
    }
    EXPECT_EQ(terminate(), "exit 0");
}

} // namespace
