/*
 * Checks how a plug-in name turns into a path, under a folder beside the program or the one
 * VELMORA_PLUGIN_DIR names, and that a missing file or a null bundle is refused.
 */
#include "platform/cfbundle.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

TEST(Bundles, PluginFolderAndFileNames) {
    // A value inherited from the shell would replace the default folder tested first.
    unsetenv("VELMORA_PLUGIN_DIR");
    fs::path program = fs::read_symlink("/proc/self/exe");
    // A program at /x/bin/tests gives /x/lib/velmora.
    fs::path folder = program.parent_path().parent_path() / "lib" / "velmora";
    EXPECT_EQ(privateframeworksfolder(), folder);

    const std::pair<const char*, const char*> cases[] = {
        {"glueone.bundle", "glueone.so"},
        {"plain.so", "plain.so"},
        {"noextension", "noextension"},
        {"a/b.bundle", ""},
        {"..", ""},
        {"", ""},
    };
    for (auto [name, file] : cases)
        EXPECT_EQ(privateframeworkfile(name), *file ? folder / file : fs::path()) << name;

    setenv("VELMORA_PLUGIN_DIR", "/elsewhere", 1);
    EXPECT_EQ(privateframeworkfile("x.bundle"), fs::path("/elsewhere/x.so"));
    unsetenv("VELMORA_PLUGIN_DIR");

    EXPECT_EQ(CFBundleCreateWithFile(folder / "surely-not-there.so"), nullptr);
    EXPECT_FALSE(CFBundleLoadExecutable(nullptr));
}

} // namespace
