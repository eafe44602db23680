// The player program run headless, as a user or a test harness runs it.
#include "foundation/version.h"
#include "shell/startup.h"
#include "tests/shell/shellfixture.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/testsupport.h"

#include "platform/memory.h"
#include "storage/dupe.h"
#include "storage/packing.h"
#include "storage/star.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class Player : public ::testing::Test {
protected:
    // Runs the player with the arguments; its standard output and exit status.
    std::string run(const std::string& arguments, const char* errors = " 2>/dev/null") {
        fs::path player = testsupport::binarydir() / "app" / "velmoraplayer";
        // The player ends by exiting with what it holds: no leak report for that.
        return testsupport::runcommand("cd '" + dir.path().string() + "' && ASAN_OPTIONS=detect_leaks=0 '" +
                                       player.string() + "' " + arguments + errors + "; echo \"exit $?\"");
    }
    // Its standard error alone, and its exit status.
    std::string runerrors(const std::string& arguments) { return run(arguments, " 2>&1 >/dev/null"); }
    void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
    void project(const std::string& name) {
        prepareglobals(0, nullptr);
        shelltest::writeproject(dir / name);
        releaseglobals();
    }
    testsupport::TempDir dir;
};

TEST_F(Player, RunsTheStatementsAfterTheWindowOpensUntilOneFails) {
    project("Demo.vl45");
    // The failure ends a headless run with status 1, its error on standard error.
    EXPECT_EQ(run("--headless --quit --messages Demo.vl45 'put 1 + 2' 'put \"two\" && 2' 'put 1 +' 'put 4'"),
              "3\n"
              "two 2\n"
              "exit 1\n");
    const std::string errors = runerrors("--headless --quit Demo.vl45 'put 1 + 2' 'put foo(' 'put 4'");
    EXPECT_EQ(errors.rfind("velmoraplayer: Velscript Error Number ", 0), 0u) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 2) << "reported once: " << errors;
    EXPECT_NE(errors.find("\nexit 1\n"), std::string::npos) << errors;
    EXPECT_EQ(run("--headless --quit Demo.vl45 'put 1 + 2'"), "exit 0\n");
}

