// Memory that `do` holds per byte of the text it runs: the player runs, headless,
// a text of short statements read from a file, and its peak resident size is
// compared with a run that does a one-line text. Aim: under 20 bytes per byte.
//
//   bench_domemory [megabytes...]   (1 and 4 by default)
#include "bench/democopy.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path buildfolder() {
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    return fs::path(std::string(self, n > 0 ? std::size_t(n) : 0)).parent_path().parent_path();
}

// The peak resident size in bytes of the player doing the file's text; -1
// when it did not end well.
long peak(const fs::path& home, const std::string& file) {
    const std::string player = (buildfolder() / "app" / "velmoraplayer").string();
    const std::string project = benchdemo::copy(buildfolder() / "demo" / "Demo.vl45", home / "project").string();
    const std::string statement = "do \"open file\" && quote & \"" + file + "\" & quote & return & " +
                                  "\"read from file\" && quote & \"" + file + "\" & quote && \"until eof\" & " +
                                  "return & \"do it\"";
    const pid_t child = fork();
    if (child == 0) {
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        std::freopen("/dev/null", "w", stderr);
        execl(player.c_str(), player.c_str(), "--headless", "--quit", project.c_str(), statement.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss * 1024;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<double> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atof(argv[i]));
    if (sizes.empty()) sizes = {1, 4};
    char templ[] = "/tmp/velmora-domemory-XXXXXX";
    if (!mkdtemp(templ)) return 1;
    const fs::path home = templ;
    fs::create_directories(home / "Desktop");
    std::ofstream(home / "Desktop" / "one.txt") << "put 1 into x\r";
    const long base = peak(home, "one.txt");
    std::printf("one statement: %.1f MB peak\n", double(base) / 1e6);
    int status = base > 0 ? 0 : 1;
    for (const double mb : sizes) {
        std::string text;
        for (long i = 0; text.size() < std::size_t(mb * 1e6); ++i)
            text += "put " + std::to_string(i) + " + 1 into x\r";
        std::ofstream(home / "Desktop" / "big.txt", std::ios::binary) << text;
        const long top = peak(home, "big.txt");
        if (top < 0) {
            std::printf("%.1f MB of text: the player failed\n", mb);
            status = 1;
            continue;
        }
        std::printf("%.1f MB of text: %.1f MB peak, %.1f bytes per byte of text\n", double(text.size()) / 1e6,
                    double(top) / 1e6, double(top - base) / double(text.size()));
    }
    fs::remove_all(home);
    return status;
}
