// Tune texts: any text reads into events whose notes are MIDI notes 0-127
// with durations 1-32767, ending with the closing rest and the end marker.
#include "media/tunes.h"
#include "platform/music.h"

#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 4096) return 0;
    const int quarter = int(data[0]) * 40;
    std::vector<std::string> texts;
    std::string current;
    for (size_t i = 1; i < size; ++i) {
        if (data[i] == 0) {
            texts.push_back(current);
            current.clear();
        } else {
            current.push_back(char(data[i]));
        }
    }
    texts.push_back(current);
    int polyphony = 0;
    const auto events = buildtunesequence(texts, quarter, &polyphony);
    if (events.size() < 2 || events.back() != velmusic::endmarker) std::abort();
    if (polyphony < 1 || polyphony > 11) std::abort();
    for (const auto& n : velmusic::readevents(events, nullptr))
        if (n.pitch < 0 || n.pitch > 127 || n.duration < 1 || n.duration > 32767) std::abort();
    return 0;
}
