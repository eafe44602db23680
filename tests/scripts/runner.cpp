// velscripttest: runs the Velscript test files (*.vs) under a folder
// headless and prints "N passed, N failed".
//   velscripttest [--test NAME] folder-or-file...
// With --test only the tests named NAME run (in a file whose world is kept,
// the tests before it run too, since it may read what they left). A failure
// is printed as "path:line: what", and every test that failed is named at
// the end with the command that reruns it alone.
//
// A test file is plain Velscript with directives in comments:
//   --@ test NAME     the lines that follow, up to the next directive, are
//                     the body of a handler NAME in the script of card
//                     button 1; the runner sends NAME to that button. Handler
//                     definitions among those lines go to the button's script.
//   --@ script LEVEL  the handlers that follow go into the script of LEVEL:
//                     button, card, background, window, project, shared,
//                     front (a front script) or back (a back script).
//   --@ world objects every test of the file starts in the file's folder,
//                     emptied, holding the project files of
//                     tests/support/objectworld.h, with window 1 of Main
//                     shown on its first card; card button 1 is "OK"
//                     there, and a shared script makes Home.vl45
//                     the shared project. Further levels name other objects
//                     of Main there: card2 to card4, window2, window3,
//                     field (card field "Log") and graphic (card graphic
//                     "Line"). With "--@ world objects keep" the files are
//                     written once for the file and kept from test to test
//                     (every test still starts with Main's window alone and
//                     ends with every window and file closed), so a test can
//                     read what an earlier one left in its files.
//   --@ consent       the user allows the code of the file's projects (the
//                     project files of the world): the shell function runs
//                     its commands, and launch starts what lies within the
//                     user's reach, as when the user answered Run.
//   --@ probe         the tests of the file may call the command
//                     standInProbe, an external the runner offers that is
//                     a stand-in of its own (standinprobe), for the tests
//                     of the stand-in declarations themselves.
//   --@ standins NAME, NAME ...
//                     the stand-ins (functions of *_standin.cpp files) that
//                     the test reaches; before the first test, those that the
//                     file's tests reach. A test that reaches a stand-in
//                     declared for neither fails. A declared stand-in that
//                     is not reached (the code that replaced it has come) is
//                     named in a note, so that the line can be trimmed.
// Expectations are comments on the line that produces them:
//   -- expect NAME: VALUE    after the line, variable NAME reads VALUE
//   -- expect: VALUE         after the line, the message box reads VALUE
//   -- expect error: N       the test stops with error N (recorded at this
//                            line when the error has a position); in a
//                            script section, any test that stops with error
//                            N recorded at this line passes it
// Values are compared as text, exactly; "\r" and "\t" stand for a return and
// a tab, "\\" for a backslash. Every test starts with no global variables.
// The clock runs in manual mode from 0: it moves only when a script waits.
// Each file runs in an empty temporary folder of its own. Every test starts
// with it as the current folder, the default folder of new project files and
// the only remembered folder, so that a name is never looked up in the
// player's own folder or the desktop; XDG_CONFIG_HOME names a folder inside
// it, so the learned words of the spelling checker stay in it too. The windows a test opens are closed
// after it (their project files with them). Every test must give back each
// object reference it read and each record its references took, and leave no
// project file open.
// At the end the runner names every stand-in the run reached, tests and
// set-up alike ("stand-ins reached: comsort, funmath").
#include "externals/velmora_external.h"
#include "externals/xlookup.h"
#include "externals/xmodules.h"
#include "foundation/convert.h"
#include "foundation/namekey.h"
#include "foundation/numformat.h"
#include "foundation/variables.h"
#include "platform/clock.h"
#include "script/context.h"
#include "script/send.h"
#include "platform/memory.h"
#include "platform/standins.h"
#include "script/hier.h"
#include "script/path.h"
#include "script/usings.h"
#include "state/mainglobals.h"
#include "shell/project.h"
#include "appshell/startup.h"
#include "storage/objects_standin.h"
#include "script/objread.h"
#include "storage/star.h"
#include "storage/vir.h"
#include "tests/support/cardnavigation.h"
#include "tests/support/objectworld.h"
#include "tests/support/scriptrun.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

// The runner's own stand-in (tests/support/standinprobe_standin.cpp).
extern "C" void standinprobe(VLXCmdBlock* block);

