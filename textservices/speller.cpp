/*
 * Splits text into words and checks them against Hunspell dictionaries, the words ignored in a
 * document and the words the user has learned. Text arrives as UTF-16 and is recoded to each
 * dictionary's own encoding before Hunspell sees it; suggestions take the way back. Dictionaries,
 * open documents, the current language and the learned words live in one process-wide state,
 * filled on demand. Learned words and settings are also files, compared with their last known
 * identity before use and replaced whole when written. Language names are matched to installed
 * dictionaries before they become the current language.
 */
#include "textservices/speller.h"

#include "platform/cfobject.h"
#include "platform/privateplace.h"

#include <hunspell/hunspell.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unistd.h>

namespace velspell {

namespace fs = std::filesystem;

namespace {

struct dictionary {
    Hunhandle* handle = nullptr;
    // Hunspell takes and gives bytes in this encoding, so each word passes through todictionary or
    // fromdictionary.
    std::string encoding;
    std::vector<std::u16string> words; // read from the .dic file on the first completion
    bool wordsread = false;
    ~dictionary() {
        if (handle) Hunspell_destroy(handle);
    }
};

// Both members hold the same words: the set answers lookups and drops duplicates, the vector keeps
// the order in which they were added. ignore keeps the two in step.
struct document {
    std::vector<std::u16string> order;
    std::set<std::u16string> words;
};

struct learnedstate {
    std::set<std::u16string> words;
    bool known = false;
    // Has a meaning only while known is true; unchanged compares the file with it.
    struct stat seen {};
};

struct state {
    // A null entry records a language whose dictionary could not be loaded.
    std::map<std::string, std::unique_ptr<dictionary>> dictionaries;
    std::string language;
    std::map<std::int32_t, document> documents;
    std::int32_t lasttag = 0;
    learnedstate learned;
};

state& st() {
    static state s;
    return s;
}

// The map keeps ownership and its entries are never erased, so the pointer stays good while the
// state lives. Null means that there is no usable dictionary.
dictionary* dictionaryfor(const std::string& language) {
    if (language.empty()) return nullptr;
    auto& dicts = st().dictionaries;
    auto found = dicts.find(language);
    if (found != dicts.end()) return found->second.get();
    fs::path base = dictionaryfolder() / language;
    std::string aff = base.string() + ".aff", dic = base.string() + ".dic";
    std::unique_ptr<dictionary> d;
    std::error_code ec;
    if (fs::is_regular_file(aff, ec) && fs::is_regular_file(dic, ec)) {
        d = std::make_unique<dictionary>();
        d->handle = Hunspell_create(aff.c_str(), dic.c_str());
        if (d->handle) {
            const char* e = Hunspell_get_dic_encoding(d->handle);
            // When no encoding is reported, the bytes are taken as ISO8859-1.
            d->encoding = e && *e ? e : "ISO8859-1";
        } else {
            d.reset();
        }
    }
    // Failures are stored as well, so the files of a missing dictionary are looked for only once
    // in a process.
    return (dicts[language] = std::move(d)).get();
}

// Cuts the encoding and modifier off a locale name: "de_DE.UTF-8" gives "de_DE". "C.UTF-8" is cut
// to "C" and, like POSIX, names no language.
std::string localelanguage(const char* value) {
    if (!value) return {};
    std::string s = value;
    s = s.substr(0, s.find_first_of(".@"));
    if (s.empty() || s == "C" || s == "POSIX") return {};
    return s;
}

bool hasdigit(const std::u16string& word) {
    return std::any_of(word.begin(), word.end(), [](char16_t c) { return u_isdigit(c); });
}

// Whether the file is the one seen last (same identity, size and time). An
// empty folder standing in its place is removed first, so that the file can
// be written there again.
bool unchanged(const fs::path& file, bool known, const struct stat& seen, struct stat* now, bool* exists) {
    *exists = ::stat(file.c_str(), now) == 0;
    if (*exists && S_ISDIR(now->st_mode) && ClearPrivateFilePlace(file)) *exists = ::stat(file.c_str(), now) == 0;
    // A file replaced by rename has another inode, which shows the change even when size and time
    // agree. A file that does not exist never counts as unchanged.
    return known && *exists && now->st_ino == seen.st_ino && now->st_size == seen.st_size &&
           now->st_mtim.tv_sec == seen.st_mtim.tv_sec && now->st_mtim.tv_nsec == seen.st_mtim.tv_nsec;
}

// Called before each use of the learned words, so that changes made by another program are seen;
// when nothing changed it costs one stat.
void readlearned() {
    learnedstate& l = st().learned;
    struct stat now {};
    bool exists = false;
    if (unchanged(learnedfile(), l.known, l.seen, &now, &exists)) return;
    l.words.clear();
    l.known = exists;
    // This was taken before the reading, so a file replaced in between differs from it and is read
    // again next time.
    l.seen = now;
    if (!exists) return;
    std::ifstream in(learnedfile());
    std::string line;
    while (std::getline(in, line)) {
        // Lines that end in CR LF give the same word as lines that end in LF.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) l.words.insert(fromutf8(line));
    }
}

// Writes the text beside the file and renames it over the file, so a reader
// never meets half a file. False when that cannot be done.
bool writewhole(const fs::path& file, const std::string& all) {
    std::error_code ec;
    // An error here is not looked at, because mkstemp then fails in the missing folder.
    fs::create_directories(file.parent_path(), ec);
    // The temporary file stands in the same folder because rename cannot cross file systems.
    std::string temp = file.string() + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) return false;
    bool ok = true;
    // write may take only part of the data, so the loop goes on from what is done; an interrupted
    // call is simply repeated.
    for (std::size_t done = 0; ok && done < all.size();) {
        ssize_t n = ::write(fd, all.data() + done, all.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += std::size_t(n);
    }
    // close stands first so that the descriptor is released even after a failed write.
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temp.c_str(), file.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

void writelearned() {
    std::string all;
    for (const auto& w : st().learned.words) all += toutf8(w) + "\n";
    if (writewhole(learnedfile(), all))
        st().learned.known = false; // read it again next time, taking its new identity
}

std::optional<std::string> todictionary(const dictionary& d, const std::u16string& word);

// The number of the words that the language's dictionary knows.
std::size_t known(const std::string& language, const std::vector<std::u16string>& words) {
    dictionary* d = dictionaryfor(language);
    if (!d) return 0;
    std::size_t n = 0;
    for (const std::u16string& w : words)
        if (auto bytes = todictionary(*d, w); bytes && Hunspell_spell(d->handle, bytes->c_str()) != 0) ++n;
    return n;
}

struct settingsstate {
    bool known = false;
    struct stat seen {};
    bool identify = false;
};

settingsstate& settings() {
    static settingsstate s;
    return s;
}

// The spelling settings of the user beside the learned words, one
// "name=value" a line; read again whenever the file changes.
fs::path settingsfile() { return learnedfile().parent_path() / "spelling-settings"; }

void readsettings() {
    settingsstate& s = settings();
    struct stat now {};
    bool exists = false;
    if (unchanged(settingsfile(), s.known, s.seen, &now, &exists)) return;
    // Starts again from the defaults, so a file that is gone or lacks the line means that
    // identification is off.
    s = settingsstate{};
    s.known = exists;
    s.seen = now;
    std::ifstream in(settingsfile());
    for (std::string line; std::getline(in, line);)
        if (line == "identifyLanguageAutomatically=true") s.identify = true;
}

// Gives nothing when the word cannot be converted, for instance a Cyrillic word for an ISO8859-1
// dictionary.
std::optional<std::string> todictionary(const dictionary& d, const std::u16string& word) {
    return recode(toutf8(word), "UTF-8", d.encoding.c_str());
}

std::u16string fromdictionary(const dictionary& d, const std::string& bytes) {
    auto utf8 = recode(bytes, d.encoding.c_str(), "UTF-8");
    return utf8 ? fromutf8(*utf8) : std::u16string();
}

} // namespace

// Converts the whole text or gives nothing; a partial result is never returned. Equal names skip
// iconv, so such text comes back unexamined.
std::optional<std::string> recode(const std::string& text, const char* from, const char* to) {
    if (!std::strcmp(from, to)) return text;
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1)) return std::nullopt;
    // Four bytes for each input byte, the longest UTF-8 character, and a few to spare. "é" in
    // UTF-8 gets 16 bytes; as ISO8859-1 it uses one, outleft is 15, and the resize below leaves 1.
    std::string out(text.size() * 4 + 8, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inleft = text.size();
    char* o = out.data();
    std::size_t outleft = out.size();
    std::size_t r = iconv(cd, &in, &inleft, &o, &outleft);
    iconv_close(cd);
    if (r == std::size_t(-1)) return std::nullopt;
    out.resize(out.size() - outleft);
    return out;
}

// The pointer leads into the string object itself, so it must not be used after the object is
// gone. Null stands for a null reference as well as for an object of another kind.
const std::u16string* textof(CFStringRef string) {
    if (!string) return nullptr;
    const CFObjectBase* b = cfbase(string);
    if (b->kind != CFObjectBase::string) return nullptr;
    return &static_cast<const CFStringObject*>(b)->text;
}

CFStringRef newstring(std::u16string text) {
    auto* s = new CFStringObject;
    s->text = std::move(text);
    return s;
}

CFArrayRef newarray(const std::vector<std::u16string>& texts) {
    auto* a = new CFArrayObject;
    a->values.reserve(texts.size());
    // The array takes over each new string; nothing else refers to it.
    for (const auto& t : texts) a->values.push_back(newstring(t));
    return a;
}

std::vector<std::u16string> stringsof(CFArrayRef array) {
    std::vector<std::u16string> out;
    if (!array || cfbase(array)->kind != CFObjectBase::array) return out;
    for (const CFObjectBase* v : static_cast<const CFArrayObject*>(cfbase(array))->values)
        if (const std::u16string* t = textof(static_cast<CFStringRef>(static_cast<CFTypeRef>(v))))
            out.push_back(*t);
    return out;
}

std::string toutf8(const std::u16string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        UChar32 c;
        U16_NEXT(text.data(), i, text.size(), c);
        // U16_NEXT joins proper pairs, so a surrogate that is left has no partner. UTF-8 cannot
        // hold it, and U+FFFD takes its place.
        if (U_IS_SURROGATE(c)) c = 0xFFFD;
        appendutf8(out, char32_t(c));
    }
    return out;
}

