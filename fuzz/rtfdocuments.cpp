// Arbitrary bytes as RTF through glueone's writers of HTML, Word XML and web
// archives: each must answer data or null, never crash.
#include "fuzz/textconversion.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzztextconversion<CFDataRef, 0>("CreateHTMLFromRTFData", data, size);
    fuzztextconversion<CFDataRef, 1>("CreateWordXMLFromRTFData", data, size);
    return fuzztextconversion<CFDataRef, 2>("CreateWebArchiveFromRTFData", data, size);
}
