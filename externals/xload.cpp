// "load external path" (also xcmd, xfcn, xrtn): loads an external from a
// bundle folder. Contents/Info.plist names its kind (VLExternalType) and its
// executable (CFBundleExecutable), which lies in Contents/Linux/.
#include "commands/syscom.h"
#include "externals/xmodules.h"
#include "files/paths.h"
#include "foundation/errors.h"
#include "foundation/fred.h"
#include "foundation/numformat.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/textutils.h"
#include "script/eval.h"
#include "script/hier.h"
#include "script/level.h"
#include "script/objread.h"
#include "script/operands.h"
#include "state/mainglobals.h"
#include "storage/star.h"

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr std::size_t plistlimit = 1 << 20;
constexpr std::size_t codelimit = std::size_t(1) << 30;

void unescape(std::string& s) {
    static const std::pair<const char*, char> entities[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&amp;", '&'}};
    for (const auto& [entity, c] : entities)
        for (std::size_t at = 0; (at = s.find(entity, at)) != std::string::npos; ++at) s.replace(at, std::strlen(entity), 1, c);
}

} // namespace

starfile* owningproject() {
    hier* h = runninghandler();
    if (!h || h->kind == hiernone) return mainglobals.curwind.proj;
    if (!h->name) return nullptr;
    atom me[2]{};
    me[0].token = tkme;
    me[0].length = 2;
    me[1].token = tkendoftext;
    const UInt8 text[] = "me";
    objread ref{};
    SInt32 count = 0;
    HandleGuard vars(NewHandle(0));
    if (!vars || scanobj(h, me, text, vars.get(), &count, &ref) != 0) {
        // The run-handler level of external code names no object: the code
        // that runs it was allowed for the current window's project.
        return h->kind == hieritem ? mainglobals.curwind.proj : nullptr;
    }
    starfile* project = ref.kind == objshare ? mainglobals.shareproj : ref.location.proj;
    // Reading "me" may have opened a project that no window shows any more
    // (its handler went to another project); giving the object back closes
    // it again, and then it owns nothing.
    writeobj(&ref);
    for (starfile* open = mainglobals.projlist; open; open = open->next)
        if (open == project) return project;
    return nullptr;
}

// The string value of a key of an XML property list: the text of the
// <string> element right after <key>key</key>; none when it is missing.
std::optional<std::string> plistvalue(const std::string& plist, const std::string& key) {
    const std::string tag = "<key>" + key + "</key>";
    std::size_t at = plist.find(tag);
    if (at == std::string::npos) return std::nullopt;
    at = plist.find_first_not_of(" \t\r\n", at + tag.size());
    if (at == std::string::npos || plist.compare(at, 8, "<string>") != 0) return std::nullopt;
    at += 8;
    const std::size_t end = plist.find("</string>", at);
    if (end == std::string::npos) return std::nullopt;
    std::string value = plist.substr(at, end - at);
    unescape(value);
    return value;
}

OSErr xload(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    const UInt16 word = atoms[1].token;
    if (word != tkxcmd && word != tkxfcn && word != tkxrtn && word != tkexternal) return 0;
    fred value{};
    SInt32 used = 0;
    if (OSErr err = expression(path, atoms + 2, text, vars, &used, &value)) return err;
    if (!atend(atoms[2 + used].token)) {
        disposfred(&value);
        return errextrawords;
    }
    fred f = value;
    if (SInt16 err = copyfred(&f)) return err;
    formatfred(&f, fredhand);
    Handle where = f.text;
    f.text = Handle();
    disposfred(&f);
    if (!where && ptrtonewh(nullptr, 0, &where)) return errnomemory;
    const auto written = [](Handle h) {
        return MacRomanToUtf8(std::string(reinterpret_cast<const char*>(derefread(h)), std::size_t(GetHandleSize(h))));
    };
    // A colon path names its volume under /Volumes first. Where nothing is
    // there, a path of either form is found as the file commands find one;
    // a bare name is a folder of the current directory.
    std::string folder;
    const std::size_t size = std::size_t(GetHandleSize(where));
    if (size && std::memchr(derefread(where), ':', size)) {
        Handle copy;
        if (handtonewh(where, &copy)) {
            DisposeHandle(where);
            return errnomemory;
        }
        fred mounted{};
        ownhandle(&mounted, copy);
        const SInt16 err = hfs2posixfred(&mounted);
        if (!err) folder = written(mounted.text);
        disposfred(&mounted);
        if (err) {
            DisposeHandle(where);
            return err;
        }
    }
    std::error_code ec;
    if (folder.empty() || !std::filesystem::is_directory(folder, ec))
        folder = handispath(where) ? scriptposixpath(where) : written(where);
    DisposeHandle(where);

    starfile* project = owningproject();
    if (!project || !xlistof(project)) return errrestrictedcommand;
    const std::filesystem::path bundle(folder);
    if (folder.empty() || !std::filesystem::is_directory(bundle, ec)) return errnotbundle;
    const std::filesystem::path info = bundle / "Contents" / "Info.plist";
    std::vector<UInt8> bytes;
    if (FSReadPlainFile(info.string(), plistlimit, &bytes) != noErr) return errnotexternal;
    const std::string plist(bytes.begin(), bytes.end());
    const auto kind = plistvalue(plist, "VLExternalType");
    const auto executable = plistvalue(plist, "CFBundleExecutable");
    if (!kind || kind->empty() || kind->size() > 4 || !executable || executable->empty() ||
        executable->find('/') != std::string::npos || *executable == "." || *executable == "..")
        return errnotexternal;
    OSType type = 0;
    for (std::size_t i = 0; i < 4; ++i) type = type << 8 | (i < kind->size() ? UInt8((*kind)[i]) : UInt8(' '));
    const std::filesystem::path file = bundle / "Contents" / "Linux" / *executable;
    if (!std::filesystem::is_regular_file(file, ec)) return errnotexternal;
    // The code is read once: the consent asked for is for these bytes, and
    // they are the bytes loaded.
    std::vector<UInt8> code;
    switch (FSReadPlainFile(file.string(), codelimit, &code)) {
    case noErr: break;
    case memFullErr: return errnomemory;
    default: return errnotloadable;
    }
    const std::string name = executable->substr(0, 31);
    return loadxcmd(project, std::filesystem::absolute(bundle, ec).lexically_normal().string(), code, name.c_str(),
                    type);
}

SInt16 comtrace(hier* path, atom* atoms, const UInt8* text, Handle vars) { return xload(path, atoms, text, vars); }
