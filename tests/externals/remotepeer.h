// A program-linking host on the loopback interface for tests: it serves one
// connection, negotiates and answers each list request with port
// information records of the names a test gives.
#pragma once

#include "foundation/cobs.h"
#include "platform/mactypes.h"

#include <arpa/inet.h>
#include <cstring>
#include <functional>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace remotepeer {

// One record of the answer: a port information record with the name.
inline std::vector<UInt8> record(const std::string& name) {
    std::vector<UInt8> r(74, 0);
    r[4] = UInt8(name.size());
    std::memcpy(r.data() + 5, name.data(), name.size());
    r[39] = 2;
    return r;
}

// A peer on a port of the loopback interface, serving one connection.
class peer {
public:
    // serve gets the connected socket.
    explicit peer(std::function<void(int)> serve) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(listener_, 1);
        socklen_t len = sizeof a;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this, serve] {
            const int s = accept(listener_, nullptr, nullptr);
            if (s < 0) return;
            serve(s);
            close(s);
        });
    }
    ~peer() {
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        thread_.join();
    }
    peer(const peer&) = delete;
    peer& operator=(const peer&) = delete;
    int port() const { return port_; }
    std::string url(const std::string& path = "/Asker") const {
        return "eppc://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    int listener_;
    int port_ = 0;
    std::thread thread_;
};

inline bool readexactly(int s, UInt8* p, std::size_t n) {
    while (n) {
        const ssize_t r = recv(s, p, n, 0);
        if (r <= 0) return false;
        p += r;
        n -= std::size_t(r);
    }
    return true;
}

// Reads one request frame: its count, or -1.
inline int readrequest(int s) {
    std::vector<UInt8> frame;
    for (UInt8 b; readexactly(s, &b, 1);) {
        frame.push_back(b);
        if (b == 0) break;
    }
    const auto r = cobsunframe(frame);
    if (!r || r->size() != 114 || std::memcmp(r->data(), "LPRT", 4) != 0) return -1;
    return (*r)[6] << 8 | (*r)[7];
}

// Negotiates, then answers each request with what answer gives for its count.
inline std::function<void(int)> lister(std::function<std::vector<std::string>(int)> answer, std::vector<int>* counts) {
    return [answer, counts](int s) {
        UInt8 block[12];
        if (!readexactly(s, block, 12)) return;
        send(s, block, 12, MSG_NOSIGNAL);
        for (int count; (count = readrequest(s)) >= 0;) {
            counts->push_back(count);
            std::vector<UInt8> all;
            for (const std::string& n : answer(count)) {
                const auto r = record(n);
                all.insert(all.end(), r.begin(), r.end());
            }
            const auto f = cobsframe(all);
            if (send(s, f.data(), f.size(), MSG_NOSIGNAL) <= 0) return;
        }
    };
}

} // namespace remotepeer
