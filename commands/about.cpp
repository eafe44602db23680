// The display command: the About box of the application.
#include "commands/syscom.h"
#include "foundation/atom.h"
#include "foundation/errors.h"
#include "foundation/tokens.h"
#include "platform/dialogs.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/textutils.h"
#include "platform/windows.h"
#include "script/operands.h"
#include "state/mainglobals.h"
#include "state/statrec.h"
#include "storage/records.h"

#include <string>

namespace {

// Parses the words after the command, then builds the About box from one string list and the
// current year. The syntax and plugin checks come first, so a refused command returns its error
// before any dialog is made.
constexpr SInt16 aboutstrings = 1018;
constexpr SInt16 aboutwindowkind = 131;

std::string item(SInt16 index) {
    Str255 s;
    // A zero length byte makes the result empty if the call leaves s untouched.
    s[0] = 0;
    GetIndString(s, aboutstrings, index);
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

// Ignores ASCII case. The eighth character is the space, so "Versions 2" does not match; the size
// test keeps v[i] in range.
bool beginsversion(const std::string& v) {
    static const char word[] = "version ";
    if (v.size() < 8) return false;
    for (std::size_t i = 0; i < 8; ++i) {
        char c = v[i];
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
        if (c != word[i]) return false;
    }
    return true;
}

} // namespace

namespace {

// The version line of the About box: a version that does not begin with
// "Version " is shown through the "Version %@" form.
std::string aboutversion(const std::string& shortversion) {
    return beginsversion(shortversion) ? shortversion : "Version " + shortversion;
}

} // namespace

SInt16 comdisplay(hier*, atom* atoms, const UInt8*, Handle) {
    // The first atom is skipped; "the" before the about token and "box" or "window" after it are
    // optional.
    atom* a = atoms + 1;
    if (a->token == tkthe) ++a;
    if (a->token != tkabout) return errsyntax;
    ++a;
    if (a->token == tkbox || a->token == tkwindow) ++a;
    if (!atend(a->token)) return errextrawords;
    if (mainglobals.curwind.plugin) return errrestrictedcommand;

    UInt32 now = 0;
    GetDateTime(&now);
    const LongDateTime secs = now;
    LongDateRec date{};
    LongSecondsToDate(&secs, &date);
    const std::string format = item(4);
    std::string filled;
    for (std::size_t i = 0; i < format.size(); ++i) {
        // Each "%hd" becomes the year, so "1990-%hd" in 2005 gives "1990-2005". Near the end
        // compare takes a shorter piece, which cannot match.
        if (format.compare(i, 3, "%hd") == 0) {
            filled += std::to_string(date.year);
            // The loop's own increment skips the third character.
            i += 2;
        } else {
            filled += format[i];
        }
    }
    // The copyright of the bundle is shown only by a standalone build.
    const bool standalone = mainglobals.stat && GetHandleSize(mainglobals.stat) >= Size(sizeof(statrec)) &&
                            loadrec<statrec>(derefread(mainglobals.stat)).word[statStandalone] != 0;
    const std::string copyright = standalone ? item(3) : std::string();
    DialogRef about = veldialogs::aboutbox(item(1), aboutversion(item(2)), copyright, filled);
    // The window kind is set only when a dialog came back; without one the command still returns
    // 0.
    if (about) SetWindowKind(GetDialogWindow(about), aboutwindowkind);
    return 0;
}
