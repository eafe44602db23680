/*
 * Keeps one locked list of the names reached in the current run; each site's run number decides
 * whether its name is still to be added.
 */
#include "platform/standins.h"

#include <algorithm>
#include <mutex>

std::atomic<unsigned> standinrun{1};

namespace {

std::mutex guard;
std::vector<std::string>& reached() {
    static std::vector<std::string> names;
    return names;
}

} // namespace

void standinreached(standinsite* site) {
    std::lock_guard<std::mutex> lock(guard);
    const unsigned run = standinrun.load(std::memory_order_relaxed);
    // Tested again under the lock: two threads can both pass the macro's unlocked test.
    if (site->run.load(std::memory_order_relaxed) == run) return;
    site->run.store(run, std::memory_order_relaxed);
    reached().emplace_back(site->name);
}

std::vector<std::string> standinsreached() {
    std::lock_guard<std::mutex> lock(guard);
    std::vector<std::string> names = reached();
    std::sort(names.begin(), names.end());
    // Functions sharing a name have separate sites, so duplicates occur; unique needs them
    // adjacent.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

void standinsreset() {
    std::lock_guard<std::mutex> lock(guard);
    unsigned next = standinrun.load(std::memory_order_relaxed) + 1;
    // Skips 0 on wraparound, since new sites hold 0 and would seem already noted.
    standinrun.store(next == 0 ? 1 : next, std::memory_order_relaxed);
    reached().clear();
}

std::string standinlist(const std::vector<std::string>& names) {
    if (names.empty()) return "none";
    std::string line;
    for (const std::string& name : names) {
        if (!line.empty()) line += ", ";
        line += name;
    }
    return line;
}
