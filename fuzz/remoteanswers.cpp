// Answers of the remote program list fed byte by byte, as a hostile host
// would send them: the reader stays inside its buffer, stops at the first
// failure or frame end, and its names are at most 32 characters.
#include "externals/programs.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int count = 1 + data[0] % 8;
    velremote::answerreader reader(count);
    velremote::answerreader::status s = velremote::answerreader::more;
    std::size_t fed = 0;
    for (std::size_t i = 1; i < size && s == velremote::answerreader::more; ++i, ++fed) s = reader.feed(data[i]);
    if (reader.records() > std::size_t(count)) std::abort();
    if (s == velremote::answerreader::done) {
        for (const std::string& n : reader.names())
            if (n.size() > 32) std::abort();
    }
    (void)fed;
    return 0;
}