// The first byte tells the length and each later byte carries six bits: U+20AC becomes E2 82 AC.
// The caller must have replaced surrogates already, as toutf8 does.
void appendutf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

std::u16string fromutf8(const std::string& text) {
    std::u16string out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        unsigned char b = p[i];
        char32_t c = 0xFFFD;
        // The leading bits give the length; 0 marks a byte that cannot begin a character.
        std::size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > n) {
            ++i;
        } else {
            c = len == 1 ? b : len == 2 ? b & 0x1F : len == 3 ? b & 0x0F : b & 0x07;
            bool ok = true;
            for (std::size_t k = 1; k < len; ++k) {
                if ((p[i + k] & 0xC0) != 0x80) ok = false;
                c = (c << 6) | (p[i + k] & 0x3F);
            }
            if (!ok || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
            // After a broken sequence only its first byte is skipped, so a good character behind
            // it is kept: C3 41 gives U+FFFD and then "A".
            i += ok ? len : 1;
        }
        if (c < 0x10000) {
            out.push_back(char16_t(c));
        } else {
            // U+1F600 less 0x10000 is 0xF600, whose upper bits give D83D and whose lower ten give
            // DE00.
            out.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
        }
    }
    return out;
}

fs::path dictionaryfolder() {
    const char* env = std::getenv("VELMORA_DICTIONARY_DIR");
    return env && *env ? fs::path(env) : fs::path("/usr/share/hunspell");
}

