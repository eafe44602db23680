// Random path texts through decomposepath, the path converters, the
// extension readers and the file URL readers. Nothing is written; bare names
// are looked up in a scratch folder (the default folder).
#include "files/filelayer.h"
#include "files/filetypes.h"
#include "files/fileurls.h"
#include "files/paths.h"
#include "files/volumes.h"
#include "platform/memory.h"
#include "state/mainglobals.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void setup() {
    static bool done = false;
    if (done) return;
    done = true;
    const std::string& scratch = FSTemporaryFolder();
    if (scratch.empty()) std::abort();
    SInt16 v;
    SInt32 d;
    if (fsfolderid(scratch, &v, &d) == noErr) {
        mainglobals.defvol = v;
        mainglobals.defdir = d;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    setup();
    if (size > 4096) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    Handle h;
    if (PtrToHand(data, &h, Size(size))) return 0;
    Str255 name;
    SInt16 v = 0;
    SInt32 d = 0;
    CFURLRef url = nullptr;
    (void)decomposepath(h, name, &v, &d, &url);  // any answer will do; it must not crash
    if (url) CFRelease(url);
    v = 0, d = 0;
    (void)decomposepath(h, name, &v, &d);  // any answer will do; it must not crash
    for (void (*convert)(Handle) : {hfs2posix, posix2hfs, hfs2posixutf, posixutf2hfs, posixutf2posixutf}) {
        Handle copy = h;
        if (HandToHand(&copy)) continue;
        convert(copy);
        DisposeHandle(copy);
    }
    std::string c = text;
    c.erase(std::find(c.begin(), c.end(), '\0'), c.end());
    char extension[16];
    grabpathextension(c.c_str(), extension);
    (void)pathHasLongComponent(c.c_str());
    Str255 p;
    p[0] = UInt8(std::min<std::size_t>(size, 255));
    std::memcpy(p + 1, data, p[0]);
    Str255 ext;
    grabfilextension(p, ext);
    (void)FileExtensionToType(p);
    AEDesc desc{FOUR_CHAR_CODE("furl"), h};
    CFURLRef made = nullptr;
    if (FURLCreateFromAEDesc(nullptr, &desc, &made) == noErr && made) CFRelease(made);
    desc.descriptorType = FOUR_CHAR_CODE("TEXT");
    made = nullptr;
    if (FURLCreateFromAEDesc(nullptr, &desc, &made) == noErr && made) CFRelease(made);
    AEDesc out{};
    if (FURLCoerceFURLPtrToDesc(FOUR_CHAR_CODE("furl"), data, Size(size), FOUR_CHAR_CODE("fss "), 0, &out) == noErr)
        DisposeHandle(out.dataHandle);
    DisposeHandle(h);
    return 0;
}
