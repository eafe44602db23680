// Structured global values with getters of their own: the launch arguments
// and the colour mode of the screen.
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/texthand.h"
#include "properties/properties.h"
#include "script/eval.h"
#include "script/tokens.h"
#include "platform/textutils.h"
#include "shell/mainglobals.h"

#include <cstring>

#include <string>

namespace props {

namespace {

// The depth words, from the fewest colours; the emulated screen shows
// millions.
constexpr const char* depthwords[] = {"bw", "4", "16", "256", "thousands", "millions"};
constexpr SInt16 screendepth = 5;

// [of] [monitor] n: the monitor's number; the count covers the words read.
SInt16 readmonitor(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, SInt32* n) {
    SInt32 at = 0;
    if (tokens[at].token == tkof) ++at;
    if (tokens[at].token == tkmonitor) ++at;
    fred value{};
    SInt32 used = 0;
    if (SInt16 err = expression(h, tokens + at, text, vars, &used, &value)) return err;
    const SInt16 err = fredtolong(&value, n);
    disposfred(&value);
    *count = at + used;
    return err;
}

} // namespace

SInt16 proplaunchargs(hier*, atom* tokens, const UInt8*, Handle, SInt32* count, fred* value) {
    *count = tokens[0].token == tkthe ? 2 : 1;
    std::string s;
    for (SInt32 i = 1; i < mainglobals.argc && mainglobals.argv; ++i) {
        if (i > 1) s += '\r';
        s += mainglobals.argv[i];
    }
    return charstonewfred(s.data(), UInt32(s.size()), value);
}

SInt16 propmonitor(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    const SInt32 at = tokens[0].token == tkthe ? 2 : 1;
    SInt32 n = 0, used = 0;
    if (SInt16 err = readmonitor(h, tokens + at, text, vars, &used, &n)) return err;
    *count = at + used;
    if (n != 1) return errsyntax;
    return textonewfred(depthwords[screendepth], value);
}

SInt16 setmonitor(hier* h, atom* tokens, const UInt8* text, Handle vars, UInt16) {
    const SInt32 at = tokens[0].token == tkthe ? 2 : 1;
    SInt32 n = 0, used = 0;
    if (SInt16 err = readmonitor(h, tokens + at, text, vars, &used, &n)) return err;
    if (tokens[at + used].token != tkto) return errnoto;
    fred value{};
    if (SInt16 err = setvalue(h, tokens, text, vars, at + used + 1, &value)) return err;
    Str255 s;
    fredtostring(&value, s);
    disposfred(&value);
    SInt16 depth = -1;
    for (SInt16 i = 0; i < SInt16(std::size(depthwords)); ++i) {
        Str255 w;
        w[0] = UInt8(std::char_traits<char>::length(depthwords[i]));
        std::memcpy(w + 1, depthwords[i], w[0]);
        if (EqualString(w, s, false, true)) depth = i;
    }
    if (depth < 0 || n != 1) return errsyntax;
    // The screen keeps its one depth; another is a depth it cannot take.
    if (depth != screendepth && mainglobals.result) stringtohand(resultstr(resultnodepth), mainglobals.result);
    return 0;
}

} // namespace props