std::vector<std::string> availablelanguages() {
    std::vector<std::string> out;
    std::error_code ec;
    // A folder that cannot be opened sets ec, and the list stays empty.
    for (fs::directory_iterator it(dictionaryfolder(), ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (p.extension() != ".dic") continue;
        fs::path aff = p;
        aff.replace_extension(".aff");
        std::error_code ec2;
        if (fs::is_regular_file(p, ec2) && fs::is_regular_file(aff, ec2)) out.push_back(p.stem().string());
    }
    // Directory order is not defined; sorting makes the first match in resolvelanguage and the
    // last resort in currentlanguage repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

// Turns a code into the name of an installed dictionary, or into an empty string. "en-GB" becomes
// "en_GB"; "de" without a dictionary of its own takes the first "de_..." in sorted order.
std::string resolvelanguage(const std::string& code) {
    // The name becomes part of a file path in dictionaryfor, so a slash must not get through.
    if (code.empty() || code.find('/') != std::string::npos) return {};
    std::string name = code;
    std::replace(name.begin(), name.end(), '-', '_');
    std::vector<std::string> all = availablelanguages();
    if (std::find(all.begin(), all.end(), name) != all.end()) return name;
    for (const auto& l : all)
        if (l.size() > name.size() && l.compare(0, name.size(), name) == 0 && l[name.size()] == '_') return l;
    return {};
}

// The choice is made once and then kept, unless setlanguage changes it. A variable that names a
// language without a dictionary passes the turn to the next one. While nothing is installed the
// result is empty, and the next call searches again.
std::string currentlanguage() {
    state& s = st();
    if (s.language.empty()) {
        for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            std::string l = resolvelanguage(localelanguage(std::getenv(var)));
            if (!l.empty()) {
                s.language = l;
                break;
            }
        }
        if (s.language.empty()) s.language = resolvelanguage("en_US");
        if (s.language.empty()) {
            std::vector<std::string> all = availablelanguages();
            if (!all.empty()) s.language = all.front();
        }
    }
    return s.language;
}

bool setlanguage(const std::string& code) {
    std::string l = resolvelanguage(code);
    if (l.empty()) return false;
    st().language = l;
    return true;
}

std::string languagearg(CFStringRef language) {
    const std::u16string* t = textof(language);
    if (!t || t->empty()) return currentlanguage();
    std::string l = resolvelanguage(toutf8(*t));
    // A language that is not installed falls back to the current one instead of failing.
    return l.empty() ? currentlanguage() : l;
}

bool autoidentify() {
    readsettings();
    return settings().identify;
}

void setautoidentify(bool on) {
    // Asking autoidentify first compares with the file as it is now and saves a needless write.
    if (autoidentify() == on) return;
    if (writewhole(settingsfile(), std::string("identifyLanguageAutomatically=") + (on ? "true" : "false") + "\n"))
        settings().known = false;
}

std::string identify(const std::u16string& text) {
    // The first words tell the language well enough; digits tell nothing.
    constexpr std::size_t enough = 200;
    std::vector<std::u16string> sample;
    for (const wordspan& w : words(text)) {
        std::u16string word = text.substr(w.start, w.length);
        if (!hasdigit(word)) sample.push_back(std::move(word));
        if (sample.size() == enough) break;
    }
    std::string best = currentlanguage();
    if (sample.empty()) return best;
    std::size_t most = best.empty() ? 0 : known(best, sample);
    for (const std::string& language : availablelanguages()) {
        if (language == best) continue;
        const std::size_t n = known(language, sample);
        // Only a strictly higher count wins, so a tie stays with the current language. If it knows
        // 3 of 5 words and another knows 5, the other is taken. The loop may load every installed
        // dictionary, and all of them stay loaded.
        if (n > most) {
            most = n;
            best = language;
        }
    }
    return best;
}

std::string languagefor(CFStringRef language, const std::u16string& text) {
    const std::u16string* t = textof(language);
    // A language given by the caller rules out identification, even when languagearg then falls
    // back to the current one.
    if (t && !t->empty()) return languagearg(language);
    return autoidentify() ? identify(text) : currentlanguage();
}

std::vector<std::string> preferredlanguages() {
    std::vector<std::string> out;
    auto add = [&](const std::string& code) {
        std::string l = resolvelanguage(code);
        // Compared after resolving, so "de" and "de_DE" appear once when both lead to the same
        // dictionary.
        if (!l.empty() && std::find(out.begin(), out.end(), l) == out.end()) out.push_back(l);
    };
    if (const char* list = std::getenv("LANGUAGE")) {
        std::string s = list;
        // For "de:en_US" the pieces begin at 0 and 3; from then becomes 9, past the size of 8, and
        // the loop ends. Empty pieces resolve to nothing and are dropped.
        for (std::size_t from = 0; from <= s.size();) {
            std::size_t colon = s.find(':', from);
            if (colon == std::string::npos) colon = s.size();
            add(localelanguage(s.substr(from, colon - from).c_str()));
            from = colon + 1;
        }
    }
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) add(localelanguage(std::getenv(var)));
    if (out.empty() && !currentlanguage().empty()) out.push_back(currentlanguage());
    return out;
}

