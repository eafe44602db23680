// The binding of the text-services plug-ins: all three bound once from the
// plug-in folder, the spell document closed at quit, and a missing plug-in
// making the text services unavailable for the rest of the run. Binding
// happens once a process, so each case runs in a child of its own; the
// learned-words file of spellCheck is tested there too, since it binds.
#include "commands/sysfun.h"
#include "commands/textbinding.h"
#include "foundation/errors.h"
#include "foundation/nomemory.h"
#include "platform/cfbundle.h"
#include "state/mainglobals.h"
#include "tests/support/scriptharness.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs the body in a child process; its answer (0 for success, otherwise
// the number of the check that failed) comes back as the exit status.
int inchild(const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// A plug-in folder holding only the named plug-ins of the build.
void plugins(const testsupport::TempDir& dir, std::initializer_list<const char*> names) {
    const std::filesystem::path built = privateframeworksfolder();
    for (const char* name : names) std::filesystem::create_symlink(built / name, dir / name);
    setenv("VELMORA_PLUGIN_DIR", dir.path().c_str(), 1);
}

int bindsall() {
    if (InitCocoaBundles() != 0) return 1;
    if (!sp || sp != reinterpret_cast<cocoagluerecord*>(deref(mainglobals.cocoaglue))) return 2;
    for (glue g : {glue::bundleone, glue::bundletwo, glue::bundlethree, glue::CheckSpellingOfString,
                   glue::CheckGrammarOfStringWithOptions, glue::GuessesForWordWithOptions, glue::ShowAnimationEffect})
        if (!(*sp)[g]) return 3;
    const SInt32 tag = sp->tag();
    if (!tag) return 4;
    if (InitCocoaBundles() != 0 || sp->tag() != tag) return 5;  // once bound, nothing is made again
    if (MyKillSpellChecker() != 0 || sp->tag() != 0) return 6;
    if (MyKillSpellChecker() != 0) return 7;
    return 0;
}

int missingplugin() {
    if (InitCocoaBundles() != errnotextservices) return 1;
    if (!sp) return 2;  // the record is set all the same
    for (glue g : {glue::bundleone, glue::bundletwo, glue::bundlethree})
        if ((*sp)[g]) return 3;
    // Later calls answer at once, without touching the record.
    sp->slots[int(glue::bundleone)] = sp;
    if (InitCocoaBundles() != errnotextservices) return 4;
    if ((*sp)[glue::bundleone] != sp) return 5;
    sp->slots[int(glue::bundleone)] = nullptr;
    return MyKillSpellChecker() == 0 ? 0 : 6;
}

TEST(TextBinding, BindsThePluginsOnceAndClosesTheSpellDocument) {
    EXPECT_EQ(inchild([] {
                  unsetenv("VELMORA_PLUGIN_DIR");
                  return bindsall();
              }),
              0);
}

TEST(TextBinding, AMissingPluginMakesTextServicesUnavailableForTheRun) {
    for (auto present : {std::initializer_list<const char*>{"glueone.so", "gluethree.so"},
                         std::initializer_list<const char*>{"gluetwo.so", "gluethree.so"},
                         std::initializer_list<const char*>{"glueone.so", "gluetwo.so"}}) {
        testsupport::TempDir dir;
        EXPECT_EQ(inchild([&] {
                      plugins(dir, present);
                      return missingplugin();
                  }),
                  0)
            << *present.begin() << " " << *(present.begin() + 1);
    }
}

// The set-up of the plug-ins runs once a run, and a plug-in that refuses it
// leaves the text services unavailable.
TEST(TextBinding, InitializeCocoaRunsOnce) {
    for (bool refuse : {false, true}) {
        testsupport::TempDir dir;
        EXPECT_EQ(inchild([&] {
                      plugins(dir, {"gluetwo.so", "gluethree.so"});
                      std::filesystem::create_symlink(VELMORA_FAKEGLUEONE, dir / "glueone.so");
                      if (refuse) setenv("FAKEGLUE_REFUSE", "1", 1);
                      const SInt16 expected = refuse ? errnotextservices : 0;
                      if (InitCocoaBundles() != expected || InitCocoaBundles() != expected) return 1;
                      void* code = dlopen((dir / "glueone.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
                      if (!code) return 2;
                      const int calls = *static_cast<int*>(dlsym(code, "initcalls"));
                      const int closed = *static_cast<int*>(dlsym(code, "closedtag"));
                      dlclose(code);
                      if (calls != 1) return 3;
                      if (closed != 0) return 4;
                      return 0;
                  }),
                  0)
            << (refuse ? "refused" : "accepted");
    }
}

TEST(TextBinding, QuittingWithoutTextServicesCallsNothing) {
    EXPECT_EQ(inchild([] {
                  if (MyKillSpellChecker() != 0) return 1;
                  return sp ? 2 : 0;
              }),
              0);
}

// spellCheck(learnedWords): the file under the configuration home, 227 for
// a list that has no file to go to (no home folder), and the memory check
// (twice the file's size) before the file is read.
int learnedwordsfile(const std::filesystem::path& config) {
    ScriptHarness h;
    const auto call = [&](const std::string& source, std::string* text) -> SInt32 {
        ScriptHarness::Tokens t(source);
        fred v{};
        SInt32 used = 0;
        const SInt32 status = sysfun(nullptr, t.atoms(), t.text(), h.vars(), &used, &v);
        if (status == 0) {
            if (v.format < fredhand) formatfred(&v, fredstring);
            if (text) *text = std::string(reinterpret_cast<const char*>(fredaddr(&v)), std::size_t(getfredsize(&v)));
            disposfred(&v);
        }
        return status;
    };
    std::string text;
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    if (call("spellCheck(learnedWords, \"zyxq\")", nullptr) != 0) return 1;
    if (call("spellCheck(learnedWords)", &text) != 0 || text != "zyxq\r") return 2;

    // No configuration home and no home folder: nowhere to write, nothing to read.
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
    if (call("spellCheck(learnedWords, \"zyxq\")", nullptr) != errfilesystem) return 3;
    if (call("spellCheck(learnedWords)", &text) != 0 || !text.empty()) return 4;
    setenv("HOME", "relative/home", 1);
    if (call("spellCheck(learnedWords, \"zyxq\")", nullptr) != errfilesystem) return 5;

    // A file larger than the memory left is not read.
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    std::filesystem::path file;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(config))
        if (entry.is_regular_file()) file = entry.path();
    if (file.empty()) return 6;
    std::ofstream(file, std::ios::binary) << std::string(1 << 20, 'a');
    SetMemoryLimitForTesting(MemoryInUse() + (1 << 20));
    nomemoryreset();
    const SInt32 status = call("spellCheck(learnedWords)", &text);
    SetMemoryLimitForTesting(0);
    if (status != errnomemory) return 7;
    (void)MyKillSpellChecker();
    return 0;
}

TEST(TextBinding, LearnedWordsFile) {
    testsupport::TempDir dir;
    EXPECT_EQ(inchild([&] {
                  unsetenv("VELMORA_PLUGIN_DIR");
                  return learnedwordsfile(dir.path());
              }),
              0);
}

} // namespace
