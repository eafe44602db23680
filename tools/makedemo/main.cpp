// velmora_makedemo SOURCE PROJECT: builds the demo project file from its source.
#include "state/mainglobals.h"
#include "tools/makedemo/demobuilder.h"

#include <cstdio>
#include <fstream>
#include <sstream>

// Exits with 2 for a wrong argument count, 1 when reading, parsing or building fails, and 0 on
// success.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: velmora_makedemo SOURCE PROJECT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "velmora_makedemo: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    // An empty file sets only the stream's fail bit here, so parse still runs, on an empty string.
    text << in.rdbuf();
    initmainglobaldefaults();
    demo::source source;
    std::string error;
    // The || stops at a failed parse, so build never gets a half-read source; either failure
    // leaves its message in error.
    if (!demo::parse(text.str(), &source, &error) || !demo::build(source, argv[2], &error)) {
        std::fprintf(stderr, "velmora_makedemo: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    return 0;
}
