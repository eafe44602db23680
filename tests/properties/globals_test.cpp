// Global properties that reach outside the player: the editor's name kept
// in the preferences, and the interface address behind "the address".
#include "externals/processes.h"
#include "foundation/convert.h"
#include "foundation/tokens.h"
#include "platform/events.h"
#include "properties/globals.h"
#include "tests/objects/world.h"
#include "tests/support/configfolder.h"

#include <fstream>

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