namespace {

namespace fs = std::filesystem;

struct expectation {
    int line = 0;           // 1-based source line
    std::string variable;   // empty for the message box
    std::string value;
    bool error = false;
    int number = 0;
};

// The stand-ins that a "--@ standins" line declares.
struct standinset {
    int line = 0;
    std::set<std::string> names;
};

struct testcase {
    std::string name;
    int line = 0;
    std::vector<standinset> standins;   // declared for this test
    std::vector<std::string> body;   // instrumented lines
    std::vector<int> bodylines;      // source line of each body line (0 for inserted ones)
};

// A generated script and the source line of each of its lines.
struct script {
    std::string text;
    std::vector<int> lines;
    void add(const std::string& line, int source) {
        text += line;
        text += '\r';
        lines.push_back(source);
    }
};

std::string trim(const std::string& s) {
    std::size_t a = s.find_first_not_of(" \t");
    std::size_t b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

std::string unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            char c = s[++i];
            out += c == 'r' ? '\r' : c == 't' ? '\t' : c;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string capturename(int line) { return "_vs" + std::to_string(line); }

enum class expectkind { none, one, malformed };

// Reads "-- expect ..." from a line: none when there is none, malformed when
// "-- expect" stands there without its colon.
expectkind parseexpectation(const std::string& line, int number, expectation* e) {
    std::size_t at = line.find("-- expect");
    if (at == std::string::npos) return expectkind::none;
    std::string rest = line.substr(at + 9);
    if (!rest.empty() && rest[0] != ' ' && rest[0] != ':') return expectkind::none;  // "-- expected ..."
    std::size_t colon = rest.find(':');
    if (colon == std::string::npos) return expectkind::malformed;
    std::string what = trim(rest.substr(0, colon));
    std::string value = rest.substr(colon + 1);
    if (!value.empty() && value[0] == ' ') value.erase(0, 1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\r')) value.pop_back();
    e->line = number;
    if (what == "error") {
        e->error = true;
        e->number = std::atoi(value.c_str());
    } else {
        e->variable = what;
        e->value = unescape(value);
    }
    return expectkind::one;
}

// Reads the names of a "--@ standins" line: words separated by commas or spaces.
standinset parsestandins(const std::string& rest, int line) {
    standinset set;
    set.line = line;
    std::string name;
    for (char c : rest + ",") {
        if (c == ',' || c == ' ' || c == '\t') {
            if (!name.empty()) set.names.insert(name);
            name.clear();
        } else {
            name += c;
        }
    }
    return set;
}

std::string joined(const std::set<std::string>& names) {
    return standinlist(std::vector<std::string>(names.begin(), names.end()));
}

class suite {
public:
    int passed = 0;
    int failed = 0;
    std::set<std::string> standins;   // every stand-in the run reached
    std::string only;                 // --test: the one test to run
    bool found = false;               // a test of that name was found
    std::vector<std::string> reruns;  // the command of each test that failed

    // Adds the stand-ins reached since the last call to the run's and starts afresh.
    std::set<std::string> takestandins() {
        std::vector<std::string> names = standinsreached();
        standinsreset();
        standins.insert(names.begin(), names.end());
        return std::set<std::string>(names.begin(), names.end());
    }

    void runfile(const fs::path& file);

private:
    // Notes the command that reruns the test alone when it failed since
    // `before` (the failures counted before it started).
    void noterun(const std::string& file, const std::string& test, int before);

    void fail(const std::string& where, int line, const std::string& message) {
        ++failed;
        std::printf("%s:%d: %s\n", where.c_str(), line, message.c_str());
    }
    void runtest(const std::string& file, const testcase& test, const std::vector<expectation>& expectations,
                 const std::vector<expectation>& shared);
    bool openworld(const std::string& file, int line, const fs::path& folder);
    void closeworld(const std::string& file, int line);
    void closeprojects(const std::string& file, int line);
    void checkbalance(const std::string& file, const testcase& test, const objbalance& before);
    void checkstandins(const std::string& file, const testcase& test, const std::vector<standinset>& forfile,
                       const std::set<std::string>& got);
    int sourceline(const std::string& levelname, SInt32 offset);

    std::map<std::string, script> scripts_;      // by level word
    std::map<std::string, std::string> bytext_;  // generated text -> level word
    bool objects_ = false;                       // the project-file world
    bool keep_ = false;                          // the world's files kept from test to test
    bool written_ = false;                       // the world's files are in the folder
    bool probe_ = false;                         // the file's tests are offered standInProbe
    bool consent_ = false;                       // the user allows the projects' code
};

// Offers the external command standInProbe to the current project while it
// lives: a bundle external whose entry is the runner's own stand-in.
class probeoffer {
public:
    explicit probeoffer(bool wanted) {
        project_ = wanted ? mainglobals.curwind.proj : nullptr;
        if (!project_) return;
        if (!project_->externals) {
            project_->externals = new xlist;
            made_ = true;
        }
        static const UInt8 name[] = "\x0CstandInProbe";
        xbundle b;
        b.entry.kind = xkindcommand;
        b.entry.klass = xclasscommand;
        getkey(name, &b.entry.key);
        b.entry.code = reinterpret_cast<void*>(&standinprobe);
        b.entry.project = project_;
        b.entry.entry = reinterpret_cast<void*>(&standinprobe);
        b.entry.bundlemark = 0xFFFFFFFF;
        std::memcpy(b.name, name, sizeof name);
        xlistof(project_)->bundles.push_back(b);
        ++loadedexternals;
    }
    ~probeoffer() {
        if (!project_) return;
        xlistof(project_)->bundles.pop_back();
        --loadedexternals;
        if (made_) {
            delete xlistof(project_);
            project_->externals = nullptr;
        }
    }
    probeoffer(const probeoffer&) = delete;
    probeoffer& operator=(const probeoffer&) = delete;

private:
    starfile* project_ = nullptr;
    bool made_ = false;
};

std::string textof(Handle h) {
    return std::string(reinterpret_cast<const char*>(deref(h)), std::size_t(GetHandleSize(h)));
}

// A value's text under the number format.
std::string valuetext(fred f) {
    if (f.format != fredhand) f.text = Handle();
    Handle own = f.text;
    formatfred(&f, fredhand);
    std::string s = textof(f.text);
    if (f.text != own) DisposeHandle(f.text);
    return s;
}

// The text of a global, or null when there is none.
bool globaltext(const std::string& name, std::string* out) {
    int n = int(GetHandleSize(interp().variables.globals) / Size(sizeof(varentry)));
    for (int i = 0; i < n; ++i) {
        varentry e = derefas<varentry>(interp().variables.globals)[i];
        if (lower(textof(e.name)) != lower(name)) continue;
        *out = valuetext(*derefas<fred>(e.value));
        return true;
    }
    return false;
}

int suite::sourceline(const std::string& levelname, SInt32 offset) {
    for (SInt16 i = 0; i < mainglobals.hiercount; ++i) {
        hier* h = hierentry(i);
        if (textof(h->name) != levelname) continue;
        // Scripts stored in project files end in the editor's trailer.
        std::string text = textof(h->script);
        if (objects_ && text.size() >= 24 && text.find_first_not_of('\0', text.size() - 24) == std::string::npos)
            text.resize(text.size() - 24);
        auto found = bytext_.find(text);
        if (found == bytext_.end()) return 0;
        const script& s = scripts_[found->second];
        int line = int(std::count(s.text.begin(), s.text.begin() + std::min<std::size_t>(std::size_t(offset), s.text.size()), '\r'));
        return line < int(s.lines.size()) ? s.lines[std::size_t(line)] : 0;
    }
    return 0;
}

void suite::runtest(const std::string& file, const testcase& test, const std::vector<expectation>& expectations,
                    const std::vector<expectation>& shared) {
    scriptrun::resetrun();
    // Each test starts a whole poll interval away from the next event poll, so
    // whether a poll happens depends on this test's own waits alone, never on
    // the clock the tests before it moved.
    polltime = TickCount() + UInt32(mainglobals.fgscripttime);
    std::string message = std::string(1, char(test.name.size())) + test.name;
    OSErr err = spotsend(0, mainglobals.curwind.cardspots, 0, reinterpret_cast<const unsigned char*>(message.data()),
                         mainglobals.curwind.window);
    int errorline = 0;
    if (err > 0 && interp().errors.offset >= 0 && interp().errors.script)
        errorline = sourceline(textof(interp().errors.script), interp().errors.offset);
    scriptrun::closeopened();

    bool errorexpected = false;
    for (const expectation& e : expectations) {
        if (!e.error) continue;
        errorexpected = true;
        if (err != e.number) {
            fail(file, e.line, "expected error " + std::to_string(e.number) + ", the test ended with " + std::to_string(err));
        } else if (errorline != 0 && errorline != e.line) {
            fail(file, e.line, "error " + std::to_string(err) + " came from line " + std::to_string(errorline));
        } else {
            ++passed;
        }
    }
    if (!errorexpected && err > 0) {
        for (const expectation& e : shared)
            if (e.error && e.number == err && errorline == e.line) errorexpected = true;
        if (errorexpected) ++passed;
    }
    if (!errorexpected && err > 0) {
        std::string where = errorline ? " at line " + std::to_string(errorline) : "";
        fail(file, errorline ? errorline : test.line, "test " + test.name + " ended with error " + std::to_string(err) + where);
    }
    for (const expectation& e : expectations) {
        if (e.error) continue;
        std::string actual;
        if (!globaltext(capturename(e.line), &actual)) {
            if (err == 0) fail(file, e.line, "the line never ran");
            else ++failed, std::printf("%s:%d: not reached after the error\n", file.c_str(), e.line);
            continue;
        }
        if (actual == e.value) {
            ++passed;
        } else {
            std::string what = e.variable.empty() ? "the message box" : e.variable;
            fail(file, e.line, what + " is \"" + actual + "\", expected \"" + e.value + "\"");
        }
    }
}

void suite::checkbalance(const std::string& file, const testcase& test, const objbalance& before) {
    const objbalance after = objreadbalance();
    if (after.reads - before.reads != after.writes - before.writes)
        fail(file, test.line, "test " + test.name + " read " + std::to_string(after.reads - before.reads) +
                                  " references and gave back " + std::to_string(after.writes - before.writes));
    if (after.takes - before.takes != after.gives - before.gives)
        fail(file, test.line, "test " + test.name + " took " + std::to_string(after.takes - before.takes) +
                                  " records and gave back " + std::to_string(after.gives - before.gives));
}

// Writes the projects with the file's scripts into the emptied folder (once
// for a kept world) and shows window 1 of Main.
bool suite::openworld(const std::string& file, int line, const fs::path& folder) {
    const bool made = keep_ && written_;
    namespace pb = projectbuilder;
    pb::project main = objectworld::mainproject();
    main.script = scripts_.count("project") ? scripts_["project"].text : "";
    pb::window& w = main.windows[0];
    if (scripts_.count("window")) w.script = scripts_["window"].text;
    if (scripts_.count("background")) w.backs[0].script = scripts_["background"].text;
    if (scripts_.count("card")) w.cards[0].script = scripts_["card"].text;
    w.cards[0].parts[0].script = scripts_["button"].text;
    const std::pair<const char*, std::string*> others[] = {
        {"card2", &w.cards[1].script},         {"card3", &w.cards[2].script},
        {"card4", &w.cards[3].script},         {"window2", &main.windows[1].script},
        {"window3", &main.windows[2].script},  {"field", &w.cards[0].parts[1].script},
        {"graphic", &w.cards[0].parts[3].script},
    };
    for (auto [name, slot] : others)
        if (scripts_.count(name)) *slot = scripts_[name].text;
    OSErr err = made ? OSErr(noErr) : pb::write(folder / "Main.vl45", main);
    if (!err && !made) err = pb::write(folder / "Other.vl45", objectworld::otherproject());
    if (!err && scripts_.count("shared")) {
        pb::project home;
        home.script = scripts_["shared"].text;
        if (!made) err = pb::write(folder / "Home.vl45", home);
        starfile* share = err ? nullptr : pb::openproject(folder / "Home.vl45");
        Handle head;
        if (share && getvir(share, 0, &head) == noErr) {
            mainglobals.shareproj = share;
            mainglobals.sharehead = head;
        } else {
            err = err ? err : OSErr(errrecord);
        }
    }
    starfile* sf = err ? nullptr : pb::openproject(folder / "Main.vl45");
    if (sf) err = cardnavigation::showwindow(sf, 1, 1);
    if (!sf || err) {
        fail(file, line, "the project files could not be made (" + std::to_string(err) + ")");
        closeworld(file, line);
        return false;
    }
    written_ = true;
    return true;
}

void suite::closeworld(const std::string& file, int line) {
    cardnavigation::closewindows();
    if (starfile* share = mainglobals.shareproj) {
        (void)putvir(share, 0);
        mainglobals.shareproj = nullptr;
        mainglobals.sharehead = Handle();
        (void)closevir(share);
    }
    closeprojects(file, line);
}

// Fails when a project file is still open, and closes it.
void suite::closeprojects(const std::string& file, int line) {
    int open = 0;
    for (starfile* p = mainglobals.projlist; p; p = p->next) ++open;
    if (open) fail(file, line, std::to_string(open) + " project files were left open");
    while (mainglobals.projlist) (void)closevir(mainglobals.projlist);
}

void suite::runfile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream whole;
    whole << in.rdbuf();
    std::string content = whole.str();
    std::vector<std::string> lines;
    {
        std::string line;
        for (char c : content) {
            if (c == '\n' || c == '\r') {
                lines.push_back(line);
                line.clear();
            } else {
                line += c;
            }
        }
        if (!line.empty()) lines.push_back(line);
    }
    const std::string file = path.string();
    const int failedbefore = failed;

    scripts_.clear();
    bytext_.clear();
    objects_ = false;
    keep_ = false;
    written_ = false;
    probe_ = false;
    consent_ = false;
    std::vector<testcase> tests;
    std::vector<standinset> filestandins;                    // declared for every test of the file
    std::map<std::string, std::vector<expectation>> bytest;   // test name -> its expectations
    std::vector<expectation> shared;                         // expectations in script sections
    std::string section = "none", level;
    std::string handler;   // the handler being collected inside a test section
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int number = int(i) + 1;
        const std::string line = lines[i];
        const std::string t = trim(line);
        if (t.rfind("--@", 0) == 0) {
            std::istringstream words(t.substr(3));
            std::string kind, name;
            words >> kind >> name;
            if (kind == "test") {
                section = "test";
                testcase tc;
                tc.name = name;
                tc.line = number;
                tests.push_back(tc);
                handler.clear();
            } else if (kind == "script") {
                section = "script";
                level = lower(name);
            } else if (kind == "standins") {
                std::string rest;
                std::getline(words, rest);
                standinset set = parsestandins(name + " " + rest, number);
                if (set.names.empty()) fail(file, number, "a standins line names no stand-in");
                else if (section == "test") tests.back().standins.push_back(set);
                else filestandins.push_back(set);
            } else if (kind == "probe") {
                probe_ = true;
            } else if (kind == "consent") {
                consent_ = true;
            } else if (kind == "world" && name == "objects") {
                objects_ = true;
                std::string more;
                words >> more;
                keep_ = more == "keep";
            } else {
                fail(file, number, "unknown directive " + kind);
            }
            continue;
        }
        expectation e;
        const expectkind found = parseexpectation(line, number, &e);
        if (found == expectkind::malformed) {
            fail(file, number, "malformed expectation (no colon): " + trim(line));
            continue;
        }
        const bool expects = found == expectkind::one;
        std::vector<std::string> inserted;
        if (expects && !e.error) {
            std::string name = capturename(number);
            std::string source = e.variable.empty() ? "msg" : e.variable;
            inserted.push_back("global " + name);
            inserted.push_back("put (" + source + ") & \"\" into " + name);
        }
        // Where the line goes: a test body, or a level's script.
        std::string words = lower(t);
        bool definition = words.rfind("on ", 0) == 0 || words.rfind("function ", 0) == 0;
        script* target = nullptr;
        testcase* test = nullptr;
        if (section == "test") {
            if (definition && handler.empty()) {
                std::istringstream w(t);
                std::string kw;
                w >> kw >> handler;
            }
            if (!handler.empty()) {
                target = &scripts_["button"];
                if (words.rfind("end ", 0) == 0 && lower(trim(t.substr(4))).rfind(lower(handler), 0) == 0) handler.clear();
            } else {
                test = &tests.back();
            }
        } else if (section == "script") {
            target = &scripts_[level];
        } else if (!t.empty() && t.rfind("--", 0) != 0) {
            fail(file, number, "a line outside any test or script section");
            continue;
        }
        if (expects) (section == "test" ? bytest[tests.back().name] : shared).push_back(e);
        if (test) {
            test->body.push_back(line);
            test->bodylines.push_back(number);
            for (const std::string& s : inserted) {
                test->body.push_back(s);
                test->bodylines.push_back(number);
            }
        } else if (target) {
            target->add(line, number);
            for (const std::string& s : inserted) target->add(s, number);
        }
    }
    const bool parsefailed = failed > failedbefore;
    for (const testcase& tc : tests) {
        script& s = scripts_["button"];
        s.add("on " + tc.name, tc.line);
        for (std::size_t k = 0; k < tc.body.size(); ++k) s.add(tc.body[k], tc.bodylines[k]);
        s.add("end " + tc.name, tc.line);
    }

    // A fresh engine with the generated scripts at their levels.
    standinworld::clear();
    releaseglobals();
    prepareglobals(0, nullptr);
    const scriptrun::tempfolder folder;
    if (folder.path().empty() || projectbuilder::usefolder(folder.path()) != noErr) {
        fail(file, 0, "no temporary folder");
        noterun(file, "", failedbefore);
        return;
    }
    setenv("XDG_CONFIG_HOME", (folder.path() / ".config").c_str(), 1);
    mainglobals.creator = FOUR_CHAR_CODE("ZIZi");
    for (auto& [name, s] : scripts_) bytext_[s.text] = name;
    if (!objects_) {
        standinworld::reset();
        standinworld::addpart(false, 1, scripts_["button"].text.c_str());
        const std::pair<const char*, SInt32> levels[] = {
            {"card", hiercard}, {"background", hierback}, {"window", hierwind}, {"project", hierproj}, {"shared", hiershare}};
        for (auto [name, kind] : levels)
            if (scripts_.count(name)) standinworld::setscript(kind, scripts_[name].text.c_str());
    }
    // The front and back scripts of the file; in the objects world every test
    // starts with these alone, whatever the one before inserted.
    auto install = [&](const char* name, usingslot& slot) {
        if (!scripts_.count(name)) return;
        Handle text, label;
        std::string n = std::string(name) + " script";
        if (PtrToHand(scripts_[name].text.data(), &text, Size(scripts_[name].text.size())) != noErr ||
            PtrToHand(n.data(), &label, Size(n.size())) != noErr || makehier(text, hierpart, label, &slot.h) != noErr) {
            std::fprintf(stderr, "velscripttest: no memory for the %s script\n", name);
            std::exit(2);
        }
        slot.h.slot = &slot;
        DisposeHandle(text);
        DisposeHandle(label);
    };
    auto installall = [&]() {
        for (SInt16 list : {usefront, useeditfront, useback, useeditback}) killusings(list, nullptr);
        install("front", interp().paths.prehiers[prehiercount - 1]);
        install("back", interp().paths.posthiers[posthiercount - 1]);
    };
    installall();

    std::vector<bool> reached(shared.size(), false);
    std::set<std::string> filereached;   // the stand-ins the file's tests reached
    // With --test, the named test alone (a kept world: the tests before it too).
    std::size_t last = tests.size();
    if (!only.empty()) {
        last = 0;
        for (std::size_t k = 0; k < tests.size(); ++k)
            if (lower(tests[k].name) == lower(only)) last = k + 1;
        found = found || last > 0;
    }
    for (std::size_t index = 0; index < last; ++index) {
        const testcase& tc = tests[index];
        if (!only.empty() && !keep_ && lower(tc.name) != lower(only)) continue;
        const int testbefore = failed;
        projectbuilder::usefolder(folder.path());
        if (objects_ && !keep_) folder.empty();
        if (objects_ && !openworld(file, tc.line, folder.path())) continue;
        if (objects_) installall();
        const objbalance before = objreadbalance();
        takestandins();
        {
            const probeoffer offer(probe_);
            setexternalconsent(consent_ ? xconsent::grant : xconsent::ask);
            runtest(file, tc, bytest[tc.name], shared);
            setexternalconsent(xconsent::ask);
        }
        const std::set<std::string> got = takestandins();
        checkstandins(file, tc, filestandins, got);
        filereached.insert(got.begin(), got.end());
        checkbalance(file, tc, before);
        if (objects_) closeworld(file, tc.line);
        else closeprojects(file, tc.line);
        // Expectations inside the level scripts count whenever a test reaches them.
        for (std::size_t k = 0; k < shared.size(); ++k) {
            const expectation& e = shared[k];
            std::string actual;
            if (e.error || !globaltext(capturename(e.line), &actual)) continue;
            reached[k] = true;
            if (actual == e.value) ++passed;
            else fail(file, e.line, (e.variable.empty() ? std::string("the message box") : e.variable) + " is \"" +
                                        actual + "\", expected \"" + e.value + "\" (in test " + tc.name + ")");
        }
        noterun(file, tc.name, testbefore);
    }
    // What only the whole file shows: a run of one test leaves it out.
    if (!only.empty()) return;
    const int filebefore = failed;
    for (std::size_t k = 0; k < shared.size(); ++k)
        if (!reached[k] && !shared[k].error) fail(file, shared[k].line, "no test reached this line");
    if (parsefailed || failed > filebefore) noterun(file, "", failedbefore);
    for (const standinset& set : filestandins) {
        std::set<std::string> missing;
        for (const std::string& name : set.names)
            if (!filereached.count(name)) missing.insert(name);
        if (!missing.empty())
            std::printf("%s:%d: note: no test reached the stand-ins %s\n", file.c_str(), set.line, joined(missing).c_str());
    }
}

// The command that reruns one test (or, without a name, one file) alone:
// this runner, with the player's variables of this run's environment.
std::string reruncommand(const std::string& file, const std::string& test) {
    auto quoted = [](const std::string& s) {
        if (s.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-./=:,") == std::string::npos)
            return s;
        std::string q = "'";
        for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    };
    std::string command;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "VELMORA_", 8) == 0) command += quoted(*e) + " ";
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    command += quoted(ec ? std::string("velscripttest") : self.string());
    if (!test.empty()) command += " --test " + quoted(test);
    return command + " " + quoted(file);
}

