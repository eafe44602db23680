// External code modules: each open project's list of its externals (resources
// of type 'XCmd', 'XFcn' and 'XRtn', and bundles loaded with "load external"),
// loading their code on first use and unloading it when the project closes or
// when the external asks to go. Code on the call stack is never unloaded:
// while mainglobals.inexternal counts calls in progress, unloading waits in
// mainglobals.condemned (resource entries) and mainglobals.condemned2 (bundle
// entries) for the idle pass (killcondemnedaways).
#pragma once

#include "platform/codeload.h"
#include "platform/mactypes.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

struct starfile;
struct hier;
struct atom;

enum : UInt8 {
    xkindcommand = 3,   // 'XCmd'
    xkindfunction = 4,  // 'XFcn'
    xkindresident = 5,  // 'XRtn'
    xclasscommand = 6,  // looked up by command calls
    xclassfunction = 7, // looked up by function calls (functions and resident externals)
};

// One external. Copied and compared as a whole.
struct xentry {
    UInt8 kind = 0;
    UInt8 klass = 0;
    UInt32 key = 0;          // name key of the external's name
    UInt32 record = 0;       // the resource's record id; 0 for a bundle
    void* code = nullptr;    // the loaded module; null while not loaded
    starfile* project = nullptr;
    void* entry = nullptr;   // the module's entry point
    UInt32 size = 0;         // bytes of the code
    UInt32 bundlemark = 0;   // all bits set for bundle externals
    void* module = nullptr;  // the module's loader handle
    void* image = nullptr;   // unused on this system
    UInt16 spare = 0;
    friend bool operator==(const xentry&, const xentry&) = default;
};

// An external loaded from a bundle: its entry and its name (at most 31 characters).
struct xbundle {
    xentry entry;
    Str31 name{};
};

// The externals of an open project (starfile::externals).
struct xlist {
    std::vector<xentry> entries;   // one per external resource, in resource-directory order
    std::vector<xbundle> bundles;  // bundles loaded into the project
    int consent = 0;               // 1 granted, -1 refused, 0 not asked yet this run
};

// The record of a project's resource index.
constexpr SInt32 resourceindex = 3;

// The project's list; null when it has none.
xlist* xlistof(starfile* project);

// Finds the external of the class whose key matches and whose resource name
// is name (ignoring case), loads it when needed and copies its entry out: 1,
// or 0 when there is none or it cannot be loaded (tried again next time).
int lowfind(ConstStr255Param name, UInt32 key, starfile* project, UInt8 klass, xentry* out);
// Loads the code of a bundle's executable (read by the caller) as a bundle
// external of the project: 0, or 37, 230-234, or 175 when the user does not
// allow that code (bundleallowed); an external of that kind and name already
// loaded answers 0 with a message in the result, asking nothing.
[[nodiscard]] OSErr loadxcmd(starfile* project, const std::string& bundle, std::span<const UInt8> code, const char* name,
               OSType type);
// The load form of the "load" command ("load external path"): the bundle
// folder's Contents/Info.plist names the type (VLExternalType) and the
// executable (CFBundleExecutable, in Contents/Linux/). The bundle loads into
// the project whose script runs the statement (the current window's project
// for a statement of the message box or another program), with that
// project's consent to that bundle.
[[nodiscard]] OSErr xload(hier* path, atom* atoms, const UInt8* text, Handle vars);

// The string value of a key of an XML property list (the <string> right
// after <key>key</key>), entities decoded; none when it is missing.
std::optional<std::string> plistvalue(const std::string& plist, const std::string& key);

// Queues a loaded external for unloading at the idle pass: 0, or 37.
[[nodiscard]] OSErr condemnaway(const xentry& entry);
// Unloads one external now (its module; resident externals are told first
// by their callers).
void xrelease(const xentry& entry);

// Who decides whether a project's code may run. Asked once per project file
// and run, and once per project and bundle; the answer is kept in the
// preferences under a keyed digest of what runs (externals/consent.h).
enum class xconsent { ask, grant, refuse };
void setexternalconsent(xconsent mode);
// The project whose script runs the statement: the project of the innermost
// running handler's object. A statement no handler runs (the message box,
// the command line, another program's event) is the user's own, for the
// current window's project. Null when the handler's object cannot be found.
starfile* owningproject();
// True when the project's external code resources may run (asking when it
// must), and with them its shell commands and everything it launches. The
// answer speaks for the file's path and every external resource's type, name
// and code.
bool externalsallowed(starfile* project);
// True when the project may load the bundle's code (asking when it must,
// naming the project and the bundle). The answer speaks for the project's
// path, the bundle's path, the external's type and name and its code.
bool bundleallowed(starfile* project, const std::string& bundle, OSType type, const std::string& executable,
                   std::span<const UInt8> code);

// Shared by the resource requests: adds a resource (its new ID, 0 when it
// was not added) and deletes the first of a type and name (0 also when none).
UInt32 addres(OSType type, ConstStr255Param name, Handle data, starfile* project);
[[nodiscard]] OSErr delres(OSType type, ConstStr255Param name, starfile* project);
// The 1-based position over the resource index of the first resource of the
// type with that name or ID; -1 when there is none.
SInt32 nametoindex(starfile* project, Handle index, OSType type, ConstStr255Param name);
SInt32 idtoindex(starfile* project, Handle index, OSType type, UInt32 id);
// The kind of an external's resource type; 0 for other types.
UInt8 xkindoftype(OSType type);
