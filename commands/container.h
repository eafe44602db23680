// Container and arithmetic commands: get, put, putMessage, add, subtract,
// multiply, divide, and delete (or clear) of chunks, files and folders.
// Their declarations are in commands/syscom.h with the other command handlers.
#pragma once

#include "commands/syscom.h"