void suite::noterun(const std::string& file, const std::string& test, int before) {
    if (failed == before) return;
    const std::string command = reruncommand(file, test);
    if (std::find(reruns.begin(), reruns.end(), command) != reruns.end()) return;
    reruns.push_back(command);
    std::printf("%s: %s failed; rerun it alone with:\n  %s\n", file.c_str(),
                test.empty() ? "the file" : ("test " + test).c_str(), command.c_str());
}

// A test may reach the stand-ins declared for it or for its file, and must
// reach every one declared for it.
void suite::checkstandins(const std::string& file, const testcase& test, const std::vector<standinset>& forfile,
                          const std::set<std::string>& got) {
    std::set<std::string> undeclared = got;
    for (const std::vector<standinset>* sets : {&forfile, &test.standins})
        for (const standinset& set : *sets)
            for (const std::string& name : set.names) undeclared.erase(name);
    if (!undeclared.empty())
        fail(file, test.line, "test " + test.name + " reached the stand-ins " + joined(undeclared) +
                                  " (declare them with --@ standins)");
    for (const standinset& set : test.standins) {
        std::set<std::string> missing;
        for (const std::string& name : set.names)
            if (!got.count(name)) missing.insert(name);
        if (!missing.empty())
            std::printf("%s:%d: note: test %s did not reach the stand-ins %s\n", file.c_str(), set.line, test.name.c_str(),
                        joined(missing).c_str());
    }
}

} // namespace

