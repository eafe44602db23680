// Stand-in: the file layer (folder table, dialogs, logging) replaces this module.
#include "files/filestandin.h"

#include "platform/textutils.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <vector>

namespace {

constexpr SInt16 onevolume = -1;
constexpr SInt32 rootfolder = 2;
constexpr SInt32 firstfolder = 100;

struct foldertable {
    std::map<std::string, SInt32> ids;
    std::vector<std::string> paths;  // folder firstfolder + i
};

foldertable& folders() {
    static foldertable t;
    return t;
}

int messages = 0;

} // namespace

OSErr fsfolderid(const std::string& folder, SInt16* vref, SInt32* dirid) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::weakly_canonical(folder, ec);
    if (ec || !std::filesystem::is_directory(p, ec)) return dirNFErr;
    std::string key = p.string();
    *vref = onevolume;
    if (key == "/") {
        *dirid = rootfolder;
        return noErr;
    }
    foldertable& t = folders();
    auto found = t.ids.find(key);
    if (found == t.ids.end()) {
        found = t.ids.emplace(key, firstfolder + SInt32(t.paths.size())).first;
        t.paths.push_back(key);
    }
    *dirid = found->second;
    return noErr;
}

OSErr fsitempath(SInt16 vref, SInt32 dirid, ConstStr255Param name, std::string* path) {
    if (!name || name[0] == 0) return bdNamErr;
    if (vref != onevolume) return nsvErr;
    std::string folder;
    if (dirid == rootfolder) {
        folder = "";
    } else {
        const foldertable& t = folders();
        SInt32 index = dirid - firstfolder;
        if (index < 0 || index >= SInt32(t.paths.size())) return fnfErr;
        folder = t.paths[size_t(index)];
    }
    std::string leaf(reinterpret_cast<const char*>(name + 1), name[0]);
    for (char& c : leaf)
        if (c == '/') c = ':';
    leaf = MacRomanToUtf8(leaf);
    if (leaf == "." || leaf == "..") return bdNamErr;
    *path = folder + "/" + leaf;
    return noErr;
}

void domessage(SInt16, SInt16, SInt16) { ++messages; }

void doresources(starfile*, bool) {}
int fsmessagecount() { return messages; }

void VLDebugMsg(ConstStr255Param message) {
    if (!message) return;
    std::fprintf(stderr, "%.*s\n", int(message[0]), reinterpret_cast<const char*>(message + 1));
}
