// Structured global values with getters of their own: the launch arguments
// and the colour mode of the screen.
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "platform/process.h"
#include "platform/textutils.h"
#include "properties/properties.h"
#include "script/eval.h"
#include "script/prefvalues.h"
#include "state/mainglobals.h"


#include <string>
#include <vector>

namespace props {

namespace {

// The emulated screen's one depth.
constexpr SInt16 screendepth = 32;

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
    // Every argument of the command line, the options and project files too,
    // not only the statements the player ran.
    const std::vector<std::string>& arguments = velprocess::arguments();
    std::string s;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i) s += '\r';
        std::string text;
        Utf8ToMacRoman(arguments[i], text, '?');
        s += text;
    }
    return charstonewfred(s.data(), UInt32(s.size()), value);
}

SInt16 propmonitor(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    const SInt32 at = tokens[0].token == tkthe ? 2 : 1;
    SInt32 n = 0, used = 0;
    if (SInt16 err = readmonitor(h, tokens + at, text, vars, &used, &n)) return err;
    *count = at + used;
    if (n != 1) return errsyntax;
    Str255 word = {0};
    modetostring(screendepth, word);
    return stringtonewfred(word, value);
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
    UInt16 depth = 0;
    if (stringtomode(s, &depth) || n != 1) return errsyntax;
    // The screen keeps its one depth; another is a depth it cannot take. Short
    // of memory the result keeps its earlier text.
    if (depth != screendepth && mainglobals.result)
        (void)stringtohand(resultstr(resultnodepth), mainglobals.result);
    return 0;
}

} // namespace props
