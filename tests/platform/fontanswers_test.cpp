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
// configuration place there too; the environment is put back after.
class FontAnswers : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("velmora-fontanswers-" + std::to_string(::getpid()));
        fs::create_directories(folder_ / "config");
        const char* had = std::getenv("XDG_CONFIG_HOME");
        hadconfig_ = had ? std::optional<std::string>(had) : std::nullopt;
        ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
        fontanswers::setfile(file());
    }
    void TearDown() override {
        if (hadconfig_) ::setenv("XDG_CONFIG_HOME", hadconfig_->c_str(), 1);
        else ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("FONTCONFIG_PATH");
        fontanswers::setfile({});
        std::error_code ec;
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
    std::string match(const std::string& family, bool bold) {
        return fontanswers::match(family, bold, false, [&, this] {
            ++asked;
            return "/fonts/" + family + (bold ? "-Bold" : "") + ".ttf";
        });
    }

    int asked = 0;
    fs::path folder_;
    std::optional<std::string> hadconfig_;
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
             fs::create_directories(folder / "config" / "fontconfig");
             std::ofstream(folder / "config" / "fontconfig" / "fonts.conf") << "<fontconfig/>\n";
         }},
        {"the environment fontconfig reads",
         [](const fs::path& folder) { ::setenv("FONTCONFIG_PATH", (folder / "config").c_str(), 1); }},
        {"the file is not one of ours", [](const fs::path& folder) { std::ofstream(folder / "answers") << "other\n"; }},
    };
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

} // namespace