// Spans count UTF-16 units. In "don't 'stop'" the inner apostrophe has a letter on both sides and
// stays, while the quotes do not: the result is {0, 5} and {7, 4}.
std::vector<wordspan> words(const std::u16string& text) {
    std::vector<wordspan> out;
    auto letterat = [&](std::size_t i, std::size_t* next) {
        UChar32 c;
        std::size_t j = i;
        U16_NEXT(text.data(), j, text.size(), c);
        *next = j;
        // Combining marks count as part of a word, so an accent stored as its own character does
        // not split it.
        return u_isalnum(c) || u_hasBinaryProperty(c, UCHAR_ALPHABETIC) || u_getCombiningClass(c) != 0;
    };
    std::size_t i = 0, n = text.size();
    while (i < n) {
        std::size_t next;
        if (!letterat(i, &next)) {
            i = next;
            continue;
        }
        std::size_t start = i;
        i = next;
        while (i < n) {
            if (letterat(i, &next)) {
                i = next;
                continue;
            }
            char16_t c = text[i];
            std::size_t after;
            if ((c == u'\'' || c == u'\u2019') && i + 1 < n && letterat(i + 1, &after)) {
                i = after;
                continue;
            }
            break;
        }
        out.push_back({start, i - start});
    }
    return out;
}

