// Calls that must never wait on a named pipe handed to them as a file: the
// call runs while a helper stands ready to open the pipe's other ends after
// two seconds, which is all that ends an open waiting on it.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace testsupport {

// True when the call came back by itself, before the helper had to step in.
template <class Call> bool returnswithoutwaiting(const std::filesystem::path& pipe, Call call) {
    std::atomic<bool> done{false}, rescued{false};
    std::thread helper([&] {
        for (int i = 0; i < 200 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (done) return;
        rescued = true;
        for (const int mode : {O_WRONLY, O_RDONLY}) {
            const int fd = ::open(pipe.c_str(), mode | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
        }
    });
    call();
    done = true;
    helper.join();
    return !rescued;
}

} // namespace testsupport
