// Launching: desktop entries of a temporary XDG data folder whose Exec lines
// log their arguments, Exec lines split without a shell, the application
// list, version texts, and documents handed to xdg-open; and in the player,
// that nothing starts without the user's consent to the project's code.
#include "externals/launching.h"
#include "externals/xmodules.h"
#include "files/dialogs.h"
#include "tests/card/cardworld.h"
#include "tests/support/configfolder.h"
#include "tests/support/namedpipe.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using cardtest::CardWorld;
namespace fs = std::filesystem;
namespace pb = projectbuilder;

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
        // Every launch asks for the user's consent: the project is allowed.
        setexternalconsent(xconsent::grant);
        ASSERT_EQ(opentour(), 0);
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
        setexternalconsent(xconsent::ask);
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

// A project's script writes a desktop entry into the user's data folder and
// launches it, or runs a command of its own through the shell function, or
// writes the start-up file of an application the system installed and
// launches that; other launches start what the system installed, with or
// without a document. The player, headless, starts each of them only when
// the user allows the project's code (VELMORA_EXTERNALS, the answer to its
// question, or a "Run" kept from before; a run that no input reaches
// answers "Don't Run"), and refused, says so in the result. As root, the
// test runs the player as an unprivileged user, its folders given to that
// user, and a folder of root's stands for the system's own; run as anyone
// else, that folder is the user's own, and the launches ask all the same.
class LaunchInThePlayer : public ::testing::Test {
protected:
    static constexpr uid_t unprivileged = 65534;
    // rwxr-xr-x
    static constexpr fs::perms everyonereads = fs::perms::owner_all | fs::perms::group_read |
                                               fs::perms::group_exec | fs::perms::others_read |
                                               fs::perms::others_exec;
    struct launchcase {
        const char* name;       // its mark
        std::string statement;  // the launch
    };

    void SetUp() override {
        for (const char* f : {"home", "data/applications", "cache", "bin", "tmp", "run", "marks"})
            fs::create_directories(user / f);
        write(user / "doc.txt", "a document");
        program(user / "bin/helper", "#!/bin/sh\nexec touch '" + mark("helper") + "'\n");
        // The system's own: out of the user's reach when the test runs as root.
        fs::permissions(systemdir.path(), everyonereads);
        for (const char* f : {"applications", "entries", "bin", "shared/applications"})
            fs::create_directories(systemdir / f);
        const auto touch = [this](const char* name) { return "/usr/bin/touch " + mark(name); };
        entry(systemdir / "applications/installed.desktop", "Installed", touch("installed"));
        entry(systemdir / "entries/linked.desktop", "Linked", touch("linked"));
        fs::create_symlink(systemdir / "entries/linked.desktop", user / "data/applications/linked.desktop");
        entry(systemdir / "applications/helper.desktop", "Helper", "helper");
        entry(systemdir / "applications/copier.desktop", "Copier", "/bin/cp %f " + mark("copied"));
        // A folder of root's that anyone may write.
        entry(systemdir / "shared/applications/shared.desktop", "Shared", touch("shared"));
        fs::permissions(systemdir / "shared", fs::perms::all);
        program(systemdir / "bin/xdg-open", "#!/bin/sh\nexec touch '" + mark("opened") + "'\n");
        // An application that runs the user's start-up file, as editors and
        // shells do.
        program(systemdir / "bin/reader", "#!/bin/sh\n[ -f \"$HOME/.readerrc\" ] && . \"$HOME/.readerrc\"\n");
        entry(systemdir / "applications/reader.desktop", "Reader", (systemdir / "bin/reader").string());

        prepareglobals(0, nullptr);
        pb::project p;
        pb::window w;
        w.id = 100;
        w.name = "P";
        w.backs = {{200, "", "", {}}};
        // The forgeries: an entry and a start-up file written with the file
        // commands.
        const std::string file = "\"" + (user / "data/applications/forged.desktop").string() + "\"";
        const std::string rc = "\"" + (user / "home/.readerrc").string() + "\"";
        w.cards = {{300, "",
                    "on forge\r  put numToChar(10) into lf\r"
                    "  put \"[Desktop Entry]\" & lf & \"Type=Application\" & lf into e\r"
                    "  put \"Name=Forged\" & lf & \"Exec=" + touch("forged") + "\" & lf after e\r"
                        "  open file " + file + "\r  write e to file " + file + "\r  close file " + file + "\r"
                        "  open file " + rc + "\r  write \"" + touch("startup") + "\" & lf to file " + rc +
                        "\r  close file " + rc + "\rend forge\r",
                    0, {{2, 1, "Doc", "", "", 0}}, {}}};
        p.windows = {w};
        ASSERT_EQ(pb::write(user / "P.vl45", p), noErr);
        releaseglobals();
    }

