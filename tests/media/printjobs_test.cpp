// Print jobs in the player program: the PDF of a preview (or of a print to
// the printer) is written into the player's own temporary folder, which no
// one else can have made or entered before it, and which goes with all it
// holds when the player ends, by a quit or by a terminating signal; what a
// rasterized card and the standard label put into the PDF.
#include "appshell/startup.h"
#include "tests/support/playerprocess.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/testsupport.h"
#include "tools/makedemo/demobuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

class PrintJobs : public ::testing::Test {
protected:
    void SetUp() override {
        prepareglobals(0, nullptr);
        // "holdon" runs until the file it names says "go" (it says "no" at
        // first: one write of two bytes in place changes it).
        const projectbuilder::project p = projectbuilder::onecard(
            {}, "on holdon f\r  open file f\r  repeat\r    read from file f at 0 for 2\r"
                "    if it is \"go\" then exit repeat\r  end repeat\r  close file f\rend holdon\r");
        ASSERT_EQ(projectbuilder::write(dir / "Print.vl45", p), noErr);
        releaseglobals();
    }
    // An empty temporary folder but for a folder another user made, open to
    // all, where the print folder's old name may be made to lead.
    void plant() {
        for (const auto& e : fs::directory_iterator(temporary.path())) fs::remove_all(e.path());
        const fs::path planted = temporary / "planted";
        fs::create_directory(planted);
        fs::permissions(planted, fs::perms::all);
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(planted.c_str(), 65534, 65534), 0);
        }
    }
    // Everything in the temporary folder, links not followed.
    std::vector<std::string> temporaryholds() const {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(temporary.path()))
            names.push_back(e.path().lexically_relative(temporary.path()).string());
        std::sort(names.begin(), names.end());
        return names;
    }
    testsupport::TempDir dir;
    testsupport::TempDir temporary;
};

