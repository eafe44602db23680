// Global properties that reach outside the player: the editor's name kept
// in the preferences, and the interface address behind "the address".
#include "externals/processes.h"
#include "foundation/convert.h"
#include "foundation/tokens.h"
#include "platform/events.h"
#include "properties/globals.h"
#include "tests/objects/world.h"
#include "tests/support/configfolder.h"
#include "tests/support/playerprocess.h"
#include "tests/support/projectbuilder.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class EditorName : public ObjectWorld {
protected:
    std::string read() {
        fred value{};
        EXPECT_EQ(lowglobal(SInt16(tkeditorname), &value), 0);
        Handle h{};
        EXPECT_EQ(fredtonewh(&value, &h), 0);
        disposfred(&value);
        const std::string s = textof(h);
        DisposeHandle(h);
        return s;
    }
    testsupport::ConfigFolder config;
};

TEST_F(EditorName, KeptInThePreferencesAcrossARestart) {
    // Without a preference: the application's own string.
    EXPECT_EQ(read(), "Velmora Editor");
    ASSERT_EQ(run("set the editorName to \"Studio\""), 0);
    EXPECT_EQ(read(), "Studio");
    // A new process reads the written file.
    prefs::resetfortesting();
    EXPECT_EQ(read(), "Studio");
    ASSERT_EQ(run("set the editorName to \"" + std::string(300, 'e') + "\""), 0);
    EXPECT_EQ(read(), std::string(255, 'e'));
}

// The player run headless: the editor's name is the preference "Runtime
// Editor Name" of the player's domain (in UTF-8), read and written under
// that key; a name an earlier player kept under "editorName" is moved there
// once.
TEST(EditorNameInThePlayer, IsThePreferenceRuntimeEditorName) {
    testsupport::ConfigFolder config;
    testsupport::TempDir dir;
    prepareglobals(0, nullptr);
    ASSERT_EQ(projectbuilder::write(dir / "Names.vl45", projectbuilder::onecard({})), noErr);
    releaseglobals();
    const std::filesystem::path file = config.path() / "velmora" / "org.velmora.player.prefs";
    const std::string key = "\"Runtime Editor Name\" = string ";
    const struct {
        const char* what;
        std::string stored;  // the file before the run ("" none)
        const char* statement;
        const char* printed;
        std::string after;   // the lines the file holds after it
    } cases[] = {
        {"none set", "", "", "Velmora Editor\n", ""},
        {"set", "", "set the editorName to \"My Editor\"", "My Editor\n", key + "\"My Editor\"\n"},
        {"set by the editor", key + "\"Studio X\"\n", "", "Studio X\n", key + "\"Studio X\"\n"},
        {"not Mac Roman", key + "\"Caf\xC3\xA9 \xE2\x98\x83\"\n", "", "Caf\xC3\xA9 ?\n", key + "\"Caf\xC3\xA9 \xE2\x98\x83\"\n"},
        {"set in Mac Roman", "", "set the editorName to \"Caf\" & numToChar(142)", "Caf\xC3\xA9\n",
         key + "\"Caf\xC3\xA9\"\n"},
        {"kept by an earlier player", "\"editorName\" = string \"Old Editor\"\n", "", "Old Editor\n",
         key + "\"Old Editor\"\n"},
        {"both", key + "\"New\"\n\"editorName\" = string \"Old\"\n", "", "New\n", key + "\"New\"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(config.path() / "velmora");
        if (!c.stored.empty()) {
            std::filesystem::create_directories(file.parent_path());
            std::ofstream(file) << c.stored;
        }
        std::vector<std::string> arguments = {"--messages", "Names.vl45"};
        if (*c.statement) arguments.push_back(c.statement);
        arguments.push_back("put the editorName");
        EXPECT_EQ(testsupport::runheadless(dir.path(), arguments), std::string(c.printed) + "exit 0\n");
        std::string after;
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);)
            if (line.rfind('#', 0) != 0) after += line + "\n";
        EXPECT_EQ(after, c.after);
    }
}

using CursorLocation = ObjectWorld;

TEST_F(CursorLocation, MovesThePointer) {
    struct row {
        const char* statement;
        SInt16 status;
        Point where; // v, h
    } rows[] = {
        {"set the loc of the cursor to 100,120", 0, {120, 100}},
        {"set loc of cursor to 7, 9", 0, {9, 7}},
        {"set the rect of the cursor to 1,2,3,4", 65, {9, 7}},
        {"set the loc of the cursor 1,2", 7, {9, 7}},
        {"set the loc of the cursor to 1,2 x", 19, {9, 7}},
    };
    for (const row& r : rows) {
        EXPECT_EQ(run(r.statement), r.status) << r.statement;
        Point p{};
        GetGlobalMouse(&p);
        EXPECT_EQ(p.h, r.where.h) << r.statement;
        EXPECT_EQ(p.v, r.where.v) << r.statement;
    }
}

TEST(DefaultInterfaceAddress, ByTheDefaultRoute) {
    testsupport::TempDir dir;
    const std::string head = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    struct row {
        const char* table;
        const char* address;
    } rows[] = {
        // The loopback interface always has 127.0.0.1.
        {"lo\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n", "127.0.0.1"},
        // No default route: only a network route.
        {"lo\t0000007F\t00000000\t0001\t0\t0\t0\t000000FF\t0\t0\t0\n", ""},
        // A default route that is down.
        {"lo\t00000000\t00000000\t0000\t0\t0\t0\t00000000\t0\t0\t0\n", ""},
        // An interface that does not exist.
        {"nosuch9\t00000000\t00000000\t0003\t0\t0\t0\t00000000\t0\t0\t0\n", ""},
        // An unreadable line is skipped.
        {"lo\t00000000\nlo\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n", "127.0.0.1"},
    };
    for (const row& r : rows) {
        const auto file = dir.path() / "route";
        std::ofstream(file) << head << r.table;
        EXPECT_EQ(velprocess::defaultinterfaceaddress(file.c_str()), r.address) << r.table;
    }
    EXPECT_EQ(velprocess::defaultinterfaceaddress((dir.path() / "missing").c_str()), "");
}

} // namespace