TEST_F(Player, ArgumentsThatNameNoProjectFileAreRefused) {
    project("Demo.vl45");
    fs::create_directory(dir / "Folder.vl45");
    const struct {
        const char* arguments;
        const char* error;
    } cases[] = {
        {"Folder.vl45", "velmoraplayer: Folder.vl45 is a folder, not a project file\nexit 2\n"},
        {".", "velmoraplayer: . is a folder, not a project file\nexit 2\n"},
        {"missing.vl45 'put 1'", "velmoraplayer: no such file: missing.vl45\nexit 2\n"},
        {"Missing.VL45", "velmoraplayer: no such file: Missing.VL45\nexit 2\n"},
        {"sub/Demo.vl45", "velmoraplayer: no such file: sub/Demo.vl45\nexit 2\n"},
        {"Demo.vl45 ./elsewhere", "velmoraplayer: no such file: ./elsewhere\nexit 2\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(runerrors("--headless --quit " + std::string(c.arguments)), c.error);
    // A statement with a slash and spaces is a statement.
    EXPECT_EQ(run("--headless --quit --messages Demo.vl45 'put 6/3'"), "2\nexit 0\n");
}

TEST_F(Player, AFileItCannotReadSaysSo) {
    project("Demo.vl45");
    fs::permissions(dir / "Demo.vl45", fs::perms::none);
    if (::geteuid() == 0) {
        // Root reads every file: the run goes on as another user, when it can.
        if (testsupport::runcommand("command -v setpriv").empty()) GTEST_SKIP() << "setpriv is needed as root";
        fs::permissions(dir.path(), fs::perms::all);
        const fs::path player = testsupport::binarydir() / "app" / "velmoraplayer";
        const std::string errors = testsupport::runcommand(
            "cd '" + dir.path().string() + "' && setpriv --reuid=65534 --regid=65534 --clear-groups '" + player.string() +
            "' --headless --quit Demo.vl45 2>&1 >/dev/null; echo \"exit $?\"");
        if (errors.find("Permission denied") == std::string::npos && errors.find("velmoraplayer") == std::string::npos)
            GTEST_SKIP() << "the player cannot run as another user here: " << errors;
        EXPECT_EQ(errors, "velmoraplayer: cannot read Demo.vl45: Permission denied\nexit 2\n");
        return;
    }
    EXPECT_EQ(runerrors("--headless --quit Demo.vl45"), "velmoraplayer: cannot read Demo.vl45: Permission denied\nexit 2\n");
}

TEST_F(Player, AProjectWithNoCardsSaysSo) {
    prepareglobals(0, nullptr);
    projectbuilder::project p;
    projectbuilder::window w;
    w.id = 100;
    w.backs = {{200, "", "", {}}};
    p.windows = {w};
    ASSERT_EQ(projectbuilder::write(dir / "Empty.vl45", p), noErr);
    ASSERT_EQ(projectbuilder::write(dir / "Bare.vl45", projectbuilder::project{}), noErr);
    releaseglobals();
    for (const char* file : {"Empty.vl45", "Bare.vl45"}) {
        const std::string errors = runerrors("--headless --quit " + std::string(file));
        EXPECT_NE(errors.find("no cards"), std::string::npos) << errors;
        EXPECT_NE(errors.find("exit 1"), std::string::npos) << errors;
    }
}

TEST_F(Player, RunsWhatIsTypedIntoTheMessageBox) {
    project("Demo.vl45");
    write("input.txt", "wait 5\ntype 2 * 21\nkey return\ntype put \"done\"\nkey return\n");
    EXPECT_EQ(run("--headless --quit --messages --script input.txt Demo.vl45 'put \"ready\"'"),
              "ready\n"
              "42\n"
              "done\n"
              "exit 0\n");
}

// The player killed at random moments while its script keeps changing a
// field's text and making cards: every time, the project file opens at the
// state of one commit, passes the whole check, and every record in it reads
// and unpacks.
TEST_F(Player, KilledWhileItWritesItsProjectStaysWhole) {
    prepareglobals(0, nullptr);
    projectbuilder::project p;
    projectbuilder::window w;
    w.id = 100;
    projectbuilder::part field;
    field.cls = 2;
    field.id = 1;
    field.name = "Log";
    w.backs = {{200, "", "", {field}}};
    w.cards = {{300, "",
                "on churn\r  repeat with i = 1 to 1000000\r    put \"text \" & i into field 1\r"
                "    if i mod 7 = 0 then new card\r  end repeat\rend churn\r",
                0, {}, {{1, "start"}}}};
    p.windows = {w};
    ASSERT_EQ(projectbuilder::write(dir / "Churn.vl45", p), noErr);
    releaseglobals();

    const fs::path player = testsupport::binarydir() / "app" / "velmoraplayer";
    const std::string file = (dir / "Churn.vl45").string();
    std::mt19937 rng(14);
    constexpr int kills = 24;
    int grew = 0;
    std::size_t records = 0, checked = 0;
    for (int round = 0; round < kills; ++round) {
        SCOPED_TRACE(round);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            ::execl(player.c_str(), player.c_str(), "--headless", file.c_str(), "churn", static_cast<char*>(nullptr));
            _exit(127);
        }
        // Once the player writes (the file changes), a random moment later.
        const auto before = fs::last_write_time(file);
        const auto start = std::chrono::steady_clock::now();
        while (fs::last_write_time(file) == before && std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::this_thread::sleep_for(std::chrono::milliseconds(rng() % 400));
        ::kill(pid, SIGKILL);
        int status;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the player ended by itself: " << WEXITSTATUS(status);

        prepareglobals(0, nullptr);
        SInt16 vref;
        SInt32 dirid;
        Str255 name;
        ASSERT_EQ(projectbuilder::locate(dir / "Churn.vl45", &vref, &dirid, name), noErr);
        starfile sf;
        ASSERT_EQ(openstar(vref, dirid, name, &sf), noErr);
        EXPECT_EQ(starcheck(&sf), noErr);
        std::size_t now = 0;
        for (UInt32 id = 0; id < sf.head.nextid; ++id) {
            HandleGuard h(NewHandle(0));
            const OSErr err = getstar(&sf, SInt32(id), h.get());
            if (err == errbadid) continue;  // a recycled id
            ASSERT_EQ(err, noErr) << "record " << id;
            const OSErr unpacked = unpack(h.get());
            EXPECT_EQ(unpacked, noErr) << "record " << id;
            if (unpacked == noErr) dump(h.release());
            ++now;
        }
        grew += now > records;
        records = now;
        checked += now;
        (void)closestar(&sf);
        releaseglobals();
    }
    // The kills came while it was writing: the project grew between them.
    EXPECT_GE(grew, kills / 2);
    std::printf("player kills: %d, project grew between %d of them, records checked: %zu (%zu at the end)\n", kills,
                grew, checked, records);
}

TEST_F(Player, QuitsOnAScriptedQuit) {
    write("input.txt", "wait 10\nkey a\nwait 5\nquit\n");
    EXPECT_EQ(run("--headless --script input.txt --screenshot shot.png"), "exit 0\n");
    EXPECT_TRUE(fs::file_size(dir / "shot.png") > 0);
}

TEST_F(Player, WithoutAProjectItWaitsForOne) {
    // A statement never runs without a window.
    EXPECT_EQ(run("--headless --quit --messages 'put 1'"), "exit 0\n");
}

TEST_F(Player, RefusesWhatItDoesNotKnow) {
    EXPECT_EQ(run("--frobnicate"), "exit 2\n");
    EXPECT_EQ(run("--screen 12"), "exit 2\n");
    EXPECT_EQ(run("--script"), "exit 2\n");
    EXPECT_EQ(run("--version"), std::string("velmoraplayer ") + velmoraversion + "\nexit 0\n");
}

} // namespace
