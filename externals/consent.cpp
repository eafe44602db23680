// Consent records: the key, the keyed digest, asking.
#include "externals/consent.h"

#include "files/dialogs.h"
#include "foundation/sha256.h"
#include "platform/atomicfile.h"
#include "platform/cfprefs.h"
#include "state/mainglobals.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/random.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

constexpr std::size_t keysize = 32;
constexpr const char* allowword = "allow ";
constexpr const char* refuseword = "refuse ";

// The key as its file holds it, when the file is the user's own, readable by
// the user alone, and exactly a key long.
std::optional<std::vector<UInt8>> readkey(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct stat st;
    std::optional<std::vector<UInt8>> key;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0 &&
        st.st_size == off_t(keysize)) {
        std::vector<UInt8> bytes(keysize);
        std::size_t done = 0;
        while (done < keysize) {
            const ssize_t n = ::pread(fd, bytes.data() + done, keysize - done, off_t(done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += std::size_t(n);
        }
        if (done == keysize) key = std::move(bytes);
    }
    ::close(fd);
    return key;
}

// A new key in a file of its own, linked into place only when no key is
// there yet (another player may make one at the same time: then its key is
// the one).
void makekey(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!std::filesystem::is_directory(folder, ec)) {
        std::filesystem::create_directories(folder, ec);
        if (ec) return;
        ::chmod(folder.c_str(), 0700);
    }
    UInt8 bytes[keysize];
    std::size_t got = 0;
    while (got < keysize) {
        const ssize_t n = ::getrandom(bytes + got, keysize - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        got += std::size_t(n);
    }
    std::string temp = (folder / ".externals-key.XXXXXX").string();
    const int fd = ::mkstemp(temp.data());  // mode 0600
    if (fd < 0) return;
    std::size_t done = 0;
    while (done < keysize) {
        const ssize_t n = ::write(fd, bytes + done, keysize - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += std::size_t(n);
    }
    const bool written = done == keysize && ::fsync(fd) == 0;
    ::close(fd);
    if (written) (void)::link(temp.c_str(), path.c_str());
    ::unlink(temp.c_str());
}

std::string recordof(const std::vector<UInt8>& key, const consentsubject& subject, bool granted) {
    consentfacts signed_;
    signed_.add(granted ? std::string("allow") : std::string("refuse")).add(subject.facts);
    const std::vector<UInt8> message = signed_.take();
    return (granted ? allowword : refuseword) + digesthex(hmacsha256(key, message));
}

// Whether two records are the same, compared in a time that does not depend
// on where they differ.
bool samerecord(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned char differ = 0;
    for (std::size_t i = 0; i < a.size(); ++i) differ |= static_cast<unsigned char>(a[i] ^ b[i]);
    return differ == 0;
}

} // namespace

consentfacts& consentfacts::add(std::span<const UInt8> bytes) {
    const UInt32 n = UInt32(bytes.size());
    const UInt8 length[4] = {UInt8(n >> 24), UInt8(n >> 16), UInt8(n >> 8), UInt8(n)};
    bytes_.insert(bytes_.end(), length, length + 4);
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

consentfacts& consentfacts::add(const std::string& text) {
    return add(std::span<const UInt8>(reinterpret_cast<const UInt8*>(text.data()), text.size()));
}

consentfacts& consentfacts::add(OSType code) {
    const UInt8 b[4] = {UInt8(code >> 24), UInt8(code >> 16), UInt8(code >> 8), UInt8(code)};
    return add(std::span<const UInt8>(b, 4));
}

std::string consentkeypath() { return (prefs::folder() / "externals-key").string(); }

std::optional<std::vector<UInt8>> consentkey() {
    const std::string path = consentkeypath();
    if (auto key = readkey(path)) return key;
    // Something there that is not a key of the user's alone is left as it
    // is, but for an empty folder, which only stands in the key's way.
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && (!S_ISDIR(st.st_mode) || !ClearPrivateFilePlace(path)))
        return std::nullopt;
    makekey(path);
    return readkey(path);
}

std::optional<bool> keptconsent(const consentsubject& subject) {
    const auto v = prefs::get(kVelmoraPreferencesDomain, subject.key);
    if (!v || v->kind != prefs::Value::string) return std::nullopt;
    const auto key = consentkey();
    if (!key) return std::nullopt;
    for (bool granted : {true, false})
        if (samerecord(v->bytes, recordof(*key, subject, granted))) return granted;
    return std::nullopt;
}

bool keepconsent(const consentsubject& subject, bool granted) {
    const auto key = consentkey();
    if (!key) return false;
    prefs::Value value;
    value.kind = prefs::Value::string;
    value.bytes = recordof(*key, subject, granted);
    prefs::set(kVelmoraPreferencesDomain, subject.key, value);
    return prefs::synchronize(kVelmoraPreferencesDomain);
}

bool askconsent(const consentsubject& subject) {
    Str255 prompt, run, refuse;
    prompt[0] = UInt8(std::min<std::size_t>(subject.question.size(), 255));
    std::memcpy(prompt + 1, subject.question.data(), prompt[0]);
    std::memcpy(run, "\x03Run", 4);
    std::memcpy(refuse, "\x0A" "Don't Run", 11);
    // The answer dialog answers the item hit, and its item 1, the default
    // button, holds the last title: "Don't Run", so that the return key (and
    // a run that cannot ask) runs nothing; "Run" is item 2. Item 2 is also
    // the one the cancel keys (Escape, command-period) hit, so the question
    // has no cancel item: a key that cancels never runs anything.
    const SInt16 withoutcancel = mainglobals.withoutcancel;
    mainglobals.withoutcancel = 1;
    const bool granted = xanswer(prompt, 2, run, refuse, nullptr) == 2;
    mainglobals.withoutcancel = withoutcancel;
    // Only "Run" is kept (without a key the user is asked again next time).
    // "Don't Run" holds for this run alone: it is also the answer of a run
    // that cannot ask, which must not refuse for the user in later runs.
    if (granted) (void)keepconsent(subject, true);
    return granted;
}