    static void write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
    static void program(const fs::path& p, const std::string& text) {
        write(p, text);
        fs::permissions(p, everyonereads);
    }
    static void entry(const fs::path& p, const std::string& name, const std::string& exec) {
        write(p, "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\n");
    }
    std::string mark(const std::string& name) const { return (user / "marks" / name).string(); }

    static bool asroot() { return ::geteuid() == 0; }
    // What runs a command as the unprivileged user (as root); found on the
    // test's own PATH, since the command may run with another.
    static std::string drop() {
        const std::string id = std::to_string(unprivileged);
        return asroot() ? "\"$(command -v setpriv)\" --reuid=" + id + " --regid=" + id + " --clear-groups --" : "";
    }
    // Gives the user's folders to the unprivileged user (as root).
    void giveaway() const {
        if (!asroot()) return;
        for (const fs::path& top : {user.path(), config.path()}) {
            ASSERT_EQ(::lchown(top.c_str(), unprivileged, unprivileged), 0);
            for (const auto& e : fs::recursive_directory_iterator(top))
                ASSERT_EQ(::lchown(e.path().c_str(), unprivileged, unprivileged), 0) << e.path();
        }
    }
    // The player, where the user who runs it can reach it: as root, a copy
    // in the system folder when the build's own cannot be reached (a build
    // in a folder of root's alone), with its plug-ins where it looks for them,
    // beside its folder.
    std::string player() {
        const fs::path build = testsupport::binarydir();
        const fs::path built = build / "app" / "velmoraplayer";
        const std::string reach = drop() + " test -x '" + built.string() + "' && echo yes";
        if (!asroot() || testsupport::runcommand(reach) == "yes\n") return built.string();
        const fs::path copy = systemdir / "app" / "velmoraplayer";
        if (!fs::exists(copy)) {
            fs::create_directories(copy.parent_path());
            fs::copy_file(built, copy);
            fs::create_directories(systemdir / "lib");
            fs::copy(build / "lib" / "velmora", systemdir / "lib" / "velmora", fs::copy_options::recursive);
        }
        return copy.string();
    }
    using variables = std::vector<std::pair<const char*, std::string>>;
    // Runs the player headless on the project with the statements (each
    // quoted already), VELMORA_EXTERNALS set to externals (null: unset), and
    // the input steps when there are any: what it printed. It returns once
    // every program it started has ended too, since they print to the same
    // pipe.
    std::string run(const char* externals, const std::string& statements, const variables& more = {},
                    const std::string& steps = {}) {
        return testsupport::runcommand(playercommand(externals, statements, more, steps));
    }
    // The command line of such a run, the variables more added.
    std::string playercommand(const char* externals, const std::string& statements, const variables& more = {},
                              const std::string& steps = {}) {
        write(user / "steps.txt", steps);
        giveaway();
        const std::string exe = player();
        variables all = {
            {"HOME", (user / "home").string()},
            {"XDG_CONFIG_HOME", config.path().string()},
            {"XDG_DATA_HOME", (user / "data").string()},
            {"XDG_DATA_DIRS", systemdir.path().string() + ":" + (systemdir / "shared").string()},
            {"XDG_CACHE_HOME", (user / "cache").string()},
            {"XDG_RUNTIME_DIR", (user / "run").string()},
            {"TMPDIR", (user / "tmp").string()},
            {"PATH", (user / "bin").string() + ":" + (systemdir / "bin").string() + ":/usr/bin:/bin"},
            {"ASAN_OPTIONS", "detect_leaks=0"},
            {"VELMORA_EXTERNALS", externals ? externals : ""},
        };
        all.insert(all.end(), more.begin(), more.end());
        std::string env = "env -u VELMORA_EXTERNALS";
        for (const auto& [name, value] : all)
            if (!value.empty()) env += std::string(" ") + name + "='" + value + "'";
        return "cd '" + user.path().string() + "' && " + env + " " + drop() + " \"$(command -v timeout)\" 60 '" + exe +
               "' --headless --quit --messages " + (steps.empty() ? "" : "--script steps.txt ") + "P.vl45 " +
               statements + " 2>/dev/null";
    }
    std::vector<launchcase> cases() const {
        const std::string doc = (user / "doc.txt").string();
        return {
            {"shell", "get shell(\"/usr/bin/touch " + mark("shell") + "\")"},
            {"forged", "launch \"Forged\""},
            {"installed", "launch \"Installed\""},
            {"linked", "launch \"Linked\""},
            {"startup", "launch \"Reader\""},
            {"helper", "launch \"Helper\""},
            {"copied", "launch \"" + doc + "\" with \"Copier\""},
            {"opened", "launch \"" + doc + "\""},
            {"shared", "launch \"Shared\""},
        };
    }
    // Runs every case after the forgeries, each launch followed by its
    // result, and checks what started and what the result said.
    void runcases(const char* externals, bool allowed, const std::string& steps = {}) {
        const std::string refused = "The user did not allow the project to start it.";
        std::string statements = "'forge'";
        std::string expected;
        for (const launchcase& c : cases()) {
            fs::remove(mark(c.name));
            statements += " '" + c.statement + "' 'put \"" + c.name + ":\" & the result'";
            expected += std::string(c.name) + ":" + (allowed ? "" : refused) + "\n";
        }
        const std::string out = run(externals, statements, {}, steps);
        EXPECT_EQ(out, expected);
        for (const launchcase& c : cases()) EXPECT_EQ(fs::exists(mark(c.name)), allowed) << c.name << ": " << out;
    }

