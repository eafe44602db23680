/*
 * Checks that answers got from fontconfig are stored in a file and asked for again only when
 * something fontconfig reads, or the file itself, has changed. The fixture's families() and
 * match() pass callbacks with made-up results that add to asked, so that count tells a kept answer
 * from a new question. Calling setfile() with the same path, or usecachefolder(), plays the part
 * of a new run, and the tests do so after each change of folders or environment.
 */
#include "platform/fontanswers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The answers kept in a file of a folder of the test's own, with the user's
// configuration, data and cache places there too; the environment is put
// back after.
class FontAnswers : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("velmora-fontanswers-" + std::to_string(::getpid()));
        // Only the configuration folder is made; the data folder stays absent so that a test can
        // let the user's fonts appear.
        fs::create_directories(folder_ / "config");
        for (const char* name : variables) {
            const char* had = std::getenv(name);
            // The value is copied before the setenv calls below, and nullopt keeps an unset
            // variable apart from an empty one, so TearDown can unset it again.
            had_.push_back(had ? std::optional<std::string>(had) : std::nullopt);
        }
        ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (folder_ / "cache").c_str(), 1);
        fontanswers::setfile(file());
    }
    void TearDown() override {
        for (std::size_t i = 0; i < std::size(variables); ++i) {
            if (had_[i]) ::setenv(variables[i], had_[i]->c_str(), 1);
            else ::unsetenv(variables[i]);
        }
        ::unsetenv("FONTCONFIG_PATH");
        fontanswers::setfile({});
        std::error_code ec;
        // The error_code form reports a failed removal without throwing out of TearDown.
        fs::remove_all(folder_, ec);
    }
    fs::path file() const { return folder_ / "answers"; }

    // The families, counting the times fontconfig is asked.
    std::vector<std::string> families() {
        return fontanswers::families([this] {
            ++asked;
            return std::vector<std::string>{"Alpha Sans", "Beta Serif"};
        });
    }
    // The answer spells out the question, as in /fonts/Alpha Sans-Bold.ttf for bold, so a kept
    // answer given to the wrong question would show.
    std::string match(const std::string& family, bool bold) {
        return fontanswers::match(family, bold, false, [&, this] {
            ++asked;
            return "/fonts/" + family + (bold ? "-Bold" : "") + ".ttf";
        });
    }

    static constexpr const char* variables[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"};
    int asked = 0;
    fs::path folder_;
    std::vector<std::optional<std::string>> had_;
};

TEST_F(FontAnswers, AnswersAreKeptWhileWhatFontconfigReadIsUnchanged) {
    EXPECT_EQ(families(), (std::vector<std::string>{"Alpha Sans", "Beta Serif"}));
    EXPECT_EQ(match("Alpha Sans", false), "/fonts/Alpha Sans.ttf");
    EXPECT_EQ(match("Alpha Sans", true), "/fonts/Alpha Sans-Bold.ttf");
    EXPECT_EQ(asked, 3);

    // A later run reads them from the file.
    fontanswers::setfile(file());
    EXPECT_EQ(families(), (std::vector<std::string>{"Alpha Sans", "Beta Serif"}));
    EXPECT_EQ(match("Alpha Sans", true), "/fonts/Alpha Sans-Bold.ttf");
    EXPECT_EQ(asked, 3);
    // A question not answered before asks, and its answer is kept too.
    EXPECT_EQ(match("Beta Serif", false), "/fonts/Beta Serif.ttf");
    EXPECT_EQ(asked, 4);
    fontanswers::setfile(file());
    EXPECT_EQ(match("Beta Serif", false), "/fonts/Beta Serif.ttf");
    EXPECT_EQ(asked, 4);
}

