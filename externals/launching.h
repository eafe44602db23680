// Launching applications and opening documents: the applications are the
// desktop entries of the XDG data folders; an entry's Exec line is split
// into arguments without a shell and started with posix_spawn; a document
// named alone is handed to xdg-open.
//
// Whatever a launch starts runs as the project's own code, and only with the
// user's consent to the project's code (externals/xmodules.h,
// externalsallowed): a project's scripts write wherever the user can, so
// they can write the entry, the program, the document, the settings by
// which xdg-open chooses an application, and the start-up files that the
// system's own applications run.
#pragma once

#include "foundation/errors.h"
#include "platform/mactypes.h"

#include <optional>
#include <string>
#include <vector>

// An application: a desktop entry of type Application.
struct desktopentry {
    std::string id;    // the desktop file ID ("org.example.Edit.desktop")
    std::string path;  // the entry's file
    std::string name;  // its Name
    std::string exec;  // its Exec line
};

// The applications of $XDG_DATA_HOME/applications and then of each folder of
// $XDG_DATA_DIRS (their defaults when unset), an ID found twice taken from
// the first folder; hidden entries are left out.
std::vector<desktopentry> desktopentries();
// The arguments of an Exec line for the documents: quoting as desktop
// entries define it, %f and %u the first document, %F and %U all of them,
// %c the name, %k the entry's file, %% a percent; the other field codes are
// dropped. None when the line is malformed (an open quote, a reserved
// character outside quotes, an unknown field code).
std::optional<std::vector<std::string>> execarguments(const desktopentry& entry,
                                                      const std::vector<std::string>& documents);

// The application entries' paths (HFS style), sorted without regard to case,
// a return between them: 0, or 37 with no text. The value of `applications`.
[[nodiscard]] SInt16 listapplications(Handle* out);
// A version text ("2.1.3", "1.0b2") as a four-byte version value: 1, or 0
// when the text has no digit.
int coerceStringVersionToNumVersion(const char* text, UInt32* version);
// The entry named name (its Name, its file ID, or its ID without
// ".desktop", case ignored); the first in the folders' order. 0, or 227.
[[nodiscard]] OSErr getappbyname(const std::string& name, const std::vector<desktopentry>& entries, desktopentry* out);
// Whether the project whose script runs may start a program or a document,
// or run a command of its own: asked as for its external code, and answered
// alike (one question a project, one record).
bool projectmaystart();

// The answer of a launch that the user did not allow.
constexpr OSErr launchnotallowed = errrestrictedcommand;
// The launch command: starts the application (a name or an HFS path of a
// desktop entry) with the document, or opens the document alone with its
// own application. 0, 227 (not found), 37, launchnotallowed, or the
// system's error.
[[nodiscard]] OSErr newlaunch(const char* application, const char* document);
