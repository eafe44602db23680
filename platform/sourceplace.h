// The place of a line of the player's own code, as a log names it: the file
// below the source tree and the line ("storage/star.cpp:353"). Checks that
// fail (a damaged record, a read longer than its block) name where they are.
#pragma once

#include <source_location>
#include <string>

std::string sourceplace(const std::source_location& where);
