/*
 * Turns plug-in names into paths in a private folder, opens shared objects and looks up their
 * exported functions. The steps run in order: CFBundleCreateWithFile takes a path, such as one
 * from privateframeworkfile, CFBundleLoadExecutable opens it, and
 * CFBundleGetFunctionPointerForName then asks for symbols. Until a load has succeeded, the lookup
 * gives null.
 */
#include "platform/cfbundle.h"

#include "platform/cfobject.h"

#include <dlfcn.h>

#include <cstdlib>
#include <string>
#include <system_error>

struct CFBundleObject : CFObjectBase {
    std::filesystem::path file;
    void* code = nullptr;
    CFBundleObject() : CFObjectBase(CFObjectBase::bundle) {}
    ~CFBundleObject() override {
        // This gives back the dlopen handle; RTLD_NODELETE keeps the code mapped even so.
        if (code) dlclose(code);
    }
};

namespace {
constexpr CFTypeID bundleid = 31;
}

CFTypeID CFBundleGetTypeID() { return bundleid; }

std::filesystem::path privateframeworksfolder() {
    if (const char* dir = std::getenv("VELMORA_PLUGIN_DIR"); dir && *dir) return dir;
    std::error_code ec;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || program.empty()) return {};
    // The program's own folder is replaced: /opt/v/bin/app gives /opt/v/lib/velmora.
    return program.parent_path().parent_path() / "lib" / "velmora";
}

std::filesystem::path privateframeworkfile(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return {};
    std::filesystem::path folder = privateframeworksfolder();
    if (folder.empty()) return {};
    std::filesystem::path file = folder / name;
    // Just the last extension changes: "a.b.bundle" becomes "a.b.so".
    if (file.extension() == ".bundle") file.replace_extension(".so");
    return file;
}

CFBundleRef CFBundleCreateWithFile(const std::filesystem::path& file) {
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec)) return nullptr;
    auto* bundle = new CFBundleObject;
    bundle->file = file;
    return bundle;
}

// A failed dlopen leaves code null, so a later call tries again.
Boolean CFBundleLoadExecutable(CFBundleRef bundle) {
    if (!bundle) return false;
    // A plug-in stays mapped once loaded: the libraries it brought keep
    // what they cached for the process (and a function pointer handed out
    // never outlives its code).
    if (!bundle->code) bundle->code = dlopen(bundle->file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    return bundle->code != nullptr;
}

Boolean CFBundleIsExecutableLoaded(CFBundleRef bundle) { return bundle && bundle->code; }

void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName) {
    if (!bundle || !bundle->code || !functionName) return nullptr;
    char name[256];
    // A name that does not fit the buffer with its closing null is refused, not cut short.
    if (!CFStringGetCString(functionName, name, sizeof name, kCFStringEncodingUTF8)) return nullptr;
    return dlsym(bundle->code, name);
}