TEST_F(FontAnswers, AChangeOfWhatFontconfigReadsAsksAgain) {
    const struct {
        const char* what;
        void (*change)(const fs::path& folder);
    } changes[] = {
        {"the user's configuration appears",
         [](const fs::path& folder) {
             // An ofstream does not create folders, so this comes first. The stream is a
             // temporary, closed at the end of its statement, so the text is written out before
             // the next setfile().
             fs::create_directories(folder / "config" / "fontconfig");
             std::ofstream(folder / "config" / "fontconfig" / "fonts.conf") << "<fontconfig/>\n";
         }},
        {"the user's fonts folder appears",
         [](const fs::path& folder) { fs::create_directories(folder / "data" / "fonts"); }},
        {"the user's configuration folder of another place",
         [](const fs::path& folder) {
             fs::create_directories(folder / "other" / "fontconfig" / "conf.d");
             ::setenv("XDG_CONFIG_HOME", (folder / "other").c_str(), 1);
         }},
        {"the environment fontconfig reads",
         [](const fs::path& folder) { ::setenv("FONTCONFIG_PATH", (folder / "config").c_str(), 1); }},
        {"the file is not one of ours", [](const fs::path& folder) { std::ofstream(folder / "answers") << "other\n"; }},
    };
    // Changes are not undone between cases, so each case first brings the answers up to date with
    // what the cases before it left. asked then stands still over an unchanged run and rises by 2
    // after the change, once for the families and once for the match: 2 to 4 in the first case, 4
    // to 6 in the second.
    for (const auto& c : changes) {
        fontanswers::setfile(file());
        families();
        match("Alpha Sans", false);
        const int before = asked;
        fontanswers::setfile(file());
        families();
        match("Alpha Sans", false);
        EXPECT_EQ(asked, before) << c.what;
        c.change(folder_);
        fontanswers::setfile(file());
        families();
        match("Alpha Sans", false);
        EXPECT_EQ(asked, before + 2) << c.what;
    }
}

// Runs whose configuration and data folders differ, all without a user
// configuration of fontconfig, share the answers.
TEST_F(FontAnswers, OtherFoldersWithoutTheUsersPlacesShareTheAnswers) {
    families();
    match("Alpha Sans", true);
    ASSERT_EQ(asked, 2);
    for (const char* other : {"elsewhere", "again"}) {
        SCOPED_TRACE(other);
        // The new folder has no fontconfig folder in it, and its share folder is not created at
        // all, so neither place holds anything of the user's.
        fs::create_directories(folder_ / other);
        ::setenv("XDG_CONFIG_HOME", (folder_ / other).c_str(), 1);
        ::setenv("XDG_DATA_HOME", (folder_ / other / "share").c_str(), 1);
        fontanswers::setfile(file());
        EXPECT_EQ(families(), (std::vector<std::string>{"Alpha Sans", "Beta Serif"}));
        EXPECT_EQ(match("Alpha Sans", true), "/fonts/Alpha Sans-Bold.ttf");
        EXPECT_EQ(asked, 2);
    }
}

// Under the cache folder, each configuration fontconfig may be given keeps
// its answers in a file of its own: a run with another one does not
// overwrite them.
TEST_F(FontAnswers, EachConfigurationKeepsItsOwnFileInTheCacheFolder) {
    fontanswers::usecachefolder();
    families();
    ::setenv("FONTCONFIG_PATH", (folder_ / "config").c_str(), 1);
    fontanswers::usecachefolder();
    families();
    EXPECT_EQ(asked, 2);
    ::unsetenv("FONTCONFIG_PATH");
    // Back in the first environment its own file still answers, so asked stays at 1 + 1 = 2.
    fontanswers::usecachefolder();
    families();
    EXPECT_EQ(asked, 2) << "the first configuration's answers were kept";
    std::vector<std::string> files;
    for (const fs::directory_entry& e : fs::directory_iterator(folder_ / "cache" / "velmora"))
        files.push_back(e.path().filename().string());
    EXPECT_EQ(files.size(), 2u);
    // rfind from position 0 can match only at the start, which makes this a prefix test.
    for (const std::string& f : files) EXPECT_EQ(f.rfind("fontconfig-answers-", 0), 0u) << f;
}

} // namespace
