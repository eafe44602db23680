// The still-image importers on any bytes: the first byte picks the importer,
// the rest is its data. Each must refuse the data or give a picture, which
// then plays into an offscreen world and exports again; never a crash.
#include "platform/images.h"
#include "platform/memory.h"
#include "platform/movies.h"
#include "platform/quickdraw.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool limited = [] {
        images::setmaxpixels(std::int64_t(1) << 18);
        return true;
    }();
    (void)limited;
    if (size < 1 || size > 1 << 20) return 0;
    static const OSType types[] = {FOUR_CHAR_CODE("PICT"), FOUR_CHAR_CODE("JPEG"),
                                   FOUR_CHAR_CODE("PNGf"), FOUR_CHAR_CODE("GIFf"),
                                   FOUR_CHAR_CODE("TIFF"), FOUR_CHAR_CODE("BMPf"),
                                   FOUR_CHAR_CODE("8BPS"), FOUR_CHAR_CODE("TPIC"),
                                   FOUR_CHAR_CODE("PNTG"), FOUR_CHAR_CODE("qtif")};
    const OSType type = types[data[0] % (sizeof types / sizeof types[0])];
    Handle bytes = NewHandle(Size(size - 1));
    if (size > 1) std::memcpy(deref(bytes), data + 1, size - 1);
    const ComponentInstance ci = OpenDefaultComponent(GraphicsImporterComponentType, type);
    (void)GraphicsImportSetDataHandle(ci, bytes);
    Rect bounds;
    (void)GraphicsImportGetNaturalBounds(ci, &bounds);
    PicHandle picture;
    if (GraphicsImportGetAsPicture(ci, &picture) == noErr) {
        Rect frame;
        QDGetPictureBounds(picture, &frame);
        // Small pictures only: a PICT's frame is whatever the data says.
        if (SInt32(frame.right) - frame.left <= 512 && SInt32(frame.bottom) - frame.top <= 512) {
            const ComponentInstance out =
                OpenDefaultComponent(GraphicsExporterComponentType, FOUR_CHAR_CODE("BMPf"));
            Handle file = NewHandle(0);
            (void)GraphicsExportSetInputPicture(out, picture);
            (void)GraphicsExportSetOutputHandle(out, file);
            (void)GraphicsExportDoExport(out, nullptr);
            CloseComponent(out);
            DisposeHandle(file);
        }
        KillPicture(picture);
    }
    CloseComponent(ci);
    DisposeHandle(bytes);
    return 0;
}
