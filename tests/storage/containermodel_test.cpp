// The container against a model in memory: thousands of random operations,
// and processes killed at random moments while they write.
#include "fixtures.h"
#include "projectfile.h"

#include "platform/memory.h"
#include "storage/star.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <thread>

using namespace fixtures;

namespace {

struct model {
    std::map<SInt32, bytes> records;
    std::vector<SInt32> recycled;  // the next id reused is the last
    UInt32 nextid = 0;
};

bytes randomdata(std::mt19937& rng) {
    unsigned kind = rng() % 100;
    std::size_t size = kind < 80 ? rng() % 600 : kind < 98 ? 2000 + rng() % 7000 : 60000 + rng() % 20000;
    return payload(rng(), size);
}

std::uint64_t contenthash(const std::map<SInt32, bytes>& records) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    auto mix = [&](UInt8 b) {
        h ^= b;
        h *= 0x100000001b3ull;
    };
    for (const auto& [id, data] : records) {
        for (int i = 0; i < 4; ++i) mix(UInt8(UInt32(id) >> (8 * i)));
        for (int i = 0; i < 4; ++i) mix(UInt8(data.size() >> (8 * i)));
        for (UInt8 b : data) mix(b);
    }
    return h;
}

// Every record an open project holds.
std::map<SInt32, bytes> contents(starfile* sf) {
    std::map<SInt32, bytes> records;
    HandleGuard h(NewHandle(0));
    for (UInt32 id = 0; id < sf->head.nextid; ++id)
        if (getstar(sf, SInt32(id), h.get()) == noErr) records[SInt32(id)] = bytesof(h.get());
    return records;
}

::testing::AssertionResult freelistsound(const starfile* sf) {
    const auto& h = sf->head;
    if (h.freecount > 64) return ::testing::AssertionFailure() << "free count " << h.freecount;
    UInt64 sum = 0;
    for (UInt32 i = 0; i < h.freecount; ++i) {
        sum += h.freelist[i].size;
        if (i > 0 && h.freelist[i - 1].offset + h.freelist[i - 1].size >= h.freelist[i].offset)
            return ::testing::AssertionFailure() << "entries " << i - 1 << " and " << i << " touch or overlap";
    }
    if (sum != h.freebytes) return ::testing::AssertionFailure() << "free bytes " << h.freebytes << " sum " << sum;
    return ::testing::AssertionSuccess();
}

void expectholds(starfile* sf, const model& m) {
    EXPECT_EQ(sf->head.nextid, m.nextid);
    EXPECT_EQ(sf->head.recycledcount, m.recycled.size());
    HandleGuard h(NewHandle(0));
    for (const auto& [id, data] : m.records) {
        ASSERT_EQ(getstar(sf, id, h.get()), noErr) << "id " << id;
        ASSERT_EQ(bytesof(h.get()), data) << "id " << id;
    }
    for (SInt32 id : m.recycled) EXPECT_EQ(getstar(sf, id, Handle{}), errbadid) << "recycled id " << id;
}

