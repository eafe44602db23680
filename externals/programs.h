// The programs that inter-application events can reach: those of this
// machine, and those another machine lists for a program-linking URL.
#pragma once

#include "platform/mactypes.h"

#include <optional>
#include <string>
#include <vector>

// The names of this machine's programs that accept inter-application
// events, one per line (a new handle the caller disposes of).
Handle buildprograms();
// The URLs of the programs that the machine of url ("eppc://host") offers;
// a status other than 0 when it cannot be asked.
[[nodiscard]] OSStatus AEListProcessesOnRemoteMachine(const std::string& url, std::vector<std::string>* programs);

namespace velremote {

// How the remote list is asked: the seconds each connect, read and write may
// wait, and this machine's own address (its list is made without a socket).
struct options {
    int seconds = 10;
    std::optional<std::string> ownaddress;  // none: the default interface's
};

// Whether url is an "eppc://" URL whose host is this machine's own address.
bool onthismachine(const std::string& url, const options& how = {});

// The URLs of the programs the host of url lists, each relative to url; none,
// with the reason in *error, when it cannot be had.
std::optional<std::vector<std::string>> listremote(const std::string& url, std::string* error,
                                                   const options& how = {});

// One answer of the protocol read byte by byte: the program names of the
// port information records of one stuffed frame, at most count of them.
class answerreader {
public:
    explicit answerreader(int count);
    enum status { more, done, failed };
    status feed(UInt8 byte);
    // The names of the records decoded (Mac Roman), once done.
    std::vector<std::string> names() const;
    std::size_t records() const { return decoded_ / recordsize; }
    static constexpr std::size_t recordsize = 74;

private:
    std::vector<UInt8> buffer_;
    std::size_t decoded_ = 0;
    UInt16 state_ = 0;
};

// The 114-byte list request for count programs.
std::vector<UInt8> listrequest(int count);
// A name with percent escapes for a URL path (UTF-8 of the Mac Roman name).
std::string escapename(const std::string& macroman);

} // namespace velremote
