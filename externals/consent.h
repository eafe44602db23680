// The user's consent to run external code: a project's code resources, or a
// bundle a script loads by path. The answer is asked once and kept in the
// preferences as a record a script cannot make: the answer and a keyed digest
// (HMAC-SHA-256) of everything that decides what runs, under a secret key of
// the user's own, made on first use and kept in a file of the player's
// configuration folder that only the user can read. The file commands refuse
// that folder (platform/files.h, FSIsPrivatePath), so a project's script can
// neither read the key nor write a record; a record that does not verify
// (another key, other code, other names, another path) is no answer, and the
// user is asked again.
#pragma once

#include "platform/mactypes.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

// What one consent speaks for.
struct consentsubject {
    std::string key;           // its preference key
    std::string question;      // the question put to the user (Mac Roman)
    std::vector<UInt8> facts;  // what the digest covers (consentfacts)
};

// Facts, each kept with its length so that no two lists of them read alike.
class consentfacts {
public:
    consentfacts& add(std::span<const UInt8> bytes);
    consentfacts& add(const std::string& text);
    consentfacts& add(OSType code);
    std::vector<UInt8> take() { return std::move(bytes_); }

private:
    std::vector<UInt8> bytes_;
};

// The answer kept for the subject: true allowed, false refused, none when no
// record verifies.
std::optional<bool> keptconsent(const consentsubject& subject);
// Keeps the answer; false when it could not be (no key: the user is asked
// again next time).
bool keepconsent(const consentsubject& subject, bool granted);
// Asks the user (the "Run" and "Don't Run" alert) and keeps a "Run";
// "Don't Run" is asked again in the next run.
bool askconsent(const consentsubject& subject);

// The file of the secret key (in the player's configuration folder).
std::string consentkeypath();
// The key: 32 bytes, made when there is none yet (an empty folder in its
// place is removed first). None when it cannot be read or made, or when its
// file is not the user's own, readable by the user alone and exactly 32
// bytes (such a file, or a folder holding something, is left as it is).
std::optional<std::vector<UInt8>> consentkey();
