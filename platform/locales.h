// Locales of the platform layer: a language, with its variant, script and
// region as they are written ("en_US", "de_CH", "no-bok_NO", "sh.La_YU"),
// kept once a run under a 32-bit reference (its own kind of id: it converts
// neither to nor from an integer but by LocaleRef(n) and .id, where a text
// run's record holds it). 0 is no locale.
#pragma once

#include "platform/mactypes.h"
#include "platform/slottable.h"

#include <cstddef>

struct LocaleKind;
using LocaleRef = SlotId<LocaleKind>;
using LocalePartMask = UInt32;
enum : LocalePartMask { kLocaleAllPartsMask = 0x3F };
enum : OSStatus { kLocalesBufferTooSmallErr = -30001 };

// The reference of a locale text (its bytes up to the first NUL, at most
// 31). paramErr for a text that is not a locale's form or whose language
// ICU does not know.
[[nodiscard]] OSStatus LocaleRefFromLocaleString(const char* text, LocaleRef* locale);
// The locale's text, all of it whatever the parts asked, NUL-terminated in
// maxLength bytes: kLocalesBufferTooSmallErr when it does not fit, paramErr
// for a reference that names no locale.
[[nodiscard]] OSStatus LocaleRefGetPartString(LocaleRef locale, LocalePartMask parts, std::size_t maxLength, char* text);
