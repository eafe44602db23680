// Libraries opened at their first use. A table lists libraries and the
// functions and data the program takes from them (platform/lazytable.h makes
// one from a list file); each function gets a stub of its own name, which
// jumps through a slot. A slot first leads to the table's resolver: the first
// call of any function of a library opens the library with dlopen, finds
// every symbol of its rows with dlsym, fills their slots and goes on into
// the function called, with its arguments untouched. Later calls cost one
// indirect jump, as a call through the loader's own table does.
//
// A library that cannot be opened, or lacks one of its rows, is missing for
// the rest of the run: each of its functions then answers zero (a null
// pointer, 0, 0.0) without doing anything, and its data read as null. The
// code that uses a library asks available() before its first call and gives
// its own "not available" answers; the zero answer only keeps a call that
// was not guarded from crashing.
#pragma once

#include <atomic>
#include <string>

namespace vellazy {

struct libraryrow {
    const char* id;   // the name the list gives it
    const char* file; // what dlopen opens
};

struct symbolrow {
    int library;      // index in the table's libraries
    const char* name; // as the library exports it
    bool data;        // a datum: its slot holds its address
};

enum class status : int { unknown, loaded, missing };

struct librarystate {
    std::atomic<status> now{status::unknown};
    void* handle = nullptr;
    const char* file =
        nullptr; // another file to open instead of the row's (tests; kept for the run)
};

// Every field is a constant, so a table is ready before any code runs.
struct table {
    const libraryrow* libraries;
    int librarycount;
    const symbolrow* symbols;
    int symbolcount;
    void** slots;      // one per symbol, in the order of the rows
    void (*missing)(); // the function that answers zero
    librarystate* states;
};

// Opens the library (once a run) and binds its rows; true when it and every
// row are there.
bool load(table& t, int library);
// The address a stub goes on to after its slot led to the resolver.
void* bind(table& t, void** slot) noexcept;
// The address of a datum (null when its library is missing).
void* datum(table& t, int symbol);
// The library is opened from file instead of the row's file. Only before
// the library's first use; a test's way to stand for a machine without it.
void setfile(table& t, int library, const std::string& file);

} // namespace vellazy
