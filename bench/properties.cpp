// Property reads and sets through the whole engine: the loc of a button,
// setting it, the name of a card by its ID, a user property among 1,000 and a
// global property. Each benchmark sends one message whose handler does
// 10,000 operations; the items/s counter gives operations per second.
#include "foundation/namekey.h"
#include "platform/memory.h"
#include "script/path.h"
#include "state/mainglobals.h"
#include "appshell/startup.h"
#include "shell/project.h"
#include "storage/records.h"
#include "tests/support/cardnavigation.h"
#include "tests/support/projectbuilder.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

// Must equal the repeat count of the handlers sent through run(), which multiplies by it. The
// script spells out 10000 itself, so changing one side alone makes items/s wrong.
constexpr int operations = 10000;

// The handler names are the messages the benchmarks send, and each script line ends in a return.
// Handlers that use card field 1 need an Engine of at least two parts. listsetup has to run before
// listload and listhilite, which read the globals it fills. setloc fixes the size at 80 by 20
// first; i mod 200 then makes each position differ from the one before, as i = 199 gives 199 and i
// = 200 gives 0.
const char* const script =
    "on readloc\r"
    "  repeat 10000\r"
    "    get the loc of btn 1\r"
    "  end repeat\r"
    "end readloc\r"
    "on setloc\r"
    "  set the rect of btn 1 to 0,0,80,20\r"
    "  repeat with i = 1 to 10000\r"
    "    set the loc of btn 1 to i mod 200, 50\r"
    "  end repeat\r"
    "end setloc\r"
    "on readname\r"
    "  repeat 10000\r"
    "    get the name of card id 300\r"
    "  end repeat\r"
    "end readname\r"
    "on readuserprop\r"
    "  repeat 10000\r"
    "    get the p999 of btn 1\r"
    "  end repeat\r"
    "end readuserprop\r"
    "on readglobal\r"
    "  repeat 10000\r"
    "    get the userLevel\r"
    "  end repeat\r"
    "end readglobal\r"
    "on listing\r"
    "  repeat 10000\r"
    "    get the properties of btn 1\r"
    "  end repeat\r"
    "end listing\r"
    "on common\r"
    "  repeat 10\r"
    "    get the commonProps of window 1\r"
    "  end repeat\r"
    "end common\r"
    "on stylesetup\r"
    "  put empty into t\r"
    "  repeat with i = 1 to 10000\r"
    "    put \"line \" & i & return after t\r"
    "  end repeat\r"
    "  put t into card field 1\r"
    "end stylesetup\r"
    "on stylechunks\r"
    "  repeat with i = 1 to 100\r"
    "    set the textStyle of line i of card field 1 to bold\r"
    "  end repeat\r"
    "end stylechunks\r"
    "on listsetup\r"
    "  global lines, rows\r"
    "  put empty into lines\r"
    "  put empty into rows\r"
    "  repeat with i = 1 to 10000\r"
    "    put \"line \" & i & return after lines\r"
    "    put i & \",\" after rows\r"
    "  end repeat\r"
    "  put lines into card field 1\r"
    "  set the rect of card field 1 to 10,10,210,310\r"
    "  set the style of card field 1 to scrollingList\r"
    "end listsetup\r"
    "on listload\r"
    "  global lines\r"
    "  put lines into card field 1\r"
    "end listload\r"
    "on liststyle\r"
    "  set the style of card field 1 to scrolling\r"
    "  set the style of card field 1 to scrollingList\r"
    "end liststyle\r"
    "on listhilite\r"
    "  global rows\r"
    "  set the hilitedLines of card field 1 to rows\r"
    "  get the hilitedLines of card field 1\r"
    "end listhilite\r"
    "on stylealllines\r"
    "  repeat with i = 1 to 10000\r"
    "    set the textStyle of line i of card field 1 to italic\r"
    "  end repeat\r"
    "end stylealllines\r"
    "on emptyloop\r"
    "  repeat 10000\r"
    "    get 1\r"
    "  end repeat\r"
    "end emptyloop\r";

// Gives the first button of the card 1,000 user properties p0 ... p999.
void adduserprops() {
    // Grows by one upropentry a round and ends up owned by the part, so it is not disposed here.
    Handle list = NewHandle(0);
    for (int i = 0; i < 1000; ++i) {
        const std::string name = "p" + std::to_string(i);
        // A Pascal string: the length goes in byte 0 and the characters follow, so "p999" is
        // stored as 4 and then four bytes.
        Str255 s;
        s[0] = UInt8(name.size());
        std::memcpy(s + 1, name.data(), name.size());
        std::uint32_t key = 0;
        getkey(s, &key);
        Handle n{}, v{};
        (void)PtrToHand(name.data(), &n, Size(name.size()));
        (void)PtrToHand("value", &v, 5);
        // PtrAndHand copies the bytes of the entry to the end of the list. The name and value
        // handles in it stay in use through that copy and must not be disposed here.
        upropentry e{};
        e.key = key;
        e.name = n;
        e.value = v;
        (void)PtrAndHand(&e, list, sizeof e);
    }
    // loadentry gives a copy, so the new list reaches the part only through storeentry. Entry 0 is
    // the button that the script calls btn 1. The project has to be open by now, as the parts come
    // from the current window.
    Handle parts = mainglobals.curwind.cardspots;
    spot part = loadentry<spot>(parts, 0);
    part.uprops = list;
    storeentry(parts, 0, part);
}

