// The player's general memory check: every allocation that grows with user
// data asks it first. Answers 0 when the bytes can be had, 1 when not (the
// caller then reports error 37).
#pragma once

#include <cstdint>

int nomemory(std::int64_t bytes);
