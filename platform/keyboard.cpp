/*
 * Converts between key codes, characters and key names by searching constant tables; nothing here
 * changes at run time. keyfor goes from a character to a key, keynamed from a name to a key,
 * handing single characters to keyfor, and characterof from a code to a character. Some keys share
 * a character, so the order of the searches decides which one is found.
 */
#include "platform/keyboard.h"

#include <array>
#include <cctype>
#include <string>

namespace keyboard {

namespace {

using namespace std::string_view_literals;

// US layout: the characters of key codes 0x00-0x32 without and with shift.
constexpr std::string_view plain = "asdfhgzxcv\0bqweryt123465=97-80]ou[ip\rlj'k;\\,/nm.\t `"sv;
// The index in both strings is the key code: 0x12 is 1 in plain and ! here. The sv suffix keeps
// the characters after the zero at 0x0A.
constexpr std::string_view shifted = "ASDFHGZXCV\0BQWERYT!@#$^%+(&_*)}OU{IP\rLJ\"K:|<?NM>\t ~"sv;
static_assert(plain.size() == 0x33 && shifted.size() == 0x33);

struct Named {
    const char* name;
    UInt8 code;
    UInt8 character;
};

constexpr Named named[] = {
    {"return", kVKReturn, kReturnCharCode},
    {"enter", kVKKeypadEnter, kEnterCharCode},
    {"tab", kVKTab, kTabCharCode},
    {"space", kVKSpace, kSpaceCharCode},
    {"backspace", kVKDelete, kBackspaceCharCode},
    {"delete", kVKForwardDelete, kDeleteCharCode},
    {"escape", kVKEscape, kEscapeCharCode},
    {"clear", kVKKeypadClear, kClearCharCode},
    {"home", kVKHome, kHomeCharCode},
    {"end", kVKEnd, kEndCharCode},
    {"pageup", kVKPageUp, kPageUpCharCode},
    {"pagedown", kVKPageDown, kPageDownCharCode},
    {"help", kVKHelp, kHelpCharCode},
    {"left", kVKLeftArrow, kLeftArrowCharCode},
    {"right", kVKRightArrow, kRightArrowCharCode},
    {"up", kVKUpArrow, kUpArrowCharCode},
    {"down", kVKDownArrow, kDownArrowCharCode},
};

// Function keys F1 to F19 in order.
constexpr UInt8 functioncodes[19] = {kVKF1,  kVKF2,  kVKF3,  kVKF4,  kVKF5,  kVKF6,  kVKF7,  kVKF8,  kVKF9, kVKF10,
                                     kVKF11, kVKF12, kVKF13, kVKF14, kVKF15, kVKF16, kVKF17, kVKF18, kVKF19};

// Keypad characters by key code from 0x41 to 0x5C (0: none).
constexpr std::string_view keypad = ".\0*\0+\0\x1b\0\0\0/\x03\0-\0\0=01234567\08" "9"sv;
// Index 0 is code 0x41, so code 0x52 reads index 17, the digit 0.
static_assert(keypad.size() == 0x5C - 0x41 + 1);

// Only a is lowered, so the names in the tables must be in lower case.
bool same(std::string_view a, const char* b) {
    std::string_view bv(b);
    if (a.size() != bv.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != bv[i]) return false;
    return true;
}

} // namespace

Key keyfor(UInt8 character) {
    if (character == kBackspaceCharCode) return Key{kVKDelete, character, false};
    if (character == kEscapeCharCode) return Key{kVKEscape, character, false};
    if (character == kEnterCharCode) return Key{kVKKeypadEnter, character, false};
    if (character == kDeleteCharCode) return Key{kVKForwardDelete, character, false};
    // Clear gives 27 just as escape does, and is passed over so that a character never leads to
    // it.
    for (const Named& n : named)
        if (n.character == character && n.code != kVKKeypadClear) return Key{n.code, character, false};
    for (std::size_t i = 0; i < plain.size(); ++i) {
        // Both strings hold zero here; without the skip, character 0 would give key 0x0A instead
        // of 0xFF.
        if (i == 0x0A) continue;  // no key at 0x0A on a US keyboard
        if (UInt8(plain[i]) == character) return Key{UInt8(i), character, false};
        // A capital A misses in plain and matches here at index 0: code 0 with shift.
        if (UInt8(shifted[i]) == character) return Key{UInt8(i), character, plain[i] != shifted[i]};
    }
    return Key{0xFF, character, false};
}

std::optional<Key> keynamed(std::string_view name) {
    // A lone f is thus the letter's key, not an unfinished function key name.
    if (name.size() == 1) return keyfor(UInt8(name[0]));
    for (const Named& n : named)
        if (same(name, n.name)) return Key{n.code, n.character, false};
    if (name.size() >= 2 && (name[0] == 'f' || name[0] == 'F')) {
        int number = 0;
        for (char c : name.substr(1)) {
            if (c < '0' || c > '9') return std::nullopt;
            number = number * 10 + (c - '0');
        }
        // For f12 the digits build 1, then 12, and index 11 holds kVKF12; f0 and f20 end with no
        // key.
        if (number >= 1 && number <= 19) return Key{functioncodes[number - 1], kFunctionKeyCharCode, false};
    }
    return std::nullopt;
}

UInt8 characterof(UInt8 code, bool shift) {
    // Shift matters only for these codes; the lookups below ignore it.
    if (code < plain.size()) return UInt8(shift ? shifted[code] : plain[code]);
    if (code == kVKDelete) return kBackspaceCharCode;
    if (code == kVKEscape) return kEscapeCharCode;
    // F18 (0x4F) and F19 (0x50) lie inside the keypad's range, where the string holds zero, so
    // they must be found first.
    for (UInt8 f : functioncodes)
        if (f == code) return kFunctionKeyCharCode;
    for (const Named& n : named)
        if (n.code == code) return n.character;
    if (code >= 0x41 && code <= 0x5C) return UInt8(keypad[code - 0x41]);
    return 0;
}

} // namespace keyboard
