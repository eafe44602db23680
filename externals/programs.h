// The programs that inter-application events can reach: those of this
// machine, and those another machine lists for a program-linking URL.
#pragma once

#include "platform/mactypes.h"

#include <string>
#include <vector>

// The names of this machine's programs that accept inter-application
// events, one per line (a new handle the caller disposes of).
Handle buildprograms();
// The URLs of the programs that the machine of url ("eppc://host") offers;
// a status other than 0 when it cannot be asked.
OSStatus AEListProcessesOnRemoteMachine(const std::string& url, std::vector<std::string>* programs);
