/*
 * Checks the mapping between key names, key codes and characters in both directions. The first
 * test looks names up with keynamed and compares the code, character and shift state with a table.
 * The second sends printable ASCII through keyfor and feeds the resulting code and shift to
 * characterof, which must give the same character back. A code of 0xFF marks a character without a
 * key, and a character of 0 marks a code without a key.
 */
#include "platform/keyboard.h"

#include <gtest/gtest.h>

namespace {

TEST(Keyboard, NamedKeys) {
    struct Case {
        const char* name;
        UInt8 code;
        UInt8 character;
        bool shift;
    };
    // Capitals are accepted in longer names (Enter, F1), but for a single letter they decide
    // shift: a and A share code 0x00.
    const Case cases[] = {
        {"return", kVKReturn, kReturnCharCode, false}, {"Enter", kVKKeypadEnter, kEnterCharCode, false},
        {"tab", kVKTab, kTabCharCode, false},          {"backspace", kVKDelete, kBackspaceCharCode, false},
        {"delete", kVKForwardDelete, kDeleteCharCode, false},
        {"escape", kVKEscape, kEscapeCharCode, false}, {"left", kVKLeftArrow, kLeftArrowCharCode, false},
        {"down", kVKDownArrow, kDownArrowCharCode, false},
        {"pageup", kVKPageUp, kPageUpCharCode, false}, {"home", kVKHome, kHomeCharCode, false},
        {"F1", kVKF1, kFunctionKeyCharCode, false},    {"f5", kVKF5, kFunctionKeyCharCode, false},
        {"f17", kVKF17, kFunctionKeyCharCode, false},  {"f19", kVKF19, kFunctionKeyCharCode, false},
        {"a", 0x00, 'a', false},                       {"A", 0x00, 'A', true},
        {"q", 0x0C, 'q', false},                       {"!", 0x12, '!', true},
        {".", 0x2F, '.', false},                       {"space", kVKSpace, ' ', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto k = keyboard::keynamed(c.name);
        ASSERT_TRUE(k);
        EXPECT_EQ(k->code, c.code);
        EXPECT_EQ(k->character, c.character);
        EXPECT_EQ(k->shift, c.shift);
    }
    // f0 and f20 lie just outside the accepted numbers; unknown and empty names also give an empty
    // result.
    for (const char* bad : {"f0", "f20", "fx", "nothing", ""}) EXPECT_FALSE(keyboard::keynamed(bad)) << bad;
}

TEST(Keyboard, EveryTypedCharacterComesBackFromItsKey) {
    for (int c = 32; c < 127; ++c) {
        keyboard::Key k = keyboard::keyfor(UInt8(c));
        ASSERT_NE(k.code, 0xFF) << char(c);
        EXPECT_EQ(keyboard::characterof(k.code, k.shift), c) << char(c);
    }
    // Characters without a key of their own still arrive, with no key code.
    EXPECT_EQ(keyboard::keyfor(0x8A).code, 0xFF);
    EXPECT_EQ(keyboard::characterof(kVKF18, false), kFunctionKeyCharCode);
    EXPECT_EQ(keyboard::characterof(0x53, false), '1');  // the keypad
    EXPECT_EQ(keyboard::characterof(0x0A, false), 0);    // no key there
}

} // namespace
