// The place of a line of the player's own code, as a log names it: the file
// below the source tree and the line ("storage/star.cpp:353"). Checks that
// fail (a damaged record, a read longer than its block) name where they are.
#pragma once

#include <string>

// Where a call was made: as a default argument, codeplace::current() stands
// for the caller's file and line. It is the compiler's own file and line
// built-ins, which every compiler the player is built with has (the standard
// library's source_location needs more of the compiler than some have).
struct codeplace {
    const char* file;
    unsigned lineno;
    static constexpr codeplace current(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) noexcept {
        return {file, line};
    }
    constexpr const char* file_name() const noexcept { return file; }
    constexpr unsigned line() const noexcept { return lineno; }
};

std::string sourceplace(const codeplace& where);