TEST(ContainerModel, RandomOperationsAgreeWithTheModel) {
    projectfile p;
    ASSERT_EQ(p.create(), noErr);
    auto sf = p.open();
    ASSERT_TRUE(sf);
    std::mt19937 rng(20240601);
    model m, committed;
    UInt32 fullest = 0;
    int reopens = 0;
    auto reopen = [&] {
        (void)closestar(sf.get());
        sf = p.open();
        ASSERT_TRUE(sf);
        EXPECT_EQ(starcheck(sf.get()), noErr);
        expectholds(sf.get(), m);
        ++reopens;
    };
    auto pick = [&] {
        auto it = m.records.begin();
        std::advance(it, long(rng() % m.records.size()));
        return it->first;
    };
    for (int step = 0; step < 4000; ++step) {
        SCOPED_TRACE(step);
        if (step % 700 == 350) {
            // Every other record in file order goes: the free list fills up.
            std::vector<std::pair<UInt32, SInt32>> placed;
            for (const auto& [id, data] : m.records) {
                UInt32 at;
                ASSERT_EQ(idtoffset(sf.get(), id, &at), noErr);
                placed.emplace_back(at, id);
            }
            std::sort(placed.begin(), placed.end());
            for (std::size_t i = 0; i < placed.size() && sf->head.freecount < 64; i += 2) {
                ASSERT_EQ(delstar(sf.get(), placed[i].second), noErr);
                m.records.erase(placed[i].second);
                m.recycled.push_back(placed[i].second);
                fullest = std::max(fullest, sf->head.freecount);
            }
            continue;
        }
        unsigned op = rng() % 100;
        if (m.records.empty() || op < 36) {
            bytes data = randomdata(rng);
            SInt32 expected = m.recycled.empty() ? SInt32(m.nextid) : m.recycled.back();
            HandleGuard h(handleof(data));
            SInt32 id;
            ASSERT_EQ(addstar(sf.get(), &id, h.get()), noErr);
            ASSERT_EQ(id, expected);
            if (m.recycled.empty())
                ++m.nextid;
            else
                m.recycled.pop_back();
            m.records[id] = data;
        } else if (op < 62) {
            SInt32 id = pick();
            bytes data = rng() % 3 ? randomdata(rng) : payload(rng(), m.records[id].size());
            HandleGuard h(handleof(data));
            ASSERT_EQ(savestar(sf.get(), id, h.get()), noErr);
            m.records[id] = data;
        } else if (op < 76) {
            SInt32 id = pick();
            ASSERT_EQ(delstar(sf.get(), id), noErr);
            m.records.erase(id);
            m.recycled.push_back(id);
        } else if (op < 86) {
            sf->changed = 1;
            ASSERT_EQ(flushstar(sf.get()), noErr);
            committed = m;
        } else if (op < 94) {
            SInt32 id = pick();
            HandleGuard h(NewHandle(0));
            ASSERT_EQ(getstar(sf.get(), id, h.get()), noErr);
            EXPECT_EQ(bytesof(h.get()), m.records[id]);
        } else if (op < 96) {
            ASSERT_EQ(compactstar(sf.get()), noErr);
            EXPECT_EQ(sf->head.freecount, 0u);
            sf->changed = 1;
            ASSERT_EQ(flushstar(sf.get()), noErr);
            committed = m;
        } else if (op < 98) {
            sf->changed = 1;
            ASSERT_EQ(flushstar(sf.get()), noErr);
            committed = m;
            reopen();
        } else {
            // Closed without a flush: everything since the last commit is gone.
            m = committed;
            reopen();
        }
        sf->changed = 1;
        ASSERT_TRUE(freelistsound(sf.get()));
        fullest = std::max(fullest, sf->head.freecount);
        if (step % 100 == 0) {
            ASSERT_EQ(starcheck(sf.get()), noErr);
        }
    }
    EXPECT_EQ(fullest, 64u);  // the full free list was reached and joined
    EXPECT_GT(reopens, 20);
    (void)closestar(sf.get());
}

// --- processes killed while they write -------------------------------------

struct message {
    char kind;  // 'F' a commit begins, 'C' it ended, 'K' the writer ends itself (hash: the stage)
    std::uint64_t hash;
};

// Where the writer ends itself: before the given write (or sync, or
// truncation) of a stage, or part-way through it.
struct killpoint {
    int stage = 0;         // 0 writes outside a commit, else a commit stage
    int skip = 0;          // writes of that stage that go on first
    std::size_t part = 0;  // bytes of the chosen write that land first (0: none)
    int out = -1;
    bool cutting = false;
};
killpoint target;

[[noreturn]] void endnow() {
    message m{'K', std::uint64_t(target.stage)};
    if (::write(target.out, &m, sizeof m) != sizeof m) _exit(3);
    ::raise(SIGKILL);
    _exit(3);
}

std::size_t killhook(int stage, std::size_t bytes) {
    if (target.cutting) endnow();  // the first piece of the chosen write landed
    if (stage != target.stage) return bytes;
    if (target.skip-- > 0) return bytes;
    if (bytes > 1 && target.part > 0) {
        target.cutting = true;
        return std::min(target.part, bytes - 1);
    }
    endnow();
}

