// The fuzzer's entry points for the one program that holds every target: the
// name the program was run by (fuzz_NAME) chooses the target.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

// One list of names is expanded twice, first into declarations of each target's functions and then
// into a table of them. Start-up picks one row of that table, and every input after that goes to
// the row's function. The init functions are weak, so a target that defines none still links and
// its address is null.
#define VELFUZZ_TARGET(name)                                                      \
    extern "C" int velfuzz_##name##_one(const std::uint8_t* data, std::size_t size); \
    extern "C" __attribute__((weak)) int velfuzz_##name##_init(int* argc, char*** argv);
#include "fuzztargets.inc"
#undef VELFUZZ_TARGET

namespace {

struct target {
    std::string_view name;
    int (*one)(const std::uint8_t*, std::size_t);
    int (*init)(int*, char***);
};

#define VELFUZZ_TARGET(name) {#name, velfuzz_##name##_one, velfuzz_##name##_init},
constexpr target targets[] = {
#include "fuzztargets.inc"
};
#undef VELFUZZ_TARGET

const target* chosen = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    std::string_view self = (*argv)[0];
    // A path such as out/fuzz_stup is cut to fuzz_stup and then to stup; a name without a slash or
    // prefix stays as it is.
    if (const auto slash = self.rfind('/'); slash != std::string_view::npos) self.remove_prefix(slash + 1);
    if (self.starts_with("fuzz_")) self.remove_prefix(5);
    for (const target& t : targets)
        if (t.name == self) chosen = &t;
    if (!chosen) {
        std::fprintf(stderr, "velmora_fuzz: run it as fuzz_NAME, where NAME is one of:");
        for (const target& t : targets) std::fprintf(stderr, " %.*s", int(t.name.size()), t.name.data());
        std::fprintf(stderr, "\n");
        std::exit(2);
    }
    // Null here means the target defined no init function.
    return chosen->init ? chosen->init(argc, argv) : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Needs no null check, because libFuzzer runs the initializer first and that exits when no
    // name matches.
    return chosen->one(data, size);
}
