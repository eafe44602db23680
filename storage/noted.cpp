// Notes of failures nobody waits for.
#include "storage/noted.h"

#include "platform/resources.h"
#include "foundation/errors.h"
#include "storage/vir.h"

#include <cstdio>

std::string itemtext(SInt16 list, SInt16 item, ConstStr255Param parameter) {
    Str255 s;
    GetIndString(s, list, item);
    std::string text(reinterpret_cast<const char*>(s + 1), s[0]);
    if (parameter) {
        const std::string value(reinterpret_cast<const char*>(parameter + 1), parameter[0]);
        for (std::size_t at = text.find("^0"); at != std::string::npos; at = text.find("^0", at + value.size()))
            text.replace(at, 2, value);
    }
    return text;
}

SInt16 fatalitem(OSErr status) {
    switch (status) {
        case 100: return 1;
        case 101: return 2;
        case 102: return 3;
        case 103: return 4;
        case 104: return 5;
        case 105: return 6;
        case 116: return 116;
        case 1006: return 24;
        case 1007: return 30;
        case -41:
        case -108: return 7;
        case -192: return 8;
        case -33: return 9;
        case -36: return 10;
        case -39: return 11;
        case -43: return 12;
        default: return 13;
    }
}

std::string storagemeaning(OSErr status) {
    Str255 number;
    const int n = std::snprintf(reinterpret_cast<char*>(number + 1), 255, "%d", int(status));
    number[0] = UInt8(n);
    // An error number that has no fatal text of its own says what it means
    // with its error text.
    std::string text = itemtext(1001, fatalitem(status), number);
    if (fatalitem(status) == fatalitem(-1) && status > 0) {
        Str255 meaning;
        GetIndString(meaning, errortexts, status);
        if (meaning[0]) text.assign(reinterpret_cast<const char*>(meaning + 1), meaning[0]);
    }
    return text;
}

OSErr noteerr(OSErr status) {
    // A failure the running command answers is told once, by its error.
    if (status == 0 || WriteBackWatch::answered(status)) return status;
    std::fprintf(stderr, "velmoraplayer: %s\n", storagemeaning(status).c_str());
    return status;
}
