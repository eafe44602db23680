// "dial": touch tones heard in the sink's output (each key's two frequencies
// found by Goertzel filters), and modem dialing over a pseudo-terminal pair
// made by socat: what the modem reads, the port's settings while the call
// is open, the call's time, refusals and the hang-up.
#include "tests/card/cardworld.h"

#include "foundation/texthand.h"
#include "media/mediaservices.h"
#include "media/sound.h"
#include "platform/cfprefs.h"
#include "platform/clock.h"
#include "platform/serial.h"
#include "platform/sound.h"
#include "tests/media/touchtones.h"
#include "tests/support/testsupport.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace cardtest;

using touchtones::keyat;

class Dial : public CardWorld {
protected:
    void SetUp() override {
        CardWorld::SetUp();
        velclock::setmode(velclock::Mode::manual);
        ASSERT_EQ(opentour(), 0);
        mainglobals.serialcontrol = 0x14C01;
        mainglobals.dialingtime = 400;
    }
    void TearDown() override {
        checkdialing(1, TickCount());
        if (peerfd >= 0) close(peerfd);
        if (socat > 0) {
            // Killed outright: socat has been seen to catch a SIGTERM and
            // go on serving the idle pair, leaving the wait below for ever;
            // nothing it holds needs an orderly end.
            kill(socat, SIGKILL);
            waitpid(socat, nullptr, 0);
        }
        unsetenv("VELMORA_MODEM");
        closesoundchannel(0);
        closesoundchannel(1);
        CardWorld::TearDown();
    }