std::int32_t newdocument() {
    state& s = st();
    if (++s.lasttag <= 0) s.lasttag = 1;
    // The empty entry is what makes the tag an open document for isdocument and ignore.
    s.documents[s.lasttag];
    return s.lasttag;
}

void closedocument(std::int32_t tag) {
    st().documents.erase(tag);
}

bool isdocument(std::int32_t tag) {
    return st().documents.count(tag) != 0;
}

void ignore(std::int32_t tag, const std::u16string& word) {
    auto found = st().documents.find(tag);
    if (found == st().documents.end() || word.empty()) return;
    // Only a word that is new to the set goes into the order, so the list has no duplicates.
    if (found->second.words.insert(word).second) found->second.order.push_back(word);
}

void setignored(std::int32_t tag, const std::vector<std::u16string>& words) {
    auto found = st().documents.find(tag);
    if (found == st().documents.end()) return;
    found->second = document();
    // Going through ignore drops empty and repeated words.
    for (const auto& w : words) ignore(tag, w);
}

std::vector<std::u16string> ignored(std::int32_t tag) {
    auto found = st().documents.find(tag);
    return found == st().documents.end() ? std::vector<std::u16string>() : found->second.order;
}

fs::path learnedfile() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    fs::path folder;
    // A relative path here is passed over in favour of the home folder, as it would depend on the
    // working directory.
    if (config && *config == '/') {
        folder = config;
    } else {
        const char* home = std::getenv("HOME");
        folder = fs::path(home && *home ? home : "/") / ".config";
    }
    return folder / "velmora" / "learned-words";
}

bool haslearned(const std::u16string& word) {
    readlearned();
    return st().learned.words.count(word) != 0;
}

void learn(const std::u16string& word) {
    // The file holds one word a line, so a word with a line break would come back as two.
    if (word.empty() || word.find_first_of(u"\r\n") != std::u16string::npos) return;
    // Read first, since writelearned replaces the whole file and would otherwise drop words that
    // another program has added.
    readlearned();
    if (st().learned.words.insert(word).second) writelearned();
}

