#include "platform/fontanswers.h"

#include <fontconfig/fontconfig.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <tuple>

#include <sys/stat.h>
#include <unistd.h>

namespace fontanswers {

namespace {

namespace fs = std::filesystem;

constexpr const char* heading = "velmora fontconfig answers 2";
// The environment that chooses fontconfig's configuration itself.
constexpr const char* environmentnames[] = {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT"};

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// A file's or folder's modification time and size, "missing" when absent.
std::string stampof(const std::string& path) {
    struct stat s{};
    if (::stat(path.c_str(), &s) != 0) return "missing";
    return std::to_string(s.st_mtim.tv_sec) + "." + std::to_string(s.st_mtim.tv_nsec) + " " +
           std::to_string(s.st_size);
}

bool plain(const std::string& s) { return s.find_first_of("\t\n\r") == std::string::npos; }

// The places of the user's own configuration and fonts that fontconfig
// reads, named by their role ("config/fontconfig" is the fontconfig folder
// of $XDG_CONFIG_HOME, else of ~/.config); their stamps are kept by role,
// also while they do not exist, so that runs whose home or XDG folders
// differ share the answers while those places are alike (missing, most
// often), and a place that appears makes fontconfig be asked again.
constexpr const char* userplaces[] = {"config/fontconfig",         "config/fontconfig/fonts.conf",
                                      "config/fontconfig/conf.d",  "data/fonts",
                                      "home/.fonts.conf",          "home/.fonts.conf.d",
                                      "home/.fonts"};

// The place of a role in the present environment; empty when it has none.
std::string placeof(const std::string& role) {
    const std::string home = environment("HOME");
    auto base = [&](const char* variable, const char* fallback) {
        const std::string set = environment(variable);
        if (!set.empty()) return fs::path(set);
        return home.empty() ? fs::path() : fs::path(home) / fallback;
    };
    const std::size_t slash = role.find('/');
    const std::string kind = role.substr(0, slash), rest = role.substr(slash + 1);
    fs::path root = kind == "config" ? base("XDG_CONFIG_HOME", ".config")
                    : kind == "data" ? base("XDG_DATA_HOME", ".local/share")
                                     : home.empty() ? fs::path() : fs::path(home);
    return root.empty() ? std::string() : (root / rest).string();
}

std::string userstamp(const std::string& role) {
    const std::string place = placeof(role);
    return place.empty() ? "none" : stampof(place);
}

struct Answers {
    bool loaded = false;  // the file was read (valid or not)
    bool valid = false;   // its stamps hold
    std::map<std::string, std::string> stamps;
    std::map<std::string, std::string> userstamps;  // by role
    std::optional<std::vector<std::string>> families;
    std::map<std::tuple<std::string, bool, bool>, std::string> matches;
};

std::optional<fs::path> chosenfile;
Answers answers;

// The version of fontconfig the player was built with: reading the answers
// must not load the library (a newer one comes with newer configuration
// files, whose stamps change).
std::string versionline() { return std::string(heading) + " " + std::to_string(FC_VERSION); }

// The answers of each kind of player and each configuration fontconfig may
// be given have a file of their own (named by a digest of the version line
// and the variables that choose the configuration), so that players of
// another version, or runs with another configuration, never overwrite the
// answers of this one; runs that differ only in their home or XDG folders
// share one.
fs::path answersfile() {
    if (chosenfile) return *chosenfile;
    const std::string cache = environment("XDG_CACHE_HOME"), home = environment("HOME");
    fs::path folder = !cache.empty() ? fs::path(cache) : !home.empty() ? fs::path(home) / ".cache" : fs::path();
    if (folder.empty()) return {};
    std::uint64_t digest = 0xcbf29ce484222325ull;
    auto mix = [&](const std::string& text) {
        for (unsigned char c : text + '\n') digest = (digest ^ c) * 0x100000001b3ull;
    };
    mix(versionline());
    for (const char* name : environmentnames) mix(environment(name));
    char name[48];
    std::snprintf(name, sizeof name, "fontconfig-answers-%016llx", static_cast<unsigned long long>(digest));
    return folder / "velmora" / name;
}

// Reads the file once; its answers count only while its stamps hold.
void load() {
    if (answers.loaded) return;
    answers = Answers{};
    answers.loaded = true;
    const fs::path file = answersfile();
    if (file.empty()) return;
    std::ifstream in(file);
    std::string line;
    if (!std::getline(in, line) || line != versionline()) return;
    bool holds = true;
    while (std::getline(in, line)) {
        // Tab-separated fields; an empty last field (an unset variable) counts.
        std::vector<std::string> fields;
        for (std::size_t at = 0;;) {
            const std::size_t tab = line.find('\t', at);
            fields.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
            if (tab == std::string::npos) break;
            at = tab + 1;
        }
        const std::string& kind = fields[0];
        if (kind == "env" && fields.size() == 3) {
            holds = holds && environment(fields[1].c_str()) == fields[2];
        } else if (kind == "stamp" && fields.size() == 3) {
            answers.stamps[fields[1]] = fields[2];
            holds = holds && stampof(fields[1]) == fields[2];
        } else if (kind == "user" && fields.size() == 3) {
            answers.userstamps[fields[1]] = fields[2];
            holds = holds && userstamp(fields[1]) == fields[2];
        } else if (kind == "family" && fields.size() == 2) {
            if (!answers.families) answers.families.emplace();
            answers.families->push_back(fields[1]);
        } else if (kind == "nofamilies") {
            answers.families.emplace();
        } else if (kind == "match" && fields.size() == 5) {
            answers.matches[{fields[1], fields[2] == "1", fields[3] == "1"}] = fields[4];
        }
        if (!holds) break;
    }
    // Every place of the user must have been stamped.
    for (const char* role : userplaces) holds = holds && answers.userstamps.count(role);
    answers.valid = holds && !answers.stamps.empty();
    if (!answers.valid) answers = Answers{true, false, {}, {}, {}, {}};
}

// Stamps of what fontconfig read for its present configuration (it has
// started: the caller just asked it).
void takestamps() {
    answers.stamps.clear();
    auto add = [](const std::string& path) {
        if (!path.empty() && plain(path)) answers.stamps[path] = stampof(path);
    };
    FcConfig* config = FcConfigGetCurrent();
    if (FcStrList* files = FcConfigGetConfigFiles(config)) {
        while (FcChar8* f = FcStrListNext(files)) {
            const std::string path = reinterpret_cast<const char*>(f);
            add(path);
            add(fs::path(path).parent_path().string());
        }
        FcStrListDone(files);
    }
    if (FcStrList* dirs = FcConfigGetFontDirs(config)) {
        while (FcChar8* d = FcStrListNext(dirs)) add(reinterpret_cast<const char*>(d));
        FcStrListDone(dirs);
    }
    answers.userstamps.clear();
    for (const char* role : userplaces) answers.userstamps[role] = userstamp(role);
    for (const char* name : {"FONTCONFIG_FILE", "FONTCONFIG_PATH"}) add(environment(name));
    answers.valid = true;
}

// Writes the answers (to a new file renamed over the old one). A failure
// only means fontconfig is asked again next time.
void save() {
    const fs::path file = answersfile();
    if (file.empty()) return;
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    const fs::path temporary = file.string() + "." + std::to_string(getpid());
    {
        std::ofstream out(temporary);
        out << versionline() << '\n';
        for (const char* name : environmentnames)
            if (plain(environment(name))) out << "env\t" << name << '\t' << environment(name) << '\n';
        for (const auto& [path, stamp] : answers.stamps) out << "stamp\t" << path << '\t' << stamp << '\n';
        for (const auto& [role, stamp] : answers.userstamps) out << "user\t" << role << '\t' << stamp << '\n';
        if (answers.families) {
            if (answers.families->empty()) out << "nofamilies\n";
            for (const std::string& f : *answers.families)
                if (plain(f)) out << "family\t" << f << '\n';
        }
        for (const auto& [key, path] : answers.matches)
            out << "match\t" << std::get<0>(key) << '\t' << std::get<1>(key) << '\t' << std::get<2>(key) << '\t' << path
                << '\n';
        if (!out) {
            fs::remove(temporary, ec);
            return;
        }
    }
    fs::rename(temporary, file, ec);
    if (ec) fs::remove(temporary, ec);
}

// Answers learned while the kept ones do not hold start a new set.
void beginnewset() {
    if (answers.valid) return;
    answers.families.reset();
    answers.matches.clear();
}

} // namespace

std::vector<std::string> families(const std::function<std::vector<std::string>()>& ask) {
    load();
    if (answers.valid && answers.families) return *answers.families;
    std::vector<std::string> fresh = ask();
    beginnewset();
    takestamps();
    answers.families = fresh;
    save();
    return fresh;
}

std::string match(const std::string& family, bool bold, bool italic, const std::function<std::string()>& ask) {
    load();
    const auto key = std::make_tuple(family, bold, italic);
    if (answers.valid) {
        auto it = answers.matches.find(key);
        if (it != answers.matches.end()) return it->second;
    }
    std::string fresh = ask();
    beginnewset();
    takestamps();
    if (plain(family) && plain(fresh)) answers.matches[key] = fresh;
    save();
    return fresh;
}

void setfile(const std::filesystem::path& file) {
    chosenfile = file;
    answers = Answers{};
}

void usecachefolder() {
    chosenfile.reset();
    answers = Answers{};
}

} // namespace fontanswers
