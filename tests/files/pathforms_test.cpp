// The commands of scripts that take a path, run in the player: each takes a
// colon path (full, or from the project's folder) and a POSIX path ("/" or
// "~") alike, and finds the item as open file finds it.
#include "appshell/startup.h"
#include "filetest.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A way of writing the path of an item of the home folder.
struct pathform {
    const char* label;
    std::string prefix;  // the path of the home folder written this way, up to the item's name
};

// A command on the item of a name: what the player runs, the result it
// gives, and what the item is after it.
struct commandcase {
    const char* label;
    void (*before)(const fs::path& item);
    std::string (*statements)(const std::string& path);
    const char* result;
    bool (*after)(const fs::path& item);
};

bool gone(const fs::path& item) { return !fs::exists(fs::symlink_status(item)); }
bool afolder(const fs::path& item) { return fs::is_directory(item); }
bool afile(const fs::path& item) { return fs::is_regular_file(item) && fs::file_size(item) > 0; }

const commandcase commands[] = {
    {"deletefile", [](const fs::path& item) { std::ofstream(item) << "to go"; },
     [](const std::string& p) { return "'delete file \"" + p + "\"'"; }, "", gone},
    {"deletefolder",
     [](const fs::path& item) {
         fs::create_directories(item / "inner");
         std::ofstream(item / "inner" / "file") << "to go";
     },
     [](const std::string& p) { return "'delete folder \"" + p + "\"'"; }, "", gone},
    {"newfolder", [](const fs::path&) {}, [](const std::string& p) { return "'new folder \"" + p + "\"'"; }, "",
     afolder},
    {"export", [](const fs::path&) {}, [](const std::string& p) { return "'export card to file \"" + p + "\"'"; },
     "", afile},
    {"printtofile", [](const fs::path&) {},
     [](const std::string& p) {
         return "'open print job to file \"" + p + "\" without dialog' 'print this card' 'close print job'";
     },
     "", afile},
    // A folder that is no bundle: found, it is read and refused as no
    // external (230); not found, it is no bundle (229).
    {"loadexternal", [](const fs::path& item) { fs::create_directories(item); },
     [](const std::string& p) { return "'loadat \"" + p + "\"'"; }, "error 230", afolder},
};

} // namespace

TEST(PathFormsInThePlayer, EachCommandTakesEveryFormOfAPath) {
    testsupport::TempDir dir;
    const fs::path home = dir / "home";
    fs::create_directories(home);
    fs::create_directories(dir / "tmp");
    prepareglobals(0, nullptr);
    projectbuilder::project p;
    projectbuilder::window w;
    w.id = 100;
    w.backs = {{200, "", "", {}}};
    w.cards = {{300, "",
                "on loadat p\r  try\r    load external p\r  catch e\r"
                "    return \"error\" && e\r  end try\rend loadat\r",
                0, {}, {}}};
    p.windows = {w};
    ASSERT_EQ(projectbuilder::write(dir / "Paths.vl45", p), noErr);
    const std::vector<pathform> forms = {
        {"colon", filetest::hfs(home) + ":"},
        {"relative", ":home:"},
        {"slash", home.string() + "/"},
        {"tilde", "~/"},
    };
    releaseglobals();

    std::string statements;
    std::string expected;
    for (const commandcase& c : commands)
        for (const pathform& f : forms) {
            const std::string name = std::string(c.label) + "-" + f.label;
            c.before(home / name);
            statements += " " + c.statements(f.prefix + name) + " 'put \"" + name + ": \" & the result'";
            expected += name + ": " + c.result + "\n";
        }
    // Unmounting takes the volume of the item: the system's own here.
    struct stat etc {}, root {};
    const bool systemetc = ::stat("/etc", &etc) == 0 && ::stat("/", &root) == 0 && etc.st_dev == root.st_dev;
    if (systemetc) {
        statements += " 'unmount \"/etc\"' 'put \"unmount: \" & the result'";
        expected += "unmount: The system disk can't be unmounted.\n";
    }
    const fs::path player = testsupport::binarydir() / "app" / "velmoraplayer";
    const std::string out = testsupport::runcommand(
        "cd '" + dir.path().string() + "' && HOME='" + home.string() + "' XDG_RUNTIME_DIR= TMPDIR='" +
        (dir / "tmp").string() + "' VELMORA_EXTERNALS=refuse ASAN_OPTIONS=detect_leaks=0 timeout 120 '" +
        player.string() + "' --headless --quit --messages Paths.vl45" + statements + " 2>&1; echo \"exit $?\"");
    EXPECT_EQ(out, expected + "exit 0\n");
    for (const commandcase& c : commands)
        for (const pathform& f : forms) {
            const std::string name = std::string(c.label) + "-" + f.label;
            EXPECT_TRUE(c.after(home / name)) << name;
        }
}
