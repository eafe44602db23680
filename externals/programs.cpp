// The remote program list: a program-linking host asked over TCP for the
// programs it runs. A 12-byte negotiation, then list requests and answers of
// 74-byte port information records, each frame byte-stuffed and ended by a 0.
// Every connect, read and write waits at most a few seconds, polling for the
// user's cancel, and leaves the event queue alone.
#include "externals/programs.h"

#include "externals/processes.h"
#include "foundation/cobs.h"
#include "foundation/eventqueue.h"
#include "platform/process.h"
#include "platform/memory.h"
#include "platform/textutils.h"

#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velremote {

namespace {

constexpr int defaultport = 3031;
constexpr int firstcount = 512;
// The request's count field holds 16 bits: the count stops doubling there.
constexpr int mostcount = 32768;
// An upper bound for the loop in listremote. Doubling from 512 reaches 32768 with the seventh
// request, so the limit on the count ends the loop first.
constexpr int requestcycles = 17;
// Sent first on a new connection; the host has to send back the same 12 bytes before a request is
// made.
constexpr UInt8 negotiation[12] = {'T', 'C', 'P', 'P', 0, 0, 0, 0, 0, 0, 0, 0};

struct parsedurl {
    std::string scheme, host, path;
    int port = defaultport;
};

// Splits the URL into its parts. On false, *error has the reason and *out may be partly filled, so
// it must not be used.
bool parse(const std::string& url, parsedurl* out, std::string* error) {
    const std::size_t colon = url.find("://");
    if (colon == std::string::npos || colon == 0) {
        *error = "Invalid CFURLRef";
        return false;
    }
    out->scheme = url.substr(0, colon);
    if (strcasecmp(out->scheme.c_str(), "eppc") != 0) {
        *error = "Bad scheme in URL - only eppc:// allowed";
        return false;
    }
    const std::size_t hoststart = colon + 3;
    std::size_t hostend = url.find('/', hoststart);
    if (hostend == std::string::npos) hostend = url.size();
    std::string authority = url.substr(hoststart, hostend - hoststart);
    out->path = url.substr(hostend);
    // Whatever stands before the last "@" is dropped and takes no part in the connection.
    if (const std::size_t at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
    if (const std::size_t p = authority.rfind(':'); p != std::string::npos) {
        const std::string digits = authority.substr(p + 1);
        authority = authority.substr(0, p);
        // A colon with nothing after it keeps the default port.
        if (!digits.empty()) {
            char* end = nullptr;
            const long port = std::strtol(digits.c_str(), &end, 10);
            // *end is not zero when something follows the digits, so "80x" is refused, as are 0
            // and 65536.
            if (*end || port <= 0 || port > 65535) {
                *error = "Invalid CFURLRef";
                return false;
            }
            out->port = int(port);
        }
    }
    if (authority.empty()) {
        *error = "Invalid CFURLRef";
        return false;
    }
    out->host = authority;
    return true;
}

// A connected stream that gives up after its time-out or a user's cancel.
class connection {
public:
    // The time-out is for each single wait, not for the whole exchange: a host that keeps sending
    // can take longer than this in all.
    connection(int seconds) : seconds_(seconds) {}
    ~connection() {
        if (fd_ >= 0) close(fd_);
    }
    // The destructor closes the descriptor, so a copy would close it a second time.
    connection(const connection&) = delete;
    connection& operator=(const connection&) = delete;

    bool open(const parsedurl& u) {
        addrinfo hints{}, *found = nullptr;
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        if (getaddrinfo(u.host.c_str(), std::to_string(u.port).c_str(), &hints, &found) != 0 || !found) return false;
        bool ok = false;
        // Tries the host's addresses in the resolver's order until one accepts.
        for (addrinfo* a = found; a && !ok; a = a->ai_next) {
            // The socket is non-blocking so that a slow connect returns at once and the waiting is
            // done in wait, where the user can cancel.
            fd_ = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
            if (fd_ < 0) continue;
            if (connect(fd_, a->ai_addr, a->ai_addrlen) == 0) {
                ok = true;
                break;
            }
            if (errno == EINPROGRESS && wait(POLLOUT)) {
                // A writable socket only means that the attempt is over; SO_ERROR tells whether it
                // succeeded.
                int err = 0;
                socklen_t len = sizeof err;
                ok = getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
            }
            if (!ok) {
                close(fd_);
                // Reset so that the destructor does not close the same number again, which by then
                // could belong to another file.
                fd_ = -1;
            }
        }
        freeaddrinfo(found);
        return ok;
    }

    bool writeall(const UInt8* p, std::size_t n) {
        while (n) {
            if (!wait(POLLOUT)) return false;
            // send may take only part of the data, and the loop goes on with the rest.
            // MSG_NOSIGNAL makes a closed peer an error here; without it SIGPIPE would end the
            // player by default.
            const ssize_t w = send(fd_, p, n, MSG_NOSIGNAL);
            if (w < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (w <= 0) return false;
            p += w;
            n -= std::size_t(w);
        }
        return true;
    }

    // One byte, or none when the peer closed, failed, kept silent too long
    // or the user cancelled.
    bool readbyte(UInt8* b) {
        // The socket is read in blocks and handed out byte by byte. Bytes that arrive after the
        // end of one answer stay in chunk_ for the next read.
        if (at_ == size_) {
            if (!wait(POLLIN)) return false;
            const ssize_t r = recv(fd_, chunk_, sizeof chunk_, 0);
            if (r <= 0) return false;
            at_ = 0;
            size_ = std::size_t(r);
        }
        *b = chunk_[at_++];
        return true;
    }

private:
    // Waits for the socket in slices of a tenth of a second, polling the cancel.
    bool wait(short events) {
        // The steady clock does not jump when the system time is changed, so the deadline holds.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds_);
        for (;;) {
            pollfd p{fd_, events, 0};
            const int r = poll(&p, 1, 100);
            // An error or hang-up also ends the wait with true; the send, recv or getsockopt that
            // follows then reports it.
            if (r > 0) return !(p.revents & POLLNVAL);
            if (r < 0 && errno != EINTR) return false;
            if (isabort(0)) return false;
            if (std::chrono::steady_clock::now() >= end) return false;
        }
    }

    int fd_ = -1;
    int seconds_;
    UInt8 chunk_[4096];
    std::size_t at_ = 0, size_ = 0;
};

// The URL of a program relative to the URL asked about.
std::string relativeurl(const std::string& base, const std::string& name) {
    // The last part of the path is replaced: with a path of "/a/b" and the name "c" the result
    // ends in "/a/c". A URL without a path gets a slash first. The base must contain "://", which
    // parse has already made sure of.
    const std::size_t hostend = base.find('/', base.find("://") + 3);
    if (hostend == std::string::npos) return base + "/" + name;
    return base.substr(0, base.rfind('/') + 1) + name;
}

} // namespace

// The buffer has exactly the room for the records asked for, 37888 bytes for 512 of them, and does
// not grow.
answerreader::answerreader(int count) : buffer_(std::size_t(count) * recordsize) {}

answerreader::status answerreader::feed(UInt8 byte) {
    // Decodes a single byte; state_ carries the decoder's position in the frame from one call to
    // the next. The decoder moves out forward, and its distance from start is what this byte
    // added. The order of the tests matters: the end of the frame is looked at before a byte that
    // was not taken counts as an overflow.
    const UInt8* in = &byte;
    UInt8* out = buffer_.data() + decoded_;
    UInt8* const start = out;
    const int end = COBSDecode_P(&in, in + 1, &out, buffer_.data() + buffer_.size(), &state_);
    if (!in) return failed;  // an invalid code byte
    decoded_ += std::size_t(out - start);
    if (end) return done;
    // The byte was not taken: the answer is larger than its buffer.
    if (in == &byte) return failed;
    return more;
}

std::vector<std::string> answerreader::names() const {
    std::vector<std::string> out;
    for (std::size_t r = 0; r < records(); ++r) {
        const UInt8* rec = buffer_.data() + r * recordsize;
        // Byte 4 is the name's length and its text starts at byte 5. The length comes from the
        // host, so it is capped at 32, which keeps the read inside the 74-byte record.
        const std::size_t n = std::min<std::size_t>(rec[4], 32);
        out.emplace_back(reinterpret_cast<const char*>(rec + 5), n);
    }
    return out;
}

std::vector<UInt8> listrequest(int count) {
    std::vector<UInt8> r(114, 0);
    std::memcpy(r.data(), "LPRT", 4);
    // The count is sent with its high byte first: 512 becomes 2 and 0, 32768 becomes 128 and 0.
    r[6] = UInt8(count >> 8);
    r[7] = UInt8(count);
    r[10] = 1;
    r[11] = '=';
    r[45] = 2;
    r[46] = 1;
    r[47] = '=';
    return r;
}

std::string escapename(const std::string& macroman) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : MacRomanToUtf8(macroman)) {
        // What stays as it is may stand in a URL path; other bytes of the UTF-8 text become a
        // percent and two hex digits. A blank gives "%20" and "é", two bytes in UTF-8, gives
        // "%C3%A9". The slash is not in the list, so a name that has one cannot add a level to the
        // path.
        if (std::isalnum(c) || std::strchr("-._~!$&'()*+,;=:@", c)) out += char(c);
        else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

bool onthismachine(const std::string& url, const options& how) {
    parsedurl u;
    std::string error;
    if (!parse(url, &u, &error)) return false;
    // The host is compared as text with the address of the default route's interface; nothing is
    // resolved. A host given by name is therefore taken for another machine, and without a default
    // route the answer is false.
    const std::string own = how.ownaddress ? *how.ownaddress : velprocess::defaultinterfaceaddress();
    return !own.empty() && strcasecmp(own.c_str(), u.host.c_str()) == 0;
}

std::optional<std::vector<std::string>> listremote(const std::string& url, std::string* error, const options& how) {
    error->clear();
    if (url.empty()) {
        *error = "Null URL";
        return std::nullopt;
    }
    parsedurl u;
    if (!parse(url, &u, error)) return std::nullopt;
    // This machine: its own list, without a socket.
    if (onthismachine(url, how)) {
        const std::string own = how.ownaddress ? *how.ownaddress : velprocess::defaultinterfaceaddress();
        std::vector<std::string> urls;
        Handle names = buildprograms();
        // When the names cannot be had, the result is an empty list and not an error.
        if (names) {
            const std::string all(reinterpret_cast<const char*>(derefread(names)), std::size_t(GetHandleSize(names)));
            DisposeHandle(names);
            for (std::size_t at = 0; at < all.size();) {
                const std::size_t end = std::min(all.find('\r', at), all.size());
                if (end > at) urls.push_back("eppc://" + own + "/" + all.substr(at, end - at));
                at = end + 1;
            }
        }
        return urls;
    }
    // The destructor closes the connection on each return below.
    connection c(how.seconds);
    if (!c.open(u)) {
        *error = "Can't open connection to host";
        return std::nullopt;
    }
    UInt8 back[sizeof negotiation];
    bool negotiated = c.writeall(negotiation, sizeof negotiation);
    for (std::size_t i = 0; negotiated && i < sizeof back; ++i) negotiated = c.readbyte(&back[i]);
    if (!negotiated || std::memcmp(back, negotiation, sizeof back) != 0) {
        *error = "Can't negotiate protocol with remote host";
        return std::nullopt;
    }
    int count = firstcount;
    // Each round asks again for the whole list over the same connection, with a new reader of the
    // right size.
    for (int cycles = requestcycles; cycles > 0; --cycles) {
        const std::vector<UInt8> frame = cobsframe(listrequest(count));
        if (!c.writeall(frame.data(), frame.size())) break;
        answerreader reader(count);
        answerreader::status s = answerreader::more;
        for (UInt8 b; s == answerreader::more && c.readbyte(&b);) s = reader.feed(b);
        // A broken, oversized or empty answer ends the loop, as a failed write does, and all of
        // them lead to the same error text at the end.
        if (s != answerreader::done || reader.records() == 0) break;
        // As many records as were asked for may mean that the list was cut off: 512 of 512 leads
        // to a request for 1024, while 300 of 512 is complete. At 32768 a full answer is taken as
        // it is.
        if (reader.records() == std::size_t(count) && count < mostcount) {
            count *= 2;  // the host may have more: ask again for twice as many
            continue;
        }
        std::vector<std::string> urls;
        for (const std::string& name : reader.names()) urls.push_back(relativeurl(url, escapename(name)));
        return urls;
    }
    *error = "No processes available on host";
    return std::nullopt;
}

} // namespace velremote

OSStatus AEListProcessesOnRemoteMachine(const std::string& url, std::vector<std::string>* programs) {
    std::string error;
    auto list = velremote::listremote(url, &error);
    // The reason in error is dropped: a malformed URL gives the same code as a silent host, and
    // *programs keeps its old value.
    if (!list) return -903;  // no such machine on the network, or it did not answer
    *programs = std::move(*list);
    return noErr;
}

Handle buildprograms() {
    std::string all;
    for (const velprocess::program& p : velprocess::localprograms()) {
        // A return separates the names and none follows the last one; stringIsValidLocalProcess
        // and listremote split the text at it. The caller disposes of the handle.
        if (!all.empty()) all += '\r';
        all += p.name;
    }
    Handle h{};
    if (PtrToHand(all.data(), &h, Size(all.size())) != noErr) return Handle();
    return h;
}
