// Bundles: shared objects of the player's private plug-in folder, loaded at
// run time and asked for their functions by exported name. A bundle is a
// platform object: CFRelease frees it and unloads its code.
//
// The private plug-in folder is $VELMORA_PLUGIN_DIR when set, otherwise
// lib/velmora beside the folder of the running program (build/lib/velmora in
// the build tree, <prefix>/lib/velmora when installed).
#pragma once

#include "platform/cfnumber.h"
#include "platform/cfstring.h"

#include <filesystem>

struct CFBundleObject;
using CFBundleRef = CFBundleObject*;

CFTypeID CFBundleGetTypeID();

// The private plug-in folder; empty when the running program cannot be found.
std::filesystem::path privateframeworksfolder();
// The file inside the folder for a bundle name: "name.bundle" is the shared
// object "name.so"; other names are taken as they are. Empty for a name that
// is not a plain file name (empty, ".", "..", or holding a "/").
std::filesystem::path privateframeworkfile(const std::string& name);

// A bundle for the shared object at the path, not loaded yet; null when no
// regular file is there.
CFBundleRef CFBundleCreateWithFile(const std::filesystem::path& file);
// Loads the bundle's code (again a no-op when loaded); true when it is loaded.
Boolean CFBundleLoadExecutable(CFBundleRef bundle);
Boolean CFBundleIsExecutableLoaded(CFBundleRef bundle);
// The address of the exported function of that name; null when the bundle is
// not loaded or exports no such name.
void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName);
