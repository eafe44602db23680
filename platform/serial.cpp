// Finding and opening the modem's serial port.
#include "platform/serial.h"

#include "platform/cfprefs.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace velserial {

namespace {

// A line longer than 511 characters is cut, since snprintf stops at the buffer's end.
std::string printf(const char* format, auto... args) {
    char line[512];
    std::snprintf(line, sizeof line, format, args...);
    return line;
}

// Reads errno, so the text must be built right after the call that failed, before logging or
// closing can change it.
std::string failure(const char* what) { return printf("%s - %s(%d).\n", what, std::strerror(errno), errno); }

// The devices under /dev whose names start with the prefix, in order, that
// have a driver behind them (a serial port the kernel only reserves has none).
std::vector<std::string> devices(const std::string& prefix) {
    std::vector<std::string> found;
    std::error_code ec;
    // With ec passed, a directory that cannot be opened gives an empty walk and so an empty list,
    // not an exception.
    for (const auto& e : std::filesystem::directory_iterator("/sys/class/tty", ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        if (!std::filesystem::exists(e.path() / "device" / "driver", ec)) continue;
        found.push_back("/dev/" + name);
    }
    // The directory comes in no fixed order. The sort is by text, so ttyS10 stands before ttyS2.
    std::sort(found.begin(), found.end());
    return found;
}

// The result 0 means the speed has no constant here (7200, 14400, 28800); openport then takes the
// setfreespeed path.
speed_t baudconstant(int bits) {
    switch (bits) {
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    default: return 0;
    }
}

std::string attrs(int fd, const struct termios& t) {
    return printf("%ld, Attrs: %d, %d, %d, %d, %d, %d\n", long(fd), int(t.c_iflag), int(t.c_oflag), int(t.c_cflag),
                  int(t.c_lflag), int(cfgetispeed(&t)), int(cfgetospeed(&t)));
}

} // namespace

std::string finddevice(bool plain, const logger& log) {
    // A configured path is returned as it stands, without a check that the device exists; an empty
    // string or a value of another kind falls through to the next source.
    if (auto v = prefs::get(kVelmoraPreferencesDomain, "modemDevice");
        v && v->kind == prefs::Value::string && !v->bytes.empty())
        return v->bytes;
    if (const char* path = std::getenv("VELMORA_MODEM"); path && *path) return path;
    log("Searching list of serial devices.");
    std::vector<std::string> found;
    if (!plain) {
        found = devices("ttyACM");
        if (found.empty()) log("No modems are listed, looking for any serial device instead...\n");
    }
    if (found.empty()) {
        // The order of the prefixes is the preference: each group is sorted by itself and
        // appended, so a ttyUSB device comes before any ttyS one.
        for (const char* prefix : {"ttyUSB", "ttyS"}) {
            const std::vector<std::string> more = devices(prefix);
            found.insert(found.end(), more.begin(), more.end());
        }
        if (found.empty()) log("No serial devices are available.\n");
    }
    if (found.empty()) return {};
    log("Obtaining path to first installed device.");
    log(printf("Target device path: %s\n", found.front().c_str()));
    return found.front();
}

// Only exact codes match. Code 0 is a valid one (57600), while a result of 0 means the code is
// unknown.
int speedofcode(int code) {
    switch (code) {
    case 380: return 300;
    case 189: return 600;
    case 94: return 1200;
    case 46: return 2400;
    case 22: return 4800;
    case 14: return 7200;
    case 10: return 9600;
    case 6: return 14400;
    case 4: return 19200;
    case 2: return 28800;
    case 1: return 38400;
    case 0: return 57600;
    default: return 0;
    }
}

// Settings are applied one group at a time, each with its own tcsetattr, so the log shows which
// one the driver refused. For example control 0x4C0A gives speed code 10 (9600), 0xC00 for 8 data
// bits, 0x4000 for one stop bit and no parity.
int openport(const std::string& path, UInt32 control, struct termios* original, const logger& log) {
    log("Opening serial port...");
    // O_NONBLOCK keeps the open from waiting for a carrier, and O_NOCTTY keeps the port from
    // becoming the process's controlling terminal.
    const int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        log(printf("Error opening serial port: %s - %s(%d).\n", path.c_str(), std::strerror(errno), errno));
        return -1;
    }
    // Once the descriptor is open, every failure leaves through here, so it is closed exactly
    // once. The message is built before the call, while errno is still that of the failed step.
    auto fail = [&](const std::string& line) {
        log(line);
        log("Closing serial port...");
        close(fd);
        return -1;
    };
    log("Locking serial port.");
    if (ioctl(fd, TIOCEXCL) != 0) return fail(failure("Error setting TIOCEXCL"));
    // Non-blocking mode was wanted for the open only; from here on reads wait as VMIN and VTIME
    // say.
    if (fcntl(fd, F_SETFL, 0) != 0) return fail(failure("Error clearing O_NONBLOCK"));
    log("Fetching current port settings.");
    // Must come before the first change, as closeport later restores from this record.
    if (tcgetattr(fd, original) != 0) return fail(failure("Error getting tty attributes"));
    log("Device File Descriptor: " + attrs(fd, *original));
    log(printf("Current input baud rate is %d, current output baud rate is %d\n", int(cfgetispeed(original)),
               int(cfgetospeed(original))));

