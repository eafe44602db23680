// The binding of the text-services plug-ins: all three bound once from the
// plug-in folder, the spell document closed at quit, and a missing plug-in
// making the text services unavailable for the rest of the run. Binding
// happens once a process, so each case runs in a child of its own.
#include "commands/textbinding.h"
#include "foundation/errors.h"
#include "platform/cfbundle.h"
#include "shell/mainglobals.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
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

} // namespace
