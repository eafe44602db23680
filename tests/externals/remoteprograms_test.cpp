// The remote program list against peers on the loopback interface: the
// negotiation, answers of one and of several requests, silent and always-full
// peers, and this machine's own address answered without a socket.
#include "externals/programs.h"
#include "foundation/cobs.h"
#include "tests/card/cardworld.h"
#include "tests/externals/remotepeer.h"

#include <arpa/inet.h>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using cardtest::CardWorld;
using remotepeer::lister;
using remotepeer::peer;
using remotepeer::readexactly;
using remotepeer::record;

class RemotePrograms : public CardWorld {
protected:
    velremote::options quick() {
        velremote::options o;
        o.seconds = 1;
        o.ownaddress = "192.0.2.77";
        return o;
    }
    // Peers that answer: a loaded machine (or a sanitizer build) may take
    // longer than a second to send a long answer, which is no time-out.
    velremote::options patient() {
        velremote::options o = quick();
        o.seconds = 20;
        return o;
    }
};

TEST_F(RemotePrograms, AddressesRefusedBeforeAnyConnection) {
    const struct {
        const char* url;
        const char* error;
    } cases[] = {
        {"", "Null URL"},
        {"http://127.0.0.1/x", "Bad scheme in URL - only eppc:// allowed"},
        {"no scheme", "Invalid CFURLRef"},
        {"eppc:///x", "Invalid CFURLRef"},
        {"eppc://127.0.0.1:1/x", "Can't open connection to host"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(velremote::listremote(c.url, &error, quick())) << c.url;
        EXPECT_EQ(error, c.error) << c.url;
    }
    // The scheme in capitals is the same scheme; our own address needs no socket.
    std::string error;
    const auto own = velremote::listremote("EPPC://192.0.2.77/Me", &error, quick());
    ASSERT_TRUE(own) << error;
    ASSERT_FALSE(own->empty());
    EXPECT_EQ((*own)[0].rfind("eppc://192.0.2.77/", 0), 0u);
}

TEST_F(RemotePrograms, WrongNegotiationAndSilentPeers) {
    {
        peer p([](int s) {
            UInt8 block[12];
            if (!readexactly(s, block, 12)) return;
            block[0] = 'X';
            send(s, block, 12, MSG_NOSIGNAL);
        });
        std::string error;
        EXPECT_FALSE(velremote::listremote(p.url(), &error, quick()));
        EXPECT_EQ(error, "Can't negotiate protocol with remote host");
    }
    {
        // A peer that never answers: the read gives up after its time-out.
        peer p([](int s) {
            UInt8 block[64];
            while (recv(s, block, sizeof block, 0) > 0) {
            }
        });
        std::string error;
        EXPECT_FALSE(velremote::listremote(p.url(), &error, quick()));
        EXPECT_EQ(error, "Can't negotiate protocol with remote host");
    }
    {
        std::vector<int> counts;
        peer p(lister([](int) { return std::vector<std::string>{}; }, &counts));
        std::string error;
        EXPECT_FALSE(velremote::listremote(p.url(), &error, quick()));
        EXPECT_EQ(error, "No processes available on host");
    }
}

TEST_F(RemotePrograms, OneRequestOrMore) {
    {
        std::vector<int> counts;
        peer p(lister(
            [](int) {
                std::vector<std::string> names;
                for (int i = 0; i < 100; ++i) names.push_back("Text Edit " + std::to_string(i));
                return names;
            },
            &counts));
        std::string error;
        const auto urls = velremote::listremote(p.url("/Asker"), &error, patient());
        ASSERT_TRUE(urls) << error;
        ASSERT_EQ(urls->size(), 100u);
        EXPECT_EQ((*urls)[0], p.url("/Text%20Edit%200"));
        EXPECT_EQ(counts, std::vector<int>{512});
    }
    {
        // Exactly 512 programs: asked again for 1024.
        std::vector<int> counts;
        peer p(lister([](int count) { return std::vector<std::string>(std::size_t(std::min(count, 600)), "P"); },
                      &counts));
        std::string error;
        const auto urls = velremote::listremote(p.url(), &error, patient());
        ASSERT_TRUE(urls) << error;
        EXPECT_EQ(urls->size(), 600u);
        EXPECT_EQ(counts, (std::vector<int>{512, 1024}));
    }
    {
        // A peer whose answer is always full: the count stops at 32768, and a
        // full answer at that count is the answer.
        std::vector<int> counts;
        peer p(lister([](int count) { return std::vector<std::string>(std::size_t(count), "Q"); }, &counts));
        std::string error;
        const auto urls = velremote::listremote(p.url(), &error, patient());
        ASSERT_TRUE(urls) << error;
        EXPECT_EQ(urls->size(), 32768u);
        EXPECT_EQ(counts, (std::vector<int>{512, 1024, 2048, 4096, 8192, 16384, 32768}));
    }
}

TEST(RemoteAnswers, ReadByteByByte) {
    std::vector<UInt8> two;
    for (const char* n : {"One", "Two Words"}) {
        const auto r = record(n);
        two.insert(two.end(), r.begin(), r.end());
    }
    two.push_back(7);  // a remainder under one record is ignored
    velremote::answerreader reader(3);
    velremote::answerreader::status s = velremote::answerreader::more;
    for (UInt8 b : cobsframe(two)) s = reader.feed(b);
    EXPECT_EQ(s, velremote::answerreader::done);
    EXPECT_EQ(reader.names(), (std::vector<std::string>{"One", "Two Words"}));
    // An answer larger than the buffer fails; so does an invalid code.
    velremote::answerreader small(1);
    s = velremote::answerreader::more;
    for (UInt8 b : cobsframe(two))
        if (s == velremote::answerreader::more) s = small.feed(b);
    EXPECT_EQ(s, velremote::answerreader::failed);
    velremote::answerreader bad(1);
    EXPECT_EQ(bad.feed(0xFF), velremote::answerreader::failed);
    EXPECT_EQ(velremote::escapename("Text Edit/\x8A"), "Text%20Edit%2F%C3%A4");
}

} // namespace

