// The spelling checker shared by the three plug-ins: dictionaries of the
// system's hunspell folder (one language each), spell documents that keep
// ignored words in memory, and the user's learned words in one file that
// every plug-in reads and writes alike. Each plug-in carries its own copy of
// this state; the learned words meet through the file.
#pragma once

#include "platform/cfarray.h"
#include "platform/cfstring.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velspell {

// Platform objects made and read without the player's code.
const std::u16string* textof(CFStringRef string); // null for null or a non-string
CFStringRef newstring(std::u16string text);
CFArrayRef newarray(const std::vector<std::u16string>& texts);
std::vector<std::u16string> stringsof(CFArrayRef array); // non-strings are skipped
std::string toutf8(const std::u16string& text);
// One code point appended in UTF-8 (up to four bytes).
void appendutf8(std::string& out, char32_t c);
std::u16string fromutf8(const std::string& text);
// Bytes from one iconv encoding to another; nothing when they do not convert.
std::optional<std::string> recode(const std::string& text, const char* from, const char* to);

// $VELMORA_DICTIONARY_DIR when set, else the system's hunspell folder.
std::filesystem::path dictionaryfolder();
// The languages with a dictionary (".dic" and ".aff"), sorted.
std::vector<std::string> availablelanguages();
// The dictionary's name for a language code ("en-US" and "en" find "en_US");
// empty when none fits.
std::string resolvelanguage(const std::string& code);
// The checker's language: set by setlanguage, else the locale's, else en_US,
// else the first available; empty when no dictionary is installed.
std::string currentlanguage();
bool setlanguage(const std::string& code);
// The language named by an argument: the current one for null or empty.
std::string languagearg(CFStringRef language);
// Whether a text's language is told by the text itself when no language is
// given: the user's setting, kept beside the learned words in the file
// "spelling-settings" (a line "identifyLanguageAutomatically=true"), so that
// every plug-in sees one setting and it lasts from run to run.
bool autoidentify();
void setautoidentify(bool on);
// The language whose dictionary knows most of the text's first words (the
// current language wins a tie, and is the answer for a text without words).
std::string identify(const std::u16string& text);
// The language to check a text in: the argument's when one is given (as
// languagearg); else the text's own when identification is on; else the
// current one.
std::string languagefor(CFStringRef language, const std::u16string& text);
// The languages of $LANGUAGE and the locale that have a dictionary, in order.
std::vector<std::string> preferredlanguages();

struct wordspan {
    std::size_t start;
    std::size_t length;
};
// The words of a text: runs of letters and digits, with apostrophes inside.
std::vector<wordspan> words(const std::u16string& text);

// Spell documents.
std::int32_t newdocument();
void closedocument(std::int32_t tag);
bool isdocument(std::int32_t tag);
void ignore(std::int32_t tag, const std::u16string& word);
void setignored(std::int32_t tag, const std::vector<std::u16string>& words);
std::vector<std::u16string> ignored(std::int32_t tag);

// Learned words: $XDG_CONFIG_HOME/velmora/learned-words (else ~/.config/velmora/),
// one UTF-8 word a line.
std::filesystem::path learnedfile();
bool haslearned(const std::u16string& word);
void learn(const std::u16string& word);
void unlearn(const std::u16string& word);

// Whether a word is spelled right in the language: the dictionary's, a
// learned or an ignored word of the document, or a word holding a digit.
bool correct(const std::string& language, const std::u16string& word, std::int32_t tag);
std::vector<std::u16string> guesses(const std::string& language, const std::u16string& word);
// The dictionary's and the learned words that begin with the prefix (sorted,
// without the prefix itself).
std::vector<std::u16string> completions(const std::string& language, const std::u16string& prefix);

// The first misspelled word at or after the start (words beginning before it
// are looked at last, and only when wrapping); its span, or length 0.
// The count is the number of words looked at.
wordspan firstmisspelled(const std::u16string& text, std::size_t start, const std::string& language,
                         bool wrap, std::int32_t tag, std::int32_t* count);

inline std::uint64_t packrange(std::size_t location, std::size_t length) {
    return std::uint64_t(std::uint32_t(location)) | (std::uint64_t(std::uint32_t(length)) << 32);
}

} // namespace velspell
