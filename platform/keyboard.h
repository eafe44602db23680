// The keyboard as the player sees it: virtual key codes of a US keyboard,
// the characters that the special keys give, and the key that types each
// character, so hosts can turn their input and scripted text into key events
// (message = character | key code << 8).
#pragma once

#include "platform/mactypes.h"

#include <optional>
#include <string_view>

// Virtual key codes of the keys that are not characters of their own.
enum : UInt8 {
    kVKReturn = 0x24,
    kVKTab = 0x30,
    kVKSpace = 0x31,
    kVKDelete = 0x33,  // backspace
    kVKEscape = 0x35,
    kVKF17 = 0x40,
    kVKKeypadDecimal = 0x41,
    kVKKeypadMultiply = 0x43,
    kVKKeypadPlus = 0x45,
    kVKKeypadClear = 0x47,
    kVKKeypadDivide = 0x4B,
    kVKKeypadEnter = 0x4C,
    kVKKeypadMinus = 0x4E,
    kVKF18 = 0x4F,
    kVKF19 = 0x50,
    kVKKeypadEquals = 0x51,
    kVKKeypad0 = 0x52,
    kVKF5 = 0x60,
    kVKF6 = 0x61,
    kVKF7 = 0x62,
    kVKF3 = 0x63,
    kVKF8 = 0x64,
    kVKF9 = 0x65,
    kVKF11 = 0x67,
    kVKF13 = 0x69,
    kVKF16 = 0x6A,
    kVKF14 = 0x6B,
    kVKF10 = 0x6D,
    kVKF12 = 0x6F,
    kVKF15 = 0x71,
    kVKHelp = 0x72,
    kVKHome = 0x73,
    kVKPageUp = 0x74,
    kVKForwardDelete = 0x75,
    kVKF4 = 0x76,
    kVKEnd = 0x77,
    kVKF2 = 0x78,
    kVKPageDown = 0x79,
    kVKF1 = 0x7A,
    kVKLeftArrow = 0x7B,
    kVKRightArrow = 0x7C,
    kVKDownArrow = 0x7D,
    kVKUpArrow = 0x7E,
};

// Characters of the special keys.
enum : UInt8 {
    kHomeCharCode = 1,
    kEnterCharCode = 3,
    kEndCharCode = 4,
    kHelpCharCode = 5,
    kBackspaceCharCode = 8,
    kTabCharCode = 9,
    kPageUpCharCode = 11,
    kPageDownCharCode = 12,
    kReturnCharCode = 13,
    kFunctionKeyCharCode = 16,
    kEscapeCharCode = 27,
    kClearCharCode = 27,
    kLeftArrowCharCode = 28,
    kRightArrowCharCode = 29,
    kUpArrowCharCode = 30,
    kDownArrowCharCode = 31,
    kSpaceCharCode = 32,
    kDeleteCharCode = 127,  // forward delete
};

namespace keyboard {

struct Key {
    UInt8 code = 0;       // virtual key code
    UInt8 character = 0;  // Mac Roman character the key gives (0: none)
    bool shift = false;   // typing the character needs shift
};

// The key that types a Mac Roman character on a US keyboard (letters, digits,
// punctuation, space, return, tab); characters without a key of their own
// (accented letters) come with key code 0xFF so that they still arrive.
Key keyfor(UInt8 character);

// A key by name, for scripted input: "return", "enter", "tab", "space",
// "backspace", "delete" (forward), "escape", "home", "end", "pageup",
// "pagedown", "help", "left", "right", "up", "down", "f1" ... "f19", or a
// single character. Names are matched without regard to case.
std::optional<Key> keynamed(std::string_view name);

// The character of a key code without shift: what a host gives when it knows
// only the key (0 when the key gives none).
UInt8 characterof(UInt8 code, bool shift);

} // namespace keyboard
