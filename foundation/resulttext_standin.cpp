// Stand-in: the result texts of foundation/ replace this file.
#include "foundation/resulttext_standin.h"

#include "foundation/texthand.h"
#include "shell/mainglobals.h"

#include <string>

SInt16 resultfilesystemerr(SInt32 n) {
    if (!mainglobals.result) return 1;
    const StringPtr format = resultstr(110);
    std::string text(reinterpret_cast<const char*>(format + 1), format[0]);
    // Only the first placeholder found is replaced, with the long form tried first; a text without
    // one is used unchanged.
    for (const char* placeholder : {"%ld", "%d"}) {
        if (auto at = text.find(placeholder); at != std::string::npos) {
            text.replace(at, std::string(placeholder).size(), std::to_string(n));
            break;
        }
    }
    Str255 s;
    // A Pascal string's length byte holds at most 255, so longer text is cut.
    s[0] = static_cast<UInt8>(std::min<std::size_t>(text.size(), 255));
    text.copy(reinterpret_cast<char*>(s + 1), s[0]);
    return stringtohand(s, mainglobals.result);
}
