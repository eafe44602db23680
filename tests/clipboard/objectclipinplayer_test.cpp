// The object clipboard in the player program, run headless as a user runs
// it: a cut that the delete messages stop keeps its copies on the clipboard
// (the first look at the system clipboard after it does not drop them), and
// the words the cut command refuses after "card".
#include "appshell/startup.h"
#include "tests/support/playerprocess.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(ObjectClipboardInThePlayer, AStoppedCutKeepsItsCopiesAndCutRefusesACardName) {
    testsupport::TempDir dir;
    prepareglobals(0, nullptr);
    projectbuilder::part plain, reorder, refuse;
    plain.id = 1;
    plain.name = "Plain";
    reorder.id = 2;
    reorder.name = "Reorder";
    reorder.script = "on deleteButton\r  sendBack\rend deleteButton\r";
    refuse.id = 3;
    refuse.name = "Refuse";
    refuse.script = "on deleteButton\r  exit to velmora\rend deleteButton\r";
    ASSERT_EQ(projectbuilder::write(dir / "Clip.orig",
                                    projectbuilder::onecard({plain, reorder, refuse},
                                                            "on look\r  put the clipboard && the number of card buttons\r"
                                                            "  paste objects\r  put the number of card buttons\r"
                                                            "end look\r"
                                                            "function outcome s\r  try\r    do s\r  catch e\r"
                                                            "    return \"error\" && e\r  end try\r  return \"ok\"\r"
                                                            "end outcome\r")),
              noErr);
    releaseglobals();
    const struct {
        const char* what;
        const char* steps;  // none when empty
        std::vector<std::string> statements;
        const char* output;
    } cases[] = {
        // Nothing stops the cut: the part goes, its copy comes back.
        {"a cut nothing stops", "", {"choose pointer tool", "select card button \"Plain\"", "cut", "look"},
         "objects 2\n3\nexit 0\n"},
        // A handler that changes the layer order stops the cut silently.
        {"a handler that reorders the parts", "", {"choose pointer tool", "select card button \"Reorder\"", "cut", "look"},
         "objects 3\n4\nexit 0\n"},
        // A handler's exit ends the cut and the statement; the message box
        // then looks.
        {"a handler that exits", "wait 2\ntype look\nkey return\nwait 2\n",
         {"show message box", "choose pointer tool", "select card button \"Refuse\"", "cut"}, "objects 3\n4\nexit 0\n"},
        // A card is cut by the bare keyword; a reference to a card part is
        // cut as a part, any other word after "card" is refused. Copy takes
        // a card reference.
        {"the words after cut card",
         "",
         {"put outcome(\"cut card x\")", "put outcome(\"cut card 1\")", "put outcome(\"cut card button 1\")",
          "put outcome(\"copy card 1\")", "put the clipboard"},
         "error 2\nerror 2\nok\nok\ncards\nexit 0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::copy_file(dir / "Clip.orig", dir / "Clip.vl45", fs::copy_options::overwrite_existing);
        std::vector<std::string> arguments{"--messages"};
        if (*c.steps) {
            std::ofstream(dir / "steps.txt") << c.steps;
            arguments.insert(arguments.end(), {"--script", "steps.txt"});
        }
        arguments.push_back("Clip.vl45");
        arguments.insert(arguments.end(), c.statements.begin(), c.statements.end());
        EXPECT_EQ(testsupport::runheadless(dir.path(), arguments), c.output);
    }
}

} // namespace