void unlearn(const std::u16string& word) {
    readlearned();
    if (st().learned.words.erase(word)) writelearned();
}

// Words that cannot be judged pass: those with a digit, those without a dictionary, and those the
// dictionary's encoding cannot hold. The ignored and learned words are asked before Hunspell and
// match only in the exact spelling, case included.
bool correct(const std::string& language, const std::u16string& word, std::int32_t tag) {
    if (word.empty() || hasdigit(word)) return true;
    auto doc = st().documents.find(tag);
    if (doc != st().documents.end() && doc->second.words.count(word)) return true;
    if (haslearned(word)) return true;
    dictionary* d = dictionaryfor(language);
    if (!d) return true; // with no dictionary nothing is known to be wrong
    auto bytes = todictionary(*d, word);
    return !bytes || Hunspell_spell(d->handle, bytes->c_str()) != 0;
}

std::vector<std::u16string> guesses(const std::string& language, const std::u16string& word) {
    std::vector<std::u16string> out;
    dictionary* d = dictionaryfor(language);
    if (!d || word.empty()) return out;
    auto bytes = todictionary(*d, word);
    if (!bytes) return out;
    char** list = nullptr;
    int n = Hunspell_suggest(d->handle, &list, bytes->c_str());
    for (int i = 0; i < n; ++i) out.push_back(fromdictionary(*d, list[i]));
    // The list belongs to Hunspell and is given back to it, after its words have been copied out.
    if (list) Hunspell_free_list(d->handle, &list, n);
    return out;
}

std::vector<std::u16string> completions(const std::string& language, const std::u16string& prefix) {
    std::set<std::u16string> found;
    if (prefix.empty()) return {};
    if (dictionary* d = dictionaryfor(language)) {
        if (!d->wordsread) {
            // Set before the reading, so a file that cannot be opened is not tried at each
            // completion.
            d->wordsread = true;
            std::ifstream in(dictionaryfolder() / (language + ".dic"));
            std::string line;
            bool first = true;
            while (std::getline(in, line)) {
                if (first) { // the word count
                    first = false;
                    continue;
                }
                // What follows the slash are affix flags: "walk/DGS" gives "walk". Forms that
                // exist only through affixes are therefore not offered.
                std::size_t end = line.find_first_of("/\t \r");
                std::string w = line.substr(0, end);
                if (!w.empty()) d->words.push_back(fromdictionary(*d, w));
            }
            std::sort(d->words.begin(), d->words.end());
            d->words.erase(std::unique(d->words.begin(), d->words.end()), d->words.end());
        }
        // In sorted order the words with the prefix lie together. For "car" among cab, car, card,
        // care, cat the loop begins at car and stops at cat; car itself is taken out below.
        for (auto it = std::lower_bound(d->words.begin(), d->words.end(), prefix);
             it != d->words.end() && it->compare(0, prefix.size(), prefix) == 0; ++it)
            found.insert(*it);
    }
    readlearned();
    for (const auto& w : st().learned.words)
        if (w.size() >= prefix.size() && w.compare(0, prefix.size(), prefix) == 0) found.insert(w);
    found.erase(prefix);
    return {found.begin(), found.end()};
}

wordspan firstmisspelled(const std::u16string& text, std::size_t start, const std::string& language,
                         bool wrap, std::int32_t tag, std::int32_t* count) {
    std::vector<wordspan> all = words(text);
    std::int32_t looked = 0;
    wordspan result{0, 0};
    auto scan = [&](bool after) {
        for (const wordspan& w : all) {
            // The first pass takes words that begin at or after start, the second those before it.
            // A word that start falls inside belongs to the second.
            if ((w.start >= start) != after) continue;
            ++looked;
            if (!correct(language, text.substr(w.start, w.length), tag)) {
                result = w;
                return true;
            }
        }
        return false;
    };
    if (!scan(true) && wrap) scan(false);
    // Counts the words looked at, the misspelled one included: in "a bb zz" from 2 with zz wrong
    // it is 2, and the result is {5, 2}. When nothing is wrong the result is {0, 0}.
    if (count) *count = looked;
    return result;
}

} // namespace velspell