// The old name of the print folder, "velmora-print-<pid>" in the temporary
// folder, is made before the player starts: as a folder of another user's,
// or as a link to one. The player writes nothing there, and after it ends
// nothing of its own is left.
TEST_F(PrintJobs, APreviewsFolderIsThePlayersOwnAndGoesWithIt) {
    const std::string oldname = "\"$TMPDIR/velmora-print-$$\"";
    const struct {
        const char* what;
        std::string first;  // run in the player's process before it starts
        int signal;         // ends the run; 0: the handler ends and the run quits
        std::vector<std::string> left;  // what the temporary folder holds after it
    } cases[] = {
        {"nothing made before, quit", "", 0, {"planted"}},
        {"nothing made before, a signal", "", SIGTERM, {"planted"}},
        {"another user's folder of the old name", "mv \"$TMPDIR/planted\" " + oldname, 0, {"velmora-print-PID"}},
        {"a link of the old name", "ln -s \"$TMPDIR/planted\" " + oldname, SIGTERM, {"planted", "velmora-print-PID"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        plant();
        std::ofstream(dir / "go") << "no";
        const fs::path errors = dir / "errors.txt";
        int out = -1;
        const pid_t pid = testsupport::startplayer(
            dir.path(),
            {"--headless", "--quit", "--messages", "Print.vl45", "print this card to preview", "put \"printed\"",
             "holdon \"" + (dir / "go").string() + "\""},
            &out,
            {{"TMPDIR", temporary.path().string()}, {"XDG_RUNTIME_DIR", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}},
            errors, c.first);
        ASSERT_GT(pid, 0);
        const std::string oldfolder = "velmora-print-" + std::to_string(pid);
        const auto said = [&] {
            std::ifstream in(errors);
            return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        };
        EXPECT_EQ(testsupport::waitforline(out, "printed"), "printed");
        // While the player runs, the preview is a file of a folder only the
        // user can enter, under a name no one could know before.
        const std::string start = "print preview: ", text = said();
        EXPECT_EQ(text.rfind(start, 0), 0u) << text;
        if (text.rfind(start, 0) == 0) {
            const fs::path preview = text.substr(start.size(), text.find('\n') - start.size());
            std::ifstream pdf(preview);
            std::string head(4, '\0');
            pdf.read(head.data(), 4);
            EXPECT_EQ(head, "%PDF") << preview;
            const fs::path folder = preview.parent_path();
            EXPECT_EQ(folder.parent_path(), temporary.path());
            EXPECT_NE(folder.filename(), oldfolder);
            struct stat st{};
            EXPECT_EQ(::lstat(folder.c_str(), &st), 0);
            EXPECT_TRUE(S_ISDIR(st.st_mode));
            EXPECT_EQ(st.st_mode & 07777, 0700u);
            EXPECT_EQ(st.st_uid, ::geteuid());
        }
        if (c.signal)
            ::kill(pid, c.signal);
        else
            std::fstream(dir / "go", std::ios::in | std::ios::out) << "go";
        EXPECT_EQ(testsupport::ending(pid, 60), "exit 0") << said();
        ::close(out);
        std::vector<std::string> left = c.left;
        for (std::string& name : left)
            if (name == "velmora-print-PID") name = oldfolder;
        std::sort(left.begin(), left.end());
        EXPECT_EQ(temporaryholds(), left);
    }
}

// A print to a file named by a bare name writes the PDF into the user's
// desktop folder, which is made when the user has none yet.
TEST_F(PrintJobs, APrintToABareNameGoesToTheDesktopMadeWhenMissing) {
    const fs::path home = dir / "home";
    fs::create_directory(home);
    const std::string out = testsupport::runcommand(
        "cd '" + dir.path().string() + "' && HOME='" + home.string() + "' DISPLAY= WAYLAND_DISPLAY= " +
        "ASAN_OPTIONS=detect_leaks=0 '" + testsupport::playerprogram().string() +
        "' --headless --quit --messages Print.vl45 'print this card to file \"bare.pdf\"' 'put \"printed\"' 2>&1;"
        " echo \"exit $?\"");
    EXPECT_EQ(out, "printed\nexit 0\n");
    const std::vector<unsigned char> pdf = testsupport::readfile(home / "Desktop" / "bare.pdf");
    EXPECT_EQ(std::string(pdf.begin(), pdf.begin() + std::min<std::size_t>(pdf.size(), 4)), "%PDF");
}

// A card printed rasterized, or scaled (which rasterizes it too), is redrawn
// at eight times its 400 by 300 pixels, and the PDF keeps those pixels, so
// that the frames of its field and button are there when the page is seen
// at that resolution: the field's top edge is a dark line at 576 dots an
// inch.
TEST_F(PrintJobs, RasterizedCardsKeepTheirFinerPixels) {
    {
        // A framed field and a framed button on a card of 400 by 300.
        demo::source source;
        std::string error;
        ASSERT_TRUE(demo::parse("window \"T\" rect 50 50 350 450\nbackground \"B\"\ncard \"C\" background \"B\"\n"
                                "field 300 \"F\" rect 10 10 60 200 text \"hello\"\n"
                                "button 200 \"Btn\" rect 100 10 130 100\n",
                                &source, &error))
            << error;
        prepareglobals(0, nullptr);
        fs::remove(dir / "Print.vl45");
        const bool built = demo::build(source, dir / "Print.vl45", &error);
        releaseglobals();
        ASSERT_TRUE(built) << error;
    }
    const struct {
        const char* statement;
        double scale;  // of the card on the page
    } cases[] = {{"print rasterized card to file \"OUT\"", 1}, {"print card to file \"OUT\" scale", 576.0 / 400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        fs::remove(dir / "out.pdf");
        std::string statement = c.statement;
        statement.replace(statement.find("OUT"), 3, (dir / "out.pdf").string());
        const std::string out = testsupport::runcommand(
            "cd '" + dir.path().string() + "' && ASAN_OPTIONS=detect_leaks=0 '" + testsupport::playerprogram().string() +
            "' --headless --quit Print.vl45 '" + statement + "' 2>&1; echo \"exit $?\"");
        ASSERT_EQ(out, "exit 0\n");
        const std::string images = testsupport::runcommand("pdfimages -list '" + (dir / "out.pdf").string() + "' 2>&1");
        EXPECT_NE(images.find(" 3200  2400 "), std::string::npos) << images;
        // The field's top edge, 10 pixels down the card, seen from a fifth
        // to nine tenths of its width (the page's margin is 18 points).
        const double top = 18 + 10 * c.scale, left = 18 + 40 * c.scale, right = 18 + 180 * c.scale;
        const int x = int(left * 8), y = int((top - 2) * 8), w = int((right - left) * 8), h = 32;
        const std::string render = testsupport::runcommand(
            "pdftoppm -r 576 -gray -x " + std::to_string(x) + " -y " + std::to_string(y) + " -W " + std::to_string(w) +
            " -H " + std::to_string(h) + " '" + (dir / "out.pdf").string() + "' '" + (dir / "edge").string() +
            "' && echo made");
        ASSERT_EQ(render, "made\n");
        const std::vector<unsigned char> pgm = testsupport::readfile(dir / "edge-1.pgm");
        fs::remove(dir / "edge-1.pgm");
        ASSERT_GE(pgm.size(), std::size_t(w * h));
        const unsigned char* pixels = pgm.data() + pgm.size() - std::size_t(w * h);
        int darkest = 0;  // the most dark pixels of one row
        for (int row = 0; row < h; ++row)
            darkest = std::max(darkest, int(std::count_if(pixels + row * w, pixels + (row + 1) * w,
                                                          [](unsigned char v) { return v < 128; })));
        EXPECT_GE(darkest, w * 9 / 10) << "the field's top edge is not there";
    }
}

// The standard label of a printed card names its window and card, then the
// card's place and the project's file.
TEST_F(PrintJobs, TheStandardLabelNamesTheProjectsFile) {
    const std::string pdf = (dir / "label.pdf").string();
    const std::string out = testsupport::runcommand(
        "cd '" + dir.path().string() + "' && ASAN_OPTIONS=detect_leaks=0 '" + testsupport::playerprogram().string() +
        "' --headless --quit Print.vl45 'set the name of this window to \"Shown\"' 'print card to file \"" + pdf +
        "\" label' 2>&1 && pdftotext -layout '" + pdf + "' - 2>&1");
    EXPECT_NE(out.find("Shown: Untitled"), std::string::npos) << out;
    EXPECT_NE(out.find("Card 1 ID 300 of wd 1 of project \"Print.vl45\""), std::string::npos) << out;
}

// The page-setup and print dialogs are answered with the arrow, whatever
// cursor the script showed before it asked for them: the screen while each
// dialog is up is the same after "set cursor to watch" as after "set cursor
// to arrow".
TEST_F(PrintJobs, ThePrintingDialogsShowTheArrow) {
    const struct {
        const char* statement;
        int dialogs;
    } cases[] = {{"open pageSetup", 1}, {"open printing", 2}};
    for (const auto& c : cases) {
        std::string steps = "move 520 300\nwait 5\n";
        for (int i = 1; i <= c.dialogs; ++i)
            steps += "screenshot dialog" + std::to_string(i) + ".png\nkey return\nwait 5\n";
        std::ofstream(dir / "steps.txt") << steps;
        std::vector<std::vector<unsigned char>> shots[2];
        for (int arrow = 0; arrow < 2; ++arrow) {
            const std::string out = testsupport::runcommand(
                "cd '" + dir.path().string() + "' && ASAN_OPTIONS=detect_leaks=0 '" +
                testsupport::playerprogram().string() + "' --headless --quit --script steps.txt Print.vl45 " +
                "'set cursor to " + (arrow ? "arrow" : "watch") + "' '" + c.statement + "' 2>&1; echo \"exit $?\"");
            EXPECT_EQ(out, "exit 0\n") << c.statement;
            for (int i = 1; i <= c.dialogs; ++i) {
                const fs::path shot = dir / ("dialog" + std::to_string(i) + ".png");
                shots[arrow].push_back(testsupport::readfile(shot));
                fs::remove(shot);
            }
        }
        ASSERT_EQ(shots[0].size(), std::size_t(c.dialogs)) << c.statement;
        for (int i = 0; i < c.dialogs; ++i) {
            EXPECT_FALSE(shots[1][std::size_t(i)].empty()) << c.statement;
            EXPECT_TRUE(shots[0][std::size_t(i)] == shots[1][std::size_t(i)]) << c.statement << ", dialog " << i + 1;
        }
    }
}

} // namespace
