// Opening the libraries of a table at their first use and binding their rows.
#include "platform/lazybind.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include <dlfcn.h>

namespace vellazy {

namespace {

// One lock for every table: binding happens a few times a run.
std::mutex binding;

const char* fileof(const table& t, int library) {
    const char* chosen = t.states[library].file;
    return chosen ? chosen : t.libraries[library].file;
}

// Sets the slot of each row of one library. With a null handle, functions get the table's missing
// function and data stay null, so a reader can tell an absent datum.
void fill(table& t, int library, void* handle) {
    for (int i = 0; i < t.symbolcount; ++i) {
        if (t.symbols[i].library != library) continue;
        void* address = handle ? dlsym(handle, t.symbols[i].name) : nullptr;
        if (!address && !t.symbols[i].data) address = reinterpret_cast<void*>(t.missing);
        __atomic_store_n(&t.slots[i], address, __ATOMIC_RELEASE);
    }
}

// Opens the library and binds its rows; the caller holds the lock.
void open(table& t, int library) {
    librarystate& state = t.states[library];
    // Another thread may have bound the library while this one waited for the lock, and a missing
    // library is not tried again.
    if (state.now.load(std::memory_order_acquire) != status::unknown) return;
    const char* file = fileof(t, library);
    void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    std::string why;
    if (!handle) {
        const char* error = dlerror();
        // The text is copied into why because dlerror's buffer may change with the next dl call.
        why = error ? error : "it cannot be opened";
    } else {
        // Every row is checked before any slot is filled, so a library that lacks one symbol is
        // never left half bound.
        for (int i = 0; i < t.symbolcount; ++i) {
            if (t.symbols[i].library != library) continue;
            if (!dlsym(handle, t.symbols[i].name)) {
                why = std::string("it has no ") + t.symbols[i].name;
                break;
            }
        }
    }
    if (!why.empty()) {
        if (handle) dlclose(handle);
        std::fprintf(stderr, "%s is missing (%s): what needs it is not available\n", file,
                     why.c_str());
        fill(t, library, nullptr);
        state.now.store(status::missing, std::memory_order_release);
        return;
    }
    state.handle = handle;
    // The slots are filled before the status is published, so a thread that reads loaded without
    // the lock finds them ready.
    fill(t, library, handle);
    state.now.store(status::loaded, std::memory_order_release);
}

} // namespace

bool load(table& t, int library) {
    if (library < 0 || library >= t.librarycount) return false;
    status now = t.states[library].now.load(std::memory_order_acquire);
    // Once the status is settled, calls return without taking the lock.
    if (now == status::unknown) {
        std::lock_guard<std::mutex> hold(binding);
        open(t, library);
        now = t.states[library].now.load(std::memory_order_acquire);
    }
    return now == status::loaded;
}

void* bind(table& t, void** slot) noexcept {
    // The slot's distance from the first one is its row: t.slots + 3 gives symbol 3.
    const long symbol = slot - t.slots;
    if (symbol < 0 || symbol >= t.symbolcount) return reinterpret_cast<void*>(t.missing);
    try {
        // The result can be ignored, since the slot then holds either the real address or the
        // missing function. If this throws, the status is still unknown and a later call tries
        // again.
        load(t, t.symbols[symbol].library);
    } catch (...) {
        // The lock or the message could not be had: the call answers zero.
        return reinterpret_cast<void*>(t.missing);
    }
    return __atomic_load_n(&t.slots[symbol], __ATOMIC_ACQUIRE);
}

void* datum(table& t, int symbol) {
    // Function rows are refused, because their slots hold code addresses and not data.
    if (symbol < 0 || symbol >= t.symbolcount || !t.symbols[symbol].data) return nullptr;
    load(t, t.symbols[symbol].library);
    return __atomic_load_n(&t.slots[symbol], __ATOMIC_ACQUIRE);
}

void setfile(table& t, int library, const std::string& file) {
    if (library < 0 || library >= t.librarycount) return;
    std::lock_guard<std::mutex> hold(binding);
    // The copy outlives the caller's string and is kept, as open reads it later; once the
    // library's status is settled, a new name has no effect.
    t.states[library].file = strdup(file.c_str());
}

} // namespace vellazy