int main(int argc, char** argv) {
    suite s;
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--test") == 0 && i + 1 < argc) {
            s.only = argv[++i];
            continue;
        }
        fs::path p = fs::absolute(argv[i]).lexically_normal();
        if (fs::is_directory(p)) {
            for (const auto& entry : fs::recursive_directory_iterator(p))
                if (entry.is_regular_file() && entry.path().extension() == ".vs") files.push_back(entry.path());
        } else {
            files.push_back(p);
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: velscripttest [--test NAME] folder-or-file...\n");
        return 2;
    }
    std::sort(files.begin(), files.end());
    // The clock moves only when a script waits, so that what a test reaches
    // (the event polls of a running script among it) never depends on the
    // machine's speed.
    velclock::setmode(velclock::Mode::manual);
    velclock::set(0);
    // A quit that goes through ends the player: here that is a failure, not
    // the silent end of the run.
    setprocessend([](int) {
        std::printf("the player quit during a test\n");
        std::fflush(stdout);
        std::_Exit(1);
    });
    for (const fs::path& f : files) s.runfile(f);
    if (!s.only.empty() && !s.found) {
        std::printf("no test is named %s\n", s.only.c_str());
        ++s.failed;
    }
    standinworld::clear();
    releaseglobals();
    s.takestandins();
    std::printf("stand-ins reached: %s\n", joined(s.standins).c_str());
    if (!s.reruns.empty()) {
        std::printf("%zu %s; each reruns alone with:\n", s.reruns.size(),
                    s.reruns.size() == 1 ? "test failed" : "tests failed");
        for (const std::string& command : s.reruns) std::printf("  %s\n", command.c_str());
    }
    std::printf("%d passed, %d failed\n", s.passed, s.failed);
    return s.failed == 0 && s.passed > 0 ? 0 : 1;
}
