// Preferences: typed values by key, one store per application domain, kept in
// one readable file per domain under $XDG_CONFIG_HOME/velmora/ (by default
// ~/.config/velmora/), named after the domain with the extension ".prefs".
//
// A domain is read on first use. Setting a value changes it at once for
// readers in this process; CFPreferencesAppSynchronize writes the changes out
// (atomically: a new file renamed over the old) after merging them into what
// the file holds now, so that keys written by another program meanwhile are
// kept and read.
//
// The file, one value a line:
//   # comment
//   "key" = integer -12
//   "key" = real 2.5
//   "key" = boolean true
//   "key" = string "text in UTF-8 with \" \\ \n \r \t \xHH escapes"
//   "key" = data 0aff10
// Keys are written like strings. Lines that cannot be read are skipped.
#pragma once

#include "platform/cfnumber.h"
#include "platform/cfstring.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The player's own domain, and the name that stands for it in every call.
constexpr const char* kVelmoraPreferencesDomain = "org.velmora.player";
extern const CFStringRef kCFPreferencesCurrentApplication;

// --- the store, in plain C++ ------------------------------------------------

namespace prefs {

struct Value {
    enum Kind : std::uint8_t { integer, real, boolean, string, data } kind = integer;
    std::int64_t number = 0; // integer, and boolean as 0 or 1
    double floating = 0;     // real
    std::string bytes;       // string (UTF-8) or data
    friend bool operator==(const Value&, const Value&) = default;
};

// The folder of the preference files (not made here).
std::filesystem::path folder();
// The file of a domain; its name is the domain with '/' and leading dots
// replaced, so no domain names a file outside the folder.
std::filesystem::path fileof(const std::string& domain);

std::optional<Value> get(const std::string& domain, const std::string& key);
// No value removes the key.
void set(const std::string& domain, const std::string& key, std::optional<Value> value);
// Writes the domain's changes out; true when that worked (or nothing changed).
bool synchronize(const std::string& domain);

// The file form of a whole domain, and back (unreadable lines are skipped).
std::string format(const std::vector<std::pair<std::string, Value>>& values);
std::vector<std::pair<std::string, Value>> parse(const std::string& text);

// Forgets every domain read so far (changes not written are lost).
void resetfortesting();

} // namespace prefs

// --- the platform calls ---------------------------------------------------------

// The value under the key: a new CFString, CFData, CFNumber or CFBoolean
// (release it); null when there is none.
CFTypeRef CFPreferencesCopyAppValue(CFStringRef key, CFStringRef applicationID);
// Stores a string, data, number or boolean; null removes the key. Values of
// other kinds are ignored.
void CFPreferencesSetAppValue(CFStringRef key, CFTypeRef value, CFStringRef applicationID);
Boolean CFPreferencesAppSynchronize(CFStringRef applicationID);
// A number (a real loses its fraction) or a string holding an integer;
// *valid (when given) tells whether there was such a value. 0 otherwise.
CFIndex CFPreferencesGetAppIntegerValue(CFStringRef key, CFStringRef applicationID, Boolean* valid);
// A boolean, a number (not 0 is true) or a string "true"/"yes"/"false"/"no"
// in any case, or holding an integer.
Boolean CFPreferencesGetAppBooleanValue(CFStringRef key, CFStringRef applicationID, Boolean* valid);
