// The quick relaunch from the editor: the hand-over preferences and opening
// the project, window and card they name. The editor writes them into the
// player's own domain before it starts the player; the player's hand-over
// back (setuptran) writes the same keys into the editor's domain, where the
// editor reads them.
#include "externals/handover.h"

#include "commands/syscom.h"
#include "externals/externalservices.h"
#include "files/paths.h"
#include "foundation/errors.h"
#include "foundation/texthand.h"
#include "platform/aliases.h"
#include "platform/cfprefs.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "platform/textutils.h"
#include "script/tokenizer.h"
#include "state/mainglobals.h"
#include "shell/project.h"
#include "storage/star.h"

#include <string>

namespace {

const std::string domain = kVelmoraPreferencesDomain;
// The editor application's preferences domain.
constexpr const char* editordomain = "org.velmora.editor";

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
        // An alias record of the project's file, followed to where it is now.
        FSAliasTarget target;
        std::string path;
        if (file->kind == prefs::Value::data &&
            FSReadAliasRecord(reinterpret_cast<const UInt8*>(file->bytes.data()), file->bytes.size(), &target) == noErr &&
            FSAliasTargetPath(target, &path) == noErr)
            h.file = path;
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
    return h;
}

namespace {

// Opens the handed-over project at its window and card.
SInt16 openhandedover(const handover& h) {
    if (h.file.empty()) return errcantopenproject;
    // The destination in script words, the path read as text, never as script.
    const std::string& path = h.file;
    if (path.find('"') != std::string::npos) return errcantopenproject;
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

} // namespace

SInt16 quickrelaunch() {
    if (standalone()) return 0;
    UInt32 now = 0;
    GetDateTime(&now);
    const handover h = takehandover(now);
    if (!h.restoring) return 0;
    mainglobals.restoring = 1;
    const SInt16 err = openhandedover(h);
    if (mainglobals.windcount <= 0) startuperror(err > 0 ? err : SInt16(errcantopenproject));
    return err;
}

void setuptran(SInt16 keepplace) {
    const windloc& c = mainglobals.curwind;
    if (!c.proj || c.proj->path.empty()) return;
    Handle hfs = Handle();
    if (furltonewpath(c.proj->url, &hfs)) return;
    const std::string hfspath(reinterpret_cast<const char*>(derefread(hfs)), std::size_t(GetHandleSize(hfs)));
    DisposeHandle(hfs);
    const std::vector<UInt8> record = FSWriteMinimalAlias(hfspath, c.proj->path);
    auto number = [](std::int64_t n) {
        prefs::Value v;
        v.kind = prefs::Value::integer;
        v.number = n;
        return v;
    };
    prefs::Value file;
    file.kind = prefs::Value::data;
    file.bytes.assign(record.begin(), record.end());
    UInt32 now = 0;
    GetDateTime(&now);
    prefs::set(editordomain, "trantime", number(now));
    prefs::set(editordomain, "tranwind", number(keepplace ? c.windid : 0));
    prefs::set(editordomain, "trancard", number(keepplace ? c.cardpos : 0));
    prefs::set(editordomain, "tranfile", file);
    (void)prefs::synchronize(editordomain);  // the editor finds what it can; the quit goes on
}
