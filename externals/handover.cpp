// The quick relaunch from the editor: the hand-over preferences and opening
// the project, window and card they name. The editor writes them into the
// player's own domain before it starts the player; the player's hand-over
// back (setuptran) writes the same keys into the editor's domain, where the
// editor reads them.
#include "externals/handover.h"

#include "commands/syscom.h"
#include "foundation/errors.h"
#include "foundation/texthand.h"
#include "platform/cfprefs.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "platform/textutils.h"
#include "script/tokenizer.h"
#include "state/mainglobals.h"
#include "shell/project.h"

#include <filesystem>
#include <string>

namespace {

const std::string domain = kVelmoraPreferencesDomain;

std::optional<std::int64_t> integer(const std::optional<prefs::Value>& v) {
    if (!v || v->kind != prefs::Value::integer) return std::nullopt;
    return v->number;
}

void storezero(const char* key) {
    prefs::Value zero;
    zero.kind = prefs::Value::integer;
    prefs::set(domain, key, zero);
}

} // namespace

handover takehandover(UInt32 now) {
    handover h;
    h.restoring = mainglobals.restoring != 0;
    if (const auto time = prefs::get(domain, "trantime")) {
        if (!mainglobals.restoring)
            if (const auto t = integer(time)) h.restoring = *t != 0 && UInt32(now - UInt32(*t)) <= 5;
        storezero("trantime");
    }
    if (const auto file = prefs::get(domain, "tranfile")) {
        if (file->kind == prefs::Value::data || file->kind == prefs::Value::string) h.file = file->bytes;
        prefs::set(domain, "tranfile", std::nullopt);
    }
    for (auto [key, number] : {std::pair{"tranwind", &h.window}, std::pair{"trancard", &h.card}}) {
        const auto v = prefs::get(domain, key);
        if (!v) continue;
        if (h.restoring)
            if (const auto n = integer(v); n && *n > 0 && *n <= 32767) *number = SInt32(*n);
        storezero(key);
    }
    (void)prefs::synchronize(domain);
    // A file that no longer exists is no hand-over.
    std::error_code ec;
    if (h.file.empty() || !std::filesystem::exists(h.file, ec)) h.restoring = false;
    return h;
}

SInt16 quickrelaunch() {
    if (standalone()) return 0;
    UInt32 now = 0;
    GetDateTime(&now);
    const handover h = takehandover(now);
    if (!h.restoring) return 0;
    mainglobals.restoring = 1;
    // The destination in script words, the path read as text, never as script.
    std::string path = h.file;
    for (char& c : path)
        if (c == '"') return 0;
    const std::string words = "open card " + std::to_string(h.card) + " of window " + std::to_string(h.window) +
                              " of project \"" + path + "\"";
    Handle text, atoms;
    if (ptrtonewh(words.data(), SInt32(words.size()), &text)) return errnomemory;
    SInt16 err = tokenize(text, &atoms);
    if (!err) {
        if (!velprocess::front()) {
            ProcessSerialNumber self{0, kCurrentProcess};
            (void)SetFrontProcess(&self);
        }
        err = syscom(nullptr, derefas<atom>(atoms), deref(text), Handle());
        DisposeHandle(atoms);
    }
    DisposeHandle(text);
    return err;
}
