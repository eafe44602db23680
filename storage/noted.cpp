// Notes of failures nobody waits for.
#include "storage/noted.h"

#include "platform/resources.h"
#include "storage/records.h"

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

OSErr noteerr(OSErr status, codeplace where) {
    if (status == 0) return 0;
    Str255 number;
    const int n = std::snprintf(reinterpret_cast<char*>(number + 1), 255, "%d", int(status));
    number[0] = UInt8(n);
    std::string place = "noted at " + sourceplace(where);
    if (const damagecheck& check = lastdamage(); check.err == status) {
        place += "; found by the check at " + sourceplace(check.where);
        forgetdamage();
    }
    std::fprintf(stderr, "velmoraplayer: %s [%s]\n", itemtext(1001, fatalitem(status), number).c_str(), place.c_str());
    return status;
}
