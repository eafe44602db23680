// What lies within the user's reach, and the system's programs: found on
// PATH only where the user cannot change them, and run with a path of such
// folders alone. Run as root, the test's
// own folders are root's and so the system's, and a folder given to another
// user stands for one within reach; run as anyone else, its own folders are
// within the user's reach.
#include "platform/userreach.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class SystemPrograms : public ::testing::Test {
protected:
    static constexpr uid_t another = 65534;

    void SetUp() override {
        const char* path = std::getenv("PATH");
        saved = path ? path : "";
        hadpath = path != nullptr;
        for (const testsupport::TempDir* d : {&mine, &writable, &others, &links}) program(*d / "tool");
        fs::permissions(writable.path(), fs::perms::all);
        if (root()) {
            for (const fs::path& p : {others.path(), others / "tool"})
                ASSERT_EQ(::chown(p.c_str(), another, another), 0) << p;
        }
        fs::remove(links / "tool");
        fs::create_symlink(others / "tool", links / "tool");
    }
    void TearDown() override {
        if (hadpath) setenv("PATH", saved.c_str(), 1);
        else unsetenv("PATH");
    }
    static bool root() { return ::geteuid() == 0; }
    static void program(const fs::path& p) {
        testsupport::writefile(p, {'#', '!', '/', 'b', 'i', 'n', '/', 's', 'h', '\n'});
        fs::permissions(p, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    }

    testsupport::TempDir mine, writable, others, links;
    std::string saved;
    bool hadpath = false;
};

TEST_F(SystemPrograms, FoundOnlyOutOfTheUsersReach) {
    const struct {
        const char* name;
        const testsupport::TempDir& folder;
        bool found;
    } cases[] = {
        {"the user's own folder", mine, root()},
        {"a folder anyone may write", writable, false},
        {"another user's folder", others, false},
        {"a link into another user's folder", links, false},
    };
    for (const auto& c : cases) {
        setenv("PATH", (c.folder.path().string() + ":/usr/bin").c_str(), 1);
        EXPECT_EQ(systemprogram("tool"), c.found ? fs::canonical(c.folder / "tool").string() : "") << c.name;
        // What is found first on the path is the program a shell would run.
        EXPECT_EQ(programpath("tool"), (c.folder / "tool").string()) << c.name;
    }
    // The system's own, behind a folder that is passed over; PATH unset
    // searches the default folders.
    setenv("PATH", (writable.path().string() + ":/usr/bin").c_str(), 1);
    EXPECT_EQ(systemprogram("env"), fs::canonical("/usr/bin/env").string());
    unsetenv("PATH");
    EXPECT_EQ(systemprogram("env"), fs::canonical("/usr/bin/env").string());
    // A name with a slash is no name to look for.
    EXPECT_EQ(systemprogram("/usr/bin/env"), "");
    EXPECT_EQ(systemprogram(""), "");
}

// As root everything is within reach; for anyone else the system's own
// programs are not, even by a link of the user's, while the user's own
// items and what the user may write are.
TEST(UserReach, WhatIsWithinTheUsersReach) {
    const bool root = ::geteuid() == 0;
    testsupport::TempDir dir;
    testsupport::writefile(dir / "mine", {'x'});
    fs::create_symlink("/usr/bin/env", dir / "link");
    const struct {
        fs::path path;
        bool within;
    } cases[] = {
        {"/usr/bin/env", root},
        {dir / "link", root},
        {dir / "mine", true},
        {dir.path(), true},
        {dir / "missing", true},
        {fs::temp_directory_path(), true},
    };
    for (const auto& c : cases) EXPECT_EQ(withinusersreach(c.path.string()), c.within) << c.path;
}

// The program's environment keeps every variable but PATH, which holds the
// system's folders of the player's PATH alone, in their order; with none,
// it holds no PATH at all (an empty one would be the current folder).
TEST_F(SystemPrograms, TheirPathHoldsTheSystemsFoldersAlone) {
    const auto pathof = [](char** environment) -> std::string {
        for (char** e = environment; *e; ++e)
            if (std::strncmp(*e, "PATH=", 5) == 0) return *e + 5;
        return "(none)";
    };
    const auto has = [](char** environment, const char* entry) {
        for (char** e = environment; *e; ++e)
            if (std::strcmp(*e, entry) == 0) return true;
        return false;
    };
    setenv("VELMORA_REACH_PROBE", "kept", 1);
    const struct {
        std::string path;
        std::string given;
    } cases[] = {
        {mine.path().string() + ":" + writable.path().string() + ":/usr/bin:relative:",
         (root() ? mine.path().string() + ":" : "") + "/usr/bin"},
        {others.path().string() + ":/usr/bin:/bin", "/usr/bin:/bin"},
        {writable.path().string(), "(none)"},
    };
    for (const auto& c : cases) {
        setenv("PATH", c.path.c_str(), 1);
        systemenvironment environment;
        EXPECT_EQ(pathof(environment.get()), c.given) << c.path;
        EXPECT_TRUE(has(environment.get(), "VELMORA_REACH_PROBE=kept")) << c.path;
    }
    unsetenv("VELMORA_REACH_PROBE");
}

} // namespace
