// The scripted headless run: its event log with the window and menu dumps
// equals the expected text, and its screenshots equal the golden images
// (tools/rebaseline writes both anew).
#include "tests/desktop/demo.h"
#include "tests/desktop/desktoptest.h"
#include "tests/support/golden.h"
#include "tests/support/testsupport.h"

#include "platform/screen.h"

#include <cstdlib>
#include <map>

namespace {

using desktoptest::Desktop;

class DemoRun : public Desktop {};

TEST_F(DemoRun, LogAndScreenshotsMatch) {
    velscreen::configure(demo::screenwidth, demo::screenheight);
    demo::setup();
    std::map<std::string, images::PixelBuffer> shots;
    // The loop queues steps on the host and runs none of them; they take effect when demo::run
    // below asks for events.
    for (const demo::Action& a : demo::script()) {
        using K = demo::Action::Kind;
        switch (a.kind) {
        case K::down: host->down(a.where, a.modifiers); break;
        case K::move: host->move(a.where); break;
        case K::up: host->up(a.modifiers); break;
        case K::click: host->click(a.where, a.modifiers); break;
        case K::key: host->key(a.text, a.modifiers); break;
        case K::wait: host->wait(UInt32(a.amount)); break;
        case K::dump: host->call([t = a.text] { demo::dumpstate(t); }); break;
        case K::screenshot:
            // This closure runs after the loop has ended, so it holds its own copy of the name,
            // while shots is captured by reference and outlives the run.
            host->call([&shots, name = a.text] {
                velscreen::update();
                images::PixelBuffer b;
                b.width = velscreen::width();
                b.height = velscreen::height();
                b.pixels.assign(velscreen::pixels(), velscreen::pixels() + std::size_t(b.width) * std::size_t(b.height));
                shots[name] = std::move(b);
            });
            break;
        }
    }
    // The log is copied out before teardown, once the host's script, with its queued dumps and
    // screenshots, is finished.
    std::string log = demo::run([&] { return host->finished(); });
    demo::teardown();

    std::filesystem::path expectedfile = testsupport::sourcedir() / "tests" / "desktop" / "expected" / "demo.txt";
    const char* rebase = std::getenv("VELMORA_REBASELINE");
    // Unset, empty or beginning with 0 leaves the expected text alone; with 1 the file is written
    // first and read back, so the comparison below meets the new text.
    if (rebase && *rebase && *rebase != '0') {
        std::filesystem::create_directories(expectedfile.parent_path());
        testsupport::writefile(expectedfile, std::vector<unsigned char>(log.begin(), log.end()));
    }
    auto expected = testsupport::readfile(expectedfile);
    EXPECT_EQ(log, std::string(expected.begin(), expected.end()));
    // The map keeps one image per name, so two screenshots sharing a name would make this count
    // fall short.
    EXPECT_EQ(shots.size(), 4u);
    for (auto& [name, image] : shots) EXPECT_TRUE(testsupport::matchesgolden("desktop/demo-" + name, image)) << name;
}

} // namespace
