// The outside libraries the player opens at their first use
// (platform/lazylibs.def). The player calls their functions by name as
// usual; the code that uses one asks available() before it does, and gives
// its own "not available" answer when the library is missing.
#pragma once

#include <initializer_list>
#include <string>

namespace vellazy {

enum class library : int {
#define LAZYLIBRARY(id) id,
#define LAZYFUNCTION(id, name)
#define LAZYDATA(id, name)
#include "platform/lazylibs.def"
#undef LAZYLIBRARY
#undef LAZYFUNCTION
#undef LAZYDATA
};

// Opens the library (once a run); true when it is there with every call the
// player takes from it.
bool available(library lib);
// True when every one of them is there.
bool available(std::initializer_list<library> libs);

// The library is opened from file instead: only before its first use (a
// test's way to stand for a machine without it).
void setfile(library lib, const std::string& file);

// The index of each row, for the data rows' addresses.
namespace rows {
enum : int {
#define LAZYLIBRARY(id)
#define LAZYFUNCTION(id, name) VELLAZY_ROWCAT(function_, __LINE__),
#define LAZYDATA(id, name) data_##name,
#define VELLAZY_ROWCAT2(a, b) a##b
#define VELLAZY_ROWCAT(a, b) VELLAZY_ROWCAT2(a, b)
#include "platform/lazylibs.def"
#undef VELLAZY_ROWCAT
#undef VELLAZY_ROWCAT2
#undef LAZYLIBRARY
#undef LAZYFUNCTION
#undef LAZYDATA
};
} // namespace rows

// The address of a datum of a library (null when the library is missing).
void* datum(int row);

} // namespace vellazy

// A datum of a library, read or written as the variable its header declares.
#define VELLAZY_DATA(name)                                                                         \
    (*static_cast<decltype(&::name)>(::vellazy::datum(::vellazy::rows::data_##name)))