    // The left channel of what the sink wrote while the statement ran.
    std::vector<short> heard(const std::string& statement) {
        const std::string out = (dir / "tones.raw").string();
        velsound::pump();
        std::remove(out.c_str());
        velsound::setoutputfile(out);
        EXPECT_EQ(run(statement), 0);
        velsound::setoutputfile("");
        std::ifstream in(out, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<short> left;
        for (size_t at = 0; at + 4 <= bytes.size(); at += 4) {
            short v;
            std::memcpy(&v, bytes.data() + at, 2);
            left.push_back(v);
        }
        return left;
    }

    // A pseudo-terminal pair: the player dials on "modem", the test reads "peer".
    void startpair() {
        modem = (dir / "modem").string();
        peer = (dir / "peer").string();
        socat = fork();
        if (socat == 0) {
            execlp("socat", "socat", ("pty,raw,echo=0,link=" + modem).c_str(), ("pty,raw,echo=0,link=" + peer).c_str(),
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 200 && !(std::filesystem::exists(modem) && std::filesystem::exists(peer)); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(std::filesystem::exists(modem));
        setenv("VELMORA_MODEM", modem.c_str(), 1);
        peerfd = ::open(peer.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(peerfd, 0);
    }
    std::string readpeer() {
        std::string got;
        for (int i = 0; i < 50; ++i) {
            pollfd p{peerfd, POLLIN, 0};
            if (poll(&p, 1, 20) > 0) {
                char buffer[256];
                const ssize_t n = read(peerfd, buffer, sizeof buffer);
                if (n > 0) got.append(buffer, size_t(n));
            } else if (!got.empty()) {
                break;
            }
        }
        return got;
    }
    static std::string shell(const std::string& command) {
        std::string out;
        if (FILE* p = popen(command.c_str(), "r")) {
            char buffer[512];
            while (size_t n = fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
            pclose(p);
        }
        return out;
    }

    pid_t socat = 0;
    int peerfd = -1;
    std::string modem, peer;
};

TEST_F(Dial, EachKeyPlaysItsTwoTones) {
    const std::vector<short> left = heard("dial \"555-1234*#ABCD90\"");
    size_t start = 0;
    while (start < left.size() && left[start] == 0) ++start;
    ASSERT_LT(start, left.size());
    // A tone every ten ticks (7,350 frames); the hyphen is passed over.
    std::string keysheard;
    for (size_t at = start; at + 7350 <= left.size() + 1470; at += 7350) keysheard += keyat(left, at + 500, 4000);
    while (!keysheard.empty() && keysheard.back() == ' ') keysheard.pop_back();
    EXPECT_EQ(keysheard, "5551234*#ABCD90");
    EXPECT_EQ(result(), "");
}

TEST_F(Dial, ACommaPausesOneSecond) {
    const std::vector<short> left = heard("dial \"1,2\"");
    size_t start = 0;
    while (start < left.size() && left[start] == 0) ++start;
    ASSERT_LT(start, left.size());
    EXPECT_EQ(keyat(left, start + 500, 4000), '1');
    EXPECT_EQ(keyat(left, start + 7350 + 20000, 4000), ' ');
    EXPECT_EQ(keyat(left, start + 7350 + 44100 + 500, 4000), '2');
}

TEST_F(Dial, TheModemReadsTheCommandAndTheNumber) {
    startpair();
    ASSERT_EQ(run("dial \"555-1234\" with modem"), 0);
    EXPECT_EQ(readpeer(), "ATDT555-1234\r");
    EXPECT_EQ(mainglobals.dialing, TickCount() + 400);
    // While the call is open the port runs at 38400 8N1 with hardware flow control.
    const std::string settings = shell("stty -a -F '" + modem + "' 2>&1");
    for (const char* flag : {"speed 38400 baud", " cs8", "-parenb", "-cstopb", " crtscts"})
        EXPECT_NE(settings.find(flag), std::string::npos) << flag << " in " << settings;
    // The idle step hangs up once the time has passed.
    checkdialing(0, TickCount() + 399);
    EXPECT_NE(mainglobals.dialing, 0u);
    checkdialing(0, TickCount() + 400);
    EXPECT_EQ(mainglobals.dialing, 0u);

    // A command of its own, two commas, and no return at the end.
    mainglobals.serialcontrol = 0x04C01;
    ASSERT_EQ(run("dial \"1,,2\" with modem \"ATDP\""), 0);
    EXPECT_EQ(readpeer(), "ATDP1,,2");
    EXPECT_EQ(mainglobals.dialing, TickCount() + 400 + 240);
    // Quitting hangs up at once: the port opens again.
    checkdialing(1, TickCount());
    EXPECT_EQ(mainglobals.dialing, 0u);
    mainglobals.serialcontrol = 0x14C01;
    ASSERT_EQ(run("dial \"9\" with modem"), 0);
    EXPECT_EQ(readpeer(), "ATDT9\r");

    // Speeds the baud constants lack go through the free rate.
    checkdialing(1, TickCount());
    mainglobals.serialcontrol = 0x14C00 | 6;
    ASSERT_EQ(run("dial \"1\" with modem"), 0);
    checkdialing(1, TickCount());
    const int fd = ::open(modem.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    for (int speed : {7200, 14400, 28800}) {
        EXPECT_TRUE(velserial::setfreespeed(fd, speed));
        EXPECT_EQ(velserial::getfreespeed(fd), speed);
    }
    close(fd);
}

TEST_F(Dial, Refusals) {
    startpair();
    struct Case {
        UInt32 control;
        const char* statement;
        OSErr expected;
    } cases[] = {
        {0x14C00 | 62, "dial \"1\" with modem", 221},  // 1800 bits a second is not a speed here
        {0x14C01 | 0x2000, "dial \"1\" with modem", 221},  // parity code 0x2000
        {0x14C01, "dial \"1\" with phone", 2},
        {0x14C01, "dial \"1\" with modem \"AT\" now", 2},
        {0x14C01, "dial \"1\" modem", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        mainglobals.serialcontrol = c.control;
        EXPECT_EQ(run(c.statement), c.expected);
        EXPECT_EQ(mainglobals.dialing, 0u);
    }
    setenv("VELMORA_MODEM", (dir / "nothing").string().c_str(), 1);
    mainglobals.serialcontrol = 0x14C01;
    EXPECT_EQ(run("dial \"1\" with modem"), 221);
    // The preference names the device before the environment does.
    prefs::Value device;
    device.kind = prefs::Value::string;
    device.bytes = modem;
    prefs::set(kVelmoraPreferencesDomain, "modemDevice", device);
    EXPECT_EQ(run("dial \"1\" with modem"), 0);
    EXPECT_EQ(readpeer(), "ATDT1\r");
    prefs::set(kVelmoraPreferencesDomain, "modemDevice", std::nullopt);
}

} // namespace
