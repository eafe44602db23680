// The plug-ins are built with hidden symbols; only the functions the player
// binds by name are exported.
#pragma once

#define VELGLUE_EXPORT __attribute__((visibility("default")))