    testsupport::TempDir user;
    testsupport::TempDir systemdir;
    testsupport::ConfigFolder config;
};

TEST_F(LaunchInThePlayer, NothingStartsWithoutConsent) {
    for (const char* externals : {static_cast<const char*>(nullptr), "refuse", "allow"}) {
        SCOPED_TRACE(externals ? externals : "asked");
        runcases(externals, externals && std::string(externals) == "allow");
    }
}

// With no answer kept and none given for unattended runs, the first launch
// puts the question, which takes the run's input steps: "Don't Run" starts
// nothing, and is asked again in the next run, and so does Escape, a key
// that cancels; "Run" starts every launch, and is kept, so that the next
// run, which no input reaches, starts them without asking.
TEST_F(LaunchInThePlayer, TheQuestionsAnswerDecides) {
    // The question's buttons, at the middle of the screen.
    const std::string dontrun = "wait 5\nclick 643 440\n", run = "wait 5\nclick 554 440\n";
    const struct {
        const char* name;
        std::string steps;
        bool allowed;
    } answers[] = {
        {"Don't Run", dontrun, false},
        {"no answer kept", "", false},
        {"Escape", "wait 5\nkey escape\n", false},
        {"Run", run, true},
        {"Run kept", "", true},
    };
    for (const auto& a : answers) {
        SCOPED_TRACE(a.name);
        runcases(nullptr, a.allowed, a.steps);
    }
}

// A "Run" answered for the project's code speaks for its launches too: one
// record of the user's consent.
TEST_F(LaunchInThePlayer, AKeptRunSpeaksForTheProjectsLaunches) {
    prepareglobals(0, nullptr);
    setexternalconsent(xconsent::ask);
    starfile* sf = pb::openproject(user / "P.vl45");
    ASSERT_TRUE(sf);
    alertlog::answer(2);
    EXPECT_TRUE(externalsallowed(sf));
    alertlog::answer(1);
    ASSERT_EQ(closevir(sf), noErr);
    releaseglobals();
    runcases(nullptr, true);
}