    struct termios t = *original;
    cfmakeraw(&t);
    // A read waits for at least one byte, then returns once a gap of one second (10 tenths)
    // follows a byte or the request is filled.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 10;
    const int bits = speedofcode(int(control & 0x3FF));
    if (!bits) return fail("Unsupported bitrate set in serialcontrol.");
    const speed_t constant = baudconstant(bits);
    if (constant) cfsetspeed(&t, constant);
    log(printf("Setting input baud rate to %d, output baud rate to %d...\n", bits, bits));
    if (tcsetattr(fd, TCSANOW, &t) != 0) return fail(failure("Error setting tty baud rate"));
    if (!constant && !setfreespeed(fd, bits)) return fail(failure("Error setting tty baud rate"));
    // Later steps write the whole of t again, so it has to be read back after setfreespeed, or
    // they would carry the speed from before it.
    if (!constant && tcgetattr(fd, &t) != 0) return fail(failure("Error getting tty attributes"));

    t.c_cflag |= CRTSCTS;
    log("Setting RTS flow control of input, CTS flow control of output...\n");
    if (tcsetattr(fd, TCSANOW, &t) != 0) return fail(failure("Error setting tty flow control"));

    int databits = 8;
    tcflag_t size = CS8;
    // The codes do not rise with the size: 0x400 is 7 bits and 0x800 is 6. The remaining value,
    // 0xC00, keeps the default of 8.
    switch (control & 0xC00) {
    case 0x000: databits = 5, size = CS5; break;
    case 0x800: databits = 6, size = CS6; break;
    case 0x400: databits = 7, size = CS7; break;
    default: break;
    }
    // The size is a field of two bits, so it is cleared first; CS6 or-ed with CS7 would read as
    // CS8.
    t.c_cflag = (t.c_cflag & ~CSIZE) | size;
    log(printf("Setting data bits to %d...\n", databits));
    if (tcsetattr(fd, TCSANOW, &t) != 0) return fail(failure("Error setting data bits"));

    // 0x4000 is one stop bit and 0xC000 two; 0x0000 and 0x8000 are refused.
    const UInt32 stop = control & 0xC000;
    if (stop == 0x4000)
        t.c_cflag &= ~CSTOPB;
    else if (stop == 0xC000)
        t.c_cflag |= CSTOPB;
    else
        return fail("Unsupported stop bits option set in serialcontrol.");
    log(printf("Setting stop bits to %d...\n", stop == 0xC000 ? 2 : 1));
    if (tcsetattr(fd, TCSANOW, &t) != 0) return fail(failure("Error setting stop bits"));

    // PARENB turns parity on and PARODD picks odd, so even must clear PARODD in case the port was
    // found with it set. 0x2000 is refused.
    const UInt32 parity = control & 0x3000;
    const char* parityname = "none";
    if (parity == 0x0000)
        t.c_cflag &= ~(PARENB | PARODD);
    else if (parity == 0x1000)
        t.c_cflag |= PARENB | PARODD, parityname = "odd";
    else if (parity == 0x3000)
        t.c_cflag = (t.c_cflag | PARENB) & ~PARODD, parityname = "even";
    else
        return fail("Unsupported parity option set in serialcontrol.");
    log(printf("Setting parity to %s...\n", parityname));
    if (tcsetattr(fd, TCSANOW, &t) != 0) return fail(failure("Error setting parity to"));
    log("New port settings: " + attrs(fd, t));

    // A pseudo-terminal has no modem lines: ENOTTY is logged and passed over.
    auto lines = [&](unsigned long request, int* arg, const char* what) {
        if (ioctl(fd, request, arg) == 0) return true;
        // Decided before logging, which may change errno. EINVAL is passed over like ENOTTY; any
        // other error ends the open.
        const bool nolines = errno == ENOTTY || errno == EINVAL;
        log(failure(what));
        return nolines;
    };
    int dtr = TIOCM_DTR;
    if (!lines(TIOCMBIS, &dtr, "Error asserting DTR")) return fail("Closing after the DTR pulse failed.");
    if (!lines(TIOCMBIC, &dtr, "Error clearing DTR")) return fail("Closing after the DTR pulse failed.");
    // TIOCMSET replaces the whole set of lines, so this raises DTR again after the pulse, along
    // with RTS. CTS and DSR are inputs that the other end drives.
    int handshake = TIOCM_DTR | TIOCM_RTS | TIOCM_CTS | TIOCM_DSR;
    if (!lines(TIOCMSET, &handshake, "Error setting handshake lines"))
        return fail("Closing after the handshake lines failed.");
    // Cleared so that a device without modem lines logs 0, not the set just asked for.
    handshake = 0;
    if (!lines(TIOCMGET, &handshake, "Error getting handshake lines"))
        return fail("Closing after the handshake lines failed.");
    log(printf("Handshake lines set to %d\n", handshake));
    return fd;
}

void closeport(int fd, const struct termios& original, const logger& log) {
    log("Restoring port settings...\n");
    // The drain comes first because TCSANOW acts at once: bytes still waiting would go out at the
    // restored speed. It can block for as long as flow control holds the output back.
    if (tcdrain(fd) != 0) log(failure("Error waiting for drain"));
    if (tcsetattr(fd, TCSANOW, &original) != 0) log(failure("Error resetting tty attributes"));
    close(fd);
    log("Serial Port Closed.\n");
}

} // namespace velserial