namespace pb = projectbuilder;

// One window on card ID 300 with one button, whose card script holds the
// workloads.
class Engine {
public:
    // The order matters: globals first, then the offscreen setup and the empty lists, then the
    // project is written, found and opened, and only then are its parts changed. A failure leaves
    // ok_ false, which callers must check before they send anything.
    explicit Engine(int parts = 1) {
        prepareglobals(0, nullptr);
        cardnavigation::makeoffscreen();
        for (Handle* list : {&mainglobals.recent, &mainglobals.forthcards, &mainglobals.pushed})
            if (!*list) *list = NewHandle(0);
        // The process ID keeps two running copies of the program apart. Engines within one process
        // share this folder and the destructor deletes it, so only one may exist at a time.
        folder_ = std::filesystem::temp_directory_path() / ("velmora-bench-props-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        pb::project p;
        pb::window w;
        w.id = 100;
        w.backs = {{200, "", "", {}}};
        pb::card c{300, "First", script, 0, {}, {}};
        // The first number is the kind of part and cycles 1, 2, 0: button, field, graphic. One
        // part gives just the button, two add the field that the script calls card field 1, and
        // 1,000 give 334 buttons, 333 fields and 333 graphics. IDs count up from 5, and only the
        // first part has a name.
        for (int i = 0; i < parts; ++i) c.parts.push_back({UInt16((i + 1) % 3), UInt32(5 + i), i ? "" : "OK"});
        w.cards = {c};
        p.windows = {w};
        const std::filesystem::path path = folder_ / "Props.vl45";
        SInt16 vref = 0;
        SInt32 dirid = 0;
        Str255 name;
        // Each step runs only if the one before it succeeded: locate fills in vref, dirid and name
        // for the written file, and lowopen then uses them.
        ok_ = pb::write(path, p) == noErr && (pb::locate(path, &vref, &dirid, name), lowopen(name, vref, dirid, 0) == 0);
        if (ok_) adduserprops();
        // Every part selected, for commonProps.
        Handle list = mainglobals.curwind.cardspots;
        // Testing ok_ in the condition keeps the loop off the list when nothing was opened. As in
        // adduserprops, each entry is a copy that has to be stored back.
        for (Size i = 0; ok_ && i < entrycount<spot>(list); ++i) {
            spot part = loadentry<spot>(list, i);
            part.select = 1;
            storeentry(list, i, part);
        }
    }
    // Also runs after a failed open. Windows are closed while the globals that describe them still
    // exist, and the folder goes last, once the project in it is closed.
    ~Engine() {
        cardnavigation::closewindows();
        releaseglobals();
        std::filesystem::remove_all(folder_);
    }
    bool ok() const { return ok_; }
    const std::filesystem::path& folder() const { return folder_; }
    // Puts a length byte before the text, so a message may be at most 255 bytes long; "common"
    // becomes 6 and then six letters. It can be a handler name or a whole statement. Callers take
    // zero as success.
    OSErr send(const std::string& message) {
        std::string p = std::string(1, char(message.size())) + message;
        return cardsend(reinterpret_cast<const unsigned char*>(p.data()), 0, mainglobals.curwind.window);
    }

private:
    std::filesystem::path folder_;
    bool ok_ = false;
};

// The Engine is built before the timed loop, so opening the project is not measured. One iteration
// is one message, which covers 10,000 operations.
void run(benchmark::State& state, const char* message) {
    Engine engine;
    if (!engine.ok()) {
        state.SkipWithError("the project could not be opened");
        return;
    }
    for (auto _ : state) {
        OSErr err = engine.send(message);
        if (err) state.SkipWithError(("the handler failed: " + std::to_string(err)).c_str());
        benchmark::DoNotOptimize(err);
    }
    // Five iterations count as 50,000 items. The time also includes the script's own repeat loop.
    state.SetItemsProcessed(state.iterations() * operations);
}


// The baseline: its handler only loops and gets a constant, so its time shows how much of the
// other results is loop cost.
void BM_EmptyLoop(benchmark::State& state) { run(state, "emptyloop"); }

// commonProps of a window whose 1,000 parts (buttons, fields and graphics)
// are all selected: ten calls a message.
void BM_CommonProps1000Parts(benchmark::State& state) {
    Engine engine(1000);
    if (!engine.ok()) {
        state.SkipWithError("the project could not be opened");
        return;
    }
    for (auto _ : state) {
        OSErr err = engine.send("common");
        if (err) state.SkipWithError("the handler failed");
        benchmark::DoNotOptimize(err);
    }
    // The 10 is the repeat count in the handler named common.
    state.counters["calls/s"] = benchmark::Counter(double(state.iterations() * 10), benchmark::Counter::kIsRate);
}
// The textStyle of one line of a field of 10,000 lines that is not shown
// being edited: a hundred lines a message.
void BM_TextStyleOfALineOf10000(benchmark::State& state) {
    // The second part is the field that stylesetup fills with 10,000 lines. ok() is tested first
    // because send needs an open window, and the setup stays outside the timing.
    Engine engine(2);
    if (!engine.ok() || engine.send("stylesetup")) {
        state.SkipWithError("the project could not be opened");
        return;
    }
    for (auto _ : state) {
        OSErr err = engine.send("stylechunks");
        if (err) state.SkipWithError("the handler failed");
        benchmark::DoNotOptimize(err);
    }
    state.counters["changes/s"] = benchmark::Counter(double(state.iterations() * 100), benchmark::Counter::kIsRate);
}
// A scrolling list field of 10,000 lines: its text put into it again (the
// list loaded and drawn), made a scrolling text field and a list again, and
// every row selected and read back.
void listbench(benchmark::State& state, const char* message) {
    // listsetup makes the field a scrolling list and leaves the text and the row numbers in script
    // globals, where the timed messages find them.
    Engine engine(2);
    if (!engine.ok() || engine.send("listsetup")) {
        state.SkipWithError("the project could not be opened");
        return;
    }
    for (auto _ : state) {
        OSErr err = engine.send(message);
        if (err) state.SkipWithError("the handler failed");
        benchmark::DoNotOptimize(err);
    }
}
void BM_LoadAndDrawAListOf10000(benchmark::State& state) { listbench(state, "listload"); }
// The handler ends with the list style set again, so each pass starts from the same state.
void BM_AListOf10000MadeScrollingAndBack(benchmark::State& state) { listbench(state, "liststyle"); }
void BM_HilitedLinesOf10000Rows(benchmark::State& state) { listbench(state, "listhilite"); }
// The textStyle of every one of the 10,000 lines of that field, one line a
// statement.
void BM_TextStyleOf10000Lines(benchmark::State& state) {
    Engine engine(2);
    if (!engine.ok() || engine.send("stylesetup")) {
        state.SkipWithError("the project could not be opened");
        return;
    }
    for (auto _ : state) {
        OSErr err = engine.send("stylealllines");
        if (err) state.SkipWithError("the handler failed");
        benchmark::DoNotOptimize(err);
    }
    state.counters["changes/s"] = benchmark::Counter(double(state.iterations() * 10000), benchmark::Counter::kIsRate);
}
// A UTF-8 file of 10 MB (lines of accented and plain words) imported as
// the text of a field: read, converted to the player's characters, its
// linefeeds made returns and packed into the part.
void BM_ImportA10MBUTF8File(benchmark::State& state) {
    Engine engine(2);
    if (!engine.ok()) {
        state.SkipWithError("the project could not be opened");
        return;
    }
    const std::filesystem::path path = engine.folder() / "big.txt";
    {
        std::ofstream out(path, std::ios::binary);
        const std::string line = "caf\xC3\xA9 cr\xC3\xA8me br\xC3\xBB" "l\xC3\xA9" "e and plain words to fill a line\n";
        // Only whole lines are written, so no character is cut in two: 197,845 lines make
        // 10,485,785 bytes, 25 over the target.
        for (std::size_t written = 0; written < 10u * 1024 * 1024; written += line.size()) out << line;
    }
    // Sent as a statement and not as a handler name, so with the path in it the whole must still
    // fit the 255 bytes that send allows.
    const std::string statement = "set the text of card field 1 to file \"" + path.string() + "\"";
    for (auto _ : state) {
        OSErr err = engine.send(statement);
        if (err) state.SkipWithError("the import failed");
        benchmark::DoNotOptimize(err);
    }
    // The size is read while the Engine still exists, since its destructor deletes the file. It
    // counts UTF-8 bytes read, not characters stored.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(std::filesystem::file_size(path)));
}
void BM_ReadLocOfButton(benchmark::State& state) { run(state, "readloc"); }
void BM_SetLocOfButton(benchmark::State& state) { run(state, "setloc"); }
void BM_ReadNameOfCardById(benchmark::State& state) { run(state, "readname"); }
// Asks for p999, the last of the properties that adduserprops appends.
void BM_ReadUserPropertyAmong1000(benchmark::State& state) { run(state, "readuserprop"); }
void BM_ReadGlobal(benchmark::State& state) { run(state, "readglobal"); }
void BM_PropertiesOfButton(benchmark::State& state) { run(state, "listing"); }

BENCHMARK(BM_EmptyLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommonProps1000Parts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextStyleOfALineOf10000)->Unit(benchmark::kMillisecond);
// Fixed at one pass, because a single message already makes 10,000 changes.
BENCHMARK(BM_TextStyleOf10000Lines)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LoadAndDrawAListOf10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AListOf10000MadeScrollingAndBack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HilitedLinesOf10000Rows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportA10MBUTF8File)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLocOfButton)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetLocOfButton)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadNameOfCardById)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadUserPropertyAmong1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadGlobal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PropertiesOfButton)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