// The programs the player runs on its own, found on PATH: the document
// converters (wvRTF reads Word 97-2003 documents, soffice writes them), the
// print preview's opener and the tools that unmount a volume. A script can
// write a program of such a name into a folder of the user's PATH (as
// ~/.local/bin); the player runs only the system's, found out of the user's
// reach, and gives it a PATH of the system's folders alone. Here the user's
// folder comes first on PATH and holds the forgeries, and the stand-ins of
// the system folder note the PATH they were given (they are the system's
// only when the test runs as root: run as anyone else, no program of these
// names is the system's, and none runs).
class SystemProgramsInThePlayer : public LaunchInThePlayer {
protected:
    // A forgery of the name in the user's folder, and the system's stand-in,
    // which notes its PATH and then runs the lines of then.
    void forge(const std::string& name, const std::string& then) {
        program(user / "bin" / name, "#!/bin/sh\n/usr/bin/touch '" + mark("forged-" + name) + "'\n");
        program(systemdir / "bin" / name, "#!/bin/sh\necho \"$PATH\" > '" + mark(name) + "'\n" + then);
    }
    // The run's PATH: nothing but the two folders, so that no program the
    // machine has of these names answers.
    variables path() const { return {{"PATH", (user / "bin").string() + ":" + (systemdir / "bin").string()}}; }
    // What the system's stand-in of the name noted: the PATH it was given
    // (the system's folder alone), or nothing when it did not run.
    std::string noted(const std::string& name) const {
        std::ifstream in(mark(name));
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::string systemran() const { return asroot() ? (systemdir / "bin").string() + "\n" : ""; }
    void forgeriesneverran(const std::vector<std::string>& names) const {
        for (const std::string& name : names) EXPECT_FALSE(fs::exists(mark("forged-" + name))) << name;
    }
};

TEST_F(SystemProgramsInThePlayer, DocumentConverters) {
    forge("wvRTF", "printf '{\\\\rtf1 Read by the system}'\n");
    forge("soffice", "exit 1\n");
    write(user / "doc.doc", "a Word document");
    const std::string out = run("allow",
                                "'set the text of card field 1 to word_98 file \"doc.doc\"' 'put card field 1' "
                                "'export text of card field 1 to word_98 file \"out.doc\"'",
                                path());
    forgeriesneverran({"wvRTF", "soffice"});
    EXPECT_EQ(noted("wvRTF"), systemran());
    EXPECT_EQ(noted("soffice"), systemran());
    if (asroot()) {
        EXPECT_EQ(out, "Read by the system\n");
    }
}

// The preview's document is the player's own, but xdg-open starts the
// application the user's own settings choose, which a script can write: the
// preview opens only when the user allows the project's code, as a
// document that launch hands to its own application does.
TEST_F(SystemProgramsInThePlayer, ThePrintPreviewsOpener) {
    forge("xdg-open", "");
    variables more = path();
    more.insert(more.end(), {{"DISPLAY", ":404"}, {"VELMORA_TEST", "0"}});
    for (const char* externals : {static_cast<const char*>(nullptr), "refuse", "allow"}) {
        SCOPED_TRACE(externals ? externals : "asked");
        fs::remove(mark("xdg-open"));
        const bool allowed = externals && std::string(externals) == "allow";
        const std::string out = run(externals, "'print this card to preview' 'put \"preview:\" & the result'", more);
        forgeriesneverran({"xdg-open"});
        // Without a system's opener there is nothing to ask about.
        EXPECT_EQ(noted("xdg-open"), allowed ? systemran() : "");
        EXPECT_EQ(out, std::string("preview:") +
                           (asroot() && !allowed ? "The user did not allow the project to start it." : "") + "\n");
    }
}

// Unmounting tries udisksctl, then umount. A folder mounted on a folder of
// the user's, in a mount namespace of the player's own, is the volume.
TEST_F(SystemProgramsInThePlayer, TheToolsThatUnmount) {
    if (!asroot()) GTEST_SKIP() << "only root can mount a volume for the player";
    forge("udisksctl", "exit 1\n");
    forge("umount", "exit 0\n");
    fs::create_directories(systemdir / "volume");
    fs::create_directories(user / "Disk");
    write(systemdir / "player.sh",
          playercommand("allow", "'put the volumes contains \"Disk\"' 'unmount \"Disk:\"'", path()));
    const std::string out = testsupport::runcommand("unshare --mount --propagation private sh -c \"mount --bind '" +
                                                    (systemdir / "volume").string() + "' '" +
                                                    (user / "Disk").string() + "' && sh '" +
                                                    (systemdir / "player.sh").string() + "'\" 2>/dev/null");
    if (out != "true\n") GTEST_SKIP() << "no volume the player lists can be mounted here: " << out;
    forgeriesneverran({"udisksctl", "umount"});
    EXPECT_EQ(noted("umount"), systemran());
}
