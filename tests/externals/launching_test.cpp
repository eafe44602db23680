// Launching: desktop entries of a temporary XDG data folder whose Exec lines
// log their arguments, Exec lines split without a shell, the application
// list, version texts, and documents handed to xdg-open.
#include "externals/launching.h"
#include "tests/card/cardworld.h"
#include "tests/support/namedpipe.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <thread>

namespace {

using cardtest::CardWorld;
namespace fs = std::filesystem;

TEST(Launching, VersionTexts) {
    const struct {
        const char* text;
        int parsed;
        UInt32 version;
    } cases[] = {
        {"2.1.3", 1, 0x0213FF00}, {"1.0b2", 1, 0x01006002}, {"12.4", 1, 0x1240FF00}, {"3.10", 1, 0x0310FF00},
        {"1.0fc3", 1, 0x01008003}, {"1.2d", 1, 0x01202000}, {"v5", 1, 0x0500FF00},  {"4.0x1", 1, 0x0400FF00},
        {"", 0, 0},               {"beta", 0, 0},
    };
    for (const auto& c : cases) {
        UInt32 v = 99;
        EXPECT_EQ(coerceStringVersionToNumVersion(c.text, &v), c.parsed) << c.text;
        EXPECT_EQ(v, c.version) << c.text;
    }
    UInt32 release = 0, beta = 0;
    coerceStringVersionToNumVersion("2.0", &release);
    coerceStringVersionToNumVersion("2.0b5", &beta);
    EXPECT_GT(release, beta);
}

TEST(Launching, ExecLinesWithoutAShell) {
    desktopentry e;
    e.name = "Edit";
    e.path = "/apps/edit.desktop";
    const std::vector<std::string> two = {"/d/a b.txt", "/d/c"};
    const struct {
        const char* exec;
        std::vector<std::string> documents;
        std::vector<std::string> args;  // empty: malformed
    } cases[] = {
        {"edit %F", two, {"edit", "/d/a b.txt", "/d/c"}},
        {"edit %U", {}, {"edit"}},
        {"edit --open %f", two, {"edit", "--open", "/d/a b.txt"}},
        {"edit --open=%f", {}, {"edit", "--open="}},
        {"\"/opt/my apps/edit\" -x", {}, {"/opt/my apps/edit", "-x"}},
        {"edit \"say \\\"hi\\\" \\$HOME\"", {}, {"edit", "say \"hi\" $HOME"}},
        {"edit 100%% %c %k %i", {}, {"edit", "100%", "Edit", "/apps/edit.desktop"}},
        {"edit  ;rm", {}, {}},
        {"edit 'quoted'", {}, {}},
        {"edit \"open", {}, {}},
        {"edit %z", {}, {}},
        {"edit x%F", two, {}},
        {"", {}, {}},
    };
    for (const auto& c : cases) {
        e.exec = c.exec;
        const auto args = execarguments(e, c.documents);
        if (c.args.empty()) {
            EXPECT_FALSE(args) << c.exec;
        } else {
            ASSERT_TRUE(args) << c.exec;
            EXPECT_EQ(*args, c.args) << c.exec;
        }
    }
}

class Launch : public CardWorld {
protected:
    void SetUp() override {
        CardWorld::SetUp();
        root = fs::temp_directory_path() / ("velmora-launch-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "home/applications/sub");
        fs::create_directories(root / "dirs/applications");
        fs::create_directories(root / "bin");
        saved = {env("XDG_DATA_HOME"), env("XDG_DATA_DIRS"), env("PATH")};
        setenv("XDG_DATA_HOME", (root / "home").c_str(), 1);
        setenv("XDG_DATA_DIRS", (root / "dirs").c_str(), 1);
        setenv("PATH", ((root / "bin").string() + ":" + saved[2]).c_str(), 1);
        // Each logger writes its name and its arguments, one per line.
        script(root / "logargs", "#!/bin/sh\nname=$1; shift\nfor a in \"$@\"; do echo \"$a\"; done > \"$0.$name.tmp\"\n"
                                 "mv \"$0.$name.tmp\" \"$0.$name\"\n");
        script(root / "bin/xdg-open", "#!/bin/sh\nexec \"" + (root / "logargs").string() + "\" opener \"$@\"\n");
        entry(root / "home/applications/logger.desktop", "Logger", root / "logargs", "logger --doc %f");
        entry(root / "home/applications/sub/zeta.desktop", "zeta", root / "logargs", "zeta %F");
        entry(root / "dirs/applications/logger.desktop", "Shadowed", root / "logargs", "shadowed");
        entry(root / "dirs/applications/Alpha.desktop", "Alpha", root / "logargs", "alpha");
        write(root / "dirs/applications/hidden.desktop",
              "[Desktop Entry]\nType=Application\nName=Hidden\nExec=x\nNoDisplay=true\n");
        write(root / "dirs/applications/link.desktop", "[Desktop Entry]\nType=Link\nName=Link\nURL=x\n");
        write(root / "doc one.txt", "text");
    }
    void TearDown() override {
        const char* names[] = {"XDG_DATA_HOME", "XDG_DATA_DIRS", "PATH"};
        for (int i = 0; i < 3; ++i)
            if (saved[std::size_t(i)].empty() && i < 2) unsetenv(names[i]);
            else setenv(names[i], saved[std::size_t(i)].c_str(), 1);
        fs::remove_all(root);
        CardWorld::TearDown();
    }
    static std::string env(const char* name) { return std::getenv(name) ? std::getenv(name) : ""; }
    static void write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
    static void script(const fs::path& p, const std::string& text) {
        write(p, text);
        chmod(p.c_str(), 0755);
    }
    static void entry(const fs::path& p, const std::string& name, const fs::path& logger, const std::string& exec) {
        const std::string words = exec.substr(exec.find(' ') == std::string::npos ? exec.size() : exec.find(' '));
        write(p, "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=\"" + logger.string() + "\" " +
                     exec.substr(0, exec.find(' ')) + words + "\n");
    }
    // The arguments a logger wrote, once it has written them.
    std::string logged(const std::string& name) {
        const fs::path p = root / ("logargs." + name);
        for (int i = 0; i < 1000 && !fs::exists(p); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(p);
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        fs::remove(p);
        return all;
    }
    fs::path root;
    std::vector<std::string> saved;
};

TEST_F(Launch, EntriesOfTheDataFolders) {
    std::vector<std::string> names;
    for (const desktopentry& e : desktopentries()) names.push_back(e.id + "=" + e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"logger.desktop=Logger", "sub-zeta.desktop=zeta", "Alpha.desktop=Alpha"}));
    Handle list;
    ASSERT_EQ(listapplications(&list), 0);
    const std::string text(reinterpret_cast<const char*>(derefread(list)), std::size_t(GetHandleSize(list)));
    DisposeHandle(list);
    // Sorted without regard to case, HFS paths, no return after the last.
    const auto alpha = text.find("Alpha.desktop"), logger = text.find("logger.desktop"), zeta = text.find("zeta.desktop");
    ASSERT_NE(alpha, std::string::npos);
    EXPECT_LT(alpha, logger);
    EXPECT_LT(logger, zeta);
    EXPECT_EQ(text.find('/'), std::string::npos);
    EXPECT_NE(text.back(), '\r');
}

// A named pipe or a folder named like an entry is passed over without
// waiting (a pipe would hold the listing until its other end opened).
TEST_F(Launch, EntriesThatAreNoPlainFilesArePassedOver) {
    const fs::path pipe = root / "home/applications/pipe.desktop";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    fs::create_directory(root / "dirs/applications/folder.desktop");
    std::vector<std::string> names;
    EXPECT_TRUE(testsupport::returnswithoutwaiting(pipe, [&] {
        for (const desktopentry& e : desktopentries()) names.push_back(e.id);
    }));
    EXPECT_EQ(names, (std::vector<std::string>{"logger.desktop", "sub-zeta.desktop", "Alpha.desktop"}));
}

TEST_F(Launch, ApplicationsDocumentsAndTheOpener) {
    const std::string doc = (root / "doc one.txt").string();
    EXPECT_EQ(newlaunch("logger", nullptr), 0);
    EXPECT_EQ(logged("logger"), "--doc\n");
    EXPECT_EQ(newlaunch("Logger", doc.c_str()), 0);
    EXPECT_EQ(logged("logger"), "--doc\n" + doc + "\n");
    EXPECT_EQ(newlaunch("sub-zeta", doc.c_str()), 0);  // the ID without .desktop
    EXPECT_EQ(logged("zeta"), doc + "\n");
    // A document alone, or with an application nobody has, goes to its own application.
    EXPECT_EQ(newlaunch(nullptr, doc.c_str()), 0);
    EXPECT_EQ(logged("opener"), doc + "\n");
    EXPECT_EQ(newlaunch("No Such Program", doc.c_str()), 0);
    EXPECT_EQ(logged("opener"), doc + "\n");
    EXPECT_EQ(newlaunch(doc.c_str(), nullptr), 0);
    EXPECT_EQ(logged("opener"), doc + "\n");
    const struct {
        const char* application;
        const char* document;
    } missing[] = {{"No Such Program", nullptr}, {nullptr, "/no/such/file"}, {"logger", "/no/such/file"}, {"", ""}};
    for (const auto& m : missing) EXPECT_EQ(newlaunch(m.application, m.document), 227) << (m.application ? m.application : "-");
}

} // namespace
