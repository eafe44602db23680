// Calls of an external function stored in a project: 100,000 calls of an
// 'XFcn' with one argument from a handler (calls per second).
#include "externals/xmodules.h"
#include "platform/fonts.h"
#include "platform/memory.h"
#include "script/path.h"
#include "state/mainglobals.h"
#include "shell/project.h"
#include "appshell/startup.h"
#include "storage/vir.h"
#include "tests/support/cardnavigation.h"
#include "tests/support/projectbuilder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

namespace pb = projectbuilder;

// Times a script loop that calls external code kept in a project's resources. The world object
// does all the setup in its constructor, in a fixed order: globals, consent and offscreen first,
// then the project is written, the code is added to it as a resource, and the file is closed
// before it is opened as the running project. The benchmark then sends one message per iteration,
// and this count sets both the handler's loop and the items reported.
constexpr int calls = 100000;

class world {
public:
    explicit world(benchmark::State& state) {
        fonts::settestmode(true);
        prepareglobals(0, nullptr);
        setexternalconsent(xconsent::grant);
        cardnavigation::makeoffscreen();
        // Only missing lists get an empty handle, so one that already exists is not replaced and
        // lost.
        for (Handle* list : {&mainglobals.recent, &mainglobals.forthcards, &mainglobals.pushed})
            if (!*list) *list = NewHandle(0);
        // The process id keeps runs at the same time out of each other's folder.
        folder_ = std::filesystem::temp_directory_path() / ("velmora-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        pb::project p;
        pb::window w;
        w.id = 100;
        w.name = "Externals";
        w.backs = {{200, "Plain", "", {}}};
        pb::card c;
        c.id = 1000;
        c.script = "on calls\r  repeat " + std::to_string(calls) + "\r    get xtest(1)\r  end repeat\rend calls\r";
        w.cards = {c};
        p.windows = {w};
        const std::filesystem::path path = folder_ / "Externals.vl45";
        std::ifstream in(VELMORA_TESTEXTERNAL, std::ios::binary);
        // A file that cannot be opened gives an empty vector, which the code.empty() test below
        // turns into an error.
        const std::vector<UInt8> code{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        SInt16 vref;
        SInt32 dirid;
        Str255 name;
        if (code.empty() || pb::write(path, p) != noErr) {
            // Returning here still leaves a constructed object, so the destructor cleans up, and
            // the benchmark loop of a skipped state runs no iterations.
            state.SkipWithError("the project could not be written");
            return;
        }
        if (starfile* sf = pb::openproject(path)) {
            Handle data;
            if (PtrToHand(code.data(), &data, Size(code.size())) == noErr) {
                (void)addres(FOUR_CHAR_CODE("XFcn"), reinterpret_cast<ConstStringPtr>("\x05xtest"), data, sf);
                // PtrToHand made this handle from the bytes of code, and it is still disposed here
                // after addres has used it.
                DisposeHandle(data);
            }
            (void)closevir(sf);
        }
        // lowopen needs the volume, folder and name that locate fills in, so it is tried only when
        // locate succeeded.
        if (pb::locate(path, &vref, &dirid, name) != noErr || lowopen(name, vref, dirid, 0) != 0)
            state.SkipWithError("the project could not be opened");
    }
    // The windows and globals go before the folder that holds the project's file.
    ~world() {
        cardnavigation::closewindows();
        releaseglobals();
        std::filesystem::remove_all(folder_);
    }
    // A copy would tear down the shared globals and the folder a second time.
    world(const world&) = delete;
    world& operator=(const world&) = delete;

private:
    std::filesystem::path folder_;
};

void externalcalls(benchmark::State& state) {
    world w(state);
    // The message literal is split after its length byte because "c" and "a" are hex digits and
    // would be read as part of the escape.
    for (auto _ : state)
        if (OSErr err = cardsend(reinterpret_cast<const unsigned char*>("\x05" "calls"), 0, mainglobals.curwind.window)) {
            state.SkipWithError(("the handler failed with " + std::to_string(err)).c_str());
            break;
        }
    state.SetItemsProcessed(state.iterations() * calls);
}
BENCHMARK(externalcalls)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
