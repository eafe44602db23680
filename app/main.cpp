// velmoraplayer: the entry point.
#include "app/version.h"
#include "host/host.h"

#include <cstdio>
#include <cstring>

namespace {

void usage(std::FILE* out) {
    std::fprintf(out,
                 "Usage: velmoraplayer [options] [project files...] [statements...]\n"
                 "\n"
                 "Opens the given project files and runs the given statements against the\n"
                 "current card once the first window is open.\n"
                 "\n"
                 "Options:\n"
                 "  --help              show this text and exit\n"
                 "  --version           show the version and exit\n"
                 "%s",
                 velhost::optionshelp());
}

} // namespace

int main(int argc, char** argv) {
    velhost::Options hostoptions;
    std::string error;
    if (!velhost::parseoptions(argc, argv, hostoptions, &error)) {
        std::fprintf(stderr, "velmoraplayer: %s\n", error.c_str());
        usage(stderr);
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("velmoraplayer %s\n", VELMORA_VERSION);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            usage(stdout);
            return 0;
        }
        if (argv[i][0] == '-' && argv[i][1] == '-') {
            std::fprintf(stderr, "velmoraplayer: unknown option %s\n", argv[i]);
            usage(stderr);
            return 2;
        }
    }
    usage(stderr);
    return 2;
}
