// Large fields edited by script, on an open card: a one-character put after a
// field of 100,000 lines (aim: under 1 ms), the textStyle set on every line
// of a 10,000-line field (aim: under 0.5 s) and a 10 MB UTF-8 file read as a
// field's text (aim: under 0.5 s).
#include "bench/benchproject.h"
#include "platform/memory.h"
#include "appshell/startup.h"
#include "tests/support/cardnavigation.h"
#include "tests/support/projectbuilder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace pb = projectbuilder;

// Edits one field of a one-card project through script statements. Each benchmark builds its
// project with onefield, opens it with benchproject::open, prepares its statement once and times
// only the runs of it. The statements work on the open project's globals, so close() must come
// last, after the variables handle is disposed.
std::string lines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) {
        // The return goes between lines and not after the last, so the text has exactly count
        // lines and no empty one at its end.
        if (i > 1) text += '\r';
        text += "Line " + std::to_string(i) + " of the field with some words";
    }
    return text;
}

// One card with one field holding text, and the card's script.
pb::project onefield(const std::string& text, UInt16 style, const std::string& script = {}) {
    pb::project p;
    pb::window w;
    w.id = 100;
    w.name = "Fields";
    w.backs = {{200, "Back", "", {}}};
    pb::card c;
    c.id = 1000;
    c.script = script;
    c.parts = {{2, 1, "Text", "", text, style}};
    w.cards.push_back(c);
    p.windows = {w};
    return p;
}

// Closes the windows and releases the globals before deleting the folder the project was opened
// from.
void close() {
    cardnavigation::closewindows();
    releaseglobals();
    std::filesystem::remove_all(benchproject::folder());
}

// style: 0 the field's usual style, 300 a styled text field.
void PutAfterHundredThousandLines(benchmark::State& state) {
    if (const std::string failed = benchproject::open(onefield(lines(100000), UInt16(state.range(0))), "Put.vl45");
        !failed.empty()) {
        state.SkipWithError(failed.c_str());
        return;
    }
    Handle vars = NewHandle(0);
    benchproject::statement put("put \"x\" after card field 1");
    // An untimed first run, so that a failure is reported with its error number and first-time
    // work stays out of the figures. Every run leaves one more "x" in the field, which is nothing
    // beside its 4 MB or so of text.
    if (SInt16 e = put.run(vars)) {
        state.SkipWithError(("put failed: " + std::to_string(e)).c_str());
        DisposeHandle(vars);
        close();
        return;
    }
    for (auto _ : state)
        if (put.run(vars) != 0) state.SkipWithError("put failed");
    DisposeHandle(vars);
    close();
}
BENCHMARK(PutAfterHundredThousandLines)->Arg(0)->Arg(300)->Unit(benchmark::kMillisecond);

// The field's style and its number of lines.
void StyleEveryLine(benchmark::State& state) {
    const int count = int(state.range(1));
    // The loop over the lines is in the card's handler, so one message styles the whole field and
    // the time is nearly all the interpreter's and the field's.
    const std::string script = "on styleall\r  repeat with i = 1 to " + std::to_string(count) +
                               "\r    set the textStyle of line i of card field 1 to bold\r  end repeat\rend styleall\r";
    if (const std::string failed =
            benchproject::open(onefield(lines(count), UInt16(state.range(0)), script), "Style.vl45");
        !failed.empty()) {
        state.SkipWithError(failed.c_str());
        return;
    }
    Handle vars = NewHandle(0);
    benchproject::statement send("send \"styleall\" to this card");
    for (auto _ : state)
        if (send.run(vars) != 0) state.SkipWithError("the style loop failed");
    DisposeHandle(vars);
    close();
}
// The arguments are the style and the line count; ten times the lines shows how the cost grows. A
// second iteration would find every line bold already and so measure something else, hence just
// one.
BENCHMARK(StyleEveryLine)->Args({300, 1000})->Args({300, 10000})->Iterations(1)->Unit(benchmark::kMillisecond);

void ImportTenMegabytesUTF8(benchmark::State& state) {
    if (const std::string failed = benchproject::open(onefield("", 300), "Import.vl45"); !failed.empty()) {
        state.SkipWithError(failed.c_str());
        return;
    }
    const std::filesystem::path file = benchproject::folder() / "ten.txt";
    {
        // The enclosing block closes the stream, so the whole file is written out before the
        // statement reads it.
        std::ofstream out(file, std::ios::binary);
        std::size_t written = 0;
        // The literal is split before the last "e", which is a hex digit and would otherwise be
        // taken into the escape for the byte before it.
        const std::string line = "Caf\xc3\xa9 cr\xc3\xa8me br\xc3\xbbl\xc3\xa9" "e and plain words to fill a line\n";
        // Whole lines are written until 10,485,760 bytes are reached, so the file may run over by
        // less than a line and no character is cut. The byte count reported below therefore comes
        // from the file itself.
        while (written < (10u << 20)) {
            out << line;
            written += line.size();
        }
    }
    Handle vars = NewHandle(0);
    benchproject::statement set("set the text of card field 1 to utf8 file \"" + file.string() + "\"");
    for (auto _ : state)
        if (set.run(vars) != 0) state.SkipWithError("the import failed");
    state.SetBytesProcessed(SInt64(state.iterations()) * SInt64(std::filesystem::file_size(file)));
    DisposeHandle(vars);
    close();
}
// The first pass fills an empty field; the other two replace the text left by the pass before.
BENCHMARK(ImportTenMegabytesUTF8)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
