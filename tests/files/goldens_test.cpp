// Golden images of the script dialogs as they first show, headless: each is
// captured from its window when the script reaches it, then dismissed.
#include "tests/files/dialogtest.h"

#include "tests/support/golden.h"

namespace {

using dialogtest::ScriptDialogs;

// Adds nothing to the shared dialog fixture; it only gives these tests a suite name of their own.
class Goldens : public ScriptDialogs {};

TEST_F(Goldens, EveryScriptDialog) {
    // Two statements below name these variables without quotes: ask list takes each line as a
    // choice, and "answer text" shows a prompt of two lines.
    harness->set("fruit", "apple\rbanana\rcherry\rdate\relderberry\rfig\rgrape");
    harness->set("text", "Two lines\rof prompt");
    const std::pair<const char*, const char*> cases[] = {
        {"answer-three", "answer \"Which one?\" with \"Left\" or \"Middle\" or \"Right\""},
        {"answer-long", "answer text with \"OK\""},
        {"ask", "ask \"Your name:\" with \"Ann\""},
        {"ask-password", "ask password \"The password:\""},
        {"ask-list", "ask list fruit prompt \"Pick a fruit:\" with \"Cancel\" or \"Pick\""},
        {"alert-caution", "alert caution \"Delete the card?\" explain \"It can't be undone.\" with \"Cancel\" or \"Delete\""},
        {"answer-program", "answer program \"Send to:\""},
        {"ask-icon", "ask icon \"Pick an icon:\" id \"fldr\""},
    };
    for (const auto& [name, statement] : cases) {
        images::PixelBuffer image;
        // Both the capture and the escape key are set up before run, which comes back only once
        // the dialog is gone.
        look([&](DialogRef d) {
            if (d) image = testsupport::capture(GetWindowPort(GetDialogWindow(d)));
        });
        host->key("escape");
        ASSERT_EQ(run(statement), 0) << statement;
        // The image stays empty if no dialog came up, so this fails before a meaningless
        // comparison.
        ASSERT_GT(image.width, 0) << name;
        EXPECT_TRUE(testsupport::matchesgolden(std::string("files/") + name, image, {8, 0.002})) << name;
    }
}

} // namespace