#include "externals/processes.h"

namespace {

StringPtr pstr(const std::string& s, Str255 out) {
    out[0] = UInt8(s.size());
    std::memcpy(out + 1, s.data(), s.size());
    return out;
}

TEST_F(RemotePrograms, AddressChecks) {
    std::vector<int> counts;
    peer p(lister([](int) { return std::vector<std::string>{"Text Edit", "Other"}; }, &counts));
    Str255 s;
    // The scheme in any case, the name with escapes, its letters in any case.
    std::string url = p.url("/text%20edit");
    url.replace(0, 4, "EPPC");
    EXPECT_TRUE(stringIsValidApplicationURL(pstr(url, s)));
    EXPECT_FALSE(stringIsValidApplicationURL(pstr("http://127.0.0.1/Text%20Edit", s)));
    EXPECT_FALSE(stringIsValidApplicationURL(pstr("eppc://127.0.0.1:1/Text%20Edit", s)));
    // This machine: the player by name in any case, its own address exactly.
    EXPECT_TRUE(stringIsValidLocalProcess(pstr("velmora player", s)));
    Str255 own;
    getaddress(own);
    EXPECT_TRUE(stringIsValidLocalProcess(own));
    std::string upper(reinterpret_cast<const char*>(own + 1), own[0]);
    for (char& c : upper) c = char(std::toupper(UInt8(c)));
    EXPECT_FALSE(stringIsValidLocalProcess(pstr(upper, s)));
    EXPECT_FALSE(stringIsValidLocalProcess(pstr("No Such Program", s)));
}

} // namespace

namespace {

// No event goes to another machine: a program there, listed by its host or
// not, gets the answers of a program that cannot be reached (no such
// program, no error, the statement done), and its host is never asked.
TEST_F(RemotePrograms, EventsGoToNoOtherMachine) {
    ASSERT_EQ(opentour(), 0);
    std::vector<int> counts;
    peer p(lister([](int) { return std::vector<std::string>{"Text Edit"}; }, &counts));
    for (const std::string& address : {p.url("/Text%20Edit"), std::string("eppc://127.0.0.1:1/Text%20Edit")}) {
        for (const std::string& statement : {"send \"beep\" to program \"" + address + "\"",
                                             "send \"beep\" to program \"" + address + "\" without reply",
                                             "request \"1+1\" from program \"" + address + "\""}) {
            SCOPED_TRACE(statement);
            EXPECT_EQ(run(statement), 0);
            EXPECT_EQ(result(), resulttext(35));
        }
    }
    EXPECT_TRUE(counts.empty()) << "the host was asked";

    // A URL of this machine's own address names the program here by its path.
    Str255 s;
    ProcessSerialNumber psn{};
    EXPECT_EQ(urltopsn(pstr(p.url("/Text%20Edit"), s), &psn), 1);
    const std::string here = velprocess::defaultinterfaceaddress();
    if (here.empty()) return;
    ASSERT_EQ(urltopsn(pstr("eppc://" + here + "/velmora%20PLAYER", s), &psn), 0);
    EXPECT_EQ(psn.lowLongOfPSN, ProcessSerialNumber({0, kCurrentProcess}).lowLongOfPSN);
    EXPECT_EQ(urltopsn(pstr("eppc://" + here + "/No%20Such%20Program", s), &psn), 1);
}

} // namespace
