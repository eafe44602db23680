// A hostile project file: checking, opening, reading every record, writing,
// committing and compacting never crash, overread or allocate wildly; a
// file that opens keeps its structure through all of it; and whatever its
// header says, writing never changes a record that read intact before.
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
#include <utility>
#include <vector>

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
        (void)fsfolderid(folder, &vref, &dirid);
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

    (void)verifystr(verifystar(p.vref, p.dirid, p.name));  // any answer will do; it must not crash
    starfile sf;
    if (openstar(p.vref, p.dirid, p.name, &sf) != noErr) return 0;
    bool sound = starcheck(&sf) == noErr;
    Handle h = NewHandle(0);
    UInt32 ids = std::min<UInt32>(sf.head.nextid, 4000);
    for (UInt32 id = 0; id < ids; ++id) {
        UInt8 name[260];
        UInt32 length;
        (void)namestar(&sf, SInt32(id), name, &length);
        (void)sizestar(&sf, SInt32(id), &length);
        if (readstar(&sf, SInt32(id), h) == noErr && unpackat(h, starheadersize) == noErr) {
            getsize(h);
            (void)dump(h);
            h = NewHandle(0);
        }
    }
    UInt32 bytes;
    (void)totalstar(&sf, 300, &bytes);
    if (!sound && !sf.readonly) {
        // A file that fails the consistency check but opens: writes go on,
        // and every record that read intact before still reads the same.
        std::vector<std::pair<SInt32, std::vector<UInt8>>> intact;
        HandleGuard record(NewHandle(0));
        for (UInt32 id = 1; id < std::min<UInt32>(ids, 64); ++id)
            if (getstar(&sf, SInt32(id), record.get()) == noErr)
                intact.emplace_back(SInt32(id), std::vector<UInt8>(deref(record.get()),
                                                                   deref(record.get()) + GetHandleSize(record.get())));
        SetHandleSize(record.get(), 200);
        std::memset(deref(record.get()), 0xFF, 200);
        SInt32 id;
        for (int i = 0; i < 3; ++i)
            if (addstar(&sf, &id, record.get()) == noErr) sf.changed = 1;
        if (ids > 0 && delstar(&sf, 0) == noErr) sf.changed = 1;
        if (addstar(&sf, &id, record.get()) == noErr) sf.changed = 1;
        (void)flushstar(&sf);  // a damaged file may refuse the flush; intact records must stay so either way
        for (const auto& [n, content] : intact) {
            if (getstar(&sf, n, record.get()) != noErr) std::abort();
            if (Size(content.size()) != GetHandleSize(record.get()) ||
                (!content.empty() && std::memcmp(content.data(), deref(record.get()), content.size()) != 0))
                std::abort();
        }
    }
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
    (void)closestar(&sf);
    return 0;
}
