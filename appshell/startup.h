// Start-up: everything the rest of the player takes for granted. The global
// record, the interpreter's stack budget, the callback table, the settings
// record ('STAT' 0), the folders, the per-run property defaults, the keyword
// hash and script hierarchies, the message box, the offscreen buffer and the
// platform event handlers; then the start project of a standalone build, the
// wait for the first window, the launch arguments, and the event loop.
#pragma once

#include "platform/mactypes.h"
#include "state/mainglobals.h"
#include "state/statrec.h"

#include <optional>
#include <string>
#include <vector>

// The player's entry: start-up, the first window, the launch arguments and
// the event loop. Returns 0 only when start-up fails early (memory or the
// offscreen buffer); otherwise the process ends inside the quit sequence.
int playermain(int argc, char** argv);
// Start-up up to the wait for the first window: 1 when the player can go on,
// 0 after an early failure (reported to the user).
int startplayer(int argc, char** argv);
// The first steps of start-up, which everything that runs scripts needs: the
// record cleared, the stack budget, the expression stack, the system version,
// the callback table, initglobs, the arguments and the target-name buffer.
void prepareglobals(int argc, char** argv);
// Waits until a window is open, serving inter-application events meanwhile.
void waitforfirstwindow();
// True when launch arguments wait to run as statements (runlaunchargs would
// run one).
bool launchargswaiting();
// Runs the launch arguments as statements against the current card; the
// first failure is reported and stops the rest. Answers that failure, 0
// when every statement ran.
[[nodiscard]] OSErr runlaunchargs();
// Releases what start-up made and clears the record (the end of a run that
// does not end the process: tests and benchmarks).
void releaseglobals();

// Fills the record (the bulk of start-up).
void initglobs();
// Sets the per-run property defaults again.
void initparameters();
// Asks the system version into mainglobals.sysversion; answers it.
SInt32 getenviron();
// Primes the theme colours with a far-off invisible window.
void initcolorprochack();
// Whether the movie services are present (1) and ended.
SInt16 initquicktime();
void exitquicktime();
// A word of the settings record (the built-in value before start-up read it).
SInt16 settingsword(int word);
// Settings word 0: non-zero in a standalone build.
SInt16 amialone();
// Opens the start project of a standalone build; nothing otherwise.
void finderfile();

// The settings record from the bytes of resource 'STAT' 0 (null when there is
// none; stored big-endian) and the value of the bundle key
// "IsVelmoraStandalone" (nothing when the key is absent).
statrec readsettings(const UInt8* bytes, Size size, const std::optional<std::string>& standalone);
// The value of an information key of the main bundle (the file velmora.info
// beside the program: lines "Key=Value").
std::optional<std::string> mainbundlevalue(const std::string& key);

// The names of the start-up steps as they run, for tests (null: none kept).
void setstartuplog(std::vector<std::string>* log);