// Writes at random until it ends itself at its kill point, telling the
// parent about every commit.
[[noreturn]] void writeuntilkilled(const projectfile& p, unsigned seed, int out) {
    auto sf = p.open();
    if (!sf) _exit(2);
    std::map<SInt32, bytes> records = contents(sf.get());
    std::mt19937 rng(seed);
    auto tell = [&](char kind) {
        message m{kind, contenthash(records)};
        if (::write(out, &m, sizeof m) != sizeof m) _exit(3);
    };
    target.out = out;
    starwritehook = killhook;
    for (int step = 0; step < 100000; ++step) {
        unsigned op = rng() % 100;
        // The project stays near 150 records, so that checking every one of
        // them after each kill stays quick.
        if (records.size() > 150 && op < 40) op += 48;
        if (records.empty() || op < 40) {
            HandleGuard h(handleof(randomdata(rng)));
            SInt32 id;
            if (addstar(sf.get(), &id, h.get())) _exit(4);
            records[id] = bytesof(h.get());
        } else if (op < 70) {
            auto it = records.begin();
            std::advance(it, long(rng() % records.size()));
            bytes data = rng() % 2 ? randomdata(rng) : payload(rng(), it->second.size());
            HandleGuard h(handleof(data));
            if (savestar(sf.get(), it->first, h.get())) _exit(5);
            it->second = data;
        } else if (op < 88) {
            auto it = records.begin();
            std::advance(it, long(rng() % records.size()));
            if (delstar(sf.get(), it->first)) _exit(6);
            records.erase(it);
        } else if (op < 98) {
            tell('F');
            sf->changed = 1;
            if (flushstar(sf.get())) _exit(7);
            tell('C');
        } else {
            // Compacting, then committing what it left.
            tell('F');
            if (compactstar(sf.get())) _exit(8);
            sf->changed = 1;
            if (flushstar(sf.get())) _exit(9);
            tell('C');
        }
        sf->changed = 1;
    }
    _exit(0);
}

// A process that writes is killed before, or in the middle of, a write of
// each stage in turn (record blocks outside a commit, then each stage of a
// commit), several hundred times. After every kill the file opens, passes
// the whole check, and every record holds what the last commit, or the one
// being made, gave it.
TEST(ContainerModel, ProcessesKilledWhileWritingLeaveOneCommit) {
    projectfile p;
    ASSERT_EQ(p.create(), noErr);
    std::uint64_t known = contenthash({});
    std::mt19937 rng(77);
    constexpr int rounds = 300;
    int killsinsidecommit = 0, newstate = 0, torn = 0;
    std::size_t recordschecked = 0;
    std::map<int, int> bystage;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        target = killpoint{};
        target.stage = round % (commitheader + 1);
        target.skip = int(rng() % (target.stage == 0 ? 40 : 3));
        target.part = rng() % 3 == 0 ? 1 + rng() % 600 : 0;
        int channel[2];
        ASSERT_EQ(::pipe(channel), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(channel[0]);
            writeuntilkilled(p, 1000 + unsigned(round), channel[1]);
        }
        ::close(channel[1]);
        int status;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << WEXITSTATUS(status);

        std::uint64_t committed = known;
        bool inflight = false, killed = false;
        std::uint64_t pending = 0;
        message m;
        while (::read(channel[0], &m, sizeof m) == sizeof m) {
            if (m.kind == 'F') {
                inflight = true;
                pending = m.hash;
            } else if (m.kind == 'C') {
                inflight = false;
                committed = m.hash;
            } else {
                killed = true;
                ++bystage[int(m.hash)];
            }
        }
        ::close(channel[0]);
        ASSERT_TRUE(killed) << "the writer was not killed at its point";
        if (inflight && target.stage != 0) ++killsinsidecommit;
        torn += target.part > 0;

        OSErr err;
        auto sf = p.open(&err);
        ASSERT_TRUE(sf) << "error " << err;
        ASSERT_EQ(starcheck(sf.get()), noErr);
        const std::map<SInt32, bytes> now = contents(sf.get());
        recordschecked += now.size();
        const std::uint64_t hash = contenthash(now);
        if (inflight && hash == pending && pending != committed) ++newstate;
        EXPECT_TRUE(hash == committed || (inflight && hash == pending)) << "the file holds neither commit";
        known = hash;
        (void)closestar(sf.get());
    }
    // Every stage had its kills, and a commit was under way at most of them.
    for (int stage = 0; stage <= commitheader; ++stage) EXPECT_GE(bystage[stage], rounds / 8) << "stage " << stage;
    EXPECT_GE(killsinsidecommit, rounds * 3 / 4);
    EXPECT_GT(newstate, rounds / 4);
    std::printf("kills: %d, inside a commit: %d (new state after %d), in the middle of a write: %d, "
                "records checked: %zu\n",
                rounds, killsinsidecommit, newstate, torn, recordschecked);
    // Leftovers of an interrupted compaction are gone once the project was reopened.
    int files = 0;
    for (auto& entry : std::filesystem::directory_iterator(p.dir.path())) files += entry.is_regular_file();
    EXPECT_EQ(files, 1);
}

} // namespace
