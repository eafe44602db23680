// The table of the outside libraries the player opens at their first use.
// Every library's headers are included, so that the rows name what they
// declare: ICU's headers give its calls their version suffix.
#include "platform/lazylibs.h"

#include "lazysonames.h"

#include <cstdio>
#include <iterator>

#include <SDL2/SDL.h>
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <cups/cups.h>
#include <dbus/dbus.h>
#include <espeak-ng/speak_lib.h>
#include <fluidsynth.h>
#include <fontconfig/fcfreetype.h>
#include <fontconfig/fontconfig.h>
#include <gif_lib.h>
#include <jpeglib.h>
#include <openjpeg.h>
#include <png.h>
#include <pocketsphinx.h>
// tiff.h names its old integer types only while they are not disabled, and
// sphinxbase names the same types otherwise.
#define TIFF_DISABLE_DEPRECATED
#include <tiffio.h>
#include <unicode/ucol.h>
#include <unicode/udat.h>
#include <unicode/udatpg.h>
#include <unicode/unum.h>
#include <unicode/ustring.h>
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#if defined(__x86_64__)

#define VELLAZY_LIST "platform/lazylibs.def"
#define VELLAZY_NAME playerlibraries
#define VELLAZY_FILE(id) VELMORA_SONAME_##id
#include "platform/lazytable.h"

namespace vellazy {

bool available(library lib) {
    return load(playerlibraries, int(lib));
}

bool available(std::initializer_list<library> libs) {
    for (library lib : libs)
        if (!available(lib)) return false;
    return true;
}

void setfile(library lib, const std::string& file) {
    setfile(playerlibraries, int(lib), file);
}

void* datum(int row) {
    return datum(playerlibraries, row);
}

} // namespace vellazy

#else

// Elsewhere the player is linked against the libraries (cmake/dependencies.cmake).
namespace vellazy {

namespace {
const void* const data[] = {
#define LAZYLIBRARY(id)
#define LAZYFUNCTION(id, name) nullptr,
#define LAZYDATA(id, name) &::name,
#include "platform/lazylibs.def"
#undef LAZYLIBRARY
#undef LAZYFUNCTION
#undef LAZYDATA
};
} // namespace

bool available(library) {
    return true;
}
bool available(std::initializer_list<library>) {
    return true;
}
void setfile(library, const std::string&) {}
void* datum(int row) {
    return row >= 0 && row < int(std::size(data)) ? const_cast<void*>(data[row]) : nullptr;
}

} // namespace vellazy

#endif
