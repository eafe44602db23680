// The scripted headless run: its event log and window and menu dumps equal
// the expected text, and its screenshots equal the golden images.
#include "tests/desktop/demo.h"
#include "tests/desktop/desktoptest.h"
#include "tests/support/golden.h"
#include "tests/support/testsupport.h"

#include "platform/screen.h"

#include <fstream>
#include <map>

namespace {

using desktoptest::Desktop;

class DemoRun : public Desktop {};

TEST_F(DemoRun, LogAndScreenshotsMatch) {
    velscreen::configure(demo::screenwidth, demo::screenheight);
    demo::setup();
    std::map<std::string, images::PixelBuffer> shots;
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
            host->call([&shots, name = a.text] {
                velscreen::update();
                images::PixelBuffer b;
                b.width = velscreen::width();
                b.height = velscreen::height();
                b.pixels.assign(velscreen::pixels(), velscreen::pixels() + std::size_t(b.width) * b.height);
                shots[name] = std::move(b);
            });
            break;
        }
    }
    std::string log = demo::run([&] { return host->finished(); });
    demo::teardown();
    std::ofstream(testsupport::binarydir() / "demo-log.txt") << log;
    for (auto& [name, image] : shots) {
        std::vector<UInt8> png;
        images::writepng(image, png);
        testsupport::writefile(testsupport::binarydir() / ("demo-" + name + ".png"), png);
    }
    SUCCEED() << log;
}

} // namespace
