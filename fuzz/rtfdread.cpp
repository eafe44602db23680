// The RTF reader on any bytes into a record that takes embedded objects,
// read as a plain document and as an RTFD package whose folder holds a few
// attachments (and a link that leads out of it). The reader may refuse the
// document, but never crash, read out of bounds, hand over a malformed
// object or open a file outside the package.
#include "platform/files.h"
#include "platform/fonts.h"
#include "platform/images.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "richtext/rtf.h"
#include "richtext/rtfengine.h"
#include "textengine/we.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The engine's record with objects taken as one placeholder byte each.
class ScratchRecord : public EngineTextTarget {
  public:
    using EngineTextTarget::EngineTextTarget;
    // Runs before the caller's WEDispose, because the record lives in an inner block there.
    ~ScratchRecord() override {
        for (Handle h : owned) DisposeHandle(h);
    }
    Boolean AllowObjects() override { return true; }
    // The reader gives up ownership of what it passes: data, and for links the handles inside it,
    // are kept until the destructor. Each handle must therefore arrive only once, as every entry
    // is disposed. A kind other than the two links and PICT aborts the run.
    OSErr InsertObject(FourCharCode kind, Handle data, Point) override {
        if (!data) std::abort();
        if (kind == FOUR_CHAR_CODE("TLnk") || kind == FOUR_CHAR_CODE("ILnk")) {
            if (GetHandleSize(data) != Size(sizeof(RTFLinkRecord))) std::abort();
            RTFLinkRecord r;
            std::memcpy(&r, derefread(data), sizeof r);
            // The four fields are handles stored as 32-bit numbers, with 0 for an absent one. Each
            // is checked before it is kept, since the destructor will dispose it.
            for (UInt32 id : {r.data, r.address, r.type, r.name})
                if (id) {
                    if (!IsValidHandle(Handle(id))) std::abort();
                    owned.push_back(Handle(id));
                }
        } else if (kind != FOUR_CHAR_CODE("PICT")) {
            std::abort();
        }
        // Kept before Put, so the data is released even if the placeholder byte can't be inserted.
        owned.push_back(data);
        return Put("\xCA", 1);
    }
    // The offset must name a byte already in the text, so an object has to be inserted before its
    // properties are set. A null value is accepted only with size 0.
    OSErr SetObjectProperty(SInt32 offset, OSType, OSType, Size size, const void* value) override {
        if (offset < 0 || offset >= TextLength() || size < 0 || (size && !value)) std::abort();
        return noErr;
    }

  private:
    std::vector<Handle> owned;
};

struct World {
    GWorldPtr port;
    FSSpec package{};
    std::string top;
    ~World() { std::filesystem::remove_all(top); }
    World() {
        fonts::settestmode(true);
        // 2^18 is 262144 pixels, for instance 512 by 512.
        images::setmaxpixels(std::int64_t(1) << 18);
        const Rect bounds{0, 0, 200, 200};
        (void)NewGWorld(&port, 32, &bounds, CTabHandle(), GDHandle(), 0);
        // A writable array, because mkdtemp replaces the X's in place.
        char outside[] = "/tmp/rtfdfuzzXXXXXX";
        top = mkdtemp(outside);
        const std::string folder = top + "/doc.rtfd";
        mkdir(folder.c_str(), 0700);
        images::PixelBuffer image;
        image.width = 3;
        image.height = 2;
        // One colour for all 3 * 2 = 6 pixels.
        image.pixels.assign(6, 0xFF336699u);
        for (const auto& [name, format] :
             {std::pair{"a.tiff", images::Format::tiff}, std::pair{"b.png", images::Format::png},
              std::pair{"c.jpg", images::Format::jpeg}, std::pair{"d.gif", images::Format::gif}}) {
            std::vector<UInt8> bytes;
            (void)images::write(image, format, bytes);
            std::ofstream(folder + "/" + name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        // Lies beside the package, not in it; the link below gives it a name within the package.
        std::ofstream(top + "/secret.tiff") << "outside";
        symlink((top + "/secret.tiff").c_str(), (folder + "/out.tiff").c_str());
        SInt16 volume = 0;
        UInt32 node = 0;
        (void)FSPosixPathIdentity(folder, &volume, &node);
        package.vRefNum = volume;
        package.parID = SInt32(node);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built on the first call and shared by all later inputs; its folder is removed at exit.
    static World world;
    if (size > 1 << 16) return 0;
    SetPort(world.port);
    Handle in = NewHandle(Size(size));
    // An empty input may come with a null pointer, which memcpy must not get.
    if (size) std::memcpy(deref(in), data, size);
    // Both passes read the same handle, each into a fresh text record.
    for (int asrtfd = 0; asrtfd < 2; ++asrtfd) {
        LongRect dest{0, 0, 0, 180}, view{0, 0, 200, 200};
        WEReference we;
        if (WENew(&dest, &view, 0, &we) != noErr) break;
        {
            ScratchRecord record(we);
            if (asrtfd)
                RTFDReadHandleCrutch(0, 0, record, in, &world.package);
            else
                RTFReadHandleCrutch(0, 0, record, in);
        }
        WEDispose(we);
    }
    DisposeHandle(in);
    return 0;
}
