// A hostile project file: checking, opening, reading every record, writing,
// committing and compacting never crash, overread or allocate wildly, and a
// file that opens keeps its structure through all of it.
#include "files/filelayer.h"
#include "platform/memory.h"
#include "storage/dupe.h"
#include "storage/packing.h"
#include "storage/star.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

struct place {
    std::string folder;
    SInt16 vref = 0;
    SInt32 dirid = 0;
    Str255 name{};
    std::string path;
    place() {
        char pattern[] = "/tmp/velmora-fuzz-XXXXXX";
        folder = mkdtemp(pattern);
        fsfolderid(folder, &vref, &dirid);
        std::memcpy(name, "\x09project.p", 10);
        path = folder + "/project.p";
    }
};

void check(starfile* sf) {
    if (starcheck(sf) != noErr) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static place p;
    FILE* f = std::fopen(p.path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    verifystr(verifystar(p.vref, p.dirid, p.name));
    starfile sf;
    if (openstar(p.vref, p.dirid, p.name, &sf) != noErr) return 0;
    bool sound = starcheck(&sf) == noErr;
    Handle h = NewHandle(0);
    UInt32 ids = std::min<UInt32>(sf.head.nextid, 4000);
    for (UInt32 id = 0; id < ids; ++id) {
        UInt8 name[260];
        UInt32 length;
        namestar(&sf, SInt32(id), name, &length);
        sizestar(&sf, SInt32(id), &length);
        if (getstar(&sf, SInt32(id), h) == noErr && unpack(h) == noErr) {
            getsize(h);
            dump(h);
            h = NewHandle(0);
        }
    }
    UInt32 bytes;
    totalstar(&sf, 300, &bytes);
    if (sound && !sf.readonly) {
        // Writing keeps a sound file sound, through a commit and a compaction.
        SetHandleSize(h, 70);
        std::memset(deref(h), 0xFF, 70);
        SInt32 id;
        if (addstar(&sf, &id, h) == noErr) {
            sf.changed = 1;
            check(&sf);
            if (delstar(&sf, id) == noErr) check(&sf);
        }
        if (ids > 0 && delstar(&sf, 0) == noErr) check(&sf);
        if (flushstar(&sf) == noErr) check(&sf);
        if (compactstar(&sf) == noErr) check(&sf);
    }
    DisposeHandle(h);
    closestar(&sf);
    return 0;
}
